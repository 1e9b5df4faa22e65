#include "sdk/shared_parameters.h"

#include <iterator>

#include "kernel/objects/exception_impl.h"
#include "sdk/color_models.h"

namespace Qev {

namespace {

constexpr const char* kLetterboxModes[kLetterboxModeCount] = {
    "No letterbox", "CenterMiddle", "NoneTop",     "NoneMiddle",  "NoneBottom", "LeftNone",
    "LeftTop",      "LeftMiddle",   "LeftBottom",  "CenterNone",  "CenterTop",  "CenterBottom",
    "RightNone",    "RightTop",     "RightMiddle", "RightBottom",
};

constexpr const char* kLetterboxDescription =
    "Specifies where to place mattes and image when using letterboxing. in 'No letterbox' the aspectRatio is not "
    "preserved, and the source image is stretched or shrinked to cover all available space. In the other cases, "
    "the aspect ratio is (or might be) preserved, thus a black frame might be needed on the horizontal or vertical "
    "side to cover the unused space. This enumerator specifies where to place such black frame.\n"
    "Since the user might not know in advance whether letterboxing will place mattes above/below or left/right, "
    "each mode specifies how to behave in both cases. As an example, the letterbox mode left-middle means that if "
    "the image needs mattes on the sides, the image will be put to the extreme left, and the matte will span the "
    "right side; if the image needs mattes above/below, the image will be vertically centered. Hence, the mode is "
    "made of two terms, the first referring to the horizontal centering of the image, the second referring to the "
    "vertical centering. Horizontal centering may assume values none, left, center, or right. Vertical centering "
    "may assume values none, top, middle, or bottom. The term none means that if letterboxing is needed on that "
    "direction, than the image is stretched to fill the whole size. E.g., elmNoneTop means that is image is "
    "thinner than the destination rect, than no letterboxing is applied and the image is stretched horizontally. "
    "However, it the image is larger than the destination rect, than letterboxing is applied by putting the image "
    "on the top and a single matte below.";

constexpr const char* kColorModels[] = {
    "BW",   "RGB",  "BGR",  "YUV",  "YUYV", "UYVY", "I420", "YV12", "HSV",
    "BGRA", "RGBA", "YUVA", "HSVA", "ABGR", "ARGB", "AYUV", "AHSV",
};

}  // namespace

pin_info MakeLetterboxModeParameterInfo(const std::string& id)
{
    pin_info info(id);
    info.name("LetterBox Mode").description(kLetterboxDescription);
    combo_layout& combo = info.combo(kLetterboxModeCount, true, true);
    for (int mode = 0; mode < kLetterboxModeCount; ++mode)
        combo.item(mode, kLetterboxModes[mode]);
    return info;
}

namespace {

// A design-time int parameter shown as a combo of the names of its values.
template <class Name>
pin_info DesignTimeCodeParameter(const std::string& id, const std::string& name, const std::string& description,
                                 int count, Name nameOf)
{
    pin_info info(id);
    info.name(name).description(description).run_time(false);
    combo_layout& combo = info.combo(count, true, true);
    for (int code = 0; code < count; ++code)
        combo.item(code, nameOf(code));
    return info;
}

}  // namespace

pin_info MakeColorModelParameterInfo(const std::string& id, const std::string& name, const std::string& description)
{
    return DesignTimeCodeParameter(id, name, description, kColorModelCount,
                                   [](int code) { return std::string(kColorModels[code]); });
}

pin_info MakePixelModelParameterInfo(const std::string& id, const std::string& name, const std::string& description)
{
    return DesignTimeCodeParameter(id, name, description, kPixelModelCount, [](int code) { return PixelModelName(code); });
}

pin_info MakeRoi2DIntPinInfo(const std::string& id, const std::string& name, const std::string& description)
{
    pin_info info(id);
    info.name(name).description(description).roi2d_int_type();
    return info;
}

pin_info MakeSize2DIntParameterInfo(const std::string& id, const std::string& name, const std::string& description)
{
    pin_info info(id);
    info.name(name).description(description).size2d_int_type().run_time(false);
    return info;
}

pin_info MakeBoolParameterInfo(const std::string& id, const std::string& name, const std::string& description)
{
    pin_info info(id);
    info.name(name).description(description).bool_type().run_time(false);
    return info;
}

std::string ColorModelName(std::int32_t code)
{
    if (code < 0 || code >= static_cast<std::int32_t>(std::size(kColorModels)))
        throw CLogicExceptionImpl("Unknown color model %d", static_cast<int>(code));
    return kColorModels[code];
}

}  // namespace Qev
