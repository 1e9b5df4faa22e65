// Builds the DeckLink example patch through the kernel library and saves it
// in the XML patch format: a capture card's PAL frames (mode 2, BGRA) and
// their audio (two channels of 16-bit samples), the audio buffer's peak on
// each channel written to a text file beside the patch and the first sample
// of each frame to a second one (the peak's matrix has its size only once
// the first buffer came, too late for a matrix joined at Init).
//
//   card (decklink_input: card 0, mode 2 "PAL 720x576 25fps interlaced",
//         BGRA, audio on)
//     video_output -> samples (image_to_matrix: 576 x 2880)
//       -> counter (matrix_extract, integer: row 0, column 0)
//     audio_output -> audio (convert_from_pcm: normalised doubles)
//       -> peak (statistical_operation, maximum absolute value: 1 x 2)
//     peak -> file (doublematrix_to_file: "decklink_demo.txt")
//     counter -> frames (intmatrix_to_file: "decklink_demo_frame.txt")
//
// With the simulated card (QEV_DECKLINK_SIMULATED=1) the first bytes of each
// frame hold its number (lowest byte first) and the audio is a 1 kHz tone at
// half full scale. The kernel folder must have QevBaseDatatypes, QevBase,
// QevBaseMath, QevPCMAudioBuffer and QevDeckLink registered.
// Usage: qev_make_decklink_demo <kernel library> <output file>
#include "examples/patch_builder.h"

namespace {

using namespace Qev;

constexpr std::int32_t kPAL = 2;
constexpr std::int32_t kBGRA = 1;
constexpr std::int32_t kAudioAndVideo = 0;
constexpr std::int32_t kExtractInteger = 1;
constexpr std::int32_t kMaximumAbsolute = 4;

counted_ref<IPatch> BuildDeckLinkDemo(examples::PatchBuilder& b)
{
    counted_ref<IPatch> patch(b.Kernel().CreatePatch());
    IPatch& p = *patch.get();
    IBlock* card = b.Add(p, "decklink", "decklink_input", "card");
    b.SetInt(p, card, "input_mode", kAudioAndVideo);
    b.SetInt(p, card, "video_mode", kPAL);
    b.SetInt(p, card, "pixel_format", kBGRA);

    IBlock* samples = b.Add(p, "base", "image_to_matrix", "samples");
    IBlock* counter = b.Add(p, "base", "matrix_extract", "counter");
    b.SetInt(p, counter, "type", kExtractInteger);
    b.SetInt(p, counter, "start_row", 0);
    b.SetInt(p, counter, "start_column", 0);
    b.SetInt(p, counter, "size_row", 1);
    b.SetInt(p, counter, "size_column", 1);
    IBlock* audio = b.Add(p, "base", "convert_from_pcm", "audio");
    IBlock* peak = b.Add(p, "base", "statistical_operation", "peak");
    b.SetInt(p, peak, "Type", kMaximumAbsolute);
    IBlock* file = b.Add(p, "base", "doublematrix_to_file", "file");
    b.SetString(p, file, "filename", "decklink_demo.txt");
    IBlock* frames = b.Add(p, "base", "intmatrix_to_file", "frames");
    b.SetString(p, frames, "filename", "decklink_demo_frame.txt");

    b.Link(p, card, "video_output", samples, "input_image");
    b.Link(p, samples, "output_matrix", counter, "input_matrix");
    b.Link(p, card, "audio_output", audio, "input_sound_buffer");
    b.Link(p, audio, "output_pcm_buffer", peak, "Input Buffer ");
    b.Link(p, peak, "Result", file, "value");
    b.Link(p, counter, "output_matrix", frames, "value");
    return patch;
}

}  // namespace

int main(int argc, char** argv) { return Qev::examples::WritePatch(argc, argv, &BuildDeckLinkDemo); }
