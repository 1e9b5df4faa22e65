#include "catalogs/rgbd_openni/oni_playback.h"

#include <algorithm>
#include <cstdint>

namespace Qev::openni {

namespace {

constexpr std::int32_t kMillisecondsPerSecond = 1000;
constexpr std::int32_t kReadsPerFrame = 2;
constexpr int kDepthShift = 2;

}  // namespace

std::int32_t PacingIntervalMilliseconds(std::int32_t nominalFrequency)
{
    // In 64 bits: twice the largest frequency passes INT32_MAX.
    return static_cast<std::int32_t>(kMillisecondsPerSecond /
                                     (std::int64_t{kReadsPerFrame} * std::max(nominalFrequency, 1)));
}

void ShiftRecordedDepth(const std::uint16_t* __restrict recorded, std::uint16_t* __restrict shifted, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        shifted[i] = static_cast<std::uint16_t>(recorded[i] << kDepthShift);
}

}  // namespace Qev::openni
