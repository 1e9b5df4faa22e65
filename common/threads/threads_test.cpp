// Thread classes, named threads, scope guards.
#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <chrono>
#include <list>
#include <stdexcept>
#include <thread>

#include "common/threads/scope_guards.h"
#include "common/threads/threads.h"

using namespace std::chrono_literals;

namespace threads_test {

struct StepThread : CTQThread {
  bool init_result = true;
  std::atomic<int> init{0}, run{0}, exit{0};
  std::atomic<int>* any_step = nullptr;
  HANDLE release = CreateEventQ(TRUE, FALSE);
  ~StepThread() override { CloseHandle(release); }
  bool InitInstance() override {
    if (any_step) ++*any_step;
    ++init;
    return init_result;
  }
  void Run() override {
    ++run;
    WaitForSingleObject(release, 10000);
  }
  void ExitInstance() override { ++exit; }
};

struct SelfStopThread : CTQAbortableThread {
  std::atomic<int> stop0_result{-1};
  std::atomic<bool> threw_deadlock{false};
  void Run() override {
    stop0_result = Stop(0) ? 1 : 0;
    try {
      Stop(100);
    } catch (const CTQDeadlockException&) {
      threw_deadlock = true;
    }
  }
};

struct QuitMsgThread : CTQMsgThread {
  std::atomic<bool> quit_still_queued{false};
  std::atomic<int> filtered{0};
  bool PreTranslateMessage(MSG* msg) override {
    if (msg->message == WM_USER + 1) ++filtered;
    return false;
  }
  void Run() override {
    CTQMsgThread::Run();
    MSG m;
    quit_still_queued = PeekMessage(&m, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE) && m.message == WM_QUIT;
  }
};

TEST(CTQThread, DestroyedWithoutStartRunsNothing) {
  auto t0 = std::chrono::steady_clock::now();
  std::atomic<int> steps{0};
  {
    StepThread t;
    t.any_step = &steps;
  }
  EXPECT_EQ(steps.load(), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - t0, 5s);
}

TEST(CTQThread, StartJoinInitRun) {
  StepThread t;
  EXPECT_FALSE(t.IsRunning());
  EXPECT_THROW(t.InitFailed(), CTQWrongStateException);  // not finished yet
  EXPECT_FALSE(t.JoinInit(0));                           // polls: not yet
  EXPECT_EQ(t.Start(), 1u);
  EXPECT_TRUE(t.JoinInit(10000));
  EXPECT_FALSE(t.InitFailed());
  EXPECT_TRUE(t.IsRunning());
  EXPECT_FALSE(t.HasExited());
  SetEvent(t.release);
  EXPECT_TRUE(t.WaitForExit(10000));
  EXPECT_TRUE(t.HasExited());
  EXPECT_EQ(t.init.load(), 1);
  EXPECT_EQ(t.run.load(), 1);
  EXPECT_EQ(t.exit.load(), 1);
}

TEST(CTQThread, InitFailedJoinsTheThread) {
  StepThread t;
  t.init_result = false;
  t.Start();
  EXPECT_TRUE(t.MsgJoinInit(10000));
  EXPECT_TRUE(t.InitFailed());
  EXPECT_TRUE(t.HasExited());  // JoinInit returned only after the thread ended
  EXPECT_EQ(t.run.load(), 0);
  EXPECT_EQ(t.exit.load(), 1);
}

TEST(CTQThread, SuspendAndTerminateOnPosix) {
  StepThread t;
  EXPECT_EQ(t.Suspend(), 1u);  // counts up the start gate
  EXPECT_EQ(t.Resume(), 2u);
  EXPECT_EQ(t.Start(), 1u);
  ASSERT_TRUE(t.JoinInit(10000));
  try {
    t.Suspend();  // a running thread cannot be suspended safely
    FAIL();
  } catch (const CTQWin32Exception& e) {
    EXPECT_EQ(e.GetErrorCode(), ERROR_NOT_SUPPORTED);
  }
  EXPECT_THROW(t.Terminate(), CTQWin32Exception);
  SetEvent(t.release);  // a thread is ended before its object goes away
  EXPECT_TRUE(t.WaitForExit(10000));
}

TEST(CTQThread, TerminateBeforeStartEndsIt) {
  StepThread t;
  t.Terminate();
  t.Start();
  EXPECT_TRUE(t.WaitForExit(10000));
  EXPECT_EQ(t.init.load(), 0);
}

TEST(CTQAbortableThread, StopFromItself) {
  SelfStopThread t;
  t.Start();
  ASSERT_TRUE(t.JoinInit(10000));
  ASSERT_TRUE(t.WaitForExit(10000));
  EXPECT_EQ(t.stop0_result.load(), 0);
  EXPECT_TRUE(t.threw_deadlock.load());
  EXPECT_TRUE(t.IsAbortSignalled());
}

TEST(CTQAbortableThread, StopFromOutside) {
  struct Waiter : CTQAbortableThread {
    void Run() override { WaitForSingleObject(GetAbortEvent(), INFINITE); }
  } t;
  t.Start();
  ASSERT_TRUE(t.JoinInit(10000));
  EXPECT_FALSE(t.IsAbortSignalled());
  EXPECT_TRUE(t.Stop(10000));
}

TEST(CTQMsgThread, QuitEndsRunAndStaysQueued) {
  QuitMsgThread t;
  t.Start();
  ASSERT_TRUE(t.JoinInit(10000));
  EXPECT_TRUE(t.PostThreadMessage(WM_USER + 1, 0, 0));  // the queue exists after InitInstance
  EXPECT_TRUE(t.PostThreadMessage(WM_QUIT, 0, 0));
  EXPECT_TRUE(t.WaitForExit(10000));
  EXPECT_TRUE(t.quit_still_queued.load());
  EXPECT_EQ(t.filtered.load(), 1);
}

TEST(CTQMsgThread, StopEndsRun) {
  QuitMsgThread t;
  t.Start();
  ASSERT_TRUE(t.JoinInit(10000));
  EXPECT_TRUE(t.MsgStop(10000));
  EXPECT_FALSE(t.quit_still_queued.load());
}

TEST(CTQCurrentThread, ComparesByThreadId) {
  CTQCurrentThread a;
  HANDLE h = OpenThreadQ(GetCurrentThreadId());
  ASSERT_NE(h, nullptr);
  struct Wrap : CTQThread {
    Wrap(HANDLE h, DWORD id) : CTQThread(h, id) {}
    void Run() override {}
  } b(h, GetCurrentThreadId());
  CloseHandle(h);
  EXPECT_TRUE(a == b);
  EXPECT_FALSE(a != b);
  EXPECT_THROW(a.JoinInit(0), CTQWrongStateException);  // not created by the object
  EXPECT_THROW(a.WaitForExit(100), CTQDeadlockException);
  EXPECT_FALSE(a.WaitForExit(0));
  CTQCurrentThread c(a);
  EXPECT_TRUE(c == a);
}

TEST(CTQThreadPriorityScope, RestoresAlsoOnException) {
  const int before = GetThreadPriority(GetCurrentThread());
  try {
    CTQThreadPriorityScope s(THREAD_PRIORITY_BELOW_NORMAL);
    EXPECT_EQ(GetThreadPriority(GetCurrentThread()), THREAD_PRIORITY_BELOW_NORMAL);
    throw std::runtime_error("x");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(GetThreadPriority(GetCurrentThread()), before);
  EXPECT_THROW(CTQThreadPriorityScope(12345), CTQWin32Exception);
}

TEST(NamedThread, StartHookRunsBeforeConstructorReturns) {
  std::atomic<int> order{0};
  int hook_at = -1, body_at = -1, exit_at = -1;
  HANDLE body_done = CreateEventQ(TRUE, FALSE);
  char name[16] = {};
  {
    tqc::named_thread t(
        [&] {
          body_at = order++;
          pthread_getname_np(pthread_self(), name, sizeof name);
        },
        [&] { hook_at = order++; }, [&] {
          exit_at = order++;
          SetEvent(body_done);
        },
        "qev-named-thread-long");
    EXPECT_EQ(hook_at, 0);  // already ran
    ASSERT_EQ(WaitForSingleObject(body_done, 10000), WAIT_OBJECT_0);
    t.join();
  }
  EXPECT_EQ(body_at, 1);
  EXPECT_EQ(exit_at, 2);
  EXPECT_STREQ(name, "qev-named-threa");  // cut to 15 characters
  CloseHandle(body_done);
}

TEST(NamedThread, StartHookFailure) {
  std::atomic<bool> body_ran{false};
  try {
    tqc::named_thread t([&] { body_ran = true; }, [] { throw std::runtime_error("abc"); }, [] {}, "x");
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "abc");
  }
  EXPECT_FALSE(body_ran.load());
}

TEST(ScopeGuards, StateSaverAndExceptionCaller) {
  bool flag = false;
  {
    tqc::scoped_state_saver s(flag, true);
    EXPECT_TRUE(flag);
  }
  EXPECT_FALSE(flag);
  int calls = 0;
  { tqc::on_exception_caller c([&] { ++calls; }); }
  EXPECT_EQ(calls, 0);
  try {
    tqc::on_exception_caller c([&] { ++calls; });
    throw 1;
  } catch (int) {
  }
  EXPECT_EQ(calls, 1);
  // Inside a handler (an exception is in flight around us) a normal exit does not call it.
  try {
    throw 2;
  } catch (int) {
    try {
      tqc::on_exception_caller c([&] { ++calls; });
    } catch (...) {
    }
  }
  EXPECT_EQ(calls, 1);
}

}  // namespace threads_test
