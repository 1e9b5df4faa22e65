// OpenCVBayerToRGB made by the kernel from the module: hand-made mosaics of
// each of the four layouts, a camera-sized frame beside OpenCV's conversion
// of the same pixels, the layout changed while running, and what OpenCV
// refuses.
#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <array>
#include <cstdint>
#include <string>

#include "catalogs/opencv/testing/opencv_images.h"
#include "sdk/testing/run_state.h"

namespace bayer_to_rgb_test {

using namespace Qev;
using namespace Qev::testing;

constexpr const char* kImage = "input_image";
constexpr const char* kType = "type";

enum Site { R, G, B };
constexpr std::uint8_t kLevel[] = {200, 100, 50};  // of the red, green and blue sites

// The 2 x 2 tile of each layout: the colours of (even row, even column),
// (even, odd), (odd, even), (odd, odd). OpenCV names a layout by the second
// row's second and third pixels.
constexpr std::array<std::array<Site, 4>, 4> kTiles = {{
    {R, G, G, B},  // 0 BG
    {G, R, B, G},  // 1 GB
    {B, G, G, R},  // 2 RG
    {G, B, R, G},  // 3 GR
}};

// A 4 x 4 mosaic of a layout: each site holds its colour's level.
void DrawMosaic(IImage& image, int layout)
{
    cv::Mat pixels = MatOf(&image);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            pixels.at<std::uint8_t>(r, c) = kLevel[kTiles[static_cast<std::size_t>(layout)][(r % 2) * 2 + c % 2]];
}

// The four pixels in the middle of the output, all of one colour (blue,
// green, red).
void ExpectCentre(IDatatype* output, const cv::Vec3b& colour)
{
    const cv::Mat pixels = MatOf(output);
    for (int r = 1; r <= 2; ++r)
        for (int c = 1; c <= 2; ++c)
            EXPECT_EQ(pixels.at<cv::Vec3b>(r, c), colour) << "at " << r << ", " << c;
}

// A uniform colour (R 200, G 100, B 50) seen through each layout's mosaic:
// at the middle pixels every neighbour the conversion reads is inside the
// mosaic, and the colour comes back whole.
TEST(BayerToRGB, EachLayoutsMosaicGivesItsColourBackInTheMiddle)
{
    for (int layout = 0; layout < 4; ++layout) {
        SCOPED_TRACE(layout);
        DrivenBlock block("opencv_bayer_to_rgb");
        IImage& mosaic = FeedImage(block, kImage, COLOR_MODEL_BW, PIXEL_MODEL_8U, 4, 4);
        DrawMosaic(mosaic, layout);
        ASSERT_TRUE(block.SetInt(kType, layout));
        ASSERT_TRUE(block.Start());
        ASSERT_TRUE(block.Execute());
        EXPECT_TRUE(block.Renewed(kImage));
        ExpectCentre(block.Output(kImage), {50, 100, 200});
    }
}

// The BG mosaic read as RG: its red and blue sites exchange their parts.
TEST(BayerToRGB, ANewTypeWhileRunningTakesEffectAtTheNextExecution)
{
    DrivenBlock block("opencv_bayer_to_rgb");
    IImage& mosaic = FeedImage(block, kImage, COLOR_MODEL_BW, PIXEL_MODEL_8U, 4, 4);
    DrawMosaic(mosaic, 0);
    SetRunning(block, true);
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    ExpectCentre(block.Output(kImage), {50, 100, 200});
    ASSERT_TRUE(block.SetInt(kType, 2));
    ExpectCentre(block.Output(kImage), {50, 100, 200});
    ASSERT_TRUE(block.Execute());
    ExpectCentre(block.Output(kImage), {200, 100, 50});
}

TEST(BayerToRGB, ACameraFrameIsOpenCVsConversionOfTheSamePixels)
{
    for (int layout = 0; layout < 4; ++layout) {
        SCOPED_TRACE(layout);
        DrivenBlock block("opencv_bayer_to_rgb");
        IImage& raw = FeedImage(block, kImage, COLOR_MODEL_BW, PIXEL_MODEL_8U, 640, 480, 9);
        ASSERT_TRUE(block.SetInt(kType, layout));
        ASSERT_TRUE(block.Start());
        ASSERT_TRUE(block.Execute());
        IImage& colour = Image(block.Output(kImage));
        EXPECT_EQ(colour.GetWidth(), 640);
        EXPECT_EQ(colour.GetHeight(), 480);
        EXPECT_EQ(colour.GetColorModel(), COLOR_MODEL_BGR);
        EXPECT_EQ(colour.GetChannelCount(), 3);
        EXPECT_EQ(colour.GetPixelModel(), PIXEL_MODEL_8U);
        cv::Mat expected;
        cv::cvtColor(MatOf(&raw), expected, cv::COLOR_BayerBG2BGR + layout);
        EXPECT_TRUE(SameSamples(MatOf(&colour), expected));
    }
}

// A mosaic is one channel of 8 bits: a 16-bit, float or colour image is
// refused at Init in words (16-bit samples were read as 8-bit bytes, a colour
// image failed OpenCV's assertion at every frame).
TEST(BayerToRGB, AnImageThatIsNoEightBitMosaicIsRefusedAtInitInWords)
{
    const struct {
        std::int32_t colorModel, pixelModel;
        const char* text;
    } cases[] = {{COLOR_MODEL_BW, PIXEL_MODEL_16U, "BW of 16_unsigned"},
                 {COLOR_MODEL_BW, PIXEL_MODEL_32F, "BW of 32_Float"},
                 {COLOR_MODEL_BGR, PIXEL_MODEL_8U, "BGR of 8_unsigned"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        DrivenBlock block("opencv_bayer_to_rgb");
        FeedImage(block, kImage, c.colorModel, c.pixelModel, 32, 16);
        EXPECT_FALSE(block.Start());
        ASSERT_FALSE(block.messages.empty());
        EXPECT_EQ(block.messages.front(), std::string("3: The image is ") + c.text +
                                              " samples: a Bayer mosaic is one channel of 8 bits (BW)");
    }
}

// OpenCV's refusals reach the block base, which reports them, and so does a
// conversion whose result would not be the output's pixels.
TEST(BayerToRGB, WhatOpenCVCannotConvertIsReportedByTheBlockBase)
{
    const struct {
        const char* name;
        std::int32_t colorModel;
        std::int32_t type;
    } cases[] = {{"a code OpenCV refuses for one channel (BGR to grey)", COLOR_MODEL_BW, 6 - 46},
                 // BGR to BGRA, which OpenCV gives four channels of its own.
                 {"a code of another result", COLOR_MODEL_BW, 0 - 46}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DrivenBlock block("opencv_bayer_to_rgb");
        FeedImage(block, kImage, c.colorModel, PIXEL_MODEL_8U, 16, 16);
        ASSERT_TRUE(block.SetInt(kType, c.type));
        ASSERT_TRUE(block.Start());
        EXPECT_FALSE(block.Execute());
        ASSERT_EQ(block.messages.size(), 1u);
        EXPECT_EQ(block.messages[0].rfind("4: ", 0), 0u) << block.messages[0];
        EXPECT_NE(block.messages[0].find("unhandled exception of type std::exception in method Execute"),
                  std::string::npos)
            << block.messages[0];
        EXPECT_FALSE(block.Renewed(kImage));
    }
}

TEST(BayerToRGB, AnInputThatIsNoImageIsAnInvalidCastAtDebugLevel)
{
    DrivenBlock block("opencv_bayer_to_rgb");
    block.Feed(kImage, "int");
    EXPECT_FALSE(block.Start());
    EXPECT_TRUE(Posted(block, 0, "Invalid type cast.\n")) << ::testing::PrintToString(block.messages);
}

}  // namespace bayer_to_rgb_test
