#pragma once
// The placement of a source rectangle onto a destination rectangle of a
// receiving image, shared by the picture-in-picture and merge blocks.
#include <cstdint>

#include "qev/BaseValueTypes.h"

namespace Qev {

// Clips the destination rectangle against a receiving image of that size and
// cuts from the source the same share of its width and height: a destination
// (-100, 0, 200, h) over a source 200 wide keeps destination (0, 0, 100, h)
// and source columns 100..199 (counted from the source rectangle's own x).
// False, the rectangles left in any state, when there is nothing to place:
// an empty source or destination (width or height below 1), or a
// destination wholly outside the image.
bool ClipPlacement(ROI_2D_INT& source, ROI_2D_INT& destination, std::int32_t width, std::int32_t height);

}  // namespace Qev
