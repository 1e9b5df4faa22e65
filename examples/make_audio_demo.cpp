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

constexpr TIME kTickPeriod = 1000000;  // 100 ms in 100-ns ticks
constexpr std::int32_t kRate48000 = 1;
constexpr std::int32_t kLength100ms = 4;
constexpr std::int32_t kSine = 1;
constexpr double kFrequency = 440.0;
constexpr double kAmplitude = 0.5;
constexpr std::int32_t kPcm16 = 1;
constexpr const char* kFile = "audio_demo.wav";

counted_ref<IPatch> BuildAudioDemo(examples::PatchBuilder& b)
{
    counted_ref<IPatch> patch(b.Kernel().CreatePatch());
    IPatch& p = *patch.get();
    IBlock* tick = b.Add(p, "bang_generator", "tick");
    b.SetBool(p, tick, "periodic", true);
    b.SetTime(p, tick, "period", kTickPeriod);
    IBlock* tone = b.Add(p, "base", "GeneratorBufferAudio", "tone");
    b.SetInt(p, tone, "typefrequence", kRate48000);
    b.SetInt(p, tone, "typesample", kLength100ms);
    b.SetInt(p, tone, "type_form", kSine);
    b.SetDouble(p, tone, "frequence_form", kFrequency);
    b.SetDouble(p, tone, "amplitude_form", kAmplitude);
    b.Link(p, tick, "bang", tone, "Input_Clock");
    IBlock* recorder = b.Add(p, "base", "audiosave", "recorder");
    b.SetString(p, recorder, "file", kFile);
    b.SetInt(p, recorder, "format", kPcm16);
    b.Link(p, tone, "output_buffer", recorder, "input_audio_stream");
    return patch;
}

}  // namespace

int main(int argc, char** argv) { return Qev::examples::WritePatch(argc, argv, &BuildAudioDemo); }
