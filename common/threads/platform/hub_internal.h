#pragma once
// Internal state of the process hub (qev_platform.so). Not a public header.
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "common/threads/platform/event_fd_pool.h"
#include "common/threads/platform/win32_api.h"

namespace qevhub {

std::int64_t MonoNs() noexcept;

// eventfds are reused: a wait that blocks on an object gives it a descriptor,
// and descriptors of destroyed objects go back to a process-wide pool (of
// kPooledEventFds at most) instead of being closed and made again for the
// next object.
int AcquireEventFd() noexcept;           // counter 0, non-blocking; -1 on failure
void ReleaseEventFd(int fd, bool set) noexcept;  // set: its counter is not 0

// An eventfd kept readable exactly while a condition holds (level-triggered).
struct LevelFd {
  int fd = -1;
  bool set = false;
  void Sync(bool want) noexcept {
    if (fd < 0 || want == set) return;
    std::uint64_t v = 1;
    if (want) {
      (void)!::write(fd, &v, sizeof v);
    } else {
      (void)!::read(fd, &v, sizeof v);
    }
    set = want;
  }
  ~LevelFd() {
    if (fd >= 0) ReleaseEventFd(fd, set);
  }
};

struct ThreadState;

// A waitable object. Its state is guarded by m; its fd (made on first need)
// is readable while Readable() holds.
class Object {
 public:
  enum class Kind { Event, Semaphore, Mutex, Thread };
  explicit Object(Kind k) : kind(k) {}
  virtual ~Object() = default;
  const Kind kind;
  std::mutex m;
  // Under m:
  virtual bool CanAcquire(DWORD tid) const = 0;
  // Takes the object for tid (CanAcquire holds); true when it was abandoned.
  virtual bool Acquire(ThreadState& me) = 0;
  virtual bool Readable() const = 0;
  void SyncFd() { fd_.Sync(Readable()); }
  int Fd();  // takes m
 private:
  LevelFd fd_;
};

class EventObj final : public Object {
 public:
  EventObj(bool manual, bool state) : Object(Kind::Event), manual(manual), state(state) {}
  bool CanAcquire(DWORD) const override { return state; }
  bool Acquire(ThreadState&) override {
    if (!manual) state = false;
    return false;
  }
  bool Readable() const override { return state; }
  const bool manual;
  bool state;
};

class SemaphoreObj final : public Object {
 public:
  SemaphoreObj(LONG count, LONG max) : Object(Kind::Semaphore), count(count), max(max) {}
  bool CanAcquire(DWORD) const override { return count > 0; }
  bool Acquire(ThreadState&) override {
    --count;
    return false;
  }
  bool Readable() const override { return count > 0; }
  LONG count;
  const LONG max;
};

class MutexObj final : public Object, public std::enable_shared_from_this<MutexObj> {
 public:
  MutexObj() : Object(Kind::Mutex) {}
  bool CanAcquire(DWORD tid) const override { return owner == 0 || owner == tid; }
  bool Acquire(ThreadState& me) override;
  bool Readable() const override { return owner == 0; }
  DWORD owner = 0;
  std::uint32_t recursion = 0;
  bool abandoned = false;
};

class ThreadObj final : public Object {
 public:
  ThreadObj() : Object(Kind::Thread) {}
  bool CanAcquire(DWORD) const override { return exited; }
  bool Acquire(ThreadState&) override { return false; }
  bool Readable() const override { return exited; }
  // Under m:
  DWORD tid = 0;
  bool exited = false;
  DWORD exit_code = STILL_ACTIVE;
  DWORD suspend = 0;       // start gate count
  bool passed_gate = true;  // false for a hub-made thread until it starts
  bool cancelled = false;
  DWORD cancel_code = 0;
  int priority = THREAD_PRIORITY_NORMAL;
  std::condition_variable cv;
  std::weak_ptr<ThreadState> state;
};

struct Timer {
  HWND hwnd;
  UINT_PTR id;
  UINT elapse;
  TIMERPROC proc;
  std::int64_t due_ns;
};

struct SentMessage {
  MSG msg{};
  LRESULT result = 0;
  std::atomic<bool> done{false};
  std::shared_ptr<ThreadState> sender;
};

// One per thread that has called into the hub: its message queue, timers, APCs.
struct ThreadState {
  explicit ThreadState(DWORD tid);
  ~ThreadState();
  const DWORD tid;
  std::shared_ptr<ThreadObj> thread;
  // "Something arrived" (message, timer change, APC, sent message, reply).
  int wake_fd = -1;
  // The absolute timer of the thread's waits with a deadline (made on first use).
  int timer_fd = -1;
  std::atomic<bool> wake_pending{false};
  void Wake() noexcept;
  void Drain() noexcept;

  std::mutex m;  // guards everything below but owned_mutexes
  bool has_queue = false;
  bool exiting = false;
  std::deque<MSG> posted;
  bool quit = false;
  int quit_code = 0;
  bool new_input = false;
  std::vector<Timer> timers;
  UINT_PTR next_timer_id = 0x7FF0;
  std::deque<std::pair<PAPCFUNC, UINT_PTR>> apcs;
  std::deque<std::shared_ptr<SentMessage>> sent;

  // Only the thread itself touches these.
  std::vector<std::weak_ptr<MutexObj>> owned_mutexes;
  // Down (true) or up for each virtual key, as the keyboard input that a
  // toolkit passed through QevCallKeyboardHooks left it.
  bool key_down[256] = {};
};

// The calling thread's state (made on first use).
ThreadState& Current();
std::shared_ptr<ThreadState> CurrentShared();
std::shared_ptr<ThreadState> FindThread(DWORD tid);
void RegisterThread(const std::shared_ptr<ThreadState>& st);

// Handle table.
HANDLE AddHandle(std::shared_ptr<Object> obj);
std::shared_ptr<Object> GetObject(HANDLE h);  // resolves the pseudo handle too
template <class T>
std::shared_ptr<T> GetAs(HANDLE h, Object::Kind k) {
  auto o = GetObject(h);
  if (!o || o->kind != k) return nullptr;
  return std::static_pointer_cast<T>(o);
}

// Messages (messages.cpp).
bool HasInput(ThreadState& me, DWORD wake_mask, bool any_input, std::int64_t now, std::int64_t* next_timer);
void ProcessSentMessages(ThreadState& me);
void ThreadExitMessages(ThreadState& me);

// The general wait (waits.cpp). msg: also wake on queue input (wake_mask);
// timers_count: due timers count as input.
DWORD WaitCore(DWORD count, const HANDLE* handles, bool wait_all, DWORD ms, bool alertable, bool msg,
               DWORD wake_mask, bool input_available);
// The same until a deadline of CLOCK_MONOTONIC in ns (kNoDeadline: none); with
// an absolute timer, the deadline is the kernel's to keep, not a timeout taken
// from the time the thread got to poll.
inline constexpr std::int64_t kNoDeadline = INT64_MAX;
DWORD WaitUntil(DWORD count, const HANDLE* handles, bool wait_all, std::int64_t deadline, bool absolute_timer,
                bool alertable, bool msg, DWORD wake_mask, bool input_available);

}  // namespace qevhub
