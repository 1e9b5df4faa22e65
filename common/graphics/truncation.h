#pragma once
// Conversion of computed coordinates and font numbers to 32-bit integers.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace Qev::detail {

// A double truncated toward zero into the 32-bit range; NaN gives 0. Keeps
// degenerate input (zero sizes, huge factors) from undefined conversions.
inline std::int32_t TruncateToInt32(double value)
{
    if (std::isnan(value))
        return 0;
    constexpr double low = std::numeric_limits<std::int32_t>::min();
    constexpr double high = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(std::clamp(std::trunc(value), low, high));
}

}  // namespace Qev::detail
