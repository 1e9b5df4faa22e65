// Foreground_Detection made by the kernel from the module: the formats of
// its mask and background, the parameter sets of the two models and their
// swap, run-time changes taken at the next start, the refused inputs and
// frames, a model that cannot be made, and both models on a sequence made
// here: a still, noisy background crossed by a bright square.
#include <gtest/gtest.h>

#include <opencv2/core.hpp>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "catalogs/imaging/channels/testing/channel_images.h"
#include "qev/IScalarDatatypes.h"
#include "sdk/testing/run_state.h"

namespace foreground_detection_test {

using namespace Qev;
using namespace Qev::testing;

constexpr const char* kInput = "input_image";
constexpr const char* kMask = "output_image";
constexpr const char* kBackground = "bg_image";

// The block's own parameters (the kernel's standard ones left out), in order.
std::vector<std::string> ParameterIds(IBlock* block)
{
    std::vector<std::string> ids;
    auto* parameters = Pins(block).GetParameters();
    for (std::int32_t i = 0; i < parameters->GetCount(); ++i) {
        const std::string id = parameters->GetAt(i)->GetID();
        if (id.find("::") == std::string::npos)
            ids.push_back(id);
    }
    return ids;
}

double DoubleOf(IBlock* block, const char* id)
{
    return dynamic_cast<IDouble&>(*Pins(block).GetParameters()->GetItem(id)->GetDatatype()).GetValue();
}

const std::vector<std::string> kHistogramSet = {"method",    "value_quant", "change_quant", "value_use", "value_all",
                                                "change_use", "change_all", "UpdBGProp",    "UpdBGRef",  "Frame",
                                                "Detection",  "distortion", "shadow"};
const std::vector<std::string> kGaussianSet = {"method", "Gauss",     "Prior",      "UpdBGProp", "Window",
                                               "Frame",  "Detection", "distortion", "shadow"};

TEST(ForegroundDetectionParameters, ChangingTheModelSwapsTheSetsAtTheirDefaults)
{
    DrivenBlock block("Foreground_Detection");
    EXPECT_EQ(ParameterIds(block.Block()), kHistogramSet);
    EXPECT_EQ(block.GetInt("value_quant"), 8);
    EXPECT_EQ(block.GetInt("value_use"), 10);
    ASSERT_TRUE(block.SetInt("value_quant", 5));
    ASSERT_TRUE(block.SetDouble("UpdBGProp", 0.25));
    ASSERT_TRUE(block.SetInt("method", 1));
    EXPECT_EQ(ParameterIds(block.Block()), kGaussianSet);
    EXPECT_EQ(block.GetInt("Gauss"), 4);
    EXPECT_EQ(block.GetInt("Window"), 100);
    EXPECT_EQ(DoubleOf(block.Block(), "Prior"), 0.5);
    EXPECT_EQ(DoubleOf(block.Block(), "UpdBGProp"), 0.5);
    ASSERT_TRUE(block.SetInt("method", 0));
    EXPECT_EQ(ParameterIds(block.Block()), kHistogramSet);
    EXPECT_EQ(block.GetInt("value_quant"), 8);
    EXPECT_EQ(block.signatureChanges, 2);
    // The domains: quantisation of at least 2 levels, rates up to one half.
    EXPECT_FALSE(block.SetInt("value_quant", 1));
    EXPECT_FALSE(block.SetDouble("UpdBGProp", 0.6));
}

// ---- Formats and refusals ----------------------------------------------------------------------

struct FormatCase {
    const char* name;
    std::int32_t method;
    std::int32_t colorModel;
    std::int32_t maskModel;
};
void PrintTo(const FormatCase& c, std::ostream* out) { *out << c.name; }

class ForegroundDetectionFormat : public ::testing::TestWithParam<FormatCase> {};

TEST_P(ForegroundDetectionFormat, TheMaskIsOneChannelAndTheBackgroundTheInputsFormat)
{
    const FormatCase& c = GetParam();
    DrivenBlock block("Foreground_Detection");
    ASSERT_TRUE(block.SetInt("method", c.method));
    IDatatype* input = block.Feed(kInput, "image", "base");
    input->Init(ImageInfo(c.colorModel, PIXEL_MODEL_8U, 32, 24).get());
    MatOf(input).setTo(cv::Scalar::all(90));
    ASSERT_TRUE(block.Start());
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(block.Execute());
    IImage& mask = Image(block.Output(kMask));
    IImage& background = Image(block.Output(kBackground));
    EXPECT_EQ(mask.GetColorModel(), c.maskModel);
    EXPECT_EQ(mask.GetChannelCount(), 1);
    EXPECT_EQ(background.GetColorModel(), c.colorModel);
    EXPECT_EQ(mask.GetWidth(), 32);
    EXPECT_EQ(background.GetHeight(), 24);
    // A still frame: nothing moves, the mask is empty, the background is the frame.
    EXPECT_EQ(cv::countNonZero(MatOf(block.Output(kMask))), 0);
    EXPECT_TRUE(SameSamples(MatOf(block.Output(kBackground)), MatOf(input)));
    // Nothing posted on success, with an empty mask too.
    EXPECT_TRUE(block.messages.empty()) << block.messages.front();
}

INSTANTIATE_TEST_SUITE_P(Models, ForegroundDetectionFormat,
                         ::testing::Values(FormatCase{"HistogramBw", 0, COLOR_MODEL_BW, COLOR_MODEL_BW},
                                           FormatCase{"HistogramBgr", 0, COLOR_MODEL_BGR, COLOR_MODEL_BW},
                                           FormatCase{"GaussianBw", 1, COLOR_MODEL_BW, COLOR_MODEL_BW},
                                           FormatCase{"GaussianRgb", 1, COLOR_MODEL_RGB, COLOR_MODEL_BW}),
                         [](const auto& info) { return std::string(info.param.name); });

struct RefusedCase {
    const char* name;
    std::int32_t colorModel;
    std::int32_t pixelModel;
    const char* message;
};
void PrintTo(const RefusedCase& c, std::ostream* out) { *out << c.name; }

class ForegroundDetectionRefusal : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(ForegroundDetectionRefusal, InitFailsWithItsError)
{
    const RefusedCase& c = GetParam();
    DrivenBlock block("Foreground_Detection");
    block.Feed(kInput, "image", "base")->Init(ImageInfo(c.colorModel, c.pixelModel, 16, 8).get());
    EXPECT_FALSE(block.Start());
    ASSERT_FALSE(block.messages.empty());
    EXPECT_EQ(block.messages.front(), std::string("3: ") + c.message);
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, ForegroundDetectionRefusal,
    ::testing::Values(RefusedCase{"SixteenBits", COLOR_MODEL_BW, PIXEL_MODEL_16U,
                                  "The block works on images of 8 bits unsigned with one or three channels only: the "
                                  "input has 1 channels of 16 bits\n"},
                      RefusedCase{"FourChannels", COLOR_MODEL_BGRA, PIXEL_MODEL_8U,
                                  "The block works on images of 8 bits unsigned with one or three channels only: the "
                                  "input has 4 channels of 8 bits\n"},
                      RefusedCase{"TwoChannels", COLOR_MODEL_UYVY, PIXEL_MODEL_8U,
                                  "The block works on images of 8 bits unsigned with one or three channels only: the "
                                  "input has 2 channels of 8 bits\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ForegroundDetectionRefusal, AFrameOfAnotherSizeIsNotGivenToTheModel)
{
    DrivenBlock block("Foreground_Detection");
    IDatatype* input = block.Feed(kInput, "image", "base");
    input->Init(ImageInfo(COLOR_MODEL_BW, PIXEL_MODEL_8U, 16, 8).get());
    MatOf(input).setTo(50);
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    const cv::Mat background = MatOf(block.Output(kBackground)).clone();
    input->Done();
    input->Init(ImageInfo(COLOR_MODEL_BW, PIXEL_MODEL_8U, 64, 48).get());
    MatOf(input).setTo(200);
    EXPECT_FALSE(block.Execute());
    EXPECT_TRUE(SameSamples(MatOf(block.Output(kBackground)), background));
    ASSERT_FALSE(block.messages.empty());
    EXPECT_EQ(block.messages.front(),
              "2: The input image is 64 x 48 pixels with rows of 64 bytes instead of 16 x 8 with rows of 64 bytes as "
              "at the start: the frame is ignored\n");
}

// A Gaussian model of no components cannot be made: Init fails after its
// error, and the run never reaches a missing model. The components changed
// while the patch runs are taken at the next start only.
TEST(ForegroundDetectionRun, ChangesWhileRunningTakeEffectAtTheNextStart)
{
    DrivenBlock block("Foreground_Detection");
    ASSERT_TRUE(block.SetInt("method", 1));
    IDatatype* input = block.Feed(kInput, "image", "base");
    input->Init(ImageInfo(COLOR_MODEL_BW, PIXEL_MODEL_8U, 16, 8).get());
    MatOf(input).setTo(50);
    ASSERT_TRUE(block.Start());
    SetRunning(block, true);
    ASSERT_TRUE(block.SetInt("Gauss", 0));
    ASSERT_TRUE(block.SetInt("Window", 0));
    EXPECT_FALSE(block.SetInt("Frame", 3));  // design time only
    ASSERT_TRUE(block.Execute());
    EXPECT_TRUE(block.messages.empty()) << block.messages.front();
    SetRunning(block, false);
    block.Finish();
    EXPECT_FALSE(block.Start());
    ASSERT_FALSE(block.messages.empty());
    EXPECT_EQ(block.messages.front().rfind("3: The foreground model could not be created (status ", 0), 0u)
        << block.messages.front();
    EXPECT_FALSE(block.Execute());
}

// ---- A moving square -----------------------------------------------------------------------------

constexpr int kWidth = 160;
constexpr int kHeight = 120;
constexpr int kWarmUp = 40;
constexpr int kMoving = 20;
constexpr int kSide = 24;
constexpr int kStep = 4;  // pixels a frame

cv::Rect SquareAt(int frame) { return {8 + kStep * frame, 48, kSide, kSide}; }

// Background 100 with uniform noise of +-4 in every sample; the square 220.
void MakeFrame(cv::Mat& frame, cv::RNG& random, const cv::Rect* square)
{
    cv::Mat noise(frame.size(), frame.type());
    random.fill(noise, cv::RNG::UNIFORM, 96, 105);
    noise.copyTo(frame);
    if (square)
        frame(*square) += cv::Scalar::all(120);
}

struct SequenceCase {
    const char* name;
    std::int32_t method;
    std::int32_t colorModel;
};
void PrintTo(const SequenceCase& c, std::ostream* out) { *out << c.name; }

class ForegroundDetectionSequence : public ::testing::TestWithParam<SequenceCase> {};

// After the warm-up, nothing outside the square (grown by one pixel) is
// foreground, and the mask covers at least 90 % of the square.
TEST_P(ForegroundDetectionSequence, TheMaskIsTheMovingSquare)
{
    constexpr double kCovered = 0.9;
    const SequenceCase& c = GetParam();
    DrivenBlock block("Foreground_Detection");
    ASSERT_TRUE(block.SetInt("method", c.method));
    if (c.method == 0) {
        // Rates that keep a pixel foreground for the frames the square covers it.
        ASSERT_TRUE(block.SetDouble("UpdBGProp", 0.1));
        ASSERT_TRUE(block.SetDouble("UpdBGRef", 0.1));
    }
    IDatatype* input = block.Feed(kInput, "image", "base");
    input->Init(ImageInfo(c.colorModel, PIXEL_MODEL_8U, kWidth, kHeight).get());
    cv::Mat frame = MatOf(input);
    cv::RNG random(113);
    MakeFrame(frame, random, nullptr);
    ASSERT_TRUE(block.Start());
    for (int i = 0; i < kWarmUp; ++i) {
        MakeFrame(frame, random, nullptr);
        ASSERT_TRUE(block.Execute());
    }
    EXPECT_EQ(cv::countNonZero(MatOf(block.Output(kMask))), 0) << "after the warm-up";
    double leastCovered = 1.0;
    int strayPixels = 0;
    for (int i = 0; i < kMoving; ++i) {
        const cv::Rect square = SquareAt(i);
        MakeFrame(frame, random, &square);
        ASSERT_TRUE(block.Execute());
        cv::Mat mask = MatOf(block.Output(kMask)).clone();
        const double covered = cv::countNonZero(mask(square)) / double(square.area());
        leastCovered = std::min(leastCovered, covered);
        const cv::Rect grown(square.x - 1, square.y - 1, square.width + 2, square.height + 2);
        mask(grown).setTo(0);
        strayPixels += cv::countNonZero(mask);
    }
    EXPECT_EQ(strayPixels, 0) << c.name;
    EXPECT_GE(leastCovered, kCovered) << c.name;
    EXPECT_TRUE(block.messages.empty()) << block.messages.front();
}

INSTANTIATE_TEST_SUITE_P(Models, ForegroundDetectionSequence,
                         ::testing::Values(SequenceCase{"HistogramBw", 0, COLOR_MODEL_BW},
                                           SequenceCase{"HistogramBgr", 0, COLOR_MODEL_BGR},
                                           SequenceCase{"GaussianBw", 1, COLOR_MODEL_BW},
                                           SequenceCase{"GaussianBgr", 1, COLOR_MODEL_BGR}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace foreground_detection_test
