// Builds the gesture kinematics example patch through the kernel library and
// saves it in the XML patch format: a counter of bangs from 1 to 30 made a
// sampled cube t^3 by the function evaluator, into two Kinematics1D blocks
// (point input, time step of one sample, filter order 15 over the latest 20
// values), one for the velocity and one for the jerk, both gathered into a
// row written to a text file beside the patch.
//
//   tick (every 2 ms) -> count (Counter: real, bounded, 1 to 30 by 1)
//                     -> cube (FunctionEvaluator: x1^3) -> velocity, jerk
//   velocity (1DemptyTrajectoryFeatures: Velocity) -> row.input_00
//   jerk (1DemptyTrajectoryFeatures: Jerk)         -> row.input_01
//   row (Matrix Composer: 1 x 2, By row) -> file ("gesture_kinematics_demo.txt")
//
// Each feature belongs to the sample 8 before the newest one: once the count
// has reached 30 the file holds the row [3 * 22^2, 6] = [1452 6].
// The kernel folder must have QevBaseDatatypes, QevBase, QevBaseMath,
// QevSystem and QevGestureProcessing registered.
// Usage: qev_make_gesture_kinematics_demo <kernel library> <output file>
#include "examples/patch_builder.h"

namespace {

using namespace Qev;

constexpr TIME kTickPeriod = 20000;  // 2 ms in 100-ns ticks
constexpr double kFirst = 1.0;
constexpr double kLast = 30.0;
constexpr std::int32_t kByRow = 0;
constexpr std::int32_t kVelocity = 1;
constexpr std::int32_t kJerk = 3;

counted_ref<IPatch> BuildGestureKinematicsDemo(examples::PatchBuilder& b)
{
    counted_ref<IPatch> patch(b.Kernel().CreatePatch());
    IPatch& p = *patch.get();
    IBlock* count = b.AddTickedCount(p, kTickPeriod, kFirst, kLast);
    IBlock* cube = b.Add(p, "system", "function_evaluator", "cube");
    b.SetString(p, cube, "expression", "x1^3");
    IBlock* velocity = b.Add(p, "QevGP", "1DemptyTrajectoryFeatures", "velocity");
    b.SetInt(p, velocity, "Output_Type", kVelocity);
    IBlock* jerk = b.Add(p, "QevGP", "1DemptyTrajectoryFeatures", "jerk");
    b.SetInt(p, jerk, "Output_Type", kJerk);
    IBlock* row = b.Add(p, "base", "Matrix Composer", "row");
    b.SetInt(p, row, "mode", kByRow);
    b.SetInt(p, row, "Rows", 1);
    b.SetInt(p, row, "Columns", 2);
    IBlock* file = b.Add(p, "base", "doublematrix_to_file", "file");
    b.SetString(p, file, "filename", "gesture_kinematics_demo.txt");

    b.Link(p, count, "Output", cube, "input_1");
    b.Link(p, cube, "output", velocity, "InputPoint");
    b.Link(p, cube, "output", jerk, "InputPoint");
    b.Link(p, velocity, "Output_Feature", row, "input_00");
    b.Link(p, jerk, "Output_Feature", row, "input_01");
    b.Link(p, row, "output", file, "value");
    return patch;
}

}  // namespace

int main(int argc, char** argv) { return Qev::examples::WritePatch(argc, argv, &BuildGestureKinematicsDemo); }
