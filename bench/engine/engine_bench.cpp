// (a) Cost per block activation of a request pass through a chain of
//     pass-through blocks; (b) lateness of 1 kHz clock-driven activations.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "bench/engine/activation_counter.h"
#include "kernel/engine/engine_runner.h"
#include "kernel/engine/multimedia_clock.h"
#include "kernel/engine/testing/test_block.h"
#include "kernel/objects/test_fixtures/fake_kernel_services.h"

namespace {

using namespace Qev;

constexpr TIME kMs = 10000;

// An executable whose phases do nothing: what is measured is its Execute.
class Measured : public CExecutableObject {
public:
    void RefreshLatency() override {}
    bool IsActivatedByAlarm(std::int32_t, TIME) override { return false; }
    IBlock* GetBlock() override { return &m_block; }
    void Attach() override {}
    bool Init(std::int32_t, std::int32_t) override { return true; }
    bool Check() override { return true; }
    bool Start() override { return true; }
    void Stop() override {}
    void Done() override {}
    void Detach() override {}

private:
    testing::IdentityBlock m_block{"measured"};
};

// The head of the chain runs on request; every other block runs when the
// value it reads changed, and passes it on.
class PassThrough final : public Measured {
public:
    explicit PassThrough(const PassThrough* upstream) : m_upstream(upstream) {}

    // Read by the thread that waits for the tail.
    std::atomic<std::uint64_t> value{0};

    bool Execute(TIME, std::int32_t kind, bool* executed) override
    {
        const std::uint64_t mine = value.load(std::memory_order_relaxed);
        if (m_upstream) {
            const std::uint64_t upstream = m_upstream->value.load(std::memory_order_relaxed);
            *executed = upstream != mine;
            value.store(upstream, std::memory_order_release);
        } else {
            *executed = kind == PASS_REQUEST;
            value.store(mine + *executed, std::memory_order_release);
        }
        return true;
    }

private:
    const PassThrough* m_upstream;
};

IClock* NewClock(testing::FakeKernelServices& services)
{
    OBJECT_CREATIONCTX context;
    context.instanceID = services.NewInstanceID();
    context.kernelServices = &services;
    return new CMultimediaClockImpl(&context);
}

// A started engine that runs a chain of pass-through blocks.
struct RunningChain {
    explicit RunningChain(int length)
    {
        const PassThrough* upstream = nullptr;
        for (int i = 0; i < length; ++i) {
            auto block = std::make_shared<PassThrough>(upstream);
            upstream = block.get();
            order.push_back(block);
        }
        runner.Initialize(order, NewClock(services), true, 0, 1, 0);
        runner.Start();
    }
    ~RunningChain()
    {
        runner.Stop();
        runner.Deinitialize();
    }
    std::uint64_t TailValue() const
    {
        return static_cast<const PassThrough&>(*order.back()).value.load(std::memory_order_acquire);
    }

    testing::FakeKernelServices services;
    CEngineRunner::ExecutableList order;
    CEngineRunner runner{[](IBlock*) {}, [](IBlock*, const std::string&) {}};
};

// One request pass on the calling thread per iteration: the pass loop itself.
void BM_RequestPassChain(benchmark::State& state)
{
    const int length = static_cast<int>(state.range(0));
    RunningChain chain(length);
    for (auto _ : state)
        benchmark::DoNotOptimize(chain.runner.RunPass(PASS_REQUEST));
    if (chain.TailValue() != static_cast<std::uint64_t>(state.iterations()))
        state.SkipWithError("the chain lost a value");
    qev_bench::SetActivationCounter(state, length);
}
BENCHMARK(BM_RequestPassChain)->Arg(1000)->Arg(100)->Arg(10);

// The same through the engine's worker thread: a request from this thread,
// then a wait until the tail has the new value.
void BM_RequestActivationChain(benchmark::State& state)
{
    const int length = static_cast<int>(state.range(0));
    RunningChain chain(length);
    std::uint64_t expected = chain.TailValue();
    for (auto _ : state) {
        ++expected;
        chain.runner.RequestActivation();
        while (chain.TailValue() != expected) {
        }
    }
    qev_bench::SetActivationCounter(state, length);
}
BENCHMARK(BM_RequestActivationChain)->Arg(1000)->UseRealTime();

// A block activated by every tick of a 1 kHz clock records how late its pass
// started after the tick's grid point.
class TickProbe final : public Measured {
public:
    std::vector<TIME> lateness;
    std::int64_t lastTick = -1;
    std::int64_t missed = 0;

    // Waits until the clock has run for the duration.
    void WaitUntil(TIME end)
    {
        std::unique_lock<std::mutex> lock(m_lock);
        m_end = end;
        m_done.wait(lock, [this] { return m_finished; });
    }

    bool Execute(TIME time, std::int32_t kind, bool* executed) override
    {
        *executed = kind == PASS_CLOCK_TICK;
        if (*executed) {
            const std::int64_t tick = time / kMs;
            if (lastTick >= 0 && tick > lastTick + 1)
                missed += tick - lastTick - 1;
            lastTick = tick;
            lateness.push_back(time - tick * kMs);
            if (time >= m_end) {
                std::lock_guard<std::mutex> lock(m_lock);
                m_finished = true;
                m_done.notify_all();
            }
        }
        return true;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_done;
    std::atomic<TIME> m_end{TIME_INFINITE};
    bool m_finished = false;
};

void BM_ClockTickLateness1kHz(benchmark::State& state)
{
    testing::FakeKernelServices services;
    auto probe = std::make_shared<TickProbe>();
    probe->lateness.reserve(20000);
    for (auto _ : state) {
        CEngineRunner runner([](IBlock*) {}, [](IBlock*, const std::string&) {});
        IClock* clock = NewClock(services);
        runner.Initialize({probe}, clock, true, kMs, 1, 0);
        runner.Start();
        probe->WaitUntil(10000 * kMs);  // ten seconds of the clock
        runner.Stop();
        runner.Deinitialize();
    }
    // A tick whose pass had not begun when the next one came was coalesced
    // with it: it counts as at least one period late.
    std::vector<TIME> sorted = probe->lateness;
    sorted.insert(sorted.end(), static_cast<std::size_t>(probe->missed), kMs);
    std::sort(sorted.begin(), sorted.end());
    if (sorted.empty()) {
        state.SkipWithError("no tick");
        return;
    }
    const auto at = [&](double q) { return static_cast<double>(sorted[static_cast<std::size_t>(q * (sorted.size() - 1))]) / 10.0; };
    state.counters["ticks"] = static_cast<double>(probe->lateness.size());
    state.counters["missed"] = static_cast<double>(probe->missed);
    state.counters["median_us"] = at(0.5);
    state.counters["p99_us"] = at(0.99);
    state.counters["max_us"] = static_cast<double>(sorted.back()) / 10.0;
}
BENCHMARK(BM_ClockTickLateness1kHz)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor of the machine: one thread that sleeps until each 1 kHz deadline
// (absolute, on the monotonic clock) and notes how late it woke.
void BM_SleepLateness1kHzFloor(benchmark::State& state)
{
    std::vector<std::int64_t> lateness;
    lateness.reserve(10000);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 1; i <= 10000; ++i) {
            const auto due = start + std::chrono::milliseconds(i);
            std::this_thread::sleep_until(due);
            lateness.push_back(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                   std::chrono::steady_clock::now() - due).count());
        }
    }
    std::sort(lateness.begin(), lateness.end());
    const auto at = [&](double q) { return static_cast<double>(lateness[static_cast<std::size_t>(q * (lateness.size() - 1))]) / 1000.0; };
    state.counters["median_us"] = at(0.5);
    state.counters["p99_us"] = at(0.99);
    state.counters["max_us"] = static_cast<double>(lateness.back()) / 1000.0;
}
BENCHMARK(BM_SleepLateness1kHzFloor)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
