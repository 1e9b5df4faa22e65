#pragma once
// Parameter descriptions that several catalogs share, so that every block that
// offers them shows the same items and stores the same numbers: the letterbox
// mode of blocks that draw or convert images, the region and size pins of
// image blocks, and the names of the colour models.
#include <cstdint>
#include <string>

#include "common/graphics/rects.h"
#include "kernel/objects/pin_info.h"

namespace Qev {

// The letterbox modes (kLetterboxModeCount of common/graphics/rects.h): 0
// stretches over the whole target; the others keep the aspect ratio and place
// the image horizontally, then vertically ("None" on an axis stretches on that
// axis).

// The description of a letterbox-mode parameter with the given id, ready for
// RegisterParameter: an int from 0 inclusive to 16 exclusive shown as a combo
// of the sixteen modes.
pin_info MakeLetterboxModeParameterInfo(const std::string& id);

// The colour model and pixel model of the images a block makes, as
// parameters with the texts given: kernel ints, not run-time, shown as combos
// whose values are the image codes: the 17 colour model names in code order
// (0 "BW" ... 16 "AHSV"), and 0 "8_unsigned", 1 "16_unsigned", 2 "16_signed",
// 3 "32_Float".
inline constexpr int kColorModelCount = 17;
inline constexpr int kPixelModelCount = 4;
pin_info MakeColorModelParameterInfo(const std::string& id, const std::string& name, const std::string& description);
pin_info MakePixelModelParameterInfo(const std::string& id, const std::string& name, const std::string& description);
// The name and description that the audio and media blocks give their pixel
// model parameter.
inline constexpr const char* kStandardPixelModelName = "Pixel model";
inline constexpr const char* kStandardPixelModelDescription =
    "Pixel model of the image. Specifies the number of bits used for each channel, hence the color definition. May "
    "assume one of the following values:\r\n8 bits unsigned integer;\r\n16 bits unsigned integer;\r\n16 bits signed "
    "integer;\r\n32 bits floating point.";

// A pin of a region of interest in image pixels, ("base", "roi2d_int"), with
// the texts given (run-time, as pins are by default).
pin_info MakeRoi2DIntPinInfo(const std::string& id, const std::string& name, const std::string& description);
// A parameter of a size in pixels, ("base", "size2d_int"), with the texts
// given; not run-time.
pin_info MakeSize2DIntParameterInfo(const std::string& id, const std::string& name, const std::string& description);

// A bool parameter, not run-time.
pin_info MakeBoolParameterInfo(const std::string& id, const std::string& name, const std::string& description);

// The name of a colour model (0 "BW" ... 16 "AHSV"); any other code throws a
// logic exception "Unknown color model %d".
std::string ColorModelName(std::int32_t code);

// A TCP or UDP port: the domain every port parameter has, 1 to 65535 (a
// port outside it is refused as a stored or set value is, instead of being
// bound modulo 65536 or failing at Init without naming the port).
inline constexpr std::int32_t kLowestPort = 1;
inline constexpr std::int32_t kHighestPort = 65535;
inline pin_info& WithPortDomain(pin_info& info)
{
    info.int_domain(true).lower_bound(kLowestPort, true).upper_bound(kHighestPort, true);
    return info;
}

}  // namespace Qev
