#pragma once
// Thread classes (CTQThread family), priority scope, thread names and
// tqc::named_thread.
//
// POSIX notes:
// - "Created suspended" is a start gate of the process hub: the OS thread exists
//   but waits before its start routine until Start/Resume.
// - Suspending a running thread and TerminateThread of a running thread have no
//   safe POSIX equivalent: Suspend of a started thread and Terminate of a running
//   thread throw CTQWin32Exception(ERROR_NOT_SUPPORTED); Terminate of a thread
//   that has not started yet ends it without running any step.
// - The destructor, when the thread has not ended within the exit timeout, does
//   not kill it: it reports this on stderr and waits for the thread to end,
//   because a thread that went on running on a destroyed object is worse.
#include <atomic>
#include <string>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/enable_shared_from_this.hpp>
#include <boost/make_shared.hpp>
#include <boost/thread/condition_variable.hpp>
#include <boost/thread/recursive_mutex.hpp>
#include <boost/thread/thread.hpp>

#include "common/base/exceptions.h"
#include "common/threads/waits.h"

class CTQThread {
 public:
  CTQThread();
  CTQThread(HANDLE thread, DWORD thread_id);
  CTQThread(const CTQThread& other);
  CTQThread& operator=(const CTQThread&) = delete;
  virtual ~CTQThread();

  DWORD Start();
  DWORD Resume();
  DWORD Suspend();
  void Terminate();
  bool WaitForExit(DWORD ms);
  bool MsgWaitForExit(DWORD ms);
  bool JoinInit(DWORD ms);
  bool MsgJoinInit(DWORD ms);
  bool InitFailed() const;
  bool IsRunning() const;
  bool HasExited() const;
  bool PostThreadMessage(UINT message, WPARAM wparam, LPARAM lparam) const;
  DWORD GetThreadId() const { return m_thread_id; }
  HANDLE GetThreadHandle() const { return m_thread; }
  DWORD GetExitTimeout() const { return m_exit_timeout; }
  void SetExitTimeout(DWORD ms) { m_exit_timeout = ms; }
  bool operator==(const CTQThread& other) const { return m_thread_id == other.m_thread_id; }
  bool operator!=(const CTQThread& other) const { return m_thread_id != other.m_thread_id; }

 protected:
  virtual bool InitInstance() { return true; }
  virtual void Run() = 0;
  virtual void ExitInstance() {}
  struct os_thread {
    HANDLE handle;
    DWORD id;
  };
  virtual os_thread CreateOSThread();

 private:
  static DWORD StartRoutine(void* self);
  bool JoinInitImpl(DWORD ms, bool pump);

  bool m_created = false;
  bool m_initialised = false;
  std::atomic<bool> m_cancel_start{false};
  DWORD m_exit_timeout = INFINITE;
  HANDLE m_thread = nullptr;
  DWORD m_thread_id = 0;
  HANDLE m_init_event = nullptr;
};

class CTQAbortableThread : public CTQThread {
 public:
  CTQAbortableThread();
  CTQAbortableThread(HANDLE thread, DWORD thread_id);
  CTQAbortableThread(const CTQAbortableThread& other);
  // Closes the abort event; owners stop the thread first.
  ~CTQAbortableThread() override;

  bool Stop(DWORD ms);
  bool MsgStop(DWORD ms);
  bool IsAbortSignalled() const;
  HANDLE GetAbortEvent() const { return m_abort; }

 protected:
  bool InitInstance() override;

 private:
  void MakeAbortEvent();
  HANDLE m_abort = nullptr;
};

class CTQMsgThread : public CTQAbortableThread {
 public:
  CTQMsgThread() = default;

 protected:
  bool InitInstance() override;
  void Run() override;
  virtual bool PreTranslateMessage(MSG* msg) { return false; }

 private:
  static bool Filter(MSG* msg, void* self);
};

class CTQCurrentThread : public CTQThread {
 public:
  CTQCurrentThread();

 protected:
  void Run() override {}
};

class CTQThreadPriorityScope {
 public:
  explicit CTQThreadPriorityScope(int priority, HANDLE thread = nullptr);
  ~CTQThreadPriorityScope();
  CTQThreadPriorityScope(const CTQThreadPriorityScope&) = delete;
  CTQThreadPriorityScope& operator=(const CTQThreadPriorityScope&) = delete;

 private:
  int m_previous;
  HANDLE m_thread;
};

namespace tqc {

// Names the calling thread (pthread_setname_np; cut to 15 bytes), as seen by
// debuggers, ps and /proc.
void SetThreadName(const char* name);
void SetThreadName(const std::string& name);

namespace detail {

class thread_lifetime_handler : public boost::enable_shared_from_this<thread_lifetime_handler> {
 public:
  thread_lifetime_handler(const std::string& name, const boost::function<void()>& body,
                          const boost::function<void()>& start_hook, const boost::function<void()>& exit_hook);
  void run();
  void release();
  // Waits until started or failed; throws std::runtime_error with the failure text.
  void wait_started();

 private:
  std::string m_name;
  boost::function<void()> m_body;
  boost::function<void()> m_start_hook;
  boost::function<void()> m_exit_hook;
  boost::recursive_mutex m_lock;
  boost::condition_variable_any m_condition;
  bool m_started = false;
  bool m_released = false;
  bool m_failed = false;
  std::string m_failure;
};

}  // namespace detail

class named_thread {
 public:
  named_thread(const boost::function<void()>& body, const boost::function<void()>& start_hook,
               const boost::function<void()>& exit_hook, const std::string& name);
  named_thread(const boost::function<void()>& body, const std::string& name);
  // Detaches the thread (one still running goes on by itself).
  ~named_thread();
  named_thread(const named_thread&) = delete;
  named_thread& operator=(const named_thread&) = delete;

  bool joinable() const { return m_thread.joinable(); }
  void join();
  boost::thread::id get_id() const { return m_thread.get_id(); }

 private:
  void start();
  boost::shared_ptr<detail::thread_lifetime_handler> m_handler;
  boost::thread m_thread;
};

}  // namespace tqc
