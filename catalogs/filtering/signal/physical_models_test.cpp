// The bouncing ball and the kinematic model made by the kernel and driven
// through their hooks, against the closed forms of their motions: the ball's
// detach, flight (p = p0 + v0 t - g t^2 / 2 until it bounces), bounces with
// and without energy loss, regrab and resets; the kinematic model's
// millisecond steps, one step late, and its resets. Both take their delta T
// from the parameter or from the input's presentation times.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "qev/IScalarDatatypes.h"
#include "sdk/testing/catalog_kernel.h"

namespace physical_models_test {

using namespace Qev;
using namespace Qev::testing;

constexpr double kG = 9.8;
constexpr double kDt = 0.04;  // the default delta T, in seconds

double ValueOf(IDatatype* datatype) { return dynamic_cast<IDouble&>(*datatype).GetValue(); }

struct Model {
    explicit Model(const char* classID, const char* input) : block(classID)
    {
        x = &dynamic_cast<IDouble&>(*block.Feed(input, "double"));
    }
    // One step with the input at that value; Execute's answer.
    bool Step(double value)
    {
        x->SetValue(value);
        return block.Execute();
    }
    double P() { return ValueOf(block.Output("output_position")); }
    double V() { return ValueOf(block.Output("output_velocity")); }
    bool WasReset() { return block.Renewed("output_reset"); }
    bool SetTime(const char* id, TIME ticks)
    {
        return block.SetValue(id, "time", nullptr, [&](IDatatype* d) { dynamic_cast<ITime&>(*d).SetValue(ticks); });
    }

    DrivenBlock block;
    IDouble* x = nullptr;
};

struct Ball : Model {
    Ball() : Model("bouncing_ball", "input_position") {}
    // Started, reset onto 1.0 and detached by a step to 1.1 (2.5 m/s).
    void Detach()
    {
        ASSERT_TRUE(block.Start());
        ASSERT_TRUE(Step(1.0));
        ASSERT_TRUE(WasReset());
        ASSERT_TRUE(Step(1.1));
        ASSERT_FALSE(WasReset());
    }
};

// The energy per unit mass at the detach: potential 1.1 g over the floor and
// kinetic 2.5^2 / 2.
const double kDetachEnergy = 1.1 * kG + 3.125;

TEST(BouncingBallBlock, AStepOfOneTenthOfAMetreIn40MsDetachesTheBallAt25MetresASecond)
{
    Ball b;
    b.Detach();
    EXPECT_DOUBLE_EQ(b.P(), 1.1);
    EXPECT_NEAR(b.V(), 2.5, 1e-12);
    // In flight: the parabola through the detach, step by step, until the
    // first bounce, which sends the ball up with all its energy (no loss):
    // v = sqrt(2 E).
    int step = 0;
    for (;;) {
        ++step;
        ASSERT_TRUE(b.Step(4.0));  // far from the ball: no regrab
        ASSERT_FALSE(b.WasReset());
        const double t = step * kDt;
        const double parabola = 1.1 + 2.5 * t - kG * t * t / 2;
        if (parabola < 0) {
            EXPECT_EQ(b.P(), 0.0);
            EXPECT_NEAR(b.V(), std::sqrt(2 * kDetachEnergy), 1e-9);
            break;
        }
        ASSERT_NEAR(b.P(), parabola, 1e-9) << "step " << step;
        ASSERT_NEAR(b.V(), 2.5 - kG * t, 1e-9) << "step " << step;
    }
    // The parabola reaches the floor between 0.76 s and 0.80 s.
    EXPECT_EQ(step, 20);
    b.block.Finish();
}

TEST(BouncingBallBlock, WithoutLossItBouncesForEverBelowItsHeightAndWithFullLossItStopsAtTheFloor)
{
    {
        Ball b;
        b.Detach();
        int bounces = 0;
        for (int step = 0; step < 3000; ++step) {
            ASSERT_TRUE(b.Step(4.0));
            ASSERT_GE(b.P(), 0.0);
            ASSERT_LE(b.P(), kDetachEnergy / kG + 1e-9);
            if (b.P() == 0.0) {
                ++bounces;
                ASSERT_NEAR(b.V(), std::sqrt(2 * kDetachEnergy), 1e-9);
            }
        }
        EXPECT_GT(bounces, 100);
        b.block.Finish();
    }
    {
        Ball b;
        ASSERT_TRUE(b.block.SetDouble("energy_loss", 1.0));
        b.Detach();
        for (int step = 0; step < 19; ++step)
            ASSERT_TRUE(b.Step(4.0));
        ASSERT_GT(b.P(), 0.0);
        for (int step = 0; step < 50; ++step) {
            ASSERT_TRUE(b.Step(4.0));
            ASSERT_EQ(b.P(), 0.0);
            ASSERT_EQ(b.V(), 0.0);
        }
        b.block.Finish();
    }
}

TEST(BouncingBallBlock, WithoutDetachingItFollowsTheClampedInputAtItsFiniteDifference)
{
    Ball b;
    ASSERT_TRUE(b.block.SetBool("can_detach", false));
    ASSERT_TRUE(b.block.Start());
    const struct {
        double x;
        double p;
        double v;
    } steps[] = {{1.0, 1.0, 0.0}, {3.0, 3.0, 50.0}, {7.0, 5.0, 50.0}, {-1.0, 0.0, -125.0}, {0.0, 0.0, 0.0}};
    for (const auto& s : steps) {
        ASSERT_TRUE(b.Step(s.x));
        EXPECT_DOUBLE_EQ(b.P(), s.p) << s.x;
        EXPECT_NEAR(b.V(), s.v, 1e-9) << s.x;
    }
    b.block.Finish();
}

// An input that crosses the ball at every step regrabs it at the first flying
// step past "frames_no_grab".
TEST(BouncingBallBlock, TheInputRegrabsTheBallOnlyAfterTheFlyingStepsItMustWait)
{
    for (const std::int32_t wait : {0, 3, 10}) {
        SCOPED_TRACE(wait);
        Ball b;
        if (wait != 10) {
            ASSERT_TRUE(b.block.SetInt("frames_no_grab", wait));
        }
        b.Detach();
        for (int flying = 1;; ++flying) {
            const double x = flying % 2 ? 5.0 : 0.0;
            ASSERT_TRUE(b.Step(x));
            if (b.WasReset()) {
                EXPECT_EQ(flying, wait + 1);
                EXPECT_EQ(b.P(), x);
                EXPECT_EQ(b.V(), 0.0);
                break;
            }
            ASSERT_LE(flying, wait) << "no regrab";
        }
        // Tracking again.
        ASSERT_TRUE(b.Step(0.5 * (b.P() + 2.5)));
        b.block.Finish();
    }
}

TEST(BouncingBallBlock, WithoutAPositiveAccelerationADetachedBallKeepsItsPositionAndVelocity)
{
    for (const double g : {0.0, -9.8}) {
        SCOPED_TRACE(g);
        Ball b;
        ASSERT_TRUE(b.block.SetDouble("acceleration", g));
        b.Detach();
        for (int step = 0; step < 30; ++step) {
            ASSERT_TRUE(b.Step(step % 2 ? 5.0 : 0.0));
            ASSERT_EQ(b.P(), 1.1);
            ASSERT_NEAR(b.V(), 2.5, 1e-12);
            ASSERT_FALSE(b.WasReset());
        }
        b.block.Finish();
    }
}

TEST(BouncingBallBlock, ResetsOnTheTriggerAndWhenADeltaTOfZeroMakesTheVelocityInfinite)
{
    {
        Ball b;
        b.Detach();
        ASSERT_TRUE(b.Step(4.0));
        ASSERT_TRUE(b.block.FireTrigger("reset"));
        ASSERT_TRUE(b.Step(2.0));  // the reset comes with the next step
        EXPECT_TRUE(b.WasReset());
        EXPECT_EQ(b.P(), 2.0);
        EXPECT_EQ(b.V(), 0.0);
        b.block.Finish();
    }
    {
        Ball b;
        ASSERT_TRUE(b.SetTime("delta_t", 0));
        ASSERT_TRUE(b.block.Start());
        for (const double x : {1.0, 2.0, 3.0}) {
            ASSERT_TRUE(b.Step(x));
            EXPECT_TRUE(b.WasReset());
            EXPECT_EQ(b.P(), x);
            EXPECT_EQ(b.V(), 0.0);
        }
        b.block.Finish();
    }
}

TEST(BouncingBallBlock, ItsDeltaTComesFromPresentationTimesAndANegativeOneIsRefused)
{
    Ball b;
    ASSERT_TRUE(b.block.SetBool("compute_delta_t", true));
    ASSERT_TRUE(b.block.SetBool("can_detach", false));
    ASSERT_TRUE(b.block.Start());
    const struct {
        TIME presentation;
        double x;
        bool accepted;
        double v;
    } steps[] = {
        {1'000'000, 1.0, true, 0.0},   // the reset, which takes no delta T
        {1'200'000, 1.12, true, 1.0},  // 120 ms after the start
        {1'400'000, 1.14, true, 1.0},  // 20 ms
        {1'300'000, 1.5, false, 1.0},  // 10 ms back: refused, outputs kept
        {1'800'000, 1.19, true, 1.0},  // 50 ms after the refused input
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.presentation);
        b.x->SetPresentationTime(s.presentation);
        b.block.messages.clear();
        b.block.Renewed("output_position");
        EXPECT_EQ(b.Step(s.x), s.accepted);
        EXPECT_EQ(b.block.Renewed("output_position"), s.accepted);
        EXPECT_NEAR(b.V(), s.v, 1e-9);
        if (!s.accepted) {
            ASSERT_FALSE(b.block.messages.empty());
            EXPECT_EQ(b.block.messages[0], "3: Invalid deltaT: -0.010000\n");
        }
    }
    b.block.Finish();
}

TEST(BouncingBallBlock, AnInputThatIsNotANumberIsReportedAndSkipped)
{
    Ball b;
    ASSERT_TRUE(b.block.Start());
    ASSERT_TRUE(b.Step(1.0));
    b.block.messages.clear();
    b.block.Renewed("output_position");
    EXPECT_FALSE(b.Step(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_FALSE(b.Step(std::numeric_limits<double>::infinity()));
    // Reported once (the block base adds its own line for the failed Execute).
    const std::string text = "2: The input position is not a finite number: the step is skipped.\n";
    ASSERT_FALSE(b.block.messages.empty());
    EXPECT_EQ(b.block.messages[0], text);
    EXPECT_EQ(std::count(b.block.messages.begin(), b.block.messages.end(), text), 1);
    EXPECT_FALSE(b.block.Renewed("output_position"));
    EXPECT_EQ(b.P(), 1.0);
    ASSERT_TRUE(b.Step(1.02));
    EXPECT_NEAR(b.V(), 0.5, 1e-9);
    b.block.Finish();
}

TEST(BouncingBallBlock, ParametersOutsideTheirDomainsAreRefused)
{
    Ball b;
    EXPECT_FALSE(b.block.SetDouble("detach_velocity", -0.5));
    EXPECT_FALSE(b.block.SetInt("frames_no_grab", -1));
    EXPECT_FALSE(b.block.SetDouble("energy_loss", -0.1));
    EXPECT_FALSE(b.block.SetDouble("energy_loss", 1.5));
    EXPECT_TRUE(b.block.SetDouble("energy_loss", 1.0));
    EXPECT_TRUE(b.block.SetDouble("detach_velocity", 0.0));
    EXPECT_EQ(b.block.GetInt("frames_no_grab"), 10);
}

// ---- The kinematic model ----------------------------------------------------------------

struct Kinematic : Model {
    Kinematic() : Model("kinematic_model", "input_acceleration") {}
};

TEST(KinematicModelBlock, AConstantAccelerationOfOneIn40MsStepsGivesV40AndP1600OneStepLate)
{
    Kinematic k;
    ASSERT_TRUE(k.block.Start());
    // p and v after each Execute as shown by the next one: v_n = 40 (n - 1),
    // p_n = 1600 (n - 1) n / 2 in millisecond steps.
    const double shown[][2] = {{0, 0}, {0, 0}, {1600, 40}, {4800, 80}, {9600, 120}};
    for (const auto& s : shown) {
        ASSERT_TRUE(k.Step(1.0));
        EXPECT_EQ(k.P(), s[0]);
        EXPECT_EQ(k.V(), s[1]);
        EXPECT_FALSE(k.WasReset());
    }
    k.block.Finish();
}

TEST(KinematicModelBlock, ANegativeDeltaTFromPresentationTimesIsUsedAsItIs)
{
    Kinematic k;
    ASSERT_TRUE(k.block.SetBool("compute_delta_t", true));
    ASSERT_TRUE(k.block.Start());
    k.x->SetPresentationTime(1'000'000);  // 100 ms after the start
    ASSERT_TRUE(k.Step(1.0));
    k.x->SetPresentationTime(600'000);    // 40 ms back
    ASSERT_TRUE(k.Step(1.0));
    k.x->SetPresentationTime(700'000);
    ASSERT_TRUE(k.Step(0.0));
    EXPECT_EQ(k.V(), -40.0);
    EXPECT_EQ(k.P(), 1600.0);
    EXPECT_FALSE(k.WasReset());
    k.block.Finish();
}

TEST(KinematicModelBlock, ALostIncrementOrAValueThatIsNotFiniteResetsItWithTheTrigger)
{
    {
        Kinematic k;
        ASSERT_TRUE(k.block.SetDouble("initial_position", 1e20));
        ASSERT_TRUE(k.block.Start());
        ASSERT_TRUE(k.Step(1.0));
        ASSERT_FALSE(k.WasReset());
        ASSERT_TRUE(k.Step(1.0));  // 1e20 + 1600 == 1e20
        EXPECT_TRUE(k.WasReset());
        ASSERT_TRUE(k.Step(1.0));
        EXPECT_EQ(k.P(), 1e20);
        EXPECT_EQ(k.V(), 0.0);
        k.block.Finish();
    }
    for (const double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        Kinematic k;
        ASSERT_TRUE(k.block.SetDouble("initial_velocity", 2.0));
        ASSERT_TRUE(k.block.Start());
        ASSERT_TRUE(k.Step(1.0));
        ASSERT_TRUE(k.Step(bad));
        EXPECT_TRUE(k.WasReset());
        ASSERT_TRUE(k.Step(1.0));
        EXPECT_EQ(k.P(), 0.0);
        EXPECT_EQ(k.V(), 2.0);
        k.block.Finish();
    }
}

TEST(KinematicModelBlock, TheResetParameterBringsTheInitialStateAtOnceWithoutTheTrigger)
{
    Kinematic k;
    ASSERT_TRUE(k.block.SetDouble("initial_position", 3.0));
    ASSERT_TRUE(k.block.Start());
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(k.Step(1.0));
    ASSERT_NE(k.P(), 3.0);
    ASSERT_TRUE(k.block.FireTrigger("reset"));
    ASSERT_TRUE(k.Step(1.0));
    EXPECT_EQ(k.P(), 3.0);
    EXPECT_EQ(k.V(), 0.0);
    EXPECT_FALSE(k.WasReset());
    k.block.Finish();
}

}  // namespace physical_models_test
