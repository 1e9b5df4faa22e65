// The legacy timers on a clock the test fires by hand: the kernel's
// multimedia clock asked for by the first timer and dropped with the last,
// the first alarm at the first delay and the repeats every interval after
// each alarm, one-shot timers, events, moving a timer, and a callback that
// removes its own timer.
#include <vector>

#include <gtest/gtest.h>

#include "catalogs/legacy/legacy_timer_service.h"
#include "catalogs/legacy/testing/fake_clock_services.h"
#include "qev/IException.h"

namespace Qev::legacy {
namespace {

using testing::ClockServices;
using testing::FiredClock;

struct Call {
    std::uint32_t timer;
    std::uintptr_t user;
    TIME at;
};

std::vector<Call>* g_calls = nullptr;
FiredClock* g_clock = nullptr;

void Record(std::uint32_t timer, std::uint32_t message, std::uintptr_t user, std::uintptr_t a, std::uintptr_t b)
{
    EXPECT_EQ(message, 0u);
    EXPECT_EQ(a, 0u);
    EXPECT_EQ(b, 0u);
    g_calls->push_back({timer, user, g_clock->now});
}

class LegacyTimerService : public ::testing::Test {
protected:
    void SetUp() override { g_calls = &calls; }
    void TearDown() override { g_calls = nullptr; }

    std::uintptr_t Proc() const { return reinterpret_cast<std::uintptr_t>(&Record); }

    ClockServices services;
    std::vector<Call> calls;
};

TEST_F(LegacyTimerService, RepeatingTimerFiresAtTheDelayThenEveryIntervalAfterEachAlarm)
{
    struct Case {
        std::uint32_t intervalMs;
        std::uint32_t firstDelay;
        TIME clockAtAdd;
    };
    for (const Case c : {Case{5, 1234, 1000}, Case{1, 0, 0}, Case{250, 70000, 123456789}}) {
        services.startAt = c.clockAtAdd;
        CLegacyTimerService timers(&services);
        calls.clear();
        const std::uint32_t id = timers.AddTimer(c.intervalMs, 1, Proc(), 77, kTimerPeriodic, c.firstDelay);
        g_clock = &services.Clock();
        for (int i = 0; i < 4; ++i)
            ASSERT_TRUE(services.Clock().FireNext());
        ASSERT_EQ(calls.size(), 4u);
        for (std::size_t i = 0; i < calls.size(); ++i) {
            EXPECT_EQ(calls[i].timer, id);
            EXPECT_EQ(calls[i].user, 77u);
            EXPECT_EQ(calls[i].at, c.clockAtAdd + c.firstDelay + static_cast<TIME>(i) * c.intervalMs * 10000)
                << c.intervalMs << " ms, alarm " << i;
        }
        // One alarm pending at a time.
        EXPECT_EQ(services.Clock().alarms.size(), 1u);
    }
    EXPECT_EQ(services.asked, (std::vector<std::string>{"kernel/multimedia", "kernel/multimedia", "kernel/multimedia"}));
}

TEST_F(LegacyTimerService, TheFirstTimerMakesAndStartsAClockOfOneSecondTicks)
{
    CLegacyTimerService timers(&services);
    EXPECT_FALSE(timers.HasClock());
    timers.AddTimer(10, 0, Proc(), 0, 0, 5);
    ASSERT_EQ(services.alive.size(), 1u);
    EXPECT_TRUE(services.Clock().started);
    EXPECT_EQ(services.Clock().period, 10000000);
    EXPECT_EQ(services.Clock().callback, &timers);
    timers.AddTimer(10, 0, Proc(), 0, 0, 5);
    EXPECT_EQ(services.asked.size(), 1u) << "a second timer shares the clock";
}

TEST_F(LegacyTimerService, OneShotTimerFiresOnceAndStaysRegisteredUntilRemoved)
{
    CLegacyTimerService timers(&services);
    const std::uint32_t id = timers.AddTimer(20, 0, Proc(), 5, 0, 300);
    g_clock = &services.Clock();
    ASSERT_TRUE(services.Clock().FireNext());
    EXPECT_FALSE(services.Clock().FireNext());
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].at, 300);
    EXPECT_EQ(timers.TimerCount(), 1u);

    timers.RemoveTimer(id + 1000);
    EXPECT_EQ(timers.TimerCount(), 1u) << "an unknown id does nothing";
    timers.RemoveTimer(id);
    EXPECT_EQ(timers.TimerCount(), 0u);
}

TEST_F(LegacyTimerService, RemovingTheLastTimerStopsTheClockAndTheNextTimerMakesANewOne)
{
    CLegacyTimerService timers(&services);
    const std::uint32_t a = timers.AddTimer(10, 0, Proc(), 0, kTimerPeriodic, 0);
    const std::uint32_t b = timers.AddTimer(10, 0, Proc(), 0, kTimerPeriodic, 0);
    FiredClock* first = &services.Clock();
    timers.RemoveTimer(a);
    EXPECT_FALSE(first->stopped);
    EXPECT_EQ(first->alarms.size(), 1u);
    timers.RemoveTimer(b);
    EXPECT_TRUE(services.alive.empty()) << "the clock is stopped and released";
    EXPECT_FALSE(timers.HasClock());

    timers.AddTimer(10, 0, Proc(), 0, 0, 0);
    ASSERT_EQ(services.alive.size(), 1u);
    EXPECT_TRUE(services.Clock().started);
    EXPECT_EQ(services.asked.size(), 2u);
}

TEST_F(LegacyTimerService, EventFlagsSetOrPulseTheEventInsteadOfCalling)
{
    CLegacyTimerService timers(&services);
    com::LegacyEvent set;
    com::LegacyEvent pulsed;
    timers.AddTimer(10, 0, reinterpret_cast<std::uintptr_t>(&set), 0, kTimerSetEvent, 1);
    timers.AddTimer(10, 0, reinterpret_cast<std::uintptr_t>(&pulsed), 0, kTimerPulseEvent | kTimerPeriodic, 2);
    g_clock = &services.Clock();
    ASSERT_TRUE(services.Clock().FireNext());
    ASSERT_TRUE(services.Clock().FireNext());
    ASSERT_TRUE(services.Clock().FireNext());
    EXPECT_TRUE(set.IsSet());
    EXPECT_EQ(set.Signals(), 1u);
    EXPECT_FALSE(pulsed.IsSet());
    EXPECT_EQ(pulsed.Signals(), 2u);
    EXPECT_TRUE(calls.empty());
}

TEST_F(LegacyTimerService, ChangeTimerMovesThePendingAlarmToTheAbsoluteTime)
{
    services.startAt = 5000;
    CLegacyTimerService timers(&services);
    const std::uint32_t id = timers.AddTimer(10, 0, Proc(), 0, kTimerPeriodic, 100);
    timers.ChangeTimer(id, 0, 0xFFFFFFF0u);
    ASSERT_EQ(services.Clock().alarms.size(), 1u);
    EXPECT_EQ(services.Clock().alarms.begin()->second, static_cast<TIME>(0xFFFFFFF0u)) << "zero-extended";
    timers.ChangeTimer(id + 1, 0, 7);
    EXPECT_EQ(services.Clock().alarms.begin()->second, static_cast<TIME>(0xFFFFFFF0u)) << "another id does nothing";
    g_clock = &services.Clock();
    ASSERT_TRUE(services.Clock().FireNext());
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].timer, id) << "the timer keeps its id";
    EXPECT_EQ(services.Clock().alarms.begin()->second, static_cast<TIME>(0xFFFFFFF0u) + 100000);
}

CLegacyTimerService* g_service = nullptr;

void RemoveItself(std::uint32_t timer, std::uint32_t, std::uintptr_t, std::uintptr_t, std::uintptr_t)
{
    g_service->RemoveTimer(timer);
}

TEST_F(LegacyTimerService, ARepeatingTimerRemovedByItsOwnCallbackIsNotArmedAgain)
{
    CLegacyTimerService timers(&services);
    g_service = &timers;
    timers.AddTimer(10, 0, reinterpret_cast<std::uintptr_t>(&RemoveItself), 0, kTimerPeriodic, 0);
    timers.AddTimer(10, 0, Proc(), 0, 0, 500);
    FiredClock& clock = services.Clock();
    g_clock = &clock;
    ASSERT_TRUE(clock.FireNext());
    EXPECT_EQ(timers.TimerCount(), 1u);
    EXPECT_EQ(clock.alarms.size(), 1u) << "only the other timer's alarm is left";
    g_service = nullptr;
}

TEST_F(LegacyTimerService, WithoutAClockTheOperationsRaiseTheLogicException)
{
    services.refuse = true;
    CLegacyTimerService timers(&services);
    try {
        timers.AddTimer(10, 0, Proc(), 0, 0, 0);
        FAIL() << "no clock";
    } catch (const IException& e) {
        EXPECT_STREQ(e.GetDescription(), "ILogicException");
    }
    EXPECT_EQ(timers.TimerCount(), 0u);
}

}  // namespace
}  // namespace Qev::legacy
