#pragma once
// The timers the legacy catalog lends its blocks' components, on one kernel
// clock ("kernel", "multimedia") made by the first timer and dropped with the
// last. A timer fires first at the clock time of AddTimer plus its first delay
// and, when it repeats, then every interval after each alarm it fired at, so
// that it keeps its phase. A one-shot timer stays registered after it fired
// until it is removed.
//
// The units are those of the components' timer interface, kept as they are:
// the interval is in milliseconds, the first delay is added to the clock time
// as it comes, and ChangeTimer's time is an absolute clock time of 32 bits.
//
// Firing notifies by the flags: kSetEvent sets the event the callback field
// holds, kPulseEvent pulses it, otherwise the callback is called with (timer
// id, 0, user value, 0, 0). The callback runs on the clock's thread without a
// lock of the service held, so it may add, change or remove timers.
#include <cstdint>
#include <mutex>
#include <set>

#include "catalogs/legacy/com/legacy_event.h"
#include "kernel/core/counted_ref.h"
#include "qev/IClock.h"
#include "qev/IKernelServices.h"

namespace Qev::legacy {

using LegacyTimerProc = void (*)(std::uint32_t timerID, std::uint32_t message, std::uintptr_t user, std::uintptr_t,
                                 std::uintptr_t);

// The timer flags.
inline constexpr std::uint32_t kTimerPeriodic = 0x1;
inline constexpr std::uint32_t kTimerSetEvent = 0x10;
inline constexpr std::uint32_t kTimerPulseEvent = 0x20;

// The clock's tick interval: one second.
inline constexpr TIME kTimerClockPeriod = 10000000;

// One timer: what it was added with, the alarm it waits for and its id (the
// id of its first alarm, never changed).
struct CMMediaTimerInfo {
    std::uint32_t interval;
    std::uint32_t firstDelay;
    std::uint32_t alarmID;
    std::uint32_t timerID;
    // A LegacyTimerProc, or with an event flag a com::LegacyEvent.
    std::uintptr_t callback;
    std::uintptr_t user;
    std::uint32_t flags;
};

class CLegacyTimerService final : public IClockCallback {
public:
    explicit CLegacyTimerService(IKernelServices* services);
    ~CLegacyTimerService();
    CLegacyTimerService(const CLegacyTimerService&) = delete;
    CLegacyTimerService& operator=(const CLegacyTimerService&) = delete;

    // The timer's id. Throws CLogicExceptionImpl when no clock can be made.
    std::uint32_t AddTimer(std::uint32_t interval, std::uint32_t resolution, std::uintptr_t callback,
                           std::uintptr_t user, std::uint32_t flags, std::uint32_t firstDelay);
    // Moves the timer's pending alarm to the absolute time; another id does nothing.
    void ChangeTimer(std::uint32_t timerID, std::uint32_t resolution, std::uint32_t alarmTime);
    // Another id does nothing; removing the last timer stops and drops the clock.
    void RemoveTimer(std::uint32_t timerID);

    // Whether a clock is there, and the one there (not held), for tests.
    bool HasClock();
    IClock* GetClock();
    std::size_t TimerCount();

    void OnClockTick(TIME, IClock*) override {}
    void OnAlarm(TIME requested, TIME current, std::uint32_t alarmID, std::int64_t target,
                 std::int64_t cookie) override;
    void OnPeriodicAlarm(TIME, TIME, TIME, std::uint32_t, std::int64_t, std::int64_t) override {}

private:
    // The clock, or the logic exception when there is none.
    IClock& Clock();

    IKernelServices* m_services;
    counted_ref<IClock> m_clock;
    std::set<CMMediaTimerInfo*> m_timers;
    // Taken by OnAlarm alone; the operations take m_serviceLock first.
    std::recursive_mutex m_timerLock;
    std::recursive_mutex m_serviceLock;
};

}  // namespace Qev::legacy
