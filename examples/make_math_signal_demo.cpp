// Builds the signal example patch through the kernel library and saves it in
// the XML patch format: a sine of 10 samples per cycle, low-pass filtered,
// shown sample by sample in a scalar display, and gathered 10 samples at a
// time into a column written to a text file beside the patch.
//
//   tick (bang, every 2 ms) -> sine.sync-in
//   sine (44100 / 4410: 10 samples a cycle) -> lowpass (10 taps, cut-off 0.1)
//   lowpass -> show (ScalarDisplay: 1 input, 3 decimal digits)
//   lowpass -> column (10 x 1, one row per sample) -> file ("math_signal_demo.txt")
//
// Once the filter has settled, every column holds one whole cycle of the
// filtered sine, so the file's last matrix is a sine of period 10.
// In QevConsole the display opens a window; with --nowindow the patch runs
// without one.
// The kernel folder must have QevBase and QevBaseMath registered.
// Usage: qev_make_math_signal_demo <kernel library> <output file>
#include "examples/patch_builder.h"

namespace {

using namespace Qev;

constexpr TIME kTickPeriod = 20000;  // 2 ms in 100-ns ticks
constexpr std::int32_t kSignalFrequency = 4410;
constexpr std::int32_t kSamplesPerColumn = 10;
constexpr std::int32_t kByRow = 0;  // the composer's "mode"
constexpr std::int32_t kDisplayDecimals = 3;

counted_ref<IPatch> BuildSignalDemo(examples::PatchBuilder& b)
{
    counted_ref<IPatch> patch(b.Kernel().CreatePatch());
    IPatch& p = *patch.get();
    IBlock* tick = b.Add(p, "bang_generator", "tick");
    b.SetBool(p, tick, "periodic", true);
    b.SetTime(p, tick, "period", kTickPeriod);

    IBlock* sine = b.Add(p, "base", "SignalGenerator", "sine");
    b.SetInt(p, sine, "SignalFrequency", kSignalFrequency);
    IBlock* lowpass = b.Add(p, "base", "FIRFilter", "lowpass");
    IBlock* show = b.Add(p, "base", "Display", "show");
    b.SetInt(p, show, "DisplayNDD", kDisplayDecimals);
    IBlock* column = b.Add(p, "base", "Matrix Composer", "column");
    b.SetInt(p, column, "mode", kByRow);
    b.SetInt(p, column, "Rows", kSamplesPerColumn);
    b.SetInt(p, column, "Columns", 1);
    IBlock* file = b.Add(p, "base", "doublematrix_to_file", "file");
    b.SetString(p, file, "filename", "math_signal_demo.txt");

    b.LinkToSyncIn(p, tick, "bang", sine);
    b.Link(p, sine, "OutputSignal", lowpass, "FIRInput");
    b.Link(p, lowpass, "FIROutput", show, "Input000");
    b.Link(p, lowpass, "FIROutput", column, "input_00");
    b.Link(p, column, "output", file, "value");
    return patch;
}

}  // namespace

int main(int argc, char** argv) { return Qev::examples::WritePatch(argc, argv, &BuildSignalDemo); }
