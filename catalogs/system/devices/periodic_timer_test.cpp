// The periodic timer's schedule against a scripted clock (deadlines k x
// period from the start, one tick and no burst after a late wake-up), and the
// timer on the monotonic clock: its ticks over a window, the refused delay of
// 0 ms, and no tick once it is destroyed.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "catalogs/system/devices/periodic_timer.h"

namespace periodic_timer_test {

using namespace Qev::system;
using ::testing::ElementsAreArray;

constexpr MonotonicTime kMs = 1000000;

struct DeadlineCase {
    MonotonicTime start, period, now, next;
};

class NextDeadlineTable : public ::testing::TestWithParam<DeadlineCase> {};

TEST_P(NextDeadlineTable, IsTheFirstMultipleOfThePeriodFromTheStartAfterNow)
{
    const DeadlineCase c = GetParam();
    EXPECT_EQ(NextDeadline(c.start, c.period, c.now), c.next);
}

INSTANTIATE_TEST_SUITE_P(Schedule, NextDeadlineTable,
                         ::testing::Values(DeadlineCase{0, 10 * kMs, 0, 10 * kMs},            // at the start
                                           DeadlineCase{0, 10 * kMs, 10 * kMs, 20 * kMs},     // on time
                                           DeadlineCase{0, 10 * kMs, 10 * kMs + 1, 20 * kMs}, // a little late
                                           DeadlineCase{0, 10 * kMs, 35 * kMs, 40 * kMs},     // two periods missed
                                           DeadlineCase{500, 15 * kMs, 500 + 45 * kMs, 500 + 60 * kMs},
                                           DeadlineCase{7, 1 * kMs, 6, 7 + kMs}));            // clock before start

// Wakes each wait at its deadline plus the next lateness of the script; once
// the script is spent the waits last until the timer is destroyed.
class ScriptedClock final : public TimerClock {
public:
    ScriptedClock(MonotonicTime start, std::vector<MonotonicTime> lateness, std::vector<MonotonicTime>& deadlines)
        : m_now(start), m_lateness(std::move(lateness)), m_deadlines(deadlines)
    {
    }
    MonotonicTime Now() override { return m_now; }
    bool WaitUntil(MonotonicTime deadline) override
    {
        std::unique_lock<std::mutex> lock(m_lock);
        m_deadlines.push_back(deadline);
        if (m_next < m_lateness.size() && !m_interrupted) {
            m_now = deadline + m_lateness[m_next++];
            return true;
        }
        m_spent = true;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_interrupted; });
        return false;
    }
    void Interrupt() override
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        m_interrupted = true;
        m_changed.notify_all();
    }
    void WaitUntilSpent()
    {
        std::unique_lock<std::mutex> lock(m_lock);
        m_changed.wait_for(lock, std::chrono::seconds(10), [this] { return m_spent; });
    }

private:
    MonotonicTime m_now;
    std::vector<MonotonicTime> m_lateness;
    std::vector<MonotonicTime>& m_deadlines;
    std::size_t m_next = 0;
    bool m_spent = false;
    bool m_interrupted = false;
    std::mutex m_lock;
    std::condition_variable m_changed;
};

struct ScheduleCase {
    std::uint32_t delay;
    std::vector<MonotonicTime> lateness;
    std::vector<MonotonicTime> deadlines;  // from the start
    std::uint64_t dropped;                 // deadlines passed without a tick
};

class TimerSchedule : public ::testing::TestWithParam<ScheduleCase> {};

TEST_P(TimerSchedule, WaitsForAbsoluteDeadlinesAndTicksOncePerWakeUp)
{
    const ScheduleCase c = GetParam();
    constexpr MonotonicTime kStart = 1000 * kMs;
    std::vector<MonotonicTime> deadlines;
    auto clock = std::make_unique<ScriptedClock>(kStart, c.lateness, deadlines);
    ScriptedClock* script = clock.get();
    std::atomic<int> ticks{0};
    std::uint64_t dropped = 0;
    {
        auto timer = PeriodicTimer::Create(c.delay, [&] { ++ticks; }, std::move(clock));
        ASSERT_NE(timer, nullptr);
        script->WaitUntilSpent();
        dropped = timer->Dropped();
    }
    for (MonotonicTime& deadline : deadlines)
        deadline -= kStart;
    EXPECT_THAT(deadlines, ElementsAreArray(c.deadlines));
    EXPECT_EQ(ticks.load(), static_cast<int>(c.lateness.size()));
    EXPECT_EQ(dropped, c.dropped);
}

INSTANTIATE_TEST_SUITE_P(
    Schedule, TimerSchedule,
    ::testing::Values(
        // On time: k x period, the time a tick takes does not shift them.
        ScheduleCase{10, {0, 0, 0}, {10 * kMs, 20 * kMs, 30 * kMs, 40 * kMs}, 0},
        // Slightly late wake-ups do not drift the schedule.
        ScheduleCase{15, {2 * kMs, 14 * kMs, 0}, {15 * kMs, 30 * kMs, 45 * kMs, 60 * kMs}, 0},
        // Woken 25 ms late at 30 ms: one tick, 40 and 50 dropped, on at 60.
        ScheduleCase{10, {0, 0, 25 * kMs, 0, 3 * kMs}, {10 * kMs, 20 * kMs, 30 * kMs, 60 * kMs, 70 * kMs, 80 * kMs},
                     2},
        // Exactly one period late: the missed deadline is not made up.
        ScheduleCase{1, {1 * kMs, 0}, {1 * kMs, 3 * kMs, 4 * kMs}, 1}));

TEST(PeriodicTimer, RefusesADelayOfZeroMilliseconds)
{
    std::atomic<int> ticks{0};
    EXPECT_EQ(PeriodicTimer::Create(0, [&] { ++ticks; }), nullptr);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(ticks.load(), 0);
}

// Ticks and dropped deadlines together are the periods that passed between
// the timer's start and its stop, however late a loaded machine wakes its
// thread: a timer at half speed, or one that loses ticks without a count,
// falls short of them.
TEST(PeriodicTimer, TicksAndDroppedDeadlinesAreThePeriodsPassedOnTheMonotonicClock)
{
    using Clock = std::chrono::steady_clock;
    constexpr auto kPeriod = std::chrono::milliseconds(10);
    std::atomic<std::uint64_t> ticks{0};
    const Clock::time_point beforeStart = Clock::now();
    auto timer = PeriodicTimer::Create(10, [&] { ++ticks; });
    const Clock::time_point afterStart = Clock::now();
    ASSERT_NE(timer, nullptr);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const Clock::time_point beforeStop = Clock::now();
    timer->Stop();
    const Clock::time_point afterStop = Clock::now();
    const std::uint64_t due = ticks.load() + timer->Dropped();
    EXPECT_GE(due, static_cast<std::uint64_t>((beforeStop - afterStart) / kPeriod)) << ticks.load() << " ticks";
    EXPECT_LE(due, static_cast<std::uint64_t>((afterStop - beforeStart) / kPeriod)) << ticks.load() << " ticks";
    // At most once a period, never a burst.
    EXPECT_LE(ticks.load(), due);
}

TEST(PeriodicTimer, NoTickRunsAfterTheTimerIsDestroyed)
{
    for (int round = 0; round < 20; ++round) {
        std::atomic<bool> destroyed{false};
        std::atomic<int> late{0};
        auto timer = PeriodicTimer::Create(1, [&] {
            if (destroyed.load())
                ++late;
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        });
        ASSERT_NE(timer, nullptr);
        std::this_thread::sleep_for(std::chrono::milliseconds(3 + round % 4));
        timer.reset();
        destroyed = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
        EXPECT_EQ(late.load(), 0) << "round " << round;
    }
}

}  // namespace periodic_timer_test
