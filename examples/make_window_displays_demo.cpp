// Builds the waveform and time graph example patch through the kernel
// library and saves it in the XML patch format: a sine tone shown by an audio
// display, and two random numbers plotted against time by a scalar graph.
//
//   tick (every 50 ms) -> tone (AudioGenerator: 2048 samples of a 100 Hz sine) -> waves (AudioDisplay)
//   tick -> dice (RandomGenerator: uniform 0 to 1) -> graph.InputData000 (green)
//   tick -> coin (RandomGenerator: uniform 0 to 1) -> graph.InputData001 (red)
//   graph (ScalarGraph: 2 inputs, from -0.5 to 1.5 over 2 seconds)
//
// In QevConsole both displays open their block display windows; with
// --nowindow the patch runs without them.
//
// The kernel folder must have QevBaseDatatypes, QevBase and QevSystem registered.
// Usage: qev_make_window_displays_demo <kernel library> <output file>
#include "examples/patch_builder.h"
#include "qev/IUserInterfaceDatatypes.h"

namespace {

using namespace Qev;

constexpr TIME kTickPeriod = 500000;  // 50 ms in 100-ns ticks
constexpr std::int32_t kCustomSampleCount = 8;  // "typesample": Custom (Number samples)
constexpr std::int32_t kSamples = 2048;
constexpr std::int32_t kSine = 1;
constexpr double kToneFrequency = 100.0;
constexpr TIME kGraphWindow = 20000000;  // 2 s

counted_ref<IPatch> BuildWindowDisplaysDemo(examples::PatchBuilder& b)
{
    counted_ref<IPatch> patch(b.Kernel().CreatePatch());
    IPatch& p = *patch.get();
    IBlock* tick = b.Add(p, "bang_generator", "tick");
    b.SetBool(p, tick, "periodic", true);
    b.SetTime(p, tick, "period", kTickPeriod);
    IBlock* tone = b.Add(p, "base", "GeneratorBufferAudio", "tone");
    b.SetInt(p, tone, "typesample", kCustomSampleCount);
    b.SetInt(p, tone, "samples", kSamples);
    b.SetInt(p, tone, "type_form", kSine);
    b.SetDouble(p, tone, "frequence_form", kToneFrequency);
    b.Link(p, tick, "bang", tone, "Input_Clock");
    IBlock* waves = b.Add(p, "system", "audio_display_gdi", "waves");
    b.Link(p, tone, "output_buffer", waves, "input_audio");
    IBlock* dice = b.Add(p, "base", "RandomGenerator", "dice");
    b.Link(p, tick, "bang", dice, "SyncIn");
    IBlock* coin = b.Add(p, "base", "RandomGenerator", "coin");
    b.Link(p, tick, "bang", coin, "SyncIn");
    IBlock* graph = b.Add(p, "system", "scalar_graph_display_gdi", "graph");
    b.SetInt(p, graph, "nInput", 2);
    b.SetDouble(p, graph, "min", -0.5);
    b.SetDouble(p, graph, "max", 1.5);
    b.SetTime(p, graph, "durate", kGraphWindow);
    counted_ref<IDatatype> red(b.Services().CreateDatatype("kernel", "rgbcolor"));
    const RGB_COLOR_VALUE kRed{1, 0, 0};
    dynamic_cast<IRGBColor&>(*red.get()).SetValue(&kRed);
    if (!p.SetBlockParameterValue(graph, "ColorData001", red.get()))
        throw std::runtime_error("Parameter refused: ColorData001");
    b.Link(p, dice, "RandomOutput", graph, "InputData000");
    b.Link(p, coin, "RandomOutput", graph, "InputData001");
    return patch;
}

}  // namespace

int main(int argc, char** argv) { return Qev::examples::WritePatch(argc, argv, &BuildWindowDisplaysDemo); }
