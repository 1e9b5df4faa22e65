// Plain and message-pumping waits, over the process hub.
#include "common/threads/waits.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace tqc {

namespace {

BOOL DispatchToWindow(HWND hwnd, LPARAM lparam) {
  MSG m = *reinterpret_cast<const MSG*>(lparam);
  m.hwnd = hwnd;
  DispatchMessage(&m);
  return 1;
}

// A message with a window goes to its procedure; a thread message goes once to
// every top-level window of the calling thread, with the window field set.
void DispatchOrBroadcast(MSG& msg) {
  TranslateMessage(&msg);
  if (msg.hwnd)
    DispatchMessage(&msg);
  else
    EnumThreadWindows(GetCurrentThreadId(), &DispatchToWindow, reinterpret_cast<LPARAM>(&msg));
}

struct PostArgs {
  UINT message;
  WPARAM wparam;
  LPARAM lparam;
};

BOOL PostToWindow(HWND hwnd, LPARAM lparam) {
  const auto* a = reinterpret_cast<const PostArgs*>(lparam);
  PostMessage(hwnd, a->message, a->wparam, a->lparam);
  return 1;  // the enumeration always continues
}

}  // namespace

bool NoMessageFilter(MSG*, void*) { return false; }

namespace {

// The alertable wait loop of the plain waits: wait(rest) gives the raw result;
// an APC wake-up resumes the wait for the rest of the timeout (with continue on
// APC) or ends it with -4; classify turns every other result into the result.
template <class Wait, class Classify>
int AlertableWait(DWORD ms, bool continue_on_apc, Wait wait, Classify classify) {
  const DWORD start = GetTickCount();
  DWORD rest = ms;
  for (;;) {
    const DWORD r = wait(rest);
    if (r != WAIT_IO_COMPLETION) return classify(r);
    if (!continue_on_apc) return -4;
    if (ms == INFINITE) continue;
    const DWORD elapsed = GetTickCount() - start;  // unsigned: the tick wrap does not matter
    if (elapsed >= ms) return -2;
    rest = ms - elapsed;
  }
}

}  // namespace

int WaitForHandle(HANDLE handle, DWORD ms, bool continue_on_apc) {
  return AlertableWait(
      ms, continue_on_apc, [&](DWORD rest) { return WaitForSingleObjectEx(handle, rest, TRUE); },
      [](DWORD r) { return r == WAIT_OBJECT_0 ? 0 : r == WAIT_TIMEOUT ? -2 : -3; });
}

int WaitForHandles(const HANDLE* handles, DWORD count, DWORD ms, bool continue_on_apc, bool wait_for_all) {
  return AlertableWait(
      ms, continue_on_apc,
      [&](DWORD rest) { return WaitForMultipleObjectsEx(count, handles, wait_for_all, rest, TRUE); },
      [count](DWORD r) {
        if (r == WAIT_TIMEOUT) return -2;
        if (r < WAIT_OBJECT_0 + count) return static_cast<int>(r - WAIT_OBJECT_0);
        return -3;  // abandoned mutexes and failures
      });
}

int MsgWaitForHandlesEx(const HANDLE* handles, DWORD count, message_filter filter, void* user_data, DWORD ms,
                        bool quit, bool continue_on_apc, bool wait_for_all) {
  if (!filter) filter = &NoMessageFilter;
  const DWORD start = GetTickCount();
  DWORD rest = ms;
  const DWORD needed = wait_for_all ? count : 1;
  DWORD seen = 0;
  DWORD active = count;
  // Wait for all works on its own copy: the caller's array is never reordered.
  std::vector<HANDLE> copy;
  const HANDLE* working = handles;
  if (wait_for_all) {
    copy.assign(handles, handles + count);
    working = copy.data();
  }
  for (;;) {
    const DWORD r = MsgWaitForMultipleObjectsEx(active, working, rest, 0xFF, MWMO_ALERTABLE);
    if (r == WAIT_FAILED) return -3;
    if (r == WAIT_OBJECT_0 + active) {
      MSG msg;
      while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
          if (quit) {
            PostMessage(msg.hwnd, WM_QUIT, msg.wParam, msg.lParam);
            return -1;
          }
          continue;
        }
        if (filter(&msg, user_data)) continue;
        DispatchOrBroadcast(msg);
      }
    } else if (r == WAIT_TIMEOUT) {
      return -2;
    } else if (r >= WAIT_ABANDONED_0 && r < WAIT_ABANDONED_0 + count) {
      return -3;
    } else if (r < WAIT_OBJECT_0 + active) {
      const DWORD i = r - WAIT_OBJECT_0;
      if (++seen >= needed) return static_cast<int>(i);
      --active;
      if (i < active) std::swap(copy[i], copy[active]);  // only with wait for all (needed > 1)
    } else if (r == WAIT_IO_COMPLETION) {
      if (!continue_on_apc) return -4;
    } else {
      return -3;
    }
    if (ms != INFINITE) {
      const DWORD elapsed = GetTickCount() - start;
      if (elapsed >= ms) return -2;
      rest = ms - elapsed;
    }
  }
}

int MsgWaitForHandleEx(HANDLE handle, message_filter filter, void* user_data, DWORD ms, bool quit,
                       bool continue_on_apc) {
  return MsgWaitForHandlesEx(&handle, 1, filter, user_data, ms, quit, continue_on_apc, false);
}

int MsgWaitForOneHandle(HANDLE handle, DWORD ms, bool quit, bool continue_on_apc) {
  return MsgWaitForHandlesEx(&handle, 1, &NoMessageFilter, nullptr, ms, quit, continue_on_apc, false);
}

int MsgWaitForHandles(const HANDLE* handles, DWORD count, DWORD ms, bool quit, bool continue_on_apc,
                      bool wait_for_all) {
  return MsgWaitForHandlesEx(handles, count, &NoMessageFilter, nullptr, ms, quit, continue_on_apc, wait_for_all);
}

bool MsgSleep(DWORD ms, bool quit) {
  if (ms == 0) return true;
  const UINT_PTR timer = SetTimer(nullptr, 0, ms, nullptr);
  if (!timer) return false;
  MSG msg;
  for (;;) {
    const BOOL r = GetMessage(&msg, nullptr, 0, 0);
    if (r == -1) {
      KillTimer(nullptr, timer);
      return false;
    }
    if (msg.message == WM_QUIT) {
      if (quit) {
        PostMessage(msg.hwnd, WM_QUIT, msg.wParam, msg.lParam);
        KillTimer(nullptr, timer);
        return false;
      }
      continue;
    }
    if (msg.message == WM_TIMER && msg.hwnd == nullptr && msg.wParam == timer) {
      KillTimer(nullptr, timer);
      return true;
    }
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
}

int WaitForWindowMessages(const window_message_wait_item* items, DWORD count, DWORD ms, bool quit) {
  UINT_PTR timer = 0;
  if (ms != static_cast<DWORD>(-1)) {
    timer = SetTimer(nullptr, 0, ms, nullptr);
    if (!timer) return -3;
  }
  auto kill = [&] {
    if (timer) KillTimer(nullptr, timer);
  };
  MSG msg;
  for (;;) {
    const BOOL r = GetMessage(&msg, nullptr, 0, 0);
    if (r == -1) {
      kill();
      return -3;
    }
    if (msg.message == WM_QUIT) {
      if (quit) {
        kill();
        PostQuitMessage(static_cast<int>(msg.wParam));
        return -1;
      }
      continue;
    }
    if (timer && msg.message == WM_TIMER && msg.hwnd == nullptr && msg.wParam == timer) {
      kill();
      return -2;
    }
    for (DWORD i = 0; i < count; ++i) {
      if (items[i].window == msg.hwnd && items[i].message == msg.message) {
        kill();
        if (!items[i].consume) PostMessage(items[i].window, msg.message, msg.wParam, msg.lParam);
        return static_cast<int>(i);
      }
    }
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
}

namespace {

constexpr DWORD kAllInput = 0x1CFF;

// One round of the simple message-pumping wait: true signalled, false timeout,
// nothing when posted messages were dispatched (WM_QUIT removed and dropped).
std::optional<bool> PumpOrEnd(DWORD r) {
  if (r == WAIT_OBJECT_0 || r == WAIT_ABANDONED_0) return true;
  if (r == WAIT_TIMEOUT) return false;
  if (r != WAIT_OBJECT_0 + 1) throw MakeSystemError(GetLastError());
  MSG msg;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) continue;  // removed and ignored
    DispatchOrBroadcast(msg);
  }
  return std::nullopt;
}

}  // namespace

bool MsgWaitForHandle(HANDLE handle, DWORD ms) {
  const DWORD start = GetTickCount();
  DWORD elapsed = 0;
  do {
    const DWORD r = MsgWaitForMultipleObjects(1, &handle, FALSE, ms == INFINITE ? INFINITE : ms - elapsed, kAllInput);
    if (const std::optional<bool> end = PumpOrEnd(r)) return *end;
    elapsed = GetTickCount() - start;
  } while (elapsed < ms);
  return false;
}

bool MsgWaitForHandleUntil(HANDLE handle, const xtime& deadline) {
  std::int64_t offset = 0;
  QevPreciseClockOffset(&offset);
  const std::int64_t due = deadline.sec * 1000000000LL + deadline.nsec - offset;
  for (;;)
    if (const std::optional<bool> end = PumpOrEnd(QevMsgWaitForMultipleObjectsUntil(1, &handle, FALSE, due, kAllInput)))
      return *end;
}

bool PostMessageToThreadWindows(DWORD thread_id, UINT message, WPARAM wparam, LPARAM lparam) {
  PostArgs a{message, wparam, lparam};
  return EnumThreadWindows(thread_id, &PostToWindow, reinterpret_cast<LPARAM>(&a)) != 0;
}

}  // namespace tqc
