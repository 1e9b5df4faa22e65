// The two-phase threads: Init seen by the starter before Run, the abort
// event waking a waiting loop, a thread that is never started, thread names.
// Every wait here ends on an event; none depends on how long anything takes.
#include <poll.h>
#include <pthread.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>

#include "catalogs/system/devices/system_threads.h"

namespace system_threads_test {

using namespace Qev::system;

constexpr std::int32_t kForever = -1;

// A thread whose Init answers as the test says and whose Run waits on the
// abort event, together with an event of the test through poll.
class CScriptedThread final : public CWin32AbortableThread {
public:
    explicit CScriptedThread(bool initSucceeds, std::string name = "")
        : m_initSucceeds(initSucceeds), m_name(std::move(name))
    {
    }
    ~CScriptedThread() override { Abort(kForever); }

    std::atomic<int> inits{0};
    std::atomic<int> runs{0};
    std::atomic<int> exits{0};
    std::promise<std::string> name;
    // Set by the test to make Run abort itself from inside.
    CManualResetEvent selfAbort;
    std::atomic<bool> selfAbortAnswer{true};
    std::promise<void> running;

private:
    bool Init() override
    {
        CWin32AbortableThread::Init();
        ++inits;
        if (!m_name.empty()) {
            SetThreadName(m_name);
            char given[32] = {};
            pthread_getname_np(pthread_self(), given, sizeof given);
            name.set_value(given);
        }
        return m_initSucceeds;
    }
    std::uint32_t Run() override
    {
        ++runs;
        running.set_value();
        pollfd items[2] = {{AbortEvent().FileDescriptor(), POLLIN, 0}, {selfAbort.FileDescriptor(), POLLIN, 0}};
        for (;;) {
            ::poll(items, 2, -1);
            if (AbortEvent().IsSet())
                return 0;
            if (selfAbort.IsSet()) {
                selfAbort.Reset();
                selfAbortAnswer = Abort(0);
            }
        }
    }
    void Exit() override { ++exits; }

    bool m_initSucceeds;
    std::string m_name;
};

TEST(SystemThreads, AFailedInitIsSeenByTheStarterAndRunNeverRuns)
{
    CScriptedThread thread(false);
    thread.Start();
    EXPECT_TRUE(thread.JoinInit(kForever));
    EXPECT_TRUE(thread.InitFailed());
    // JoinInit returned after the thread's end.
    EXPECT_TRUE(thread.WaitForEnd(0));
    EXPECT_EQ(thread.inits, 1);
    EXPECT_EQ(thread.runs, 0);
    EXPECT_EQ(thread.exits, 1);
}

TEST(SystemThreads, ASucceededInitLetsRunGoOnUntilTheAbortWakesItsWait)
{
    CScriptedThread thread(true);
    thread.Start();
    ASSERT_TRUE(thread.JoinInit(kForever));
    EXPECT_FALSE(thread.InitFailed());
    thread.running.get_future().wait();
    EXPECT_FALSE(thread.WaitForEnd(0));
    EXPECT_TRUE(thread.Abort(kForever));
    EXPECT_EQ(thread.runs, 1);
    EXPECT_EQ(thread.exits, 1);
}

TEST(SystemThreads, AnAbortFromInsideRunOnlySetsTheEventAndTheNextWaitReturnsAtOnce)
{
    CScriptedThread thread(true);
    thread.Start();
    thread.running.get_future().wait();
    thread.selfAbort.Set();
    EXPECT_TRUE(thread.WaitForEnd(kForever));
    EXPECT_FALSE(thread.selfAbortAnswer);
}

TEST(SystemThreads, AThreadDestroyedBeforeStartEndsWithoutRunningInit)
{
    std::atomic<int> inits{0};
    {
        struct Counting final : CWin32Thread {
            explicit Counting(std::atomic<int>& count) : count(count) {}
            bool Init() override { return ++count, true; }
            std::uint32_t Run() override { return 0; }
            std::atomic<int>& count;
        } thread(inits);
    }
    EXPECT_EQ(inits, 0);
    // Aborted by its owner before its end, as abortable threads are.
    CScriptedThread aborted(true);
    EXPECT_TRUE(aborted.Abort(kForever));
    EXPECT_EQ(aborted.inits, 0);
}

TEST(SystemThreads, BeforeInitHasEndedJoinInitWithoutWaitIsFalseAndInitFailedThrows)
{
    CScriptedThread thread(true);
    EXPECT_FALSE(thread.JoinInit(0));
    EXPECT_THROW(thread.InitFailed(), std::exception);
    thread.Start();
    EXPECT_TRUE(thread.JoinInit(kForever));
    EXPECT_THROW(thread.Start(), std::exception);
}

TEST(SystemThreads, ThreadNamesAreCutToFifteenBytesAtACharacterBoundary)
{
    struct Case {
        std::string name;
        std::string given;
    };
    for (const Case& c : {Case{"AudioFileReaderImpl", "AudioFileReader"}, Case{"Short", "Short"},
                          Case{"ExactlyFifteen!", "ExactlyFifteen!"}, Case{"", ""},
                          // "é" takes bytes 15 and 16: it goes whole.
                          Case{"SerialReaderAb\xC3\xA9", "SerialReaderAb"},
                          Case{"SerialReadAbc\xC3\xA9x", "SerialReadAbc\xC3\xA9"}}) {
        EXPECT_EQ(ThreadNameFor(c.name), c.given) << c.name;
    }
    CScriptedThread thread(true, "AudioFileReaderImpl");
    thread.Start();
    ASSERT_TRUE(thread.JoinInit(kForever));
    EXPECT_EQ(thread.name.get_future().get(), "AudioFileReader");
}

TEST(SystemThreads, TheManualResetEventStaysSetUntilReset)
{
    CManualResetEvent event;
    EXPECT_FALSE(event.Wait(0));
    event.Set();
    event.Set();
    EXPECT_TRUE(event.Wait(kForever));
    EXPECT_TRUE(event.IsSet());
    event.Reset();
    EXPECT_FALSE(event.IsSet());
}

// Sets before a wait count as one; the wait that takes it resets it. With
// the abort event set, that one wins and stays set.
TEST(SystemThreads, TheAutoResetEventWakesOneWaitAndTheAbortWins)
{
    CAutoResetEvent event;
    CManualResetEvent abort;
    EXPECT_FALSE(event.Wait(0));
    event.Set();
    event.Set();
    EXPECT_TRUE(event.Wait(kForever));
    EXPECT_FALSE(event.Wait(20));
    EXPECT_EQ(event.WaitOr(abort, 20), -1);
    std::thread setter([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        event.Set();
    });
    EXPECT_EQ(event.WaitOr(abort, kForever), 1);
    setter.join();
    event.Set();
    abort.Set();
    EXPECT_EQ(event.WaitOr(abort, kForever), 0);
    EXPECT_TRUE(abort.IsSet());
    EXPECT_EQ(event.WaitOr(abort, 0), 0);
    abort.Reset();
    EXPECT_EQ(event.WaitOr(abort, 0), 1);
}

}  // namespace system_threads_test
