// Process hub: handle table, events, semaphores, mutexes, thread states and
// threads, APCs, priorities and time.
#include <poll.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "common/threads/platform/hub_internal.h"
#include "common/threads/signal_stack.h"

namespace qevhub {

std::int64_t MonoNs() noexcept {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

namespace {

HANDLE const kPseudoCurrentThread = reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-2));

// The handle table: slots in chunks that never move, reused through a free
// list, so a handle is found by its index without hashing. A handle packs the
// slot index (bits 2..31, index + 1) and the slot's generation (bits 32..63),
// which changes when the handle is closed: a stale handle is never taken for
// the next object in its slot. Slots are guarded by striped locks. Leaked on
// purpose: the hub outlives every static object and thread of the process.
constexpr std::uint32_t kChunkBits = 12;
constexpr std::uint32_t kChunkSize = 1u << kChunkBits;
constexpr std::uint32_t kMaxChunks = 1u << 14;  // 64 M handles
constexpr std::uint32_t kStripes = 64;

struct Slot {
  std::shared_ptr<Object> obj;
  std::uint32_t generation = 1;
};
struct Chunk {
  Slot slots[kChunkSize];
};
struct alignas(64) Stripe {
  std::mutex m;
};

class HandleTable {
 public:
  HANDLE Add(std::shared_ptr<Object> obj) {
    std::uint32_t index;
    {
      std::lock_guard<std::mutex> g(alloc_m_);
      if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
      } else {
        if (next_ >= kMaxChunks * kChunkSize) return nullptr;
        index = next_++;
        if (!chunks_[index >> kChunkBits].load(std::memory_order_relaxed))
          chunks_[index >> kChunkBits].store(new Chunk, std::memory_order_release);
      }
    }
    Slot& slot = SlotAt(index);
    std::lock_guard<std::mutex> g(StripeOf(index).m);
    slot.obj = std::move(obj);
    return Encode(index, slot.generation);
  }

  std::shared_ptr<Object> Get(HANDLE h) {
    std::uint32_t index, generation;
    if (!Decode(h, index, generation)) return nullptr;
    Slot& slot = SlotAt(index);
    std::lock_guard<std::mutex> g(StripeOf(index).m);
    return slot.generation == generation ? slot.obj : nullptr;
  }

  // Takes the object out (the caller releases it outside the table's locks).
  std::shared_ptr<Object> Remove(HANDLE h) {
    std::uint32_t index, generation;
    if (!Decode(h, index, generation)) return nullptr;
    std::shared_ptr<Object> obj;
    {
      Slot& slot = SlotAt(index);
      std::lock_guard<std::mutex> g(StripeOf(index).m);
      if (slot.generation != generation || !slot.obj) return nullptr;
      obj = std::move(slot.obj);
      slot.obj.reset();
      if (++slot.generation == 0) slot.generation = 1;
    }
    std::lock_guard<std::mutex> g(alloc_m_);
    free_.push_back(index);
    return obj;
  }

 private:
  static HANDLE Encode(std::uint32_t index, std::uint32_t generation) {
    return reinterpret_cast<HANDLE>((static_cast<std::uint64_t>(generation) << 32) |
                                    (static_cast<std::uint64_t>(index + 1) << 2));
  }
  bool Decode(HANDLE h, std::uint32_t& index, std::uint32_t& generation) const {
    const auto v = reinterpret_cast<std::uint64_t>(h);
    const auto low = static_cast<std::uint32_t>(v);
    if ((low & 3u) != 0 || low == 0) return false;
    index = (low >> 2) - 1;
    generation = static_cast<std::uint32_t>(v >> 32);
    return index < kMaxChunks * kChunkSize && chunks_[index >> kChunkBits].load(std::memory_order_acquire);
  }
  Slot& SlotAt(std::uint32_t index) {
    return chunks_[index >> kChunkBits].load(std::memory_order_acquire)->slots[index & (kChunkSize - 1)];
  }
  Stripe& StripeOf(std::uint32_t index) { return stripes_[index % kStripes]; }

  std::mutex alloc_m_;
  std::vector<std::uint32_t> free_;
  std::uint32_t next_ = 0;
  std::atomic<Chunk*> chunks_[kMaxChunks] = {};
  Stripe stripes_[kStripes];
};

HandleTable& Table() {
  static HandleTable* t = new HandleTable;
  return *t;
}

struct ThreadRegistry {
  std::mutex m;
  std::unordered_map<DWORD, std::shared_ptr<ThreadState>> threads;
};
ThreadRegistry& Registry() {
  static ThreadRegistry* r = new ThreadRegistry;
  return *r;
}

DWORD SysTid() { return static_cast<DWORD>(::syscall(SYS_gettid)); }

void OnThreadExit(ThreadState& st);

// Per-thread hook: its destructor runs when the thread ends (after the
// thread-local objects made after it), and signals the thread's handle.
struct ThreadHook {
  std::shared_ptr<ThreadState> st;
  DWORD exit_code = 0;
  ~ThreadHook();
};
thread_local ThreadHook t_hook;
// Set once the hook is gone: a thread-local destructor of a module that runs
// later and calls the hub gets a state of its own (unregistered, kept for the
// rest of the process) instead of touching the destroyed hook.
thread_local bool t_hook_gone = false;
thread_local std::shared_ptr<ThreadState>* t_late_state = nullptr;

ThreadHook::~ThreadHook() {
  if (st) OnThreadExit(*st);
  t_hook_gone = true;
}

void OnThreadExit(ThreadState& st) {
  // Abandon the mutexes that the thread still owns.
  for (auto& w : st.owned_mutexes) {
    if (auto mx = w.lock()) {
      std::lock_guard<std::mutex> g(mx->m);
      if (mx->owner == st.tid) {
        mx->owner = 0;
        mx->recursion = 0;
        mx->abandoned = true;
        mx->SyncFd();
      }
    }
  }
  st.owned_mutexes.clear();
  ThreadExitMessages(st);  // windows, timers, pending sent messages
  {
    std::lock_guard<std::mutex> g(Registry().m);
    auto it = Registry().threads.find(st.tid);
    if (it != Registry().threads.end() && it->second.get() == &st) Registry().threads.erase(it);
  }
  auto obj = st.thread;
  std::lock_guard<std::mutex> g(obj->m);
  obj->exited = true;
  obj->exit_code = t_hook.exit_code;
  obj->passed_gate = true;
  obj->SyncFd();
}

}  // namespace

namespace {
struct FdPool {
  std::mutex m;
  std::vector<int> fds;
};
FdPool& Pool() {
  static FdPool* p = new FdPool;
  return *p;
}
}  // namespace

int AcquireEventFd() noexcept {
  {
    FdPool& p = Pool();
    std::lock_guard<std::mutex> g(p.m);
    if (!p.fds.empty()) {
      const int fd = p.fds.back();
      p.fds.pop_back();
      return fd;
    }
  }
  return ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
}

void ReleaseEventFd(int fd, bool set) noexcept {
  if (set) {
    std::uint64_t v;
    (void)!::read(fd, &v, sizeof v);  // back to counter 0
  }
  {
    FdPool& p = Pool();
    std::lock_guard<std::mutex> g(p.m);
    if (p.fds.size() < kPooledEventFds) {
      p.fds.push_back(fd);
      return;
    }
  }
  ::close(fd);
}

int Object::Fd() {
  std::lock_guard<std::mutex> g(m);
  if (fd_.fd < 0) {
    fd_.fd = AcquireEventFd();
    if (fd_.fd < 0) return -1;
    fd_.set = false;
    fd_.Sync(Readable());
  }
  return fd_.fd;
}

bool MutexObj::Acquire(ThreadState& me) {
  if (owner == me.tid) {
    ++recursion;
    return false;
  }
  owner = me.tid;
  recursion = 1;
  const bool was_abandoned = abandoned;
  abandoned = false;
  me.owned_mutexes.push_back(weak_from_this());
  return was_abandoned;
}

ThreadState::ThreadState(DWORD id) : tid(id) { wake_fd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC); }
ThreadState::~ThreadState() {
  if (wake_fd >= 0) ::close(wake_fd);
  if (timer_fd >= 0) ::close(timer_fd);
}

void ThreadState::Wake() noexcept {
  if (!wake_pending.exchange(true, std::memory_order_acq_rel)) {
    std::uint64_t v = 1;
    (void)!::write(wake_fd, &v, sizeof v);
  }
}

void ThreadState::Drain() noexcept {
  if (wake_pending.exchange(false, std::memory_order_acq_rel)) {
    std::uint64_t v;
    (void)!::read(wake_fd, &v, sizeof v);
  }
}

void RegisterThread(const std::shared_ptr<ThreadState>& st) {
  std::lock_guard<std::mutex> g(Registry().m);
  Registry().threads[st->tid] = st;
}

std::shared_ptr<ThreadState> MakeState() {
  auto st = std::make_shared<ThreadState>(SysTid());
  st->thread = std::make_shared<ThreadObj>();
  st->thread->tid = st->tid;
  st->thread->state = st;
  return st;
}

ThreadState& Current() {
  if (t_hook_gone) {
    if (!t_late_state) t_late_state = new std::shared_ptr<ThreadState>(MakeState());
    return **t_late_state;
  }
  if (!t_hook.st) {
    t_hook.st = MakeState();
    RegisterThread(t_hook.st);
  }
  return *t_hook.st;
}

std::shared_ptr<ThreadState> CurrentShared() {
  Current();
  return t_hook_gone ? *t_late_state : t_hook.st;
}

std::shared_ptr<ThreadState> FindThread(DWORD tid) {
  std::lock_guard<std::mutex> g(Registry().m);
  auto it = Registry().threads.find(tid);
  return it == Registry().threads.end() ? nullptr : it->second;
}

HANDLE AddHandle(std::shared_ptr<Object> obj) {
  HANDLE h = Table().Add(std::move(obj));
  if (!h) SetLastError(ERROR_NO_SYSTEM_RESOURCES);
  return h;
}

std::shared_ptr<Object> GetObject(HANDLE h) {
  if (h == kPseudoCurrentThread) return Current().thread;
  return Table().Get(h);
}

}  // namespace qevhub

using namespace qevhub;

namespace {
template <class T>
std::shared_ptr<T> Need(HANDLE h, Object::Kind k) {
  auto o = GetAs<T>(h, k);
  if (!o) SetLastError(ERROR_INVALID_HANDLE);
  return o;
}
}  // namespace

extern "C" {

HANDLE CreateEventQ(BOOL manual_reset, BOOL initial_state) {
  return AddHandle(std::make_shared<EventObj>(manual_reset != 0, initial_state != 0));
}

BOOL SetEvent(HANDLE event) {
  auto e = Need<EventObj>(event, Object::Kind::Event);
  if (!e) return 0;
  std::lock_guard<std::mutex> g(e->m);
  e->state = true;
  e->SyncFd();
  return 1;
}

BOOL ResetEvent(HANDLE event) {
  auto e = Need<EventObj>(event, Object::Kind::Event);
  if (!e) return 0;
  std::lock_guard<std::mutex> g(e->m);
  e->state = false;
  e->SyncFd();
  return 1;
}

HANDLE CreateSemaphoreQ(LONG initial_count, LONG maximum_count) {
  if (maximum_count <= 0 || initial_count < 0 || initial_count > maximum_count) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return AddHandle(std::make_shared<SemaphoreObj>(initial_count, maximum_count));
}

BOOL ReleaseSemaphore(HANDLE semaphore, LONG release_count, LONG* previous_count) {
  auto s = Need<SemaphoreObj>(semaphore, Object::Kind::Semaphore);
  if (!s) return 0;
  if (release_count <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::lock_guard<std::mutex> g(s->m);
  if (static_cast<std::int64_t>(s->count) + release_count > s->max) {
    SetLastError(ERROR_TOO_MANY_POSTS);
    return 0;
  }
  if (previous_count) *previous_count = s->count;
  s->count += release_count;
  s->SyncFd();
  return 1;
}

HANDLE CreateMutexQ(BOOL initial_owner) {
  auto mx = std::make_shared<MutexObj>();
  if (initial_owner) {
    std::lock_guard<std::mutex> g(mx->m);
    mx->Acquire(Current());
  }
  return AddHandle(std::move(mx));
}

BOOL ReleaseMutex(HANDLE mutex) {
  auto mx = Need<MutexObj>(mutex, Object::Kind::Mutex);
  if (!mx) return 0;
  ThreadState& me = Current();
  bool released = false;
  {
    std::lock_guard<std::mutex> g(mx->m);
    if (mx->owner != me.tid) {
      SetLastError(ERROR_NOT_OWNER);
      return 0;
    }
    if (--mx->recursion == 0) {
      mx->owner = 0;
      mx->SyncFd();
      released = true;
    }
  }
  if (released) {
    auto& v = me.owned_mutexes;
    v.erase(std::remove_if(v.begin(), v.end(),
                           [&](const std::weak_ptr<MutexObj>& w) {
                             auto p = w.lock();
                             return !p || p == mx;
                           }),
            v.end());
  }
  return 1;
}

BOOL CloseHandle(HANDLE handle) {
  if (handle == reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-2))) return 1;
  if (!Table().Remove(handle)) {  // the object is released here, outside the table's locks
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  return 1;
}

BOOL DuplicateHandleQ(HANDLE source, HANDLE* target) {
  auto o = GetObject(source);
  if (!o || !target) {
    SetLastError(o ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    return 0;
  }
  *target = AddHandle(std::move(o));
  return 1;
}

int QevGetHandleFd(HANDLE handle) {
  auto o = GetObject(handle);
  if (!o) {
    SetLastError(ERROR_INVALID_HANDLE);
    return -1;
  }
  const int fd = o->Fd();
  if (fd < 0) qev::SetLastErrorFromErrno(errno);
  return fd;
}

// ---- Threads --------------------------------------------------------------------
DWORD GetCurrentThreadId() { return Current().tid; }

HANDLE GetCurrentThread() { return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-2)); }

HANDLE OpenThreadQ(DWORD thread_id) {
  auto st = FindThread(thread_id);
  if (!st) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return AddHandle(st->thread);
}

DWORD GetThreadId(HANDLE thread) {
  auto t = Need<ThreadObj>(thread, Object::Kind::Thread);
  if (!t) return 0;
  std::lock_guard<std::mutex> g(t->m);
  return t->tid;
}

namespace {
struct StartInfo {
  std::shared_ptr<ThreadObj> obj;
  LPTHREAD_START_ROUTINE start;
  void* parameter;
};

void* Trampoline(void* p) {
  // A stack of its own for the report of a fatal signal (signal_stack.h).
  const tqc::ThreadSignalStack signal_stack;
  std::unique_ptr<StartInfo> info(static_cast<StartInfo*>(p));
  auto st = std::make_shared<ThreadState>(static_cast<DWORD>(::syscall(SYS_gettid)));
  st->thread = info->obj;
  t_hook.st = st;
  RegisterThread(st);
  ThreadObj& obj = *info->obj;
  bool cancel = false;
  {
    std::unique_lock<std::mutex> lk(obj.m);
    obj.state = st;
    obj.tid = st->tid;
    obj.cv.notify_all();  // CreateThreadQ learns the id
    obj.cv.wait(lk, [&] { return obj.suspend == 0 || obj.cancelled; });
    obj.passed_gate = true;
    cancel = obj.cancelled;
    if (cancel) t_hook.exit_code = obj.cancel_code;
  }
  if (!cancel) t_hook.exit_code = info->start(info->parameter);
  return nullptr;
}

int NiceOf(int priority) {
  if (priority <= THREAD_PRIORITY_IDLE) return 19;
  if (priority >= THREAD_PRIORITY_TIME_CRITICAL) return -20;
  return -5 * std::clamp(priority, -2, 2);
}
}  // namespace

HANDLE CreateThreadQ(LPTHREAD_START_ROUTINE start, void* parameter, DWORD flags, DWORD* thread_id) {
  if (!start) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto obj = std::make_shared<ThreadObj>();
  obj->suspend = (flags & CREATE_SUSPENDED) ? 1 : 0;
  obj->passed_gate = false;
  auto* info = new StartInfo{obj, start, parameter};
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  pthread_t th;
  const int rc = pthread_create(&th, &attr, &Trampoline, info);
  pthread_attr_destroy(&attr);
  if (rc != 0) {
    delete info;
    qev::SetLastErrorFromErrno(rc);
    return nullptr;
  }
  DWORD tid;
  {
    std::unique_lock<std::mutex> lk(obj->m);
    obj->cv.wait(lk, [&] { return obj->tid != 0; });
    tid = obj->tid;
  }
  if (thread_id) *thread_id = tid;
  return AddHandle(obj);
}

DWORD ResumeThread(HANDLE thread) {
  auto t = Need<ThreadObj>(thread, Object::Kind::Thread);
  if (!t) return static_cast<DWORD>(-1);
  std::lock_guard<std::mutex> g(t->m);
  const DWORD prev = t->suspend;
  if (t->suspend > 0 && --t->suspend == 0) t->cv.notify_all();
  return prev;
}

DWORD SuspendThread(HANDLE thread) {
  auto t = Need<ThreadObj>(thread, Object::Kind::Thread);
  if (!t) return static_cast<DWORD>(-1);
  std::lock_guard<std::mutex> g(t->m);
  if (t->passed_gate) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return static_cast<DWORD>(-1);
  }
  return t->suspend++;
}

BOOL TerminateThread(HANDLE thread, DWORD exit_code) {
  auto t = Need<ThreadObj>(thread, Object::Kind::Thread);
  if (!t) return 0;
  std::lock_guard<std::mutex> g(t->m);
  if (t->exited) return 1;
  if (t->passed_gate) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return 0;
  }
  t->cancelled = true;
  t->cancel_code = exit_code;
  t->cv.notify_all();
  return 1;
}

BOOL GetExitCodeThread(HANDLE thread, DWORD* exit_code) {
  auto t = Need<ThreadObj>(thread, Object::Kind::Thread);
  if (!t || !exit_code) return 0;
  std::lock_guard<std::mutex> g(t->m);
  *exit_code = t->exited ? t->exit_code : STILL_ACTIVE;
  return 1;
}

int GetThreadPriority(HANDLE thread) {
  auto t = Need<ThreadObj>(thread, Object::Kind::Thread);
  if (!t) return THREAD_PRIORITY_ERROR_RETURN;
  std::lock_guard<std::mutex> g(t->m);
  return t->priority;
}

BOOL SetThreadPriority(HANDLE thread, int priority) {
  auto t = Need<ThreadObj>(thread, Object::Kind::Thread);
  if (!t) return 0;
  const bool valid = priority == THREAD_PRIORITY_IDLE || priority == THREAD_PRIORITY_TIME_CRITICAL ||
                     (priority >= THREAD_PRIORITY_LOWEST && priority <= THREAD_PRIORITY_HIGHEST);
  if (!valid) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::lock_guard<std::mutex> g(t->m);
  if (t->exited) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  t->priority = priority;
  // Best effort: an unprivileged process may not lower a nice value; Win32 lets
  // a process set any priority of its class, so the call still succeeds.
  (void)::setpriority(PRIO_PROCESS, static_cast<id_t>(t->tid), NiceOf(priority));
  return 1;
}

DWORD QueueUserAPC(PAPCFUNC function, HANDLE thread, UINT_PTR data) {
  auto t = Need<ThreadObj>(thread, Object::Kind::Thread);
  if (!t) return 0;
  std::shared_ptr<ThreadState> st;
  {
    std::lock_guard<std::mutex> g(t->m);
    st = t->state.lock();
    if (t->exited) st.reset();
  }
  if (!st || !function) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  {
    std::lock_guard<std::mutex> g(st->m);
    if (st->exiting) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    }
    st->apcs.emplace_back(function, data);
  }
  st->Wake();
  return 1;
}

// ---- Time --------------------------------------------------------------------------
DWORD GetTickCount() { return static_cast<DWORD>(MonoNs() / 1000000); }
std::uint64_t GetTickCount64() { return static_cast<std::uint64_t>(MonoNs() / 1000000); }
BOOL QueryPerformanceCounter(std::int64_t* count) {
  if (!count) return 0;
  *count = MonoNs();
  return 1;
}
BOOL QueryPerformanceFrequency(std::int64_t* freq) {
  if (!freq) return 0;
  *freq = 1000000000;
  return 1;
}

BOOL QevPreciseClockOffset(std::int64_t* offset) {
  // The counter is read on both sides of the UTC reading; their mean stands for
  // the moment of the UTC reading.
  static const std::int64_t kOffset = [] {
    const std::int64_t c1 = MonoNs();
    timespec utc;
    clock_gettime(CLOCK_REALTIME, &utc);
    const std::int64_t c2 = MonoNs();
    return static_cast<std::int64_t>(utc.tv_sec) * 1000000000LL + utc.tv_nsec - (c1 + c2) / 2;
  }();
  if (!offset) return 0;
  *offset = kOffset;
  return 1;
}

}  // extern "C"
