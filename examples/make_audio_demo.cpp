// Builds the audio example patch through the kernel library and saves it in
// the XML patch format: a 440 Hz sine generated in buffers of 100 ms at 48000
// samples per second and recorded into a 16-bit wave file.
//
//   tick (every 100 ms) -> tone (AudioGenerator: sine 440 Hz, amplitude 0.5)
//                       -> recorder (WaveFileWriter: "audio_demo.wav", PCM16)
//
// The file name is relative: the wave file lands beside the patch file.
//
// The kernel folder must have QevBaseDatatypes and QevBase registered.
// Usage: qev_make_audio_demo <kernel library> <output file>
#include "examples/patch_builder.h"

namespace {

using namespace Qev;

constexpr double kFrequency = 440.0;
constexpr double kAmplitude = 0.5;
constexpr std::int32_t kPcm16 = 1;
constexpr const char* kFile = "audio_demo.wav";

counted_ref<IPatch> BuildAudioDemo(examples::PatchBuilder& b)
{
    counted_ref<IPatch> patch(b.Kernel().CreatePatch());
    IPatch& p = *patch.get();
    IBlock* tone = b.AddTone(p, kFrequency, kAmplitude);
    IBlock* recorder = b.Add(p, "base", "audiosave", "recorder");
    b.SetString(p, recorder, "file", kFile);
    b.SetInt(p, recorder, "format", kPcm16);
    b.Link(p, tone, "output_buffer", recorder, "input_audio_stream");
    return patch;
}

}  // namespace

int main(int argc, char** argv) { return Qev::examples::WritePatch(argc, argv, &BuildAudioDemo); }
