#pragma once
// What the recorded-file player computes on its own: the pause of its pacing
// thread between two reads and the depth values as it outputs them.
#include <cstddef>
#include <cstdint>

namespace Qev::openni {

// The pacing thread reads twice per nominal frame: 1000 / (2 n) ms in integer
// arithmetic (30 frames/s give 16 ms, more than 500 give 0); a frequency below
// 1 counts as 1.
std::int32_t PacingIntervalMilliseconds(std::int32_t nominalFrequency);

// Recorded depth values shifted left by 2 bits into another buffer (x 4
// while the result fits in 16 bits).
void ShiftRecordedDepth(const std::uint16_t* recorded, std::uint16_t* shifted, std::size_t count);

}  // namespace Qev::openni
