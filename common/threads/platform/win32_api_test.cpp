// The handle layer and the thread message queue of the process hub.
#include <gtest/gtest.h>

#include <poll.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/threads/test_helpers.h"
#include "common/threads/platform/win32_api.h"
#include "common/threads/waits.h"

using namespace std::chrono;
using namespace std::chrono_literals;
using qev_test::ElapsedMs;
using Handle = qev_test::OwnedHandle;

TEST(Handles, EventsManualAndAuto) {
  Handle manual(CreateEventQ(TRUE, FALSE)), autoe(CreateEventQ(FALSE, TRUE));
  EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_TIMEOUT);
  SetEvent(manual);
  EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);  // stays set
  ResetEvent(manual);
  EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_TIMEOUT);
  EXPECT_EQ(WaitForSingleObject(autoe, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(autoe, 0), WAIT_TIMEOUT);  // consumed
}

TEST(Handles, InvalidHandle) {
  EXPECT_EQ(WaitForSingleObject(reinterpret_cast<HANDLE>(0x3), 0), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_FALSE(SetEvent(reinterpret_cast<HANDLE>(0x3)));
  HANDLE e = CreateEventQ(TRUE, FALSE);
  EXPECT_TRUE(CloseHandle(e));
  EXPECT_FALSE(CloseHandle(e));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(Handles, Semaphore) {
  Handle s(CreateSemaphoreQ(2, 3));
  EXPECT_EQ(WaitForSingleObject(s, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(s, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(s, 0), WAIT_TIMEOUT);
  LONG prev = -1;
  EXPECT_TRUE(ReleaseSemaphore(s, 3, &prev));
  EXPECT_EQ(prev, 0);
  EXPECT_FALSE(ReleaseSemaphore(s, 1, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_TOO_MANY_POSTS);
}

TEST(Handles, MutexRecursiveAndOwned) {
  Handle m(CreateMutexQ(FALSE));
  EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0);  // recursive for the owner
  DWORD other = 0;
  std::thread([&] {
    other = WaitForSingleObject(m, 0);
    EXPECT_FALSE(ReleaseMutex(m));
    EXPECT_EQ(GetLastError(), ERROR_NOT_OWNER);
  }).join();
  EXPECT_EQ(other, WAIT_TIMEOUT);
  EXPECT_TRUE(ReleaseMutex(m));
  EXPECT_TRUE(ReleaseMutex(m));
  std::thread([&] {
    other = WaitForSingleObject(m, 0);
    ReleaseMutex(m);
  }).join();
  EXPECT_EQ(other, WAIT_OBJECT_0);
}

TEST(Handles, AbandonedMutex) {
  Handle m(CreateMutexQ(FALSE));
  std::thread([&] { EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0); }).join();  // ends owning it
  EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_ABANDONED_0);
  EXPECT_TRUE(ReleaseMutex(m));
  std::thread([&] { WaitForSingleObject(m, 0); }).join();
  EXPECT_EQ(tqc::WaitForHandle(m, 0, false), -3);  // the integer waits: failure
  ReleaseMutex(m);
  std::thread([&] { WaitForSingleObject(m, 0); }).join();
  EXPECT_TRUE(tqc::MsgWaitForHandle(m, 0));  // the simple wait: true
  ReleaseMutex(m);
}

TEST(Handles, ThreadHandleSignalsAtExit) {
  std::atomic<bool> go{false};
  DWORD tid = 0;
  HANDLE th = CreateThreadQ(
      [](void* p) -> DWORD {
        auto* g = static_cast<std::atomic<bool>*>(p);
        while (!g->load()) std::this_thread::yield();
        return 42;
      },
      &go, 0, &tid);
  ASSERT_NE(th, nullptr);
  EXPECT_NE(tid, 0u);
  EXPECT_EQ(GetThreadId(th), tid);
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeThread(th, &code));
  EXPECT_EQ(code, STILL_ACTIVE);
  EXPECT_EQ(WaitForSingleObject(th, 0), WAIT_TIMEOUT);
  go = true;
  EXPECT_EQ(WaitForSingleObject(th, 10000), WAIT_OBJECT_0);
  EXPECT_TRUE(GetExitCodeThread(th, &code));
  EXPECT_EQ(code, 42u);
  CloseHandle(th);
}

TEST(Handles, StartGateAndTerminateBeforeStart) {
  std::atomic<int> ran{0};
  HANDLE th = CreateThreadQ(
      [](void* p) -> DWORD {
        ++*static_cast<std::atomic<int>*>(p);
        return 7;
      },
      &ran, CREATE_SUSPENDED, nullptr);
  EXPECT_EQ(WaitForSingleObject(th, 50), WAIT_TIMEOUT);
  EXPECT_EQ(ran.load(), 0);
  EXPECT_EQ(SuspendThread(th), 1u);  // counts up the gate
  EXPECT_EQ(ResumeThread(th), 2u);
  EXPECT_EQ(ResumeThread(th), 1u);
  EXPECT_EQ(WaitForSingleObject(th, 10000), WAIT_OBJECT_0);
  EXPECT_EQ(ran.load(), 1);
  EXPECT_EQ(ResumeThread(th), 0u);
  EXPECT_EQ(SuspendThread(th), static_cast<DWORD>(-1));
  EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
  CloseHandle(th);

  HANDLE t2 = CreateThreadQ(
      [](void* p) -> DWORD {
        ++*static_cast<std::atomic<int>*>(p);
        return 0;
      },
      &ran, CREATE_SUSPENDED, nullptr);
  EXPECT_TRUE(TerminateThread(t2, 5));
  EXPECT_EQ(WaitForSingleObject(t2, 10000), WAIT_OBJECT_0);
  DWORD code = 0;
  GetExitCodeThread(t2, &code);
  EXPECT_EQ(code, 5u);
  EXPECT_EQ(ran.load(), 1);  // never ran
  CloseHandle(t2);
}

TEST(Handles, WaitAnyWakesOnLaterSignal) {
  Handle a(CreateEventQ(FALSE, FALSE)), b(CreateEventQ(FALSE, FALSE));
  HANDLE hs[2] = {a, b};
  std::thread t([&] {
    std::this_thread::sleep_for(20ms);
    SetEvent(b);
  });
  EXPECT_EQ(WaitForMultipleObjects(2, hs, FALSE, 10000), WAIT_OBJECT_0 + 1);
  t.join();
}

TEST(Handles, WaitAllTakesAtomically) {
  Handle a(CreateEventQ(FALSE, TRUE)), s(CreateSemaphoreQ(0, 1));
  HANDLE hs[2] = {a, s};
  EXPECT_EQ(WaitForMultipleObjects(2, hs, TRUE, 0), WAIT_TIMEOUT);
  EXPECT_EQ(WaitForSingleObject(a, 0), WAIT_OBJECT_0);  // the event was not consumed by the failed wait-all
  SetEvent(a);
  std::thread t([&] {
    std::this_thread::sleep_for(20ms);
    ReleaseSemaphore(s, 1, nullptr);
  });
  EXPECT_EQ(WaitForMultipleObjects(2, hs, TRUE, 10000), WAIT_OBJECT_0);
  t.join();
  EXPECT_EQ(WaitForSingleObject(a, 0), WAIT_TIMEOUT);
  EXPECT_EQ(WaitForSingleObject(s, 0), WAIT_TIMEOUT);
  HANDLE dup[2] = {a, a};
  EXPECT_EQ(WaitForMultipleObjects(2, dup, TRUE, 0), WAIT_FAILED);
}

TEST(Handles, PollableDescriptor) {
  Handle e(CreateEventQ(FALSE, FALSE));
  const int fd = QevGetHandleFd(e);
  ASSERT_GE(fd, 0);
  pollfd p{fd, POLLIN, 0};
  EXPECT_EQ(::poll(&p, 1, 0), 0);
  std::thread t([&] { SetEvent(e); });
  EXPECT_EQ(::poll(&p, 1, 10000), 1);  // an event monitor waits on the descriptor
  t.join();
  EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_OBJECT_0);  // then takes the object
  p.revents = 0;
  EXPECT_EQ(::poll(&p, 1, 0), 0);  // auto-reset: not readable any more
  // Many objects at once: their descriptors in one poll; a wait takes at most
  // MAXIMUM_WAIT_OBJECTS handles.
  std::vector<HANDLE> many;
  std::vector<pollfd> fds;
  for (int i = 0; i < 200; ++i) {
    many.push_back(CreateEventQ(TRUE, FALSE));
    fds.push_back({QevGetHandleFd(many.back()), POLLIN, 0});
  }
  SetEvent(many[150]);
  ASSERT_EQ(::poll(fds.data(), fds.size(), 10000), 1);
  EXPECT_EQ(fds[150].revents & POLLIN, POLLIN);
  SetEvent(many[63]);
  EXPECT_EQ(WaitForMultipleObjects(MAXIMUM_WAIT_OBJECTS, many.data(), FALSE, 0), WAIT_OBJECT_0 + 63);
  EXPECT_EQ(WaitForMultipleObjects(MAXIMUM_WAIT_OBJECTS + 1, many.data(), FALSE, 0), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  for (HANDLE h : many) CloseHandle(h);
}

TEST(Messages, QueueBasics) {
  std::thread([] {
    MSG m;
    EXPECT_FALSE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
    PostThreadMessage(GetCurrentThreadId(), WM_USER + 1, 1, 0);
    PostThreadMessage(GetCurrentThreadId(), WM_USER + 5, 5, 0);
    PostThreadMessage(GetCurrentThreadId(), WM_USER + 2, 2, 0);
    ASSERT_TRUE(PeekMessage(&m, nullptr, WM_USER + 4, WM_USER + 6, PM_REMOVE));  // a range
    EXPECT_EQ(m.wParam, 5u);
    ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(m.wParam, 1u);
    ASSERT_EQ(GetMessage(&m, nullptr, 0, 0), 1);
    EXPECT_EQ(m.wParam, 1u);
    ASSERT_EQ(GetMessage(&m, nullptr, 0, 0), 1);
    EXPECT_EQ(m.wParam, 2u);
    PostQuitMessage(6);
    EXPECT_EQ(GetMessage(&m, nullptr, 0, 0), 0);
    EXPECT_EQ(m.wParam, 6u);
    EXPECT_EQ(GetMessage(&m, reinterpret_cast<HWND>(0x1234), 0, 0), -1);
  }).join();
  // A thread without a queue cannot receive thread messages.
  HANDLE ready = CreateEventQ(TRUE, FALSE), done = CreateEventQ(TRUE, FALSE);
  std::atomic<DWORD> tid{0};
  std::thread t([&] {
    tid = GetCurrentThreadId();
    SetEvent(ready);
    WaitForSingleObject(done, 10000);
  });
  WaitForSingleObject(ready, 10000);
  EXPECT_FALSE(PostThreadMessage(tid, WM_USER, 0, 0));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_THREAD_ID);
  SetEvent(done);
  t.join();
  CloseHandle(ready);
  CloseHandle(done);
}

TEST(Messages, GetMessageWakesOnPostFromAnotherThread) {
  HANDLE ready = CreateEventQ(TRUE, FALSE);
  std::atomic<DWORD> tid{0};
  MSG got{};
  std::thread t([&] {
    MSG m;
    PeekMessage(&m, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
    tid = GetCurrentThreadId();
    SetEvent(ready);
    GetMessage(&got, nullptr, 0, 0);
  });
  WaitForSingleObject(ready, 10000);
  EXPECT_TRUE(PostThreadMessage(tid, WM_APP + 3, 33, 44));
  t.join();
  EXPECT_EQ(got.message, WM_APP + 3u);
  EXPECT_EQ(got.lParam, 44);
  CloseHandle(ready);
}

namespace win32_api_test {
std::atomic<int> g_timer_hits{0};
void TimerProc(HWND, UINT, UINT_PTR, DWORD) { ++g_timer_hits; }
LRESULT ReturnProc(HWND, UINT m, WPARAM w, LPARAM) { return static_cast<LRESULT>(m + w); }

TEST(Messages, TimersAndSendMessage) {
  std::thread([] {
    g_timer_hits = 0;
    const UINT_PTR id = SetTimer(nullptr, 0, 20, &TimerProc);
    ASSERT_NE(id, 0u);
    MSG m;
    while (g_timer_hits < 3 && GetMessage(&m, nullptr, 0, 0) > 0) DispatchMessage(&m);
    EXPECT_TRUE(KillTimer(nullptr, id));
    EXPECT_FALSE(KillTimer(nullptr, id));
    EXPECT_EQ(g_timer_hits.load(), 3);
  }).join();
  // SendMessage to a window of another thread runs on that thread and returns its result.
  HANDLE ready = CreateEventQ(TRUE, FALSE), done = CreateEventQ(TRUE, FALSE);
  HWND w = nullptr;
  std::thread owner([&] {
    w = QevCreateWindow(&ReturnProc, nullptr, nullptr);
    SetEvent(ready);
    tqc::MsgWaitForOneHandle(done, 10000, false, false);
  });
  WaitForSingleObject(ready, 10000);
  EXPECT_EQ(SendMessage(w, WM_USER, 5, 0), static_cast<LRESULT>(WM_USER + 5));
  SetEvent(done);
  owner.join();
  EXPECT_FALSE(IsWindow(w));  // windows end with their thread
  CloseHandle(ready);
  CloseHandle(done);
}


// What the hooks of the next tests saw, in call order.
std::vector<std::string> g_hookCalls;
HHOOK g_older = nullptr;
HHOOK g_newer = nullptr;

LRESULT OlderMessageHook(int code, WPARAM wparam, LPARAM lparam) {
  g_hookCalls.push_back("older " + std::to_string(reinterpret_cast<MSG*>(lparam)->message));
  return CallNextHookEx(g_older, code, wparam, lparam);
}

// Takes WM_APP + 1 out of the message: the caller sees WM_NULL instead.
LRESULT NewerMessageHook(int code, WPARAM wparam, LPARAM lparam) {
  auto* msg = reinterpret_cast<MSG*>(lparam);
  g_hookCalls.push_back("newer " + std::to_string(msg->message));
  const LRESULT result = CallNextHookEx(g_newer, code, wparam, lparam);
  if (code == HC_ACTION && msg->message == WM_APP + 1) msg->message = WM_NULL;
  return result;
}

LRESULT KeyboardHook(int code, WPARAM wparam, LPARAM lparam) {
  const bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
  g_hookCalls.push_back("key " + std::to_string(wparam) + ((lparam & KF_RELEASE) ? " up" : " down") +
                        (shift ? " shift" : ""));
  const LRESULT next = CallNextHookEx(g_newer, code, wparam, lparam);
  return code == HC_ACTION && wparam == 0x41 ? 1 : next;
}

// Message hooks see what the thread takes from its queue, newest hook first,
// and may change it; a peek that leaves the message queued passes no hook.
TEST(Hooks, MessageHooksSeeTheMessagesTheThreadTakes) {
  g_hookCalls.clear();
  MSG msg;
  PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE);
  g_older = SetWindowsHookEx(WH_GETMESSAGE, &OlderMessageHook, nullptr, GetCurrentThreadId());
  g_newer = SetWindowsHookEx(WH_GETMESSAGE, &NewerMessageHook, nullptr, GetCurrentThreadId());
  ASSERT_NE(g_older, nullptr);
  ASSERT_NE(g_newer, nullptr);
  ASSERT_TRUE(PostThreadMessage(GetCurrentThreadId(), WM_APP + 1, 7, 0));
  ASSERT_TRUE(PostThreadMessage(GetCurrentThreadId(), WM_APP + 2, 0, 0));
  ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_TRUE(g_hookCalls.empty());
  ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_NULL);
  EXPECT_EQ(msg.wParam, 7u);
  ASSERT_EQ(GetMessage(&msg, nullptr, 0, 0), 1);
  EXPECT_EQ(msg.message, WM_APP + 2);
  const std::string app1 = std::to_string(WM_APP + 1), app2 = std::to_string(WM_APP + 2);
  EXPECT_EQ(g_hookCalls, (std::vector<std::string>{"newer " + app1, "older " + app1, "newer " + app2,
                                                   "older " + app2}));
  EXPECT_TRUE(UnhookWindowsHookEx(g_newer));
  EXPECT_FALSE(UnhookWindowsHookEx(g_newer));
  EXPECT_TRUE(UnhookWindowsHookEx(g_older));
  g_hookCalls.clear();
  ASSERT_TRUE(PostThreadMessage(GetCurrentThreadId(), WM_APP + 3, 0, 0));
  ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_TRUE(g_hookCalls.empty());
}

// A keyboard hook installed from another thread sees the key transitions that
// this thread's toolkit passes on, with the modifiers' state, and can take them.
TEST(Hooks, KeyboardHooksSeeTheThreadsKeyTransitions) {
  g_hookCalls.clear();
  g_newer = nullptr;
  MSG msg;
  PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE);
  const DWORD me = GetCurrentThreadId();
  HHOOK hook = nullptr;
  std::thread([&] { hook = SetWindowsHookEx(WH_KEYBOARD, &KeyboardHook, nullptr, me); }).join();
  ASSERT_NE(hook, nullptr);
  g_newer = hook;
  EXPECT_EQ(QevCallKeyboardHooks(0x41, 1, QEV_KEY_SHIFT), 1);
  EXPECT_EQ(QevCallKeyboardHooks(0x42, 1 | KF_PREVIOUS_DOWN | KF_RELEASE, 0), 0);
  EXPECT_EQ(GetKeyState(0x41) & 0x8000, 0x8000);
  EXPECT_EQ(GetKeyState(0x42) & 0x8000, 0);
  std::thread([] { EXPECT_EQ(QevCallKeyboardHooks(0x41, 1, 0), 0); }).join();  // not that thread's hook
  EXPECT_EQ(g_hookCalls, (std::vector<std::string>{"key 65 down shift", "key 66 up"}));
  EXPECT_TRUE(UnhookWindowsHookEx(hook));
  EXPECT_EQ(QevCallKeyboardHooks(0x41, 1, 0), 0);
}

TEST(Hooks, RefusedWithoutAThreadQueueOrForEveryThread) {
  EXPECT_EQ(SetWindowsHookEx(WH_KEYBOARD, &KeyboardHook, nullptr, 0), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  DWORD queueless = 0;
  std::atomic<bool> release{false};
  std::thread idle([&] {
    queueless = GetCurrentThreadId();
    while (!release) std::this_thread::sleep_for(1ms);
  });
  while (queueless == 0) std::this_thread::sleep_for(1ms);
  EXPECT_EQ(SetWindowsHookEx(WH_KEYBOARD, &KeyboardHook, nullptr, queueless), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_THREAD_ID);
  release = true;
  idle.join();
}

}  // namespace win32_api_test

// The commands a dialog of the next tests received, as (wParam, lParam).
std::vector<std::pair<WPARAM, LPARAM>> g_commands;

LRESULT CommandRecorder(HWND, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_COMMAND) g_commands.emplace_back(wparam, lparam);
  return 0;
}

// A push button in a dialog: found by its id, placed in the dialog's client
// area, and pressed only while enabled; it goes with its dialog.
TEST(Controls, AButtonOfADialogIsFoundPlacedAndPressedWhileEnabled) {
  g_commands.clear();
  HWND dialog = QevCreateWindow(&CommandRecorder, nullptr, nullptr);
  ASSERT_TRUE(dialog);
  ASSERT_TRUE(SetWindowPos(dialog, nullptr, 100, 50, 200, 120, SWP_NOZORDER));
  HWND button = CreateWindowExQ(0, "button", "Apply", WS_CHILD | WS_VISIBLE | WS_DISABLED | WS_TABSTOP, 140, 90, 55,
                                25, dialog, 1);
  ASSERT_TRUE(button);
  EXPECT_EQ(GetDlgItem(dialog, 1), button);
  EXPECT_EQ(GetDlgCtrlID(button), 1);
  EXPECT_EQ(GetParent(button), dialog);
  EXPECT_EQ(GetDlgItem(dialog, 2), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_CONTROL_ID_NOT_FOUND);

  char text[8];
  EXPECT_EQ(GetWindowText(button, text, sizeof text), 5);
  EXPECT_STREQ(text, "Apply");
  EXPECT_EQ(GetWindowText(button, text, 3), 2);  // cut to the buffer
  EXPECT_STREQ(text, "Ap");
  EXPECT_EQ(GetClassName(button, text, sizeof text), 6);
  EXPECT_STREQ(text, "Button");
  EXPECT_EQ(GetClassName(dialog, text, sizeof text), 0);
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongPtr(button, GWL_STYLE)) & WS_TABSTOP, WS_TABSTOP);

  RECT r{};
  ASSERT_TRUE(GetWindowRect(button, &r));  // screen: the dialog's place plus the button's
  EXPECT_EQ(r.left, 240);
  EXPECT_EQ(r.top, 140);
  EXPECT_EQ(r.right, 295);
  EXPECT_EQ(r.bottom, 165);
  // Growing the dialog keeps its place; moving it keeps its size.
  ASSERT_TRUE(SetWindowPos(dialog, nullptr, 0, 0, 200, 151, SWP_NOMOVE | SWP_NOZORDER | SWP_FRAMECHANGED));
  ASSERT_TRUE(GetWindowRect(dialog, &r));
  EXPECT_EQ(r.left, 100);
  EXPECT_EQ(r.bottom, 201);
  ASSERT_TRUE(SetWindowPos(dialog, nullptr, 10, 20, 0, 0, SWP_NOSIZE));
  ASSERT_TRUE(GetClientRect(dialog, &r));
  EXPECT_EQ(r.right, 200);
  EXPECT_EQ(r.bottom, 151);

  // Disabled, a press does nothing; enabled, the dialog gets the command.
  EXPECT_FALSE(IsWindowEnabled(button));
  SendMessage(button, BM_CLICK, 0, 0);
  EXPECT_TRUE(g_commands.empty());
  EXPECT_TRUE(EnableWindow(button, TRUE));  // it was disabled
  EXPECT_FALSE(EnableWindow(button, TRUE));
  EXPECT_TRUE(IsWindowEnabled(button));
  SendMessage(button, BM_CLICK, 0, 0);
  ASSERT_EQ(g_commands.size(), 1u);
  EXPECT_EQ(g_commands[0].first, MAKEWPARAM(1, BN_CLICKED));
  EXPECT_EQ(g_commands[0].second, reinterpret_cast<LPARAM>(button));

  // The font a button is given is the one it gives back.
  int font = 0;
  SendMessage(button, WM_SETFONT, reinterpret_cast<WPARAM>(&font), TRUE);
  EXPECT_EQ(SendMessage(button, WM_GETFONT, 0, 0), reinterpret_cast<LRESULT>(&font));

  std::vector<HWND> children;
  EXPECT_TRUE(EnumChildWindows(
      dialog, [](HWND h, LPARAM l) { return reinterpret_cast<std::vector<HWND>*>(l)->push_back(h), TRUE; },
      reinterpret_cast<LPARAM>(&children)));
  EXPECT_EQ(children, std::vector<HWND>{button});

  EXPECT_TRUE(DestroyWindow(dialog));
  EXPECT_FALSE(IsWindow(button));
}

// A label has its text, place and font, and takes no click.
TEST(Controls, ALabelKeepsItsTextAndFontAndTakesNoClick) {
  g_commands.clear();
  HWND dialog = QevCreateWindow(&CommandRecorder, nullptr, nullptr);
  ASSERT_NE(dialog, nullptr);
  HWND label = CreateWindowExQ(0, "static", "Threshold", WS_CHILD | WS_VISIBLE, 10, 8, 80, 20, dialog, 7);
  ASSERT_NE(label, nullptr);
  char name[16] = {};
  GetClassName(label, name, sizeof name);
  EXPECT_STREQ(name, "Static");
  EXPECT_EQ(GetDlgItem(dialog, 7), label);
  char text[32] = {};
  GetWindowText(label, text, sizeof text);
  EXPECT_STREQ(text, "Threshold");
  EXPECT_TRUE(SetWindowText(label, "0.55"));
  GetWindowText(label, text, sizeof text);
  EXPECT_STREQ(text, "0.55");
  int font = 0;
  SendMessage(label, WM_SETFONT, reinterpret_cast<WPARAM>(&font), TRUE);
  EXPECT_EQ(SendMessage(label, WM_GETFONT, 0, 0), reinterpret_cast<LRESULT>(&font));
  SendMessage(label, BM_CLICK, 0, 0);
  EXPECT_TRUE(g_commands.empty());
  EXPECT_TRUE(DestroyWindow(dialog));
  EXPECT_FALSE(IsWindow(label));
}

TEST(Controls, CreationFailsForAnUnknownClassOrAChildWithoutParent) {
  struct Case {
    const char* cls;
    DWORD style;
    DWORD error;
  };
  const Case cases[] = {
      {"EDIT", WS_CHILD, ERROR_CANNOT_FIND_WND_CLASS},
      {nullptr, 0, ERROR_CANNOT_FIND_WND_CLASS},
      {"BUTTON", WS_CHILD, ERROR_TLW_WITH_WSCHILD},
      {"STATIC", WS_CHILD, ERROR_TLW_WITH_WSCHILD},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CreateWindowExQ(0, c.cls, "x", c.style, 0, 0, 10, 10, nullptr, 1), nullptr);
    EXPECT_EQ(GetLastError(), c.error) << (c.cls ? c.cls : "null");
  }
  RECT r{};
  EXPECT_FALSE(GetWindowRect(reinterpret_cast<HWND>(0x3), &r));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
  EXPECT_FALSE(SetWindowPos(reinterpret_cast<HWND>(0x3), nullptr, 0, 0, 1, 1, 0));
}
