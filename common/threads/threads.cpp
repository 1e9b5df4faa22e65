// Thread classes.
#include "common/threads/threads.h"

#include <pthread.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "common/threads/platform/win32_api.h"
#include "common/threads/scope_guards.h"
#include "common/threads/signal_stack.h"

// ---- CTQThread ----------------------------------------------------------------
CTQThread::CTQThread() {
  const os_thread t = CTQThread::CreateOSThread();  // the base's own version, always
  m_thread = t.handle;
  m_thread_id = t.id;
  m_init_event = CreateEventQ(TRUE, FALSE);
  if (!m_init_event) {
    const DWORD e = GetLastError();
    m_cancel_start = true;
    ResumeThread(m_thread);
    CloseHandle(m_thread);
    throw CTQWin32Exception(e);
  }
}

CTQThread::CTQThread(HANDLE thread, DWORD thread_id) : m_thread_id(thread_id) {
  if (!DuplicateHandleQ(thread, &m_thread)) throw CTQWin32Exception(GetLastError());
}

CTQThread::CTQThread(const CTQThread& other) : m_exit_timeout(other.m_exit_timeout), m_thread_id(other.m_thread_id) {
  if (!DuplicateHandleQ(other.m_thread, &m_thread)) throw CTQWin32Exception(GetLastError());
}

CTQThread::os_thread CTQThread::CreateOSThread() {
  DWORD id = 0;
  HANDLE h = CreateThreadQ(&CTQThread::StartRoutine, this, CREATE_SUSPENDED, &id);
  if (!h) throw CTQWin32Exception(GetLastError());
  m_created = true;
  return {h, id};
}

DWORD CTQThread::StartRoutine(void* p) {
  auto* self = static_cast<CTQThread*>(p);
  if (self->m_cancel_start) return 0;
  const bool ok = self->InitInstance();
  self->m_initialised = ok;
  SetEvent(self->m_init_event);
  if (ok) self->Run();
  self->ExitInstance();
  return 0;
}

CTQThread::~CTQThread() {
  if (m_created) {
    m_cancel_start = true;
    try {
      DWORD prev;
      do {
        prev = ResumeThread(m_thread);
      } while (prev != static_cast<DWORD>(-1) && prev > 1);
      if (!WaitForExit(m_exit_timeout)) {
        // Nearest safe behaviour for TerminateThread: a thread that has not
        // started is ended; a running one is waited for, not killed.
        if (!TerminateThread(m_thread, 0)) {
          std::fprintf(stderr,
                       "CTQThread: thread %u did not end within %u ms; waiting for it to end "
                       "(a running thread cannot be terminated safely)\n",
                       m_thread_id, m_exit_timeout);
          WaitForExit(INFINITE);
        } else {
          WaitForExit(INFINITE);  // not started: it ends at once
        }
      }
    } catch (const CTQDeadlockException&) {
      // destroyed on the thread itself
    }
  }
  CloseHandle(m_thread);
  if (m_init_event) CloseHandle(m_init_event);
  m_thread_id = 0;
}

DWORD CTQThread::Start() { return Resume(); }

DWORD CTQThread::Resume() {
  const DWORD r = ResumeThread(m_thread);
  if (r == static_cast<DWORD>(-1)) throw CTQWin32Exception(GetLastError());
  return r;
}

DWORD CTQThread::Suspend() {
  if (GetCurrentThreadId() == m_thread_id) throw CTQDeadlockException();
  const DWORD r = SuspendThread(m_thread);
  if (r == static_cast<DWORD>(-1)) throw CTQWin32Exception(GetLastError());
  return r;
}

void CTQThread::Terminate() {
  if (!TerminateThread(m_thread, 0)) throw CTQWin32Exception(GetLastError());
}

bool CTQThread::WaitForExit(DWORD ms) {
  if (ms != 0 && GetCurrentThreadId() == m_thread_id) throw CTQDeadlockException();
  return tqc::WaitForHandle(m_thread, ms, true) == 0;
}

bool CTQThread::MsgWaitForExit(DWORD ms) {
  if (ms != 0 && GetCurrentThreadId() == m_thread_id) throw CTQDeadlockException();
  return tqc::MsgWaitForOneHandle(m_thread, ms, true, true) == 0;
}

bool CTQThread::JoinInitImpl(DWORD ms, bool pump) {
  if (ms != 0 && GetCurrentThreadId() == m_thread_id) throw CTQDeadlockException();
  if (!m_created) throw CTQWrongStateException();
  const int r = pump ? tqc::MsgWaitForOneHandle(m_init_event, ms, true, true)
                     : tqc::WaitForHandle(m_init_event, ms, true);
  if (r != 0) return false;
  if (InitFailed()) {
    if (pump)
      MsgWaitForExit(INFINITE);
    else
      WaitForExit(INFINITE);
  }
  return true;
}

bool CTQThread::JoinInit(DWORD ms) { return JoinInitImpl(ms, false); }
bool CTQThread::MsgJoinInit(DWORD ms) { return JoinInitImpl(ms, true); }

bool CTQThread::InitFailed() const {
  if (!m_created || WaitForSingleObject(m_init_event, 0) != WAIT_OBJECT_0) throw CTQWrongStateException();
  return !m_initialised;
}

bool CTQThread::IsRunning() const {
  return m_init_event && WaitForSingleObject(m_init_event, 0) == WAIT_OBJECT_0 &&
         WaitForSingleObject(m_thread, 0) != WAIT_OBJECT_0;
}

bool CTQThread::HasExited() const {
  DWORD code = 0;
  if (!GetExitCodeThread(m_thread, &code)) throw CTQWin32Exception(GetLastError());
  return code != STILL_ACTIVE;
}

bool CTQThread::PostThreadMessage(UINT message, WPARAM wparam, LPARAM lparam) const {
  return ::PostThreadMessage(m_thread_id, message, wparam, lparam) != 0;
}

// ---- CTQAbortableThread -------------------------------------------------------
void CTQAbortableThread::MakeAbortEvent() {
  m_abort = CreateEventQ(TRUE, FALSE);
  if (!m_abort) throw CTQWin32Exception(GetLastError());
}

CTQAbortableThread::CTQAbortableThread() { MakeAbortEvent(); }
CTQAbortableThread::CTQAbortableThread(HANDLE thread, DWORD thread_id) : CTQThread(thread, thread_id) {
  MakeAbortEvent();
}
CTQAbortableThread::CTQAbortableThread(const CTQAbortableThread& other) : CTQThread(other) { MakeAbortEvent(); }

CTQAbortableThread::~CTQAbortableThread() { CloseHandle(m_abort); }

bool CTQAbortableThread::InitInstance() {
  ResetEvent(m_abort);
  return true;
}

bool CTQAbortableThread::Stop(DWORD ms) {
  if (ms != 0 && GetCurrentThreadId() == GetThreadId()) throw CTQDeadlockException();
  SetEvent(m_abort);
  return WaitForExit(ms);
}

bool CTQAbortableThread::MsgStop(DWORD ms) {
  if (ms != 0 && GetCurrentThreadId() == GetThreadId()) throw CTQDeadlockException();
  SetEvent(m_abort);
  return MsgWaitForExit(ms);
}

bool CTQAbortableThread::IsAbortSignalled() const { return WaitForSingleObject(m_abort, 0) == WAIT_OBJECT_0; }

// ---- CTQMsgThread ---------------------------------------------------------------
bool CTQMsgThread::InitInstance() {
  CTQAbortableThread::InitInstance();
  MSG msg;
  PeekMessage(&msg, nullptr, WM_USER, WM_USER, PM_NOREMOVE);  // the thread has a queue now
  return true;
}

bool CTQMsgThread::Filter(MSG* msg, void* self) { return static_cast<CTQMsgThread*>(self)->PreTranslateMessage(msg); }

void CTQMsgThread::Run() { tqc::MsgWaitForHandleEx(GetAbortEvent(), &CTQMsgThread::Filter, this, INFINITE, true, true); }

// ---- CTQCurrentThread, priority scope -------------------------------------------
CTQCurrentThread::CTQCurrentThread() : CTQThread(GetCurrentThread(), GetCurrentThreadId()) {}

CTQThreadPriorityScope::CTQThreadPriorityScope(int priority, HANDLE thread)
    : m_previous(0), m_thread(thread ? thread : GetCurrentThread()) {
  m_previous = GetThreadPriority(m_thread);
  if (m_previous == THREAD_PRIORITY_ERROR_RETURN) throw CTQWin32Exception(GetLastError());
  if (!SetThreadPriority(m_thread, priority)) throw CTQWin32Exception(GetLastError());
}

CTQThreadPriorityScope::~CTQThreadPriorityScope() { SetThreadPriority(m_thread, m_previous); }

// ---- tqc::SetThreadName, named_thread ---------------------------------------------
namespace tqc {

void SetThreadName(const char* name) {
  if (!name) return;
  char buf[16];
  std::strncpy(buf, name, sizeof buf - 1);
  buf[sizeof buf - 1] = '\0';
  pthread_setname_np(pthread_self(), buf);
}

void SetThreadName(const std::string& name) { SetThreadName(name.c_str()); }

namespace detail {

thread_lifetime_handler::thread_lifetime_handler(const std::string& name, const boost::function<void()>& body,
                                                 const boost::function<void()>& start_hook,
                                                 const boost::function<void()>& exit_hook)
    : m_name(name), m_body(body), m_start_hook(start_hook), m_exit_hook(exit_hook) {}

void thread_lifetime_handler::release() {
  boost::unique_lock<boost::recursive_mutex> lock(m_lock);
  m_released = true;
  m_condition.notify_all();
}

void thread_lifetime_handler::wait_started() {
  boost::unique_lock<boost::recursive_mutex> lock(m_lock);
  while (!m_started && !m_failed) m_condition.wait(lock);
  if (m_failed) throw std::runtime_error(m_failure);
}

void thread_lifetime_handler::run() {
  boost::shared_ptr<thread_lifetime_handler> self = shared_from_this();  // kept for the whole run
  {
    boost::unique_lock<boost::recursive_mutex> lock(m_lock);
    while (!m_released) m_condition.wait(lock);
  }
  try {
    SetThreadName(m_name);
    // The thread's message queue is made now: a process out of descriptors
    // fails the thread's start with why, not its first wait.
    if (QevGetThreadQueueFd() < 0)
      throw std::runtime_error(std::string("the thread's message queue cannot be made: ") + std::strerror(errno));
    if (m_start_hook) m_start_hook();
  } catch (const std::exception& e) {
    boost::unique_lock<boost::recursive_mutex> lock(m_lock);
    m_failed = true;
    m_failure += e.what();
    m_condition.notify_all();
    return;
  }
  {
    boost::unique_lock<boost::recursive_mutex> lock(m_lock);
    m_started = true;
    m_condition.notify_all();
  }
  boost::function<void()> exit_hook = m_exit_hook;
  auto call_exit = [exit_hook] {
    if (exit_hook) exit_hook();
  };
  tqc::on_exception_caller guard(call_exit);
  m_body();
  call_exit();
}

}  // namespace detail

named_thread::named_thread(const boost::function<void()>& body, const boost::function<void()>& start_hook,
                           const boost::function<void()>& exit_hook, const std::string& name)
    : m_handler(boost::make_shared<detail::thread_lifetime_handler>(name, body, start_hook, exit_hook)) {
  start();
}

named_thread::named_thread(const boost::function<void()>& body, const std::string& name)
    : m_handler(boost::make_shared<detail::thread_lifetime_handler>(name, body, boost::function<void()>(),
                                                                    boost::function<void()>())) {
  start();
}

void named_thread::start() {
  boost::shared_ptr<detail::thread_lifetime_handler> h = m_handler;
  m_thread = boost::thread(WithSignalStack([h] { h->run(); }));
  m_handler->release();
  try {
    m_handler->wait_started();
  } catch (...) {
    m_thread.join();  // the thread has ended its run: no body was started
    throw;
  }
}

void named_thread::join() {
  if (m_thread.joinable() && m_thread.get_id() != boost::this_thread::get_id()) m_thread.join();
}

named_thread::~named_thread() {
  if (m_thread.joinable()) m_thread.detach();
  m_handler.reset();
}

}  // namespace tqc
