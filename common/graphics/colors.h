#pragma once
// Conversions of the kernel's colour values to and from packed Win32-style colours.
#include "common/graphics/win32_graphics.h"

namespace Qev {

// An RGB colour: three channels, nominally in [0, 1].
struct RGBColor {
    double red = 0;
    double green = 0;
    double blue = 0;
};

// Each channel times 255, truncated toward zero, its low 8 bits kept (NaN and
// values beyond the 64-bit range give 0).
COLORREF RGBToCOLORREF(const RGBColor& color);
// Bytes 0, 1 and 2 divided by 255.
RGBColor COLORREFToRGB(COLORREF color);

}  // namespace Qev
