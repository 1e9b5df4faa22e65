// Builds the DirectX sound example patch through the kernel library and saves
// it in the XML patch format: a 1 kHz sine generated in buffers of 100 ms at
// 48000 samples per second, played by the DirectSoundOutput block on the
// default render endpoint (300 ms after each buffer's presentation time: the
// path a buffer takes, see kSpeakerDelay);
// beside it the DirectSoundInput block captures the default capture endpoint
// (1200 samples, 2 channels, 48000 Hz) into a 16-bit wave file beside the patch.
// The rate is the one the project's JACK service runs at (scripts/services.sh):
// on JACK the endpoints play and capture at the server's rate alone.
//
//   tick (every 100 ms) -> tone (AudioGenerator: sine 1 kHz, amplitude 0.5)
//                       -> speaker (DirectSoundOutput)
//   microphone (DirectSoundInput) -> recorder (WaveFileWriter,
//                                    "directx_sound_demo.wav")
//
// The kernel folder must have QevBaseDatatypes, QevBase, QevSystem and
// QevSystemDirectX registered.
// Usage: qev_make_directx_sound_demo <kernel library> <output file>
#include <cstdint>

#include "examples/patch_builder.h"

namespace {

using namespace Qev;

constexpr double kFrequency = 1000.0;
constexpr double kAmplitude = 0.5;
constexpr std::int32_t kWave16 = 1;
constexpr const char* kWaveFile = "directx_sound_demo.wav";
constexpr std::int32_t kCaptureRate = 48000;
constexpr std::int32_t kCaptureSamples = 1200;  // 25 ms
// The speaker's delay covers the path a buffer takes: the tick it waits for
// (100 ms), the chunk of silence the output writes ahead of its write cursor
// when no buffer is there (one buffer, 100 ms), the endpoint's lead (two
// cycles of a JACK server of up to 25 ms) and 50 ms of a loaded machine's
// scheduling. A shorter delay leaves a gap of silence before each buffer.
constexpr TIME kSpeakerDelay = 3000000;

counted_ref<IPatch> BuildDirectXSoundDemo(examples::PatchBuilder& b)
{
    counted_ref<IPatch> patch(b.Kernel().CreatePatch());
    IPatch& p = *patch.get();
    IBlock* tone = b.AddTone(p, kFrequency, kAmplitude, examples::PatchBuilder::kToneRate48000);
    IBlock* speaker = b.Add(p, "system", "dsound_output", "speaker");
    b.SetTime(p, speaker, "delay", kSpeakerDelay);
    b.Link(p, tone, "output_buffer", speaker, "audio_stream");
    IBlock* microphone = b.Add(p, "system", "dsound_input", "microphone");
    b.SetInt(p, microphone, "samplingrate", kCaptureRate);
    b.SetInt(p, microphone, "samples", kCaptureSamples);
    IBlock* recorder = b.Add(p, "base", "audiosave", "recorder");
    b.SetString(p, recorder, "file", kWaveFile);
    b.SetInt(p, recorder, "format", kWave16);
    b.Link(p, microphone, "audio_stream", recorder, "input_audio_stream");
    return patch;
}

}  // namespace

int main(int argc, char** argv) { return Qev::examples::WritePatch(argc, argv, &BuildDirectXSoundDemo); }
