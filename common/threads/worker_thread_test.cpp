// Worker threads: queued calls, stop and abort, idle functions.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "common/threads/test_helpers.h"
#include "common/threads/system_clock.h"
#include "common/threads/worker_thread.h"

using namespace std::chrono;
using namespace std::chrono_literals;
using qev_test::Gate;
using qev_test::Log;
namespace wt = tqc::worker_thread_types;

TEST(WorkerThread, FifoOrder) {
  tqc::worker_thread w("fifo");
  Log log;
  auto a = w.async_execute([&] { log.add("A"); });
  auto b = w.async_execute([&] { log.add("B"); });
  w.execute([&] { log.add("C"); });
  EXPECT_TRUE(a->is_completed());
  EXPECT_TRUE(b->is_completed());
  EXPECT_EQ(log.get(), (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(w.execute<int>([] { return 42; }), 42);
  w.stop_and_wait();
  w.join();
}

// The worker is woken only while it waits: calls queued from several threads
// as it goes from running calls to waiting and back are all run, none is left
// in the queue of a sleeping worker.
TEST(WorkerThread, CallsQueuedWhileItRunsOrWaitsAllRun) {
  tqc::worker_thread w("wake");
  constexpr int kThreads = 4;
  constexpr int kCalls = 5000;
  std::atomic<int> ran{0};
  std::vector<std::thread> callers;
  for (int t = 0; t < kThreads; ++t)
    callers.emplace_back([&, t] {
      for (int i = 0; i < kCalls; ++i) {
        w.async_execute([&] { ran.fetch_add(1, std::memory_order_relaxed); });
        if ((i + t) % 64 == 0) std::this_thread::sleep_for(20us);  // let the worker fall asleep now and then
      }
    });
  for (auto& caller : callers) caller.join();
  const auto deadline = steady_clock::now() + 10s;
  while (ran.load() < kThreads * kCalls && steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
  EXPECT_EQ(ran.load(), kThreads * kCalls);
  // And one queued after everything has run wakes the worker again.
  EXPECT_EQ(w.execute<int>([] { return 7; }), 7);
  w.stop_and_wait();
  w.join();
}

TEST(WorkerThread, StopRunsQueuedCallsThenRefuses) {
  tqc::worker_thread w("stop");
  Gate gate;
  std::atomic<int> ran{0};
  w.async_execute([&] { gate.wait(); });
  w.async_execute([&] { ++ran; });
  w.async_execute([&] { ++ran; });
  w.stop();
  try {
    w.async_execute([] {});
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Cannot add new functions to be executed to an already stopping worker_thread");
  }
  EXPECT_THROW(w.add_idle([] {}), std::runtime_error);
  gate.open();
  w.wait_for_exit();
  EXPECT_EQ(ran.load(), 2);
  EXPECT_TRUE(w.has_exited());
  w.join();
}

TEST(WorkerThread, DestroyingARunningWorkerFinishesItsQueueFirst) {
  // An owner that forgot to stop its worker: the loop must not outlive the
  // object, and what was queued still runs.
  std::atomic<int> ran{0};
  Gate gate;
  std::thread opener;
  {
    tqc::worker_thread w("unstopped");
    w.async_execute([&] { gate.wait(); });
    for (int i = 0; i < 3; ++i) w.async_execute([&] { ++ran; });
    // Opens the gate while the destructor below waits for the worker.
    opener = std::thread([&] {
      std::this_thread::sleep_for(20ms);
      gate.open();
    });
  }
  opener.join();
  EXPECT_EQ(ran.load(), 3);
}

TEST(WorkerThread, StopRightAfterQueueingStillRunsTheCall) {
  // The loop is asleep on an empty queue; a call and the stop arrive together.
  // Whatever the loop sees first when it wakes, the call runs before it ends.
  for (int i = 0; i < 200; ++i) {
    tqc::worker_thread w("stop-race");
    w.execute([] {});
    auto call = w.async_execute([] {});
    w.stop();
    w.wait_for_exit();
    ASSERT_TRUE(call->is_completed()) << "iteration " << i;
    w.join();
  }
}

TEST(WorkerThread, AbortAbortsQueuedCalls) {
  tqc::worker_thread w("abort");
  Gate started, release;
  std::atomic<int> ran{0};
  auto running = w.async_execute([&] {
    started.open();
    release.wait();
    ++ran;
  });
  auto q1 = w.async_execute([&] { ++ran; });
  auto q2 = w.async_execute([&] { ++ran; });
  ASSERT_TRUE(started.wait());
  w.abort();
  release.open();
  w.wait_for_exit();
  EXPECT_NO_THROW(running->wait());
  EXPECT_THROW(q1->wait(), wt::abort_exception);
  try {
    q2->wait();
    FAIL();
  } catch (const wt::abort_exception& e) {
    EXPECT_STREQ(e.what(), "A synchronous method call has been aborted by the worker thread");
  }
  EXPECT_EQ(ran.load(), 1);
  w.join();
}

TEST(WorkerThread, ExceptionReachesTheWaiterAsText) {
  tqc::worker_thread w("exc");
  try {
    w.execute([] { throw std::runtime_error("x"); });
    FAIL();
  } catch (const wt::exception& e) {
    EXPECT_STREQ(e.what(), "x");
  }
  auto r = w.async_execute<int>([]() -> int { throw std::logic_error("y"); });
  EXPECT_THROW(r->get_result(), wt::exception);
  EXPECT_TRUE(r->has_exception());
  w.execute([] {});  // the worker goes on
  w.stop_and_wait();
  w.join();
}

TEST(WorkerThread, AbortQueuedCallOnce) {
  tqc::worker_thread w("abort1");
  Gate started, release;
  w.async_execute([&] {
    started.open();
    release.wait();
  });
  ASSERT_TRUE(started.wait());
  std::atomic<bool> ran{false};
  auto r = w.async_execute([&] { ran = true; });
  EXPECT_NO_THROW(r->abort());
  try {
    r->abort();
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "The function cannot be aborted as its already been (being) processed");
  }
  EXPECT_NO_THROW(r->try_abort());
  release.open();
  EXPECT_THROW(r->wait(), wt::abort_exception);
  w.execute([] {});
  EXPECT_FALSE(ran.load());
  w.stop_and_wait();
  w.join();
}

TEST(WorkerThread, AbortPendingKeepsTheWorker) {
  tqc::worker_thread w("pending");
  Gate started, release;
  std::atomic<int> ran{0};
  // One batch of three: queue them while the worker is busy with a previous call.
  Gate busy_started, busy_release;
  w.async_execute([&] {
    busy_started.open();
    busy_release.wait();
  });
  ASSERT_TRUE(busy_started.wait());
  auto first = w.async_execute([&] {
    started.open();
    release.wait();
    ++ran;
  });
  auto second = w.async_execute([&] { ++ran; });
  auto third = w.async_execute([&] { ++ran; });
  busy_release.open();
  ASSERT_TRUE(started.wait());  // the batch of three runs its first
  w.abort_pending();
  release.open();
  EXPECT_NO_THROW(first->wait());
  EXPECT_THROW(second->wait(), wt::abort_exception);
  EXPECT_THROW(third->wait(), wt::abort_exception);
  w.execute([&] { ++ran; });  // takes new calls afterwards
  EXPECT_EQ(ran.load(), 2);
  EXPECT_FALSE(w.is_abort_requested());  // cleared when the aborted batch ended
  w.stop_and_wait();
  w.join();
}

TEST(WorkerThread, IdleFunctions) {
  tqc::worker_thread w("idle");
  std::mutex m;
  std::vector<steady_clock::time_point> runs;
  Gate third;
  w.add_idle([&] {
    std::lock_guard<std::mutex> g(m);
    runs.push_back(steady_clock::now());
    if (runs.size() == 3) third.open();
  });
  auto bad = w.add_idle(boost::function<void()>());  // an empty function is recorded, not fatal
  w.set_idle_interval(boost::posix_time::milliseconds(100));
  const auto t0 = steady_clock::now();
  w.set_idle_enabled(true);
  ASSERT_TRUE(third.wait());
  w.set_idle_enabled(false);
  {
    std::lock_guard<std::mutex> g(m);
    // About every 100 ms: never sooner than the interval after the previous run
    // (the first one counts from the worker's last activity, before t0).
    EXPECT_LT(runs[0] - t0, 10s);
    EXPECT_GE(runs[1] - runs[0], 95ms);
    EXPECT_GE(runs[2] - runs[1], 95ms);
  }
  EXPECT_TRUE(bad->has_exception());
  EXPECT_EQ(bad->get_exception_text(), "call to empty boost::function");

  // A stream of calls every 50 ms keeps idle functions from running. The calls
  // are queued by clock alarms 50 ms apart.
  std::size_t before;
  {
    std::lock_guard<std::mutex> g(m);
    before = runs.size();
  }
  w.set_idle_enabled(true);
  tqc::system_clock clock(true, true);
  std::atomic<int> calls{0};
  Gate stream_done;
  auto schedule = [&](int i) {
    clock.add_alarm(
        [&, i](boost::shared_ptr<tqc::clock_types::alarm_info>) {
          w.async_execute([&, i] {
            ++calls;
            if (i == 12) stream_done.open();
          });
        },
        tqc::add_duration(tqc::xtime{}, 0, 50 * i, 0));
  };
  for (int i = 0; i <= 12; ++i) schedule(i);
  clock.start(true);
  ASSERT_TRUE(stream_done.wait());
  w.set_idle_enabled(false);
  {
    std::lock_guard<std::mutex> g(m);
    // While calls came every 50 ms, at most the idle run that was already due
    // when the stream began could happen (a loaded machine may delay a call past
    // 100 ms now and then: allow one more).
    EXPECT_LE(runs.size() - before, 2u);
  }
  EXPECT_EQ(calls.load(), 13);
  w.stop_and_wait();
  w.join();
}

TEST(WorkerThread, IdleEnabledWithoutIdleFunctionsDoesNotSpin) {
  tqc::worker_thread w("nospin");
  w.set_idle_interval(boost::posix_time::milliseconds(1));
  w.set_idle_enabled(true);
  const clock_t c0 = clock();
  std::this_thread::sleep_for(200ms);
  const double cpu = static_cast<double>(clock() - c0) / CLOCKS_PER_SEC;
  EXPECT_LT(cpu, 0.1);  // a spinning loop would burn ~0.2 s of CPU here
  w.stop_and_wait();
  w.join();
}

// A timer function that is due again as soon as it returns (a pass that
// takes longer than its period) still lets the calls queued meanwhile run.
TEST(WorkerThread, ATimerAlwaysDueLetsQueuedCallsRun) {
  tqc::worker_thread w("busy timer");
  std::atomic<int> ticks{0};
  w.set_timer_function([&] {
    ++ticks;
    std::this_thread::sleep_for(1ms);
    w.set_timer(tqc::precise_now());
  });
  w.set_timer(tqc::precise_now());
  while (ticks.load() < 3) std::this_thread::sleep_for(1ms);
  auto call = w.async_execute([] {});
  const auto limit = steady_clock::now() + 20s;
  while (!call->is_completed() && steady_clock::now() < limit) std::this_thread::sleep_for(1ms);
  EXPECT_TRUE(call->is_completed());
  // The timer goes on after the call.
  const int before = ticks.load();
  while (ticks.load() == before && steady_clock::now() < limit) std::this_thread::sleep_for(1ms);
  EXPECT_GT(ticks.load(), before);
  w.cancel_timer();
  w.set_timer_function({});
  w.stop_and_wait();
  w.join();
}

TEST(WorkerThread, StartAndExitHooks) {
  std::atomic<bool> started{false}, exited{false};
  {
    tqc::worker_thread w([&] { started = true; }, [&] { exited = true; }, "hooks");
    EXPECT_TRUE(started.load());
    w.stop_and_wait();
    w.join();
  }
  EXPECT_TRUE(exited.load());
  EXPECT_THROW(tqc::worker_thread([] { throw std::runtime_error("hook"); }, [] {}, "bad"), std::runtime_error);
}

namespace worker_thread_test {
std::atomic<int> g_pumped{0};
LRESULT PumpProc(HWND, UINT m, WPARAM, LPARAM) {
  if (m == WM_USER + 3) ++g_pumped;
  return 0;
}

TEST(WorkerThread, WaitDispatchesTheCallersMessages) {
  tqc::worker_thread w("pump");
  g_pumped = 0;
  HWND win = QevCreateWindow(&PumpProc, nullptr, nullptr);
  // The worker posts to the caller's window while the caller waits for it.
  w.execute([&] {
    PostMessage(win, WM_USER + 3, 0, 0);
    for (int i = 0; i < 2000 && g_pumped.load() == 0; ++i) std::this_thread::sleep_for(5ms);
  });
  EXPECT_EQ(g_pumped.load(), 1);
  DestroyWindow(win);
  w.stop_and_wait();
  w.join();
}

}  // namespace worker_thread_test
