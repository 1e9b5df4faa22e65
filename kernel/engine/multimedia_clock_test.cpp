#include "kernel/engine/multimedia_clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "kernel/objects/test_fixtures/fake_kernel_services.h"

namespace Qev {
namespace multimedia_clock_test {

constexpr TIME kMs = 10000;  // TIME units per millisecond
// Long enough for a loaded machine; a passing test never waits that long.
constexpr auto kPatience = std::chrono::seconds(20);

struct Event {
    enum Kind { Tick, Alarm, Periodic } kind;
    TIME time;      // tick or requested time
    TIME current;   // the clock's time at delivery
    std::uint32_t id;
    std::int64_t target;
    std::int64_t cookie;
};

// Records what the clock delivers and lets the test wait for it.
class RecordingCallback final : public IClockCallback {
public:
    void OnClockTick(TIME tick, IClock* clock) override
    {
        const TIME now = clock->GetTime();
        if (onTick)
            onTick(tick);
        Record({Event::Tick, tick, now, 0, 0, 0});
    }
    void OnAlarm(TIME requested, TIME current, std::uint32_t id, std::int64_t target, std::int64_t cookie) override
    {
        Record({Event::Alarm, requested, current, id, target, cookie});
    }
    void OnPeriodicAlarm(TIME tick, TIME current, TIME, std::uint32_t id, std::int64_t target,
                         std::int64_t cookie) override
    {
        Record({Event::Periodic, tick, current, id, target, cookie});
    }

    // Waits until `count` events of the kind arrived; returns a copy of them.
    std::vector<Event> WaitFor(Event::Kind kind, std::size_t count)
    {
        std::unique_lock<std::mutex> lock(m_lock);
        std::vector<Event> found;
        m_changed.wait_for(lock, kPatience, [&] {
            found = Select(kind);
            return found.size() >= count;
        });
        return found;
    }
    std::vector<Event> Events(Event::Kind kind)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return Select(kind);
    }

    std::function<void(TIME)> onTick;

private:
    void Record(const Event& event)
    {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_events.push_back(event);
        }
        m_changed.notify_all();
    }
    std::vector<Event> Select(Event::Kind kind) const
    {
        std::vector<Event> found;
        for (const Event& e : m_events)
            if (e.kind == kind)
                found.push_back(e);
        return found;
    }

    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<Event> m_events;
};

class MultimediaClockTest : public ::testing::Test {
protected:
    MultimediaClockTest()
    {
        OBJECT_CREATIONCTX context;
        context.instanceID = m_services.NewInstanceID();
        context.kernelServices = &m_services;
        m_clock.reset(new CMultimediaClockImpl(&context));
        m_clock->SetClockCallback(&m_callback);
    }

    testing::FakeKernelServices m_services;
    RecordingCallback m_callback;
    std::unique_ptr<CMultimediaClockImpl> m_clock;
};

TEST(MultimediaClockGrid, LatestGridPointAtOrBeforeNow)
{
    struct Case {
        TIME now, origin, period, expected;
    } cases[] = {
        {0, 0, 10, 0},  {9, 0, 10, 0},   {10, 0, 10, 10},  {25, 0, 10, 20},
        {25, 5, 10, 25}, {24, 5, 10, 15}, {5, 5, 10, 5},   {1000001, 0, 1000000, 1000000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CMultimediaClockImpl::GridPoint(c.now, c.origin, c.period), c.expected)
            << "now " << c.now << " origin " << c.origin << " period " << c.period;
}

TEST_F(MultimediaClockTest, TimeIsZeroUntilStartAndAfterStop)
{
    EXPECT_EQ(m_clock->GetTime(), 0);
    m_clock->Start();
    const TIME first = m_clock->GetTime();
    EXPECT_GE(first, 0);
    m_clock->AddAlarm(first + 2 * kMs, 0, 0);
    m_callback.WaitFor(Event::Alarm, 1);
    EXPECT_GE(m_clock->GetTime(), first + 2 * kMs);
    m_clock->Stop();
    EXPECT_EQ(m_clock->GetTime(), 0);
}

TEST_F(MultimediaClockTest, TicksFollowTheGridFromTheOrigin)
{
    m_clock->SetPeriod(5 * kMs);
    m_clock->Start();
    const std::vector<Event> ticks = m_callback.WaitFor(Event::Tick, 5);
    m_clock->Stop();
    ASSERT_GE(ticks.size(), 5u);
    for (std::size_t i = 0; i < ticks.size(); ++i) {
        EXPECT_EQ(ticks[i].time % (5 * kMs), 0);
        EXPECT_LE(ticks[i].time, ticks[i].current);
        if (i > 0) {
            EXPECT_GT(ticks[i].time, ticks[i - 1].time);
        }
    }
}

TEST_F(MultimediaClockTest, FirstTickComesAtAnOriginAfterStart)
{
    m_clock->SetPeriod(100000 * kMs);
    m_clock->SetTickOrigin(20 * kMs);
    m_clock->Start();
    const std::vector<Event> ticks = m_callback.WaitFor(Event::Tick, 1);
    m_clock->Stop();
    ASSERT_EQ(ticks.size(), 1u);
    EXPECT_EQ(ticks[0].time, 20 * kMs);
    EXPECT_GE(ticks[0].current, 20 * kMs);
}

TEST_F(MultimediaClockTest, LateTicksAreReportedOnTheGridAndMissedOnesSkipped)
{
    constexpr TIME period = 20 * kMs;
    // The first tick holds the clock's thread for three and a half periods.
    bool first = true;
    m_callback.onTick = [&](TIME tick) {
        if (std::exchange(first, false)) {
            while (m_clock->GetTime() < tick + 7 * period / 2) {
            }
        }
    };
    m_clock->SetPeriod(period);
    m_clock->Start();
    const std::vector<Event> ticks = m_callback.WaitFor(Event::Tick, 2);
    m_clock->Stop();
    ASSERT_GE(ticks.size(), 2u);
    EXPECT_GE(ticks[1].time - ticks[0].time, 3 * period) << "the ticks missed meanwhile are not replayed";
    EXPECT_EQ(ticks[1].time % period, 0) << "a late tick is reported on the grid";
}

TEST_F(MultimediaClockTest, NoTicksWithoutAPeriodButAlarmsStillFire)
{
    m_clock->Start();
    const std::uint32_t id = m_clock->AddAlarm(30 * kMs, 7, 9);
    const std::vector<Event> alarms = m_callback.WaitFor(Event::Alarm, 1);
    ASSERT_EQ(alarms.size(), 1u);
    EXPECT_EQ(alarms[0].id, id);
    EXPECT_EQ(alarms[0].time, 30 * kMs);
    EXPECT_GE(alarms[0].current, 30 * kMs);
    EXPECT_EQ(alarms[0].target, 7);
    EXPECT_EQ(alarms[0].cookie, 9);
    EXPECT_TRUE(m_callback.Events(Event::Tick).empty());
}

TEST_F(MultimediaClockTest, PastAlarmFiresAtOnceWithItsRequestedTime)
{
    m_clock->Start();
    const std::uint32_t first = m_clock->AddAlarm(-kMs, 0, 1);
    const std::uint32_t second = m_clock->AddAlarm(0, 0, 2);
    EXPECT_EQ(first, 1u) << "ids start at 1";
    EXPECT_EQ(second, 2u);
    const std::vector<Event> alarms = m_callback.WaitFor(Event::Alarm, 2);
    ASSERT_EQ(alarms.size(), 2u);
    EXPECT_EQ(alarms[0].time, -kMs);
    EXPECT_GT(alarms[0].current, alarms[0].time);
    EXPECT_EQ(alarms[1].cookie, 2);
}

TEST_F(MultimediaClockTest, RemovedAlarmNeverFiresAndUnknownIdsAreIgnored)
{
    m_clock->Start();
    m_clock->RemoveAlarm(12345);
    const std::uint32_t removed = m_clock->AddAlarm(20 * kMs, 0, 1);
    m_clock->AddAlarm(40 * kMs, 0, 2);
    m_clock->RemoveAlarm(removed);
    const std::vector<Event> alarms = m_callback.WaitFor(Event::Alarm, 1);
    ASSERT_EQ(alarms.size(), 1u);
    EXPECT_EQ(alarms[0].cookie, 2);
    m_clock->RemoveAlarm(alarms[0].id);  // already fired: nothing happens
    EXPECT_EQ(m_callback.Events(Event::Alarm).size(), 1u);
}

TEST_F(MultimediaClockTest, PeriodicAlarmKeepsItsIdOnItsGrid)
{
    m_clock->Start();
    const std::uint32_t id = m_clock->AddPeriodicAlarm(5 * kMs, 10 * kMs, 3, 4);
    const std::vector<Event> firings = m_callback.WaitFor(Event::Periodic, 4);
    m_clock->RemoveAlarm(id);
    ASSERT_GE(firings.size(), 4u);
    for (std::size_t i = 0; i < firings.size(); ++i) {
        EXPECT_EQ(firings[i].id, id);
        EXPECT_EQ(firings[i].cookie, 4);
        EXPECT_GE(firings[i].time, 10 * kMs);
        EXPECT_EQ((firings[i].time - 10 * kMs) % (5 * kMs), 0);
        if (i > 0) {
            EXPECT_GT(firings[i].time, firings[i - 1].time);
        }
    }
}

TEST_F(MultimediaClockTest, RemoveAllAlarmsKeepsTheTick)
{
    m_clock->SetPeriod(5 * kMs);
    m_clock->Start();
    m_clock->AddAlarm(100000 * kMs, 0, 0);
    m_clock->RemoveAllAlarms();
    EXPECT_GE(m_callback.WaitFor(Event::Tick, 3).size(), 3u);
    m_clock->Stop();
}

TEST_F(MultimediaClockTest, StartAfterStopRestartsTimeAndGrid)
{
    constexpr TIME firstRun = 300 * kMs;
    m_clock->SetPeriod(5 * kMs);
    m_clock->Start();
    m_callback.WaitFor(Event::Tick, 3);
    while (m_clock->GetTime() < firstRun) {
    }
    m_clock->Stop();
    EXPECT_EQ(m_clock->GetTime(), 0);
    const std::size_t before = m_callback.Events(Event::Tick).size();
    m_clock->Start();
    // A tick that was being delivered while Stop ran may still land; the ticks
    // of the new run come from a grid that starts again at the origin.
    const std::vector<Event> ticks = m_callback.WaitFor(Event::Tick, before + 2);
    m_clock->Stop();
    bool restarted = false;
    for (std::size_t i = before; i < ticks.size(); ++i)
        restarted = restarted || ticks[i].time < firstRun;
    EXPECT_TRUE(restarted);
}

}  // namespace multimedia_clock_test
}  // namespace Qev
