// The engine's clock beside a plain clock_nanosleep loop, over the kernel's
// blocks and engine with the kernel's profiler (on, as a host's kernel has it):
// (a) how late the periodic activations of a bang generator at 1 kHz
//     (alarm-driven, not clock ticks) come after each point of their grid,
//     beside a plain clock_nanosleep loop on the same grid, idle and with busy
//     threads;
// (b) the CPU that a 1 kHz patch costs, beside the same plain loop.
// The activations are seen through the output listener of the generator's
// pin, which a host has no access to: this program builds the kernel's engine
// and blocks in, over the patch model's test services.
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "kernel/core/profiler_impl.h"
#include "kernel/engine/engine_impl.h"
#include "kernel/engine/testing/kernel_block_patch.h"
#include "kernel/patch/activation_infos.h"
#include "kernel/patch/pin_signature_impl.h"

namespace {

using namespace Qev;

constexpr TIME kMs = 10000;
constexpr TIME kPeriod = kMs;  // 1 kHz
constexpr TIME kMeasured = 5000 * kMs;

// A patch of kernel blocks with the kernel's engine, profiled by the kernel's
// profiler as a host's kernel is.
class EnginePatch : public testing::KernelBlockPatch {
public:
    explicit EnginePatch(const char* clockPeriod = "0")
    {
        services.SetKernelProperty("clock_period", clockPeriod);
        const OBJECT_CREATIONCTX context = Context(nullptr);
        m_profiler.reset(new CProfilerImpl(&context));
        services.profiler.real = m_profiler.get();
        CEngineEnvironment environment;
        environment.kernel = Kernel();
        environment.services = &services;
        m_engine.reset(CreateEngine(environment));
    }
    ~EnginePatch()
    {
        if (m_started) {
            m_engine->Stop();
            m_engine->Deinitialize();
        }
        m_engine.reset();
        services.profiler.real = nullptr;
    }
    bool Start()
    {
        m_started = m_engine->Initialize(patch.get(), nullptr, RUN_LEVEL_PRODUCTION, 0) && m_engine->Check() &&
                    m_engine->Start();
        return m_started;
    }
    // Counts the values that the block's output hands on.
    void Listen(IBlock* block, const char* output, COutputPinSignatureImpl::ValueListener listener)
    {
        dynamic_cast<COutputPinSignatureImpl&>(*Pins(block).GetOutputs()->GetItem(output))
            .AddValueListener(std::move(listener));
    }

private:
    counted<CProfilerImpl> m_profiler;
    counted<IEngine> m_engine;
    bool m_started = false;
};

// A generator of 1 on every clock tick; the block whose output counts them.
IBlock* TickedGenerator(EnginePatch& patch)
{
    IBlock* generator = patch.Add("int_generator", "generator");
    patch.Set(generator, "continuous_output", "1");
    return generator;
}

// Threads that keep cores busy while they live.
class BusyLoops {
public:
    explicit BusyLoops(int count)
    {
        for (int i = 0; i < count; ++i)
            m_threads.emplace_back([this] {
                std::uint64_t spins = 0;
                while (!m_stop.load(std::memory_order_relaxed))
                    benchmark::DoNotOptimize(++spins);
            });
    }
    ~BusyLoops()
    {
        m_stop = true;
        for (auto& thread : m_threads)
            thread.join();
    }

private:
    std::atomic<bool> m_stop{false};
    std::vector<std::thread> m_threads;
};

// Once on an idle machine and once with twelve busy threads.
void IdleAndBusy(benchmark::internal::Benchmark* benchmark)
{
    benchmark->ArgName("busy")->Arg(0)->Arg(12)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
}

// The activation times on a grid of 1 ms. The lateness of a grid point is the
// time from it to the first activation at or after it, from the first point
// after the first activation to the last point before the last one: a point
// passed over counts with the whole wait for the activation that came next,
// and is counted as skipped when no activation came before the next point.
struct GridRecord {
    std::vector<TIME> activations;

    void Note(TIME at) { activations.push_back(at); }
    void Report(benchmark::State& state)
    {
        std::sort(activations.begin(), activations.end());
        if (activations.size() < 2) {
            state.SkipWithError("no activation");
            return;
        }
        std::vector<TIME> lateness;
        std::int64_t skipped = 0;
        auto next = activations.begin();
        for (std::int64_t point = activations.front() / kPeriod + 1; point * kPeriod <= activations.back(); ++point) {
            const TIME at = point * kPeriod;
            next = std::lower_bound(next, activations.end(), at);
            lateness.push_back(*next - at);
            skipped += *next >= at + kPeriod ? 1 : 0;
        }
        std::sort(lateness.begin(), lateness.end());
        const auto microseconds = [&](double q) {
            const auto at = static_cast<std::size_t>(q * static_cast<double>(lateness.size() - 1));
            return static_cast<double>(lateness[at]) / 10.0;
        };
        state.counters["activations"] = static_cast<double>(activations.size());
        state.counters["grid_points"] = static_cast<double>(lateness.size());
        state.counters["skipped"] = static_cast<double>(skipped);
        state.counters["p50_us"] = microseconds(0.5);
        state.counters["p99_us"] = microseconds(0.99);
        state.counters["max_us"] = static_cast<double>(lateness.back()) / 10.0;
    }
};

// A bang generator with a period of 1 ms, its bangs counted at its output.
struct PeriodicBangs {
    explicit PeriodicBangs(EnginePatch& patch, GridRecord* record = nullptr)
    {
        IBlock* generator = patch.Add("bang_generator", "periodic");
        patch.Set(generator, "periodic", "1");
        patch.Set(generator, "period", std::to_string(kPeriod));
        patch.Listen(generator, "bang", [this, record](IDatatype* bang, TIME) {
            // Stamped with the clock's time when the generator executed.
            const TIME at = bang->GetCreationTime();
            if (record && at <= kMeasured)
                record->Note(at);
            latest.store(at, std::memory_order_release);
            count.fetch_add(1, std::memory_order_release);
        });
    }
    void WaitFor(std::int64_t bangs) const
    {
        while (count.load(std::memory_order_acquire) < bangs)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Until a bang at or after the time of the clock.
    void WaitUntil(TIME time) const
    {
        while (latest.load(std::memory_order_acquire) < time)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::atomic<std::int64_t> count{0};
    std::atomic<TIME> latest{0};
};

// (b) The bang generator's activations at 1 kHz over the first five seconds
// of the engine's clock: the same span of the grid as the plain loop's, however
// many points a loaded machine lets either skip.
void BM_PeriodicBangLateness1kHz(benchmark::State& state)
{
    GridRecord record;
    record.activations.reserve(static_cast<std::size_t>(kMeasured / kPeriod));
    for (auto _ : state) {
        const BusyLoops busy(static_cast<int>(state.range(0)));
        EnginePatch patch;
        PeriodicBangs bangs(patch, &record);
        if (!patch.Start()) {
            state.SkipWithError("the patch did not start");
            return;
        }
        bangs.WaitUntil(kMeasured);
    }
    record.Report(state);
}
BENCHMARK(BM_PeriodicBangLateness1kHz)->Apply(IdleAndBusy);

// The baseline: one thread that sleeps until each grid point with
// clock_nanosleep (TIMER_ABSTIME, CLOCK_MONOTONIC) and, when it woke late,
// goes on with the next grid point at least half a period away, as the bang
// generator does.
// Its sleeps carry the thread's timer slack (50 us by default); the engine's
// worker waits on an absolute timer of the monotonic clock (a timerfd), which
// the system fires without slack: on an idle machine that alone puts the
// engine some tens of microseconds ahead of this loop.
void SleepOnTheGrid(TIME duration, GridRecord* record)
{
    timespec origin{};
    clock_gettime(CLOCK_MONOTONIC, &origin);
    const std::int64_t base = origin.tv_sec * 1000000000LL + origin.tv_nsec;
    TIME due = kPeriod;
    while (due <= duration) {
        const std::int64_t at = base + due * 100;
        const timespec deadline{static_cast<time_t>(at / 1000000000), static_cast<long>(at % 1000000000)};
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
        }
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        const TIME woke = (now.tv_sec * 1000000000LL + now.tv_nsec - base) / 100;
        if (record)
            record->Note(woke);
        due = NextPeriodicTime(woke, kPeriod, 0);
    }
}

void BM_ClockNanosleepLateness1kHz(benchmark::State& state)
{
    GridRecord record;
    record.activations.reserve(static_cast<std::size_t>(kMeasured / kPeriod));
    for (auto _ : state) {
        const BusyLoops busy(static_cast<int>(state.range(0)));
        SleepOnTheGrid(kMeasured, &record);
    }
    record.Report(state);
}
BENCHMARK(BM_ClockNanosleepLateness1kHz)->Apply(IdleAndBusy);

double CpuSeconds()
{
    timespec cpu{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
    return static_cast<double>(cpu.tv_sec) + static_cast<double>(cpu.tv_nsec) / 1e9;
}

// The process's CPU time over the wall time of the run's steady part, from
// the span's Begin (the patch has started) to its End (before the patch
// stops), in percent of one core: what running costs, without the patch's
// making, start and teardown.
struct CpuSpan {
    double cpu = 0;
    double wall = 0;
    double cpuBegin = 0;
    std::chrono::steady_clock::time_point wallBegin;

    void Begin()
    {
        cpuBegin = CpuSeconds();
        wallBegin = std::chrono::steady_clock::now();
    }
    void End()
    {
        cpu += CpuSeconds() - cpuBegin;
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBegin).count();
    }
};

template <class Run>
void MeasureCpu(benchmark::State& state, const Run& run)
{
    CpuSpan span;
    for (auto _ : state)
        run(span);
    state.counters["cpu_percent_of_a_core"] = 100.0 * span.cpu / span.wall;
}

// (c) A patch whose bang generator fires every millisecond for five seconds.
void BM_PeriodicBang1kHzCpu(benchmark::State& state)
{
    MeasureCpu(state, [&](CpuSpan& span) {
        EnginePatch patch;
        PeriodicBangs bangs(patch);
        if (!patch.Start())
            return;
        span.Begin();
        bangs.WaitFor(kMeasured / kPeriod);
        span.End();
    });
}
BENCHMARK(BM_PeriodicBang1kHzCpu)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// (c) The same with a generator that the engine's 1 kHz clock ticks.
void BM_ClockTickGenerator1kHzCpu(benchmark::State& state)
{
    MeasureCpu(state, [&](CpuSpan& span) {
        EnginePatch patch(std::to_string(kPeriod).c_str());
        IBlock* generator = TickedGenerator(patch);
        std::atomic<std::int64_t> ticks{0};
        patch.Listen(generator, "output", [&](IDatatype*, TIME) { ticks.fetch_add(1, std::memory_order_release); });
        if (!patch.Start())
            return;
        span.Begin();
        while (ticks.load(std::memory_order_acquire) < kMeasured / kPeriod)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        span.End();
    });
}
BENCHMARK(BM_ClockTickGenerator1kHzCpu)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// (c) The baseline: the plain loop on the same grid.
void BM_ClockNanosleep1kHzCpu(benchmark::State& state)
{
    MeasureCpu(state, [](CpuSpan& span) {
        span.Begin();
        SleepOnTheGrid(kMeasured, nullptr);
        span.End();
    });
}
BENCHMARK(BM_ClockNanosleep1kHzCpu)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
