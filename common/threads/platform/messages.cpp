// Process hub: per-thread message queues, windows, thread timers, sent messages.
#include <poll.h>

#include <strings.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "common/threads/platform/hub_internal.h"

namespace qevhub {

namespace {

struct Window {
  HWND hwnd;
  DWORD owner;
  WNDPROC proc;
  HWND parent;
  void* user;
  // Under the registry's lock, as proc and user:
  std::string class_name;
  std::string text;
  DWORD style = 0;
  UINT_PTR id = 0;
  LONG x = 0;
  LONG y = 0;
  LONG width = 0;
  LONG height = 0;
  WPARAM font = 0;
};

struct WindowRegistry {
  std::mutex m;
  std::map<std::uintptr_t, std::shared_ptr<Window>> windows;  // ordered: creation order
  std::uintptr_t next = 0x10010;
};
WindowRegistry& Windows() {
  static WindowRegistry* w = new WindowRegistry;
  return *w;
}

std::shared_ptr<Window> FindWindow(HWND h) {
  auto& w = Windows();
  std::lock_guard<std::mutex> g(w.m);
  auto it = w.windows.find(reinterpret_cast<std::uintptr_t>(h));
  return it == w.windows.end() ? nullptr : it->second;
}

// Thread hooks by handle; a newer hook has a larger handle.
struct Hook {
  int id;
  HOOKPROC proc;
  DWORD thread;
};
struct HookRegistry {
  std::mutex m;
  std::map<std::uintptr_t, Hook> hooks;
  std::uintptr_t next = 0x20010;
  std::atomic<std::size_t> count{0};
};
HookRegistry& Hooks() {
  static HookRegistry* h = new HookRegistry;
  return *h;
}

// The newest hook of the kind on the thread older than `before` (0: any).
std::pair<HHOOK, HOOKPROC> NextHook(int id, DWORD thread, std::uintptr_t before) {
  auto& h = Hooks();
  std::lock_guard<std::mutex> g(h.m);
  auto it = before ? h.hooks.lower_bound(before) : h.hooks.end();
  while (it != h.hooks.begin()) {
    --it;
    if (it->second.id == id && it->second.thread == thread)
      return {reinterpret_cast<HHOOK>(it->first), it->second.proc};
  }
  return {nullptr, nullptr};
}

// Runs the hook chain of the kind on the calling thread; no lock is held
// while a procedure runs.
LRESULT CallHooks(int id, DWORD thread, int code, WPARAM w, LPARAM l) {
  if (Hooks().count.load(std::memory_order_acquire) == 0) return 0;
  const HOOKPROC proc = NextHook(id, thread, 0).second;
  return proc ? proc(code, w, l) : 0;
}

void EnsureQueue(ThreadState& me) {
  std::lock_guard<std::mutex> g(me.m);
  me.has_queue = true;
}

bool PostTo(ThreadState& t, const MSG& m) {
  {
    std::lock_guard<std::mutex> g(t.m);
    if (!t.has_queue || t.exiting) {
      SetLastError(ERROR_INVALID_THREAD_ID);
      return false;
    }
    t.posted.push_back(m);
    t.new_input = true;
  }
  t.Wake();
  return true;
}

MSG MakeMsg(HWND h, UINT message, WPARAM w, LPARAM l) {
  MSG m{};
  m.hwnd = h;
  m.message = message;
  m.wParam = w;
  m.lParam = l;
  m.time = GetTickCount();
  return m;
}

bool InRange(UINT message, UINT min, UINT max) { return (min == 0 && max == 0) || (message >= min && message <= max); }

bool WindowMatches(HWND filter, HWND h) {
  if (filter == nullptr) return true;
  if (filter == HWND_THREAD_MESSAGES) return h == nullptr;
  return filter == h;
}

LRESULT CallWindow(HWND h, UINT message, WPARAM w, LPARAM l) {
  auto win = FindWindow(h);
  if (!win || !win->proc) return 0;
  return win->proc(h, message, w, l);
}

// The thread whose queue holds the timers of hwnd (null: the calling thread).
std::shared_ptr<ThreadState> TimerOwner(HWND hwnd) {
  if (!hwnd) {
    auto st = CurrentShared();
    EnsureQueue(*st);
    return st;
  }
  auto win = FindWindow(hwnd);
  std::shared_ptr<ThreadState> st = win ? FindThread(win->owner) : nullptr;
  if (!st) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return st;
}

}  // namespace

void ProcessSentMessages(ThreadState& me) {
  for (;;) {
    std::shared_ptr<SentMessage> s;
    {
      std::lock_guard<std::mutex> g(me.m);
      if (me.sent.empty()) return;
      s = me.sent.front();
      me.sent.pop_front();
    }
    s->result = CallWindow(s->msg.hwnd, s->msg.message, s->msg.wParam, s->msg.lParam);
    s->done.store(true, std::memory_order_release);
    s->sender->Wake();
  }
}

bool HasInput(ThreadState& me, DWORD wake_mask, bool any_input, std::int64_t now, std::int64_t* next_timer) {
  std::lock_guard<std::mutex> g(me.m);
  if ((wake_mask & QS_SENDMESSAGE) && !me.sent.empty()) return true;
  if (wake_mask & (QS_POSTMESSAGE | QS_ALLPOSTMESSAGE)) {
    if (any_input ? (!me.posted.empty() || me.quit) : me.new_input) return true;
  }
  if ((wake_mask & QS_TIMER) && !me.timers.empty()) {
    std::int64_t first = me.timers.front().due_ns;
    for (const auto& t : me.timers) first = std::min(first, t.due_ns);
    if (first <= now) return true;
    *next_timer = first;
  }
  return false;
}

void ThreadExitMessages(ThreadState& me) {
  std::deque<std::shared_ptr<SentMessage>> sent;
  {
    std::lock_guard<std::mutex> g(me.m);
    me.exiting = true;
    me.has_queue = false;
    me.posted.clear();
    me.timers.clear();
    me.apcs.clear();
    sent.swap(me.sent);
  }
  for (auto& s : sent) {  // senders must not wait for a thread that is gone
    s->done.store(true, std::memory_order_release);
    s->sender->Wake();
  }
  auto& w = Windows();
  std::lock_guard<std::mutex> g(w.m);
  for (auto it = w.windows.begin(); it != w.windows.end();) {
    if (it->second->owner == me.tid)
      it = w.windows.erase(it);
    else
      ++it;
  }
}

namespace {

HWND AddWindow(Window window) {
  ThreadState& me = Current();
  EnsureQueue(me);
  if (window.parent && !FindWindow(window.parent)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  auto& w = Windows();
  std::lock_guard<std::mutex> g(w.m);
  const std::uintptr_t h = w.next;
  w.next += 2;
  window.hwnd = reinterpret_cast<HWND>(h);
  window.owner = me.tid;
  auto win = std::make_shared<Window>(std::move(window));
  w.windows.emplace(h, win);
  return win->hwnd;
}

// Runs the call on the window's record under the registry's lock; false
// (ERROR_INVALID_WINDOW_HANDLE) when there is no such window.
template <class Call>
bool WithWindow(HWND hwnd, Call call) {
  auto& w = Windows();
  std::lock_guard<std::mutex> g(w.m);
  auto it = w.windows.find(reinterpret_cast<std::uintptr_t>(hwnd));
  if (it == w.windows.end()) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return false;
  }
  call(*it->second);
  return true;
}

int CopyText(const std::string& text, char* out, int size) {
  if (!out || size <= 0) return 0;
  const int n = static_cast<int>(std::min<std::size_t>(text.size(), static_cast<std::size_t>(size - 1)));
  std::memcpy(out, text.data(), static_cast<std::size_t>(n));
  out[n] = '\0';
  return n;
}

// The label's procedure: it keeps the font it is given.
LRESULT LabelProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM) {
  switch (message) {
    case WM_SETFONT:
      WithWindow(hwnd, [&](Window& b) { b.font = wparam; });
      return 0;
    case WM_GETFONT: {
      WPARAM font = 0;
      WithWindow(hwnd, [&](Window& b) { font = b.font; });
      return static_cast<LRESULT>(font);
    }
    default:
      return 0;
  }
}

// The push button's procedure; its font as a label keeps its own.
LRESULT ButtonProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case BM_CLICK: {
      bool enabled = false;
      HWND parent = nullptr;
      UINT_PTR id = 0;
      WithWindow(hwnd, [&](Window& b) {
        enabled = (b.style & WS_DISABLED) == 0;
        parent = b.parent;
        id = b.id;
      });
      if (enabled && parent)
        SendMessage(parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED), reinterpret_cast<LPARAM>(hwnd));
      return 0;
    }
    default:
      return LabelProc(hwnd, message, wparam, lparam);
  }
}

void Descendants(const std::map<std::uintptr_t, std::shared_ptr<Window>>& windows, HWND parent,
                 std::vector<HWND>& out) {
  for (auto& [h, c] : windows)
    if (c->parent == parent) {
      out.push_back(c->hwnd);
      Descendants(windows, c->hwnd, out);
    }
}

}  // namespace

}  // namespace qevhub

using namespace qevhub;

extern "C" {

BOOL PostMessage(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (hwnd == nullptr) {
    ThreadState& me = Current();
    EnsureQueue(me);
    return PostTo(me, MakeMsg(nullptr, message, wparam, lparam)) ? 1 : 0;
  }
  auto win = FindWindow(hwnd);
  if (!win) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  auto st = FindThread(win->owner);
  if (!st) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  return PostTo(*st, MakeMsg(hwnd, message, wparam, lparam)) ? 1 : 0;
}

BOOL PostThreadMessage(DWORD thread_id, UINT message, WPARAM wparam, LPARAM lparam) {
  std::shared_ptr<ThreadState> st;
  if (thread_id == Current().tid) {
    EnsureQueue(Current());
    st = CurrentShared();
  } else {
    st = FindThread(thread_id);
  }
  if (!st) {
    SetLastError(ERROR_INVALID_THREAD_ID);
    return 0;
  }
  return PostTo(*st, MakeMsg(nullptr, message, wparam, lparam)) ? 1 : 0;
}

void PostQuitMessage(int exit_code) {
  ThreadState& me = Current();
  {
    std::lock_guard<std::mutex> g(me.m);
    me.has_queue = true;
    me.quit = true;
    me.quit_code = exit_code;
    me.new_input = true;
  }
  me.Wake();
}

namespace {

BOOL PeekCore(MSG* msg, HWND hwnd, UINT min, UINT max, UINT remove) {
  ThreadState& me = Current();
  EnsureQueue(me);
  ProcessSentMessages(me);
  if (!msg) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const bool take = (remove & PM_REMOVE) != 0;
  std::lock_guard<std::mutex> g(me.m);
  me.new_input = false;
  for (auto it = me.posted.begin(); it != me.posted.end(); ++it) {
    if (WindowMatches(hwnd, it->hwnd) && InRange(it->message, min, max)) {
      *msg = *it;
      if (take) me.posted.erase(it);
      return 1;
    }
  }
  if (me.quit && (hwnd == nullptr || hwnd == HWND_THREAD_MESSAGES) && InRange(WM_QUIT, min, max)) {
    *msg = MakeMsg(nullptr, WM_QUIT, static_cast<WPARAM>(me.quit_code), 0);
    if (take) me.quit = false;
    return 1;
  }
  if (InRange(WM_TIMER, min, max) && !me.timers.empty()) {
    const std::int64_t now = MonoNs();
    Timer* best = nullptr;
    for (auto& t : me.timers) {
      if (t.due_ns <= now && WindowMatches(hwnd, t.hwnd) && (!best || t.due_ns < best->due_ns)) best = &t;
    }
    if (best) {
      *msg = MakeMsg(best->hwnd, WM_TIMER, best->id, reinterpret_cast<LPARAM>(best->proc));
      if (take) best->due_ns = now + static_cast<std::int64_t>(best->elapse) * 1000000;
      return 1;
    }
  }
  return 0;
}

}  // namespace

BOOL PeekMessage(MSG* msg, HWND hwnd, UINT min, UINT max, UINT remove) {
  const BOOL found = PeekCore(msg, hwnd, min, max, remove);
  if (found && (remove & PM_REMOVE))
    CallHooks(WH_GETMESSAGE, Current().tid, HC_ACTION, PM_REMOVE, reinterpret_cast<LPARAM>(msg));
  return found;
}

BOOL GetMessage(MSG* msg, HWND hwnd, UINT min, UINT max) {
  if (hwnd != nullptr && hwnd != HWND_THREAD_MESSAGES && !IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return -1;
  }
  if (!msg) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  const DWORD mask = InRange(WM_TIMER, min, max) ? QS_ALLINPUT : (QS_ALLINPUT & ~QS_TIMER);
  for (;;) {
    if (PeekMessage(msg, hwnd, min, max, PM_REMOVE)) return msg->message == WM_QUIT ? 0 : 1;
    // Waits for new input: what is queued but filtered out does not wake it again.
    if (WaitCore(0, nullptr, false, INFINITE, false, true, mask, false) == WAIT_FAILED) return -1;
  }
}

BOOL TranslateMessage(const MSG*) { return 0; }

LRESULT DispatchMessage(const MSG* msg) {
  if (!msg) return 0;
  if (msg->message == WM_TIMER && msg->lParam != 0) {
    reinterpret_cast<TIMERPROC>(msg->lParam)(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
    return 0;
  }
  if (!msg->hwnd) return 0;
  return CallWindow(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  auto win = FindWindow(hwnd);
  if (!win) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  auto me = CurrentShared();
  if (win->owner == me->tid) return win->proc ? win->proc(hwnd, message, wparam, lparam) : 0;
  auto target = FindThread(win->owner);
  if (!target) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  auto s = std::make_shared<SentMessage>();
  s->msg = MakeMsg(hwnd, message, wparam, lparam);
  s->sender = me;
  {
    std::lock_guard<std::mutex> g(target->m);
    if (target->exiting) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
    target->sent.push_back(s);
  }
  target->Wake();
  // While it waits, the sender still handles what other threads send to it.
  while (!s->done.load(std::memory_order_acquire)) {
    me->Drain();
    ProcessSentMessages(*me);
    if (s->done.load(std::memory_order_acquire)) break;
    pollfd p{me->wake_fd, POLLIN, 0};
    (void)::poll(&p, 1, -1);
  }
  return s->result;
}

int QevGetThreadQueueFd() {
  ThreadState& me = Current();
  EnsureQueue(me);
  return me.wake_fd;
}

void QevResetThreadQueueWake() { Current().Drain(); }

HWND QevCreateWindow(WNDPROC procedure, HWND parent, void* user_data) {
  Window window{};
  window.proc = procedure;
  window.parent = parent;
  window.user = user_data;
  return AddWindow(std::move(window));
}

HWND CreateWindowExQ(DWORD, const char* class_name, const char* text, DWORD style, int x, int y, int width,
                     int height, HWND parent, UINT_PTR control_id) {
  const bool button = class_name && ::strcasecmp(class_name, "BUTTON") == 0;
  const bool label = class_name && ::strcasecmp(class_name, "STATIC") == 0;
  if (!button && !label) {
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    return nullptr;
  }
  if ((style & WS_CHILD) && !parent) {
    SetLastError(ERROR_TLW_WITH_WSCHILD);
    return nullptr;
  }
  Window window{};
  // A label keeps its font and takes no click.
  window.proc = button ? ButtonProc : LabelProc;
  window.parent = parent;
  window.class_name = button ? "Button" : "Static";
  window.text = text ? text : "";
  window.style = style;
  window.id = (style & WS_CHILD) ? control_id : 0;
  window.x = x;
  window.y = y;
  window.width = std::max(width, 0);
  window.height = std::max(height, 0);
  return AddWindow(std::move(window));
}

HWND GetDlgItem(HWND dialog, int control_id) {
  if (!FindWindow(dialog)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  auto& w = Windows();
  {
    std::lock_guard<std::mutex> g(w.m);
    for (auto& [h, c] : w.windows)
      if (c->parent == dialog && (c->style & WS_CHILD) && c->id == static_cast<UINT_PTR>(control_id)) return c->hwnd;
  }
  SetLastError(ERROR_CONTROL_ID_NOT_FOUND);
  return nullptr;
}

int GetDlgCtrlID(HWND hwnd) {
  int id = 0;
  WithWindow(hwnd, [&](Window& c) { id = static_cast<int>(c.id); });
  return id;
}

std::intptr_t GetWindowLongPtr(HWND hwnd, int index) {
  if (index != GWL_STYLE && index != GWLP_ID) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::intptr_t value = 0;
  WithWindow(hwnd, [&](Window& c) {
    value = index == GWL_STYLE ? static_cast<std::intptr_t>(c.style) : static_cast<std::intptr_t>(c.id);
  });
  return value;
}

BOOL GetWindowRect(HWND hwnd, RECT* rect) {
  if (!rect) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  auto& w = Windows();
  std::lock_guard<std::mutex> g(w.m);
  auto it = w.windows.find(reinterpret_cast<std::uintptr_t>(hwnd));
  if (it == w.windows.end()) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  const Window& win = *it->second;
  LONG left = win.x, top = win.y;
  // A child's place is in its parent's client area, which is the whole parent.
  for (HWND p = win.parent; p;) {
    auto up = w.windows.find(reinterpret_cast<std::uintptr_t>(p));
    if (up == w.windows.end()) break;
    left += up->second->x;
    top += up->second->y;
    p = up->second->parent;
  }
  *rect = RECT{left, top, left + win.width, top + win.height};
  return 1;
}

BOOL GetClientRect(HWND hwnd, RECT* rect) {
  if (!rect) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return WithWindow(hwnd, [&](Window& c) { *rect = RECT{0, 0, c.width, c.height}; }) ? 1 : 0;
}

BOOL SetWindowPos(HWND hwnd, HWND, int x, int y, int width, int height, UINT flags) {
  return WithWindow(hwnd, [&](Window& c) {
           if (!(flags & SWP_NOMOVE)) {
             c.x = x;
             c.y = y;
           }
           if (!(flags & SWP_NOSIZE)) {
             c.width = std::max(width, 0);
             c.height = std::max(height, 0);
           }
         })
             ? 1
             : 0;
}

BOOL EnableWindow(HWND hwnd, BOOL enable) {
  bool was_disabled = false;
  WithWindow(hwnd, [&](Window& c) {
    was_disabled = (c.style & WS_DISABLED) != 0;
    if (enable)
      c.style &= ~WS_DISABLED;
    else
      c.style |= WS_DISABLED;
  });
  return was_disabled ? 1 : 0;
}

BOOL IsWindowEnabled(HWND hwnd) {
  bool enabled = false;
  WithWindow(hwnd, [&](Window& c) { enabled = (c.style & WS_DISABLED) == 0; });
  return enabled ? 1 : 0;
}

BOOL SetWindowText(HWND hwnd, const char* text) {
  return WithWindow(hwnd, [&](Window& c) { c.text = text ? text : ""; }) ? 1 : 0;
}

int GetWindowText(HWND hwnd, char* text, int size) {
  int n = 0;
  if (!WithWindow(hwnd, [&](Window& c) { n = CopyText(c.text, text, size); }) && text && size > 0) text[0] = '\0';
  return n;
}

int GetWindowTextLength(HWND hwnd) {
  int n = 0;
  WithWindow(hwnd, [&](Window& c) { n = static_cast<int>(c.text.size()); });
  return n;
}

int GetClassName(HWND hwnd, char* name, int size) {
  int n = 0;
  if (!WithWindow(hwnd, [&](Window& c) { n = CopyText(c.class_name, name, size); }) && name && size > 0)
    name[0] = '\0';
  return n;
}

BOOL EnumChildWindows(HWND parent, WNDENUMPROC callback, LPARAM lparam) {
  std::vector<HWND> list;
  {
    auto& w = Windows();
    std::lock_guard<std::mutex> g(w.m);
    if (parent) Descendants(w.windows, parent, list);
  }
  if (list.empty() || !callback) return 0;
  for (HWND h : list)
    if (!callback(h, lparam)) return 0;
  return 1;
}

BOOL DestroyWindow(HWND hwnd) {
  auto win = FindWindow(hwnd);
  if (!win) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  ThreadState& me = Current();
  if (win->owner == me.tid && win->proc) win->proc(hwnd, WM_DESTROY, 0, 0);
  // Child windows go with their parent.
  std::vector<HWND> children;
  {
    auto& w = Windows();
    std::lock_guard<std::mutex> g(w.m);
    for (auto& [h, c] : w.windows)
      if (c->parent == hwnd) children.push_back(c->hwnd);
    w.windows.erase(reinterpret_cast<std::uintptr_t>(hwnd));
  }
  for (HWND c : children) DestroyWindow(c);
  if (auto st = FindThread(win->owner)) {
    std::lock_guard<std::mutex> g(st->m);
    st->timers.erase(std::remove_if(st->timers.begin(), st->timers.end(),
                                    [&](const Timer& t) { return t.hwnd == hwnd; }),
                     st->timers.end());
    st->posted.erase(std::remove_if(st->posted.begin(), st->posted.end(),
                                    [&](const MSG& m) { return m.hwnd == hwnd; }),
                     st->posted.end());
  }
  return 1;
}

BOOL IsWindow(HWND hwnd) { return FindWindow(hwnd) ? 1 : 0; }

HWND GetParent(HWND hwnd) {
  auto win = FindWindow(hwnd);
  if (!win) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  return win->parent;
}

DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* process_id) {
  auto win = FindWindow(hwnd);
  if (!win) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  if (process_id) *process_id = static_cast<DWORD>(::getpid());
  return win->owner;
}

void* QevGetWindowUserData(HWND hwnd) {
  auto& w = Windows();
  std::lock_guard<std::mutex> g(w.m);
  auto it = w.windows.find(reinterpret_cast<std::uintptr_t>(hwnd));
  return it == w.windows.end() ? nullptr : it->second->user;
}

BOOL QevSetWindowUserData(HWND hwnd, void* user_data) {
  return WithWindow(hwnd, [&](Window& win) { win.user = user_data; }) ? 1 : 0;
}

WNDPROC QevSetWindowProc(HWND hwnd, WNDPROC procedure) {
  WNDPROC old = nullptr;
  WithWindow(hwnd, [&](Window& win) {
    old = win.proc;
    win.proc = procedure;
  });
  return old;
}

BOOL EnumThreadWindows(DWORD thread_id, WNDENUMPROC callback, LPARAM lparam) {
  std::vector<HWND> list;
  {
    auto& w = Windows();
    std::lock_guard<std::mutex> g(w.m);
    for (auto& [h, win] : w.windows)
      if (win->owner == thread_id && win->parent == nullptr) list.push_back(win->hwnd);
  }
  if (list.empty() || !callback) return 0;
  for (HWND h : list)
    if (!callback(h, lparam)) return 0;
  return 1;
}

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC function) {
  std::shared_ptr<ThreadState> st = TimerOwner(hwnd);
  if (!st) return 0;
  elapse = std::clamp<UINT>(elapse, USER_TIMER_MINIMUM, 0x7FFFFFFFu);
  const std::int64_t due = MonoNs() + static_cast<std::int64_t>(elapse) * 1000000;
  UINT_PTR result;
  {
    std::lock_guard<std::mutex> g(st->m);
    Timer* existing = nullptr;
    if (hwnd) {
      for (auto& t : st->timers)
        if (t.hwnd == hwnd && t.id == id) existing = &t;
    } else if (id != 0) {
      for (auto& t : st->timers)
        if (t.hwnd == nullptr && t.id == id) existing = &t;
    }
    if (existing) {
      existing->elapse = elapse;
      existing->proc = function;
      existing->due_ns = due;
      result = hwnd ? 1 : id;
    } else {
      const UINT_PTR new_id = hwnd ? id : ++st->next_timer_id;
      st->timers.push_back(Timer{hwnd, new_id, elapse, function, due});
      result = hwnd ? (id ? id : 1) : new_id;
    }
  }
  st->Wake();  // the owner's wait takes the new due time into account
  return result;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
  std::shared_ptr<ThreadState> st = TimerOwner(hwnd);
  if (!st) return 0;
  std::lock_guard<std::mutex> g(st->m);
  auto it = std::find_if(st->timers.begin(), st->timers.end(),
                         [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
  if (it == st->timers.end()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  st->timers.erase(it);
  return 1;
}

// ---- Thread hooks -----------------------------------------------------------------

HHOOK SetWindowsHookEx(int id, HOOKPROC procedure, void*, DWORD thread_id) {
  if ((id != WH_KEYBOARD && id != WH_GETMESSAGE) || !procedure || thread_id == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const std::shared_ptr<ThreadState> st = thread_id == Current().tid ? CurrentShared() : FindThread(thread_id);
  bool queue = false;
  if (st) {
    if (st.get() == &Current()) EnsureQueue(*st);
    std::lock_guard<std::mutex> g(st->m);
    queue = st->has_queue && !st->exiting;
  }
  if (!queue) {
    SetLastError(ERROR_INVALID_THREAD_ID);
    return nullptr;
  }
  auto& h = Hooks();
  std::lock_guard<std::mutex> g(h.m);
  const std::uintptr_t handle = h.next++;
  h.hooks.emplace(handle, Hook{id, procedure, thread_id});
  h.count.fetch_add(1, std::memory_order_release);
  return reinterpret_cast<HHOOK>(handle);
}

BOOL UnhookWindowsHookEx(HHOOK hook) {
  auto& h = Hooks();
  std::lock_guard<std::mutex> g(h.m);
  if (h.hooks.erase(reinterpret_cast<std::uintptr_t>(hook)) == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  h.count.fetch_sub(1, std::memory_order_release);
  return 1;
}

LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wparam, LPARAM lparam) {
  Hook current{};
  {
    auto& h = Hooks();
    std::lock_guard<std::mutex> g(h.m);
    const auto it = h.hooks.find(reinterpret_cast<std::uintptr_t>(hook));
    if (it == h.hooks.end()) return 0;
    current = it->second;
  }
  const HOOKPROC proc = NextHook(current.id, current.thread, reinterpret_cast<std::uintptr_t>(hook)).second;
  return proc ? proc(code, wparam, lparam) : 0;
}

LRESULT QevCallKeyboardHooks(WPARAM virtual_key, LPARAM flags, UINT modifiers) {
  ThreadState& me = Current();
  if (virtual_key < 256) me.key_down[virtual_key] = (flags & KF_RELEASE) == 0;
  me.key_down[VK_SHIFT] = (modifiers & QEV_KEY_SHIFT) != 0;
  me.key_down[VK_CONTROL] = (modifiers & QEV_KEY_CONTROL) != 0;
  me.key_down[VK_MENU] = (modifiers & QEV_KEY_ALT) != 0;
  return CallHooks(WH_KEYBOARD, me.tid, HC_ACTION, virtual_key, flags);
}

std::int16_t GetKeyState(int virtual_key) {
  if (virtual_key < 0 || virtual_key >= 256) return 0;
  return Current().key_down[virtual_key] ? static_cast<std::int16_t>(0x8000) : 0;
}

}  // extern "C"
