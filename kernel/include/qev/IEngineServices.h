#pragma once
// What the engine offers every block at Init: its clock, alarms on that clock
// and the time of the pass in progress. Operations in slot order.
#include <cstdint>

#include "common/base/export.h"
#include "qev/types.h"

namespace Qev {

class IAlarmTarget;
class IBlockPin;
class IClock;
class IPinSignature;

class QEV_EXPORT IEngineServices {
public:
    virtual void Destroy() = 0;
    virtual IClock* GetClock() = 0;
    // An alarm with a target is delivered to the target on the clock's thread.
    virtual std::uint32_t AddAlarm(TIME at, IAlarmTarget* target, std::int64_t cookie) = 0;
    virtual std::uint32_t AddPeriodicAlarm(TIME period, TIME start, IAlarmTarget* target, std::int64_t cookie) = 0;
    virtual void RemoveAlarm(std::uint32_t alarmID) = 0;
    virtual TIME GetCurrentTime() = 0;
    virtual TIME GetOutputTime(IPinSignature* pinSignature) = 0;
    virtual TIME GetCurrentTime(const void* unused) = 0;
    virtual TIME GetBlockTimeOffset(const void* unused) = 0;
    // Offers a pass of kind 5 at once, on the caller's thread, to the blocks
    // that follow the pin's block in the execution order.
    virtual bool ExecuteAfterPin(IBlockPin* pin) = 0;

protected:
    ~IEngineServices() = default;
};

}  // namespace Qev
