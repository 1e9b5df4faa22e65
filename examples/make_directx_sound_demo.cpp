// Builds the DirectX sound example patch through the kernel library and saves
// it in the XML patch format: a 1 kHz sine generated in buffers of 100 ms at
// 44100 samples per second, played by the DirectSoundOutput block on the
// default render endpoint (40 ms after each buffer's presentation time).
//
//   tick (every 100 ms) -> tone (AudioGenerator: sine 1 kHz, amplitude 0.5)
//                       -> speaker (DirectSoundOutput)
//
// The kernel folder must have QevBaseDatatypes, QevBase, QevSystem and
// QevSystemDirectX registered.
// Usage: qev_make_directx_sound_demo <kernel library> <output file>
#include "examples/patch_builder.h"

namespace {

using namespace Qev;

constexpr double kFrequency = 1000.0;
constexpr double kAmplitude = 0.5;

counted_ref<IPatch> BuildDirectXSoundDemo(examples::PatchBuilder& b)
{
    counted_ref<IPatch> patch(b.Kernel().CreatePatch());
    IPatch& p = *patch.get();
    IBlock* tone = b.AddTone(p, kFrequency, kAmplitude, examples::PatchBuilder::kToneRate44100);
    IBlock* speaker = b.Add(p, "system", "dsound_output", "speaker");
    b.Link(p, tone, "output_buffer", speaker, "audio_stream");
    return patch;
}

}  // namespace

int main(int argc, char** argv) { return Qev::examples::WritePatch(argc, argv, &BuildDirectXSoundDemo); }
