// Builds the motion duration example patch through the kernel library and
// saves it in the XML patch format: a square wave of 10 samples a cycle,
// between 0.1 and 0.9 like a quantity of motion that comes and goes, cut at
// 0.5 by a quantizer of step 1 into a 0/1 segmentation signal, whose motion
// and pause phase lengths (in frames, written at every execution) are
// gathered side by side into a 1 x 2 row written to a text file beside the
// patch.
//
//   tick (bang, every 2 ms) -> square.sync-in
//   square (44100 / 4410: 10 samples a cycle, 0.5 +- 0.4) -> cut (Quantizer, step 1)
//   cut -> durations (MotionDuration, frames, continuous output)
//   durations.MotionDuration, durations.PauseDuration -> row (1 x 2) -> file
//     ("motion_duration_demo.txt")
//
// Once a whole cycle has passed, the row holds the motion and the pause
// lengths, 5 frames each: together the generator's period.
// The kernel folder must have QevBase, QevBaseMath and QevGestureProcessing
// registered.
// Usage: qev_make_motion_duration_demo <kernel library> <output file>
#include "examples/patch_builder.h"

namespace {

using namespace Qev;

constexpr TIME kTickPeriod = 20000;  // 2 ms in 100-ns ticks
constexpr std::int32_t kSignalFrequency = 4410;
constexpr std::int32_t kSquare = 4;  // the generator's "WaveformType"
constexpr double kLevel = 0.5;
constexpr double kSwing = 0.4;
constexpr double kCutStep = 1.0;
constexpr std::int32_t kByRow = 0;  // the composer's "mode"

counted_ref<IPatch> BuildMotionDurationDemo(examples::PatchBuilder& b)
{
    counted_ref<IPatch> patch(b.Kernel().CreatePatch());
    IPatch& p = *patch.get();
    IBlock* tick = b.Add(p, "bang_generator", "tick");
    b.SetBool(p, tick, "periodic", true);
    b.SetTime(p, tick, "period", kTickPeriod);

    IBlock* square = b.Add(p, "base", "SignalGenerator", "square");
    b.SetInt(p, square, "WaveformType", kSquare);
    b.SetInt(p, square, "SignalFrequency", kSignalFrequency);
    b.SetDouble(p, square, "SignalOffset", kLevel);
    b.SetDouble(p, square, "SignalAmplitude", kSwing);
    IBlock* cut = b.Add(p, "base", "Quantizer", "cut");
    b.SetDouble(p, cut, "step", kCutStep);
    IBlock* durations = b.Add(p, "QevGP", "MotionDuration", "durations");
    b.SetBool(p, durations, "ContinuousOutput", true);
    IBlock* row = b.Add(p, "base", "Matrix Composer", "row");
    b.SetInt(p, row, "mode", kByRow);
    b.SetInt(p, row, "Rows", 1);
    b.SetInt(p, row, "Columns", 2);
    IBlock* file = b.Add(p, "base", "doublematrix_to_file", "file");
    b.SetString(p, file, "filename", "motion_duration_demo.txt");

    b.LinkToSyncIn(p, tick, "bang", square);
    b.Link(p, square, "OutputSignal", cut, "input_double");
    b.Link(p, cut, "output_double", durations, "SegmentationSignal");
    b.Link(p, durations, "MotionDuration", row, "input_00");
    b.Link(p, durations, "PauseDuration", row, "input_01");
    b.Link(p, row, "output", file, "value");
    return patch;
}

}  // namespace

int main(int argc, char** argv) { return Qev::examples::WritePatch(argc, argv, &BuildMotionDurationDemo); }
