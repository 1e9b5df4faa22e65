#pragma once
// Activation periods that a block works out from its parameters (a sampling
// rate, a playback speed, a velocity): a whole number of 100-ns ticks of the
// patch clock. A period below one tick would make the block due at every
// pass, so that it runs without a pause; one beyond TIME would wrap round to
// a time long past. A block refuses a parameter value that gives either, with
// the message of its parameter's range, and a stored one fails its Init (as
// the kernel's bang generator refuses a period that is not positive).
#include <optional>

#include "kernel/patch/timed_activation.h"
#include "qev/types.h"

namespace Qev {

// The period worked out as a real number of ticks, truncated toward zero;
// none when it is below one tick, not a number, or beyond TIME.
inline std::optional<TIME> ClockPeriodOf(double ticks)
{
    constexpr double kBeyondTime = 9223372036854775808.0;  // 2^63
    if (!(ticks >= 1.0 && ticks < kBeyondTime))
        return std::nullopt;
    return static_cast<TIME>(ticks);
}

// The period worked out as ClockPeriodOf does, raised to the shortest period
// a clock activates a block at (kMinTimedPeriod, 1 ms) when it is shorter,
// so that a block never takes a whole core to its clock; `raised` says
// whether it was (for the block's warning of kPeriodTooShort). None where
// ClockPeriodOf has none.
inline std::optional<TIME> ClockPeriodAtLeastTheShortest(double ticks, bool* raised = nullptr)
{
    std::optional<TIME> period = ClockPeriodOf(ticks);
    const bool shorter = period && *period < kMinTimedPeriod;
    if (shorter)
        period = kMinTimedPeriod;
    if (raised)
        *raised = shorter;
    return period;
}

}  // namespace Qev
