// The worker team.
#include "common/threads/worker_team.h"
#include "common/threads/signal_stack.h"

#include <chrono>

#if defined(__linux__)
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace tqc {

namespace {

inline void relax() noexcept {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

// Sleeps while the word holds `seen` (it may return early); wakes every sleeper.
void sleep_while(std::atomic<std::uint32_t>& word, std::uint32_t seen) noexcept {
#if defined(__linux__)
  syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word), FUTEX_WAIT_PRIVATE, seen, nullptr, nullptr, 0);
#else
  word.wait(seen, std::memory_order_seq_cst);
#endif
}
void wake_all(std::atomic<std::uint32_t>& word) noexcept {
#if defined(__linux__)
  syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word), FUTEX_WAKE_PRIVATE, INT32_MAX, nullptr, nullptr, 0);
#else
  word.notify_all();
#endif
}

// The team whose call the thread is running, if any.
thread_local const worker_team* t_inside = nullptr;

struct inside_scope {
  const worker_team* before;
  explicit inside_scope(const worker_team* team) : before(t_inside) { t_inside = team; }
  ~inside_scope() { t_inside = before; }
};

}  // namespace

worker_team::worker_team(unsigned thread_count) { set_thread_count(thread_count); }

worker_team::~worker_team() {
  const std::lock_guard<std::mutex> guard(m_call);
  stop_workers();
}

void worker_team::set_thread_count(unsigned n) {
  if (n == 0) n = 1;
  if (t_inside == this) return;  // the call under way would wait for itself
  const std::lock_guard<std::mutex> guard(m_call);
  if (n == m_workers.size() + 1) {
    m_count.store(n, std::memory_order_relaxed);
    return;
  }
  stop_workers();
  const std::uint32_t closed = m_generation.load(std::memory_order_relaxed);
  m_workers.reserve(n - 1);
  for (unsigned i = 0; i + 1 < n; ++i) m_workers.emplace_back(WithSignalStack([this, i, closed] { work(i, closed); }));
  m_count.store(n, std::memory_order_relaxed);
}

void worker_team::stop_workers() {
  if (m_workers.empty()) return;
  m_stopping.store(true, std::memory_order_seq_cst);
  // A step of two keeps the call closed and moves every watcher and sleeper.
  m_generation.fetch_add(2, std::memory_order_seq_cst);
  wake_all(m_generation);
  for (std::thread& t : m_workers) t.join();
  m_workers.clear();
  m_stopping.store(false, std::memory_order_relaxed);
}

void worker_team::note_failure(std::exception_ptr failure) {
  const std::lock_guard<std::mutex> guard(m_failure_lock);
  if (!m_failure) m_failure = failure;
}

void worker_team::work(unsigned index, std::uint32_t seen) {
  const inside_scope inside(this);
  using clock = std::chrono::steady_clock;
  for (;;) {
    // Watch for the next call for a while, then sleep until it comes.
    std::uint32_t g = m_generation.load(std::memory_order_acquire);
    if (g == seen) {
      const auto until = clock::now() + std::chrono::nanoseconds(kWatchNanoseconds);
      for (int spins = 1; (g = m_generation.load(std::memory_order_acquire)) == seen; ++spins) {
        relax();
        if (spins % 64 == 0 && clock::now() > until) break;
      }
      if (g == seen) {
        m_sleepers.fetch_add(1, std::memory_order_seq_cst);
        while ((g = m_generation.load(std::memory_order_seq_cst)) == seen) sleep_while(m_generation, seen);
        m_sleepers.fetch_sub(1, std::memory_order_relaxed);
      }
    }
    seen = g;
    if (m_stopping.load(std::memory_order_acquire)) return;
    if ((g & 1) == 0) continue;  // a call that closed before this worker saw it
    if (index >= m_taking.load(std::memory_order_relaxed)) continue;
    // Inside first, then the check: either the caller sees this worker
    // inside, or this worker sees the call closed.
    m_inside.fetch_add(1, std::memory_order_seq_cst);
    if (m_generation.load(std::memory_order_seq_cst) == g) {
      m_joined.fetch_add(1, std::memory_order_relaxed);
      try {
        m_invoke.load(std::memory_order_relaxed)(m_share.load(std::memory_order_relaxed), index + 1);
      } catch (...) {
        note_failure(std::current_exception());
      }
    }
    m_inside.fetch_sub(1, std::memory_order_release);
  }
}

int worker_team::run_erased(void* share, invoke_fn invoke, unsigned threads) {
  // From inside a call of its own (the caller holds the lock) or while
  // another call runs: the calling thread alone.
  std::unique_lock<std::mutex> call;
  if (t_inside != this && threads != 1) call = std::unique_lock<std::mutex>(m_call, std::try_to_lock);
  if (!call.owns_lock() || m_workers.empty()) {
    if (call.owns_lock()) call.unlock();
    invoke(share, 0);
    return 1;
  }
  const inside_scope inside(this);
  const unsigned workers = static_cast<unsigned>(m_workers.size());
  m_taking.store(threads == 0 || threads - 1 > workers ? workers : threads - 1, std::memory_order_relaxed);
  m_share.store(share, std::memory_order_relaxed);
  m_invoke.store(invoke, std::memory_order_relaxed);
  m_joined.store(0, std::memory_order_relaxed);
  const std::uint32_t open = m_generation.load(std::memory_order_relaxed) + 1;
  m_generation.store(open, std::memory_order_seq_cst);
  if (m_sleepers.load(std::memory_order_seq_cst) > 0) wake_all(m_generation);

  std::exception_ptr mine;
  try {
    invoke(share, 0);
  } catch (...) {
    mine = std::current_exception();
  }
  m_generation.store(open + 1, std::memory_order_seq_cst);
  for (int spins = 0; m_inside.load(std::memory_order_seq_cst) != 0; ++spins) {
    if (spins < 4096)
      relax();
    else
      std::this_thread::yield();
  }
  const int joined = m_joined.load(std::memory_order_relaxed) + 1;

  std::exception_ptr theirs;
  {
    const std::lock_guard<std::mutex> guard(m_failure_lock);
    theirs = m_failure;
    m_failure = nullptr;
  }
  call.unlock();
  if (mine) std::rethrow_exception(mine);
  if (theirs) std::rethrow_exception(theirs);
  return joined;
}

}  // namespace tqc
