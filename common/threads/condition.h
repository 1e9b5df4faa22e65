#pragma once
// tqc::condition, the event-based condition of the workers and the clock.
//
// One auto-reset event: a notification wakes at most one waiter, and one given
// while nobody waits stays pending until the next wait takes it.
#include <stdexcept>

#include "common/threads/precise_time.h"
#include "common/threads/waits.h"

namespace tqc {

class condition {
 public:
  condition();
  ~condition();
  condition(const condition&) = delete;
  condition& operator=(const condition&) = delete;

  void notify();  // "condition::condition - SetEvent failed" on failure
  void signal();  // "Cannot create event" on failure

  // The caller holds lock exactly once; it is released during the wait and
  // taken again before the function returns or throws. true: notified before
  // the deadline.
  template <class Lock>
  bool timed_wait(Lock& lock, const xtime& deadline) {
    lock.unlock();
    bool signalled = false;
    try {
      const std::int64_t ms = time_diff_ms(precise_now(), deadline);
      // Deadlines beyond ~49 days are outside the design; never let them read as INFINITE.
      if (ms > 0) signalled = MsgWaitForHandle(m_event, static_cast<DWORD>(ms < 0xFFFFFFFELL ? ms : 0xFFFFFFFELL));
    } catch (...) {
      lock.lock();
      throw;
    }
    lock.lock();
    return signalled;
  }

  HANDLE handle() const { return m_event; }

 private:
  HANDLE m_event;
};

}  // namespace tqc
