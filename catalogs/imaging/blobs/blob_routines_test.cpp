// The byte conversions and sizes of the blob blocks, as functions of their
// arguments.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

#include "catalogs/imaging/blobs/blob_outputs.h"
#include "catalogs/imaging/blobs/extract_blobs.h"
#include "catalogs/imaging/blobs/extract_color_blobs.h"
#include "catalogs/imaging/blobs/extract_single_blob.h"
#include "catalogs/imaging/blobs/resize_blob.h"
#include "catalogs/imaging/blobs/testing/blob_references.h"

namespace blob_routines_test {

using namespace Qev;

TEST(BlobRoutines, RgbToHsvBytesHueRunsTo254)
{
    struct Case {
        double r, g, b;
        int hue, saturation, value;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 0, 0},          {1, 0, 0, 0, 255, 255},     {0, 1, 0, 85, 255, 255},
        {0, 0, 1, 170, 255, 255},    {1, 1, 0, 42, 255, 255},    {0.5, 0.5, 0.5, 0, 0, 127},
        {1, 0, 7.0 / 60, 250, 255, 255}, {1, 0, 0.01, 254, 255, 255}, {0.5, 0.25, 0.25, 0, 127, 127},
    };
    for (const Case& c : cases) {
        const auto hsv = CExtractColorBlobs::RgbToHsvBytes(c.r, c.g, c.b);
        EXPECT_EQ(hsv.hue, c.hue) << c.r << " " << c.g << " " << c.b;
        EXPECT_EQ(hsv.saturation, c.saturation) << c.r << " " << c.g << " " << c.b;
        EXPECT_EQ(hsv.value, c.value) << c.r << " " << c.g << " " << c.b;
    }
}

TEST(BlobRoutines, ThresholdFractionsAreClampedBeforeConversion)
{
    struct Case {
        double value;
        std::int32_t pixelModel;
        std::int32_t bound;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {0.5, PIXEL_MODEL_8U, 127},      {1.2, PIXEL_MODEL_8U, 255},      {-0.3, PIXEL_MODEL_8U, 0},
        {nan, PIXEL_MODEL_8U, 0},        {0.25, PIXEL_MODEL_16U, 16383},  {0.75, PIXEL_MODEL_16U, 49151},
        {0.0, PIXEL_MODEL_16S, -32768},  {1.0, PIXEL_MODEL_16S, 32767},   {2.0, PIXEL_MODEL_16S, 32767},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CExtractBlobsImpl::IntegerBound(c.value, c.pixelModel), c.bound) << c.value << " " << c.pixelModel;
    EXPECT_EQ(CExtractSingleBlob::ThresholdByte(0.5), 127);
    EXPECT_EQ(CExtractSingleBlob::ThresholdByte(1.0), 255);
    EXPECT_EQ(CExtractSingleBlob::ThresholdByte(7.0), 255);
    EXPECT_EQ(CExtractSingleBlob::ThresholdByte(-1.0), 0);
    EXPECT_EQ(CExtractSingleBlob::ThresholdByte(nan), 0);
}

TEST(BlobRoutines, ResizedSizesAreTruncatedAndAtLeastOnePixel)
{
    struct Case {
        bool keep;
        std::int32_t target;
        double s, sx, sy;
        std::int32_t width, height;
    };
    // A 10 x 7 mask in a 40 x 30 image.
    const Case cases[] = {
        {true, 0, 0.5, 1, 1, 5, 3},   {true, 1, 1.0, 1, 1, 40, 28}, {true, 2, 1.0, 1, 1, 42, 30},
        {true, 0, 0.01, 1, 1, 1, 1},  {false, 0, 1, 0.5, 2.0, 5, 14}, {false, 1, 1, 0.5, 0.5, 20, 15},
        {true, 7, 0.5, 1, 1, 10, 7},
    };
    for (const Case& c : cases) {
        const auto size = CResizeBlob::ResizedSize(c.keep, c.target, c.s, c.sx, c.sy, 10, 7, 40, 30);
        EXPECT_EQ(size.width, c.width) << c.keep << " " << c.target;
        EXPECT_EQ(size.height, c.height) << c.keep << " " << c.target;
    }
}

// Factors that would take the mask past what a blob holds give no size at
// all (the block refuses them), never a wrapped one.
TEST(BlobRoutines, ResizedSizesPastTheLargestMaskAreRefused)
{
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    struct Case {
        bool keep;
        std::int32_t target;
        double s, sx, sy;
    };
    const Case cases[] = {
        {true, 0, 1e9, 1, 1},      {true, 0, 1e300, 1, 1}, {true, 0, kInfinity, 1, 1}, {true, 1, 1e9, 1, 1},
        {false, 0, 1, 1e9, 1},     {false, 0, 1, 1, 1e300}, {false, 1, 1, kInfinity, 1},
        {true, 0, 50000, 1, 1},  // 500 000 x 350 000: within 32 bits, past the largest mask
    };
    for (const Case& c : cases) {
        const auto size = CResizeBlob::ResizedSize(c.keep, c.target, c.s, c.sx, c.sy, 10, 7, 40, 30);
        EXPECT_EQ(size.width, 0) << c.s << " " << c.sx << " " << c.sy;
        EXPECT_EQ(size.height, 0) << c.s << " " << c.sx << " " << c.sy;
    }
}

TEST(BlobRoutines, TheBrightBoxCoversTheEdgesOfTheArea)
{
    std::uint8_t area[4][6] = {};
    BrightBox box;
    EXPECT_FALSE(FindBrightBox(&area[0][0], 6, 6, 4, 0, &box));
    area[3][5] = 9;
    ASSERT_TRUE(FindBrightBox(&area[0][0], 6, 6, 4, 0, &box));
    EXPECT_EQ((std::array<std::int32_t, 4>{box.left, box.top, box.right, box.bottom}),
              (std::array<std::int32_t, 4>{5, 3, 5, 3}));
    area[1][0] = 200;
    area[2][3] = 255;
    ASSERT_TRUE(FindBrightBox(&area[0][0], 6, 6, 4, 100, &box));
    EXPECT_EQ((std::array<std::int32_t, 4>{box.left, box.top, box.right, box.bottom}),
              (std::array<std::int32_t, 4>{0, 1, 3, 2}));
}

}  // namespace blob_routines_test

namespace blob_routines_test {

using namespace Qev::blob_references;

// The extractor's blobs (box and summed run counts) on a 0/255 copy of the mask.
std::vector<Box> Extracted(CExtractBlobsImpl::Extractor& extractor, const Mask& mask, std::int32_t distance)
{
    std::vector<std::uint8_t> bytes(mask.bits.size());
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = mask.bits[i] ? 255 : 0;
    CExtractBlobsImpl::ThresholdContext context;
    context.distance = distance;
    context.mask = bytes.data();
    context.width = mask.width;
    context.height = mask.height;
    context.maskStep = mask.width;
    extractor.Prepare(mask.height);
    std::vector<Box> boxes;
    const auto& blobs = extractor.Blobs();
    const auto& runs = extractor.Runs();
    for (std::int32_t b = extractor.Extract(context); b != -1; b = blobs[std::size_t(b)].next) {
        const auto& blob = blobs[std::size_t(b)];
        if (blob.runs == 0)
            continue;
        std::int32_t pixels = 0;
        for (std::int32_t r = blob.first; r != -1; r = runs[std::size_t(r)].nextInBlob)
            pixels += runs[std::size_t(r)].count;
        boxes.push_back({blob.left, blob.top, blob.right - blob.left + 1, blob.bottom - blob.top + 1, pixels});
    }
    extractor.Reset();
    std::sort(boxes.begin(), boxes.end());
    return boxes;
}

// One extractor for every frame, as in a run: its records are reused.
TEST(BlobRuns, JoinedRunsMatchAFloodFillAndEveryPairOfRuns)
{
    CExtractBlobsImpl::Extractor extractor;
    unsigned seed = 1;
    for (auto [w, h] : std::vector<std::pair<int, int>>{{1, 1}, {31, 1}, {1, 29}, {64, 48}, {9, 7}, {120, 3}})
        for (double density : {0.0, 0.15, 0.4, 0.55, 0.8, 1.0})
            for (int repeat = 0; repeat < 4; ++repeat, ++seed) {
                const Mask mask = RandomMask(w, h, density, seed);
                ASSERT_EQ(Extracted(extractor, mask, 1), FloodFill(mask, true)) << w << "x" << h << " seed " << seed;
                for (int d : {2, 3, 5})
                    ASSERT_EQ(Extracted(extractor, mask, d), JoinedRuns(mask, d)) << "distance " << d << " seed " << seed;
            }
}

}  // namespace blob_routines_test
