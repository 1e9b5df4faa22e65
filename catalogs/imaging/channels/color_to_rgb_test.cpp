// The colour-to-RGB block made by the kernel from the module: the conversions
// of its five input forms into its three output forms, nothing clamped, the
// pins and pictures that follow the two forms, and a form changed while the
// block runs.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "catalogs/imaging/channels/color_to_rgb.h"
#include "qev/IScalarDatatypes.h"
#include "qev/IUserInterfaceDatatypes.h"
#include "sdk/testing/catalog_kernel.h"

namespace color_to_rgb_test {

using namespace Qev;
using namespace Qev::testing;

struct Conversion {
    const char* name;
    std::int32_t inputForm;
    std::vector<double> in;  // three values (integers for the integer forms)
    std::int32_t outputForm;
    std::vector<double> out;
};
void PrintTo(const Conversion& c, std::ostream* out) { *out << c.name; }


// The block's output values, whatever their form.
std::vector<double> Outputs(DrivenBlock& block, std::int32_t form)
{
    if (form == ColorToRGB::kOutputRgbColor) {
        const RGB_COLOR_VALUE* c = dynamic_cast<IRGBColor&>(*block.Output("Output")).GetValue();
        return {c->red, c->green, c->blue};
    }
    std::vector<double> values;
    for (const char* id : {"OutputR", "OutputG", "OutputB"})
        values.push_back(form == ColorToRGB::kOutputRgbIntegers ? dynamic_cast<IInt&>(*block.Output(id)).GetValue()
                                                                 : dynamic_cast<IDouble&>(*block.Output(id)).GetValue());
    return values;
}

void FeedInputs(DrivenBlock& block, std::int32_t form, const std::vector<double>& in)
{
    if (form == ColorToRGB::kInputRgbColor) {
        const RGB_COLOR_VALUE c{in[0], in[1], in[2]};
        dynamic_cast<IRGBColor&>(*block.Feed("InputRGB", "rgbcolor")).SetValue(&c);
        return;
    }
    const bool hsv = form >= ColorToRGB::kInputHsvFractions;
    const bool integers = form == ColorToRGB::kInputRgbIntegers || form == ColorToRGB::kInputHsvIntegers;
    const char* rgb[] = {"InputR", "InputG", "InputB"};
    const char* hsvIds[] = {"InputH", "InputS", "InputV"};
    for (int k = 0; k < 3; ++k) {
        const char* id = hsv ? hsvIds[k] : rgb[k];
        if (integers)
            dynamic_cast<IInt&>(*block.Feed(id, "int")).SetValue(static_cast<std::int32_t>(in[k]));
        else
            dynamic_cast<IDouble&>(*block.Feed(id, "double")).SetValue(in[k]);
    }
}

class ColorToRgb : public ::testing::TestWithParam<Conversion> {};

TEST_P(ColorToRgb, ConvertsTheWorkedExamples)
{
    const Conversion& c = GetParam();
    DrivenBlock block("ColorToRGB");
    ASSERT_TRUE(block.SetInt("InputType", c.inputForm));
    ASSERT_TRUE(block.SetInt("OutputType", c.outputForm));
    FeedInputs(block, c.inputForm, c.in);
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    const std::vector<double> out = Outputs(block, c.outputForm);
    ASSERT_EQ(out.size(), 3u);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(out[k], c.out[k], 1e-12) << k;
    EXPECT_TRUE(block.messages.empty()) << block.messages.front();
}

INSTANTIATE_TEST_SUITE_P(
    Examples, ColorToRgb,
    ::testing::Values(
        Conversion{"RgbFractionsToIntegers", 0, {0.5, 0.25, 1.0}, 1, {127, 63, 255}},
        Conversion{"RgbIntegersToFractions", 1, {255, 0, 128}, 0, {1.0, 0.0, 128.0 / 255.0}},
        Conversion{"HsvWithoutSaturationIsGrey", 3, {0, 0, 0.7}, 0, {0.7, 0.7, 0.7}},
        Conversion{"HueOneIsHueZero", 3, {1.0, 1.0, 1.0}, 0, {1, 0, 0}},
        Conversion{"HueHalfIsCyan", 3, {0.5, 1.0, 1.0}, 0, {0, 1, 1}},
        Conversion{"HsvIntegersToRgbIntegers", 4, {0, 255, 255}, 1, {255, 0, 0}},
        Conversion{"NothingIsClamped", 0, {1.2, 0, 0}, 1, {306, 0, 0}},
        Conversion{"ColourValueToColourValue", 2, {0.1, 0.2, 0.3}, 2, {0.1, 0.2, 0.3}},
        Conversion{"ColourValueToIntegers", 2, {0.1, 0.5, 1.0}, 1, {25, 127, 255}},
        Conversion{"HsvFractionsToColourValue", 3, {2.0 / 3.0, 1.0, 0.5}, 2, {0, 0, 0.5}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ColorToRgbHsv, EachSixthOfTheCircleHasItsOwnOrder)
{
    struct Case {
        double hue;
        RgbTriple rgb;
    };
    // Saturation 0.5, value 1: p = 0.5; f = 0.5 in the middle of each sixth;
    // a hue of 1.5 takes the last sixth's order with f = 0.
    for (const Case& c : {Case{0.5 / 6, {1, 0.75, 0.5}}, Case{1.5 / 6, {0.75, 1, 0.5}}, Case{2.5 / 6, {0.5, 1, 0.75}},
                          Case{3.5 / 6, {0.5, 0.75, 1}}, Case{4.5 / 6, {0.75, 0.5, 1}}, Case{5.5 / 6, {1, 0.5, 0.75}},
                          Case{1.5, {1, 0.5, 1}}}) {
        SCOPED_TRACE(c.hue);
        const RgbTriple rgb = HsvToRgb(c.hue, 0.5, 1.0);
        EXPECT_NEAR(rgb.red, c.rgb.red, 1e-12);
        EXPECT_NEAR(rgb.green, c.rgb.green, 1e-12);
        EXPECT_NEAR(rgb.blue, c.rgb.blue, 1e-12);
    }
}

std::vector<std::string> InputIds(IBlock* block)
{
    std::vector<std::string> ids;
    auto* inputs = Pins(block).GetInputs();
    for (std::int32_t i = 0; i < inputs->GetCount(); ++i)
        ids.emplace_back(inputs->GetAt(i)->GetID());
    return ids;
}

TEST(ColorToRgbForms, ThePinsFollowTheFormsAndThePictureShowsBoth)
{
    DrivenBlock block("ColorToRGB");
    EXPECT_EQ(block.GetInt("InputType"), 0);
    EXPECT_EQ(block.GetInt("OutputType"), 2);
    EXPECT_EQ(InputIds(block.Block()), (std::vector<std::string>{"InputR", "InputG", "InputB"}));
    EXPECT_EQ(OutputIDs(block.Block()), std::vector<std::string>{"Output"});
    ASSERT_TRUE(block.SetInt("InputType", 2));
    EXPECT_EQ(InputIds(block.Block()), std::vector<std::string>{"InputRGB"});
    ASSERT_TRUE(block.SetInt("OutputType", 0));
    EXPECT_EQ(OutputIDs(block.Block()), (std::vector<std::string>{"OutputR", "OutputG", "OutputB"}));
    ASSERT_TRUE(block.SetInt("InputType", 4));
    EXPECT_EQ(InputIds(block.Block()), (std::vector<std::string>{"InputH", "InputS", "InputV"}));
    EXPECT_EQ(block.bitmapChanges, 3);
    EXPECT_GE(block.signatureChanges, 6);
    EXPECT_FALSE(block.SetInt("InputType", 5));
    EXPECT_FALSE(block.SetInt("OutputType", 3));
}

TEST(ColorToRgbForms, ThePictureOfEachPairOfForms)
{
    // Rows: input forms 0 to 4; columns: output forms 0 to 2.
    const std::uint32_t pictures[5][3] = {
        {109, 109, 103}, {109, 109, 103}, {106, 106, 105}, {108, 108, 107}, {108, 108, 107}};
    for (std::int32_t in = 0; in < 5; ++in)
        for (std::int32_t out = 0; out < 3; ++out)
            EXPECT_EQ(ColorToRGB::BitmapOf(in, out), pictures[in][out]) << in << ", " << out;
}

// A form changed while the block runs rebuilds the pins at once; the block
// goes on with the values it bound at Init until the next Init.
TEST(ColorToRgbForms, AFormChangedWhileRunningIsTakenAtTheNextInit)
{
    DrivenBlock block("ColorToRGB");
    FeedInputs(block, 0, {0.2, 0.4, 0.6});
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    ASSERT_TRUE(block.SetInt("InputType", 1));
    EXPECT_EQ(InputIds(block.Block()), (std::vector<std::string>{"InputR", "InputG", "InputB"}));
    ASSERT_TRUE(block.SetInt("InputType", 2));
    ASSERT_TRUE(block.Execute());
    EXPECT_TRUE(block.Renewed("Output"));
    EXPECT_EQ(Outputs(block, 2), (std::vector<double>{0.2, 0.4, 0.6}));
    EXPECT_TRUE(block.messages.empty()) << block.messages.front();
    block.Finish();
    FeedInputs(block, 2, {0.9, 0.8, 0.7});
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    EXPECT_EQ(Outputs(block, 2), (std::vector<double>{0.9, 0.8, 0.7}));
}

}  // namespace color_to_rgb_test
