// Builds the VST example patch through the kernel library and saves it in
// the XML patch format: a 1 kHz sine generated in buffers of 100 ms at 44100
// samples per second, through the plug-in "gain" (the test gain plug-in in
// the folder VSTPlugins beside the module QevSteinberg) at gain 0.5, into a
// 16-bit wave file.
//
//   tick (every 100 ms) -> tone (AudioGenerator: sine 1 kHz, amplitude 0.8)
//                       -> gain (VST host: "gain", both inputs, param0 0.5)
//                       -> recorder (WaveFileWriter: "vst_demo.wav", PCM16)
//
// The wave file holds the tone at half its amplitude, sample by sample.
//
// The kernel folder must have QevBaseDatatypes, QevBase and QevSteinberg
// registered, with the plug-in in the module's VSTPlugins folder.
// Usage: qev_make_vst_demo <kernel library> <output file>
#include "examples/patch_builder.h"

namespace {

using namespace Qev;

constexpr double kFrequency = 1000.0;
constexpr double kAmplitude = 0.8;
constexpr double kGain = 0.5;
constexpr std::int32_t kPcm16 = 1;
constexpr const char* kFile = "vst_demo.wav";

counted_ref<IPatch> BuildVstDemo(examples::PatchBuilder& b)
{
    counted_ref<IPatch> patch(b.Kernel().CreatePatch());
    IPatch& p = *patch.get();
    IBlock* tone = b.AddTone(p, kFrequency, kAmplitude, examples::PatchBuilder::kToneRate44100);
    IBlock* gain = b.Add(p, "Steinberg", "gain", "gain");
    b.SetDouble(p, gain, "param0", kGain);
    b.Link(p, tone, "output_buffer", gain, "audio_input0");
    b.Link(p, tone, "output_buffer", gain, "audio_input1");
    IBlock* recorder = b.Add(p, "base", "audiosave", "recorder");
    b.SetString(p, recorder, "file", kFile);
    b.SetInt(p, recorder, "format", kPcm16);
    b.Link(p, gain, "audio_output0", recorder, "input_audio_stream");
    return patch;
}

}  // namespace

int main(int argc, char** argv) { return Qev::examples::WritePatch(argc, argv, &BuildVstDemo); }
