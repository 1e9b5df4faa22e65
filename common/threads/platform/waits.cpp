// Process hub: the waits (single, multiple, all, with messages, alertable).
#include <poll.h>
#include <sys/timerfd.h>
#include <time.h>

#include <algorithm>
#include <cerrno>

#include <boost/container/small_vector.hpp>

#include "common/threads/platform/hub_internal.h"

namespace qevhub {

namespace {

// Runs the queued APCs of the thread; true when at least one ran.
bool RunApcs(ThreadState& me) {
  bool ran = false;
  for (;;) {
    std::pair<PAPCFUNC, UINT_PTR> apc;
    {
      std::lock_guard<std::mutex> g(me.m);
      if (me.apcs.empty()) break;
      apc = me.apcs.front();
      me.apcs.pop_front();
    }
    apc.first(apc.second);
    ran = true;
  }
  return ran;
}

}  // namespace

DWORD WaitCore(DWORD count, const HANDLE* handles, bool wait_all, DWORD ms, bool alertable, bool msg,
               DWORD wake_mask, bool input_available) {
  const std::int64_t deadline = ms == INFINITE ? kNoDeadline : MonoNs() + static_cast<std::int64_t>(ms) * 1000000;
  return WaitUntil(count, handles, wait_all, deadline, false, alertable, msg, wake_mask, input_available);
}

DWORD WaitUntil(DWORD count, const HANDLE* handles, bool wait_all, std::int64_t deadline, bool absolute_timer,
                bool alertable, bool msg, DWORD wake_mask, bool input_available) {
  if (count > (msg ? MAXIMUM_WAIT_OBJECTS - 1 : MAXIMUM_WAIT_OBJECTS) ||
      (count == 0 && !msg && !alertable && deadline == kNoDeadline)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  // Waits on a few handles allocate nothing.
  boost::container::small_vector<std::shared_ptr<Object>, 4> objs;
  for (DWORD i = 0; i < count; ++i) {
    auto o = GetObject(handles[i]);
    if (!o) {
      SetLastError(ERROR_INVALID_HANDLE);
      return WAIT_FAILED;
    }
    objs.push_back(std::move(o));
  }
  // Wait-all: locking order by address; the same object twice is an error, as in Win32.
  boost::container::small_vector<Object*, 4> order;
  if (wait_all && count > 1) {
    for (auto& o : objs) order.push_back(o.get());
    std::sort(order.begin(), order.end());
    if (std::adjacent_find(order.begin(), order.end()) != order.end()) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return WAIT_FAILED;
    }
  }
  ThreadState& me = Current();
  if (msg) {
    std::lock_guard<std::mutex> g(me.m);
    me.has_queue = true;
  }
  const bool use_wake = msg || alertable;
  // The absolute timer stands for the deadline in the poll set.
  bool timer_armed = false;
  if (absolute_timer && deadline != kNoDeadline) {
    if (me.timer_fd < 0) me.timer_fd = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    itimerspec due{};
    due.it_value.tv_sec = static_cast<time_t>(deadline / 1000000000);
    due.it_value.tv_nsec = static_cast<long>(deadline % 1000000000);
    timer_armed = me.timer_fd >= 0 && (due.it_value.tv_sec > 0 || due.it_value.tv_nsec > 0) &&
                  ::timerfd_settime(me.timer_fd, TFD_TIMER_ABSTIME, &due, nullptr) == 0;
  }
  boost::container::small_vector<pollfd, 6> fds;
  boost::container::small_vector<bool, 4> ready(count);
  for (;;) {
    if (use_wake) me.Drain();
    if (alertable && RunApcs(me)) return WAIT_IO_COMPLETION;

    // Try to take the objects.
    if (!wait_all || count <= 1) {
      for (DWORD i = 0; i < count; ++i) {
        Object& o = *objs[i];
        std::lock_guard<std::mutex> g(o.m);
        if (o.CanAcquire(me.tid)) {
          const bool abandoned = o.Acquire(me);
          o.SyncFd();
          return (abandoned ? WAIT_ABANDONED_0 : WAIT_OBJECT_0) + i;
        }
      }
    } else {
      for (Object* o : order) o->m.lock();
      bool all = true;
      for (DWORD i = 0; i < count; ++i) {
        ready[i] = objs[i]->CanAcquire(me.tid);
        all = all && ready[i];
      }
      DWORD result = WAIT_OBJECT_0;
      if (all) {
        bool abandoned_seen = false;
        for (DWORD i = 0; i < count; ++i) {
          if (objs[i]->Acquire(me) && !abandoned_seen) {
            abandoned_seen = true;
            result = WAIT_ABANDONED_0 + i;
          }
          objs[i]->SyncFd();
        }
      }
      for (auto it = order.rbegin(); it != order.rend(); ++it) (*it)->m.unlock();
      if (all) return result;
    }

    const std::int64_t now = MonoNs();
    std::int64_t next_timer = -1;
    if (msg && HasInput(me, wake_mask, input_available, now, &next_timer)) return WAIT_OBJECT_0 + count;

    std::int64_t timeout = -1;  // ns, -1 = none
    if (deadline != kNoDeadline) {
      if (deadline - now <= 0) return WAIT_TIMEOUT;
      if (!timer_armed) timeout = deadline - now;
    }
    if (next_timer >= 0) {
      const std::int64_t t = std::max<std::int64_t>(0, next_timer - now);
      timeout = timeout < 0 ? t : std::min(timeout, t);
    }

    fds.clear();
    for (DWORD i = 0; i < count; ++i) {
      if (wait_all && count > 1 && ready[i]) continue;
      const int fd = objs[i]->Fd();
      if (fd < 0) {
        qev::SetLastErrorFromErrno(errno);
        return WAIT_FAILED;
      }
      fds.push_back({fd, POLLIN, 0});
    }
    if (use_wake) fds.push_back({me.wake_fd, POLLIN, 0});
    if (timer_armed) fds.push_back({me.timer_fd, POLLIN, 0});
    timespec ts{};
    timespec* pts = nullptr;
    if (timeout >= 0) {
      ts.tv_sec = static_cast<time_t>(timeout / 1000000000);
      ts.tv_nsec = static_cast<long>(timeout % 1000000000);
      pts = &ts;
    }
    const int rc = ::ppoll(fds.data(), fds.size(), pts, nullptr);
    if (rc < 0 && errno != EINTR) {
      qev::SetLastErrorFromErrno(errno);
      return WAIT_FAILED;
    }
    if (timer_armed && (fds.back().revents & POLLIN)) {
      std::uint64_t expirations = 0;
      (void)!::read(me.timer_fd, &expirations, sizeof expirations);
    }
  }
}

}  // namespace qevhub

using namespace qevhub;

extern "C" {

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
  return WaitCore(1, &handle, false, milliseconds, false, false, 0, false);
}

DWORD WaitForSingleObjectEx(HANDLE handle, DWORD milliseconds, BOOL alertable) {
  return WaitCore(1, &handle, false, milliseconds, alertable != 0, false, 0, false);
}

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL wait_all, DWORD milliseconds) {
  if (count == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  return WaitCore(count, handles, wait_all != 0, milliseconds, false, false, 0, false);
}

DWORD WaitForMultipleObjectsEx(DWORD count, const HANDLE* handles, BOOL wait_all, DWORD milliseconds,
                               BOOL alertable) {
  if (count == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  return WaitCore(count, handles, wait_all != 0, milliseconds, alertable != 0, false, 0, false);
}

DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL wait_all, DWORD milliseconds,
                                DWORD wake_mask) {
  return WaitCore(count, handles, wait_all != 0, milliseconds, false, true, wake_mask, false);
}

DWORD QevMsgWaitForMultipleObjectsUntil(DWORD count, const HANDLE* handles, BOOL wait_all, std::int64_t deadline_ns,
                                        DWORD wake_mask) {
  return WaitUntil(count, handles, wait_all != 0, deadline_ns, true, false, true, wake_mask, false);
}

DWORD MsgWaitForMultipleObjectsEx(DWORD count, const HANDLE* handles, DWORD milliseconds, DWORD wake_mask,
                                  DWORD flags) {
  return WaitCore(count, handles, (flags & MWMO_WAITALL) != 0, milliseconds, (flags & MWMO_ALERTABLE) != 0, true,
                  wake_mask, (flags & MWMO_INPUTAVAILABLE) != 0);
}

void Sleep(DWORD milliseconds) { SleepEx(milliseconds, 0); }

DWORD SleepEx(DWORD milliseconds, BOOL alertable) {
  if (alertable) {
    const DWORD r = WaitCore(0, nullptr, false, milliseconds, true, false, 0, false);
    return r == WAIT_IO_COMPLETION ? WAIT_IO_COMPLETION : 0;
  }
  if (milliseconds == INFINITE) {
    for (;;) ::pause();
  }
  timespec ts{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
  while (::clock_nanosleep(CLOCK_MONOTONIC, 0, &ts, &ts) == EINTR) {
  }
  return 0;
}

}  // extern "C"
