#include "catalogs/imaging/composition/placement.h"

#include <algorithm>

namespace Qev {

namespace {

// One axis: source start and length, destination start and length, the
// receiving image's length. Products in 64 bits: lengths up to the int range.
bool ClipAxis(std::int32_t& from, std::int32_t& fromLength, std::int32_t& to, std::int32_t& toLength,
              std::int32_t limit)
{
    if (fromLength < 1 || toLength < 1 || to >= limit || std::int64_t{to} + toLength <= 0)
        return false;
    if (to < 0) {
        const auto cut = static_cast<std::int32_t>(std::int64_t{fromLength} * -std::int64_t{to} / toLength);
        from += cut;
        fromLength -= cut;
        toLength += to;
        to = 0;
    }
    if (std::int64_t{to} + toLength > limit) {
        const std::int32_t visible = limit - to;
        fromLength = static_cast<std::int32_t>(std::int64_t{visible} * fromLength / toLength);
        toLength = visible;
    }
    // A sliver of a much enlarged source still shows one source pixel.
    fromLength = std::max(fromLength, 1);
    return toLength >= 1;
}

}  // namespace

bool ClipPlacement(ROI_2D_INT& source, ROI_2D_INT& destination, std::int32_t width, std::int32_t height)
{
    return ClipAxis(source.x, source.width, destination.x, destination.width, width) &&
           ClipAxis(source.y, source.height, destination.y, destination.height, height);
}

}  // namespace Qev
