// Builds the media reader example patch through the kernel library and saves
// it in the XML patch format: the 440 Hz wave file that the audio example
// records, played by an audio file reader in buffers of 100 ms at 48000
// samples per second, mono, and recorded again into a 16-bit wave file.
//
//   reader (AudioFileReader: "audio_demo.wav", 4800 samples at 48000 Hz,
//           mono, stops at the end of the file)
//     -> recorder (WaveFileWriter: "media_reader_demo.wav", PCM16)
//
// The file names are relative: run the audio example first, beside this one.
//
// The kernel folder must have QevBaseDatatypes, QevBase and QevSystem registered.
// Usage: qev_make_media_reader_demo <kernel library> <output file>
#include "examples/patch_builder.h"

namespace {

using namespace Qev;

constexpr const char* kSource = "audio_demo.wav";
constexpr const char* kFile = "media_reader_demo.wav";
constexpr double kRate = 48000.0;
constexpr std::int32_t kSamples = 4800;
constexpr std::int32_t kChannels = 1;
constexpr std::int32_t kStopAtEnd = 0;
constexpr std::int32_t kPcm16 = 1;

counted_ref<IPatch> BuildMediaReaderDemo(examples::PatchBuilder& b)
{
    counted_ref<IPatch> patch(b.Kernel().CreatePatch());
    IPatch& p = *patch.get();
    IBlock* reader = b.Add(p, "system", "audio_file_reader_mmstream", "reader");
    b.SetString(p, reader, "filename", kSource);
    b.SetDouble(p, reader, "sampling_rate", kRate);
    b.SetInt(p, reader, "number_of_samples", kSamples);
    b.SetInt(p, reader, "num_channels", kChannels);
    b.SetInt(p, reader, "eof", kStopAtEnd);
    IBlock* recorder = b.Add(p, "base", "audiosave", "recorder");
    b.SetString(p, recorder, "file", kFile);
    b.SetInt(p, recorder, "format", kPcm16);
    b.Link(p, reader, "audio_stream", recorder, "input_audio_stream");
    return patch;
}

}  // namespace

int main(int argc, char** argv) { return Qev::examples::WritePatch(argc, argv, &BuildMediaReaderDemo); }
