// A loadable module that compiles the threads library in, as a catalog module
// does. The hub tests load it with RTLD_LOCAL and check that its copy of the
// library reaches the process's one handle table, message queue per thread and
// last error.
#include "common/base/export.h"
#include "common/threads/condition.h"
#include "common/threads/precise_time.h"
#include "common/threads/waits.h"

namespace {
tqc::condition* g_condition = nullptr;
}

QEV_EXTERN_C BOOL fixture_post_to_thread_windows(DWORD thread_id, UINT message) {
  return tqc::PostMessageToThreadWindows(thread_id, message, 1, 2) ? TRUE : FALSE;
}

QEV_EXTERN_C UINT fixture_take_thread_message() {
  MSG msg;
  return PeekMessage(&msg, HWND_THREAD_MESSAGES, 0, 0, PM_REMOVE) ? msg.message : 0;
}

QEV_EXTERN_C void fixture_set_last_error(DWORD code) { SetLastError(code); }

QEV_EXTERN_C HANDLE fixture_condition() {
  if (!g_condition) g_condition = new tqc::condition;
  return g_condition->handle();
}

QEV_EXTERN_C void fixture_notify() { g_condition->notify(); }

QEV_EXTERN_C int fixture_wait(HANDLE handle, DWORD ms) { return tqc::WaitForHandle(handle, ms, false); }

QEV_EXTERN_C void fixture_release() {
  delete g_condition;
  g_condition = nullptr;
}

QEV_EXTERN_C std::int64_t fixture_precise_now_ns() {
  const tqc::xtime t = tqc::precise_now();
  return t.sec * 1000000000LL + t.nsec;
}
