// The meters' arithmetic without a window: limits, skew, hold and decay,
// segments, the settings of the items' styles.
#include "hosts/mobile/core/arithmetic/meter_arithmetic.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace Qev::mobile::meter {
namespace meter_arithmetic_test {

TEST(MeterArithmetic, ValuesAreLimitedAndSkewed)
{
    struct Case {
        float skew, value, shown;
    };
    const Case cases[] = {
        {1.0f, 1.5f, 1.0f}, {1.0f, -0.2f, 0.0f}, {2.0f, 0.25f, 0.5f}, {2.0f, 0.0f, 0.0f},
        {0.5f, 0.5f, 0.25f}, {1.0f, std::numeric_limits<float>::infinity(), 1.0f},
    };
    for (const Case& c : cases) {
        Ballistics meter;
        meter.skew = c.skew;
        meter.setValue(c.value);
        EXPECT_NEAR(meter.displayed, c.shown, 1e-6) << c.skew << " " << c.value;
    }
}

TEST(MeterArithmetic, ANewPeakIsHeldForFourTicksThenDecaysAndSnaps)
{
    Ballistics meter;
    EXPECT_TRUE(meter.setValue(1.0f));
    EXPECT_FALSE(meter.setValue(0.0f));  // falling: only the target moves
    std::vector<float> shown;
    for (int tick = 0; tick < 20; ++tick) {
        meter.tick();
        shown.push_back(meter.displayed);
    }
    for (int tick = 0; tick < 4; ++tick)
        EXPECT_EQ(shown[tick], 1.0f) << tick;
    EXPECT_NEAR(shown[4], 0.707f, 1e-6);
    EXPECT_NEAR(shown[5], 0.707f * 0.707f, 1e-6);
    // 0.707^13 = 0.011, 0.707^14 = 0.0078: the fourteenth decay step lands on 0.
    EXPECT_GT(shown[4 + 12], 0.01f);
    EXPECT_EQ(shown[4 + 13], 0.0f);
    EXPECT_FALSE(meter.tick());  // at the target: no repaint
}

TEST(MeterArithmetic, WithoutDecayAFallingValueShowsAtOnce)
{
    Ballistics meter;
    meter.decayIntervalMs = 0;
    EXPECT_TRUE(meter.setValue(0.8f));
    EXPECT_TRUE(meter.setValue(0.1f));
    EXPECT_FLOAT_EQ(meter.displayed, 0.1f);
    EXPECT_FALSE(meter.setValue(0.1f));
}

// A NaN once stuck for the rest of the run: it was never exceeded, and the
// decay never came within 0.01 of it.
TEST(MeterArithmetic, ANotANumberShowsAsZeroAndTheMeterGoesOn)
{
    for (int decay : {kDefaultDecayIntervalMs, 0}) {
        Ballistics meter;
        meter.decayIntervalMs = decay;
        meter.setValue(1.0f);
        meter.setValue(std::nanf(""));
        for (int tick = 0; tick < 30; ++tick)
            meter.tick();
        EXPECT_EQ(meter.displayed, 0.0f) << decay;
        meter.setValue(0.5f);
        EXPECT_EQ(meter.displayed, 0.5f) << decay;
    }
}

TEST(MeterArithmetic, SegmentedBarsFillWholeSegments)
{
    EXPECT_EQ(filledLength(100, 0.6f, 4), 50);  // two whole segments
    EXPECT_EQ(filledLength(100, 0.6f, 0), 60);
    EXPECT_EQ(filledLength(100, 1.0f, 4), 100);
    EXPECT_EQ(filledLength(100, 0.24f, 4), 0);
    EXPECT_EQ(filledLength(7, 0.5f, 0), 3);
}

TEST(MeterArithmetic, StylesGiveModeSegmentsAndGap)
{
    struct Case {
        bool level;
        int style, width, height;
        Settings expected;
    };
    const Case cases[] = {
        {true, 1, 30, 60, {kVerticalBar, 4, 2}},   // 60 by 20 is 3, below 5: 4
        {true, 1, 30, 200, {kVerticalBar, 10, 2}},
        {true, 4, 100, 100, {kDial, 10, 4}},       // 100 / 15 = 6, at least 10; 100 by 40 = 2: 4
        {true, 4, 300, 100, {kDial, 20, 7}},
        {true, 0, 30, 60, {kVerticalBar, 0, 0}},
        {true, 2, 300, 20, {kHorizontalBar, 0, 0}},
        {true, 3, 300, 20, {kHorizontalBar, 15, 2}},
        {true, 9, 300, 20, {kVerticalBar, 0, 0}},
        {false, 3, 120, 20, {kHorizontalBar, 6, 2}},
        {false, 4, 300, 100, {kVerticalBar, 0, 0}},  // a progress item has no dial
        {false, -1, 300, 100, {kVerticalBar, 0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.level ? levelSettings(c.style, c.width, c.height) : progressSettings(c.style, c.width, c.height),
                  c.expected)
            << c.level << " style " << c.style << " " << c.width << "x" << c.height;
}

TEST(MeterArithmetic, LevelFractionsAndAnEmptyRange)
{
    EXPECT_FLOAT_EQ(levelFraction(5, 0, 10), 0.5f);
    EXPECT_FLOAT_EQ(levelFraction(1, 0, 10), 0.1f);
    EXPECT_FLOAT_EQ(levelFraction(0, -1, 1), 0.5f);
    EXPECT_FLOAT_EQ(levelPeakFraction(0, 1, 0.707), 0.707f);
    EXPECT_FLOAT_EQ(levelPeakFraction(0, 10, 5), 0.5f);
    // max = min: the level shows 0 and the peak colour sits at the top.
    EXPECT_EQ(levelFraction(5, 3, 3), 0.0f);
    EXPECT_EQ(levelPeakFraction(3, 3, 3), 1.0f);
    EXPECT_EQ(levelPeakFraction(3, 3, 7), 1.0f);
}

}  // namespace meter_arithmetic_test
}  // namespace Qev::mobile::meter
