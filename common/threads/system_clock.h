#pragma once
// The system clock and its alarms.
//
// Alarm times are tqc::xtime values relative to the base (the start time, or 0
// for absolute times); the clock reads tqc::precise_now, which stands on
// CLOCK_MONOTONIC, so it does not jump when the system time is set.
#include <map>

#include <boost/enable_shared_from_this.hpp>
#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/thread/recursive_mutex.hpp>
#include <boost/thread/thread.hpp>

#include "common/threads/condition.h"
#include "common/threads/precise_time.h"

namespace tqc {

namespace clock_types {

class alarm_info {
 public:
  using function_type = boost::function<void(boost::shared_ptr<alarm_info>)>;
  alarm_info(const xtime& time, const function_type& f) : m_time(time), m_function(f) {}

  // true: cancelled before it fired; false: it has fired (its function has run or runs).
  bool cancel() {
    boost::unique_lock<boost::recursive_mutex> lock(m_lock);
    m_cancelled = !m_fired;
    return m_cancelled;
  }
  bool is_cancelled() {
    boost::unique_lock<boost::recursive_mutex> lock(m_lock);
    return m_cancelled;
  }
  bool has_fired() {
    boost::unique_lock<boost::recursive_mutex> lock(m_lock);
    return m_fired;
  }
  xtime get_time() const { return m_time; }
  void fire(const boost::shared_ptr<alarm_info>& self) {
    function_type f;
    {
      boost::unique_lock<boost::recursive_mutex> lock(m_lock);
      if (m_cancelled || m_fired) return;
      f = m_function;
      m_fired = true;
    }
    f(self);
  }

 private:
  xtime m_time;
  function_type m_function;
  bool m_cancelled = false;
  bool m_fired = false;
  boost::recursive_mutex m_lock;
};

struct xtime_less {
  bool operator()(const xtime& a, const xtime& b) const { return time_less(a, b); }
};

}  // namespace clock_types

class system_clock {
 public:
  using alarm_ptr = boost::shared_ptr<clock_types::alarm_info>;

  explicit system_clock(bool start_paused = true, bool relative = true);
  ~system_clock();
  system_clock(const system_clock&) = delete;
  system_clock& operator=(const system_clock&) = delete;

  xtime start(bool relative);
  void pause();
  bool is_paused();
  alarm_ptr add_alarm(const clock_types::alarm_info::function_type& f, const xtime& time);
  void clear_alarms();
  void wake();

 private:
  void run();

  std::multimap<xtime, alarm_ptr, clock_types::xtime_less> m_alarms;
  bool m_paused = true;
  bool m_stopping = false;
  xtime m_base;
  boost::recursive_mutex m_lock;
  condition m_wake;
  boost::thread m_thread;  // last: starts once everything above exists
};

}  // namespace tqc
