#pragma once
// A team of worker threads that share out one call at a time: the calling
// thread and every worker run the same function side by side (each taking its
// parts of the work from a count of its own making), and the call returns
// once all of them have left it.
//
// Made for short calls made often, such as the bands of one image: nothing is
// allocated and no lock is taken per call, a worker that has just finished
// keeps watching for the next call for a short while before it sleeps, and
// the sleeping workers are woken all at once. A worker that joins late
// finds the work taken and leaves at once, so the caller never waits for a
// worker to wake up, only for the parts under way.
//
// Every thread has its place in the team: 0 for the calling thread, 1 to
// n - 1 for the workers, each keeping its place from call to call. A
// function that takes an unsigned is given the place of the thread running
// it, so that like calls can hand a thread the same part of the work each
// time (the part whose data that thread's caches still hold).
//
// One call at a time: a call made while another is running (from another
// thread, or from inside the function itself) runs the function on its
// calling thread alone. A function that throws on a worker has its first
// failure thrown again by the call, once every thread has left it.
#include <atomic>
#include <cstdint>
#include <exception>
#include <mutex>
#include <thread>
#include <type_traits>
#include <vector>

namespace tqc {

class worker_team {
 public:
  // n threads: the calling thread and n - 1 workers (0 counts as 1).
  explicit worker_team(unsigned thread_count = 1);
  ~worker_team();
  worker_team(const worker_team&) = delete;
  worker_team& operator=(const worker_team&) = delete;

  // Waits for a call under way to end; the workers are made or ended here.
  // Asked from inside a call of the team's own, it changes nothing.
  void set_thread_count(unsigned n);
  unsigned get_thread_count() const { return m_count.load(std::memory_order_relaxed); }

  // Runs share() (or share(place)) on the calling thread and on up to
  // threads - 1 workers (0: all of them); returns the number of threads that
  // ran it (1: the calling thread alone).
  template <typename F>
  int run(F& share, unsigned threads = 0) {
    if constexpr (std::is_invocable_v<F&, unsigned>)
      return run_erased(&share, [](void* f, unsigned place) { (*static_cast<F*>(f))(place); }, threads);
    else
      return run_erased(&share, [](void* f, unsigned) { (*static_cast<F*>(f))(); }, threads);
  }

  // How long a worker keeps watching for the next call before it sleeps.
  static constexpr std::int64_t kWatchNanoseconds = 200'000;

 private:
  using invoke_fn = void (*)(void*, unsigned);
  int run_erased(void* share, invoke_fn invoke, unsigned threads);
  void work(unsigned index, std::uint32_t seen);
  void stop_workers();
  void note_failure(std::exception_ptr failure);

  // A call is open while the generation is odd; the workers wait on it.
  alignas(64) std::atomic<std::uint32_t> m_generation{0};
  std::atomic<int> m_sleepers{0};
  alignas(64) std::atomic<int> m_inside{0};   // workers inside the open call
  std::atomic<int> m_joined{0};                // workers that ran the open call
  alignas(64) std::atomic<void*> m_share{nullptr};
  std::atomic<invoke_fn> m_invoke{nullptr};
  std::atomic<unsigned> m_taking{0};  // workers 0 .. m_taking - 1 join the open call
  std::atomic<bool> m_stopping{false};
  std::atomic<unsigned> m_count{1};

  std::mutex m_call;  // one call (or a change of count) at a time
  std::mutex m_failure_lock;
  std::exception_ptr m_failure;
  std::vector<std::thread> m_workers;
};

}  // namespace tqc
