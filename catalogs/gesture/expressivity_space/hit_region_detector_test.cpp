// The hit region detector made by the kernel and driven through its hooks:
// silhouettes drawn over masks of regions, the thresholds as rows or
// columns, the occupation output coming and going with its switch, the
// frames Init refuses, and a frame that changes its size after Init.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "qev/IImage.h"
#include "qev/IImageInitInfo.h"
#include "qev/IList.h"
#include "qev/IMatrix.h"
#include "qev/IScalarDatatypes.h"
#include "sdk/testing/catalog_kernel.h"

namespace hit_region_detector_test {

using namespace Qev;
using namespace Qev::testing;

constexpr const char* kCatalog = "QevGP";
constexpr const char* kClass = "HitRegionDetector";
constexpr const char* kInput = "InputImage";
constexpr const char* kRegions = "OutputList";
constexpr const char* kOccupations = "OutputOccList";
constexpr const char* kOtherSize =
    "3: CHitRegionDetectorImpl::Init -- The input image and the mask should have the same dimensions.\n";
constexpr const char* kOutOfRange = "2: CKRHitRegionDetector::ComputeHitRegions -- A region index is out of range.\n";

using Rows = std::vector<std::string>;  // '#' a silhouette pixel (255), any other character 0
using Pair = std::pair<std::int32_t, std::int32_t>;

bool SetMatrix(DrivenBlock& block, const char* id, std::int32_t rows, std::int32_t columns,
               const std::function<std::int32_t(std::int32_t, std::int32_t)>& item)
{
    Held<IDatatypeInitInfo> shape = MatrixInitInfo("int-matrix", rows, columns);
    return block.SetValue(id, "int-matrix", shape.get(), [&](IDatatype* d) {
        auto& matrix = dynamic_cast<IMatrix<std::int32_t>&>(*d);
        for (std::int32_t r = 0; r < rows; ++r)
            for (std::int32_t c = 0; c < columns; ++c)
                matrix.SetValue(r, c, item(r, c));
    });
}

bool SetThresholds(DrivenBlock& block, std::int32_t rows, std::int32_t columns, const std::vector<std::int32_t>& t)
{
    return SetMatrix(block, "Thresholds", rows, columns,
                     [&](std::int32_t r, std::int32_t c) { return t[static_cast<std::size_t>(r * columns + c)]; });
}

// The image made anew in that format and size, black.
IImage& Format(IImage& image, std::int32_t width, std::int32_t height, std::int32_t colorModel = COLOR_MODEL_BW,
               std::int32_t pixelModel = PIXEL_MODEL_8U)
{
    Held<IDatatypeInitInfo> info(Services().CreateDatatypeInitInfo("base", "image"));
    auto& format = dynamic_cast<IImageInitInfo&>(*info.get());
    format.SetColorModel(colorModel);
    format.SetPixelModel(pixelModel);
    format.SetWidth(width);
    format.SetHeight(height);
    image.Done();
    image.Init(info.get());
    std::fill_n(static_cast<std::uint8_t*>(image.GetBuffer()), image.GetImageSize(), std::uint8_t{0});
    return image;
}

IImage& FeedFrame(DrivenBlock& block, std::int32_t width, std::int32_t height, std::int32_t colorModel = COLOR_MODEL_BW,
                  std::int32_t pixelModel = PIXEL_MODEL_8U)
{
    return Format(dynamic_cast<IImage&>(*block.Feed(kInput, "image", "base")), width, height, colorModel, pixelModel);
}

// The rows drawn from the top left corner on black: a new frame.
void Draw(IImage& frame, const Rows& rows)
{
    auto* pixels = static_cast<std::uint8_t*>(frame.GetBuffer());
    std::fill_n(pixels, frame.GetImageSize(), std::uint8_t{0});
    for (std::size_t j = 0; j < rows.size(); ++j)
        for (std::size_t i = 0; i < rows[j].size(); ++i)
            pixels[static_cast<std::ptrdiff_t>(j) * frame.GetStep() + static_cast<std::ptrdiff_t>(i)] =
                rows[j][i] == '#' ? 255 : 0;
    Renew(&frame);
}

std::vector<std::int32_t> Regions(const DrivenBlock& block)
{
    auto& list = dynamic_cast<IList&>(*block.Output(kRegions));
    std::vector<std::int32_t> regions;
    Held<IList::iterator> end(list.End());
    for (Held<IList::iterator> at(list.Begin()); !at->IsEqual(end.get()); at->Next())
        regions.push_back(dynamic_cast<IInt&>(*at->Get()).GetValue());
    return regions;
}

std::vector<Pair> Occupations(const DrivenBlock& block)
{
    auto& list = dynamic_cast<IList&>(*block.Output(kOccupations));
    std::vector<Pair> pairs;
    Held<IList::iterator> end(list.End());
    for (Held<IList::iterator> at(list.Begin()); !at->IsEqual(end.get()); at->Next()) {
        auto& pair = dynamic_cast<IMatrix<std::int32_t>&>(*at->Get());
        EXPECT_EQ(pair.GetRows(), 1);
        EXPECT_EQ(pair.GetCols(), 2);
        pairs.emplace_back(pair.GetValue(0, 0), pair.GetValue(0, 1));
    }
    return pairs;
}

struct DetectionCase {
    const char* name;
    std::int32_t maskRows;
    std::int32_t maskColumns;
    std::function<std::int32_t(std::int32_t, std::int32_t)> mask;
    std::int32_t thresholdRows;
    std::int32_t thresholdColumns;
    std::vector<std::int32_t> thresholds;
    Rows picture;
    std::vector<std::int32_t> regions;
    std::vector<Pair> occupations;
};

void PrintTo(const DetectionCase& c, std::ostream* out) { *out << c.name; }

const auto kOneRegion = [](std::int32_t, std::int32_t) { return 0; };
const auto kHalves = [](std::int32_t, std::int32_t c) { return c < 4 ? 0 : 1; };
const auto kColumns = [](std::int32_t, std::int32_t c) { return c; };

const DetectionCase kDetectionCases[] = {
    {"ThresholdZeroHitsOnOnePixel", 4, 4, kOneRegion, 1, 1, {0}, {"....", "..#."}, {0}, {{0, 1}}},
    {"ThresholdThreeIsNotExceededByThreePixels", 4, 4, kOneRegion, 1, 1, {3}, {"###."}, {}, {}},
    {"ThresholdThreeNeedsFourPixels", 4, 4, kOneRegion, 1, 1, {3}, {"###.", "...#"}, {0}, {{0, 4}}},
    {"AnAllBlackImageHitsNothing", 4, 4, kOneRegion, 1, 1, {0}, {}, {}, {}},
    {"FifteenPixelsInTheLeftHalf",
     6,
     8,
     kHalves,
     1,
     2,
     {10, 10},
     {"####....", "####....", "####....", "###....."},
     {0},
     {{0, 15}}},
    {"RegionsInIncreasingOrderFromARow", 2, 5, kColumns, 1, 5, {0, 1, 0, 1, 0}, {"#####", "....#"}, {0, 2, 4},
     {{0, 1}, {2, 1}, {4, 2}}},
    {"AColumnOfThresholdsIsTheSameVector", 2, 5, kColumns, 5, 1, {0, 1, 0, 1, 0}, {"#####", "....#"}, {0, 2, 4},
     {{0, 1}, {2, 1}, {4, 2}}},
};

class HitRegionDetection : public ::testing::TestWithParam<DetectionCase> {};

TEST_P(HitRegionDetection, ListsTheHitRegionsAndTheirOccupations)
{
    const DetectionCase& c = GetParam();
    DrivenBlock block(kClass, kCatalog);
    ASSERT_TRUE(SetMatrix(block, "Mask", c.maskRows, c.maskColumns, c.mask)) << ::testing::PrintToString(block.messages);
    ASSERT_TRUE(SetThresholds(block, c.thresholdRows, c.thresholdColumns, c.thresholds))
        << ::testing::PrintToString(block.messages);
    ASSERT_TRUE(block.SetBool("OutOccValues", true));
    IImage& frame = FeedFrame(block, c.maskColumns, c.maskRows);
    ASSERT_TRUE(block.Start()) << ::testing::PrintToString(block.messages);
    Draw(frame, c.picture);
    ASSERT_TRUE(block.Execute());
    EXPECT_EQ(Regions(block), c.regions);
    EXPECT_EQ(Occupations(block), c.occupations);
    EXPECT_TRUE(block.messages.empty()) << ::testing::PrintToString(block.messages);
    // Both lists stamped with the clock's time of the execution.
    EXPECT_EQ(block.Output(kRegions)->GetCreationTime(), block.Clock().GetTime());
    EXPECT_EQ(block.Output(kOccupations)->GetCreationTime(), block.Clock().GetTime());
}

INSTANTIATE_TEST_SUITE_P(Cases, HitRegionDetection, ::testing::ValuesIn(kDetectionCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HitRegionDetector, ThresholdsOfTwoRowsAndThreeColumnsAreRefused)
{
    DrivenBlock block(kClass, kCatalog);
    EXPECT_FALSE(SetThresholds(block, 2, 3, {0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(block.messages, (std::vector<std::string>{
                                  "3: CHitRegionDetectorImpl::GetNumRegions -- The threshold vector should be a 1xN "
                                  "or Nx1 vector.\n"}));
    EXPECT_TRUE(SetThresholds(block, 1, 3, {0, 0, 0}));
}

TEST(HitRegionDetector, OutOccValuesAddsAndRemovesItsPinWithOneEventEach)
{
    DrivenBlock block(kClass, kCatalog);
    auto* outputs = Pins(block.Block()).GetOutputs();
    EXPECT_FALSE(outputs->Contains(kOccupations));
    ASSERT_TRUE(block.SetBool("OutOccValues", true));
    EXPECT_TRUE(outputs->Contains(kOccupations));
    EXPECT_EQ(block.signatureChanges, 1);
    ASSERT_TRUE(block.SetBool("OutOccValues", false));
    EXPECT_FALSE(outputs->Contains(kOccupations));
    EXPECT_EQ(block.signatureChanges, 2);
}

struct RefusedFrame {
    const char* name;
    std::int32_t width;
    std::int32_t height;
    std::int32_t colorModel;
    std::int32_t pixelModel;
    const char* message;
};

void PrintTo(const RefusedFrame& f, std::ostream* out) { *out << f.name; }

class HitRegionRefusedFrame : public ::testing::TestWithParam<RefusedFrame> {};

// The first check that fails names the refusal: the size before the format.
TEST_P(HitRegionRefusedFrame, FailsInitWithItsText)
{
    const RefusedFrame& f = GetParam();
    DrivenBlock block(kClass, kCatalog);
    FeedFrame(block, f.width, f.height, f.colorModel, f.pixelModel);
    EXPECT_FALSE(block.Start());
    ASSERT_FALSE(block.messages.empty());
    EXPECT_EQ(block.messages.front(), f.message);
}

INSTANTIATE_TEST_SUITE_P(
    Frames, HitRegionRefusedFrame,
    ::testing::Values(
        RefusedFrame{"AnotherSizeAndColour", 41, 40, COLOR_MODEL_RGB, PIXEL_MODEL_16U, kOtherSize},
        RefusedFrame{"Colour", 40, 40, COLOR_MODEL_RGB, PIXEL_MODEL_8U,
                     "3: CHitRegionDetectorImpl::Init -- The input image should be a black and white image.\n"},
        RefusedFrame{"SixteenBits", 40, 40, COLOR_MODEL_BW, PIXEL_MODEL_16U,
                     "3: CHitRegionDetectorImpl::Init -- The depth of the input image should be 8 bits.\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// A producer that makes its frame anew, larger than the mask, after Init: the
// frame is refused with the Init text, once, without reading the mask past
// its end, and the outputs keep their values; a frame of the mask's size
// again goes on.
TEST(HitRegionDetector, AFrameOfAnotherSizeAfterInitIsRefusedAndTheNextMatchingOneGoesOn)
{
    DrivenBlock block(kClass, kCatalog);
    ASSERT_TRUE(SetMatrix(block, "Mask", 3, 4, kOneRegion));
    ASSERT_TRUE(SetThresholds(block, 1, 1, {0}));
    IImage& frame = FeedFrame(block, 4, 3);
    ASSERT_TRUE(block.Start());
    Draw(frame, {"#"});
    ASSERT_TRUE(block.Execute());
    EXPECT_EQ(Regions(block), (std::vector<std::int32_t>{0}));
    block.Renewed(kRegions);

    for (const auto& [width, height] : {std::pair{64, 48}, std::pair{4, 2}, std::pair{2, 3}}) {
        Format(frame, width, height);
        Draw(frame, Rows(static_cast<std::size_t>(height), std::string(static_cast<std::size_t>(width), '#')));
        EXPECT_TRUE(block.Execute());
        EXPECT_FALSE(block.Renewed(kRegions)) << width << " x " << height;
    }
    EXPECT_EQ(block.messages, (std::vector<std::string>{kOtherSize}));
    EXPECT_EQ(Regions(block), (std::vector<std::int32_t>{0}));

    Format(frame, 4, 3);
    Draw(frame, {});
    ASSERT_TRUE(block.Execute());
    EXPECT_TRUE(block.Renewed(kRegions));
    EXPECT_TRUE(Regions(block).empty());
}

// A set pixel on a mask value that names no region: the lab's warning once
// in the run, the outputs left as they were.
TEST(HitRegionDetector, AMaskValueOutsideTheRegionsIsReportedOncePerRun)
{
    DrivenBlock block(kClass, kCatalog);
    ASSERT_TRUE(SetMatrix(block, "Mask", 2, 2, [](std::int32_t r, std::int32_t) { return r == 0 ? 0 : 7; }));
    ASSERT_TRUE(SetThresholds(block, 1, 2, {0, 0}));
    IImage& frame = FeedFrame(block, 2, 2);
    ASSERT_TRUE(block.Start());
    Draw(frame, {"#."});
    ASSERT_TRUE(block.Execute());
    EXPECT_EQ(Regions(block), (std::vector<std::int32_t>{0}));
    block.Renewed(kRegions);
    for (int i = 0; i < 3; ++i) {
        Draw(frame, {"..", ".#"});
        EXPECT_TRUE(block.Execute());
        EXPECT_FALSE(block.Renewed(kRegions));
    }
    EXPECT_EQ(block.messages, (std::vector<std::string>{kOutOfRange}));
    EXPECT_EQ(Regions(block), (std::vector<std::int32_t>{0}));
}

}  // namespace hit_region_detector_test
