#pragma once
// The activation of a source block that fires at patch start, on a period of
// the patch clock and at an absolute clock time, and always on request (its
// bang parameter): the block's settings put into its scheduling info. A period
// that is not positive gives no grid of activations: periodic activation
// stays off then.
#include "qev/IBlockSchedulingInfo.h"
#include "qev/types.h"

namespace Qev {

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
