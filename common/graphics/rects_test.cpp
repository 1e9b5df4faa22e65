#include "common/graphics/rects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>

namespace Qev {
// Readable failures.
std::ostream& operator<<(std::ostream& out, const IntRect& r)
{
    return out << '(' << r.x << ", " << r.y << ", " << r.width << ", " << r.height << ')';
}
}  // namespace Qev

namespace tqc::draw {
std::ostream& operator<<(std::ostream& out, const RectD& r)
{
    return out << '(' << r.x << ", " << r.y << ", " << r.width << ", " << r.height << ')';
}
}  // namespace tqc::draw

namespace rects_test {

using Qev::IntPoint;
using Qev::IntRect;
using Qev::RealPoint;
using Qev::RealRect;

constexpr IntRect kVga{0, 0, 640, 480};
constexpr IntRect kHd{0, 0, 1920, 1080};

struct LetterboxCase {
    IntRect source;
    IntRect target;
    std::int32_t mode;
    IntRect expected;
};

// A 4:3 picture in a 16:9 target (mattes left and right) and the reverse
// (mattes above and below), through every mode.
const LetterboxCase kLetterboxCases[] = {
    {kVga, kHd, 0, kHd},
    {kVga, kHd, 1, {240, 0, 1440, 1080}},
    {kVga, kHd, 2, kHd},
    {kVga, kHd, 3, kHd},
    {kVga, kHd, 4, kHd},
    {kVga, kHd, 5, {0, 0, 1440, 1080}},
    {kVga, kHd, 6, {0, 0, 1440, 1080}},
    {kVga, kHd, 7, {0, 0, 1440, 1080}},
    {kVga, kHd, 8, {0, 0, 1440, 1080}},
    {kVga, kHd, 9, {240, 0, 1440, 1080}},
    {kVga, kHd, 10, {240, 0, 1440, 1080}},
    {kVga, kHd, 11, {240, 0, 1440, 1080}},
    {kVga, kHd, 12, {480, 0, 1440, 1080}},
    {kVga, kHd, 13, {480, 0, 1440, 1080}},
    {kVga, kHd, 14, {480, 0, 1440, 1080}},
    {kVga, kHd, 15, {480, 0, 1440, 1080}},
    {kVga, kHd, 16, kVga},
    {kHd, kVga, 0, kVga},
    {kHd, kVga, 1, {0, 60, 640, 360}},
    {kHd, kVga, 2, {0, 0, 640, 360}},
    {kHd, kVga, 3, {0, 60, 640, 360}},
    {kHd, kVga, 4, {0, 120, 640, 360}},
    {kHd, kVga, 5, kVga},
    {kHd, kVga, 6, {0, 0, 640, 360}},
    {kHd, kVga, 7, {0, 60, 640, 360}},
    {kHd, kVga, 8, {0, 120, 640, 360}},
    {kHd, kVga, 9, kVga},
    {kHd, kVga, 10, {0, 0, 640, 360}},
    {kHd, kVga, 11, {0, 120, 640, 360}},
    {kHd, kVga, 12, kVga},
    {kHd, kVga, 13, {0, 0, 640, 360}},
    {kHd, kVga, 14, {0, 60, 640, 360}},
    {kHd, kVga, 15, {0, 120, 640, 360}},
    {kHd, kVga, 16, kHd},
    {kHd, kVga, -1, kHd},
    // Target offset; odd free space is split with the smaller part first.
    {{0, 0, 100, 100}, {10, 20, 201, 100}, 1, {60, 20, 100, 100}},
    {{0, 0, 100, 100}, {10, 20, 201, 100}, 14, {111, 20, 100, 100}},
    {{0, 0, 100, 50}, {10, 20, 100, 101}, 3, {10, 45, 100, 50}},
    // Equal ratios count as "mattes above and below" with none left.
    {kVga, {0, 0, 320, 240}, 4, {0, 0, 320, 240}},
    // A picture size that does not divide evenly is truncated.
    {{0, 0, 3, 2}, {0, 0, 100, 100}, 2, {0, 0, 100, 66}},
    // An empty source has no ratio to keep: stretched.
    {{0, 0, 0, 480}, kHd, 1, kHd},
    {{0, 0, 640, 0}, kHd, 1, kHd},
    {{0, 0, 0, 0}, kHd, 16, {0, 0, 0, 0}},
};

TEST(LetterboxRect, PlacesThePictureByEveryMode)
{
    for (const LetterboxCase& c : kLetterboxCases)
        EXPECT_EQ(Qev::LetterboxRect(c.source, c.target, c.mode), c.expected)
            << "source " << c.source << " target " << c.target << " mode " << c.mode;
}

TEST(LetterboxRect, ModeNamesFollowTheParameter)
{
    const char* const names[] = {"No letterbox", "CenterMiddle", "NoneTop",      "NoneMiddle",
                                 "NoneBottom",   "LeftNone",     "LeftTop",      "LeftMiddle",
                                 "LeftBottom",   "CenterNone",   "CenterTop",    "CenterBottom",
                                 "RightNone",    "RightTop",     "RightMiddle",  "RightBottom"};
    for (std::int32_t mode = 0; mode < Qev::kLetterboxModeCount; ++mode)
        EXPECT_STREQ(Qev::LetterboxModeName(mode), names[mode]) << mode;
    EXPECT_EQ(Qev::LetterboxModeName(16), nullptr);
    EXPECT_EQ(Qev::LetterboxModeName(-1), nullptr);
}

struct LetterboxedRectsCase {
    IntRect source, sourceClip, target, targetClip;
    std::int32_t mode;
    IntRect visibleSource, destination;
};

const LetterboxedRectsCase kLetterboxedRectsCases[] = {
    // Everything visible: the whole source goes to its letterboxed place.
    {kVga, kVga, kHd, kHd, 1, kVga, {240, 0, 1440, 1080}},
    // The right half of the source.
    {kVga, {320, 0, 320, 480}, kHd, kHd, 1, {320, 0, 320, 480}, {960, 0, 720, 1080}},
    // The target clipped to its left half: the left part of the picture.
    {kVga, kVga, kHd, {0, 0, 960, 1080}, 1, {0, 0, 320, 480}, {240, 0, 720, 1080}},
    // Source clip and target clip that do not overlap on the picture.
    {kVga, {0, 0, 320, 480}, kHd, {1000, 0, 920, 1080}, 1, {0, 0, 0, 0}, {0, 0, 0, 0}},
    // Clips that only touch on the picture give zero-width rectangles on the common edge.
    {kVga, {0, 0, 320, 480}, kHd, {960, 0, 960, 1080}, 1, {320, 0, 0, 480}, {960, 0, 0, 1080}},
    // Stretched, with the source's top-left quarter shown.
    {{10, 10, 100, 100}, {10, 10, 50, 50}, {0, 0, 300, 200}, {0, 0, 300, 200}, 0, {10, 10, 50, 50},
     {0, 0, 150, 100}},
    // Nothing to show from an empty source.
    {{0, 0, 0, 0}, kVga, kHd, kHd, 1, {0, 0, 0, 0}, {0, 0, 0, 0}},
};

TEST(ComputeLetterboxedRects, MapsClipsBetweenSourceAndTarget)
{
    for (const LetterboxedRectsCase& c : kLetterboxedRectsCases) {
        IntRect visible{1, 1, 1, 1};
        IntRect destination{1, 1, 1, 1};
        Qev::ComputeLetterboxedRects(c.source, c.sourceClip, c.target, c.targetClip, c.mode, visible, destination);
        EXPECT_EQ(visible, c.visibleSource) << "source clip " << c.sourceClip << " target clip " << c.targetClip;
        EXPECT_EQ(destination, c.destination) << "source clip " << c.sourceClip << " target clip " << c.targetClip;
    }
}

struct MatteCase {
    IntRect inner, outer;
    IntRect left, right, top, bottom;
};

const MatteCase kMatteCases[] = {
    {{240, 0, 1440, 1080}, kHd, {0, 0, 240, 1080}, {1680, 0, 240, 1080}, {240, 0, 1440, 0}, {240, 1080, 1440, 0}},
    {{0, 60, 640, 360}, kVga, {0, 0, 0, 480}, {640, 0, 0, 480}, {0, 0, 640, 60}, {0, 420, 640, 60}},
    {{10, 20, 30, 40}, {5, 5, 50, 100}, {5, 5, 5, 100}, {40, 5, 15, 100}, {10, 5, 30, 15}, {10, 60, 30, 45}},
    // An inner rectangle sticking out gives no strip on that side.
    {{-10, 0, 100, 50}, {0, 0, 80, 50}, {0, 0, 0, 50}, {90, 0, 0, 50}, {-10, 0, 100, 0}, {-10, 50, 100, 0}},
};

TEST(GetMatteRects, GivesTheStripsAroundTheInnerRectangle)
{
    for (const MatteCase& c : kMatteCases) {
        IntRect mattes[8];
        for (IntRect& m : mattes)
            m = {7, 7, 7, 7};
        EXPECT_EQ(Qev::GetMatteRects(c.inner, c.outer, mattes, 8), 8);
        EXPECT_EQ(mattes[0], c.left) << c.inner;
        EXPECT_EQ(mattes[1], c.right) << c.inner;
        EXPECT_EQ(mattes[2], c.top) << c.inner;
        EXPECT_EQ(mattes[3], c.bottom) << c.inner;
        for (int k = 4; k < 8; ++k)
            EXPECT_EQ(mattes[k], (IntRect{7, 7, 0, 0})) << k;

        RealRect real[8];
        const auto toReal = [](const IntRect& r) { return RealRect{double(r.x), double(r.y), double(r.width), double(r.height)}; };
        EXPECT_EQ(Qev::GetMatteRealRects(toReal(c.inner), toReal(c.outer), real, 8), 8);
        EXPECT_EQ(real[0], toReal(c.left));
        EXPECT_EQ(real[1], toReal(c.right));
        EXPECT_EQ(real[2], toReal(c.top));
        EXPECT_EQ(real[3], toReal(c.bottom));
    }
}

TEST(GetMatteRects, WritesNoMoreThanTheCount)
{
    const IntRect untouched{7, 7, 7, 7};
    IntRect mattes[3] = {untouched, untouched, untouched};
    EXPECT_EQ(Qev::GetMatteRects({240, 0, 1440, 1080}, kHd, mattes, 2), 2);
    EXPECT_EQ(mattes[0], (IntRect{0, 0, 240, 1080}));
    EXPECT_EQ(mattes[1], (IntRect{1680, 0, 240, 1080}));
    EXPECT_EQ(mattes[2], untouched);

    EXPECT_EQ(Qev::GetMatteRects({240, 0, 1440, 1080}, kHd, mattes, 0), 0);
    EXPECT_EQ(Qev::GetMatteRects({240, 0, 1440, 1080}, kHd, mattes, -3), 0);
    EXPECT_EQ(mattes[2], untouched);

    IntRect many[10];
    for (IntRect& m : many)
        m = untouched;
    EXPECT_EQ(Qev::GetMatteRects({240, 0, 1440, 1080}, kHd, many, 10), 8);
    EXPECT_EQ(many[9], (IntRect{7, 7, 0, 0}));
}

TEST(GetMatteRealRects, CountsFractionalStrips)
{
    RealRect mattes[4];
    Qev::GetMatteRealRects({0.125, 0, 0.75, 1}, {0, 0, 1, 1}, mattes, 4);
    EXPECT_EQ(mattes[0], (RealRect{0, 0, 0.125, 1}));
    EXPECT_EQ(mattes[1], (RealRect{0.875, 0, 0.125, 1}));
    EXPECT_EQ(mattes[2], (RealRect{0.125, 0, 0.75, 0}));
}

struct IntersectCase {
    IntRect a, b, expected;
};

TEST(IntersectRect, KeepsTheCommonPart)
{
    const IntersectCase cases[] = {
        {{0, 0, 10, 10}, {10, 0, 5, 5}, {10, 0, 0, 5}},
        {{0, 0, 10, 10}, {11, 0, 5, 5}, {0, 0, 0, 0}},
        {{0, 0, 10, 10}, {2, 3, 4, 5}, {2, 3, 4, 5}},
        {{0, 0, 10, 10}, {-5, 5, 10, 10}, {0, 5, 5, 5}},
        {{0, 0, 10, 10}, {0, 10, 10, 10}, {0, 10, 10, 0}},
        {{2'000'000'000, 0, 2'000'000'000, 10}, {2'100'000'000, 0, 10, 10}, {2'100'000'000, 0, 10, 10}},
    };
    for (const IntersectCase& c : cases) {
        EXPECT_EQ(Qev::IntersectRect(c.a, c.b), c.expected) << c.a << " and " << c.b;
        EXPECT_EQ(Qev::IntersectRect(c.b, c.a), c.expected) << c.b << " and " << c.a;
    }
    EXPECT_EQ(Qev::IntersectRealRect({0, 0, 1, 1}, {0.5, 0.25, 1, 1}), (RealRect{0.5, 0.25, 0.5, 0.75}));
    EXPECT_EQ(Qev::IntersectRealRect({0, 0, 1, 1}, {1.5, 0, 1, 1}), (RealRect{}));
}

TEST(Rects, MakeAndSpan)
{
    EXPECT_EQ(Qev::MakeRect({1, 2}, {3, 4}), (IntRect{1, 2, 3, 4}));
    EXPECT_EQ(Qev::MakeRealRect({0.5, 1.5}, {2, 3}), (RealRect{0.5, 1.5, 2, 3}));
    EXPECT_EQ(Qev::MakePoint(3, 4), (IntPoint{3, 4}));
    EXPECT_EQ(Qev::MakePoint(3.5, 4.0), (RealPoint{3.5, 4.0}));
    EXPECT_EQ(Qev::RectFromPoints(IntPoint{5, 1}, IntPoint{2, 7}), (IntRect{2, 1, 3, 6}));
    EXPECT_EQ(Qev::RectFromPoints(RealPoint{0.5, 2}, RealPoint{1.5, -1}), (RealRect{0.5, -1, 1, 3}));
}

TEST(Rects, Emptiness)
{
    EXPECT_TRUE(Qev::IsEmptyRect({0, 0, 0, 5}));
    EXPECT_TRUE(Qev::IsEmptyRect({0, 0, 5, -1}));
    EXPECT_FALSE(Qev::IsEmptyRect({0, 0, 1, 1}));
    EXPECT_TRUE(Qev::IsEmptySize({1, 0}));
    EXPECT_FALSE(Qev::IsEmptySize({1, 1}));
    // Real sizes only need to be above 0.
    EXPECT_FALSE(Qev::IsEmptyRealRect({0, 0, 0.5, 0.5}));
    EXPECT_TRUE(Qev::IsEmptyRealRect({0, 0, 0.5, 0}));
    EXPECT_FALSE(Qev::IsEmptyRealSize({0.01, 0.01}));
    EXPECT_TRUE(Qev::IsEmptyRealSize({-0.5, 1}));
    EXPECT_TRUE(Qev::IsEmptyRealSize({std::nan(""), 1}));
}

TEST(Rects, ScaleAndNormalize)
{
    EXPECT_DOUBLE_EQ(Qev::AspectRatio(kHd), 16.0 / 9.0);
    EXPECT_DOUBLE_EQ(Qev::AspectRatio(RealRect{0, 0, 3, 2}), 1.5);
    EXPECT_DOUBLE_EQ(Qev::AspectRatio(IntPoint{4, 3}), 4.0 / 3.0);
    EXPECT_DOUBLE_EQ(Qev::AspectRatio(RealPoint{1, 4}), 0.25);

    EXPECT_EQ(Qev::ScaleRect({0.25, 0.5, 0.5, 0.3333}, 640, 480), (IntRect{160, 240, 320, 159}));
    EXPECT_EQ(Qev::ScaleRect({-0.001, 0, 1, 1}, 640, 480), (IntRect{0, 0, 640, 480}));
    EXPECT_EQ(Qev::ScalePoint({0.999, 0.5}, 10, 7), (IntPoint{9, 3}));
    EXPECT_EQ(Qev::NormalizeRect({160, 240, 320, 120}, 640, 480), (RealRect{0.25, 0.5, 0.5, 0.25}));
    EXPECT_EQ(Qev::NormalizePoint({5, 2}, 10, 8), (RealPoint{0.5, 0.25}));

    const IntRect frame{100, 50, 200, 100};
    EXPECT_EQ(Qev::RelativeToAbsoluteRect({0.5, 0.255, 0.25, 0.5}, frame), (IntRect{200, 75, 50, 50}));
    EXPECT_EQ(Qev::AbsoluteToRelativeRect({200, 75, 50, 50}, frame), (RealRect{0.5, 0.25, 0.25, 0.5}));

    // Degenerate factors give defined, clamped results.
    const IntRect huge = Qev::ScaleRect({1e300, std::nan(""), 1, 1}, 10, 10);
    EXPECT_EQ(huge.x, std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(huge.y, 0);
}

TEST(Rects, PointSeparation)
{
    EXPECT_DOUBLE_EQ(Qev::PointSeparation(IntPoint{1, 1}, IntPoint{4, 5}), 5.0);
    EXPECT_DOUBLE_EQ(Qev::PointSeparation(RealPoint{0.5, 0}, RealPoint{0.5, -2}), 2.0);
    EXPECT_DOUBLE_EQ(Qev::PointSeparation(IntPoint{-2'000'000'000, 0}, IntPoint{2'000'000'000, 0}), 4e9);
}

}  // namespace rects_test
