#pragma once
// The rectangles a display window hands a block's drawing hook, in whole
// pixels: each of x, y, width and height rounded to the nearest integer and
// held to the int32 range.
#include <cmath>

#include "common/graphics/truncation.h"
#include "qev/BaseValueTypes.h"
#include "qev/IBlockOperations.h"

namespace Qev {

inline ROI_2D_INT WindowPixels(const BlockRect& rect)
{
    return {detail::TruncateToInt32(std::round(rect.x)), detail::TruncateToInt32(std::round(rect.y)),
            detail::TruncateToInt32(std::round(rect.width)), detail::TruncateToInt32(std::round(rect.height))};
}

}  // namespace Qev
