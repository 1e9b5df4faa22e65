#pragma once
// The activation of a source block that fires at patch start, on a period of
// the patch clock and at an absolute clock time, and always on request (its
// bang parameter): the block's settings put into its scheduling info. A period
// that is not positive gives no grid of activations: periodic activation
// stays off then.
#include "qev/IBlockSchedulingInfo.h"
#include "qev/IScalarDatatypes.h"
#include "qev/types.h"

namespace Qev {

// The shortest period that a block's clock activates it at, in 100-ns
// ticks: 1 ms, a thousand activations a second. A shorter one would have the
// block due at every pass of the engine, taking a whole core.
inline constexpr TIME kMinTimedPeriod = 10000;
inline constexpr const char* kPeriodTooShort = "a clock period is at least 10000 ticks of 100 ns (1 ms)";

// The period of the block's kernel "time" parameter `id`, raised to
// kMinTimedPeriod when it is shorter, with the block's warning of a value
// not kept.
template <class Block>
TIME ClockPeriodAtLeastTheShortest(Block& block, const char* id)
{
    ITime* period = block.template GetParameterDatatype<ITime>(id);
    if (period->GetValue() >= kMinTimedPeriod)
        return period->GetValue();
    block.template ReplaceStoredValue<ITime>(id, kMinTimedPeriod, kPeriodTooShort);
    return kMinTimedPeriod;
}

struct TimedActivation {
    bool patchStart = false;
    bool periodic = false;
    TIME period = 0;
    TIME phase = 0;
    bool absolute = false;
    TIME absoluteTime = 0;
};

inline void ApplyTimedActivation(IBlockSchedulingInfo& scheduling, const TimedActivation& settings)
{
    scheduling.SetOnRequestActivation(true);
    scheduling.SetEventBasedActivation(settings.patchStart);
    scheduling.SetTimeBasedActivation(settings.periodic || settings.absolute);
    if (settings.patchStart)
        scheduling.GetEventBasedActivationInfo()->AddKernelEvent("kernel", "patch-start");
    if (!settings.periodic && !settings.absolute)
        return;
    ITimeBasedActivationInfo* time = scheduling.GetTimeBasedActivationInfo();
    const bool periodic = settings.periodic && settings.period > 0;
    time->SetPeriodic(periodic);
    if (periodic) {
        time->SetPeriod(settings.period);
        time->SetPhase(settings.phase);
    }
    time->SetAbsoluteTimeActivation(settings.absolute);
    if (settings.absolute)
        time->SetAbsoluteTime(settings.absoluteTime);
}

}  // namespace Qev
