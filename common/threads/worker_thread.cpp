// Worker threads.
#include "common/threads/worker_thread.h"

namespace tqc {

namespace {
using steady = std::chrono::steady_clock;
std::int64_t Microseconds(steady::duration d) {
  return std::chrono::duration_cast<std::chrono::microseconds>(d).count();
}
}  // namespace

worker_thread::worker_thread(const std::string& name)
    : m_base(this), m_thread(boost::bind(&worker_thread_base::run, m_base), name) {}

worker_thread::worker_thread(const boost::function<void()>& start_hook, const boost::function<void()>& exit_hook,
                             const std::string& name)
    : m_base(this), m_thread(boost::bind(&worker_thread_base::run, m_base), start_hook, exit_hook, name) {}

worker_thread::~worker_thread() {
  if (m_thread.get_id() == boost::this_thread::get_id()) return;
  stop();
  m_thread.join();
}

void worker_thread::run() {
  MSG msg;
  PeekMessage(&msg, nullptr, WM_USER, WM_USER, PM_NOREMOVE);  // the worker has a message queue
  steady::time_point last_activity = steady::now();
  boost::unique_lock<boost::recursive_mutex> lock(m_queue_lock, boost::defer_lock);
  // Under the queue lock.
  const auto timer_due = [this] {
    return m_timer_set && m_timer_function && !m_stopping && !m_aborting &&
           !time_less(precise_now(), m_timer_due);
  };
  // Whether the last round ran the timer: then the calls queued by now go
  // first, so that a timer always due (a pass longer than its period) cannot
  // keep them from running.
  bool timer_ran = false;
  for (;;) {
    lock.lock();
    if (m_queue.empty() && !timer_due()) {
      if (m_stopping) break;
      // Callers queueing meanwhile wake the worker; while it runs calls, they
      // only queue theirs, which it finds before it waits again.
      m_sleeping = true;
      const bool idle = m_idle_enabled && !m_idle.empty();
      if (m_timer_set && m_timer_function) {
        // One wait until the timer's time itself (or the idle time, when
        // that comes first): no rounding to milliseconds, no polling.
        xtime deadline = m_timer_due;
        if (idle) {
          const std::int64_t remaining =
              m_idle_interval.total_microseconds() - Microseconds(steady::now() - last_activity);
          const xtime idle_due = deadline_after(remaining > 0 ? remaining / 1e6 : 0.0);
          if (time_less(idle_due, deadline)) deadline = idle_due;
        }
        lock.unlock();
        MsgWaitForHandleUntil(m_wake.handle(), deadline);
        lock.lock();
      } else if (!idle) {
        lock.unlock();
        MsgWaitForHandle(m_wake.handle(), INFINITE);
        lock.lock();
      } else {
        const std::int64_t remaining =
            m_idle_interval.total_microseconds() - Microseconds(steady::now() - last_activity);
        m_wake.timed_wait(lock, deadline_after(remaining > 0 ? remaining / 1e6 : 0.0));
      }
      m_sleeping = false;
      if (m_stopping && m_queue.empty()) break;
    }
    if (timer_due() && !(timer_ran && !m_queue.empty())) {
      // The timer goes before the calls queued meanwhile, which the next
      // round takes; it is unset first, so that its function may set it again.
      timer_ran = true;
      m_timer_set = false;
      const boost::function<void()> function = m_timer_function;
      lock.unlock();
      try {
        function();
      } catch (const std::exception&) {
        // The timer's owner reports its own failures; the loop goes on.
      }
      last_activity = steady::now();
      continue;
    }
    timer_ran = false;
    std::list<record_ptr> batch;
    batch.swap(m_queue);
    lock.unlock();

    if (batch.empty()) {
      boost::unique_lock<boost::recursive_mutex> g(m_queue_lock);
      if (m_idle_enabled &&
          Microseconds(steady::now() - last_activity) >= m_idle_interval.total_microseconds())
        batch = m_idle;
    }
    set_processing_batch(true);
    for (auto& record : batch) {
      bool abort_now;
      {
        boost::unique_lock<boost::recursive_mutex> g(m_queue_lock);
        abort_now = m_aborting_pending || m_aborting;
      }
      if (abort_now) {
        try {
          record->abort();
        } catch (const std::runtime_error&) {
        }
      } else {
        record->execute();
      }
    }
    if (!batch.empty()) last_activity = steady::now();
    {
      boost::unique_lock<boost::recursive_mutex> g(m_queue_lock);
      m_aborting_pending = false;
      m_processing_batch = false;
    }
  }
  if (lock.owns_lock()) lock.unlock();
  boost::unique_lock<boost::recursive_mutex> g(m_exit_lock);
  m_exited = true;
  m_exit_condition.notify_all();
}

void worker_thread::set_timer_function(const boost::function<void()>& f) {
  boost::unique_lock<boost::recursive_mutex> lock(m_queue_lock);
  m_timer_function = f;
}

void worker_thread::set_timer(const xtime& due) {
  boost::unique_lock<boost::recursive_mutex> lock(m_queue_lock);
  const bool earlier = !m_timer_set || time_less(due, m_timer_due);
  m_timer_set = true;
  m_timer_due = due;
  // From the worker itself (a pass that sets the next time) nothing is
  // signalled: the loop reads the timer before it waits.
  if (earlier && m_sleeping) {
    m_sleeping = false;
    m_wake.notify();
  }
}

void worker_thread::cancel_timer() {
  boost::unique_lock<boost::recursive_mutex> lock(m_queue_lock);
  m_timer_set = false;
}

void worker_thread::set_idle_enabled(bool enabled) {
  boost::unique_lock<boost::recursive_mutex> lock(m_queue_lock);
  if (m_idle_enabled != enabled) {
    m_idle_enabled = enabled;
    m_wake.notify();
  }
}

void worker_thread::set_idle_interval(const boost::posix_time::time_duration& interval) {
  boost::unique_lock<boost::recursive_mutex> lock(m_queue_lock);
  m_idle_interval = interval;
  m_wake.notify();
}

bool worker_thread::is_idle_enabled() {
  boost::unique_lock<boost::recursive_mutex> lock(m_queue_lock);
  return m_idle_enabled;
}

void worker_thread::abort_pending() {
  std::list<record_ptr> moved;
  {
    boost::unique_lock<boost::recursive_mutex> lock(m_queue_lock);
    m_aborting_pending = true;
    moved.swap(m_queue);
  }
  for (auto& record : moved) {
    try {
      record->abort();
    } catch (const std::runtime_error&) {
    }
  }
  boost::unique_lock<boost::recursive_mutex> lock(m_queue_lock);
  if (!m_processing_batch) m_aborting_pending = false;
}

void worker_thread::stop() {
  boost::unique_lock<boost::recursive_mutex> lock(m_queue_lock);
  m_stopping = true;
  m_wake.notify();
}

void worker_thread::stop_and_wait() {
  stop();
  wait_for_exit();
}

void worker_thread::abort() {
  boost::unique_lock<boost::recursive_mutex> lock(m_queue_lock);
  m_aborting = true;
  m_stopping = true;
  m_wake.notify();
}

void worker_thread::abort_and_wait() {
  abort();
  wait_for_exit();
}

void worker_thread::wait_for_exit() {
  boost::unique_lock<boost::recursive_mutex> lock(m_exit_lock);
  while (!m_exited) m_exit_condition.wait(lock);
}

void worker_thread::set_stopping(bool v) {
  boost::unique_lock<boost::recursive_mutex> lock(m_queue_lock);
  m_stopping = v;
}
void worker_thread::set_aborting(bool v) {
  boost::unique_lock<boost::recursive_mutex> lock(m_queue_lock);
  m_aborting = v;
}
void worker_thread::set_abort_pending(bool v) {
  boost::unique_lock<boost::recursive_mutex> lock(m_queue_lock);
  if (v || !m_processing_batch) m_aborting_pending = v;
}
void worker_thread::set_processing_batch(bool v) {
  boost::unique_lock<boost::recursive_mutex> lock(m_queue_lock);
  if (m_processing_batch && !v) m_aborting_pending = false;
  m_processing_batch = v;
}
void worker_thread::set_exited(bool v) {
  boost::unique_lock<boost::recursive_mutex> lock(m_exit_lock);
  m_exited = v;
  if (v) m_exit_condition.notify_all();
}
bool worker_thread::is_stopping() {
  boost::unique_lock<boost::recursive_mutex> lock(m_queue_lock);
  return m_stopping;
}
bool worker_thread::is_aborting() {
  boost::unique_lock<boost::recursive_mutex> lock(m_queue_lock);
  return m_aborting;
}
bool worker_thread::is_abort_requested() {
  boost::unique_lock<boost::recursive_mutex> lock(m_queue_lock);
  return m_aborting_pending || m_aborting;
}
bool worker_thread::has_exited() {
  boost::unique_lock<boost::recursive_mutex> lock(m_exit_lock);
  return m_exited;
}
std::size_t worker_thread::pending_count() {
  boost::unique_lock<boost::recursive_mutex> lock(m_queue_lock);
  return m_queue.size();
}

}  // namespace tqc
