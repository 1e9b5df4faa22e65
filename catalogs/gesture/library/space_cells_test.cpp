// The 2D quantizer (cells of a grid over a rectangle) and the hit-region
// detector (silhouette pixels counted per mask region).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "catalogs/gesture/library/hit_region_detector.h"
#include "catalogs/gesture/library/quantizer_2d.h"
#include "libs/lab_geometry/test_support.h"

namespace KRLibs {
namespace space_cells_test {

using test::ThrownMessage;

// 10 x 5 intervals over x in [0, 100], y in [0, 50]: steps 10 and 10.
CKR2DQuantizerUniform TenByFive(bool clip = false) { return {10, 5, 0, 100, 0, 50, clip}; }

std::vector<int> Single(IKR2DQuantizer& q, double x, double y)
{
    int yIndex = -7, xIndex = -7;
    q.Quantize(x, y, &yIndex, &xIndex);
    return {yIndex, xIndex};
}

std::vector<int> List(IKR2DQuantizer& q, std::vector<double> positions)
{
    std::vector<int> cells(positions.size(), -7);
    int* out = cells.data();
    q.Quantize(positions.data(), &out, static_cast<int>(positions.size() / 2));
    return cells;
}

constexpr const char* kOutOfRange = "CKR2DQuantizer::Quantize -- The current input is out of range.\n";
constexpr const char* kListOutOfRange = "CKR2DQuantizerUniform::Quantize -- The current input is out of range.\n";

TEST(Quantizer2D, CellsAreYIndexFirst)
{
    CKR2DQuantizerUniform q = TenByFive();
    EXPECT_EQ(Single(q, 35, 12), (std::vector<int>{1, 3}));
    EXPECT_EQ(Single(q, 100, 50), (std::vector<int>{4, 9})) << "the far bounds belong to the last cells";
    EXPECT_EQ(Single(q, 0, 0), (std::vector<int>{0, 0}));
    EXPECT_EQ(List(q, {35, 12, 0, 49.9, 99.9, 0}), (std::vector<int>{1, 3, 4, 0, 0, 9}));
}

TEST(Quantizer2D, OutsideTheRectangle)
{
    CKR2DQuantizerUniform q = TenByFive();
    // The single form tests the values, the list form the indices.
    EXPECT_EQ(ThrownMessage([&] { Single(q, -0.1, 10); }), kOutOfRange);
    EXPECT_EQ(ThrownMessage([&] { Single(q, 10, 50.5); }), kOutOfRange);
    EXPECT_EQ(ThrownMessage([&] { Single(q, std::nan(""), 10); }), kOutOfRange);
    EXPECT_EQ(ThrownMessage([&] { List(q, {100, 50}); }), kListOutOfRange);
    EXPECT_EQ(List(q, {-5, 10}), (std::vector<int>{1, 0})) << "half a step below the minimum truncates to 0";
    EXPECT_EQ(ThrownMessage([&] { List(q, {-15, 10}); }), kListOutOfRange);
    EXPECT_EQ(ThrownMessage([&] { List(q, {std::nan(""), 10}); }), kListOutOfRange);

    // Cells before the refused position stay written.
    std::vector<double> positions{35, 12, 200, 10, 1, 1};
    std::vector<int> cells(6, -7);
    int* out = cells.data();
    EXPECT_EQ(ThrownMessage([&] { q.Quantize(positions.data(), &out, 3); }), kListOutOfRange);
    EXPECT_EQ(cells, (std::vector<int>{1, 3, -7, -7, -7, -7}));

    CKR2DQuantizerUniform clipped = TenByFive(true);
    EXPECT_EQ(Single(clipped, -20, 70), (std::vector<int>{4, 0}));
    EXPECT_EQ(List(clipped, {100, 50, -20, 70, 1e300, -1e300}), (std::vector<int>{4, 9, 4, 0, 0, 9}));
}

TEST(Quantizer2D, CountsAndBoundsKeepTheSteps)
{
    CKR2DQuantizerUniform q = TenByFive();
    q.SetNumOfIntervals(20, 8);
    EXPECT_EQ(q.GetNumOfIntervalsAlongX(), 20);
    EXPECT_EQ(q.GetNumOfIntervalsAlongY(), 8);
    EXPECT_EQ(q.GetStepX(), 5);
    EXPECT_EQ(q.GetStepY(), 6.25);

    CKR2DQuantizerUniform r = TenByFive();
    r.SetMaxAlongX(200);
    EXPECT_EQ(r.GetStepX(), 20);
    EXPECT_EQ(Single(r, 35, 12), (std::vector<int>{1, 1}));
    r.SetYRange(-50, 50);
    EXPECT_EQ(r.GetStepY(), 20);
    r.SetNumOfIntervalsAlongY(4);
    EXPECT_EQ(r.GetStepY(), 25);
    double low = 0, high = 0;
    r.GetYRange(&low, &high);
    EXPECT_EQ(low, -50);
    EXPECT_EQ(high, 50);
}

TEST(Quantizer2D, Refusals)
{
    const auto made = [](int nx, int ny, double x0, double x1, double y0, double y1) {
        return ThrownMessage([&] { CKR2DQuantizerUniform(nx, ny, x0, x1, y0, y1, false); });
    };
    const std::string badRange =
        "CKR2DQuantizer::CKR2DQuantizer -- The provided minimum is higher than the provided maximum.\n";
    const std::string noIntervals =
        "CKR2DQuantizer::CKR2DQuantizer -- A negative or null number of intervals has been provided.\n";
    EXPECT_EQ(made(10, 5, 100, 0, 0, 50), badRange);
    EXPECT_EQ(made(10, 5, 0, 100, 5, 5), badRange);
    EXPECT_EQ(made(0, 5, 100, 0, 0, 50), badRange) << "the ranges are tested first";
    EXPECT_EQ(made(0, 5, 0, 100, 0, 50), noIntervals);
    EXPECT_EQ(made(10, -1, 0, 100, 0, 50), noIntervals);

    CKR2DQuantizerUniform q = TenByFive();
    struct Refusal {
        std::function<void()> call;
        const char* message;
    };
    const Refusal refusals[] = {
        {[&] { q.SetNumOfIntervalsAlongX(0); },
         "CKR2DQuantizer::SetNumOfIntervalsAlongX -- A negative or null number of intervals has been provided.\n"},
        {[&] { q.SetNumOfIntervalsAlongY(-3); },
         "CKR2DQuantizer::SetNumOfIntervalsAlongY -- A negative or null number of intervals has been provided.\n"},
        {[&] { q.SetNumOfIntervals(4, 0); },
         "CKR2DQuantizer::SetNumOfIntervals -- A negative or null number of intervals has been provided.\n"},
        {[&] { q.SetMinAlongX(100); },
         "CKR2DQuantizer::SetMinAlongX -- The provided minimum is higher than the current maximum.\n"},
        {[&] { q.SetMinAlongY(60); },
         "CKR2DQuantizer::SetMinAlongY -- The provided minimum is higher than the current maximum.\n"},
        {[&] { q.SetMaxAlongX(0); },
         "CKR2DQuantizer::SetMaxAlongX -- The provided maximum is lower than the current minimum.\n"},
        {[&] { q.SetMaxAlongY(-1); },
         "CKR2DQuantizer::SetMaxAlongY -- The provided maximum is lower than the current minimum.\n"},
        {[&] { q.SetXRange(3, 3); },
         "CKR2DQuantizer::SetXRange -- The provided maximum is lower than the provided minimum.\n"},
        {[&] { q.SetYRange(9, 2); },
         "CKR2DQuantizer::SetYRange -- The provided maximum is lower than the provided minimum.\n"},
        {[&] { q.Quantize(nullptr, nullptr, 1); }, "CKR2DQuantizer::Quantize -- Passed a null pointer as parameter.\n"},
        {[&] {
             const double p[2] = {1, 1};
             int* none = nullptr;
             q.Quantize(p, &none, 1);
         },
         "CKR2DQuantizer::Quantize -- Passed a null pointer as parameter.\n"},
    };
    for (const Refusal& r : refusals)
        EXPECT_EQ(ThrownMessage(r.call), r.message);
    // Nothing changed.
    EXPECT_EQ(q.GetNumOfIntervalsAlongX(), 10);
    EXPECT_EQ(q.GetNumOfIntervalsAlongY(), 5);
    EXPECT_EQ(q.GetStepX(), 10);
    EXPECT_EQ(q.GetStepY(), 10);
    EXPECT_EQ(Single(q, 35, 12), (std::vector<int>{1, 3}));
}

TEST(Quantizer2D, TheKindsTable)
{
    ASSERT_EQ(QuantizerKinds().size(), 1u);
    const QuantizerKind& kind = QuantizerKinds()[0];
    EXPECT_EQ(kind.index, 0);
    EXPECT_STREQ(kind.name, "Linear uniform");
    const auto q = kind.make(10, 5, 0, 100, 0, 50, false);
    EXPECT_EQ(Single(*q, 35, 12), (std::vector<int>{1, 3}));
}

// A 2 x 4 mask: region 0 on the left half, region 1 on the right.
constexpr int kMask[8] = {0, 0, 1, 1, 0, 0, 1, 1};

std::vector<int> Hits(const IKRHitRegionDetector& d)
{
    std::vector<int> out(d.GetNumOfRegions(), -7);
    int* p = out.data();
    d.GetHitRegions(&p);
    return out;
}

std::vector<int> Counts(const IKRHitRegionDetector& d)
{
    std::vector<int> out(d.GetNumOfRegions(), -7);
    int* p = out.data();
    d.GetOccupationValues(&p);
    return out;
}

TEST(HitRegionDetector, RegionsAreHitAboveTheirThresholds)
{
    const int thresholds[2] = {0, 5};
    CKRHitRegionDetector d(2, 2, 4, kMask, thresholds);
    EXPECT_EQ(Hits(d), (std::vector<int>{0, 0})) << "nothing computed yet";

    // Rows 8 bytes apart; one set pixel on the left, then one to six on the right.
    std::vector<unsigned char> image(16, 0);
    image[1] = 255;
    d.ComputeHitRegions(image.data(), 4, 2, 8);
    EXPECT_EQ(Counts(d), (std::vector<int>{1, 0}));
    EXPECT_EQ(Hits(d), (std::vector<int>{1, 0}));

    // A 2 x 4 mask holds only four cells of region 1: a 2 x 8 mask with
    // region 1 on six and more cells counts five and six.
    const int wide[16] = {0, 0, 1, 1, 1, 1, 1, 1, 0, 0, 1, 1, 1, 1, 1, 1};
    d.SetMask(wide, 2, 8);
    std::vector<unsigned char> five(16, 0), six(16, 0);
    for (int i : {2, 3, 4, 5, 10})
        five[i] = 1;
    for (int i : {2, 3, 4, 5, 10, 11})
        six[i] = 1;
    d.ComputeHitRegions(five.data(), 8, 2, 8);
    EXPECT_EQ(Counts(d), (std::vector<int>{0, 5}));
    EXPECT_EQ(Hits(d), (std::vector<int>{0, 0}));
    d.ComputeHitRegions(six.data(), 8, 2, 8);
    EXPECT_EQ(Counts(d), (std::vector<int>{0, 6}));
    EXPECT_EQ(Hits(d), (std::vector<int>{0, 1}));
}

TEST(HitRegionDetector, ThresholdsWithACountResizeTheRegions)
{
    const int mask[4] = {0, 1, 2, 2};
    CKRHitRegionDetector d(2, 1, 4, mask, nullptr);
    const int three[3] = {0, 0, 1};
    d.SetThresholds(three, 3);
    EXPECT_EQ(d.GetNumOfRegions(), 3);
    const unsigned char image[4] = {1, 1, 1, 1};
    d.ComputeHitRegions(image, 4, 1, 4);
    EXPECT_EQ(Counts(d), (std::vector<int>{1, 1, 2}));
    EXPECT_EQ(Hits(d), (std::vector<int>{1, 1, 1}));

    d.SetNumOfRegions(4);
    std::vector<int> kept(4, -7);
    int* p = kept.data();
    d.GetThresholds(&p);
    EXPECT_EQ(kept, (std::vector<int>{0, 0, 1, 0}));
    EXPECT_EQ(Counts(d), (std::vector<int>{0, 0, 0, 0}));
    d.SetNumOfRegions(1);
    EXPECT_EQ(ThrownMessage([&] { d.ComputeHitRegions(image, 4, 1, 4); }),
              "CKRHitRegionDetector::ComputeHitRegions -- A region index is out of range.\n");
    EXPECT_EQ(Counts(d), (std::vector<int>{1})) << "the pixels counted before the refusal";
    EXPECT_EQ(Hits(d), (std::vector<int>{0}));
}

TEST(HitRegionDetector, AnImageLargerThanTheMaskIsRefusedBeforeAnyPixelIsRead)
{
    CKRHitRegionDetector d(2, 2, 4, kMask, nullptr);
    const std::vector<unsigned char> image(64, 1);
    d.ComputeHitRegions(image.data(), 4, 2, 8);
    const std::string larger =
        "CKRHitRegionDetector::ComputeHitRegions -- The input image (%d x %d) is larger than the mask (4 x 2).\n";
    char wider[160], taller[160];
    std::snprintf(wider, sizeof wider, larger.c_str(), 5, 2);
    std::snprintf(taller, sizeof taller, larger.c_str(), 4, 3);
    EXPECT_EQ(ThrownMessage([&] { d.ComputeHitRegions(image.data(), 5, 2, 8); }), wider);
    EXPECT_EQ(ThrownMessage([&] { d.ComputeHitRegions(image.data(), 4, 3, 8); }), taller);
    EXPECT_EQ(Counts(d), (std::vector<int>{4, 4})) << "the last computation's counts are kept";
    // A smaller image reads the mask's first columns of its first rows.
    d.ComputeHitRegions(image.data(), 2, 1, 8);
    EXPECT_EQ(Counts(d), (std::vector<int>{2, 0}));
}

TEST(HitRegionDetector, Refusals)
{
    const auto made = [](int regions, int rows, int columns) {
        return ThrownMessage([&] { CKRHitRegionDetector(regions, rows, columns, nullptr, nullptr); });
    };
    const std::string badMask = "CKRHitRegionDetector::CKRHitRegionDetector -- Incorrect size of the mask matrix.\n";
    EXPECT_EQ(made(2, 0, 4), badMask);
    EXPECT_EQ(made(0, 2, -1), badMask) << "the mask size is tested first";
    EXPECT_EQ(made(2, 70000, 70000), badMask) << "more cells than an int counts";
    EXPECT_EQ(made(0, 2, 4),
              "CKRHitRegionDetector::CKRHitRegionDetector -- The number of regions is set to 0 or to a negative value.\n");

    CKRHitRegionDetector d(2, 2, 4, kMask, nullptr);
    const unsigned char image[8] = {};
    int* none = nullptr;
    struct Refusal {
        std::function<void()> call;
        const char* message;
    };
    const Refusal refusals[] = {
        {[&] { d.SetNumOfRegions(0); },
         "CKRHitRegionDetector::SetNumOfRegions -- The number of regions is set to 0 or to a negative value.\n"},
        {[&] { d.SetMask(kMask, 0, 4); }, "CKRHitRegionDetector::SetMask -- Incorrect size of the mask matrix.\n"},
        {[&] { d.SetMask(nullptr, 2, 4); }, "CKRHitRegionDetector::SetMask -- Passed a null pointer as parameter.\n"},
        {[&] { d.SetThresholds(nullptr); },
         "CKRHitRegionDetector::SetThresholds -- Passed a null pointer as parameter.\n"},
        {[&] { d.SetThresholds(nullptr, 3); },
         "CKRHitRegionDetector::SetThresholds -- Passed a null pointer as parameter.\n"},
        {[&] { d.SetThresholds(kMask, 0); },
         "CKRHitRegionDetector::SetThresholds -- The number of regions is set to 0 or to a negative value.\n"},
        {[&] { d.GetMask(nullptr); }, "CKRHitRegionDetector::GetMask -- Passed a null pointer as parameter.\n"},
        {[&] { d.GetThresholds(&none); },
         "CKRHitRegionDetector::GetThresholds -- Passed a null pointer as parameter.\n"},
        {[&] { d.GetHitRegions(&none); },
         "CKRHitRegionDetector::GetHitRegions -- Passed a null pointer as parameter.\n"},
        {[&] { d.GetOccupationValues(nullptr); },
         "CKRHitRegionDetector::GetOccupationValues -- Passed a null pointer as parameter.\n"},
        {[&] { d.ComputeHitRegions(nullptr, 4, 2, 4); },
         "CKRHitRegionDetector::ComputeHitRegions -- Passed a null pointer as parameter.\n"},
        {[&] { d.ComputeHitRegions(image, 0, 2, 4); },
         "CKRHitRegionDetector::ComputeHitRegions -- Incorrect size of the input image.\n"},
        {[&] { d.ComputeHitRegions(image, 4, 2, 0); },
         "CKRHitRegionDetector::ComputeHitRegions -- The stepsize is set to 0 or to a negative value.\n"},
    };
    for (const Refusal& r : refusals)
        EXPECT_EQ(ThrownMessage(r.call), r.message);
    int rows = 0, columns = 0;
    d.GetMaskSize(&rows, &columns);
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(columns, 4);
    EXPECT_EQ(d.GetNumOfRegions(), 2);
    std::vector<int> mask(8, -7);
    int* p = mask.data();
    d.GetMask(&p);
    EXPECT_EQ(mask, std::vector<int>(kMask, kMask + 8));
}

}  // namespace space_cells_test
}  // namespace KRLibs
