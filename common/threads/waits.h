#pragma once
// Plain and message-pumping waits.
//
// Results: 0 … count − 1 a handle was signalled; −1 a WM_QUIT was taken and
// posted again (waits with the quit flag); −2 timeout; −3 failure (also a waited
// mutex abandoned); −4 an APC interrupted the wait (without continue on APC).
#include <cstdint>

#include "common/base/export.h"
#include "common/base/system_error.h"
#include "common/threads/precise_time.h"
#include "common/threads/platform/win32_api.h"

namespace tqc {

// true: the filter consumed the message (neither translated nor dispatched).
using message_filter = bool (*)(MSG* msg, void* user_data);
bool NoMessageFilter(MSG* msg, void* user_data);

struct window_message_wait_item {
  HWND window;
  UINT message;
  bool consume;  // false: the matched message is posted back after the wait
};

int WaitForHandle(HANDLE handle, DWORD ms, bool continue_on_apc);
int WaitForHandles(const HANDLE* handles, DWORD count, DWORD ms, bool continue_on_apc, bool wait_for_all);

int MsgWaitForHandlesEx(const HANDLE* handles, DWORD count, message_filter filter, void* user_data, DWORD ms,
                        bool quit, bool continue_on_apc, bool wait_for_all);
int MsgWaitForHandleEx(HANDLE handle, message_filter filter, void* user_data, DWORD ms, bool quit,
                       bool continue_on_apc);
int MsgWaitForOneHandle(HANDLE handle, DWORD ms, bool quit, bool continue_on_apc);
int MsgWaitForHandles(const HANDLE* handles, DWORD count, DWORD ms, bool quit, bool continue_on_apc,
                      bool wait_for_all);
bool MsgSleep(DWORD ms, bool quit);
// ms = (DWORD)-1: no timeout.
int WaitForWindowMessages(const window_message_wait_item* items, DWORD count, DWORD ms, bool quit);
// The simple message-pumping wait of the common library: true signalled (or a
// waited mutex abandoned), false timeout; WM_QUIT is removed and dropped;
// throws MakeSystemError when the wait fails.
bool MsgWaitForHandle(HANDLE handle, DWORD ms);
// The same until a time of tqc::precise_now, kept by an absolute timer of the
// monotonic clock: it ends at the deadline however late the thread got to wait,
// with no rounding to milliseconds.
bool MsgWaitForHandleUntil(HANDLE handle, const xtime& deadline);

bool PostMessageToThreadWindows(DWORD thread_id, UINT message, WPARAM wparam, LPARAM lparam);

}  // namespace tqc
