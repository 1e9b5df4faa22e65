// Builds the PCM example patch through the kernel library and saves it in the
// XML patch format: a 440 Hz sine generated in buffers of 100 ms at 48000
// samples per second, made 16-bit PCM, then 32-bit float PCM, back into an
// audio buffer and recorded into a 16-bit wave file.
//
//   tick (every 100 ms) -> tone (AudioGenerator: sine 440 Hz, amplitude 0.5)
//     -> to_pcm (ConvertAudioToPCM: 16 bits signed)
//     -> to_float (ConvertPCMToPCM: 32 bits float)
//     -> to_audio (ConvertPCMToAudio)
//     -> recorder (WaveFileWriter: "pcm_demo.wav", PCM16)
//
// The file name is relative: the wave file lands beside the patch file.
//
// The kernel folder must have QevBaseDatatypes, QevBase and QevPCMAudioBuffer
// registered.
// Usage: qev_make_pcm_demo <kernel library> <output file>
#include "examples/patch_builder.h"

namespace {

using namespace Qev;

constexpr double kFrequency = 440.0;
constexpr double kAmplitude = 0.5;
constexpr std::int32_t kPCM16s = 3;
constexpr std::int32_t kPCM32f = 10;
constexpr std::int32_t kWave16 = 1;
constexpr const char* kFile = "pcm_demo.wav";

counted_ref<IPatch> BuildPCMDemo(examples::PatchBuilder& b)
{
    counted_ref<IPatch> patch(b.Kernel().CreatePatch());
    IPatch& p = *patch.get();
    IBlock* tone = b.AddTone(p, kFrequency, kAmplitude);
    IBlock* toPCM = b.Add(p, "base", "convert_to_pcm", "to_pcm");
    b.SetInt(p, toPCM, "pcm_type", kPCM16s);
    b.Link(p, tone, "output_buffer", toPCM, "input_sound_buffer");
    IBlock* toFloat = b.Add(p, "base", "convert_pcm", "to_float");
    b.SetInt(p, toFloat, "pcm_type", kPCM32f);
    b.Link(p, toPCM, "output_pcm_buffer", toFloat, "input_pcm_buffer");
    IBlock* toAudio = b.Add(p, "base", "convert_from_pcm", "to_audio");
    b.Link(p, toFloat, "output_pcm_buffer", toAudio, "input_sound_buffer");
    IBlock* recorder = b.Add(p, "base", "audiosave", "recorder");
    b.SetString(p, recorder, "file", kFile);
    b.SetInt(p, recorder, "format", kWave16);
    b.Link(p, toAudio, "output_pcm_buffer", recorder, "input_audio_stream");
    return patch;
}

}  // namespace

int main(int argc, char** argv) { return Qev::examples::WritePatch(argc, argv, &BuildPCMDemo); }
