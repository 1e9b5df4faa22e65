// The kernel density background model on tiny images whose kernel widths,
// tables and sums are worked out by hand, and on the synthetic sequence with
// a moving square and a band in shadow.
#include "catalogs/filtering/kde_background/kde_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <new>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "catalogs/filtering/testing/synthetic_scene.h"
#include "common/base/sanitizer.h"

namespace Qev::filtering {
namespace kde_model_test {

using Image = KernelDensityModel::Image;

// A tiny grey (or colour) frame, rows packed.
struct Frame {
    std::vector<std::uint8_t> pixels;
    int channels = 1;
    Image View() const { return {pixels.data(), static_cast<std::ptrdiff_t>(pixels.size())}; }
};

Frame Grey(std::initializer_list<int> values)
{
    Frame frame;
    for (int v : values)
        frame.pixels.push_back(static_cast<std::uint8_t>(v));
    return frame;
}
Frame Colour(int b0, int b1, int b2)
{
    return {{static_cast<std::uint8_t>(b0), static_cast<std::uint8_t>(b1), static_cast<std::uint8_t>(b2)}, 3};
}

// A model of one row of `width` pixels that estimated on the frames given.
void Estimate(KernelDensityModel& model, const std::vector<Frame>& frames, bool removeShadows = false,
              bool masked = false)
{
    const int channels = frames.front().channels;
    const int width = static_cast<int>(frames.front().pixels.size()) / channels;
    model.Configure(width, 1, channels, removeShadows, masked);
    model.StartEstimation();
    for (const Frame& frame : frames)
        model.AccumulateFrame(frame.View());
    model.FinishEstimation();
}

struct SigmaCase {
    const char* name;
    std::vector<int> frames;  // values of the single pixel
    double sigma;
};

class KernelWidth : public ::testing::TestWithParam<SigmaCase> {};

TEST_P(KernelWidth, IsTheMedianAbsoluteDifferenceOverItsGaussianRatio)
{
    std::vector<Frame> frames;
    for (int v : GetParam().frames)
        frames.push_back(Grey({v}));
    KernelDensityModel model;
    Estimate(model, frames);
    EXPECT_NEAR(model.Sigma(0, 0, 0), GetParam().sigma, GetParam().sigma * 1e-5);
    EXPECT_EQ(model.ModelSize(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Histograms, KernelWidth,
    ::testing::Values(
        // No difference counted: the floor.
        SigmaCase{"OneFrame", {5}, 1e-10},
        // One difference: half 0 and counter 0 empty, 0/0.
        SigmaCase{"TwoFrames", {5, 9}, 1e-10},
        // Differences 0 x 4 and 7 x 4: half 4 reached at d 0, m = 4/4 + 0.
        SigmaCase{"ZerosAndSevens", {0, 0, 0, 0, 0, 7, 14, 21, 28}, 1.0398629},
        // Differences 2 x 4: half 2 at d 2, m = 2/4 + 2.
        SigmaCase{"Twos", {10, 12, 10, 12, 10}, 2.5996573},
        // A still pixel over five frames: m = 2/4 + 0.
        SigmaCase{"Still", {3, 3, 3, 3, 3}, 0.5199315}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KernelTables, HoldTheScaledKernelAndDensityOfTheWidth)
{
    // sigma 1.03986: 255 exp(-d^2 / 2.16263) and that over sqrt(6.283 sigma^2) = 2.60651.
    KernelDensityModel model;
    Estimate(model, {Grey({0}), Grey({0}), Grey({0}), Grey({0}), Grey({0}), Grey({7}), Grey({14}), Grey({21}),
                     Grey({28})});
    const std::int32_t kernel[] = {255, 160, 40, 3, 0};
    const std::int32_t density[] = {97, 61, 15, 1, 0};
    for (int d = 0; d < 5; ++d) {
        EXPECT_EQ(model.Kernel(0, 0, 0, d), kernel[d]) << d;
        EXPECT_EQ(model.Density(0, 0, 0, d), density[d]) << d;
    }
    EXPECT_EQ(model.Kernel(0, 0, 0, 255), 0);
}

TEST(KernelTables, OfTheFloorWidthMatchOnlyExactly)
{
    KernelDensityModel model;
    Estimate(model, {Grey({5}), Grey({9})});
    EXPECT_EQ(model.Kernel(0, 0, 0, 0), 255);
    EXPECT_EQ(model.Kernel(0, 0, 0, 1), 0);
    // The density of a zero width is bounded, and still far above any threshold.
    EXPECT_GT(model.Density(0, 0, 0, 0), 255 * 255);
    EXPECT_EQ(model.Density(0, 0, 0, 1), 0);
}

KdeSettings Settings(int samples, int window, bool normalize = false)
{
    KdeSettings settings;
    settings.samples = samples;
    settings.window = window;
    settings.normalize = normalize;
    return settings;
}

std::uint8_t SubtractOne(KernelDensityModel& model, const Frame& frame, const KdeSettings& settings,
                         std::optional<double> hint = std::nullopt)
{
    std::uint8_t out = 77;
    const Image view = frame.View();
    EXPECT_TRUE(model.Subtract(&view, nullptr, hint, settings, &out, 1));
    return out;
}

TEST(Subtraction, WithoutSamplesCallsEveryPixelBackground)
{
    KernelDensityModel model;
    Estimate(model, {Grey({1, 200}), Grey({2, 100}), Grey({3, 0})});
    std::uint8_t out[2] = {77, 77};
    const Frame frame = Grey({90, 250});
    const Image view = frame.View();
    ASSERT_TRUE(model.Subtract(&view, nullptr, std::nullopt, Settings(10, 1000), out, 2));
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 0);
    EXPECT_EQ(model.ModelSize(), 1);  // the first frame taken
}

TEST(Subtraction, WithoutKernelWidthsLeavesTheOutput)
{
    KernelDensityModel model;
    model.Configure(1, 1, 1, false, false);
    std::uint8_t out = 77;
    const Frame frame = Grey({9});
    const Image view = frame.View();
    EXPECT_FALSE(model.Subtract(&view, nullptr, std::nullopt, Settings(10, 1000), &out, 1));
    EXPECT_EQ(out, 77);
    model.StartEstimation();
    model.AccumulateFrame(view);
    EXPECT_FALSE(model.Subtract(&view, nullptr, std::nullopt, Settings(10, 1000), &out, 1));
    EXPECT_EQ(out, 77);
}

TEST(Subtraction, ExactMatchesOnlyWithTheFloorWidth)
{
    KernelDensityModel model;
    Estimate(model, {Grey({50})});
    const KdeSettings settings = Settings(1, 1000);
    SubtractOne(model, Grey({50}), settings);  // the sample
    EXPECT_EQ(SubtractOne(model, Grey({50}), settings), 0);
    EXPECT_EQ(SubtractOne(model, Grey({51}), settings), 255);
    KdeSettings black = settings;
    black.whiteForeground = false;
    EXPECT_EQ(SubtractOne(model, Grey({50}), black), 255);
    EXPECT_EQ(SubtractOne(model, Grey({51}), black), 0);
}

TEST(Subtraction, ThresholdIsTheMeanProductOfTheChannels)
{
    // Three channels of width 1.03986: a sample at distance (1, 0, 0) gives
    // 160 * 255 * 255 = 10404000, at (1, 1, 0) 160 * 160 * 255 = 6528000;
    // T 0.5 asks for 127^3 = 2048383, T 0.9 for 229^3 = 12008989.
    std::vector<Frame> frames;
    for (int v : {0, 0, 0, 0, 0, 7, 14, 21, 28})
        frames.push_back(Colour(v, v, v));
    KernelDensityModel model;
    Estimate(model, frames);
    KdeSettings settings = Settings(1, 1000);
    SubtractOne(model, Colour(100, 100, 100), settings);
    EXPECT_EQ(SubtractOne(model, Colour(101, 100, 100), settings), 0);
    EXPECT_EQ(SubtractOne(model, Colour(101, 101, 100), settings), 0);
    EXPECT_EQ(SubtractOne(model, Colour(103, 100, 100), settings), 255);  // 3 * 255 * 255 = 195075
    settings.threshold = 0.9;
    EXPECT_EQ(SubtractOne(model, Colour(100, 100, 100), settings), 0);  // 255^3 = 16581375
    EXPECT_EQ(SubtractOne(model, Colour(101, 100, 100), settings), 255);
    EXPECT_EQ(SubtractOne(model, Colour(101, 101, 100), settings), 255);
    EXPECT_EQ(KernelDensityModel::Threshold(0.9, 3, 1), 229LL * 229 * 229);
    EXPECT_EQ(KernelDensityModel::Threshold(1.0, 3, 127), 255LL * 255 * 255 * 127);
}

TEST(Subtraction, ShadowTestKeepsRatiosBetweenAlphaAndBeta)
{
    // Sample intensity 100; A255 204, B255 306: 256 * 80 = 20480 >= 20400
    // counts, 256 * 79 = 20224 does not; the chromaticities match exactly.
    KernelDensityModel model;
    Estimate(model, {Colour(100, 100, 100), Colour(100, 100, 100), Colour(100, 100, 100)}, true);
    const KdeSettings settings = Settings(1, 1000);
    SubtractOne(model, Colour(100, 100, 100), settings);
    ASSERT_EQ(model.ModelSize(), 1);
    EXPECT_EQ(model.SampleValue(0, 0, 0, 0), 100);
    EXPECT_EQ(model.SampleValue(1, 0, 0, 0), 85);  // 25600 / 300
    EXPECT_EQ(SubtractOne(model, Colour(80, 80, 80), settings), 0);
    EXPECT_EQ(SubtractOne(model, Colour(79, 79, 79), settings), 255);
    // The upper bound: 256 * 119 = 30464 <= 100 * 306 = 30600 counts, 256 * 120 = 30720 does not.
    EXPECT_EQ(SubtractOne(model, Colour(119, 119, 119), settings), 0);
    EXPECT_EQ(SubtractOne(model, Colour(120, 120, 120), settings), 255);
}

TEST(Subtraction, ChromaticityOfASingleByteSaturates)
{
    KernelDensityModel model;
    Estimate(model, {Colour(90, 0, 0)}, true);
    SubtractOne(model, Colour(90, 0, 0), Settings(1, 1000));
    EXPECT_EQ(model.SampleValue(0, 0, 0, 0), 30);
    EXPECT_EQ(model.SampleValue(1, 0, 0, 0), 255);
    EXPECT_EQ(model.SampleValue(2, 0, 0, 0), 0);
}

TEST(SampleSchedule, DefaultsCommitAtTheEndOfEachPeriod)
{
    KernelDensityModel model;
    Estimate(model, {Grey({0})});
    const KdeSettings settings = Settings(10, 1000);
    std::vector<int> commits;
    std::uint8_t newest = 0;
    for (int c = 0; c < 320; ++c) {
        SubtractOne(model, Grey({c % 250}), settings);
        const std::uint8_t now = model.SampleValue(0, model.ModelSize() - 1, 0, 0);
        if (c >= 10 && now != newest)
            commits.push_back(c);
        newest = now;
    }
    EXPECT_EQ(model.ModelSize(), 10);
    EXPECT_EQ(commits, (std::vector<int>{99, 199, 299}));
    EXPECT_EQ(model.FrameCounter(), 320);
}

TEST(SampleSchedule, AWindowBelowTheSamplesCommitsEveryFrame)
{
    KernelDensityModel model;
    Estimate(model, {Grey({0})});
    const KdeSettings settings = Settings(10, 5);
    for (int c = 0; c < 30; ++c) {
        SubtractOne(model, Grey({c}), settings);
        EXPECT_EQ(model.SampleValue(0, model.ModelSize() - 1, 0, 0), c);
    }
    EXPECT_EQ(model.ModelSize(), 10);
    EXPECT_EQ(model.SampleValue(0, 0, 0, 0), 20);
}

TEST(SampleSchedule, HintsAreClampedToTheUnitInterval)
{
    // One sample, period 3 (commits at counters 2, 5, ...).
    KernelDensityModel model;
    Estimate(model, {Grey({0})});
    const KdeSettings settings = Settings(1, 3);
    SubtractOne(model, Grey({10}), settings, -3.0);  // 0.0 is not above the initial 0.0: nothing kept
    EXPECT_EQ(model.ModelSize(), 0);
    SubtractOne(model, Grey({11}), settings, -3.0);  // 0.0 above -1 after the commit step
    ASSERT_EQ(model.ModelSize(), 1);
    EXPECT_EQ(model.SampleValue(0, 0, 0, 0), 11);
    SubtractOne(model, Grey({12}), settings, 0.2);  // counter 2: committed
    EXPECT_EQ(model.SampleValue(0, 0, 0, 0), 12);
    SubtractOne(model, Grey({13}), settings, 1.0);
    SubtractOne(model, Grey({14}), settings, 1.5);  // counts as 1.0: not above
    SubtractOne(model, Grey({15}), settings, 0.9);  // counter 5: commit of the best
    EXPECT_EQ(model.SampleValue(0, 0, 0, 0), 13);
    SubtractOne(model, Grey({16}), settings, std::nan(""));  // never the best
    SubtractOne(model, Grey({17}), settings, 0.0);
    SubtractOne(model, Grey({18}), settings, std::nan(""));  // counter 8
    EXPECT_EQ(model.SampleValue(0, 0, 0, 0), 17);
}

TEST(SampleSchedule, ClearingEmptiesTheModel)
{
    KernelDensityModel model;
    Estimate(model, {Grey({0})});
    for (int c = 0; c < 3; ++c)
        SubtractOne(model, Grey({c}), Settings(2, 1000));
    EXPECT_EQ(model.ModelSize(), 2);
    model.ClearSamples();
    EXPECT_EQ(model.ModelSize(), 0);
    EXPECT_EQ(SubtractOne(model, Grey({200}), Settings(2, 1000)), 0);
    EXPECT_EQ(model.ModelSize(), 1);
}

TEST(SampleSchedule, ANewEstimationDiscardsWidthsAndSamples)
{
    KernelDensityModel model;
    Estimate(model, {Grey({0})});
    SubtractOne(model, Grey({7}), Settings(2, 1000));
    ASSERT_EQ(model.ModelSize(), 1);
    model.StartEstimation();
    EXPECT_FALSE(model.WidthsReady());
    EXPECT_EQ(model.ModelSize(), 0);
    std::uint8_t out = 77;
    const Frame frame = Grey({7});
    const Image view = frame.View();
    EXPECT_FALSE(model.Subtract(&view, nullptr, std::nullopt, Settings(2, 1000), &out, 1));
    EXPECT_EQ(out, 77);
    model.AccumulateFrame(view);
    model.FinishEstimation();
    EXPECT_EQ(SubtractOne(model, Grey({200}), Settings(2, 1000)), 0);  // empty again: all background
}

struct MaskCase {
    const char* name;
    bool whiteForeground;
    std::uint8_t first, second;  // the mask of the two pixels
    int expectedFirst, expectedSecond;
};

class MaskedAdaptation : public ::testing::TestWithParam<MaskCase> {};

TEST_P(MaskedAdaptation, WritesOnlyTheBackgroundOfTheMask)
{
    const MaskCase& c = GetParam();
    KernelDensityModel model;
    Estimate(model, {Grey({0, 0})}, false, true);
    KdeSettings settings = Settings(1, 1);
    settings.whiteForeground = c.whiteForeground;
    std::uint8_t out[2];
    const Frame a = Grey({10, 10});
    const Image va = a.View();
    ASSERT_TRUE(model.Subtract(&va, nullptr, std::nullopt, settings, out, 2));
    ASSERT_EQ(model.ModelSize(), 1);
    EXPECT_EQ(model.Slot(0, 0), 0);
    const Frame b = Grey({50, 50});
    const Image vb = b.View();
    const std::uint8_t maskPixels[2] = {c.first, c.second};
    const Image mask{maskPixels, 2};
    ASSERT_TRUE(model.Subtract(&vb, &mask, std::nullopt, settings, out, 2));
    EXPECT_EQ(model.ModelSize(), 1);
    EXPECT_EQ(model.SampleValue(0, 0, 0, 0), c.expectedFirst);
    EXPECT_EQ(model.SampleValue(0, 0, 1, 0), c.expectedSecond);
}

INSTANTIATE_TEST_SUITE_P(Flags, MaskedAdaptation,
                         ::testing::Values(MaskCase{"WhiteForeground", true, 126, 127, 50, 10},
                                           MaskCase{"BlackForeground", false, 126, 127, 10, 50},
                                           MaskCase{"WhiteAllForeground", true, 255, 200, 10, 10},
                                           MaskCase{"BlackAllBackground", false, 255, 200, 50, 50}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MaskedAdaptation, PlanesOfASampleKeepTheSameFrame)
{
    KernelDensityModel model;
    Estimate(model, {Colour(0, 0, 0)}, false, true);
    const KdeSettings settings = Settings(2, 2);
    std::uint8_t out = 0;
    const std::uint8_t background = 0;
    const Image mask{&background, 1};
    for (int v : {10, 20, 30, 40, 50}) {
        const Frame f = Colour(v, v + 1, v + 2);
        const Image view = f.View();
        model.Subtract(&view, &mask, std::nullopt, settings, &out, 1);
    }
    ASSERT_EQ(model.ModelSize(), 2);
    for (int k = 0; k < 2; ++k) {
        const int b0 = model.SampleValue(0, k, 0, 0);
        EXPECT_EQ(model.SampleValue(1, k, 0, 0), b0 + 1);
        EXPECT_EQ(model.SampleValue(2, k, 0, 0), b0 + 2);
    }
}

TEST(MaskedAdaptation, ANewMaskAloneOnlyCommitsThePendingCandidate)
{
    KernelDensityModel model;
    Estimate(model, {Grey({0, 0})}, false, true);
    const KdeSettings settings = Settings(1, 1000);
    std::uint8_t out[2] = {77, 77};
    const Frame a = Grey({10, 10}), b = Grey({50, 50});
    const Image va = a.View(), vb = b.View();
    model.Subtract(&va, nullptr, std::nullopt, settings, out, 2);  // the first sample
    model.Subtract(&vb, nullptr, std::nullopt, settings, out, 2);  // a pending candidate
    EXPECT_EQ(model.SampleValue(0, 0, 0, 0), 10);
    out[0] = out[1] = 77;
    const std::uint8_t maskPixels[2] = {0, 255};
    const Image mask{maskPixels, 2};
    EXPECT_FALSE(model.Subtract(nullptr, &mask, std::nullopt, settings, out, 2));
    EXPECT_EQ(out[0], 77);
    EXPECT_EQ(out[1], 77);
    EXPECT_EQ(model.FrameCounter(), 2);
    EXPECT_EQ(model.SampleValue(0, 0, 0, 0), 50);
    EXPECT_EQ(model.SampleValue(0, 0, 1, 0), 10);
    // Taken: a second mask writes nothing more.
    const std::uint8_t all[2] = {0, 0};
    const Image allMask{all, 2};
    model.Subtract(nullptr, &allMask, std::nullopt, settings, out, 2);
    EXPECT_EQ(model.SampleValue(0, 0, 1, 0), 10);
}

// Tables of 2 KB per pixel and plane that the memory cannot hold: the
// allocation fails before anything is kept, and the model can be configured
// again. (The address sanitizer ends the process on such a request instead.)
TEST(Configuration, TablesTooLargeForTheMemoryFailAndKeepNothing)
{
#if QEV_ADDRESS_SANITIZER
    GTEST_SKIP() << "the address sanitizer refuses the request by ending the process";
#endif
    KernelDensityModel model;
    EXPECT_THROW(model.Configure(200000, 200000, 3, true, false), std::bad_alloc);
    EXPECT_EQ(model.Width(), 0);
    Estimate(model, {Grey({5}), Grey({5}), Grey({5})});
    EXPECT_EQ(SubtractOne(model, Grey({5}), Settings(1, 1000)), 0);
}

// The synthetic sequence: widths from frames of the empty scene, a model
// filled from ten more, then the square moving across the shaded band.
TEST(SyntheticSequence, FindsTheSquareAndNotTheShadow)
{
    using testing::ForegroundScore;
    using testing::SyntheticScene;
    using testing::Truth;
    const SyntheticScene scene(320, 240);
    const int w = scene.Width(), h = scene.Height();
    KernelDensityModel model;
    model.Configure(w, h, 3, true, false);
    model.StartEstimation();
    for (unsigned i = 0; i < 30; ++i)
        model.AccumulateFrame({scene.Empty(i).pixels.data(), w * 3});
    model.FinishEstimation();
    // The band is darkened to 0.55 of the background: alpha below that. The
    // unnormalised kernels of two chromaticities with noise of about one and
    // a half levels: a threshold of 12/255 for the mean product.
    KdeSettings settings = Settings(10, 1000);
    settings.alpha = 0.45;
    settings.threshold = 0.05;
    std::vector<std::uint8_t> mask(static_cast<std::size_t>(w) * h);
    for (unsigned i = 30; i < 40; ++i) {
        const testing::SceneFrame frame = scene.Empty(i);
        const Image view{frame.pixels.data(), w * 3};
        ASSERT_TRUE(model.Subtract(&view, nullptr, std::nullopt, settings, mask.data(), w));
    }
    ForegroundScore score;
    double shadowPixels = 0, shadowFlagged = 0;
    for (unsigned i = 40; i < 80; ++i) {
        const testing::SceneFrame frame = scene.Busy(i);
        const Image view{frame.pixels.data(), w * 3};
        ASSERT_TRUE(model.Subtract(&view, nullptr, std::nullopt, settings, mask.data(), w));
        score.Add(mask.data(), w, frame, w, h);
        for (std::size_t p = 0; p < mask.size(); ++p)
            if (frame.truth[p] == Truth::Shadow) {
                ++shadowPixels;
                shadowFlagged += mask[p] != 0;
            }
    }
    RecordProperty("f_measure", std::to_string(score.FMeasure()));
    EXPECT_GT(score.FMeasure(), 0.85);
    EXPECT_LT(shadowFlagged / shadowPixels, 0.03);
}

}  // namespace kde_model_test
}  // namespace Qev::filtering
