// The graphs' arithmetic without a window: grid, autoscale, zoom, refresh
// interval, pixels, ageing of time and trail curves.
#include "hosts/mobile/core/arithmetic/graph_arithmetic.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>

namespace Qev::mobile::graph {
namespace graph_arithmetic_test {

TEST(GraphArithmetic, GridLinesFallOnRoundedStepsInsideThePlot)
{
    struct Case {
        int length, bands;
        std::vector<int> lines;
    };
    const Case cases[] = {
        {100, 4, {25, 50, 75}},          // a plot 100 wide with 4 vertical lines
        {50, 5, {10, 20, 30, 40}},       // 50 high with 5 horizontal lines
        {100, 3, {33, 67}},              // 33.3, 66.7 rounded
        {100, 1, {}},
        {100, 0, {}},                    // a count of 0 or below: no lines
        {100, -2, {}},
        {0, 4, {}},                      // no plot yet
        {3, 10, {0, 1, 2}},              // more lines than pixels: steps of 0.3 rounded, each pixel once
        {4, 6, {1, 2, 3}},               // steps of 0.67: the first rounds to 1
    };
    for (const Case& c : cases) {
        EXPECT_EQ(gridLinePositions(c.length, c.bands), c.lines) << c.length << " / " << c.bands;
    }
    // Two thousand million bands: every pixel once, at once.
    const auto start = std::chrono::steady_clock::now();
    const std::vector<int> everyPixel = gridLinePositions(520, 2000000000);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
    ASSERT_EQ(everyPixel.size(), 520u);
    for (int i = 0; i < 520; ++i)
        EXPECT_EQ(everyPixel[static_cast<std::size_t>(i)], i);
}

TEST(GraphArithmetic, AutoscaleWidensToTheStepOfTheRange)
{
    struct Case {
        const char* what;
        Axis y;
        std::vector<double> values;
        Axis expected;
    };
    const Case cases[] = {
        {"23 in 0..1: range 23, step 10", {0, 1}, {23}, {0, 30}},
        {"-0.37 in a fresh graph: range 1.37, step 1", {0, 1}, {-0.37}, {-1, 1}},
        {"range 0.5: step 0.1", {0, 0.25}, {0.5}, {0, 0.5}},
        {"0.53 in 0..0.2: range 0.53, step 0.1", {0, 0.2}, {0.53}, {0, 0.6}},
        {"inside the range: unchanged", {0, 1}, {0.5, 0.9}, {0, 1}},
        {"a range of 0 steps by 1", {2, 2}, {2}, {2, 2}},
        // Not finite: such samples never widen an axis (one inf once made the axis NaN for good).
        {"inf then 23", {0, 1}, {std::numeric_limits<double>::infinity(), 23}, {0, 30}},
        {"-inf and NaN", {0, 1}, {-std::numeric_limits<double>::infinity(), std::nan("")}, {0, 1}},
    };
    for (const Case& c : cases) {
        std::vector<Curve> curves(1);
        for (double v : c.values)
            curves[0].push_back({0.5, v});
        Axis x{0, 1};
        Axis y = c.y;
        autoscale(curves, x, false, y, true);
        EXPECT_DOUBLE_EQ(y.minimum, c.expected.minimum) << c.what;
        EXPECT_DOUBLE_EQ(y.maximum, c.expected.maximum) << c.what;
        EXPECT_EQ(x, (Axis{0, 1})) << c.what;
    }
}

TEST(GraphArithmetic, XAutoscaleOfOneValueAndRangesThatOnlyWiden)
{
    std::vector<Curve> curves{{{5.0, 0.5}}};
    Axis x{0, 1}, y{0, 1};
    const Widened first = autoscale(curves, x, true, y, true);
    EXPECT_TRUE(first.x);
    EXPECT_FALSE(first.y);
    EXPECT_EQ(x, (Axis{0, 5}));
    curves[0] = {{2.0, 0.5}};
    const Widened second = autoscale(curves, x, true, y, true);
    EXPECT_FALSE(second.x);
    EXPECT_EQ(x, (Axis{0, 5}));
    Axis none{0, 1};
    curves[0] = {{50.0, 50.0}};
    EXPECT_FALSE(autoscale(curves, none, false, none, false).x);
    EXPECT_EQ(none, (Axis{0, 1}));
}

TEST(GraphArithmetic, ZoomStaysWithinOneToTen)
{
    EXPECT_DOUBLE_EQ(zoomedIn(9.95), 10.0);  // not 10.05
    EXPECT_DOUBLE_EQ(zoomedOut(1.05), 1.0);
    EXPECT_DOUBLE_EQ(zoomedOut(1.0), 1.0);
    EXPECT_DOUBLE_EQ(zoomedIn(1.0), 1.1);
    // An area 10 pixels wide in a view 500 wide: 50 times, limited to 10.
    EXPECT_DOUBLE_EQ(zoomForArea(1.0, 500, 300, 10, 200), 10.0);
    EXPECT_DOUBLE_EQ(zoomForArea(1.0, 500, 300, 250, 300), 2.0);
    EXPECT_DOUBLE_EQ(zoomForArea(2.0, 500, 300, 250, 300), 4.0);
    EXPECT_DOUBLE_EQ(zoomForArea(3.0, 500, 300, 0, 300), 3.0);
    EXPECT_EQ(plotLength(333, 1.5), 500);
    EXPECT_EQ(plotLength(333, 1.0), 333);
}

TEST(GraphArithmetic, TimerIntervalIsAboutOnePixelWithinItsLimits)
{
    struct Case {
        double intervalMs;
        int plotWidth;
        double zoom;
        int expected;
    };
    const Case cases[] = {
        {100000, 400, 1.0, 250},
        {100000, 400, 2.0, 125},
        {10000, 400, 1.0, 100},   // 25 ms a pixel: at the shortest
        {1000000, 400, 1.0, 500}, // at the longest
        {100000, 0, 1.0, 500},    // before the first layout: not inf (undefined as an int)
        {100000, -5, 1.0, 500},
        {std::nan(""), 400, 1.0, 500},
        {-100, 400, 1.0, 100},
    };
    for (const Case& c : cases)
        EXPECT_EQ(timerInterval(c.intervalMs, c.plotWidth, c.zoom), c.expected) << c.intervalMs << " " << c.plotWidth;
}

TEST(GraphArithmetic, PointsBecomePixelsAndSharedColumnsAreSkipped)
{
    const Axis x{0, 100}, y{0, 10};
    const Curve curve{{0, 0}, {0.2, 5}, {0.4, 5}, {50, 10}, {100, 2.5}};
    // A time graph: one point per pixel column.
    EXPECT_EQ(curvePixels(curve, x, y, 100, 50, false),
              (std::vector<PixelPoint>{{0, 50}, {50, 0}, {100, 37}}));
    // Keeping columns: a new pixel in the same column still counts.
    EXPECT_EQ(curvePixels(curve, x, y, 100, 50, true),
              (std::vector<PixelPoint>{{0, 50}, {0, 25}, {50, 0}, {100, 37}}));
    // An axis with no extent, and far-away values, stay in bounds.
    EXPECT_EQ(pixelAlong(5, Axis{3, 3}, 100), 0);
    EXPECT_EQ(pixelAlong(1e300, x, 100), 1 << 24);
    EXPECT_EQ(pixelAlong(std::nan(""), x, 100), 0);
}

TEST(GraphArithmetic, ASilentTimeCurveIsCarriedToThePresentAndCutAtTheLeftEdge)
{
    // No sample for longer than the timer interval: a flat line up to now.
    std::vector<Curve> curves{{{1000, 1}, {2000, 3}}};
    Axis shown = advanceTimeCurves(curves, 2500, 10000, 2000, 100);
    EXPECT_EQ(shown, (Axis{-7500, 2500}));
    EXPECT_EQ(curves[0], (Curve{{1000, 1}, {2000, 3}, {2500, 3}}));
    // The last two now share their y: the last point moves on.
    advanceTimeCurves(curves, 2700, 10000, 2000, 100);
    EXPECT_EQ(curves[0], (Curve{{1000, 1}, {2000, 3}, {2700, 3}}));
    // A recent sample: nothing is added.
    advanceTimeCurves(curves, 2750, 10000, 2700, 100);
    EXPECT_EQ(curves[0].size(), 3u);
    // The window passes the first points: one stays, moved onto the edge on its line.
    shown = advanceTimeCurves(curves, 11500, 10000, 11450, 100);
    EXPECT_EQ(shown, (Axis{1500, 11500}));
    EXPECT_EQ(curves[0], (Curve{{1500, 2}, {2000, 3}, {2700, 3}}));
    // An empty curve stays empty.
    std::vector<Curve> empty(1);
    advanceTimeCurves(empty, 5000, 1000, 0, 100);
    EXPECT_TRUE(empty[0].empty());
}

TEST(GraphArithmetic, ATrailForgetsItsOldestPointsButOne)
{
    std::deque<double> times{100, 200, 300, 900};
    std::vector<Curve> curves{{{0, 0}, {1, 1}, {2, 2}, {3, 3}}, {{0, 0}}};
    trimTrail(times, curves, 1000, 750);  // older than 250: 100 and 200
    EXPECT_EQ(times, (std::deque<double>{300, 900}));
    EXPECT_EQ(curves[0], (Curve{{2, 2}, {3, 3}}));
    EXPECT_TRUE(curves[1].empty());
    trimTrail(times, curves, 5000, 750);
    EXPECT_EQ(times, (std::deque<double>{900}));
    trimTrail(times, curves, 9000, 750);  // fewer than two times: nothing
    EXPECT_EQ(times, (std::deque<double>{900}));
}

TEST(GraphArithmetic, TheMeasureLabelTurnsAwayFromTheEdges)
{
    EXPECT_EQ(measureLabelPosition(10, 10, 400, 300), (PixelPoint{30, 30}));
    // Near the right edge the label is left of the mouse; near the bottom above it.
    EXPECT_EQ(measureLabelPosition(300, 10, 400, 300), (PixelPoint{130, 30}));
    EXPECT_EQ(measureLabelPosition(10, 260, 400, 300), (PixelPoint{30, 190}));
}

}  // namespace graph_arithmetic_test
}  // namespace Qev::mobile::graph
