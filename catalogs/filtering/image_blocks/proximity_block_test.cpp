// The image-to-template proximity block made by the kernel and driven
// through its hooks: its nine items in combo order, the output sizes of the
// full, same and valid items, a change of item while running, its values
// beside OpenCV's normalised template matching, the "Level" items and the
// formats it refuses.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <algorithm>
#include <string>

#include <opencv2/imgproc.hpp>

#include "catalogs/filtering/testing/image_blocks.h"
#include "qev/IBlockLayoutOperations.h"
#include "qev/IDatatypeLayouts.h"

namespace proximity_block_test {

using namespace Qev;
using namespace Qev::filtering::testing;

constexpr const char* kInput = "input_video_stream";
constexpr const char* kTemplate = "input_video_stream_template";
constexpr const char* kOutput = "output_video_stream";

struct Proximity : LinkedBlock {
    Proximity() : LinkedBlock("proximity", {{kOutput, "proximity", kInput}}) {}
};

void Noise(IImage& image, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> value(0, 255);
    for (int r = 0; r < image.GetHeight(); ++r)
        for (int c = 0; c < image.GetWidth(); ++c)
            for (int k = 0; k < image.GetChannelCount(); ++k) {
                const int v = value(random);
                SetSample(image, r, c, image.GetPixelModel() == PIXEL_MODEL_32F ? v / 255.0 : v, k);
            }
}

TEST(ProximityBlock, ItsNineItemsAreInTheirComboOrder)
{
    DrivenBlock block("proximity");
    auto* layout = dynamic_cast<IBlockLayoutOperations*>(block.Operations().GetLayout());
    ASSERT_NE(layout, nullptr);
    auto* combo = dynamic_cast<IComboDatatypeLayout*>(layout->GetParameterLayout("algo"));
    ASSERT_NE(combo, nullptr);
    const char* items[] = {"Sqr Distance Full Norm",     "Sqr Distance Same Norm",    "Sqr Distance Valid Norm",
                           "Cross Corr Full Norm",       "Cross Corr Same Norm",      "Cross Corr Vald Norm",
                           "Cross Corr Full Norm Level", "Cross Corr Same Norm Level", "Cross Corr Vald Norm Level"};
    ASSERT_EQ(combo->GetItemCount(), 9);
    for (int i = 0; i < 9; ++i)
        EXPECT_STREQ(combo->GetItem(i), items[i]) << i;
    EXPECT_EQ(block.GetInt("algo"), 1);
}

// 320 x 240 with 20 x 10: full 339 x 249, same 320 x 240, valid 301 x 231,
// sized at Init and again when the item changes while running.
TEST(ProximityBlock, TheOutputIsSizedByTheItemAtInitAndWhenTheItemChangesWhileRunning)
{
    const struct {
        std::int32_t algorithm;
        std::int32_t width, height;
    } sizes[] = {{0, 339, 249}, {1, 320, 240}, {2, 301, 231}, {3, 339, 249}, {4, 320, 240}, {5, 301, 231}};
    for (const auto& atInit : sizes) {
        SCOPED_TRACE(atInit.algorithm);
        Proximity p;
        ASSERT_TRUE(p.block.SetInt("algo", atInit.algorithm));
        Noise(p.Feed(kInput, {COLOR_MODEL_BW, PIXEL_MODEL_8U, 320, 240}), 1);
        Noise(p.Feed(kTemplate, {COLOR_MODEL_BW, PIXEL_MODEL_8U, 20, 10}), 2);
        ASSERT_TRUE(p.block.Start());
        IImage& output = p.OutputImage(kOutput);
        EXPECT_EQ(output.GetWidth(), atInit.width);
        EXPECT_EQ(output.GetHeight(), atInit.height);
        EXPECT_EQ(output.GetPixelModel(), PIXEL_MODEL_32F);
        for (const auto& running : sizes) {
            ASSERT_TRUE(p.block.SetInt("algo", running.algorithm));
            ASSERT_TRUE(p.block.Execute());
            EXPECT_TRUE(p.block.Renewed(kOutput));
            EXPECT_EQ(output.GetWidth(), running.width) << running.algorithm;
            EXPECT_EQ(output.GetHeight(), running.height) << running.algorithm;
        }
        p.block.Finish();
    }
}

// The valid items beside OpenCV's TM_SQDIFF_NORMED and TM_CCORR_NORMED, on
// 8-bit and float images of one and three channels (OpenCV sums the
// channels into one map; the block gives one map per channel, so the
// colour case compares each channel alone).
TEST(ProximityBlock, ItsValidMapsAreOpenCVsNormalisedTemplateMatching)
{
    const struct {
        std::int32_t algorithm;
        int method;
    } methods[] = {{2, cv::TM_SQDIFF_NORMED}, {5, cv::TM_CCORR_NORMED}};
    for (const std::int32_t pixelModel : {PIXEL_MODEL_8U, PIXEL_MODEL_32F})
        for (const std::int32_t colorModel : {COLOR_MODEL_BW, COLOR_MODEL_RGB})
            for (const auto& m : methods) {
                SCOPED_TRACE(::testing::Message() << pixelModel << " " << colorModel << " " << m.algorithm);
                Proximity p;
                ASSERT_TRUE(p.block.SetInt("algo", m.algorithm));
                IImage& input = p.Feed(kInput, {colorModel, pixelModel, 64, 48});
                IImage& pattern = p.Feed(kTemplate, {colorModel, pixelModel, 9, 7});
                Noise(input, 3);
                Noise(pattern, 4);
                ASSERT_TRUE(p.block.Start());
                ASSERT_TRUE(p.block.Execute());
                IImage& output = p.OutputImage(kOutput);
                ASSERT_EQ(output.GetWidth(), 56);
                ASSERT_EQ(output.GetHeight(), 42);
                const int channels = input.GetChannelCount();
                for (int k = 0; k < channels; ++k) {
                    cv::Mat image(48, 64, CV_32F), templ(7, 9, CV_32F), result;
                    for (int r = 0; r < 48; ++r)
                        for (int c = 0; c < 64; ++c)
                            image.at<float>(r, c) = static_cast<float>(Sample(input, r, c, k));
                    for (int r = 0; r < 7; ++r)
                        for (int c = 0; c < 9; ++c)
                            templ.at<float>(r, c) = static_cast<float>(Sample(pattern, r, c, k));
                    cv::matchTemplate(image, templ, result, m.method);
                    double worst = 0;
                    for (int r = 0; r < 42; ++r)
                        for (int c = 0; c < 56; ++c)
                            worst = std::max(worst, std::abs(Sample(output, r, c, k) - result.at<float>(r, c)));
                    EXPECT_LT(worst, 1e-4) << "channel " << k;
                }
            }
}

// The "Level" items are not computed: refused at Init for 8-bit images; on
// float images, and for 8-bit images when chosen while running (with one
// warning), the output is left as it was and not stamped.
TEST(ProximityBlock, TheLevelItemsAreRefusedForEightBitImagesAndNeverStampAnUnchangedOutput)
{
    for (std::int32_t algorithm = 6; algorithm < 9; ++algorithm) {
        SCOPED_TRACE(algorithm);
        Proximity p;
        ASSERT_TRUE(p.block.SetInt("algo", algorithm));
        p.Feed(kInput, {COLOR_MODEL_BW, PIXEL_MODEL_8U, 32, 24});
        p.Feed(kTemplate, {COLOR_MODEL_BW, PIXEL_MODEL_8U, 4, 4});
        EXPECT_FALSE(p.block.Start());
        EXPECT_TRUE(p.Has("3: The \"Level\" algorithms are not available for 8-bit images\n"));
    }
    for (const std::int32_t pixelModel : {PIXEL_MODEL_32F, PIXEL_MODEL_8U}) {
        SCOPED_TRACE(pixelModel);
        Proximity p;
        Noise(p.Feed(kInput, {COLOR_MODEL_BW, pixelModel, 32, 24}), 5);
        Noise(p.Feed(kTemplate, {COLOR_MODEL_BW, pixelModel, 4, 4}), 6);
        ASSERT_TRUE(p.block.Start());
        ASSERT_TRUE(p.block.Execute());
        EXPECT_TRUE(p.block.Renewed(kOutput));
        for (std::int32_t algorithm = 6; algorithm < 9; ++algorithm) {
            ASSERT_TRUE(p.block.SetInt("algo", algorithm));
            for (int i = 0; i < 2; ++i) {
                EXPECT_TRUE(p.block.Execute());
                EXPECT_FALSE(p.block.Renewed(kOutput)) << algorithm;
            }
        }
        const auto warnings = std::count(p.block.messages.begin(), p.block.messages.end(),
                                         "2: The \"Level\" algorithms are not available for 8-bit images\n");
        EXPECT_EQ(warnings, pixelModel == PIXEL_MODEL_8U ? 3 : 0);
        p.block.Finish();
    }
}

TEST(ProximityBlock, InitRefusesFormatsItCannotMatch)
{
    const struct {
        Format input, pattern;
        const char* message;
    } cases[] = {
        {{COLOR_MODEL_YUYV, PIXEL_MODEL_8U, 16, 16}, {COLOR_MODEL_YUYV, PIXEL_MODEL_8U, 4, 4}, "3: Color Model not supported\n"},
        {{COLOR_MODEL_RGBA, PIXEL_MODEL_8U, 16, 16}, {COLOR_MODEL_RGBA, PIXEL_MODEL_8U, 4, 4}, "3: Color Model not supported\n"},
        {{COLOR_MODEL_BW, PIXEL_MODEL_16U, 16, 16}, {COLOR_MODEL_BW, PIXEL_MODEL_16U, 4, 4}, "3: Pixel Model not supported\n"},
        {{COLOR_MODEL_RGB, PIXEL_MODEL_8U, 16, 16}, {COLOR_MODEL_BW, PIXEL_MODEL_8U, 4, 4},
         "3: The template's color model differs from the input's\n"},
        {{COLOR_MODEL_BW, PIXEL_MODEL_8U, 16, 16}, {COLOR_MODEL_BW, PIXEL_MODEL_32F, 4, 4},
         "3: The template's pixel model differs from the input's\n"},
        {{COLOR_MODEL_BW, PIXEL_MODEL_8U, 16, 16}, {COLOR_MODEL_BW, PIXEL_MODEL_8U, 20, 4},
         "3: The template is larger than the image\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        Proximity p;
        ASSERT_TRUE(p.block.SetInt("algo", 2));
        p.Feed(kInput, c.input);
        p.Feed(kTemplate, c.pattern);
        EXPECT_FALSE(p.block.Start());
        EXPECT_TRUE(p.Has(c.message)) << ::testing::PrintToString(p.block.messages);
    }
}

}  // namespace proximity_block_test
