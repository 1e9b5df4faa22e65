// The system clock and its alarms.
#include "common/threads/system_clock.h"

#include <boost/make_shared.hpp>

namespace tqc {

namespace {
xtime Plus(const xtime& a, const xtime& b) {
  return add_duration(a, b.sec, 0, b.nsec);
}
}  // namespace

system_clock::system_clock(bool start_paused, bool relative) : m_thread([this] { run(); }) {
  if (!start_paused) start(relative);
}

system_clock::~system_clock() {
  try {
    {
      boost::unique_lock<boost::recursive_mutex> lock(m_lock);
      m_stopping = true;
    }
    m_wake.signal();
    if (m_thread.joinable()) {
      if (m_thread.get_id() == boost::this_thread::get_id())
        m_thread.detach();  // destroyed from an alarm function: the loop ends by itself
      else
        m_thread.join();
    }
  } catch (const std::exception&) {
  }
}

xtime system_clock::start(bool relative) {
  const xtime now = precise_now();
  boost::unique_lock<boost::recursive_mutex> lock(m_lock);
  if (m_paused) {
    m_base = relative ? now : xtime();
    m_paused = false;
    m_wake.signal();
  }
  return now;
}

void system_clock::pause() {
  boost::unique_lock<boost::recursive_mutex> lock(m_lock);
  m_paused = true;
}

bool system_clock::is_paused() {
  boost::unique_lock<boost::recursive_mutex> lock(m_lock);
  return m_paused;
}

system_clock::alarm_ptr system_clock::add_alarm(const clock_types::alarm_info::function_type& f, const xtime& time) {
  auto record = boost::make_shared<clock_types::alarm_info>(time, f);
  {
    boost::unique_lock<boost::recursive_mutex> lock(m_lock);
    m_alarms.emplace(time, record);  // after any alarms with the same time
  }
  m_wake.signal();
  return record;
}

void system_clock::clear_alarms() {
  boost::unique_lock<boost::recursive_mutex> lock(m_lock);
  for (auto& [t, a] : m_alarms) a->cancel();
  m_alarms.clear();
}

void system_clock::wake() { m_wake.signal(); }

void system_clock::run() {
  boost::unique_lock<boost::recursive_mutex> lock(m_lock, boost::defer_lock);
  for (;;) {
    // Wait phase.
    for (;;) {
      lock.lock();
      if (m_stopping) return;
      if (m_alarms.empty() || m_paused) {
        lock.unlock();
        MsgWaitForHandle(m_wake.handle(), INFINITE);
        lock.lock();
      } else {
        // One wait until the due time itself: no polling of its last
        // millisecond, and no drift when the thread comes to wait late.
        const xtime due = Plus(m_alarms.begin()->first, m_base);
        if (time_less(precise_now(), due)) {
          lock.unlock();
          MsgWaitForHandleUntil(m_wake.handle(), due);
          lock.lock();
        }
      }
      if (m_stopping) return;
      const bool idle = m_alarms.empty() || m_paused;
      lock.unlock();
      if (!idle) break;
    }
    // Fire phase.
    for (;;) {
      const xtime now = precise_now();
      alarm_ptr record;
      lock.lock();
      if (!m_alarms.empty() && !time_less(now, Plus(m_alarms.begin()->first, m_base))) {
        record = m_alarms.begin()->second;
        m_alarms.erase(m_alarms.begin());
      }
      if (m_stopping) return;
      lock.unlock();
      if (!record) break;
      record->fire(record);
      lock.lock();
      const bool idle = m_alarms.empty() || m_paused;
      lock.unlock();
      if (idle) break;
    }
  }
}

}  // namespace tqc
