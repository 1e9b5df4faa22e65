#include "sdk/shared_parameters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "sdk/color_models.h"

#include "qev/IDatatypeLayouts.h"
#include "sdk/testing/catalog_block_fixture.h"

namespace Qev::testing {
namespace shared_parameters_test {

class LetterboxBlock : public CCatalogBlockImplBase {
public:
    explicit LetterboxBlock(const OBJECT_CREATIONCTX* context) : CCatalogBlockImplBase(context) {}

protected:
    void InitSignature() override { RegisterParameter(MakeLetterboxModeParameterInfo("letterbox")); }
};

using SharedParametersTest = CatalogBlockTest;

TEST(SharedParameters, LetterboxModesInTheirOrder)
{
    const char* const names[] = {"No letterbox", "CenterMiddle", "NoneTop",    "NoneMiddle",   "NoneBottom",
                                 "LeftNone",     "LeftTop",      "LeftMiddle", "LeftBottom",   "CenterNone",
                                 "CenterTop",    "CenterBottom", "RightNone",  "RightTop",     "RightMiddle",
                                 "RightBottom"};
    const pin_info info = MakeLetterboxModeParameterInfo("fit");
    const combo_layout* combo = info.get_combo_layout();
    ASSERT_NE(combo, nullptr);
    ASSERT_EQ(combo->get_item_count(), 16);
    for (int mode = 0; mode < 16; ++mode)
        EXPECT_STREQ(combo->get_item(mode), names[mode]) << mode;
}

TEST(SharedParameters, LetterboxDescriptionIsTheWholePin)
{
    const pin_info info = MakeLetterboxModeParameterInfo("fit");
    EXPECT_STREQ(info.get_id(), "fit");
    EXPECT_STREQ(info.get_name(), "LetterBox Mode");
    EXPECT_STREQ(info.get_type_catalog_id(), "kernel");
    EXPECT_STREQ(info.get_type_class_id(), "int");
    const std::string description = info.get_description();
    EXPECT_EQ(description.rfind("Specifies where to place mattes and image when using letterboxing. in 'No", 0), 0u);
    EXPECT_NE(description.find("place such black frame.\nSince the user"), std::string::npos);
    EXPECT_EQ(std::count(description.begin(), description.end(), '\n'), 1);
    EXPECT_EQ(description.substr(description.size() - 36), "on the top and a single matte below.");
    const int_domain* domain = info.get_int_domain();
    ASSERT_NE(domain, nullptr);
    EXPECT_EQ(domain->get_lower_bound(), 0);
    EXPECT_TRUE(domain->is_lower_bound_inclusive());
    EXPECT_EQ(domain->get_upper_bound(), 16);
    EXPECT_FALSE(domain->is_upper_bound_inclusive());
}

TEST_F(SharedParametersTest, LetterboxParameterTakesTheSixteenModesOnly)
{
    counted<LetterboxBlock> block = MakeBlock<LetterboxBlock>();
    IParameterPinSignature* parameter = block->GetParameterSignature("letterbox");
    EXPECT_EQ(block->GetComboLayout("letterbox")->GetItemCount(), 16);
    const struct {
        std::int32_t mode;
        bool accepted;
    } cases[] = {{0, true}, {15, true}, {16, false}, {-1, false}, {7, true}};
    for (const auto& c : cases) {
        EXPECT_EQ(block->SetParameterValue(parameter, NewInt(c.mode).get()), c.accepted) << c.mode;
        EXPECT_EQ(block->GetParameterDatatype<IInt>("letterbox")->GetValue(), c.accepted ? c.mode : 15) << c.mode;
    }
}

TEST(SharedParameters, ColourModelNames)
{
    const char* const names[] = {"BW",   "RGB",  "BGR",  "YUV",  "YUYV", "UYVY", "I420", "YV12", "HSV",
                                 "BGRA", "RGBA", "YUVA", "HSVA", "ABGR", "ARGB", "AYUV", "AHSV"};
    for (std::int32_t code = 0; code < 17; ++code)
        EXPECT_EQ(ColorModelName(code), names[code]) << code;
    for (const std::int32_t code : {17, -3}) {
        try {
            ColorModelName(code);
            ADD_FAILURE() << code;
        } catch (const ILogicException& e) {
            EXPECT_EQ(std::string(e.GetDescription()), "Unknown color model " + std::to_string(code));
        }
    }
}

TEST(SharedParameters, RegionPinsRunAndSizeParametersDoNot)
{
    const pin_info roi = MakeRoi2DIntPinInfo("roi", "ROI", "Region to work on");
    EXPECT_STREQ(roi.get_id(), "roi");
    EXPECT_STREQ(roi.get_name(), "ROI");
    EXPECT_STREQ(roi.get_description(), "Region to work on");
    EXPECT_STREQ(roi.get_type_catalog_id(), "base");
    EXPECT_STREQ(roi.get_type_class_id(), "roi2d_int");
    EXPECT_TRUE(roi.is_run_time());
    const pin_info size = MakeSize2DIntParameterInfo("size", "Size", "Output size");
    EXPECT_STREQ(size.get_type_class_id(), "size2d_int");
    EXPECT_STREQ(size.get_description(), "Output size");
    EXPECT_FALSE(size.is_run_time());
}

TEST(SharedParameters, ModelChoicesAndBoolsAreDesignTimeParametersOfTheirCombos)
{
    struct Case {
        pin_info info;
        const char* typeClass;
        std::vector<std::string> items;
    } cases[] = {
        {MakeColorModelParameterInfo("cm", "Color model", "Model of the output"), "int",
         {"BW", "RGB", "BGR", "YUV", "YUYV", "UYVY", "I420", "YV12", "HSV", "BGRA", "RGBA", "YUVA", "HSVA", "ABGR",
          "ARGB", "AYUV", "AHSV"}},
        {MakePixelModelParameterInfo("pm", "Pixel model", "Depth of the output"), "int",
         {"8_unsigned", "16_unsigned", "16_signed", "32_Float"}},
        {MakeBoolParameterInfo("flag", "Flag", "On or off"), "bool", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.info.get_id());
        EXPECT_STREQ(c.info.get_type_catalog_id(), "kernel");
        EXPECT_STREQ(c.info.get_type_class_id(), c.typeClass);
        EXPECT_FALSE(c.info.is_run_time());
        EXPECT_TRUE(c.info.is_design_time());
        const combo_layout* combo = c.info.get_combo_layout();
        if (c.items.empty()) {
            EXPECT_EQ(combo, nullptr);
            continue;
        }
        ASSERT_NE(combo, nullptr);
        ASSERT_EQ(combo->get_item_count(), static_cast<int>(c.items.size()));
        for (int i = 0; i < combo->get_item_count(); ++i)
            EXPECT_EQ(combo->get_item(i), c.items[static_cast<std::size_t>(i)]);
        const int_domain* domain = c.info.get_int_domain();
        ASSERT_NE(domain, nullptr);
        EXPECT_EQ(domain->get_lower_bound(), 0);
        EXPECT_EQ(domain->get_upper_bound(), static_cast<int>(c.items.size()));
        EXPECT_FALSE(domain->is_upper_bound_inclusive());
    }
    EXPECT_STREQ(MakeColorModelParameterInfo("c", "Name", "Text").get_name(), "Name");
    EXPECT_STREQ(MakePixelModelParameterInfo("p", "Name", "Text").get_description(), "Text");
    EXPECT_EQ(PixelModelName(4), "");
}

TEST(SharedParameters, TypeStepsOfTheRectanglesColoursAndFonts)
{
    struct Case {
        pin_info& (pin_info::*step)();
        const char* catalog;
        const char* type;
    } cases[] = {{&pin_info::rectangle_2d_int_type, "base", "rectangle_2d_int"},
                 {&pin_info::rectangle_2d_double_type, "base", "rectangle_2d_double"},
                 {&pin_info::rgbcolor_type, "kernel", "rgbcolor"},
                 {&pin_info::font_type, "kernel", "font"},
                 {&pin_info::audio_buffer_type, "base", "audio_buffer"},
                 {&pin_info::roi2d_int_type, "base", "roi2d_int"}};
    for (const Case& c : cases) {
        pin_info info("p");
        (info.*c.step)();
        EXPECT_STREQ(info.get_type_catalog_id(), c.catalog);
        EXPECT_STREQ(info.get_type_class_id(), c.type);
    }
}

}  // namespace shared_parameters_test
}  // namespace Qev::testing
