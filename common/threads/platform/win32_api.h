#pragma once
// The process hub's Win32-style platform layer (qev_platform.so).
//
// Waitable handles, waits, threads, APCs, per-thread message queues, windows and
// thread timers with the meaning and the values of their Win32 namesakes. Every
// function here is exported by the one qev_platform.so of the process: the
// handle table, the message queue of each thread, the windows and the APC queues
// exist once per process, whatever module (kernel, catalog, host) calls them,
// because all modules link that one shared library and the dynamic loader maps a
// library once per process. A handle made in one module is waited for in
// another; a message posted by the kernel reaches a window procedure of a
// catalog; the engine's event monitor polls the file descriptor of any handle
// (QevGetHandleFd).
//
// Signatures are those of Win32 less what Linux has no use for (security
// attributes, object names, process handles); differences are noted per function.
#include <cstdint>

#include "common/base/export.h"
#include "common/base/win32.h"

// ---- Constants ---------------------------------------------------------------
inline constexpr DWORD WAIT_OBJECT_0 = 0x00000000u;
inline constexpr DWORD WAIT_ABANDONED_0 = 0x00000080u;
inline constexpr DWORD WAIT_ABANDONED = WAIT_ABANDONED_0;
inline constexpr DWORD WAIT_IO_COMPLETION = 0x000000C0u;
inline constexpr DWORD WAIT_TIMEOUT = 0x00000102u;
inline constexpr DWORD WAIT_FAILED = 0xFFFFFFFFu;
inline constexpr DWORD STILL_ACTIVE = 259;
// At most this many handles in one wait (one fewer with the message queue), so
// that every result code stays unambiguous. Code that watches more objects
// polls their descriptors (QevGetHandleFd).
inline constexpr DWORD MAXIMUM_WAIT_OBJECTS = 64;
inline constexpr DWORD CREATE_SUSPENDED = 0x00000004u;

inline constexpr DWORD MWMO_WAITALL = 0x0001u;
inline constexpr DWORD MWMO_ALERTABLE = 0x0002u;
inline constexpr DWORD MWMO_INPUTAVAILABLE = 0x0004u;

inline constexpr DWORD QS_KEY = 0x0001u;
inline constexpr DWORD QS_MOUSEMOVE = 0x0002u;
inline constexpr DWORD QS_MOUSEBUTTON = 0x0004u;
inline constexpr DWORD QS_POSTMESSAGE = 0x0008u;
inline constexpr DWORD QS_TIMER = 0x0010u;
inline constexpr DWORD QS_PAINT = 0x0020u;
inline constexpr DWORD QS_SENDMESSAGE = 0x0040u;
inline constexpr DWORD QS_HOTKEY = 0x0080u;
inline constexpr DWORD QS_ALLPOSTMESSAGE = 0x0100u;
inline constexpr DWORD QS_ALLINPUT = 0x04FFu;

inline constexpr UINT PM_NOREMOVE = 0x0000u;
inline constexpr UINT PM_REMOVE = 0x0001u;
inline constexpr UINT PM_NOYIELD = 0x0002u;

// Thread hooks: the kinds, and the code of a hook call that carries input.
inline constexpr int WH_KEYBOARD = 2;
inline constexpr int WH_GETMESSAGE = 3;
inline constexpr int HC_ACTION = 0;
// The flags of a keyboard hook call: the key was down before, and it goes up.
inline constexpr LPARAM KF_PREVIOUS_DOWN = LPARAM{1} << 30;
inline constexpr LPARAM KF_RELEASE = LPARAM{1} << 31;
// The modifiers down during a key transition, as a toolkit reports them.
inline constexpr UINT QEV_KEY_SHIFT = 0x1u;
inline constexpr UINT QEV_KEY_CONTROL = 0x2u;
inline constexpr UINT QEV_KEY_ALT = 0x4u;
inline constexpr int VK_SHIFT = 0x10;
inline constexpr int VK_CONTROL = 0x11;
inline constexpr int VK_MENU = 0x12;

inline constexpr UINT WM_NULL = 0x0000u;
inline constexpr UINT WM_CREATE = 0x0001u;
inline constexpr UINT WM_DESTROY = 0x0002u;
inline constexpr UINT WM_CLOSE = 0x0010u;
inline constexpr UINT WM_SETFONT = 0x0030u;
inline constexpr UINT WM_GETFONT = 0x0031u;
inline constexpr UINT WM_QUIT = 0x0012u;
inline constexpr UINT WM_KEYDOWN = 0x0100u;
inline constexpr UINT WM_KEYUP = 0x0101u;
inline constexpr UINT WM_CHAR = 0x0102u;
inline constexpr UINT WM_SYSKEYDOWN = 0x0104u;
inline constexpr UINT WM_SYSKEYUP = 0x0105u;
inline constexpr UINT WM_SYSCHAR = 0x0106u;
inline constexpr UINT WM_COMMAND = 0x0111u;
inline constexpr UINT WM_TIMER = 0x0113u;
inline constexpr UINT BM_CLICK = 0x00F5u;
inline constexpr UINT WM_USER = 0x0400u;
inline constexpr UINT WM_APP = 0x8000u;

// Window styles, the notification of a pressed button, the fields that
// GetWindowLongPtr reads, and the flags of SetWindowPos.
inline constexpr DWORD WS_CHILD = 0x40000000u;
inline constexpr DWORD WS_VISIBLE = 0x10000000u;
inline constexpr DWORD WS_DISABLED = 0x08000000u;
inline constexpr DWORD WS_TABSTOP = 0x00010000u;
inline constexpr WORD BN_CLICKED = 0;
inline constexpr int GWL_STYLE = -16;
inline constexpr int GWLP_ID = -12;
inline constexpr UINT SWP_NOSIZE = 0x0001u;
inline constexpr UINT SWP_NOMOVE = 0x0002u;
inline constexpr UINT SWP_NOZORDER = 0x0004u;
inline constexpr UINT SWP_NOACTIVATE = 0x0010u;
inline constexpr UINT SWP_FRAMECHANGED = 0x0020u;

inline constexpr UINT USER_TIMER_MINIMUM = 0x0000000Au;

inline constexpr int THREAD_PRIORITY_IDLE = -15;
inline constexpr int THREAD_PRIORITY_LOWEST = -2;
inline constexpr int THREAD_PRIORITY_BELOW_NORMAL = -1;
inline constexpr int THREAD_PRIORITY_NORMAL = 0;
inline constexpr int THREAD_PRIORITY_ABOVE_NORMAL = 1;
inline constexpr int THREAD_PRIORITY_HIGHEST = 2;
inline constexpr int THREAD_PRIORITY_TIME_CRITICAL = 15;
inline constexpr int THREAD_PRIORITY_ERROR_RETURN = 0x7FFFFFFF;

// Key messages (WM_KEYDOWN, WM_SYSKEYDOWN: the virtual key in wParam; WM_CHAR,
// WM_SYSCHAR: the character) carry in lParam the modifier keys held when the key
// went down, as this layer keeps no keyboard state to ask: the key-state bits
// of Shift and Ctrl, and Alt as bit 29 (the Sys messages stand for Alt too).
inline constexpr LPARAM MK_SHIFT = 0x0004;
inline constexpr LPARAM MK_CONTROL = 0x0008;
inline constexpr LPARAM KEY_MESSAGE_ALT = LPARAM{1} << 29;

inline constexpr WPARAM MAKEWPARAM(WORD low, WORD high)
{
  return static_cast<WPARAM>(static_cast<DWORD>(low) | (static_cast<DWORD>(high) << 16));
}

// hwnd filter of PeekMessage/GetMessage that selects thread messages only.
inline HWND const HWND_THREAD_MESSAGES = reinterpret_cast<HWND>(static_cast<std::intptr_t>(-1));

struct POINT {
  LONG x;
  LONG y;
};

struct RECT {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
};

struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
};

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using TIMERPROC = void (*)(HWND, UINT, UINT_PTR, DWORD);
using WNDENUMPROC = BOOL (*)(HWND, LPARAM);
using PAPCFUNC = void (*)(UINT_PTR);
using HOOKPROC = LRESULT (*)(int code, WPARAM wparam, LPARAM lparam);
struct HHOOK__;
using HHOOK = HHOOK__*;
using LPTHREAD_START_ROUTINE = DWORD (*)(void*);

extern "C" {

// ---- Handles -------------------------------------------------------------------
// Events (no name, no security attributes).
QEV_EXPORT HANDLE CreateEventQ(BOOL manual_reset, BOOL initial_state);
QEV_EXPORT BOOL SetEvent(HANDLE event);
QEV_EXPORT BOOL ResetEvent(HANDLE event);
// Semaphores.
QEV_EXPORT HANDLE CreateSemaphoreQ(LONG initial_count, LONG maximum_count);
QEV_EXPORT BOOL ReleaseSemaphore(HANDLE semaphore, LONG release_count, LONG* previous_count);
// Mutexes: recursive for their owner; abandoned when the owner thread ends.
QEV_EXPORT HANDLE CreateMutexQ(BOOL initial_owner);
QEV_EXPORT BOOL ReleaseMutex(HANDLE mutex);
// A handle is closed once; the object lives while a handle or a wait holds it.
QEV_EXPORT BOOL CloseHandle(HANDLE handle);
// A second handle to the same object (GetCurrentThread() gives a real handle).
QEV_EXPORT BOOL DuplicateHandleQ(HANDLE source, HANDLE* target);
// A pollable file descriptor owned by the object: readable while the object is
// signalled (a mutex: while it has no owner). Valid until the object is gone;
// the caller does not close it. Waiting with WaitForSingleObject(h, 0) after
// poll takes the object (auto-reset events, semaphores, mutexes). -1 on error.
QEV_EXPORT int QevGetHandleFd(HANDLE handle);

// ---- Waits -----------------------------------------------------------------------
QEV_EXPORT DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
QEV_EXPORT DWORD WaitForSingleObjectEx(HANDLE handle, DWORD milliseconds, BOOL alertable);
// Up to MAXIMUM_WAIT_OBJECTS handles. With wait_all the objects are taken
// together, atomically, once all are signalled.
QEV_EXPORT DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL wait_all, DWORD milliseconds);
QEV_EXPORT DWORD WaitForMultipleObjectsEx(DWORD count, const HANDLE* handles, BOOL wait_all, DWORD milliseconds,
                                          BOOL alertable);
// Returns WAIT_OBJECT_0 + count when posted messages, a due timer or a quit
// request arrived since the thread last looked at its queue (with
// MWMO_INPUTAVAILABLE: whenever any is there).
QEV_EXPORT DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL wait_all, DWORD milliseconds,
                                           DWORD wake_mask);
QEV_EXPORT DWORD MsgWaitForMultipleObjectsEx(DWORD count, const HANDLE* handles, DWORD milliseconds, DWORD wake_mask,
                                             DWORD flags);
// MsgWaitForMultipleObjects with a deadline instead of a timeout: an absolute
// time of CLOCK_MONOTONIC in ns, armed as an absolute timer, so that however
// late the thread comes to wait the wait still ends at the deadline.
QEV_EXPORT DWORD QevMsgWaitForMultipleObjectsUntil(DWORD count, const HANDLE* handles, BOOL wait_all,
                                                   std::int64_t deadline_ns, DWORD wake_mask);
QEV_EXPORT void Sleep(DWORD milliseconds);
QEV_EXPORT DWORD SleepEx(DWORD milliseconds, BOOL alertable);  // WAIT_IO_COMPLETION or 0

// ---- Threads -----------------------------------------------------------------
// Thread ids are the kernel's thread ids (gettid).
QEV_EXPORT DWORD GetCurrentThreadId();
// The pseudo handle (HANDLE)-2 of the calling thread; it needs no CloseHandle.
QEV_EXPORT HANDLE GetCurrentThread();
// A handle to a thread of this process that the hub knows (any thread that has
// called into the hub); null and ERROR_INVALID_PARAMETER otherwise.
QEV_EXPORT HANDLE OpenThreadQ(DWORD thread_id);
QEV_EXPORT DWORD GetThreadId(HANDLE thread);
// flags: 0 or CREATE_SUSPENDED ("created suspended" is a start gate: the thread
// waits before its start routine until its suspend count is 0).
QEV_EXPORT HANDLE CreateThreadQ(LPTHREAD_START_ROUTINE start, void* parameter, DWORD flags, DWORD* thread_id);
QEV_EXPORT DWORD ResumeThread(HANDLE thread);
// Counts up the gate of a thread that has not passed it yet. A running thread
// cannot be suspended safely on POSIX: (DWORD)-1 with ERROR_NOT_SUPPORTED.
QEV_EXPORT DWORD SuspendThread(HANDLE thread);
// A thread that has not passed its start gate ends without running its start
// routine, with the given exit code. A running thread cannot be ended safely on
// POSIX: FALSE with ERROR_NOT_SUPPORTED.
QEV_EXPORT BOOL TerminateThread(HANDLE thread, DWORD exit_code);
QEV_EXPORT BOOL GetExitCodeThread(HANDLE thread, DWORD* exit_code);
// Win32 priorities (-15, -2 … 2, 15). The value is recorded and applied to the
// OS thread as a nice value where the process may do so; Get returns the value set.
QEV_EXPORT int GetThreadPriority(HANDLE thread);
QEV_EXPORT BOOL SetThreadPriority(HANDLE thread, int priority);
// APCs: run on the target thread in its next alertable wait (FIFO).
QEV_EXPORT DWORD QueueUserAPC(PAPCFUNC function, HANDLE thread, UINT_PTR data);

// ---- Time ------------------------------------------------------------------------
QEV_EXPORT DWORD GetTickCount();  // ms of CLOCK_MONOTONIC, wraps after 49.7 days
QEV_EXPORT std::uint64_t GetTickCount64();
QEV_EXPORT BOOL QueryPerformanceCounter(std::int64_t* count);   // ns of CLOCK_MONOTONIC
QEV_EXPORT BOOL QueryPerformanceFrequency(std::int64_t* freq);  // 1,000,000,000
// The process's one calibration of the counter against UTC, made at the first
// call: counts (ns) to add to a counter reading to get ns since 1970-01-01 UTC.
// Every module reads the same offset, so precise times agree across modules
// even when the system time is set between two modules' first use.
QEV_EXPORT BOOL QevPreciseClockOffset(std::int64_t* offset);

// ---- Messages --------------------------------------------------------------------
// A thread's queue is made by its first message call (PeekMessage, GetMessage,
// MsgWait..., SetTimer, QevCreateWindow, PostQuitMessage); PostThreadMessage to a
// thread without a queue fails with ERROR_INVALID_THREAD_ID.
QEV_EXPORT BOOL PostMessage(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);  // null hwnd: this thread
QEV_EXPORT BOOL PostThreadMessage(DWORD thread_id, UINT message, WPARAM wparam, LPARAM lparam);
QEV_EXPORT void PostQuitMessage(int exit_code);
// hwnd filter: null = every message of the thread, HWND_THREAD_MESSAGES = thread
// messages only, a window = messages of that window. min = max = 0: all messages.
QEV_EXPORT BOOL PeekMessage(MSG* msg, HWND hwnd, UINT min, UINT max, UINT remove);
// > 0 a message, 0 WM_QUIT, -1 failure (invalid window filter).
QEV_EXPORT BOOL GetMessage(MSG* msg, HWND hwnd, UINT min, UINT max);
QEV_EXPORT BOOL TranslateMessage(const MSG* msg);  // no keyboard layer: FALSE
QEV_EXPORT LRESULT DispatchMessage(const MSG* msg);
// Calls the window procedure on the calling thread when it owns the window;
// for a window of another thread the message is delivered to that thread's next
// message call (Peek/Get/MsgWait) and the caller blocks until it was handled.
QEV_EXPORT LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
// For a foreign event loop (a toolkit's) that serves this thread's queue: a
// descriptor that turns readable when messages may be waiting (it creates the
// queue). Call QevResetThreadQueueWake before draining the queue with PeekMessage,
// so that a message posted meanwhile makes the descriptor readable again. Thread
// timers do not make it readable: the loop polls for them at its own period.
QEV_EXPORT int QevGetThreadQueueFd();
QEV_EXPORT void QevResetThreadQueueWake();

// ---- Windows and timers --------------------------------------------------------
// A window object owned by the calling thread, with a procedure and user data;
// parent null = top-level. Our stand-in for CreateWindowEx of a registered class.
QEV_EXPORT HWND QevCreateWindow(WNDPROC procedure, HWND parent, void* user_data);
QEV_EXPORT BOOL DestroyWindow(HWND hwnd);
QEV_EXPORT BOOL IsWindow(HWND hwnd);
QEV_EXPORT HWND GetParent(HWND hwnd);
QEV_EXPORT DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* process_id);
QEV_EXPORT void* QevGetWindowUserData(HWND hwnd);
QEV_EXPORT BOOL QevSetWindowUserData(HWND hwnd, void* user_data);
QEV_EXPORT WNDPROC QevSetWindowProc(HWND hwnd, WNDPROC procedure);  // returns the previous one
// Top-level windows of the thread in creation order; TRUE when the callback
// returned TRUE for all of them, FALSE when it stopped or the thread has none.
QEV_EXPORT BOOL EnumThreadWindows(DWORD thread_id, WNDENUMPROC callback, LPARAM lparam);
// Controls. A window has a class, a text (UTF-8), a style, a control id and a
// place: its outer rectangle in its parent's client area (a top-level
// window's in screen coordinates). Windows have no frame: the client area is
// the whole window. QevCreateWindow makes a window of no class, at (0, 0) and
// of no size. The classes known are "BUTTON" (any letter case), a push
// button, and "STATIC", a text label: BM_CLICK on an enabled button sends its
// parent WM_COMMAND with MAKEWPARAM(id, BN_CLICKED) and the button as lParam;
// WM_SETFONT (the font in wParam, as opaque to this layer as to Win32's
// callers) and WM_GETFONT keep and give the font either is drawn with. These calls change state and send
// no messages (no WM_SIZE, WM_ENABLE or WM_SETTEXT); drawing is the window
// layer's above (common/windows/dialog_controls.h). A child (WS_CHILD) needs
// a parent (ERROR_TLW_WITH_WSCHILD); an unknown class gives
// ERROR_CANNOT_FIND_WND_CLASS. Extended styles are ignored.
QEV_EXPORT HWND CreateWindowExQ(DWORD ex_style, const char* class_name, const char* text, DWORD style, int x, int y,
                                int width, int height, HWND parent, UINT_PTR control_id);
// The direct child of the dialog with the control id (ERROR_CONTROL_ID_NOT_FOUND).
QEV_EXPORT HWND GetDlgItem(HWND dialog, int control_id);
QEV_EXPORT int GetDlgCtrlID(HWND hwnd);
// GWL_STYLE or GWLP_ID; 0 and ERROR_INVALID_PARAMETER for another index.
QEV_EXPORT std::intptr_t GetWindowLongPtr(HWND hwnd, int index);
// The outer rectangle in screen coordinates, and the client rectangle (0, 0, width, height).
QEV_EXPORT BOOL GetWindowRect(HWND hwnd, RECT* rect);
QEV_EXPORT BOOL GetClientRect(HWND hwnd, RECT* rect);
// Moves (x, y in the parent's client area) and sizes the window, unless
// SWP_NOMOVE or SWP_NOSIZE; windows have no z-order (insert_after and the
// other flags are ignored). A negative size is taken as 0.
QEV_EXPORT BOOL SetWindowPos(HWND hwnd, HWND insert_after, int x, int y, int width, int height, UINT flags);
// Nonzero when the window was disabled before.
QEV_EXPORT BOOL EnableWindow(HWND hwnd, BOOL enable);
QEV_EXPORT BOOL IsWindowEnabled(HWND hwnd);
QEV_EXPORT BOOL SetWindowText(HWND hwnd, const char* text);
// Copies at most size - 1 bytes and a terminating 0; returns the bytes copied.
QEV_EXPORT int GetWindowText(HWND hwnd, char* text, int size);
QEV_EXPORT int GetWindowTextLength(HWND hwnd);
// The class name ("" for a window of QevCreateWindow), as GetWindowText copies.
QEV_EXPORT int GetClassName(HWND hwnd, char* name, int size);
// Every descendant of the window, each child before its own children, in
// creation order; FALSE when the callback stopped or there is none.
QEV_EXPORT BOOL EnumChildWindows(HWND parent, WNDENUMPROC callback, LPARAM lparam);

// null hwnd: a thread timer with a new id (the given id is ignored), else the
// window's timer of that id. Intervals below USER_TIMER_MINIMUM are raised to it.
QEV_EXPORT UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC function);
QEV_EXPORT BOOL KillTimer(HWND hwnd, UINT_PTR id);

// ---- Thread hooks and keyboard input --------------------------------------------
// A hook of one thread (thread id 0, a global hook, is refused): WH_GETMESSAGE
// procedures see every message that PeekMessage with PM_REMOVE or GetMessage
// takes from that thread's queue (code HC_ACTION, wparam PM_REMOVE, lparam the
// MSG, which they may change), WH_KEYBOARD procedures every key transition
// that a toolkit running on that thread passes through QevCallKeyboardHooks
// (code HC_ACTION, wparam the virtual-key code, lparam the keystroke flags:
// repeat count in bits 0-15, KF_PREVIOUS_DOWN, KF_RELEASE). The newest hook of
// a thread is called first and passes on with CallNextHookEx. The module is
// ignored. Null when the thread has no queue.
QEV_EXPORT HHOOK SetWindowsHookEx(int id, HOOKPROC procedure, void* module, DWORD thread_id);
QEV_EXPORT BOOL UnhookWindowsHookEx(HHOOK hook);
QEV_EXPORT LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wparam, LPARAM lparam);
// For a toolkit: a key transition on the calling thread. Records the key's and
// the modifiers' state (QEV_KEY_*) for GetKeyState, then runs the thread's
// keyboard hooks; nonzero when one of them took the keystroke, which the
// toolkit then drops.
QEV_EXPORT LRESULT QevCallKeyboardHooks(WPARAM virtual_key, LPARAM flags, UINT modifiers);
// High bit set while the key is down, as the calling thread's keyboard input
// left it.
QEV_EXPORT std::int16_t GetKeyState(int virtual_key);

}  // extern "C"

// Win32 names with their usual arguments, for code written against Win32.
inline HANDLE CreateEvent(void* /*security*/, BOOL manual_reset, BOOL initial_state, const char* /*name*/) {
  return CreateEventQ(manual_reset, initial_state);
}
inline HANDLE CreateSemaphore(void*, LONG initial_count, LONG maximum_count, const char*) {
  return CreateSemaphoreQ(initial_count, maximum_count);
}
inline HANDLE CreateMutex(void*, BOOL initial_owner, const char*) { return CreateMutexQ(initial_owner); }
