// Builds the recurrence plot example patch through the kernel library and
// saves it in the XML patch format: a sine of 16 samples a cycle, one cycle
// per buffer, and its recurrence matrix written to a text file beside the
// patch.
//
//   tick (every 100 ms) -> tone (AudioGenerator: 1600 samples per second,
//                          buffers of 16 samples, sine 100 Hz, amplitude 1)
//                       -> plot (RecurrencePlot: order 2, epsilon 0.5)
//                       -> file ("recurrence_plot_demo.txt")
//
// Item (i, j) of the 16 x 16 matrix in the file is 1 where
// |sin(2 pi i / 16) - sin(2 pi j / 16)| < 0.5, else 0.
// The kernel folder must have QevBaseDatatypes, QevBase, QevBaseMath and
// QevGestureProcessingSynchronization registered.
// Usage: qev_make_recurrence_plot_demo <kernel library> <output file>
#include "examples/patch_builder.h"
#include "examples/sine_buffers.h"

namespace {

using namespace Qev;

constexpr TIME kTickPeriod = 1000000;  // 100 ms in 100-ns ticks
constexpr examples::SineBuffers kSine = {1600, 16, 100.0};
constexpr double kEpsilon = 0.5;

counted_ref<IPatch> BuildRecurrencePlotDemo(examples::PatchBuilder& b)
{
    counted_ref<IPatch> patch(b.Kernel().CreatePatch());
    IPatch& p = *patch.get();
    IBlock* tick = b.Add(p, "bang_generator", "tick");
    b.SetBool(p, tick, "periodic", true);
    b.SetTime(p, tick, "period", kTickPeriod);
    IBlock* tone = examples::AddSineBuffers(b, p, "tone", kSine);
    IBlock* plot = b.Add(p, "QevGP", "RecurrencePlot", "plot");
    b.SetDouble(p, plot, "Order", 2.0);
    b.SetDouble(p, plot, "Epsilon", kEpsilon);
    IBlock* file = b.Add(p, "base", "doublematrix_to_file", "file");
    b.SetString(p, file, "filename", "recurrence_plot_demo.txt");

    b.Link(p, tick, "bang", tone, "Input_Clock");
    b.Link(p, tone, "output_buffer", plot, "TimeSeries");
    b.Link(p, plot, "OutPlot", file, "value");
    return patch;
}

}  // namespace

int main(int argc, char** argv) { return Qev::examples::WritePatch(argc, argv, &BuildRecurrencePlotDemo); }
