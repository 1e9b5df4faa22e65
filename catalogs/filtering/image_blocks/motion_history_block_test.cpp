// The motion history block made by the kernel and driven through its hooks:
// the frame and realtime histories of 8-bit, 16-bit and float silhouettes,
// the window integration, the quantity of motion and the inputs it refuses.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "catalogs/filtering/testing/image_blocks.h"
#include "qev/IScalarDatatypes.h"

namespace motion_history_block_test {

using namespace Qev;
using namespace Qev::filtering::testing;

constexpr const char* kInput = "input_video_stream";

// The block with both outputs linked.
struct History : LinkedBlock {
    History() : LinkedBlock("mhi", {{"output_mhi", "mhi", "input_video_stream"},
                                    {"output_motion", "arith_op", "input_1", "kernel"}})
    {
    }
    double Motion() { return dynamic_cast<IDouble&>(*block.Output("output_motion")).GetValue(); }
};

// Frames of four pixels: the silhouette pixels of each frame.
const std::vector<std::vector<int>> kFrames = {{0}, {1}, {}, {}, {}, {}, {}};
// The history after each frame with a frame history of 4: a pixel set at
// frame t keeps t until the timestamp exceeds t + 4.
const std::vector<std::vector<double>> kHistories = {
    {1, 0, 0, 0}, {1, 2, 0, 0}, {1, 2, 0, 0}, {1, 2, 0, 0}, {1, 2, 0, 0}, {0, 2, 0, 0}, {0, 0, 0, 0},
};
// The quantity of motion: the pixels in the history over the timestamp and
// the silhouette's area; 0 for an empty silhouette.
const std::vector<double> kMotion = {1.0, 1.0, 0, 0, 0, 0, 0};

TEST(MotionHistoryBlock, InFrameModeEachFrameIsATimestampFromOneAndAFrameHistoryOfFourClearsAfterIt)
{
    const struct {
        std::int32_t pixelModel;
        double on;
    } models[] = {{PIXEL_MODEL_8U, 255}, {PIXEL_MODEL_16U, 65535}, {PIXEL_MODEL_32F, 1.0}};
    for (const auto& model : models) {
        SCOPED_TRACE(model.pixelModel);
        History h;
        ASSERT_TRUE(h.block.SetBool("integration-mode", false));
        ASSERT_TRUE(h.block.SetBool("keep-colormodel", false));
        ASSERT_TRUE(h.block.SetBool("diff-mode", false));
        IImage& input = h.Feed(kInput, {COLOR_MODEL_BW, model.pixelModel, 4, 1});
        ASSERT_TRUE(h.block.Start());
        IImage& output = h.OutputImage("output_mhi");
        EXPECT_EQ(output.GetPixelModel(), PIXEL_MODEL_32F);
        for (std::size_t f = 0; f < kFrames.size(); ++f) {
            SCOPED_TRACE(f);
            for (int c = 0; c < 4; ++c)
                SetSample(input, 0, c, 0);
            for (int c : kFrames[f])
                SetSample(input, 0, c, model.on);
            Qev::testing::Renew(&input);
            ASSERT_TRUE(h.block.Execute());
            EXPECT_TRUE(h.block.Renewed("output_mhi"));
            // The output is the history over the timestamp f + 1.
            const double timestamp = static_cast<double>(f + 1);
            const std::vector<double> samples = Samples(output);
            for (int c = 0; c < 4; ++c)
                EXPECT_FLOAT_EQ(samples[static_cast<std::size_t>(c)] * timestamp, kHistories[f][static_cast<std::size_t>(c)])
                    << "pixel " << c;
            EXPECT_DOUBLE_EQ(h.Motion(), kMotion[f]);
            EXPECT_EQ(h.block.Output("output_motion")->GetCreationTime(), output.GetCreationTime());
        }
        h.block.Finish();
    }
}

// Kept in the input's float format, the output is the history itself.
TEST(MotionHistoryBlock, ItsFrameCounterStartsAgainAtOneOnEveryInit)
{
    History h;
    ASSERT_TRUE(h.block.SetBool("integration-mode", false));
    ASSERT_TRUE(h.block.SetBool("diff-mode", false));
    IImage& input = h.Feed(kInput, {COLOR_MODEL_BW, PIXEL_MODEL_32F, 2, 1});
    SetSample(input, 0, 0, 1.0);
    for (int run = 0; run < 2; ++run) {
        ASSERT_TRUE(h.block.Start());
        for (int f = 1; f <= 3; ++f) {
            Qev::testing::Renew(&input);
            ASSERT_TRUE(h.block.Execute());
            EXPECT_FLOAT_EQ(Sample(h.OutputImage("output_mhi"), 0, 0), static_cast<float>(f));
        }
        h.block.Finish();
    }
}

// Creation times of many hours of clock time: the timestamps count the
// milliseconds from the first frame, so a step of 1 ms is kept and the
// default history of 0.2 s clears a pixel 200 ms after it was last set.
TEST(MotionHistoryBlock, InRealtimeModeTimestampsCountMillisecondsFromTheFirstFrameAfterHoursOfClockTime)
{
    History h;
    ASSERT_TRUE(h.block.SetBool("integration-mode", false));
    ASSERT_TRUE(h.block.SetBool("diff-mode", false));
    ASSERT_TRUE(h.block.SetBool("realtime-mode", true));
    IImage& input = h.Feed(kInput, {COLOR_MODEL_BW, PIXEL_MODEL_32F, 3, 1});
    ASSERT_TRUE(h.block.Start());
    constexpr TIME kHours = 30LL * 3600 * 10'000'000;  // 30 hours in 100-ns ticks
    constexpr TIME kMillisecond = 10'000;
    const struct {
        TIME at;  // ms after the first frame
        int pixel;
        std::vector<double> history;
    } steps[] = {
        {0, 0, {1, 0, 0}},
        {1, 1, {1, 2, 0}},
        {150, 2, {1, 2, 151}},
        {201, -1, {0, 2, 151}},  // 200 ms after pixel 0 and a step more
        {202, -1, {0, 0, 151}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.at);
        for (int c = 0; c < 3; ++c)
            SetSample(input, 0, c, c == step.pixel ? 1.0 : 0.0);
        input.SetCreationTime(kHours + step.at * kMillisecond);
        ASSERT_TRUE(h.block.Execute());
        EXPECT_EQ(Samples(h.OutputImage("output_mhi")), step.history);
    }
    h.block.Finish();
}

// Window integration: the saturating sum of the last wnd-size silhouettes,
// less the current one in difference mode.
TEST(MotionHistoryBlock, InIntegrationModeItSumsTheLastSilhouettesOfTheWindow)
{
    const std::vector<std::vector<double>> frames = {{10, 200, 0}, {20, 200, 0}, {40, 0, 0}, {80, 0, 7}};
    const struct {
        std::int32_t window;
        bool difference;
        std::vector<std::vector<double>> outputs;
    } cases[] = {
        {3, false, {{10, 200, 0}, {30, 255, 0}, {70, 255, 0}, {140, 200, 7}}},
        {3, true, {{0, 0, 0}, {10, 55, 0}, {30, 255, 0}, {60, 200, 0}}},
        {1, false, frames},
        {0, false, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "window " << c.window << " difference " << c.difference);
        History h;
        ASSERT_TRUE(h.block.SetInt("wnd-size", c.window));
        ASSERT_TRUE(h.block.SetBool("diff-mode", c.difference));
        ASSERT_TRUE(h.block.SetBool("apply-median", false));
        IImage& input = h.Feed(kInput, {COLOR_MODEL_BW, PIXEL_MODEL_8U, 3, 1});
        ASSERT_TRUE(h.block.Start());
        EXPECT_EQ(h.OutputImage("output_mhi").GetPixelModel(), PIXEL_MODEL_8U);
        for (std::size_t f = 0; f < frames.size(); ++f) {
            SCOPED_TRACE(f);
            for (int x = 0; x < 3; ++x)
                SetSample(input, 0, x, frames[f][static_cast<std::size_t>(x)]);
            Qev::testing::Renew(&input);
            ASSERT_TRUE(h.block.Execute());
            EXPECT_EQ(Samples(h.OutputImage("output_mhi")), c.outputs[f]);
        }
        h.block.Finish();
    }
}

// With the default parameters but the timestamp history: a square of two
// pixels that steps one pixel a frame leaves its trail of the last four
// frames behind the current silhouette, one pixel more each frame, until the
// pixel of the first frame is cleared; the last silhouette is of one pixel.
TEST(MotionHistoryBlock, TheQuantityOfMotionIsTheShareOfRecentMotionOutsideTheSilhouette)
{
    History h;
    ASSERT_TRUE(h.block.SetBool("integration-mode", false));
    IImage& input = h.Feed(kInput, {COLOR_MODEL_BW, PIXEL_MODEL_8U, 8, 2});
    ASSERT_TRUE(h.block.Start());
    const double expected[] = {0.0, 0.5, 1.0, 1.5, 2.0, 4.0};
    for (int f = 0; f < 6; ++f) {
        SCOPED_TRACE(f);
        for (int r = 0; r < 2; ++r)
            for (int x = 0; x < 8; ++x)
                SetSample(input, r, x, (x == f || x == f + 1) && r == 0 ? 255 : 0);
        // The last frame: a square of one pixel only.
        if (f == 5)
            SetSample(input, 0, 6, 0);
        Qev::testing::Renew(&input);
        ASSERT_TRUE(h.block.Execute());
        EXPECT_DOUBLE_EQ(h.Motion(), expected[f]);
    }
    // An empty silhouette: 0.
    for (int x = 0; x < 8; ++x)
        SetSample(input, 0, x, 0);
    Qev::testing::Renew(&input);
    ASSERT_TRUE(h.block.Execute());
    EXPECT_DOUBLE_EQ(h.Motion(), 0.0);
    h.block.Finish();
}

// The default parameters: the window of four, less the current silhouette,
// median filtered 5 x 5. An 8 x 8 square that steps right one pixel a frame
// leaves a strip three pixels wide behind it after four frames; the median
// keeps the strip's middle rows, where the mask sees fifteen strip pixels of
// twenty-five, and drops its two top and two bottom rows.
TEST(MotionHistoryBlock, WithTheDefaultsTheTrailOfTheWindowIsMedianFiltered)
{
    History h;
    IImage& input = h.Feed(kInput, {COLOR_MODEL_BW, PIXEL_MODEL_8U, 16, 16});
    ASSERT_TRUE(h.block.Start());
    for (int f = 0; f < 4; ++f) {
        for (int r = 0; r < 16; ++r)
            for (int c = 0; c < 16; ++c)
                SetSample(input, r, c, r >= 4 && r < 12 && c >= 4 + f && c < 12 + f ? 255 : 0);
        Qev::testing::Renew(&input);
        ASSERT_TRUE(h.block.Execute());
    }
    const IImage& output = h.OutputImage("output_mhi");
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 16; ++c)
            EXPECT_EQ(Sample(output, r, c), r >= 6 && r < 10 && c >= 4 && c < 7 ? 255 : 0) << r << ", " << c;
    EXPECT_DOUBLE_EQ(h.Motion(), 12.0 / 64.0);
    h.block.Finish();
}

TEST(MotionHistoryBlock, WithNeitherOutputLinkedItLeavesBothOutputsAlone)
{
    DrivenBlock block("mhi");
    IImage& input = AsImage(block.Feed(kInput, "image", "base"));
    input.Init(ImageInitInfo({COLOR_MODEL_BW, PIXEL_MODEL_8U, 4, 4}).get());
    for (const bool integration : {true, false}) {
        ASSERT_TRUE(block.SetBool("integration-mode", integration));
        ASSERT_TRUE(block.Start());
        SetSample(input, 1, 1, 255);
        Qev::testing::Renew(&input);
        ASSERT_TRUE(block.Execute());
        EXPECT_FALSE(block.Renewed("output_mhi"));
        EXPECT_FALSE(block.Renewed("output_motion"));
        block.Finish();
    }
}

TEST(MotionHistoryBlock, InitRefusesColourSignedAndAlphaImages)
{
    const struct {
        std::int32_t colorModel;
        std::int32_t pixelModel;
        const char* message;
    } cases[] = {
        {COLOR_MODEL_RGB, PIXEL_MODEL_8U, "3: The current color model is not supported\n"},
        {COLOR_MODEL_BW, PIXEL_MODEL_16S, "3: 16s Pixel model is not supported.\n"},
        {COLOR_MODEL_RGBA, PIXEL_MODEL_8U, "3: Image with alpha channel is not supported\n"},
        {COLOR_MODEL_BGRA, PIXEL_MODEL_32F, "3: Image with alpha channel is not supported\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        History h;
        h.Feed(kInput, {c.colorModel, c.pixelModel, 4, 4});
        EXPECT_FALSE(h.block.Start());
        EXPECT_TRUE(h.Has(c.message)) << ::testing::PrintToString(h.block.messages);
    }
}

}  // namespace motion_history_block_test
