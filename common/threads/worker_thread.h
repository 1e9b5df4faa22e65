#pragma once
// Worker threads: functions queued by other threads run one after the other,
// in order, on the worker; idle functions run when it has had no work for a
// while; a timer function runs on it at a time set by any thread, the worker
// itself sleeping until then (no second thread to wake it).
//
// Idle timing reads a monotonic clock (std::chrono::steady_clock), not local
// wall time, so a clock change or a DST switch neither stalls nor floods the
// idle functions; with idle enabled but no idle function the loop waits for
// work instead of spinning. A stop lets every call queued before it run, even
// one queued while the loop was waking up.
#include <chrono>
#include <exception>
#include <list>
#include <stdexcept>
#include <string>

#include <boost/bind/bind.hpp>
#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/function.hpp>
#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/thread/condition_variable.hpp>
#include <boost/thread/recursive_mutex.hpp>

#include "common/base/export.h"
#include "common/threads/condition.h"
#include "common/threads/threads.h"

namespace tqc {

namespace worker_thread_types {

class QEV_EXPORT exception : public std::exception {
 public:
  explicit exception(const std::string& text) : m_text(text) {}
  const char* what() const noexcept override { return m_text.c_str(); }

 private:
  std::string m_text;
};

class QEV_EXPORT abort_exception : public exception {
 public:
  abort_exception() : exception("A synchronous method call has been aborted by the worker thread") {}
};

class async_execute_info {
 public:
  virtual ~async_execute_info() = default;
  virtual void execute() = 0;

  void wait() {
    boost::unique_lock<boost::recursive_mutex> lock(m_lock);
    for (;;) {
      if (!m_completed) {
        if (m_aborted) throw abort_exception();
        lock.unlock();
        MsgWaitForHandle(m_completion.handle(), INFINITE);
        lock.lock();
      }
      if (m_aborted) throw abort_exception();
      if (m_exception) throw exception(m_exception_text);
      if (m_completed) return;
    }
  }

  void abort() {
    if (begin_processing())
      throw std::runtime_error("The function cannot be aborted as its already been (being) processed");
    set_aborted();
  }
  void try_abort() {
    if (!begin_processing()) set_aborted();
  }
  // true: busy (being processed, completed or aborted); marks it being processed.
  bool begin_processing() {
    boost::unique_lock<boost::recursive_mutex> lock(m_lock);
    const bool busy = m_being_processed || m_completed || m_aborted;
    m_being_processed = true;
    return busy;
  }
  void set_completed() {
    boost::unique_lock<boost::recursive_mutex> lock(m_lock);
    m_completed = true;
    m_being_processed = false;
    m_completion.signal();
  }
  void set_aborted() {
    boost::unique_lock<boost::recursive_mutex> lock(m_lock);
    m_aborted = true;
    m_being_processed = false;
    m_completion.signal();
  }
  void set_exception(const std::string& text) {
    boost::unique_lock<boost::recursive_mutex> lock(m_lock);
    m_exception = true;
    m_exception_text = text;
  }
  bool is_aborted() {
    boost::unique_lock<boost::recursive_mutex> lock(m_lock);
    return m_aborted;
  }
  bool is_completed() {
    boost::unique_lock<boost::recursive_mutex> lock(m_lock);
    return m_completed;
  }
  bool is_being_processed() {
    boost::unique_lock<boost::recursive_mutex> lock(m_lock);
    return m_being_processed;
  }
  bool has_exception() {
    boost::unique_lock<boost::recursive_mutex> lock(m_lock);
    return m_exception;
  }
  std::string get_exception_text() {
    boost::unique_lock<boost::recursive_mutex> lock(m_lock);
    return m_exception_text;
  }

 protected:
  boost::recursive_mutex m_lock;
  condition m_completion;
  std::string m_exception_text;
  bool m_aborted = false;
  bool m_completed = false;
  bool m_exception = false;
  bool m_being_processed = false;
};

class async_execute_info_void : public async_execute_info {
 public:
  explicit async_execute_info_void(const boost::function<void()>& f) : m_function(f) {}
  void execute() override {
    try {
      if (!begin_processing()) m_function();
    } catch (const std::exception& e) {
      set_exception(e.what());
    }
    set_completed();
  }

 private:
  boost::function<void()> m_function;
};

template <class T>
class async_execute_info_T : public async_execute_info {
 public:
  explicit async_execute_info_T(const boost::function<T()>& f) : m_function(f), m_result() {}
  void execute() override {
    try {
      if (!begin_processing()) {
        T r = m_function();
        boost::unique_lock<boost::recursive_mutex> lock(m_lock);
        m_result = r;
      }
    } catch (const std::exception& e) {
      set_exception(e.what());
    }
    set_completed();
  }
  T get_result() {
    wait();
    boost::unique_lock<boost::recursive_mutex> lock(m_lock);
    return m_result;
  }

 private:
  boost::function<T()> m_function;
  T m_result;
};

class idle_execute_info_void : public async_execute_info {
 public:
  explicit idle_execute_info_void(const boost::function<void()>& f) : m_function(f) {}
  void execute() override {
    try {
      m_function();  // empty: boost::bad_function_call, "call to empty boost::function"
    } catch (const std::exception& e) {
      set_exception(e.what());
    }
  }

 private:
  boost::function<void()> m_function;
};

}  // namespace worker_thread_types

class worker_thread_base {
 public:
  virtual ~worker_thread_base() = default;
  virtual void run() = 0;
};

class worker_thread : public worker_thread_base {
 public:
  using record_ptr = boost::shared_ptr<worker_thread_types::async_execute_info>;

  explicit worker_thread(const std::string& name = std::string());
  worker_thread(const boost::function<void()>& start_hook, const boost::function<void()>& exit_hook,
                const std::string& name);
  // Owners stop the worker before they destroy it. One that did not gets it
  // stopped here (what is queued still runs) and its thread joined, so the loop
  // never outlives the object. A worker must not be destroyed by its own calls.
  ~worker_thread() override;
  worker_thread(const worker_thread&) = delete;
  worker_thread& operator=(const worker_thread&) = delete;

  boost::shared_ptr<worker_thread_types::async_execute_info_void> async_execute(const boost::function<void()>& f) {
    return enqueue(boost::make_shared<worker_thread_types::async_execute_info_void>(f), false);
  }
  template <class T>
  boost::shared_ptr<worker_thread_types::async_execute_info_T<T>> async_execute(const boost::function<T()>& f) {
    return enqueue(boost::make_shared<worker_thread_types::async_execute_info_T<T>>(f), false);
  }
  void execute(const boost::function<void()>& f) { async_execute(f)->wait(); }
  template <class T>
  T execute(const boost::function<T()>& f) {
    return async_execute<T>(f)->get_result();
  }
  boost::shared_ptr<worker_thread_types::idle_execute_info_void> add_idle(const boost::function<void()>& f) {
    return enqueue(boost::make_shared<worker_thread_types::idle_execute_info_void>(f), true);
  }

  // The timer: once the time set (a time of tqc::precise_now) has come, the
  // loop runs the timer function on the worker, ahead of the calls queued by
  // then, and the timer is unset until it is set again. The timer and the
  // queue take turns: after the timer function ran, the calls queued by then
  // run before it runs again, however soon its next time comes. Setting it moves it;
  // a worker waiting for a later time, or for calls only, is woken to wait
  // for the new one. Nothing runs while no function is given, nor once the
  // worker stops or aborts.
  void set_timer_function(const boost::function<void()>& f);
  void set_timer(const xtime& due);
  void cancel_timer();

  void set_idle_enabled(bool enabled);
  void set_idle_interval(const boost::posix_time::time_duration& interval);
  bool is_idle_enabled();

  void abort_pending();
  void stop();
  void stop_and_wait();
  void abort();
  void abort_and_wait();
  void wait_for_exit();

  void set_stopping(bool v);
  void set_aborting(bool v);
  void set_abort_pending(bool v);
  void set_processing_batch(bool v);
  void set_exited(bool v);
  bool is_stopping();
  bool is_aborting();
  bool is_abort_requested();
  bool has_exited();
  std::size_t pending_count();

  // Notifies the wake-up condition (used by the worker pool after set_stopping).
  void notify() { m_wake.notify(); }
  // Joins the OS thread (after the loop has ended).
  void join() { m_thread.join(); }

  void run() override;

 private:
  template <class R>
  boost::shared_ptr<R> enqueue(const boost::shared_ptr<R>& record, bool idle) {
    boost::unique_lock<boost::recursive_mutex> lock(m_queue_lock);
    if (m_stopping)
      throw std::runtime_error("Cannot add new functions to be executed to an already stopping worker_thread");
    (idle ? m_idle : m_queue).push_back(record);
    // A worker that is not waiting finds the call without being woken: no
    // system call for a request that comes while a pass runs.
    if (m_sleeping) {
      m_sleeping = false;
      m_wake.notify();
    }
    return record;
  }

  worker_thread_base* m_base;
  bool m_stopping = false;
  bool m_aborting = false;
  bool m_exited = false;
  bool m_aborting_pending = false;
  bool m_processing_batch = false;
  bool m_sleeping = false;  // the loop waits for m_wake (or is about to)
  bool m_idle_enabled = false;
  bool m_timer_set = false;
  xtime m_timer_due;
  boost::function<void()> m_timer_function;
  boost::posix_time::time_duration m_idle_interval{0, 0, 0, 0};
  std::list<record_ptr> m_queue;
  std::list<record_ptr> m_idle;
  boost::recursive_mutex m_queue_lock;
  condition m_wake;
  boost::recursive_mutex m_exit_lock;
  boost::condition_variable_any m_exit_condition;
  named_thread m_thread;  // last: starts the loop once everything above exists
};

}  // namespace tqc
