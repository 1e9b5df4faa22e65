#include "common/graphics/colors.h"

#include "common/drawing/color.h"

namespace Qev {

COLORREF RGBToCOLORREF(const RGBColor& color)
{
    return tqc::draw::color::toColorRef(tqc::draw::color::fromUnitTruncated(color.red, color.green, color.blue));
}

RGBColor COLORREFToRGB(COLORREF color)
{
    const tqc::draw::Rgba8 bytes = tqc::draw::color::fromColorRef(color);
    return {bytes.r / 255.0, bytes.g / 255.0, bytes.b / 255.0};
}

}  // namespace Qev
