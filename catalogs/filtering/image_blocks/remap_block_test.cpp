// The remap block made by the kernel and driven through its hooks: float and
// 8-bit maps, the destination region, the images and maps it refuses and
// maps that change after Init.
#include <gtest/gtest.h>

#include <algorithm>

#include "catalogs/filtering/testing/image_blocks.h"
#include "qev/IRoi2D.h"

namespace remap_block_test {

using namespace Qev;
using namespace Qev::filtering::testing;

constexpr const char* kInput = "input_video_stream";

struct Remapping : LinkedBlock {
    Remapping() : LinkedBlock("remap", {{"output_remapped", "remap", kInput}}) {}
    // Maps that mirror the image left to right, in the pixel model given.
    void MirrorMaps(IImage& x, IImage& y)
    {
        for (int r = 0; r < x.GetHeight(); ++r)
            for (int c = 0; c < x.GetWidth(); ++c) {
                SetSample(x, r, c, x.GetWidth() - 1 - c);
                SetSample(y, r, c, r);
            }
    }
};

TEST(RemapBlock, ItMapsTheImageThroughFloatOrEightBitMapsAndGivesTheOutputItsDestinationRegion)
{
    constexpr int kWidth = 24, kHeight = 10;
    for (const std::int32_t mapModel : {PIXEL_MODEL_32F, PIXEL_MODEL_8U}) {
        SCOPED_TRACE(mapModel);
        Remapping m;
        IImage& input = m.Feed(kInput, {COLOR_MODEL_RGB, PIXEL_MODEL_8U, kWidth, kHeight});
        Pattern(input);
        IImage& x = m.Feed("x_map", {COLOR_MODEL_BW, mapModel, kWidth, kHeight});
        IImage& y = m.Feed("y_map", {COLOR_MODEL_BW, mapModel, kWidth, kHeight});
        m.MirrorMaps(x, y);
        ASSERT_TRUE(m.block.Start());
        EXPECT_EQ(m.Has("2: The X map Pixel model requires a pixel model conversion.\n"), mapModel == PIXEL_MODEL_8U);
        ASSERT_TRUE(m.block.Execute()) << ::testing::PrintToString(m.block.messages);
        IImage& output = m.OutputImage("output_remapped");
        for (int k = 0; k < 3; ++k)
            for (int r = 0; r < kHeight; ++r)
                for (int c = 0; c < kWidth; ++c)
                    ASSERT_EQ(Sample(output, r, c, k), Sample(input, r, kWidth - 1 - c, k)) << r << ", " << c;
        ROI_2D_INT roi{};
        dynamic_cast<IImageRoi&>(output).GetRequestedRoi(&roi);
        EXPECT_EQ(roi.width, kWidth);
        EXPECT_EQ(roi.height, kHeight);
        // A destination region: the output carries it afterwards.
        ASSERT_TRUE(m.block.SetValue("dest-roi", "roi2d_int", nullptr,
                                     [](IDatatype* d) { dynamic_cast<IRoi2DInt&>(*d).SetValue(2, 3, 10, 4); }, "base"));
        ASSERT_TRUE(m.block.Execute());
        dynamic_cast<IImageRoi&>(output).GetRequestedRoi(&roi);
        EXPECT_EQ(roi.x, 2);
        EXPECT_EQ(roi.y, 3);
        EXPECT_EQ(roi.width, 10);
        EXPECT_EQ(roi.height, 4);
        m.block.Finish();
    }
}

TEST(RemapBlock, InitRefusesImagesAndMapsItCannotUse)
{
    const struct {
        Format input, x, y;
        const char* message;
    } cases[] = {
        {{COLOR_MODEL_BW, PIXEL_MODEL_16U, 8, 8}, {0, 3, 8, 8}, {0, 3, 8, 8}, "3: Pixel model not supported.\n"},
        {{COLOR_MODEL_BW, PIXEL_MODEL_8U, 8, 8}, {1, 3, 8, 8}, {0, 3, 8, 8}, "3: X map Color model not supported( BW only).\n"},
        {{COLOR_MODEL_BW, PIXEL_MODEL_8U, 8, 8}, {0, 3, 8, 8}, {1, 3, 8, 8}, "3: Y map Color model not supported( BW only).\n"},
        {{COLOR_MODEL_BW, PIXEL_MODEL_8U, 8, 8}, {0, 3, 9, 8}, {0, 3, 9, 8}, "3: The maps size doesn't match input image size\n"},
        {{COLOR_MODEL_BW, PIXEL_MODEL_8U, 8, 8}, {0, 3, 8, 8}, {0, 3, 8, 7}, "3: The maps size doesn't match input image size\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        Remapping m;
        m.Feed(kInput, c.input);
        m.Feed("x_map", c.x);
        m.Feed("y_map", c.y);
        EXPECT_FALSE(m.block.Start());
        EXPECT_TRUE(m.Has(c.message)) << ::testing::PrintToString(m.block.messages);
    }
}

// Maps that change size after Init are not used: the image is skipped with
// one warning, and maps that fit again are used from the next image on.
TEST(RemapBlock, MapsOfAnotherSizeAfterInitAreSkippedWithAWarning)
{
    Remapping m;
    IImage& input = m.Feed(kInput, {COLOR_MODEL_BW, PIXEL_MODEL_8U, 12, 6});
    Pattern(input);
    IImage& x = m.Feed("x_map", {COLOR_MODEL_BW, PIXEL_MODEL_32F, 12, 6});
    IImage& y = m.Feed("y_map", {COLOR_MODEL_BW, PIXEL_MODEL_32F, 12, 6});
    m.MirrorMaps(x, y);
    ASSERT_TRUE(m.block.Start());
    Qev::testing::Renew(&input);
    ASSERT_TRUE(m.block.Execute());
    EXPECT_TRUE(m.block.Renewed("output_remapped"));
    x.Done();
    x.Init(ImageInitInfo({COLOR_MODEL_BW, PIXEL_MODEL_32F, 24, 6}).get());
    for (int i = 0; i < 2; ++i) {
        Qev::testing::Renew(&input);
        EXPECT_TRUE(m.block.Execute());
        EXPECT_FALSE(m.block.Renewed("output_remapped"));
    }
    const auto warnings = std::count(m.block.messages.begin(), m.block.messages.end(),
                                     "2: The maps size doesn't match input image size: the image is skipped\n");
    EXPECT_EQ(warnings, 1);
    x.Done();
    x.Init(ImageInitInfo({COLOR_MODEL_BW, PIXEL_MODEL_32F, 12, 6}).get());
    m.MirrorMaps(x, y);
    Qev::testing::Renew(&input);
    ASSERT_TRUE(m.block.Execute());
    EXPECT_TRUE(m.block.Renewed("output_remapped"));
    EXPECT_EQ(Sample(m.OutputImage("output_remapped"), 2, 0), Sample(input, 2, 11));
    m.block.Finish();
}

}  // namespace remap_block_test
