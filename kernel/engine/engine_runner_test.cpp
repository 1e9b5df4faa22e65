#include "kernel/engine/engine_runner.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "common/threads/platform/win32_api.h"
#include "common/threads/testing/thread_count.h"
#include "kernel/engine/multimedia_clock.h"
#include "kernel/engine/testing/test_executable.h"
#include "kernel/objects/test_fixtures/fake_kernel_services.h"

namespace Qev {
namespace engine_runner_test {

using testing::ExecutionLog;
using testing::TestExecutable;

constexpr TIME kMs = 10000;
constexpr unsigned kTick = TestExecutable::Kind(PASS_CLOCK_TICK);
constexpr unsigned kRequest = TestExecutable::Kind(PASS_REQUEST);
constexpr unsigned kAlarm = TestExecutable::Kind(PASS_ALARM);
constexpr unsigned kStart = TestExecutable::Kind(PASS_PATCH_START);

// A multimedia clock that says when it is gone (its thread has then ended).
class ObservedClock final : public CMultimediaClockImpl {
public:
    ObservedClock(const OBJECT_CREATIONCTX* context, std::atomic<bool>* destroyed)
        : CMultimediaClockImpl(context), m_destroyed(destroyed)
    {
    }
    ~ObservedClock() override { m_destroyed->store(true); }

private:
    std::atomic<bool>* m_destroyed;
};

using tqc::testing::ProcessThreadCount;

// Busy-waits on the clock: time advances by itself, nothing sleeps.
void WaitForClock(IClock* clock, TIME time)
{
    while (clock->GetTime() < time)
        std::this_thread::yield();
}

class EngineRunnerTest : public ::testing::Test {
protected:
    std::shared_ptr<TestExecutable> Add(const std::string& name, unsigned kinds)
    {
        auto executable = std::make_shared<TestExecutable>(name, kinds, &m_log);
        m_order.push_back(executable);
        return executable;
    }
    // A clock that the runner takes over, as one the engine creates itself.
    IClock* NewClock()
    {
        OBJECT_CREATIONCTX context;
        context.instanceID = m_services.NewInstanceID();
        context.kernelServices = &m_services;
        m_clockDestroyed = false;
        return new ObservedClock(&context, &m_clockDestroyed);
    }
    bool InitializeAndStart(TIME period = 5 * kMs)
    {
        return m_runner->Initialize(m_order, NewClock(), true, period, 1, 0) && m_runner->Check() &&
               m_runner->Start();
    }
    bool WaitExecutions(const TestExecutable& e, std::int32_t kind, std::uint64_t count)
    {
        return m_log.WaitUntil([&] { return e.Executions(kind) >= count; });
    }

    testing::FakeKernelServices m_services;
    ExecutionLog m_log;
    CEngineRunner::ExecutableList m_order;
    std::atomic<bool> m_clockDestroyed{false};
    std::unique_ptr<CEngineRunner> m_runner = std::make_unique<CEngineRunner>(
        [](IBlock* block) { static_cast<testing::IdentityBlock*>(block)->name += "!"; },
        [](IBlock*, const std::string&) {});
};

TEST_F(EngineRunnerTest, PhasesAndPassesRunInCompiledOrder)
{
    Add("a", kStart | kAlarm);
    Add("b", kStart);
    ASSERT_TRUE(InitializeAndStart());
    m_runner->Stop();
    m_runner->Deinitialize();
    const std::vector<std::string> expected = {
        "a.Attach", "b.Attach", "a.Init", "b.Init", "a.Check", "b.Check", "a.Start", "b.Start",
        "a.Stop",   "b.Stop",   "a.Done", "b.Done", "a.Detach", "b.Detach",
    };
    EXPECT_EQ(m_log.Entries(), expected);
    auto& a = static_cast<TestExecutable&>(*m_order[0]);
    EXPECT_EQ(a.Executions(PASS_PATCH_START), 1u);
    EXPECT_EQ(a.Executions(PASS_ALARM), 1u) << "the start ends with an alarm pass";
}

TEST_F(EngineRunnerTest, ClockDrivenUntilStopThenNothingRunsAndTheClockIsGone)
{
    auto ticked = Add("ticked", kTick);
    ASSERT_TRUE(InitializeAndStart());
    EXPECT_TRUE(WaitExecutions(*ticked, PASS_CLOCK_TICK, 5));
    m_runner->Stop();
    const std::uint64_t atStop = ticked->Executions(PASS_CLOCK_TICK);
    m_runner->RequestActivation();
    m_runner->SetPaused(true);
    m_runner->Step();
    // Deinitialize runs after whatever was queued, on the same thread.
    m_runner->Deinitialize();
    EXPECT_EQ(ticked->Executions(PASS_CLOCK_TICK), atStop);
    EXPECT_TRUE(m_clockDestroyed) << "the clock and its thread end with Deinitialize";
}

TEST_F(EngineRunnerTest, RequestsFromManyThreadsCoalesceAndAreNeverLost)
{
    auto requested = Add("requested", kRequest);
    ASSERT_TRUE(InitializeAndStart(0));
    constexpr int threads = 8;
    constexpr int requests = 2000;
    const auto post = [&] {
        std::vector<std::thread> posters;
        for (int t = 0; t < threads; ++t) {
            posters.emplace_back([&] {
                for (int i = 0; i < requests; ++i) {
                    requested->Request();
                    m_runner->RequestActivation();
                }
            });
        }
        for (auto& poster : posters)
            poster.join();
    };
    // While paused, all those requests owe one request pass, which runs once
    // the patch resumes.
    m_runner->SetPaused(true);
    post();
    EXPECT_EQ(requested->Executions(PASS_REQUEST), 0u);
    m_runner->SetPaused(false);
    ASSERT_TRUE(m_log.WaitUntil([&] { return !requested->IsRequested(); }));
    EXPECT_EQ(requested->Executions(PASS_REQUEST), 1u);
    // Running: whatever pass was running or queued when the last request came,
    // the request is served; a lost one would leave the block's flag set for good.
    post();
    EXPECT_TRUE(m_log.WaitUntil([&] { return !requested->IsRequested(); }));
    m_runner->Stop();
    EXPECT_GE(requested->Executions(PASS_REQUEST), 2u);
    m_runner->Deinitialize();
}

TEST_F(EngineRunnerTest, EventDrivenThroughTheMonitor)
{
    auto onEvent = Add("event", kRequest);
    m_runner = std::make_unique<CEngineRunner>(
        [&](IBlock*) {
            onEvent->Request();
            m_runner->RequestActivation();
        },
        [](IBlock*, const std::string&) {});
    ASSERT_TRUE(InitializeAndStart(0));
    HANDLE event = CreateEventQ(FALSE, FALSE);
    m_runner->GetEventMonitor().AddEvent(event, onEvent->GetBlock());
    for (std::uint64_t n = 1; n <= 3; ++n) {
        SetEvent(event);
        EXPECT_TRUE(WaitExecutions(*onEvent, PASS_REQUEST, n));
    }
    m_runner->GetEventMonitor().RemoveEvent(event);
    CloseHandle(event);
    m_runner->Stop();
    m_runner->Deinitialize();
}

TEST_F(EngineRunnerTest, AlarmsRunAlarmAndRequestPasses)
{
    auto alarmed = Add("alarmed", kAlarm | kRequest);
    ASSERT_TRUE(InitializeAndStart(0));
    const std::uint64_t afterStart = alarmed->Executions(PASS_ALARM);
    m_runner->AddActivationAlarm(m_runner->GetClock()->GetTime() + 2 * kMs);
    EXPECT_TRUE(WaitExecutions(*alarmed, PASS_ALARM, afterStart + 1));
    alarmed->Request();
    m_runner->AddRequestAlarm(m_runner->GetClock()->GetTime() + 2 * kMs);
    EXPECT_TRUE(WaitExecutions(*alarmed, PASS_REQUEST, 1));
    m_runner->Stop();
    m_runner->Deinitialize();
}

// With the engine's own clock the worker sleeps until each alarm itself: an
// earlier alarm added while it waits for a later one runs at its time, never
// before, and the later one still comes; Stop drops the alarms left.
TEST_F(EngineRunnerTest, AlarmsRunAtTheirTimesInWhateverOrderTheyCame)
{
    auto alarmed = Add("alarmed", kAlarm);
    std::vector<TIME> passes;
    alarmed->onExecute = [&](TIME time, std::int32_t) { passes.push_back(time); };
    ASSERT_TRUE(InitializeAndStart(0));
    IClock* clock = m_runner->GetClock();
    const std::uint64_t afterStart = alarmed->Executions(PASS_ALARM);
    const TIME later = clock->GetTime() + 60 * kMs;
    m_runner->AddActivationAlarm(later);
    WaitForClock(clock, clock->GetTime() + 5 * kMs);  // the worker waits for the later one
    const TIME earlier = clock->GetTime() + 3 * kMs;
    m_runner->AddActivationAlarm(earlier);
    EXPECT_TRUE(WaitExecutions(*alarmed, PASS_ALARM, afterStart + 2));
    m_runner->AddActivationAlarm(clock->GetTime() + 20 * kMs);
    m_runner->Stop();
    ASSERT_EQ(passes.size(), afterStart + 2);
    EXPECT_GE(passes[afterStart], earlier);
    EXPECT_LT(passes[afterStart], later) << "the earlier alarm waited for the later one";
    EXPECT_GE(passes[afterStart + 1], later);
    // The clock reads from 0 again: a dropped alarm would come within 100 ms.
    ASSERT_TRUE(m_runner->Start());
    const std::uint64_t afterRestart = alarmed->Executions(PASS_ALARM);
    WaitForClock(clock, 100 * kMs);
    EXPECT_EQ(alarmed->Executions(PASS_ALARM), afterRestart) << "an alarm outlived Stop";
    m_runner->Stop();
    m_runner->Deinitialize();
}

// The times the threads of the process but the caller's have gone to sleep
// (their voluntary context switches): each is one wake-up.
std::uint64_t OtherThreadsWakeUps()
{
    const std::string self = std::to_string(::gettid());
    std::uint64_t total = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        if (task.path().filename() == self)
            continue;
        std::ifstream status(task.path() / "status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0)
                total += std::stoull(line.substr(line.find(':') + 1));
    }
    return total;
}

// With the engine's own clock a tick, and a periodic alarm that a pass sets
// again, costs one wake-up of one thread, the worker's: it sleeps until the
// time itself, where a clock thread that wakes the worker costs two or three.
// The ticks keep to the clock's grid: one pass per point, none early.
TEST_F(EngineRunnerTest, EachTickAndEachAlarmWakesOneThreadOnce)
{
    constexpr TIME period = 2 * kMs;
    for (const bool ticks : {true, false}) {
        SCOPED_TRACE(ticks ? "clock ticks" : "alarms");
        m_order.clear();
        auto timed = Add("timed", ticks ? kTick : kAlarm);
        const std::int32_t kind = ticks ? PASS_CLOCK_TICK : PASS_ALARM;
        std::vector<TIME> passes;
        timed->onExecute = [&](TIME time, std::int32_t) {
            passes.push_back(time);
            if (!ticks)
                m_runner->AddActivationAlarm((time / period + 1) * period);
        };
        ASSERT_TRUE(InitializeAndStart(ticks ? period : 0));
        IClock* clock = m_runner->GetClock();
        EXPECT_TRUE(WaitExecutions(*timed, kind, 5));
        const std::uint64_t passesBefore = timed->Executions(kind);
        const std::uint64_t wakeUpsBefore = OtherThreadsWakeUps();
        const TIME from = clock->GetTime();
        WaitForClock(clock, from + 100 * kMs);
        const std::uint64_t wakeUps = OtherThreadsWakeUps() - wakeUpsBefore;
        const std::uint64_t timedPasses = timed->Executions(kind) - passesBefore;
        const TIME span = clock->GetTime() - from;
        m_runner->Stop();
        m_runner->Deinitialize();
        EXPECT_GE(timedPasses, 10u);
        EXPECT_LE(wakeUps, timedPasses * 3 / 2 + 5) << timedPasses << " passes";
        // One pass per grid point: no more passes than points in the span
        // (the pass times are when they ran, so a pass that ran late shares
        // its slot with the next one on a loaded machine), in order.
        EXPECT_LE(timedPasses, static_cast<std::uint64_t>(span / period) + 2) << span;
        for (std::size_t i = 1; i < passes.size(); ++i)
            EXPECT_GT(passes[i], passes[i - 1]) << "passes " << i - 1 << " and " << i;
    }
}

// A block executed by a pass of a kind, and the kind the runner reported meanwhile.
struct SeenPassKind {
    std::string block;
    std::int32_t kind;
    std::int32_t reported;
    bool operator==(const SeenPassKind&) const = default;
    friend void PrintTo(const SeenPassKind& seen, std::ostream* out)
    {
        *out << seen.block << " in pass " << seen.kind << " saw " << seen.reported;
    }
};

// Each block sees the kind of the pass executing it, also in a pass run from
// inside another one, which gives the outer kind back when it ends.
TEST_F(EngineRunnerTest, BlocksSeeTheKindOfThePassExecutingThem)
{
    std::vector<SeenPassKind> passes;
    auto record = [&](const char* block) {
        return [&passes, block, this](TIME, std::int32_t kind) {
            passes.push_back({block, kind, m_runner->GetPassKind()});
        };
    };
    auto first = Add("first", kStart | kRequest | kAlarm);
    auto after = Add("after", kTick);
    first->onExecute = [&, inPass = record("first")](TIME time, std::int32_t kind) {
        inPass(time, kind);
        if (kind == PASS_ALARM) {
            m_runner->RunPassAfter(first->GetBlock(), PASS_CLOCK_TICK);
            passes.push_back({"first, after the inner pass", kind, m_runner->GetPassKind()});
        }
    };
    after->onExecute = record("after");
    EXPECT_EQ(m_runner->GetPassKind(), PASS_NONE);
    ASSERT_TRUE(InitializeAndStart(0));
    first->Request();
    m_runner->RequestActivation();
    EXPECT_TRUE(WaitExecutions(*first, PASS_REQUEST, 1));
    m_runner->Stop();
    const std::vector<SeenPassKind> expected = {
        {"first", PASS_PATCH_START, PASS_PATCH_START},
        {"first", PASS_ALARM, PASS_ALARM},
        {"after", PASS_CLOCK_TICK, PASS_CLOCK_TICK},
        {"first, after the inner pass", PASS_ALARM, PASS_ALARM},
        {"first", PASS_REQUEST, PASS_REQUEST},
    };
    EXPECT_EQ(passes, expected);
    EXPECT_EQ(m_runner->GetPassKind(), PASS_NONE) << "between passes";
    m_runner->Deinitialize();
}

// Each pass counts the blocks it executed, for whoever checks that a patch
// really runs; a pass after Stop executes none.
TEST_F(EngineRunnerTest, EachPassCountsTheBlocksItExecuted)
{
    Add("ticked", kTick);
    auto requested = Add("ticked and requested", kTick | kRequest);
    Add("started", kStart);
    ASSERT_TRUE(InitializeAndStart(0));
    requested->Request();
    const struct {
        std::int32_t kind;
        std::size_t executed;
    } passes[] = {{PASS_CLOCK_TICK, 2}, {PASS_REQUEST, 1}, {PASS_ALARM, 0}, {PASS_CLOCK_TICK, 2}};
    for (const auto& pass : passes) {
        ASSERT_TRUE(m_runner->RunPass(pass.kind));
        EXPECT_EQ(m_runner->GetLastPassExecutedCount(), pass.executed) << "kind " << pass.kind;
    }
    m_runner->Stop();
    ASSERT_TRUE(m_runner->RunPass(PASS_CLOCK_TICK));
    EXPECT_EQ(m_runner->GetLastPassExecutedCount(), 0u);
    m_runner->Deinitialize();
}

TEST_F(EngineRunnerTest, TicksCoalesceWhileAPassIsLate)
{
    constexpr TIME period = 10 * kMs;
    auto ticked = Add("ticked", kTick);
    std::vector<TIME> passes;
    IClock* clock = nullptr;
    ticked->onExecute = [&](TIME time, std::int32_t) {
        passes.push_back(time);
        if (passes.size() == 1)
            WaitForClock(clock, time + 10 * period);  // ten ticks arrive meanwhile
    };
    clock = NewClock();
    ASSERT_TRUE(m_runner->Initialize(m_order, clock, true, period, 1, 0) && m_runner->Check() && m_runner->Start());
    EXPECT_TRUE(WaitExecutions(*ticked, PASS_CLOCK_TICK, 4));
    m_runner->Stop();
    ASSERT_GE(passes.size(), 3u);
    // One queued pass stood for all the ticks of the late pass; a pile-up would
    // run them back to back, well within a fraction of a period.
    std::size_t backToBack = 0;
    for (std::size_t i = 1; i < passes.size(); ++i)
        backToBack += passes[i] - passes[1] < period / 4;
    EXPECT_LE(backToBack, 2u);
    m_runner->Deinitialize();
}

TEST_F(EngineRunnerTest, PausedStepsOneTickAtATimeAndResumes)
{
    auto ticked = Add("ticked", kTick);
    auto requested = Add("requested", kRequest | kAlarm);
    m_runner->SetPaused(true);
    ASSERT_TRUE(InitializeAndStart(2 * kMs));
    const std::uint64_t alarmsAtStart = requested->Executions(PASS_ALARM);
    IClock* clock = m_runner->GetClock();
    requested->Request();
    m_runner->RequestActivation();
    m_runner->AddActivationAlarm(clock->GetTime());
    WaitForClock(clock, clock->GetTime() + 20 * kMs);
    EXPECT_EQ(ticked->Executions(PASS_CLOCK_TICK), 0u) << "no pass runs by itself while paused";
    EXPECT_EQ(requested->Executions(PASS_REQUEST), 0u);
    EXPECT_EQ(requested->Executions(PASS_ALARM), alarmsAtStart);
    for (std::uint64_t n = 1; n <= 3; ++n) {
        m_runner->Step();
        EXPECT_TRUE(WaitExecutions(*ticked, PASS_CLOCK_TICK, n));
    }
    WaitForClock(clock, clock->GetTime() + 10 * kMs);
    EXPECT_EQ(ticked->Executions(PASS_CLOCK_TICK), 3u);
    // What came while paused is owed: ticks, the request and the alarm run
    // after the pause.
    m_runner->SetPaused(false);
    EXPECT_TRUE(WaitExecutions(*ticked, PASS_CLOCK_TICK, 6));
    EXPECT_TRUE(WaitExecutions(*requested, PASS_REQUEST, 1));
    EXPECT_TRUE(WaitExecutions(*requested, PASS_ALARM, alarmsAtStart + 1));
    m_runner->Stop();
    m_runner->Deinitialize();
}

TEST_F(EngineRunnerTest, NoBlockRunsAfterAFailedStartUntilStop)
{
    auto first = Add("first", kStart | kAlarm | kRequest | kTick);
    auto failing = Add("failing", kStart);
    failing->failIn = "Start";
    ASSERT_TRUE(m_runner->Initialize(m_order, NewClock(), true, 2 * kMs, 1, 0));
    ASSERT_TRUE(m_runner->Check());
    EXPECT_FALSE(m_runner->Start());
    first->Request();
    m_runner->RequestActivation();
    m_runner->AddActivationAlarm(0);
    WaitForClock(m_runner->GetClock(), 20 * kMs);  // ticks and the alarm arrive meanwhile
    m_runner->Stop();
    for (std::int32_t kind : {0, 2, 4, 5})
        EXPECT_EQ(first->Executions(kind), 0u) << "kind " << kind;
    m_runner->Deinitialize();
}

TEST_F(EngineRunnerTest, FailedPhasesDeinitializeAndPhaseExceptionsReachTheCaller)
{
    auto failing = Add("failing", 0);
    failing->failIn = "Init";
    EXPECT_FALSE(m_runner->Initialize(m_order, NewClock(), true, 0, 1, 0));
    EXPECT_TRUE(m_clockDestroyed) << "a failed Initialize deinitializes";
    EXPECT_EQ(m_log.Entries().back(), "failing.Detach");

    failing->failIn.clear();
    failing->throwIn = "Check";
    ASSERT_TRUE(m_runner->Initialize(m_order, NewClock(), true, 0, 1, 0));
    try {
        m_runner->Check();
        ADD_FAILURE() << "no exception";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "failing failed in Check\n");
    }
    m_runner->Deinitialize();
    try {
        m_runner->Check();
        ADD_FAILURE() << "no exception";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Engine has not been initialized.\n");
    }
}

TEST_F(EngineRunnerTest, InitializesAgainAfterDeinitialize)
{
    auto ticked = Add("ticked", kTick);
    for (int run = 1; run <= 2; ++run) {
        ASSERT_TRUE(InitializeAndStart()) << "run " << run;
        EXPECT_TRUE(WaitExecutions(*ticked, PASS_CLOCK_TICK, 3u * run)) << "run " << run;
        m_runner->Stop();
        m_runner->Deinitialize();
    }
}

TEST_F(EngineRunnerTest, DestructionEndsTheWorkerAndMonitorThreads)
{
    // With the fixture's engine and a second one, destroying the second one
    // takes its two threads (worker, started by its first phase, and event
    // monitor) away.
    auto second = std::make_unique<CEngineRunner>([](IBlock*) {}, [](IBlock*, const std::string&) {});
    second->RunPhase<void>([] {});
    const int with = ProcessThreadCount();
    second.reset();
    // A joined thread leaves the process's task list as it is reaped.
    const auto patience = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (ProcessThreadCount() > with - 2 && std::chrono::steady_clock::now() < patience)
        std::this_thread::yield();
    EXPECT_LE(ProcessThreadCount(), with - 2);
}

// The waiting host thread keeps dispatching: a block whose Init needs a window
// of that thread does not deadlock the phase.
TEST_F(EngineRunnerTest, HostThreadDispatchesWhileItWaitsForAPhase)
{
    static std::atomic<int> handled{0};
    handled = 0;
    HWND window = QevCreateWindow(
        [](HWND, UINT message, WPARAM, LPARAM) -> LRESULT {
            if (message == WM_USER + 1)
                ++handled;
            return 7;
        },
        nullptr, nullptr);
    auto needsHost = Add("needs_host", 0);
    LRESULT answer = 0;
    needsHost->onInit = [&] { answer = SendMessage(window, WM_USER + 1, 0, 0); };
    ASSERT_TRUE(m_runner->Initialize(m_order, NewClock(), true, 0, 1, 0));
    EXPECT_EQ(answer, 7);
    EXPECT_EQ(handled.load(), 1);
    m_runner->Deinitialize();
    DestroyWindow(window);
}

}  // namespace engine_runner_test
}  // namespace Qev
