// The brightness/chromaticity background model alone: its guards and
// quantiles on hand-made data, its training failures, the thresholds it
// suggests, the classification rules, and its masks on a synthetic sequence
// with known ground truth.
#include "catalogs/filtering/bc_distortion/bc_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "catalogs/filtering/testing/synthetic_scene.h"
#include "common/primitives/arith.h"
#include "common/primitives/test_support.h"
#include "qev/IException.h"

namespace bc_model_test {

using namespace Qev::filtering;
using Qev::filtering::testing::SceneFrame;
using Qev::filtering::testing::SyntheticScene;
using Qev::filtering::testing::Truth;

std::string DescriptionOf(const Qev::IException& e) { return e.GetDescription() ? e.GetDescription() : ""; }

// The text of what the call throws, or "" when it returns.
template <class F>
std::string FailureText(F call)
{
    try {
        call();
    } catch (const Qev::IException& e) {
        return DescriptionOf(e);
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

// The working image takes 8-bit samples as they are: v / 255 in single
// precision, multiplied by 255, gives every v back.
TEST(WorkingImage, EveryEightBitSampleComesBackFromItsUnitFloat)
{
    for (int v = 0; v < 256; ++v) {
        volatile float unit = static_cast<float>(v) / 255.0f;
        EXPECT_EQ(unit * 255.0f, static_cast<float>(v)) << v;
    }
}

// ---- ReplaceNearZeroValues --------------------------------------------------------------

struct NearZeroCase {
    const char* name;
    int channels;
    std::vector<float> values;    // pixels of one row, channels interleaved
    std::vector<float> expected;  // empty: "Division by zero", values unchanged
};

TEST(ReplaceNearZeroValues, ReplacesPerChannelByTheMeanOfUsableValuesOrRefusesUnchanged)
{
    const NearZeroCase cases[] = {
        {"grey: 0, tiny and negative values take the mean of 2, 4 and -3", 1,
         {0.0f, 2.0f, 4.0f, 0.00005f, -3.0f}, {1.0f, 2.0f, 4.0f, 1.0f, 1.0f}},
        {"grey: the threshold itself counts as near zero", 1, {0.0001f, 3.0f}, {3.0f, 3.0f}},
        {"grey: nothing usable", 1, {0.0f, 0.0001f, -0.00002f}, {}},
        {"colour: each channel its own mean", 3,
         {0.0f, 1.0f, 6.0f, 2.0f, 0.0f, 6.0f, 4.0f, 3.0f, 0.0f},
         {3.0f, 1.0f, 6.0f, 2.0f, 2.0f, 6.0f, 4.0f, 3.0f, 6.0f}},
        {"colour: one channel without a usable value", 3, {1.0f, 0.0f, 2.0f, 1.0f, 0.0f, 2.0f}, {}},
        {"two channels are left as they are", 2, {0.0f, 0.0f, 5.0f, 0.0f}, {0.0f, 0.0f, 5.0f, 0.0f}},
    };
    for (const NearZeroCase& c : cases) {
        SCOPED_TRACE(c.name);
        const int width = static_cast<int>(c.values.size()) / c.channels;
        // Two equal rows inside guard bytes: the step is honoured, nothing outside is written.
        prim::test::Buf<float> image(width, 2, c.channels);
        for (int y = 0; y < 2; ++y)
            std::memcpy(&image.at(0, y), c.values.data(), c.values.size() * sizeof(float));
        if (c.expected.empty()) {
            try {
                ReplaceNearZeroValues(image.view(), {width, 2}, c.channels);
                ADD_FAILURE() << "no exception";
            } catch (const std::runtime_error& e) {
                EXPECT_STREQ(e.what(), "Division by zero");
            }
        }
        else {
            ReplaceNearZeroValues(image.view(), {width, 2}, c.channels);
        }
        const std::vector<float>& expected = c.expected.empty() ? c.values : c.expected;
        for (int y = 0; y < 2; ++y)
            for (std::size_t i = 0; i < expected.size(); ++i)
                EXPECT_EQ((&image.at(0, y))[i], expected[i]) << "row " << y << " sample " << i;
        EXPECT_TRUE(image.guards_intact());
    }
}

TEST(ReplaceNearZeroValues, AnImageWithoutRowsIsADivisionByZero)
{
    FloatImage none;
    EXPECT_THROW(ReplaceNearZeroValues(none), std::runtime_error);
}

// ---- The quantile ----------------------------------------------------------------------

TEST(Quantile, InterpolatesInsideTheBinThatReachesTheTarget)
{
    struct Case {
        std::vector<std::uint32_t> bins;
        double target;
        double expected;
    } cases[] = {
        {{2, 2, 0, 4}, 3, 1.5},           // sum 4 at bin 1, one of its two counts needed
        {{2, 2, 0, 4}, 4, 2.0},           // bin 1 reached exactly: the whole bin
        {{2, 2, 0, 4}, 0, 0.0},           // a zero target stops at bin 0 without interpolation
        {{2, 2, 0, 4}, 5, 3.25},          // bin 2 is empty, bin 3 brings one of four
        {{2, 2, 0, 4}, 9, 4.0},           // never reached: the number of bins
        {{0, 0, 5}, 0, 0.0},              // an empty first bin reaches a zero target
        {{0, 3}, 1, 1.0 + 1.0 / 3.0},
        {std::vector<std::uint32_t>(201, 0), 5, 201.0},  // a dark histogram that never fills
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        EXPECT_DOUBLE_EQ(Quantile(c.bins, c.target), c.expected);
    }
}

// ---- Training --------------------------------------------------------------------------

struct Messages {
    std::vector<std::pair<int, std::string>> posted;
    Notifier Sink()
    {
        return [this](int level, const std::string& text) { posted.emplace_back(level, text); };
    }
    std::vector<std::string> AtLevel(int level) const
    {
        std::vector<std::string> texts;
        for (const auto& [l, text] : posted)
            if (l == level)
                texts.push_back(text);
        return texts;
    }
};

prim::CView<std::uint8_t> ViewOf(const SceneFrame& frame, int width) { return {frame.pixels.data(), width * 3}; }

void Train(BrightnessChromaticityModel& model, const SyntheticScene& scene, int frames, const TuningSettings& settings)
{
    model.StartTraining(scene.Width(), scene.Height());
    for (int i = 0; i < frames; ++i)
        model.AddTrainingImage(ViewOf(scene.Empty(static_cast<unsigned>(i)), scene.Width()),
                               {scene.Width(), scene.Height()}, frames);
    model.ComputeStatistics(settings);
}

TEST(BrightnessChromaticityModel, AnEmptyTrainingSetIsRefusedAndNothingChanges)
{
    BrightnessChromaticityModel model;
    model.ComputeStatistics({});  // no phase open: nothing
    EXPECT_EQ(model.Status(), 0);
    model.StartTraining(8, 4);
    EXPECT_EQ(model.Status(), 1);
    try {
        model.ComputeStatistics({});
        ADD_FAILURE() << "no exception";
    } catch (const Qev::IException& e) {
        EXPECT_EQ(DescriptionOf(e), "Training set is empty\n");
    }
    EXPECT_EQ(model.Status(), 1);
}

TEST(BrightnessChromaticityModel, AStaticSceneIsADivisionByZeroAndTheTrainingSetStaysForTheNextAttempt)
{
    const SyntheticScene scene(64, 48);
    const SceneFrame still = scene.Empty(0);
    BrightnessChromaticityModel model;
    model.StartTraining(64, 48);
    for (int i = 0; i < 5; ++i)
        model.AddTrainingImage(ViewOf(still, 64), {64, 48}, 10);
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        try {
            model.ComputeStatistics({});
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "Division by zero");
        }
        // Not "Training set is empty\n" the second time: the images are still there.
        EXPECT_EQ(model.TrainingSetSize(), 5u);
        EXPECT_TRUE(model.IsCollecting());
        EXPECT_FALSE(model.IsTrained());
    }
    // Five noisy frames more complete the set, and the same phase trains.
    for (unsigned i = 1; i <= 5; ++i)
        model.AddTrainingImage(ViewOf(scene.Empty(i), 64), {64, 48}, 10);
    EXPECT_EQ(FailureText([&] { model.ComputeStatistics({}); }), "");
    EXPECT_TRUE(model.IsTrained());
    EXPECT_EQ(model.Status(), 2);
    EXPECT_EQ(model.TrainingSetSize(), 0u);
}

TEST(BrightnessChromaticityModel, TheTrainingSetKeepsTheNewestImagesUpToItsCapacity)
{
    const SyntheticScene scene(16, 8);
    BrightnessChromaticityModel model;
    model.StartTraining(16, 8);
    for (unsigned i = 0; i < 4; ++i)
        model.AddTrainingImage(ViewOf(scene.Empty(i), 16), {16, 8}, 1);
    EXPECT_EQ(model.TrainingSetSize(), 1u);
    // A single image has no spread.
    EXPECT_THROW(model.ComputeStatistics({}), std::runtime_error);
    // Lowering the capacity below the length keeps the length (one out, one in).
    for (unsigned i = 0; i < 3; ++i)
        model.AddTrainingImage(ViewOf(scene.Empty(i), 16), {16, 8}, 3);
    model.AddTrainingImage(ViewOf(scene.Empty(9), 16), {16, 8}, 2);
    EXPECT_EQ(model.TrainingSetSize(), 3u);
    // A frame of another size is refused.
    const SyntheticScene other(8, 8);
    EXPECT_THROW(model.AddTrainingImage(ViewOf(other.Empty(0), 8), {8, 8}, 3), Qev::IException);
    EXPECT_EQ(model.TrainingSetSize(), 3u);
}

// The moments against a plain double-precision loop, and the distortions of
// the one-pass running step against the whole-image operations they stand for.
TEST(BrightnessChromaticityModel, ItsOnePassDistortionsEqualTheStepByStepImageOperations)
{
    const int w = 40, h = 24;
    const SyntheticScene scene(w, h);
    BrightnessChromaticityModel model;
    Train(model, scene, 20, {});
    ASSERT_TRUE(model.IsTrained());
    const Statistics& s = model.GetStatistics();

    // Mean against double sums of the working values.
    std::vector<SceneFrame> frames;
    for (unsigned i = 0; i < 20; ++i)
        frames.push_back(scene.Empty(i));
    for (int y = 0; y < h; y += 5)
        for (int x = 0; x < w; x += 7)
            for (int c = 0; c < 3; ++c) {
                double sum = 0;
                for (const SceneFrame& f : frames)
                    sum += f.pixels[(static_cast<std::size_t>(y) * w + x) * 3 + c];
                EXPECT_NEAR(s.mean.Row(y)[3 * x + c], sum / 20, 1e-3);
                EXPECT_FLOAT_EQ(s.standardDeviation.Row(y)[3 * x + c] * s.standardDeviation.Row(y)[3 * x + c],
                                s.variance.Row(y)[3 * x + c]);
            }

    const SceneFrame frame = scene.Busy(3);
    model.ComputeNormalisedDistortions(ViewOf(frame, w), {w, h});

    // The same with whole-image operations, in their order.
    const prim::Size size{w, h};
    using prim::Ch;
    FloatImage working(w, h, 3);
    for (int y = 0; y < h; ++y)
        for (int i = 0; i < w * 3; ++i)
            working.Row(y)[i] = static_cast<float>(frame.pixels[static_cast<std::size_t>(y) * w * 3 + i]) / 255.0f;
    const float k255[3] = {255, 255, 255};
    ASSERT_TRUE(prim::ok(prim::mul_c<float, Ch::C3>(k255, working.View(), size)));
    FloatImage c1 = working;
    FloatImage c2(w, h, 3);
    FloatImage g1(w, h, 1);
    FloatImage g2(w, h, 1);
    prim::mul<float, Ch::C3>(s.mean.CView(), c1.View(), size);
    prim::div<float, Ch::C3>(s.variance.CView(), c1.View(), size);
    SumChannels(c1.CView(), size, g1.View());
    c1 = s.mean;
    prim::div<float, Ch::C3>(s.standardDeviation.CView(), c1.View(), size);
    prim::sqr<float, Ch::C3>(c1.View(), size);
    SumChannels(c1.CView(), size, g2.View());
    ReplaceNearZeroValues(g2);
    prim::div<float, Ch::C1>(g2.CView(), g1.View(), size);
    FloatImage alpha = g1;
    c1 = working;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c)
                c2.Row(y)[3 * x + c] = alpha.Row(y)[x];
    prim::mul<float, Ch::C3>(s.mean.CView(), c2.View(), size);
    prim::sub<float, Ch::C3>(c2.CView(), c1.View(), size);
    prim::div<float, Ch::C3>(s.standardDeviation.CView(), c1.View(), size);
    prim::sqr<float, Ch::C3>(c1.View(), size);
    SumChannels(c1.CView(), size, g2.View());
    prim::sqrt<float, Ch::C1>(g2.View(), size);
    FloatImage chromaticity = g2;
    const float one = 1.0f;
    prim::sub_c<float, Ch::C1>(&one, alpha.View(), size);
    prim::div<float, Ch::C1>(s.brightnessRMS.CView(), alpha.View(), size);
    prim::div<float, Ch::C1>(s.chromaticityRMS.CView(), chromaticity.View(), size);

    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            ASSERT_EQ(model.AlphaImage().Row(y)[x], alpha.Row(y)[x]) << x << "," << y;
            ASSERT_EQ(model.ChromaticityImage().Row(y)[x], chromaticity.Row(y)[x]) << x << "," << y;
        }
}

TEST(BrightnessChromaticityModel, ADetectionRateOfOneGivesTauAlpha1OfMinusTen)
{
    const SyntheticScene scene(32, 24);
    BrightnessChromaticityModel model;
    TuningSettings settings;
    settings.detectionRate = 1.0;
    Train(model, scene, 10, settings);
    EXPECT_DOUBLE_EQ(model.SuggestedThresholds().tauAlpha1, -10.0);
    // The whole training set lies below the upper quantile: every value is counted.
    EXPECT_GT(model.SuggestedThresholds().tauAlpha2, 0.0);
    EXPECT_GT(model.SuggestedThresholds().tauCD, 0.0);
}

TEST(BrightnessChromaticityModel, ItPostsTheSuggestedParametersOnceTrained)
{
    const SyntheticScene scene(32, 24);
    Messages messages;
    BrightnessChromaticityModel model(messages.Sink());
    Train(model, scene, 12, {});
    const Thresholds& t = model.SuggestedThresholds();
    char expected[512];
    std::snprintf(expected, sizeof expected,
                  "Suggested parameters are:\n    tauCD = %f\n    tauAlpha1 = %f\n    tauAlpha2 = %f\n    "
                  "tauAlphaLow = %f\n",
                  t.tauCD, t.tauAlpha1, t.tauAlpha2, t.tauAlphaLow);
    EXPECT_EQ(messages.AtLevel(kLevelInfo), std::vector<std::string>{expected});
    EXPECT_TRUE(messages.AtLevel(kLevelWarning).empty());
    // With the default rate the band holds all but 0.01 % at each end.
    EXPECT_LT(t.tauAlpha1, 0.0);
    EXPECT_GT(t.tauAlpha2, 0.0);
    EXPECT_LE(t.tauAlphaLow, t.tauAlpha1);
}

TEST(BrightnessChromaticityModel, WithoutEnoughDarkPixelsTauAlphaLowFallsBackWithAWarning)
{
    const SyntheticScene scene(32, 24);
    Messages messages;
    BrightnessChromaticityModel model(messages.Sink());
    TuningSettings settings;
    settings.darkColor = {250.0, 250.0, 250.0};  // brighter than the whole scene: no pixel below tauAlpha1
    Train(model, scene, 12, settings);
    EXPECT_EQ(messages.AtLevel(kLevelWarning),
              std::vector<std::string>{
                  "A significant statistics could not be built to compute TauAlphaLow. Only 0 pixels could be used, "
                  "whereas a minimum of 100 is requested. The TauAlphaLow value has been empirically set."});
    const Thresholds& t = model.SuggestedThresholds();
    EXPECT_DOUBLE_EQ(t.tauAlphaLow, t.tauAlpha1 - 7 * (t.tauAlpha2 - t.tauAlpha1));
}

TEST(BrightnessChromaticityModel, StatisticsInstalledAgainGiveTheSameMasksAndMismatchedOnesAreRefused)
{
    const int w = 48, h = 32;
    const SyntheticScene scene(w, h);
    BrightnessChromaticityModel trained;
    Train(trained, scene, 20, {});
    std::vector<std::uint8_t> first(static_cast<std::size_t>(w) * h), second(first.size());
    const SceneFrame frame = scene.Busy(2);
    const ClassifySettings settings{trained.SuggestedThresholds(), false, 1.0};
    trained.SubtractBackground(ViewOf(frame, w), {w, h}, {{first.data(), w}, {}, {}}, settings);

    BrightnessChromaticityModel other;
    Statistics copy = trained.GetStatistics();
    Statistics wrong = trained.GetStatistics();
    wrong.brightnessRMS = FloatImage(w, h - 1, 1);
    EXPECT_THROW(other.InstallStatistics(std::move(wrong), settings.thresholds), Qev::IException);
    Statistics flat = trained.GetStatistics();
    flat.variance.Fill(0.0f);
    EXPECT_THROW(other.InstallStatistics(std::move(flat), settings.thresholds), std::runtime_error);
    EXPECT_FALSE(other.IsTrained());
    other.InstallStatistics(std::move(copy), settings.thresholds);
    EXPECT_TRUE(other.IsTrained());
    other.SubtractBackground(ViewOf(frame, w), {w, h}, {{second.data(), w}, {}, {}}, settings);
    EXPECT_EQ(first, second);
    // A frame of another size is refused.
    EXPECT_THROW(other.ComputeNormalisedDistortions(ViewOf(frame, w), {w - 1, h}), Qev::IException);
}

// ---- Classification ---------------------------------------------------------------------

enum Class { F, S, H, B };

struct PixelCase {
    const char* name;
    float alpha;
    float chromaticity;
    bool correction;
    double q;
    Class expected;
};

TEST(ClassifyPixels, FollowsTheThresholdRulesForEveryMaskCombination)
{
    // tauCD 3, tauAlphaLow -20, tauAlpha1 -2, tauAlpha2 2.
    const Thresholds t{3.0, -2.0, 2.0, -20.0};
    const PixelCase cases[] = {
        {"inside the band", 0.5f, 1.0f, false, 0.0, B},
        {"chromaticity above tauCD", 0.5f, 3.5f, false, 0.0, F},
        {"chromaticity equal to tauCD, uncorrected", 0.5f, 3.0f, false, 0.0, B},
        {"chromaticity equal to tauCD, corrected with q 0", 0.5f, 3.0f, true, 0.0, F},
        {"darker than tauAlphaLow", -25.0f, 0.0f, false, 0.0, F},
        {"darker: shaded", -10.0f, 1.0f, false, 0.0, S},
        {"brighter: highlighted", 5.0f, 1.0f, false, 0.0, H},
        {"on tauAlpha1 exactly: not inside the band", -2.0f, 1.0f, false, 0.0, S},
        {"on tauAlpha2 exactly: not inside the band", 2.0f, 1.0f, false, 0.0, H},
        {"corrected, half way: threshold 1.5", -11.0f, 1.4f, true, 1.0, S},
        {"corrected, half way: threshold 1.5 reached", -11.0f, 1.5f, true, 1.0, F},
        {"corrected with q 1 just above tauAlphaLow: almost any CD", -19.999f, 0.001f, true, 1.0, F},
        {"corrected, darker than tauAlphaLow: threshold 0", -21.0f, 0.0f, true, 0.5, F},
        {"corrected, above tauAlpha1: threshold tauCD", -1.0f, 2.9f, true, 1.0, B},
    };
    for (const PixelCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ClassifySettings settings{t, c.correction, c.q};
        for (int combination = 1; combination < 8; ++combination) {
            std::uint8_t masks[3] = {7, 7, 7};  // 7: not written
            MaskViews views;
            if (combination & 4)
                views.foreground = {&masks[0], 1};
            if (combination & 2)
                views.shaded = {&masks[1], 1};
            if (combination & 1)
                views.highlighted = {&masks[2], 1};
            ClassifyPixels({&c.chromaticity, 4}, {&c.alpha, 4}, {1, 1}, views, settings);
            EXPECT_EQ(masks[0], combination & 4 ? (c.expected == F ? 255 : 0) : 7) << combination;
            EXPECT_EQ(masks[1], combination & 2 ? (c.expected == S ? 255 : 0) : 7) << combination;
            EXPECT_EQ(masks[2], combination & 1 ? (c.expected == H ? 255 : 0) : 7) << combination;
        }
    }
}

TEST(ClassifyPixels, ANotANumberBrightnessKeepsTauCDAndCountsAsHighlighted)
{
    const float alpha = std::numeric_limits<float>::quiet_NaN();
    for (bool correction : {false, true}) {
        SCOPED_TRACE(correction);
        for (const float cd : {1.0f, 5.0f}) {
            std::uint8_t f = 7, s = 7, h = 7;
            ClassifyPixels({&cd, 4}, {&alpha, 4}, {1, 1}, {{&f, 1}, {&s, 1}, {&h, 1}},
                           {{3.0, -2.0, 2.0, -20.0}, correction, 1.0});
            EXPECT_EQ(f, cd > 3 ? 255 : 0);
            EXPECT_EQ(s, 0);
            EXPECT_EQ(h, cd > 3 ? 0 : 255);
        }
    }
}

TEST(ClassifyPixels, ADivisorNearZeroBecomesTenThousandthWithItsSign)
{
    // tauAlphaLow - tauAlpha1 = -0.00005 becomes -0.0001: half way from
    // tauAlpha1 to -2.0001 the threshold is tauCD x (1 - 0.2 q) = 2.4; with
    // the divisor as it was it would be 1.8.
    const float alpha = -2.00002f;
    for (const auto& [cd, expected] : {std::pair{2.3f, 0}, std::pair{2.45f, 255}}) {
        SCOPED_TRACE(cd);
        std::uint8_t f = 7;
        ClassifyPixels({&cd, 4}, {&alpha, 4}, {1, 1}, {{&f, 1}, {}, {}}, {{3.0, -2.0, 2.0, -2.00005}, true, 1.0});
        EXPECT_EQ(f, expected);
    }
}

// ---- The synthetic sequence ---------------------------------------------------------------

TEST(BrightnessChromaticityModel, OnTheSyntheticSequenceItFindsTheSquareAndTheShadowBand)
{
    const SyntheticScene scene;  // 320 x 240
    const int w = scene.Width(), h = scene.Height();
    Messages messages;
    BrightnessChromaticityModel model(messages.Sink());
    Train(model, scene, 100, {});
    ASSERT_TRUE(model.IsTrained());
    const ClassifySettings settings{model.SuggestedThresholds(), false, 1.0};
    std::vector<std::uint8_t> foreground(static_cast<std::size_t>(w) * h), shaded(foreground.size()),
        highlighted(foreground.size());
    Qev::filtering::testing::ForegroundScore score;
    double bandPixels = 0, bandShaded = 0;
    for (unsigned i = 200; i < 240; ++i) {
        const SceneFrame frame = scene.Busy(i);
        model.SubtractBackground(ViewOf(frame, w), {w, h},
                                 {{foreground.data(), w}, {shaded.data(), w}, {highlighted.data(), w}}, settings);
        score.Add(foreground.data(), w, frame, w, h);
        for (std::size_t p = 0; p < frame.truth.size(); ++p)
            if (frame.truth[p] == Truth::Shadow) {
                ++bandPixels;
                bandShaded += shaded[p] != 0;
            }
    }
    RecordProperty("f_measure", std::to_string(score.FMeasure()));
    RecordProperty("band_shaded", std::to_string(bandShaded / bandPixels));
    EXPECT_GT(score.FMeasure(), 0.9);
    EXPECT_GT(bandShaded / bandPixels, 0.9);
}

}  // namespace bc_model_test
