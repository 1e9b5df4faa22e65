// Builds the system timer example patch through the kernel library and saves
// it in the XML patch format: the multimedia timer's trigger every 10 ms,
// counted by the base catalog's counter, the count written as a 1 x 1 matrix
// to a text file beside the patch at every tick.
//
//   timer (MultimediaTimer: trigger, period 10 ms) -> count (Counter: real,
//         unbounded, from 1 by 1, nothing written at patch start)
//   count -> row (Matrix Composer: 1 x 1) -> file ("system_timer_demo.txt")
//
// After a run of 0.2 s the file holds about 20: one count per tick of the
// timer, paced by the timer's own thread, not by the patch clock.
// The kernel folder must have QevBaseDatatypes, QevBase and QevSystem
// registered.
// Usage: qev_make_system_timer_demo <kernel library> <output file>
#include "examples/patch_builder.h"

namespace {

using namespace Qev;

constexpr TIME kTimerPeriod = 100000;  // 10 ms in 100-ns ticks
constexpr std::int32_t kReal = 1;
constexpr std::int32_t kUnbounded = 0;
constexpr std::int32_t kNotAtPatchStart = 0;
constexpr std::int32_t kByRow = 0;

counted_ref<IPatch> BuildSystemTimerDemo(examples::PatchBuilder& b)
{
    counted_ref<IPatch> patch(b.Kernel().CreatePatch());
    IPatch& p = *patch.get();
    IBlock* timer = b.Add(p, "system", "multimedia_timer", "timer");
    b.SetTime(p, timer, "period", kTimerPeriod);
    IBlock* count = b.Add(p, "base", "Counter", "count");
    b.SetInt(p, count, "Type", kReal);
    b.SetInt(p, count, "TypeCounter", kUnbounded);
    b.SetDouble(p, count, "Begin", 1.0);
    b.SetDouble(p, count, "Step", 1.0);
    b.SetInt(p, count, "ActivateOnPatchStart", kNotAtPatchStart);
    IBlock* row = b.Add(p, "base", "Matrix Composer", "row");
    b.SetInt(p, row, "mode", kByRow);
    b.SetInt(p, row, "Rows", 1);
    b.SetInt(p, row, "Columns", 1);
    IBlock* file = b.Add(p, "base", "doublematrix_to_file", "file");
    b.SetString(p, file, "filename", "system_timer_demo.txt");

    b.Link(p, timer, "output", count, "Input");
    b.Link(p, count, "Output", row, "input_00");
    b.Link(p, row, "output", file, "value");
    return patch;
}

}  // namespace

int main(int argc, char** argv) { return Qev::examples::WritePatch(argc, argv, &BuildSystemTimerDemo); }
