#pragma once
// The simulated boards (QEV_EPIX_SIMULATED=1): units 0 and 2, a PIXCI CL1
// (model 14) and a PIXCI SV4 (model 4), each capturing 640 x 480 frames at
// 25 frames a second once started. The capture status is the number of
// frames captured since the start; frame f's sample at column x, row y is
// (x + y + f) mod 256 in grey, and (x + f, y + f, x + y + f) mod 256 as blue,
// green and red in colour, so the first pixel of each frame holds its counter.
#include <cstdint>
#include <memory>

#include "catalogs/epix/xclib_calls.h"

namespace Qev::epix {

inline constexpr std::int32_t kSimulatedUnits[] = {0, 2};
inline constexpr std::int32_t kSimulatedModels[] = {14, 4};
inline constexpr std::int32_t kSimulatedWidth = 640;
inline constexpr std::int32_t kSimulatedHeight = 480;
inline constexpr std::int32_t kSimulatedFrameMs = 40;

std::shared_ptr<const XclibCalls> SimulatedCalls();

// Sample s of frame f at (x, y): grey, or s = 0 blue, 1 green, 2 red.
inline constexpr std::uint8_t SimulatedSample(bool colour, std::int32_t frame, std::int32_t x, std::int32_t y,
                                              std::int32_t s)
{
    const std::int32_t value = !colour ? x + y : s == 0 ? x : s == 1 ? y : x + y;
    return static_cast<std::uint8_t>((value + frame) & 0xFF);
}

}  // namespace Qev::epix
