#pragma once
// The skeleton smoothing of "Smooth_quantity": level k (1 to 4) passes the
// frame through the filter once with each set from the k-th to the last, in
// table order; 0 does not smooth.
#include <cstdint>
#include <vector>

#include "catalogs/rgbd_kinectsdk/sensor/nui_runtime.h"

namespace Qev::kinect {

inline constexpr NuiSmoothParameters kSmoothingSets[] = {
    {0.2f, 0.7f, 0.5f, 0.1f, 0.1f},
    {0.5f, 0.5f, 0.5f, 0.05f, 0.04f},
    {0.5f, 0.1f, 0.5f, 0.1f, 0.1f},
    {0.7f, 0.3f, 1.0f, 1.0f, 1.0f},
};
inline constexpr std::int32_t kSmoothingSetCount = 4;

// The indices of the sets applied at the level, in order (none outside 1 .. 4).
inline std::vector<std::int32_t> SmoothingSequence(std::int32_t level)
{
    std::vector<std::int32_t> sets;
    if (level >= 1 && level <= kSmoothingSetCount)
        for (std::int32_t set = level - 1; set < kSmoothingSetCount; ++set)
            sets.push_back(set);
    return sets;
}

}  // namespace Qev::kinect
