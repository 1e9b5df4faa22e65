// tqc::worker_thread beside a plain std::thread + std::condition_variable queue:
// the round trip of one empty call, and the throughput of a million queued calls.
#include <benchmark/benchmark.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "common/threads/worker_thread.h"

namespace {

// The plain baseline: one thread draining a FIFO of std::function, with a
// completion counter the caller can wait on.
class StdWorker {
 public:
  StdWorker() : thread_([this] { Loop(); }) {}
  ~StdWorker() {
    {
      std::lock_guard<std::mutex> g(m_);
      stop_ = true;
    }
    work_cv_.notify_one();
    thread_.join();
  }
  // Queues f and returns its ticket; Wait(ticket) blocks until it has run.
  std::uint64_t Post(std::function<void()> f) {
    std::lock_guard<std::mutex> g(m_);
    queue_.push_back(std::move(f));
    work_cv_.notify_one();
    return ++posted_;
  }
  void Wait(std::uint64_t ticket) {
    std::unique_lock<std::mutex> lk(m_);
    done_cv_.wait(lk, [&] { return done_ >= ticket; });
  }
  void Execute(std::function<void()> f) { Wait(Post(std::move(f))); }

 private:
  void Loop() {
    std::unique_lock<std::mutex> lk(m_);
    for (;;) {
      work_cv_.wait(lk, [&] { return stop_ || !queue_.empty(); });
      if (queue_.empty()) return;
      std::deque<std::function<void()>> batch;
      batch.swap(queue_);
      lk.unlock();
      for (auto& f : batch) f();
      lk.lock();
      done_ += batch.size();
      done_cv_.notify_all();
    }
  }

  std::mutex m_;
  std::condition_variable work_cv_, done_cv_;
  std::deque<std::function<void()>> queue_;
  std::uint64_t posted_ = 0, done_ = 0;
  bool stop_ = false;
  std::thread thread_;
};

constexpr int kQueuedCalls = 1000000;

void BM_WorkerThread_ExecuteRoundTrip(benchmark::State& state) {
  tqc::worker_thread w("bench");
  for (auto _ : state) w.execute([] {});
  state.SetItemsProcessed(state.iterations());
  w.stop_and_wait();
  w.join();
}

void BM_StdThreadQueue_ExecuteRoundTrip(benchmark::State& state) {
  StdWorker w;
  for (auto _ : state) w.Execute([] {});
  state.SetItemsProcessed(state.iterations());
}

void BM_WorkerThread_QueuedMillion(benchmark::State& state) {
  tqc::worker_thread w("bench");
  for (auto _ : state) {
    for (int i = 0; i < kQueuedCalls - 1; ++i) w.async_execute([] {});
    w.execute([] {});  // FIFO: when the last one has run, all have
  }
  state.SetItemsProcessed(state.iterations() * kQueuedCalls);
  w.stop_and_wait();
  w.join();
}

void BM_StdThreadQueue_QueuedMillion(benchmark::State& state) {
  StdWorker w;
  for (auto _ : state) {
    std::uint64_t last = 0;
    for (int i = 0; i < kQueuedCalls; ++i) last = w.Post([] {});
    w.Wait(last);
  }
  state.SetItemsProcessed(state.iterations() * kQueuedCalls);
}

}  // namespace

BENCHMARK(BM_WorkerThread_ExecuteRoundTrip)->UseRealTime();
BENCHMARK(BM_StdThreadQueue_ExecuteRoundTrip)->UseRealTime();
BENCHMARK(BM_WorkerThread_QueuedMillion)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_StdThreadQueue_QueuedMillion)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

BENCHMARK_MAIN();
