// The non-parametric background subtraction block made by the kernel and
// driven through its hooks: the inputs it refuses, estimation then
// subtraction of the synthetic scene, inputs that change while it runs,
// unusable parameter values and the reset of the model.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "catalogs/filtering/testing/image_blocks.h"
#include "catalogs/filtering/testing/synthetic_scene.h"
#include "qev/IImage.h"
#include "qev/IImageInitInfo.h"
#include "qev/IScalarDatatypes.h"
#include "sdk/testing/catalog_kernel.h"
#include "sdk/testing/run_state.h"

namespace kde_background_block_test {

using namespace Qev;
using namespace Qev::testing;
using Qev::filtering::testing::AsImage;
using Qev::filtering::testing::Format;
using Qev::filtering::testing::ImageInitInfo;
using Qev::filtering::testing::SceneFrame;
using Qev::filtering::testing::SyntheticScene;

constexpr const char* kClass = "background_subtraction_korvale";
constexpr const char* kOutput = "output_foreground_mask";

struct Subtraction {
    DrivenBlock block{kClass};
    IImage* input = nullptr;

    explicit Subtraction(const Format& format)
    {
        input = &AsImage(block.Feed("input", "image", "base"));
        input->Init(ImageInitInfo(format).get());
    }
    // Every sample of the input set to the values of its channels, as a new value.
    void Fill(std::initializer_list<int> channels)
    {
        const std::vector<int> values(channels);
        auto* row = static_cast<std::uint8_t*>(input->GetRoiData());
        const int n = input->GetChannelCount();
        for (int y = 0; y < input->GetHeight(); ++y, row += input->GetStep())
            for (int x = 0; x < input->GetWidth(); ++x)
                for (int c = 0; c < n; ++c)
                    row[x * n + c] = static_cast<std::uint8_t>(values[std::min<std::size_t>(c, values.size() - 1)]);
        Renew(input);
    }
    void Put(const SceneFrame& frame)
    {
        const int rowBytes = input->GetWidth() * 3;
        for (int y = 0; y < input->GetHeight(); ++y)
            std::memcpy(static_cast<std::uint8_t*>(input->GetRoiData()) + y * input->GetStep(),
                        frame.pixels.data() + static_cast<std::size_t>(y) * rowBytes,
                        static_cast<std::size_t>(rowBytes));
        Renew(input);
    }
    IImage& Output() const { return AsImage(block.Output(kOutput)); }
    int Foreground() const
    {
        int count = 0;
        for (double v : filtering::testing::Samples(Output()))
            count += v != 0;
        return count;
    }
    // Start, one frame of estimation (kernel widths at the floor), then subtraction.
    bool StartSubtracting(std::initializer_list<int> channels)
    {
        if (!block.Start())
            return false;
        Fill(channels);
        return block.Execute() && block.SetBool("compute_kernel_width", false);
    }
    bool Has(const std::string& message) const
    {
        return std::find(block.messages.begin(), block.messages.end(), message) != block.messages.end();
    }
    bool HasPart(const std::string& part) const
    {
        return std::any_of(block.messages.begin(), block.messages.end(),
                           [&](const std::string& m) { return m.find(part) != std::string::npos; });
    }
};

constexpr Format kRGB{COLOR_MODEL_RGB, PIXEL_MODEL_8U, 8, 4};

TEST(NonParametricBlock, RefusesInputsItCannotModelAtInit)
{
    const struct {
        const char* name;
        Format format;
        bool removeShadows;
        int samples;
        const char* message;  // null: Init passes
    } cases[] = {
        {"16-bit", {COLOR_MODEL_RGB, PIXEL_MODEL_16U, 8, 4}, true, 10, "0: Only 8u format is supported\n"},
        {"grey with shadows", {COLOR_MODEL_BW, PIXEL_MODEL_8U, 8, 4}, true, 10,
         "0: RGB or BGR color model is needed to remove shadows\n"},
        {"grey", {COLOR_MODEL_BW, PIXEL_MODEL_8U, 8, 4}, false, 10, nullptr},
        {"BGR", {COLOR_MODEL_BGR, PIXEL_MODEL_8U, 8, 4}, true, 10, nullptr},
        {"127 samples", kRGB, true, 127, nullptr},
        {"128 samples", kRGB, true, 128, "0: Max value for background model samples is currently limited to 127\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Subtraction s(c.format);
        s.block.SetBool("remove_shadows", c.removeShadows);
        s.block.SetInt("background_model_samples", c.samples);
        EXPECT_EQ(s.block.Start(), c.message == nullptr);
        if (c.message) {
            EXPECT_TRUE(s.Has(c.message)) << ::testing::PrintToString(s.block.messages);
        } else {
            EXPECT_EQ(s.Output().GetWidth(), 8);
        }
    }
}

TEST(NonParametricBlock, RefusesAMaskOfAnotherFormatAtCheck)
{
    constexpr const char* kShape = "2: Mask must have same dimensions as the input image, and it must be BW\n";
    const struct {
        Format mask;
        const char* message;
    } cases[] = {
        {{COLOR_MODEL_BW, PIXEL_MODEL_8U, 8, 5}, kShape},
        {{COLOR_MODEL_RGB, PIXEL_MODEL_8U, 8, 4}, kShape},
        {{COLOR_MODEL_BW, PIXEL_MODEL_16U, 8, 4}, "2: Mask must have the same pixel model as the input\n"},
        {{COLOR_MODEL_BW, PIXEL_MODEL_8U, 8, 4}, nullptr},
    };
    for (const auto& c : cases) {
        Subtraction s(kRGB);
        AsImage(s.block.Feed("input_mask", "image", "base")).Init(ImageInitInfo(c.mask).get());
        EXPECT_EQ(s.block.Start(), c.message == nullptr);
        if (c.message) {
            EXPECT_TRUE(s.Has(c.message)) << ::testing::PrintToString(s.block.messages);
        }
    }
}

// Estimation on the empty scene (the default), subtraction once compute
// kernel width is off: the output stays as Init left it until then.
TEST(NonParametricBlock, EstimatesThenFindsTheSquare)
{
    const SyntheticScene scene(64, 48);
    Subtraction s({COLOR_MODEL_RGB, PIXEL_MODEL_8U, 64, 48});
    s.block.SetBool("normalize_output", false);
    s.block.SetDouble("shadow_alpha", 0.45);
    s.block.SetDouble("probability_threshold", 0.05);
    ASSERT_TRUE(s.block.Start());
    s.block.Renewed(kOutput);
    for (unsigned i = 0; i < 20; ++i) {
        s.Put(scene.Empty(i));
        ASSERT_TRUE(s.block.Execute());
    }
    EXPECT_FALSE(s.block.Renewed(kOutput));
    EXPECT_EQ(s.Foreground(), 0);
    ASSERT_TRUE(s.block.SetBool("compute_kernel_width", false));
    for (unsigned i = 20; i < 30; ++i) {
        s.Put(scene.Empty(i));
        ASSERT_TRUE(s.block.Execute());
        EXPECT_TRUE(s.block.Renewed(kOutput));
    }
    filtering::testing::ForegroundScore score;
    for (unsigned i = 30; i < 40; ++i) {
        const SceneFrame frame = scene.Busy(i);
        s.Put(frame);
        ASSERT_TRUE(s.block.Execute());
        IImage& out = s.Output();
        score.Add(static_cast<const std::uint8_t*>(out.GetRoiData()), out.GetStep(), frame, 64, 48);
    }
    EXPECT_GT(score.FMeasure(), 0.85);
    EXPECT_EQ(s.Output().GetColorModel(), COLOR_MODEL_BW);
}

TEST(NonParametricBlock, SkipsFramesOfAnotherFormatAndGoesOn)
{
    Subtraction s(kRGB);
    ASSERT_TRUE(s.StartSubtracting({10, 20, 30}));
    s.Fill({10, 20, 30});
    ASSERT_TRUE(s.block.Execute());
    EXPECT_TRUE(s.block.Renewed(kOutput));
    const Format others[] = {{COLOR_MODEL_RGB, PIXEL_MODEL_8U, 16, 4}, {COLOR_MODEL_BGR, PIXEL_MODEL_8U, 8, 4},
                             {COLOR_MODEL_RGB, PIXEL_MODEL_16U, 8, 4}};
    for (const Format& other : others) {
        s.block.messages.clear();
        s.input->Done();
        s.input->Init(ImageInitInfo(other).get());
        Renew(s.input);
        EXPECT_FALSE(s.block.Execute());
        EXPECT_TRUE(s.HasPart("changed its size or format while running"))
            << ::testing::PrintToString(s.block.messages);
        EXPECT_FALSE(s.block.Renewed(kOutput));
    }
    s.input->Done();
    s.input->Init(ImageInitInfo(kRGB).get());
    s.Fill({10, 20, 30});
    EXPECT_TRUE(s.block.Execute());
    EXPECT_TRUE(s.block.Renewed(kOutput));
}

TEST(NonParametricBlock, ReportsUnusableThresholds)
{
    const struct {
        const char* id;
        double value;
        bool hasDomain;  // the parameter's domain may refuse the value itself
    } cases[] = {{"shadow_alpha", std::nan(""), false}, {"shadow_beta", std::nan(""), false},
                 {"shadow_beta", INFINITY, false}, {"probability_threshold", std::nan(""), true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        Subtraction s(kRGB);
        ASSERT_TRUE(s.StartSubtracting({10, 20, 30}));
        s.Fill({10, 20, 30});
        ASSERT_TRUE(s.block.Execute());
        s.block.Renewed(kOutput);
        const bool taken = s.block.SetDouble(c.id, c.value);
        if (c.hasDomain && !taken)
            continue;  // refused by the parameter's domain: nothing to report
        ASSERT_TRUE(taken);
        s.Fill({10, 20, 30});
        EXPECT_FALSE(s.block.Execute());
        EXPECT_FALSE(s.block.Renewed(kOutput));
        EXPECT_TRUE(s.HasPart("must")) << ::testing::PrintToString(s.block.messages);
    }
}

TEST(NonParametricBlock, ResetClearsOnlyACompleteModel)
{
    for (const int samples : {1, 2}) {
        SCOPED_TRACE(samples);
        Subtraction s({COLOR_MODEL_BW, PIXEL_MODEL_8U, 4, 2});
        s.block.SetBool("remove_shadows", false);
        s.block.SetBool("normalize_output", false);
        s.block.SetInt("background_model_samples", samples);
        ASSERT_TRUE(s.StartSubtracting({40}));  // widths at the floor: exact matches only
        s.Fill({40});  // the first sample
        ASSERT_TRUE(s.block.Execute());
        EXPECT_EQ(s.Foreground(), 0);
        EXPECT_FALSE(s.block.FireTrigger("reset_model"));  // not at design time
        SetRunning(s.block, true);
        EXPECT_TRUE(s.block.FireTrigger("reset_model"));
        s.Fill({90});
        ASSERT_TRUE(s.block.Execute());
        // One sample: the model was complete and is empty now, all background.
        // Two: the model held one of them and is kept; 90 is no match for 40.
        EXPECT_EQ(s.Foreground(), samples == 1 ? 0 : 8) << ::testing::PrintToString(s.block.messages);
    }
}

TEST(NonParametricBlock, AMaskAloneWritesNoOutput)
{
    Subtraction s({COLOR_MODEL_BW, PIXEL_MODEL_8U, 4, 2});
    s.block.SetBool("remove_shadows", false);
    IImage& mask = AsImage(s.block.Feed("input_mask", "image", "base"));
    mask.Init(ImageInitInfo({COLOR_MODEL_BW, PIXEL_MODEL_8U, 4, 2}).get());
    ASSERT_TRUE(s.StartSubtracting({40}));
    s.Fill({40});
    ASSERT_TRUE(s.block.Execute());
    EXPECT_TRUE(s.block.Renewed(kOutput));
    Renew(&mask);
    ASSERT_TRUE(s.block.Execute());
    EXPECT_FALSE(s.block.Renewed(kOutput));
}

// One sample, a period of two frames: the frame of the period with the
// highest hint becomes the sample at the period's end.
TEST(NonParametricBlock, TheProbabilityHintChoosesTheSample)
{
    Subtraction s({COLOR_MODEL_BW, PIXEL_MODEL_8U, 4, 2});
    s.block.SetBool("remove_shadows", false);
    s.block.SetInt("background_model_samples", 1);
    s.block.SetInt("background_model_window", 2);
    auto& hint = dynamic_cast<IDouble&>(*s.block.Feed("input_background_probability", "double"));
    ASSERT_TRUE(s.StartSubtracting({0}));  // widths at the floor: exact matches only
    const struct {
        int value;
        double hint;
        int foreground;  // -1: not looked at
    } frames[] = {
        {10, 0.5, -1},  // the first sample
        {20, 0.9, -1},  // the end of a period: 20 replaces it
        {30, 1.0, -1},
        {40, 0.2, 8},   // the end of a period: 30, the better hint, is the sample
        {30, 0.0, 0},
        {40, 0.0, 8},   // 40 no better than 30 (0.0 each): 30 stays
        {30, 0.0, 0},
    };
    for (const auto& f : frames) {
        SCOPED_TRACE(f.value);
        hint.SetValue(f.hint);
        Renew(&hint);
        s.Fill({f.value});
        ASSERT_TRUE(s.block.Execute());
        if (f.foreground >= 0) {
            EXPECT_EQ(s.Foreground(), f.foreground);
        }
    }
}

}  // namespace kde_background_block_test
