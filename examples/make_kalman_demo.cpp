// Builds the Kalman filter example patch through the kernel library and saves
// it in the XML patch format: one cycle of a sine with a square of two
// samples a cycle added as noise, filtered by the linear Kalman filter
// (position and velocity of a constant-velocity model) and followed by the
// bouncing ball; each step's count, noisy measure, estimated position and
// velocity and the ball's position and velocity are gathered into one row
// and written to a text file beside the patch.
//
//   tick (a bang every 1 ms) -> count (Counter: 1 to 40, bounded)
//        -> signal.sync-in (SignalGenerator: sine of 40 samples a cycle,
//                           amplitude 1, offset 2)
//        -> noise.sync-in  (SignalGenerator: square of 2 samples a cycle,
//                           amplitude 0.1)
//   signal + noise (scalar arith_op: Sum) -> measure
//        -> as_vector (Matrix Composer: 1 x 1) -> kalman (LinearKalmanFilter:
//           n 2, m 1; A [1 0.04; 0 1], H [1 0], Q diag(1e-4, 1e-2), R 0.01,
//           x0 (2, 0), P0 = I)
//           .estimated_state_vector -> position, velocity (GetItem 0 and 1)
//        -> ball (BouncingBall: detach velocity 20 m/s, 40 ms steps)
//   count, measure, position, velocity, ball.output_position,
//   ball.output_velocity -> row (Matrix Composer: all items at once, 1 x 6)
//        -> file ("kalman_demo.txt")
//
// The measure at count k is 2 + sin(2 pi (k - 1) / 40) + 0.1 for odd k,
// - 0.1 for even k. The ball never reaches its detach velocity: it follows
// the measure at its finite difference over 40 ms. Each run starts the
// filter and the ball afresh, so every run writes the same last row (count
// 40).
// The kernel folder must have QevBase, QevBaseMath and QevFiltering registered.
// Usage: qev_make_kalman_demo <kernel library> <output file>
#include <cstdio>

#include "examples/patch_builder.h"

namespace {

using namespace Qev;

constexpr TIME kTickPeriod = 10000;  // 1 ms in 100-ns ticks
constexpr std::int32_t kSamplesPerCycle = 40;
constexpr double kOffset = 2.0;
constexpr double kNoise = 0.1;
constexpr double kStep = 0.04;  // the ball's delta T, in seconds
constexpr double kDetachVelocity = 20.0;
constexpr std::int32_t kReal = 1;
constexpr std::int32_t kBounded = 1;
constexpr std::int32_t kNoWriteAtStart = 0;
constexpr std::int32_t kDouble = 0;
constexpr std::int32_t kSine = 2;
constexpr std::int32_t kSquare = 4;
constexpr std::int32_t kSum = 0;
constexpr std::int32_t kAllItems = 2;
constexpr std::int32_t kColumns = 6;

IBlock* AddGenerator(examples::PatchBuilder& b, IPatch& p, const char* label, std::int32_t waveform,
                     std::int32_t frequency, double amplitude, double offset)
{
    IBlock* generator = b.Add(p, "base", "SignalGenerator", label);
    b.SetInt(p, generator, "OutputType", kDouble);
    b.SetInt(p, generator, "WaveformType", waveform);
    // The signal frequency first: it may not exceed the sampling frequency.
    b.SetInt(p, generator, "SignalFrequency", frequency);
    b.SetInt(p, generator, "SamplingFrequency", kSamplesPerCycle);
    b.SetDouble(p, generator, "SignalAmplitude", amplitude);
    b.SetDouble(p, generator, "SignalOffset", offset);
    return generator;
}

IBlock* AddItem(examples::PatchBuilder& b, IPatch& p, const char* label, std::int32_t row)
{
    IBlock* item = b.Add(p, "base", "GetItem", label);
    b.SetInt(p, item, "RowNumber", row);
    b.SetInt(p, item, "ColNumber", 0);
    return item;
}

counted_ref<IPatch> BuildKalmanDemo(examples::PatchBuilder& b)
{
    counted_ref<IPatch> patch(b.Kernel().CreatePatch());
    IPatch& p = *patch.get();
    IBlock* tick = b.Add(p, "bang_generator", "tick");
    b.SetBool(p, tick, "periodic", true);
    b.SetTime(p, tick, "period", kTickPeriod);
    IBlock* count = b.Add(p, "base", "Counter", "count");
    b.SetInt(p, count, "Type", kReal);
    b.SetInt(p, count, "TypeCounter", kBounded);
    b.SetInt(p, count, "ActivateOnPatchStart", kNoWriteAtStart);
    b.SetDouble(p, count, "Begin", 1.0);
    b.SetDouble(p, count, "Step", 1.0);
    b.SetDouble(p, count, "End", kSamplesPerCycle);

    IBlock* signal = AddGenerator(b, p, "signal", kSine, 1, 1.0, kOffset);
    IBlock* noise = AddGenerator(b, p, "noise", kSquare, kSamplesPerCycle / 2, kNoise, 0.0);
    IBlock* measure = b.Add(p, "arith_op", "measure");
    b.SetInt(p, measure, "op_type", kSum);
    // The ball before the composer: the editor draws the composer taller than
    // its one input asks for, so it stands last in its column.
    IBlock* ball = b.Add(p, "base", "bouncing_ball", "ball");
    b.SetDouble(p, ball, "detach_velocity", kDetachVelocity);
    IBlock* vector = b.Add(p, "base", "Matrix Composer", "as_vector");
    b.SetInt(p, vector, "mode", kAllItems);

    IBlock* kalman = b.Add(p, "base", "linear_kalman_filter", "kalman");
    b.SetInt(p, kalman, "state_dimension", 2);
    b.SetInt(p, kalman, "measure_dimension", 1);
    b.SetDoubleMatrix(p, kalman, "system_matrix", 2, 2,
                      [](std::int32_t r, std::int32_t c) { return r == c ? 1.0 : c > r ? kStep : 0.0; });
    b.SetDoubleMatrix(p, kalman, "measure_matrix", 1, 2, [](std::int32_t, std::int32_t c) { return c ? 0.0 : 1.0; });
    b.SetDoubleMatrix(p, kalman, "state_noise_covariance_matrix", 2, 2,
                      [](std::int32_t r, std::int32_t c) { return r != c ? 0.0 : r ? 1e-2 : 1e-4; });
    b.SetDoubleMatrix(p, kalman, "measure_noise_covariance_matrix", 1, 1,
                      [](std::int32_t, std::int32_t) { return kNoise * kNoise; });
    b.SetDoubleMatrix(p, kalman, "initial_state_vector", 2, 1,
                      [](std::int32_t r, std::int32_t) { return r ? 0.0 : kOffset; });
    b.SetDoubleMatrix(p, kalman, "initial_state_covariance_matrix", 2, 2,
                      [](std::int32_t r, std::int32_t c) { return r == c ? 1.0 : 0.0; });
    IBlock* position = AddItem(b, p, "position", 0);
    IBlock* velocity = AddItem(b, p, "velocity", 1);

    IBlock* row = b.Add(p, "base", "Matrix Composer", "row");
    b.SetInt(p, row, "mode", kAllItems);
    b.SetInt(p, row, "Rows", 1);
    b.SetInt(p, row, "Columns", kColumns);
    IBlock* file = b.Add(p, "base", "doublematrix_to_file", "file");
    b.SetString(p, file, "filename", "kalman_demo.txt");

    b.Link(p, tick, "bang", count, "Input");
    b.LinkToSyncIn(p, count, "Output", signal);
    b.LinkToSyncIn(p, count, "Output", noise);
    b.Link(p, signal, "OutputSignal", measure, "input_1");
    b.Link(p, noise, "OutputSignal", measure, "input_2");
    b.Link(p, measure, "output", vector, "input_00");
    b.Link(p, vector, "output", kalman, "input_measure_vector");
    b.Link(p, kalman, "estimated_state_vector", position, "InputMatrix");
    b.Link(p, kalman, "estimated_state_vector", velocity, "InputMatrix");
    b.Link(p, measure, "output", ball, "input_position");
    const struct {
        IBlock* from;
        const char* output;
    } items[kColumns] = {{count, "Output"},          {measure, "output"},
                         {position, "OutputItem"},   {velocity, "OutputItem"},
                         {ball, "output_position"}, {ball, "output_velocity"}};
    for (std::int32_t i = 0; i < kColumns; ++i) {
        char input[sizeof "input_-2147483648"];
        std::snprintf(input, sizeof input, "input_%02d", i);
        b.Link(p, items[i].from, items[i].output, row, input);
    }
    b.Link(p, row, "output", file, "value");
    return patch;
}

}  // namespace

int main(int argc, char** argv) { return Qev::examples::WritePatch(argc, argv, &BuildKalmanDemo); }
