// Builds the ASIO example patch through the kernel library and saves it in
// the XML patch format: a 1 kHz sine generated in buffers of 100 ms at 48000
// samples per second played on the ASIO device "jack:default" (the JACK
// server of $JACK_DEFAULT_SERVER, or the default one), and what the device
// captures recorded into a 16-bit wave file. The device runs at the rate of
// the first buffer it is given, which the JACK driver takes only when it is
// the server's: 48000, the rate of the project's JACK service
// (scripts/services.sh).
//
//   tick (every 100 ms) -> tone (AudioGenerator: sine 1 kHz, amplitude 0.5)
//                       -> speaker (ASIOOutput: "jack:default")
//   microphone (ASIOInput: "jack:default", 48000 Hz)
//                       -> recorder (WaveFileWriter: "asio_demo.wav", PCM16)
//
// The file name is relative: the wave file lands beside the patch file.
//
// The kernel folder must have QevBaseDatatypes, QevBase and QevSteinberg
// registered.
// Usage: qev_make_asio_demo <kernel library> <output file>
#include "examples/patch_builder.h"

namespace {

using namespace Qev;

constexpr double kFrequency = 1000.0;
constexpr double kAmplitude = 0.5;
constexpr std::int32_t kPcm16 = 1;
constexpr const char* kDevice = "jack:default";
constexpr const char* kFile = "asio_demo.wav";
constexpr std::int32_t kRate = 48000;

counted_ref<IPatch> BuildAsioDemo(examples::PatchBuilder& b)
{
    counted_ref<IPatch> patch(b.Kernel().CreatePatch());
    IPatch& p = *patch.get();
    IBlock* tone = b.AddTone(p, kFrequency, kAmplitude, examples::PatchBuilder::kToneRate48000);
    IBlock* speaker = b.Add(p, "Steinberg", "asio_output", "speaker");
    b.SetString(p, speaker, "device", kDevice);
    b.Link(p, tone, "output_buffer", speaker, "audio_stream");
    IBlock* microphone = b.Add(p, "Steinberg", "asio_input", "microphone");
    b.SetString(p, microphone, "device", kDevice);
    b.SetInt(p, microphone, "sample_rate", kRate);
    IBlock* recorder = b.Add(p, "base", "audiosave", "recorder");
    b.SetString(p, recorder, "file", kFile);
    b.SetInt(p, recorder, "format", kPcm16);
    b.Link(p, microphone, "audio_stream", recorder, "input_audio_stream");
    return patch;
}

}  // namespace

int main(int argc, char** argv) { return Qev::examples::WritePatch(argc, argv, &BuildAsioDemo); }
