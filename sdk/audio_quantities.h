#pragma once
// Conversions of audio quantities that the audio catalogs' devices, readers,
// displays and blocks share: a count of samples as a time, the bits per
// sample of an audio sample-format code, and a sampling rate as a whole
// number.
#include <cstdint>

#include "qev/types.h"

namespace Qev {

// count x 10,000,000 / rate in 100-ns ticks, truncated toward zero as if the
// product were taken first; a rate of 0 or below gives the infinite time
// 0x7FFFFFFFFFFFFFFF, and so does a count whose time lies beyond the range of
// TIME (its negative for a negative count).
constexpr TIME SamplesToTime(std::int64_t count, std::int32_t rate)
{
    if (rate <= 0)
        return TIME_INFINITE;
    constexpr std::int64_t kTicksPerSecond = 10'000'000;
    // count = whole x rate + rest: the whole seconds exactly, the rest's
    // ticks truncated as the whole product's would be.
    const std::int64_t whole = count / rate;
    const std::int64_t rest = count % rate;
    if (whole > TIME_INFINITE / kTicksPerSecond)
        return TIME_INFINITE;
    if (whole < -(TIME_INFINITE / kTicksPerSecond))
        return -TIME_INFINITE;
    const std::int64_t ticks = whole * kTicksPerSecond;
    const std::int64_t restTicks = rest * kTicksPerSecond / rate;
    if (ticks > 0 && restTicks > TIME_INFINITE - ticks)
        return TIME_INFINITE;
    if (ticks < 0 && restTicks < -TIME_INFINITE - ticks)
        return -TIME_INFINITE;
    return ticks + restTicks;
}

// The bits per sample of an audio sample-format code: 8 for codes 0 and 1, 16
// for 2 and 3, 24 for 6 and 7, 32 for 4, 5, 8, 9 and 10; 0 above 10.
constexpr int GetSampleFormatBits(std::uint32_t format)
{
    constexpr int kBits[] = {8, 8, 16, 16, 32, 32, 24, 24, 32, 32, 32};
    return format < sizeof(kBits) / sizeof(kBits[0]) ? kBits[format] : 0;
}

// A sampling rate truncated toward zero, as the blocks keep it; 0 for one
// that no int holds (NaN, infinite, huge).
constexpr std::int32_t TruncatedRate(double rate)
{
    constexpr double kAboveLargest = 2147483648.0;
    return rate > -kAboveLargest && rate < kAboveLargest ? static_cast<std::int32_t>(rate) : 0;
}

}  // namespace Qev
