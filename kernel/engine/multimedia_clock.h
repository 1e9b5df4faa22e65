#pragma once
// The kernel's clock ("kernel", "multimedia"): time since Start read from the
// monotonic counter, a tick on a fixed grid and one-shot and periodic alarms,
// all served by one system clock thread. No timer is polled: every tick and
// every alarm is one alarm of the system clock, rescheduled from its own
// callback, and the tick time is computed from the clock so that the grid does
// not drift with the callback's duration.
#include <atomic>
#include <cstdint>
#include <map>

#include <boost/thread/recursive_mutex.hpp>

#include "common/threads/system_clock.h"
#include "kernel/engine/clock_impl.h"

namespace Qev {

class CMultimediaClockImpl : public CClockImpl<IClock> {
public:
    explicit CMultimediaClockImpl(const OBJECT_CREATIONCTX* context);
    ~CMultimediaClockImpl() override;

    void SetPeriod(TIME period) override { m_period.store(period, std::memory_order_relaxed); }
    TIME GetPeriod() const override { return m_period.load(std::memory_order_relaxed); }
    void SetTickOrigin(TIME origin) override { m_tickOrigin.store(origin, std::memory_order_relaxed); }
    TIME GetTickOrigin() const override { return m_tickOrigin.load(std::memory_order_relaxed); }
    std::uint32_t AddAlarm(TIME at, std::int64_t target, std::int64_t cookie) override;
    std::uint32_t AddPeriodicAlarm(TIME period, TIME start, std::int64_t target, std::int64_t cookie) override;
    void RemoveAlarm(std::uint32_t alarmID) override;
    void RemoveAllAlarms() override;
    void Start() override;
    TIME GetTime() override;
    void Stop() override;

    // The latest point of the grid (origin + k * period) at or before now.
    static TIME GridPoint(TIME now, TIME origin, TIME period);

    // The time of tqc::precise_now at which the running clock reads the time.
    tqc::xtime TimePointOf(TIME time) const;
    // With on, the clock keeps its period but schedules no tick of its own:
    // its callback keeps the grid of ticks on a thread of its own (the
    // engine's worker, which then sleeps until each tick itself). Read by
    // Start.
    void SetTicksKeptByCallback(bool on) { m_ticksKeptByCallback.store(on, std::memory_order_relaxed); }

private:
    using alarm_ptr = tqc::system_clock::alarm_ptr;

    void ScheduleTick(TIME time, TIME period, TIME origin);
    void Tick(const alarm_ptr& fired, TIME period, TIME origin);
    void OneShot(const alarm_ptr& fired, std::uint32_t id, std::int64_t target, std::int64_t cookie);
    void Periodic(const alarm_ptr& fired, std::uint32_t id, TIME period, TIME start, std::int64_t target,
                  std::int64_t cookie);
    alarm_ptr AddPeriodicTimePoint(TIME at, std::uint32_t id, TIME period, TIME start, std::int64_t target,
                                   std::int64_t cookie);
    // Whether the record is still the one the table holds for the id.
    bool IsCurrentAlarm(std::uint32_t id, const alarm_ptr& record);

    std::atomic<TIME> m_period{0};
    std::atomic<TIME> m_tickOrigin{0};
    // The time point of Start, in TIME units, and whether the clock runs.
    std::atomic<TIME> m_startTime{0};
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_ticksKeptByCallback{false};
    alarm_ptr m_tickAlarm;
    std::map<std::uint32_t, alarm_ptr> m_alarms;
    std::atomic<std::uint32_t> m_nextAlarmID{0};
    // Guards the tick alarm and the alarm table; no callback runs under it.
    boost::recursive_mutex m_lock;
    // Last: its thread calls back into the members above, and its destructor
    // joins that thread before they go.
    tqc::system_clock m_clock{true, true};
};

}  // namespace Qev
