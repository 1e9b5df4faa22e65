// Builds the base audio example patch through the kernel library and saves it
// in the XML patch format: a stereo tone, 440 Hz left and 660 Hz right, at
// 44100 samples per second in buffers of 1764 samples (40 ms), cut into
// buffers of 1024 samples, mixed down to mono as the average of the two
// channels and recorded into a 16-bit wave file.
//
//   tick (every 40 ms) -> left (AudioGenerator: sine 440 Hz, amplitude 0.5)
//                      -> right (AudioGenerator: sine 660 Hz, amplitude 0.5)
//   left, right -> stereo (ComposeChannels) -> rebuffer (RebufferAudio: 1024
//   samples) -> mixer (AudioMixer: 2 x 1 [0.5; 0.5])
//   -> recorder (WaveFileWriter: "base_audio_demo.wav", PCM16)
//
// The file name is relative: the wave file lands beside the patch file.
//
// The kernel folder must have QevBaseDatatypes, QevBase and QevBaseAudio registered.
// Usage: qev_make_base_audio_demo <kernel library> <output file>
#include "examples/patch_builder.h"

namespace {

using namespace Qev;

constexpr TIME kTickPeriod = 400000;  // 40 ms in 100-ns ticks
constexpr std::int32_t kRate44100 = 0;
constexpr std::int32_t kCustomSamples = 8;
constexpr std::int32_t kGeneratedSamples = 1764;
constexpr std::int32_t kSine = 1;
constexpr double kAmplitude = 0.5;
constexpr double kLeft = 440.0;
constexpr double kRight = 660.0;
constexpr std::int32_t kBySamples = 1;
constexpr std::int32_t kRebufferedSamples = 1024;
constexpr std::int32_t kPcm16 = 1;
constexpr const char* kFile = "base_audio_demo.wav";

IBlock* AddSine(examples::PatchBuilder& b, IPatch& p, IBlock* tick, const char* label, double frequency)
{
    IBlock* tone = b.Add(p, "base", "GeneratorBufferAudio", label);
    b.SetInt(p, tone, "typefrequence", kRate44100);
    b.SetInt(p, tone, "typesample", kCustomSamples);
    b.SetInt(p, tone, "samples", kGeneratedSamples);
    b.SetInt(p, tone, "type_form", kSine);
    b.SetDouble(p, tone, "frequence_form", frequency);
    b.SetDouble(p, tone, "amplitude_form", kAmplitude);
    b.Link(p, tick, "bang", tone, "Input_Clock");
    return tone;
}

counted_ref<IPatch> BuildBaseAudioDemo(examples::PatchBuilder& b)
{
    counted_ref<IPatch> patch(b.Kernel().CreatePatch());
    IPatch& p = *patch.get();
    IBlock* tick = b.Add(p, "bang_generator", "tick");
    b.SetBool(p, tick, "periodic", true);
    b.SetTime(p, tick, "period", kTickPeriod);
    IBlock* left = AddSine(b, p, tick, "left", kLeft);
    IBlock* right = AddSine(b, p, tick, "right", kRight);
    IBlock* stereo = b.Add(p, "base", "compose_channel", "stereo");
    b.Link(p, left, "output_buffer", stereo, "input_audio_stream_00");
    b.Link(p, right, "output_buffer", stereo, "input_audio_stream_01");
    IBlock* rebuffer = b.Add(p, "base", "rebufferaudio", "rebuffer");
    b.SetInt(p, rebuffer, "bufferinf type", kBySamples);
    b.SetInt(p, rebuffer, "number_of_samples", kRebufferedSamples);
    b.Link(p, stereo, "output_audio_stream", rebuffer, "input_audio_stream");
    IBlock* mixer = b.Add(p, "base", "mixing_channel", "mixer");
    b.SetDoubleMatrix(p, mixer, "matrix-mixing", 2, 1, [](std::int32_t, std::int32_t) { return 0.5; });
    b.Link(p, rebuffer, "output_audio_stream", mixer, "input_audio_stream");
    IBlock* recorder = b.Add(p, "base", "audiosave", "recorder");
    b.SetString(p, recorder, "file", kFile);
    b.SetInt(p, recorder, "format", kPcm16);
    b.Link(p, mixer, "output_sample", recorder, "input_audio_stream");
    return patch;
}

}  // namespace

int main(int argc, char** argv) { return Qev::examples::WritePatch(argc, argv, &BuildBaseAudioDemo); }
