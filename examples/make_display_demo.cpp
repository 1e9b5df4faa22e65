// Builds the scalar display example patch through the kernel library and
// saves it in the XML patch format: a counter of bangs and a random
// generator, both shown by one scalar display, a row each.
//
//   tick (every 100 ms) -> count (Counter: integer, from 0 by 1) -> show.Input000
//   tick -> dice (RandomGenerator: uniform 0 to 1, real output)  -> show.Input001
//   show (ScalarDisplay: 2 inputs, 3 decimal digits)
//
// In QevConsole the display opens a window that shows the two rows; with
// --nowindow the patch runs without one.
//
// The kernel folder must have QevBaseDatatypes and QevBase registered.
// Usage: qev_make_display_demo <kernel library> <output file>
#include "examples/patch_builder.h"

namespace {

using namespace Qev;

constexpr TIME kTickPeriod = 1000000;  // 100 ms in 100-ns ticks
constexpr std::int32_t kRows = 2;
constexpr std::int32_t kDecimals = 3;

counted_ref<IPatch> BuildDisplayDemo(examples::PatchBuilder& b)
{
    counted_ref<IPatch> patch(b.Kernel().CreatePatch());
    IPatch& p = *patch.get();
    IBlock* tick = b.Add(p, "bang_generator", "tick");
    b.SetBool(p, tick, "periodic", true);
    b.SetTime(p, tick, "period", kTickPeriod);
    IBlock* count = b.Add(p, "base", "Counter", "count");
    b.Link(p, tick, "bang", count, "Input");
    IBlock* dice = b.Add(p, "base", "RandomGenerator", "dice");
    b.Link(p, tick, "bang", dice, "SyncIn");
    IBlock* show = b.Add(p, "base", "Display", "show");
    b.SetInt(p, show, "nInput", kRows);
    b.SetInt(p, show, "DisplayNDD", kDecimals);
    b.Link(p, count, "Output", show, "Input000");
    b.Link(p, dice, "RandomOutput", show, "Input001");
    return patch;
}

}  // namespace

int main(int argc, char** argv) { return Qev::examples::WritePatch(argc, argv, &BuildDisplayDemo); }
