#include "hosts/controls/model/numeric.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "common/base/exceptions.h"
#include "hosts/controls/model/geometry.h"

namespace numeric_test {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

TEST(Numeric, RoundHalfUpRoundsTheFractionTowardPlusOneHalf)
{
    const std::pair<double, double> cases[] = {
        {2.5, 3},   {2.49, 2},  {2.4, 2},   {-2.5, -2}, {-2.7, -2}, {-1.5, -1}, {-1.7, -1},
        {0.5, 1},   {-0.5, -0}, {0, 0},     {7, 7},     {0.49999999999999994, 0},
        {4503599627370495.5, 4503599627370496},
    };
    for (const auto& [x, rounded] : cases)
        EXPECT_EQ(tqc::RoundHalfUp(x), rounded) << x;
    EXPECT_TRUE(std::isnan(tqc::RoundHalfUp(std::nan(""))));
    EXPECT_EQ(tqc::RoundHalfUp(kInfinity), kInfinity);
}

TEST(Numeric, DoublesConvertAsAnX86ProcessorConvertsThem)
{
    const std::pair<double, std::int32_t> cases32[] = {
        {1.9, 1},
        {-1.9, -1},
        {2147483647.9, INT32_MAX},
        {-2147483648.9, INT32_MIN},
        {2147483648.0, INT32_MIN},
        {-2147483649.0, INT32_MIN},
        {std::nan(""), INT32_MIN},
        {kInfinity, INT32_MIN},
        {-kInfinity, INT32_MIN},
    };
    for (const auto& [x, converted] : cases32)
        EXPECT_EQ(tqc::DoubleToInt32(x), converted) << x;
    const std::pair<double, std::int64_t> cases64[] = {
        {-9223372036854775808.0, INT64_MIN},
        {9223372036854774784.0, 9223372036854774784},
        {9223372036854775808.0, INT64_MIN},
        {1e300, INT64_MIN},
        {std::nan(""), INT64_MIN},
        {-7.5, -7},
    };
    for (const auto& [x, converted] : cases64)
        EXPECT_EQ(tqc::DoubleToInt64(x), converted) << x;
}

TEST(Numeric, FontHeightsAndPointsAtTheDevicesResolution)
{
    const tqc::TQDeviceMetrics screen{96};
    EXPECT_EQ(tqc::PointsToHeight(10, &screen), -13);
    EXPECT_EQ(tqc::HeightToPoints(-13, &screen), 9.75);
    EXPECT_EQ(tqc::HeightToPoints(13, &screen), 9.75);
    EXPECT_EQ(tqc::PointsToHeight(8, &screen), -10);
    const tqc::TQDeviceMetrics printer{600};
    EXPECT_EQ(tqc::PointsToHeight(10, &printer), -83);
    EXPECT_DOUBLE_EQ(tqc::HeightToPoints(-83, &printer), 9.96);
    // Sizes whose height leaves the 32-bit range.
    EXPECT_EQ(tqc::PointsToHeight(1e30, &screen), INT32_MIN);
    EXPECT_EQ(tqc::PointsToHeight(std::nan(""), &screen), INT32_MIN);
    EXPECT_EQ(tqc::HeightToPoints(INT32_MIN, &screen), 1610612736.0);
}

TEST(Numeric, TheScreensResolutionIsOneSetting)
{
    EXPECT_EQ(tqc::GetScreenMetrics().pixelsPerInchY, 96);
    EXPECT_EQ(tqc::PointsToHeight(10), -13);
    tqc::SetScreenMetrics({144});
    EXPECT_EQ(tqc::PointsToHeight(10), -20);
    EXPECT_EQ(tqc::HeightToPoints(-20), 10);
    EXPECT_THROW(tqc::SetScreenMetrics({0}), CTQLogicException);
    EXPECT_EQ(tqc::GetScreenMetrics().pixelsPerInchY, 144);
    tqc::SetScreenMetrics({96});
}

TEST(Numeric, Int64Format)
{
    EXPECT_STREQ(tqc::Int64Format(), "%I64i");
}

bool SameRect(const CTQRectReal& a, const CTQRectReal& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST(RealRects, UnionIgnoresEmptyRectangles)
{
    const struct {
        CTQRectReal a;
        CTQRectReal b;
        CTQRectReal out;
        bool ok;
    } cases[] = {
        {{5, 0, 5, 20}, {0, 0, 10, 10}, {0, 0, 10, 10}, true},    // a has no width
        {{0, 0, 10, 10}, {3, 3, 9, 3}, {0, 0, 10, 10}, true},     // b has no height
        {{0, 0, 0, 0}, {1, 1, 1, 1}, {1, 1, 1, 1}, false},        // both empty: b
        {{0, 0, 10, 10}, {5, -5, 20, 8}, {0, -5, 20, 10}, true},
        {{10, 10, 0, 0}, {20, 20, 5, 5}, {10, 10, 5, 5}, false},  // inverted
    };
    for (const auto& c : cases) {
        CTQRectReal out{};
        EXPECT_EQ(tqc::UnionRect(out, c.a, c.b), c.ok);
        EXPECT_TRUE(SameRect(out, c.out)) << out.left << " " << out.top << " " << out.right << " " << out.bottom;
    }
}

TEST(RealRects, NormalizeAndRound)
{
    CTQRectReal rect{10, 20, -1, 5};
    tqc::NormalizeRect(rect);
    EXPECT_TRUE(SameRect(rect, {-1, 5, 10, 20}));
    const CTQRect rounded = tqc::RoundDoubleRect({2.5, -2.5, 2.49, -2.7});
    EXPECT_EQ(rounded.left, 3);
    EXPECT_EQ(rounded.top, -2);
    EXPECT_EQ(rounded.right, 2);
    EXPECT_EQ(rounded.bottom, -2);
}

}  // namespace numeric_test
