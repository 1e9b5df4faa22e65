// The plain and message-pumping waits.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "common/threads/test_helpers.h"
#include "common/threads/waits.h"

using namespace std::chrono;
using namespace std::chrono_literals;
using qev_test::ElapsedMs;
using Handle = qev_test::OwnedHandle;

namespace waits_test {
std::atomic<int> g_apc_count{0};
void CountApc(UINT_PTR v) { g_apc_count += static_cast<int>(v); }

TEST(Waits, TimeoutZeroPolls) {
  Handle e(CreateEventQ(TRUE, FALSE));
  EXPECT_EQ(tqc::WaitForHandle(e, 0, false), -2);
  SetEvent(e);
  EXPECT_EQ(tqc::WaitForHandle(e, 0, false), 0);
  HANDLE hs[1] = {e};
  EXPECT_EQ(tqc::WaitForHandles(hs, 1, 0, false, false), 0);
}

// A wait until a deadline ends at the deadline itself, below a millisecond,
// and at once for a signal or a posted message.
TEST(Waits, MsgWaitForHandleUntilEndsAtItsDeadline) {
  Handle e(CreateEventQ(FALSE, FALSE));
  for (const int microseconds : {300, 2500}) {
    const tqc::xtime deadline = tqc::add_duration(tqc::precise_now(), 0, 0, microseconds * 1000);
    EXPECT_FALSE(tqc::MsgWaitForHandleUntil(e, deadline));
    EXPECT_FALSE(tqc::time_less(tqc::precise_now(), deadline)) << microseconds;
  }
  EXPECT_FALSE(tqc::MsgWaitForHandleUntil(e, tqc::xtime{})) << "a deadline that has passed";
  SetEvent(e);
  const auto start = steady_clock::now();
  EXPECT_TRUE(tqc::MsgWaitForHandleUntil(e, tqc::deadline_after(10.0)));
  EXPECT_LT(steady_clock::now() - start, 5s);
}

TEST(Waits, ApcResumesForTheRemainingTime) {
  Handle e(CreateEventQ(TRUE, FALSE));
  HANDLE self = nullptr;
  ASSERT_TRUE(DuplicateHandleQ(GetCurrentThread(), &self));
  g_apc_count = 0;
  // APC after 1000 ms of a 2000 ms wait with continue: the wait ends at ~2000 ms,
  // not at ~3000 ms (which a restart of the full timeout would give).
  std::thread t([&] {
    std::this_thread::sleep_for(1000ms);
    QueueUserAPC(&CountApc, self, 1);
  });
  auto t0 = steady_clock::now();
  EXPECT_EQ(tqc::WaitForHandle(e, 2000, true), -2);
  const auto ms = ElapsedMs(t0);
  t.join();
  EXPECT_EQ(g_apc_count.load(), 1);
  EXPECT_GE(ms, 1990);
  EXPECT_LT(ms, 2700);
  // Without continue: -4 as soon as the APC ran.
  std::thread t2([&] { QueueUserAPC(&CountApc, self, 1); });
  t2.join();
  EXPECT_EQ(tqc::WaitForHandle(e, 10000, false), -4);
  EXPECT_EQ(g_apc_count.load(), 2);
  // The message-pumping waits are alertable too.
  QueueUserAPC(&CountApc, self, 1);
  EXPECT_EQ(tqc::MsgWaitForOneHandle(e, 10000, false, false), -4);
  CloseHandle(self);
}

TEST(Waits, MsgWaitForAllKeepsCallerOrder) {
  Handle a(CreateEventQ(FALSE, FALSE)), b(CreateEventQ(FALSE, FALSE));
  HANDLE hs[2] = {a, b};
  std::thread t([&] {
    SetEvent(a);
    std::this_thread::sleep_for(100ms);
    SetEvent(b);
  });
  auto t0 = steady_clock::now();
  const int r = tqc::MsgWaitForHandles(hs, 2, 10000, false, false, true);
  const auto ms = ElapsedMs(t0);
  t.join();
  EXPECT_TRUE(r == 0 || r == 1);
  EXPECT_GE(ms, 90);
  EXPECT_EQ(hs[0], a.h);
  EXPECT_EQ(hs[1], b.h);
}

TEST(Waits, QuitFlag) {
  std::thread([] {
    Handle e(CreateEventQ(TRUE, FALSE));
    PostQuitMessage(3);
    EXPECT_EQ(tqc::MsgWaitForOneHandle(e, 10000, true, false), -1);
    MSG m;
    ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));  // still in the queue
    EXPECT_EQ(m.message, WM_QUIT);
    EXPECT_EQ(m.wParam, 3u);
    // Without the flag the wait goes on and the quit is gone.
    PostQuitMessage(4);
    EXPECT_EQ(tqc::MsgWaitForOneHandle(e, 100, false, false), -2);
    EXPECT_FALSE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
    // MsgWaitForHandle removes WM_QUIT.
    PostQuitMessage(5);
    EXPECT_FALSE(tqc::MsgWaitForHandle(e, 50));
    EXPECT_FALSE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
  }).join();
}

std::mutex g_seen_m;
std::vector<std::pair<HWND, UINT>> g_seen;
LRESULT RecordProc(HWND h, UINT m, WPARAM, LPARAM) {
  std::lock_guard<std::mutex> g(g_seen_m);
  g_seen.emplace_back(h, m);
  return 0;
}

TEST(Waits, ThreadMessageReachesEveryTopLevelWindow) {
  g_seen.clear();
  HWND w1 = nullptr, w2 = nullptr, child = nullptr;
  std::atomic<DWORD> tid{0};
  HANDLE go = CreateEventQ(TRUE, FALSE);
  HANDLE done = CreateEventQ(TRUE, FALSE);
  std::thread t([&] {
    w1 = QevCreateWindow(&RecordProc, nullptr, nullptr);
    w2 = QevCreateWindow(&RecordProc, nullptr, nullptr);
    child = QevCreateWindow(&RecordProc, w1, nullptr);
    tid = GetCurrentThreadId();
    SetEvent(go);
    tqc::MsgWaitForOneHandle(done, 10000, false, false);
    DestroyWindow(w1);
    DestroyWindow(w2);
  });
  ASSERT_EQ(WaitForSingleObject(go, 10000), WAIT_OBJECT_0);
  EXPECT_TRUE(PostThreadMessage(tid, WM_USER + 7, 1, 2));
  EXPECT_TRUE(tqc::PostMessageToThreadWindows(tid, WM_USER + 8, 0, 0));
  // A window message of a window of the thread.
  EXPECT_TRUE(PostMessage(child, WM_USER + 9, 0, 0));
  // Reached in order; then let the thread end.
  PostMessage(w2, WM_USER + 10, 0, 0);
  auto t0 = steady_clock::now();
  while (ElapsedMs(t0) < 10000) {
    bool all = false;
    {
      // g_seen is written by the waiting thread; wait for the last message
      std::this_thread::sleep_for(5ms);
      std::lock_guard<std::mutex> g(g_seen_m);
      all = std::count_if(g_seen.begin(), g_seen.end(), [](auto& p) { return p.second == WM_USER + 10; }) > 0;
    }
    if (all) break;
  }
  SetEvent(done);
  t.join();
  std::vector<std::pair<HWND, UINT>> expect = {{w1, WM_USER + 7}, {w2, WM_USER + 7},  {w1, WM_USER + 8},
                                               {w2, WM_USER + 8}, {child, WM_USER + 9}, {w2, WM_USER + 10}};
  g_seen.erase(std::remove_if(g_seen.begin(), g_seen.end(), [](auto& p) { return p.second == WM_DESTROY; }),
               g_seen.end());
  EXPECT_EQ(g_seen, expect);
  EXPECT_FALSE(IsWindow(w1));
  CloseHandle(go);
  CloseHandle(done);
}

TEST(Waits, MsgSleep) {
  std::thread([] {
    EXPECT_TRUE(tqc::MsgSleep(0, true));
    PostQuitMessage(0);
    MSG m;
    EXPECT_TRUE(tqc::MsgSleep(0, true));  // does not look at the queue
    EXPECT_TRUE(PeekMessage(&m, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE));
    EXPECT_FALSE(tqc::MsgSleep(10000, true));  // the quit ends it, and stays
    EXPECT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_QUIT);
    auto t0 = steady_clock::now();
    EXPECT_TRUE(tqc::MsgSleep(60, true));
    EXPECT_GE(ElapsedMs(t0), 55);
  }).join();
}

TEST(Waits, WaitForWindowMessages) {
  std::thread([] {
    HWND w = QevCreateWindow(&RecordProc, nullptr, nullptr);
    tqc::window_message_wait_item items[2] = {{w, WM_USER + 1, true}, {w, WM_USER + 2, false}};
    PostMessage(w, WM_USER + 2, 11, 12);
    EXPECT_EQ(tqc::WaitForWindowMessages(items, 2, 10000, true), 1);
    MSG m;
    ASSERT_TRUE(PeekMessage(&m, w, 0, 0, PM_REMOVE));  // not consumed: still there
    EXPECT_EQ(m.message, WM_USER + 2u);
    EXPECT_EQ(m.wParam, 11u);
    PostMessage(w, WM_USER + 1, 0, 0);
    EXPECT_EQ(tqc::WaitForWindowMessages(items, 2, static_cast<DWORD>(-1), true), 0);
    EXPECT_FALSE(PeekMessage(&m, w, 0, 0, PM_REMOVE));  // consumed
    EXPECT_EQ(tqc::WaitForWindowMessages(items, 2, 30, true), -2);
    PostQuitMessage(9);
    EXPECT_EQ(tqc::WaitForWindowMessages(items, 2, 10000, true), -1);
    ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_QUIT);
    DestroyWindow(w);
  }).join();
}


std::atomic<int> g_filtered{0}, g_dispatched{0};
bool TakeUser1(MSG* msg, void* user) {
  if (msg->message != WM_USER + 1) return false;
  ++*static_cast<std::atomic<int>*>(user);
  return true;  // consumed: neither translated nor dispatched
}
LRESULT CountProc(HWND, UINT m, WPARAM, LPARAM) {
  if (m == WM_USER + 1 || m == WM_USER + 2) ++g_dispatched;
  return 0;
}

TEST(Waits, FilterConsumesMessages) {
  std::thread([] {
    g_filtered = 0;
    g_dispatched = 0;
    HWND w = QevCreateWindow(&CountProc, nullptr, nullptr);
    Handle e(CreateEventQ(TRUE, FALSE));
    PostMessage(w, WM_USER + 1, 0, 0);
    PostMessage(w, WM_USER + 2, 0, 0);
    EXPECT_EQ(tqc::MsgWaitForHandleEx(e, &TakeUser1, &g_filtered, 50, false, false), -2);
    EXPECT_EQ(g_filtered.load(), 1);
    EXPECT_EQ(g_dispatched.load(), 1);  // only WM_USER + 2 reached the window
    DestroyWindow(w);
  }).join();
}

TEST(Waits, WaitForAllHandles) {
  Handle a(CreateEventQ(FALSE, FALSE)), b(CreateSemaphoreQ(0, 2));
  HANDLE hs[2] = {a, b};
  EXPECT_EQ(tqc::WaitForHandles(hs, 2, 0, false, true), -2);
  SetEvent(a);
  EXPECT_EQ(tqc::WaitForHandles(hs, 2, 0, false, true), -2);  // one is not enough
  std::thread t([&] { ReleaseSemaphore(b, 1, nullptr); });
  EXPECT_EQ(tqc::WaitForHandles(hs, 2, 10000, false, true), 0);
  t.join();
  EXPECT_EQ(tqc::WaitForHandles(hs, 2, 0, false, false), -2);  // both were taken
}

}  // namespace waits_test
