#include "sdk/color_models.h"

#include <algorithm>
#include <iterator>
#include <locale>

#include "kernel/objects/exception_impl.h"
#include "qev/IGeometric2D.h"
#include "sdk/shared_parameters.h"

namespace Qev {

namespace {

constexpr const char* kPixelModels[] = {"8_unsigned", "16_unsigned", "16_signed", "32_Float"};

// Upper case by the process's global locale, as names typed by users are.
std::string UpperCase(const std::string& text)
{
    const std::locale locale;
    std::string upper(text);
    for (char& c : upper)
        c = std::toupper(c, locale);
    return upper;
}

}  // namespace

std::int32_t GetColorModelChannels(std::int32_t model)
{
    switch (model) {
    case COLOR_MODEL_BW: return 1;
    case COLOR_MODEL_YUYV:
    case COLOR_MODEL_UYVY: return 2;
    case COLOR_MODEL_RGB:
    case COLOR_MODEL_BGR:
    case COLOR_MODEL_YUV:
    case COLOR_MODEL_I420:
    case COLOR_MODEL_YV12:
    case COLOR_MODEL_HSV: return 3;
    default:
        if (model >= COLOR_MODEL_BGRA && model <= COLOR_MODEL_AHSV)
            return 4;
        throw CLogicExceptionImpl("Unknown color model %d", static_cast<int>(model));
    }
}

std::int32_t ColorModelFromName(const std::string& name)
{
    const std::string upper = UpperCase(name);
    for (std::int32_t model = COLOR_MODEL_BW; model < COLOR_MODEL_NONE; ++model)
        if (upper == ColorModelName(model))
            return model;
    return COLOR_MODEL_NONE;
}

std::string PixelModelName(std::int32_t model)
{
    return model >= 0 && model < static_cast<std::int32_t>(std::size(kPixelModels)) ? kPixelModels[model] : "";
}

std::int32_t PixelModelFromName(const std::string& name)
{
    const std::string upper = UpperCase(name);
    for (std::int32_t model = 0; model < static_cast<std::int32_t>(std::size(kPixelModels)); ++model)
        if (upper == UpperCase(kPixelModels[model]))
            return model;
    return PIXEL_MODEL_NONE;
}

HSV_COLOR RgbToHsv(double red, double green, double blue)
{
    const double largest = std::max({red, green, blue});
    const double smallest = std::min({red, green, blue});
    HSV_COLOR hsv;
    hsv.value = largest;
    if (largest == 0.0) {
        hsv.hue = -1.0;
        return hsv;
    }
    hsv.saturation = (largest - smallest) / largest;
    const double d = largest - smallest;
    if (d == 0.0)
        return hsv;
    double hue;
    if (red == largest)
        hue = (green - blue) / d;
    else if (green == largest)
        hue = (blue - red) / d + 2.0;
    else
        hue = (red - green) / d + 4.0;
    hue *= 60.0;
    if (hue < 0.0)
        hue += 360.0;
    hsv.hue = hue / 360.0;
    return hsv;
}

ChannelOrder ChannelOrderOf(std::int32_t model)
{
    switch (model) {
    case COLOR_MODEL_BW: return {1, false, false, false};
    case COLOR_MODEL_RGB: return {3, false, false, false};
    case COLOR_MODEL_BGR: return {3, true, false, false};
    case COLOR_MODEL_RGBA: return {4, false, true, false};
    case COLOR_MODEL_BGRA: return {4, true, true, false};
    case COLOR_MODEL_ARGB: return {4, false, false, true};
    case COLOR_MODEL_ABGR: return {4, true, false, true};
    default: return {};
    }
}

std::int32_t DrawingFormatOf(std::int32_t model)
{
    const ChannelOrder order = ChannelOrderOf(model);
    switch (order.channels) {
    case 1: return DRAWING_FORMAT_GREY;
    case 3: return order.blueFirst ? DRAWING_FORMAT_BGR : DRAWING_FORMAT_RGB;
    case 4:
        if (order.alphaLast)
            return order.blueFirst ? DRAWING_FORMAT_BGRA : DRAWING_FORMAT_RGBA;
        return -1;
    default: return -1;
    }
}

namespace {

// OpenGL's codes of the pixel transfer formats (GL/gl.h, GL/glext.h).
constexpr std::uint32_t kGlRed = 0x1903;
constexpr std::uint32_t kGlRgb = 0x1907;
constexpr std::uint32_t kGlRgba = 0x1908;
constexpr std::uint32_t kGlBgr = 0x80E0;
constexpr std::uint32_t kGlBgra = 0x80E1;

}  // namespace

std::uint32_t GlPixelFormatOf(std::int32_t model)
{
    const ChannelOrder order = ChannelOrderOf(model);
    if (order.channels == 1)
        return kGlRed;
    if (order.channels == 4 && !order.alphaLast)
        return 0;
    return GlPixelFormatOf(model, order.channels);
}

std::uint32_t GlPixelFormatOf(std::int32_t model, std::int32_t bytes)
{
    const ChannelOrder order = ChannelOrderOf(model);
    if (order.channels < 3 || order.alphaFirst)
        return 0;
    switch (bytes) {
    case 3: return order.blueFirst ? kGlBgr : kGlRgb;
    case 4: return order.blueFirst ? kGlBgra : kGlRgba;
    default: return 0;
    }
}

}  // namespace Qev
