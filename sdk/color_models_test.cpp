#include "sdk/color_models.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "qev/IException.h"
#include "qev/IGeometric2D.h"

namespace Qev {
namespace color_models_test {

TEST(ColorModels, ChannelsOfEveryModel)
{
    const std::int32_t channels[] = {1, 3, 3, 3, 2, 2, 3, 3, 3, 4, 4, 4, 4, 4, 4, 4, 4};
    for (std::int32_t model = 0; model < 17; ++model)
        EXPECT_EQ(GetColorModelChannels(model), channels[model]) << model;
    for (const std::int32_t model : {17, -1, 1000}) {
        try {
            GetColorModelChannels(model);
            ADD_FAILURE() << model;
        } catch (const ILogicException& e) {
            EXPECT_EQ(std::string(e.GetDescription()), "Unknown color model " + std::to_string(model));
        }
    }
}

TEST(ColorModels, AlphaTests)
{
    struct Case {
        std::int32_t model;
        bool alphaLast;
        bool subsampled;
        std::int32_t withAlpha;
        std::int32_t toggled;
    };
    const Case cases[] = {
        {COLOR_MODEL_BW, false, false, COLOR_MODEL_BW, COLOR_MODEL_BW},
        {COLOR_MODEL_RGB, false, false, COLOR_MODEL_RGBA, COLOR_MODEL_RGBA},
        {COLOR_MODEL_BGR, false, false, COLOR_MODEL_BGRA, COLOR_MODEL_BGRA},
        {COLOR_MODEL_YUV, false, false, COLOR_MODEL_YUVA, COLOR_MODEL_YUVA},
        {COLOR_MODEL_YUYV, false, true, COLOR_MODEL_YUYV, COLOR_MODEL_YUYV},
        {COLOR_MODEL_YV12, false, true, COLOR_MODEL_YV12, COLOR_MODEL_YV12},
        {COLOR_MODEL_HSV, false, false, COLOR_MODEL_HSVA, COLOR_MODEL_HSVA},
        {COLOR_MODEL_BGRA, true, false, COLOR_MODEL_BGRA, COLOR_MODEL_BGR},
        {COLOR_MODEL_HSVA, true, false, COLOR_MODEL_HSVA, COLOR_MODEL_HSV},
        {COLOR_MODEL_ABGR, false, false, COLOR_MODEL_ABGR, COLOR_MODEL_ABGR},
        {COLOR_MODEL_NONE, false, false, COLOR_MODEL_NONE, COLOR_MODEL_NONE},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsColorModelAlphaLast(c.model), c.alphaLast) << c.model;
        EXPECT_EQ(IsColorModelSubsampled(c.model), c.subsampled) << c.model;
        EXPECT_EQ(GetColorModelWithAlpha(c.model), c.withAlpha) << c.model;
        EXPECT_EQ(ToggleColorModelAlpha(c.model), c.toggled) << c.model;
    }
}

// Every model's order, and what the drawing layer and OpenGL are given for
// it, agree with its channels and its alpha: a model the consumers take bytes
// of has as many bytes as channels, in one order.
TEST(ColorModels, EveryConsumersFormatFollowsTheOneOrderTable)
{
    struct Case {
        std::int32_t model;
        std::int32_t drawing;
        std::uint32_t gl;
    };
    // The GL codes: GL_RED 0x1903, GL_RGB 0x1907, GL_RGBA 0x1908, GL_BGR
    // 0x80E0, GL_BGRA 0x80E1.
    const Case cases[] = {
        {COLOR_MODEL_BW, DRAWING_FORMAT_GREY, 0x1903},   {COLOR_MODEL_RGB, DRAWING_FORMAT_RGB, 0x1907},
        {COLOR_MODEL_BGR, DRAWING_FORMAT_BGR, 0x80E0},   {COLOR_MODEL_RGBA, DRAWING_FORMAT_RGBA, 0x1908},
        {COLOR_MODEL_BGRA, DRAWING_FORMAT_BGRA, 0x80E1}, {COLOR_MODEL_ARGB, -1, 0},
        {COLOR_MODEL_ABGR, -1, 0},                      {COLOR_MODEL_YUV, -1, 0},
        {COLOR_MODEL_YUYV, -1, 0},                      {COLOR_MODEL_I420, -1, 0},
        {COLOR_MODEL_HSVA, -1, 0},                      {COLOR_MODEL_NONE, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        const ChannelOrder order = ChannelOrderOf(c.model);
        EXPECT_EQ(DrawingFormatOf(c.model), c.drawing);
        EXPECT_EQ(GlPixelFormatOf(c.model), c.gl);
        if (order.channels != 0) {
            EXPECT_EQ(order.channels, GetColorModelChannels(c.model));
            EXPECT_EQ(order.alphaLast, IsColorModelAlphaLast(c.model));
        }
    }
    // A transfer of a set size keeps the model's order.
    EXPECT_EQ(GlPixelFormatOf(COLOR_MODEL_RGB, 4), 0x1908u);
    EXPECT_EQ(GlPixelFormatOf(COLOR_MODEL_BGR, 4), 0x80E1u);
    EXPECT_EQ(GlPixelFormatOf(COLOR_MODEL_RGBA, 3), 0x1907u);
    EXPECT_EQ(GlPixelFormatOf(COLOR_MODEL_BGRA, 3), 0x80E0u);
    EXPECT_EQ(GlPixelFormatOf(COLOR_MODEL_BW, 3), 0u);
    EXPECT_EQ(GlPixelFormatOf(COLOR_MODEL_BGR, 2), 0u);
}

TEST(ColorModels, NamesInAnyLetterCase)
{
    struct Case {
        const char* name;
        std::int32_t model;
    };
    const Case cases[] = {{"BW", COLOR_MODEL_BW},     {"bgr", COLOR_MODEL_BGR},   {"Yv12", COLOR_MODEL_YV12},
                          {"ahsv", COLOR_MODEL_AHSV}, {"", COLOR_MODEL_NONE},     {"BGR ", COLOR_MODEL_NONE},
                          {"Unknown", COLOR_MODEL_NONE}, {"rgba\n", COLOR_MODEL_NONE}};
    for (const Case& c : cases)
        EXPECT_EQ(ColorModelFromName(c.name), c.model) << c.name;

    const char* const pixelNames[] = {"8_unsigned", "16_unsigned", "16_signed", "32_Float", "", ""};
    for (std::int32_t model = 0; model < 6; ++model)
        EXPECT_EQ(PixelModelName(model), pixelNames[model]) << model;
    EXPECT_EQ(PixelModelName(-1), "");
    EXPECT_EQ(PixelModelFromName("32_FLOAT"), PIXEL_MODEL_32F);
    EXPECT_EQ(PixelModelFromName("16_Signed"), PIXEL_MODEL_16S);
    EXPECT_EQ(PixelModelFromName("Float"), PIXEL_MODEL_NONE);
    EXPECT_EQ(PixelModelFromName(""), PIXEL_MODEL_NONE);
}

TEST(ColorModels, RgbToHsv)
{
    struct Case {
        double r, g, b;
        double h, s, v;
    };
    const Case cases[] = {
        {0.0, 0.0, 0.0, -1.0, 0.0, 0.0},          // black: no hue
        {1.0, 0.0, 0.0, 0.0, 1.0, 1.0},           // red
        {0.0, 1.0, 0.0, 1.0 / 3.0, 1.0, 1.0},     // green: 120 degrees
        {0.0, 0.0, 0.5, 2.0 / 3.0, 1.0, 0.5},     // dark blue: 240 degrees
        {1.0, 0.0, 0.5, 330.0 / 360.0, 1.0, 1.0}, // negative hue wraps
        {0.5, 0.5, 0.5, 0.0, 0.0, 0.5},           // grey: hue 0, not 0/0
    };
    for (const Case& c : cases) {
        const HSV_COLOR hsv = RgbToHsv(c.r, c.g, c.b);
        EXPECT_NEAR(hsv.hue, c.h, 1e-12) << c.r << " " << c.g << " " << c.b;
        EXPECT_NEAR(hsv.saturation, c.s, 1e-12);
        EXPECT_NEAR(hsv.value, c.v, 1e-12);
    }
}

}  // namespace color_models_test
}  // namespace Qev
