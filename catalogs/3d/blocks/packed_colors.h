#pragma once
// Colour parameters as the 3D objects and spaces take them: one packed
// 0xAABBGGRR value, each component x 255 truncated toward zero (below 0 or
// not a number gives 0, above 1 gives 255).
#include <cstdint>

#include "catalogs/3d/datatypes/records_3d.h"
#include "qev/IUserInterfaceDatatypes.h"

namespace Qev {

inline std::uint8_t ColorByte(double component)
{
    const double scaled = component * 255;
    if (!(scaled > 0))
        return 0;
    return scaled >= 255 ? std::uint8_t(255) : std::uint8_t(scaled);
}

inline PackedColor PackedOf(const IRGBColor* color, std::uint8_t alpha)
{
    const RGB_COLOR_VALUE* v = color->GetValue();
    return PackColor(ColorByte(v->red), ColorByte(v->green), ColorByte(v->blue), alpha);
}

}  // namespace Qev
