// The channel blocks made by the kernel from the module: Extract Channel and
// Compose Channels against OpenCV's extractChannel and merge on every pixel
// model, the alpha input that the colour model brings and takes away, the
// older stored signature, and Set Alpha Channel's alpha, inversion, scaling
// and refusals.
#include <gtest/gtest.h>

#include <opencv2/core.hpp>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "catalogs/imaging/channels/testing/channel_images.h"
#include "common/files/test_folder.h"
#include "qev/IPatch.h"
#include "qev/IScalarDatatypes.h"

namespace channels_test {

using namespace Qev;
using namespace Qev::testing;
using tqc::testing::TestFolder;

constexpr const char* kInput = "input_video_stream";
constexpr const char* kOutput = "output_video_stream";

bool HasInput(IBlock* block, const char* id) { return Pins(block).GetInputs()->Contains(id); }

// ---- Extract Channel ---------------------------------------------------------------------

struct ExtractCase {
    const char* name;
    std::int32_t colorModel;
    std::int32_t pixelModel;
    std::int32_t index;
    int channel;  // the one OpenCV extracts
};
void PrintTo(const ExtractCase& c, std::ostream* out) { *out << c.name; }


class ExtractChannel : public ::testing::TestWithParam<ExtractCase> {};

TEST_P(ExtractChannel, GivesTheChannelThatOpenCvExtracts)
{
    const ExtractCase& c = GetParam();
    DrivenBlock block("image_extract_channel");
    IDatatype* input = block.Feed(kInput, "image", "base");
    InitRandom(input, c.colorModel, c.pixelModel, 37, 23, 11);
    ASSERT_TRUE(block.SetInt("index", c.index));
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    EXPECT_TRUE(block.Renewed(kOutput));
    IImage& output = Image(block.Output(kOutput));
    EXPECT_EQ(output.GetColorModel(), COLOR_MODEL_BW);
    EXPECT_EQ(output.GetPixelModel(), c.pixelModel);
    cv::Mat expected;
    cv::extractChannel(MatOf(input), expected, c.channel);
    EXPECT_TRUE(SameSamples(MatOf(block.Output(kOutput)), expected));
    EXPECT_TRUE(block.messages.empty()) << block.messages.front();
}

INSTANTIATE_TEST_SUITE_P(
    Models, ExtractChannel,
    ::testing::Values(ExtractCase{"RgbIndex2IsBlue", COLOR_MODEL_RGB, PIXEL_MODEL_8U, 2, 2},
                      ExtractCase{"BgrIndex2IsRed", COLOR_MODEL_BGR, PIXEL_MODEL_8U, 2, 2},
                      ExtractCase{"BgrIndex0", COLOR_MODEL_BGR, PIXEL_MODEL_8U, 0, 0},
                      ExtractCase{"Index3OfThreeChannelsIsTheLast", COLOR_MODEL_YUV, PIXEL_MODEL_8U, 3, 2},
                      ExtractCase{"BwIsCopiedWhateverTheIndex", COLOR_MODEL_BW, PIXEL_MODEL_8U, 3, 0},
                      ExtractCase{"RgbaAlpha", COLOR_MODEL_RGBA, PIXEL_MODEL_8U, 3, 3},
                      ExtractCase{"Bgr16Unsigned", COLOR_MODEL_BGR, PIXEL_MODEL_16U, 1, 1},
                      ExtractCase{"Hsv16Signed", COLOR_MODEL_HSV, PIXEL_MODEL_16S, 2, 2},
                      ExtractCase{"BgraFloat", COLOR_MODEL_BGRA, PIXEL_MODEL_32F, 1, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ExtractChannelRoi, TheInputsRegionIsSetOnTheOutputBeforeTheCopy)
{
    DrivenBlock block("image_extract_channel");
    IDatatype* input = block.Feed(kInput, "image", "base");
    InitRandom(input, COLOR_MODEL_BGR, PIXEL_MODEL_8U, 40, 30, 3);
    ASSERT_TRUE(block.SetInt("index", 1));
    ASSERT_TRUE(block.Start());
    Image(input).SetRoi({10, 5, 20, 8});
    cv::Mat before = MatOf(block.Output(kOutput)).clone();
    ASSERT_TRUE(block.Execute());
    ROI_2D_INT roi{};
    Image(block.Output(kOutput)).GetRoi(&roi);
    EXPECT_EQ(roi.x, 10);
    EXPECT_EQ(roi.y, 5);
    EXPECT_EQ(roi.width, 20);
    EXPECT_EQ(roi.height, 8);
    cv::Mat expected;
    cv::extractChannel(MatOf(input), expected, 1);
    const cv::Rect rect(10, 5, 20, 8);
    cv::Mat output = MatOf(block.Output(kOutput));
    EXPECT_TRUE(SameSamples(output(rect), expected(rect)));
    // Outside the region the output keeps what it had.
    output(rect).setTo(0);
    before(rect).setTo(0);
    EXPECT_TRUE(SameSamples(output, before));
}

TEST(ExtractChannelSignature, IndexIsZeroAndBoundedByThree)
{
    DrivenBlock block("image_extract_channel");
    EXPECT_EQ(block.GetInt("index"), 0);
    EXPECT_FALSE(block.SetInt("index", 4));
    EXPECT_FALSE(block.SetInt("index", -1));
    EXPECT_TRUE(block.SetInt("index", 3));
}

// ---- Compose Channels --------------------------------------------------------------------

struct ComposeCase {
    const char* name;
    std::int32_t value;  // of color_model
    std::int32_t colorModel;
    std::int32_t pixelModel;
};
void PrintTo(const ComposeCase& c, std::ostream* out) { *out << c.name; }


class ComposeChannels : public ::testing::TestWithParam<ComposeCase> {};

// Input k becomes channel k - 1, in the model's own order: OpenCV's merge of
// the inputs in input order.
TEST_P(ComposeChannels, GivesTheImageThatOpenCvMerges)
{
    const ComposeCase& c = GetParam();
    DrivenBlock block("image_compose_channels");
    ASSERT_TRUE(block.SetInt("color_model", c.value));
    const int count = IsColorModelAlphaLast(c.colorModel) ? 4 : 3;
    std::vector<cv::Mat> planes;
    for (int k = 0; k < count; ++k) {
        const std::string id = std::string(kInput) + "_" + std::to_string(k + 1);
        IDatatype* input = block.Feed(id.c_str(), "image", "base");
        InitRandom(input, COLOR_MODEL_BW, c.pixelModel, 29, 17, 100 + static_cast<unsigned>(k));
        planes.push_back(MatOf(input));
    }
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    EXPECT_TRUE(block.Renewed(kOutput));
    IImage& output = Image(block.Output(kOutput));
    EXPECT_EQ(output.GetColorModel(), c.colorModel);
    EXPECT_EQ(output.GetPixelModel(), c.pixelModel);
    cv::Mat expected;
    cv::merge(planes, expected);
    EXPECT_TRUE(SameSamples(MatOf(block.Output(kOutput)), expected));
    EXPECT_TRUE(block.messages.empty()) << block.messages.front();
}

INSTANTIATE_TEST_SUITE_P(Models, ComposeChannels,
                         ::testing::Values(ComposeCase{"Rgb", 0, COLOR_MODEL_RGB, PIXEL_MODEL_8U},
                                           ComposeCase{"Bgr", 1, COLOR_MODEL_BGR, PIXEL_MODEL_8U},
                                           ComposeCase{"Yuv16Unsigned", 2, COLOR_MODEL_YUV, PIXEL_MODEL_16U},
                                           ComposeCase{"HsvFloat", 3, COLOR_MODEL_HSV, PIXEL_MODEL_32F},
                                           ComposeCase{"Rgba", 4, COLOR_MODEL_RGBA, PIXEL_MODEL_8U},
                                           ComposeCase{"Bgra16Signed", 5, COLOR_MODEL_BGRA, PIXEL_MODEL_16S},
                                           ComposeCase{"Yuva", 6, COLOR_MODEL_YUVA, PIXEL_MODEL_8U},
                                           ComposeCase{"HsvaFloat", 7, COLOR_MODEL_HSVA, PIXEL_MODEL_32F}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ComposeChannelsSignature, ANewBlockComposesBgrAndTheAlphaModelsBringAFourthInput)
{
    DrivenBlock block("image_compose_channels");
    IBlock* b = block.Block();
    EXPECT_EQ(block.GetInt("color_model"), 1);
    EXPECT_EQ(Pins(b).GetInputs()->GetCount(), 3);
    EXPECT_FALSE(HasInput(b, "input_video_stream_4"));
    const int before = block.signatureChanges;
    ASSERT_TRUE(block.SetInt("color_model", 4));  // RGBA
    EXPECT_TRUE(HasInput(b, "input_video_stream_4"));
    EXPECT_STREQ(Pins(b).GetInputs()->GetItem("input_video_stream_4")->GetName(), "Alpha channel");
    ASSERT_TRUE(block.SetInt("color_model", 3));  // HSV
    EXPECT_FALSE(HasInput(b, "input_video_stream_4"));
    EXPECT_EQ(block.signatureChanges, before + 2);
    EXPECT_FALSE(block.SetInt("color_model", 8));
}

// The output takes input 1's size; inputs of another size or pixel model
// than the output are refused by the image, posted at level 0.
TEST(ComposeChannelsSignature, AnInputThatDoesNotFitTheOutputIsPostedAtLevelZero)
{
    DrivenBlock block("image_compose_channels");
    InitRandom(block.Feed("input_video_stream_1", "image", "base"), COLOR_MODEL_BW, PIXEL_MODEL_8U, 8, 8, 1);
    InitRandom(block.Feed("input_video_stream_2", "image", "base"), COLOR_MODEL_BW, PIXEL_MODEL_16U, 8, 8, 2);
    InitRandom(block.Feed("input_video_stream_3", "image", "base"), COLOR_MODEL_BW, PIXEL_MODEL_8U, 8, 8, 3);
    ASSERT_TRUE(block.Start());
    EXPECT_TRUE(block.Execute());
    ASSERT_FALSE(block.messages.empty());
    EXPECT_EQ(block.messages.front().substr(0, 3), "0: ");
}

TEST(ComposeChannelsSignature, AStoredBlockWithHasAlphaLoadsWithTheAlphaModel)
{
    const TestFolder folder;
    struct Case {
        std::int32_t colorModel;
        bool hasAlpha;
        std::int32_t expected;
    };
    int file = 0;
    for (const Case& c : {Case{0, true, 4}, Case{1, true, 5}, Case{3, true, 7}, Case{2, false, 2}}) {
        SCOPED_TRACE(c.colorModel);
        RunningPatch patch;
        IBlock* compose = patch.Add("base", "image_compose_channels", "compose");
        ASSERT_TRUE(SetInt(compose, "color_model", c.colorModel));
        IParameterPinSignature* hasAlpha =
            Pins(compose).AddParameterEx("has_alpha", "has_alpha", "", "kernel", "bool", "", "", nullptr, 0);
        dynamic_cast<IBool&>(*hasAlpha->GetDatatype()).SetValue(c.hasAlpha);
        Held<IPatch> loaded = SavedAndLoaded(patch.Patch(), folder / ("compose" + std::to_string(++file) + ".qevx"));
        IBlock* block = Labelled(*loaded.get(), "compose");
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(ParameterInt(block, "color_model"), c.expected);
        EXPECT_FALSE(Pins(block).GetParameters()->Contains("has_alpha"));
        EXPECT_EQ(HasInput(block, "input_video_stream_4"), c.expected >= 4);
    }
}

// ---- Set Alpha Channel -------------------------------------------------------------------

// The block with an image of the model and an alpha image of 8-bit samples.
struct AlphaRun {
    AlphaRun(std::int32_t colorModel, std::int32_t alphaModel = COLOR_MODEL_BW, std::int32_t alphaWidth = 16)
    {
        input = block.Feed("InputImage", "image", "base");
        InitRandom(input, colorModel, PIXEL_MODEL_8U, 16, 8, 5);
        alpha = block.Feed("InputAlphaChannel", "image", "base");
        InitRandom(alpha, alphaModel, PIXEL_MODEL_8U, alphaWidth, 8, 6);
    }
    IImage& Output() const { return Image(block.Output("OutputImage")); }

    DrivenBlock block{"ImageAddAlpha"};
    IDatatype* input = nullptr;
    IDatatype* alpha = nullptr;
};

cv::Mat ColourOf(const cv::Mat& image)
{
    cv::Mat colour(image.size(), CV_MAKETYPE(image.depth(), 3));
    const int order[] = {0, 0, 1, 1, 2, 2};
    cv::mixChannels(&image, 1, &colour, 1, order, 3);
    return colour;
}

TEST(SetAlphaChannel, RgbAndBwGiveRgbaWhoseAlphaIsTheBwImage)
{
    for (const auto& [model, withAlpha] : {std::pair{COLOR_MODEL_RGB, COLOR_MODEL_RGBA},
                                           std::pair{COLOR_MODEL_BGR, COLOR_MODEL_BGRA},
                                           std::pair{COLOR_MODEL_YUV, COLOR_MODEL_YUVA},
                                           std::pair{COLOR_MODEL_HSV, COLOR_MODEL_HSVA}}) {
        SCOPED_TRACE(model);
        AlphaRun run(model);
        const cv::Mat colour = MatOf(run.input).clone();
        const cv::Mat alpha = MatOf(run.alpha).clone();
        ASSERT_TRUE(run.block.Start());
        ASSERT_TRUE(run.block.Execute());
        EXPECT_TRUE(run.block.Renewed("OutputImage"));
        EXPECT_EQ(run.Output().GetColorModel(), withAlpha);
        cv::Mat expected;
        cv::merge(std::vector<cv::Mat>{colour, alpha}, expected);
        EXPECT_TRUE(SameSamples(MatOf(run.block.Output("OutputImage")), expected));
        EXPECT_TRUE(run.block.messages.empty()) << run.block.messages.front();
    }
}

TEST(SetAlphaChannel, InvertedAlphaOfZeroIs255)
{
    AlphaRun run(COLOR_MODEL_RGB);
    MatOf(run.alpha).setTo(0);
    MatOf(run.alpha).at<std::uint8_t>(3, 4) = 200;
    ASSERT_TRUE(run.block.SetBool("AlphaInvert", true));
    ASSERT_TRUE(run.block.Start());
    ASSERT_TRUE(run.block.Execute());
    cv::Mat alpha;
    cv::extractChannel(MatOf(run.block.Output("OutputImage")), alpha, 3);
    EXPECT_EQ(alpha.at<std::uint8_t>(0, 0), 255);
    EXPECT_EQ(alpha.at<std::uint8_t>(3, 4), 55);
    EXPECT_EQ(cv::countNonZero(alpha != 255), 1);
}

TEST(SetAlphaChannel, ScaledByHalfAlpha200Is100AndTheScaleComesBackAfterSwitching)
{
    AlphaRun run(COLOR_MODEL_BGR);
    IBlock* b = run.block.Block();
    EXPECT_FALSE(Pins(b).GetParameters()->Contains("AlphaScaleValue"));
    ASSERT_TRUE(run.block.SetBool("AlphaScale", true));
    ASSERT_TRUE(Pins(b).GetParameters()->Contains("AlphaScaleValue"));
    EXPECT_EQ(dynamic_cast<IDouble&>(*Pins(b).GetParameters()->GetItem("AlphaScaleValue")->GetDatatype()).GetValue(),
              1.0);
    ASSERT_TRUE(run.block.SetDouble("AlphaScaleValue", 0.5));
    ASSERT_TRUE(run.block.SetBool("AlphaScale", false));
    EXPECT_FALSE(Pins(b).GetParameters()->Contains("AlphaScaleValue"));
    ASSERT_TRUE(run.block.SetBool("AlphaScale", true));
    ASSERT_TRUE(Pins(b).GetParameters()->Contains("AlphaScaleValue"));
    EXPECT_EQ(dynamic_cast<IDouble&>(*Pins(b).GetParameters()->GetItem("AlphaScaleValue")->GetDatatype()).GetValue(),
              0.5);
    MatOf(run.alpha).setTo(200);
    ASSERT_TRUE(run.block.Start());
    ASSERT_TRUE(run.block.Execute());
    cv::Mat alpha;
    cv::extractChannel(MatOf(run.block.Output("OutputImage")), alpha, 3);
    EXPECT_EQ(cv::countNonZero(alpha != 100), 0);
}

TEST(SetAlphaChannel, AnRgbaInputKeepsRgbaWithItsAlphaReplaced)
{
    AlphaRun run(COLOR_MODEL_RGBA);
    const cv::Mat colour = ColourOf(MatOf(run.input));
    const cv::Mat alpha = MatOf(run.alpha).clone();
    ASSERT_TRUE(run.block.Start());
    ASSERT_TRUE(run.block.Execute());
    EXPECT_EQ(run.Output().GetColorModel(), COLOR_MODEL_RGBA);
    cv::Mat expected;
    cv::merge(std::vector<cv::Mat>{colour, alpha}, expected);
    EXPECT_TRUE(SameSamples(MatOf(run.block.Output("OutputImage")), expected));
}

TEST(SetAlphaChannel, ABwInputHasNoModelWithAlphaAndIsRefusedAtInitInWords)
{
    AlphaRun run(COLOR_MODEL_BW);
    EXPECT_FALSE(run.block.Start());
    ASSERT_FALSE(run.block.messages.empty());
    EXPECT_EQ(run.block.messages.front(),
              "3: The BW image has no model with alpha: colour images (RGB, BGR, YUV, HSV) take an alpha channel");
}

TEST(SetAlphaChannel, AnAlphaImageOfAnotherSizeOrModelIsRefusedByCheck)
{
    {
        AlphaRun run(COLOR_MODEL_RGB, COLOR_MODEL_BW, 15);
        EXPECT_FALSE(run.block.Start());
        ASSERT_FALSE(run.block.messages.empty());
        EXPECT_EQ(run.block.messages.front(), "2: Input image and alpha channel have different size");
    }
    {
        AlphaRun run(COLOR_MODEL_RGB, COLOR_MODEL_RGB);
        EXPECT_FALSE(run.block.Start());
        ASSERT_FALSE(run.block.messages.empty());
        EXPECT_EQ(run.block.messages.front(), "2: The alpha channel image must use BW color space.");
    }
}

}  // namespace channels_test
