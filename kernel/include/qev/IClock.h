#pragma once
// The time base of a running patch: time since Start, a periodic tick and
// one-shot and periodic alarms, delivered to one callback.
#include <cstdint>

#include "qev/IObject.h"
#include "qev/types.h"

namespace Qev {

class IClock;

// What a clock calls, on its own thread.
class QEV_EXPORT IClockCallback {
public:
    virtual void OnClockTick(TIME tick, IClock* clock) = 0;
    virtual void OnAlarm(TIME requested, TIME current, std::uint32_t alarmID, std::int64_t target,
                         std::int64_t cookie) = 0;
    virtual void OnPeriodicAlarm(TIME tick, TIME current, TIME period, std::uint32_t alarmID, std::int64_t target,
                                 std::int64_t cookie) = 0;

protected:
    ~IClockCallback() = default;
};

// Operations in slot order after those of IObject. The target of an alarm is
// carried as a 64-bit integer; the cookie is handed back unchanged.
class QEV_EXPORT IClock : public IObject {
public:
    virtual void SetClockCallback(IClockCallback* callback) = 0;
    virtual IClockCallback* GetClockCallback() = 0;
    virtual const IClockCallback* GetClockCallback() const = 0;
    virtual void SetPeriod(TIME period) = 0;
    virtual TIME GetPeriod() const = 0;
    virtual void SetTickOrigin(TIME origin) = 0;
    virtual TIME GetTickOrigin() const = 0;
    virtual std::uint32_t AddAlarm(TIME at, std::int64_t target, std::int64_t cookie) = 0;
    virtual std::uint32_t AddPeriodicAlarm(TIME period, TIME start, std::int64_t target, std::int64_t cookie) = 0;
    virtual void RemoveAlarm(std::uint32_t alarmID) = 0;
    virtual void RemoveAllAlarms() = 0;
    virtual void Start() = 0;
    virtual TIME GetTime() = 0;
    virtual void SetReservedTime1(TIME time) = 0;
    virtual void Stop() = 0;
    virtual ~IClock() = default;
    virtual TIME GetReservedTime() = 0;
    virtual void SetReservedTime2(TIME time) = 0;
};

}  // namespace Qev
