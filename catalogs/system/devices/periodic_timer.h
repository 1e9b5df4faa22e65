#pragma once
// A periodic timer of whole milliseconds on a thread of its own: the tick
// runs at absolute deadlines start + k x period on the monotonic clock, so
// the periods do not drift with the time the tick takes. After a late wake-up
// (the thread preempted for more than a period) the tick runs once and the
// deadlines missed meanwhile are dropped, and counted: the next one is the
// first deadline of the schedule after the wake-up, never a burst of ticks.
// Ticks plus dropped deadlines are the deadlines of the schedule passed.
//
// Stopping or destroying the timer wakes its thread and joins it: once Stop
// or the destructor returns, no tick runs, and the deadlines that passed
// while the thread waited are counted as dropped: ticks plus dropped
// deadlines are then those of the schedule up to the stop.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

namespace Qev::system {

// Nanoseconds on the monotonic clock.
using MonotonicTime = std::int64_t;

// The first deadline start + k x period (k >= 1) later than `now`.
MonotonicTime NextDeadline(MonotonicTime start, MonotonicTime period, MonotonicTime now);

// What the timer's thread waits on; the tests give a scripted one.
class TimerClock {
public:
    virtual ~TimerClock() = default;
    virtual MonotonicTime Now() = 0;
    // Waits until the clock reaches `deadline`; false once Interrupt was
    // called (then at once, and for every later call).
    virtual bool WaitUntil(MonotonicTime deadline) = 0;
    // Called from another thread to end the waits.
    virtual void Interrupt() = 0;
};

// CLOCK_MONOTONIC through a timerfd set to the absolute deadline, with an
// eventfd that interrupts the wait.
std::unique_ptr<TimerClock> MonotonicTimerClock();

class PeriodicTimer {
public:
    using Tick = std::function<void()>;

    // Null (no thread started) when the delay is 0 ms, which a periodic
    // timer refuses, or when no clock could be made.
    static std::unique_ptr<PeriodicTimer> Create(std::uint32_t delayMilliseconds, Tick tick,
                                                 std::unique_ptr<TimerClock> clock = MonotonicTimerClock());
    ~PeriodicTimer();
    PeriodicTimer(const PeriodicTimer&) = delete;
    PeriodicTimer& operator=(const PeriodicTimer&) = delete;

    // Ends the ticks (at once when called again).
    void Stop();
    // The deadlines dropped so far (from any thread).
    std::uint64_t Dropped() const { return m_dropped.load(std::memory_order_relaxed); }

private:
    PeriodicTimer(MonotonicTime period, Tick tick, std::unique_ptr<TimerClock> clock);
    void Run(MonotonicTime start);

    MonotonicTime m_period;
    Tick m_tick;
    std::unique_ptr<TimerClock> m_clock;
    std::atomic<std::uint64_t> m_dropped{0};
    std::thread m_thread;
};

}  // namespace Qev::system
