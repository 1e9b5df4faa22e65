// The engine with the kernel's own blocks, made and run as a host runs them:
// (a) the cost of one hop in a chain of an int generator and int additions
//     (scalar_arith_op_int), with n blocks in all, driven either by a
//     clock-tick pass on the calling thread (each addition activated by the
//     new value on its input) or by an activation request of the generator
//     from another thread (the engine's worker thread runs the pass);
// (b) how late the periodic activations of a bang generator at 1 kHz come
//     (alarm-driven, not clock ticks), beside a plain clock_nanosleep loop on
//     the same grid, idle and with busy threads;
// (c) the CPU that a 1 kHz patch costs, beside the same plain loop.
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

// A patch of kernel blocks with the kernel's engine, optionally profiled by the
// kernel's profiler as a host's kernel does.
class EnginePatch : public testing::KernelBlockPatch {
public:
    explicit EnginePatch(bool profiled, const char* clockPeriod = "0")
    {
        services.SetKernelProperty("clock_period", clockPeriod);
        if (profiled) {
            const OBJECT_CREATIONCTX context = Context(nullptr);
            m_profiler.reset(new CProfilerImpl(&context));
            services.profiler.real = m_profiler.get();
        }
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
    // One pass on the calling thread, as a subpatch runs its inner patch.
    bool Pass(std::int32_t kind) { return dynamic_cast<IEngineNesting&>(*m_engine).RunPass(kind); }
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

// The generator then n - 1 additions of 1; the last block is returned. The
// additions' outputs take the class of what feeds them: linked from the tail,
// each link finds its source's class still open, and a long chain is built in
// linear time.
IBlock* BuildChain(EnginePatch& patch, int n, bool continuous, IBlock** head)
{
    std::vector<IBlock*> chain{patch.Add("int_generator", "generator")};
    patch.Set(chain.front(), "continuous_output", continuous ? "1" : "0");
    for (int k = 1; k < n; ++k) {
        chain.push_back(patch.Add("scalar_arith_op_int", "add " + std::to_string(k)));
        patch.Set(chain.back(), "scalar_value", "1");
    }
    for (int k = n - 1; k > 0; --k)
        patch.Link(chain[k - 1], "output", chain[k], "input");
    *head = chain.front();
    return chain.back();
}

void SetHopCounter(benchmark::State& state, int n)
{
    state.counters["ns_per_hop"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * n, benchmark::Counter::kIsRate |
                                                                            benchmark::Counter::kInvert);
}

// (a) One clock-tick pass per iteration, on this thread: the generator emits
// on every tick and each addition runs because its input changed.
void BM_KernelBlockChain_EventDriven(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    EnginePatch patch(state.range(1) != 0);
    IBlock* head = nullptr;
    IBlock* tail = BuildChain(patch, n, true, &head);
    std::uint64_t delivered = 0;
    patch.Listen(tail, "output", [&](IDatatype*, TIME) { ++delivered; });
    if (!patch.Start()) {
        state.SkipWithError("the patch did not start");
        return;
    }
    const std::uint64_t before = delivered;
    for (auto _ : state)
        benchmark::DoNotOptimize(patch.Pass(PASS_CLOCK_TICK));
    if (delivered - before != static_cast<std::uint64_t>(state.iterations()))
        state.SkipWithError("a value did not reach the tail");
    SetHopCounter(state, n);
}
BENCHMARK(BM_KernelBlockChain_EventDriven)
    ->ArgNames({"blocks", "profiled"})
    ->ArgsProduct({{10, 100, 1000, 10000}, {0, 1}});

// (a) An activation request of the generator from this thread per iteration;
// the engine's worker thread runs the request pass, and the iteration ends
// when the tail hands the value on.
void BM_KernelBlockChain_RequestDriven(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    EnginePatch patch(state.range(1) != 0);
    IBlock* head = nullptr;
    IBlock* tail = BuildChain(patch, n, false, &head);
    std::atomic<std::uint64_t> delivered{0};
    patch.Listen(tail, "output", [&](IDatatype*, TIME) { delivered.fetch_add(1, std::memory_order_release); });
    if (!patch.Start() || !delivered.load()) {
        state.SkipWithError("the patch did not start");
        return;
    }
    IBlockActivationRequest* request =
        patch.InfoOf(head).GetOnRequestActivationInfo()->GetActivationRequest();
    for (auto _ : state) {
        const std::uint64_t expected = delivered.load(std::memory_order_acquire) + 1;
        request->RequestActivation();
        while (delivered.load(std::memory_order_acquire) < expected) {
        }
    }
    SetHopCounter(state, n);
}
BENCHMARK(BM_KernelBlockChain_RequestDriven)
    ->ArgNames({"blocks", "profiled"})
    ->ArgsProduct({{10, 100, 1000, 10000}, {0, 1}})
    ->UseRealTime();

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

// Lateness behind the grid point at or before each activation, and the grid
// points left out between activations.
struct GridRecord {
    std::vector<TIME> lateness;
    std::int64_t skipped = 0;
    std::int64_t lastPoint = -1;

    void Note(TIME at)
    {
        const std::int64_t point = at / kPeriod;
        if (lastPoint >= 0 && point > lastPoint + 1)
            skipped += point - lastPoint - 1;
        lastPoint = point;
        lateness.push_back(at - point * kPeriod);
    }
    void Report(benchmark::State& state)
    {
        if (lateness.empty()) {
            state.SkipWithError("no activation");
            return;
        }
        std::sort(lateness.begin(), lateness.end());
        const auto microseconds = [&](double q) {
            const auto at = static_cast<std::size_t>(q * static_cast<double>(lateness.size() - 1));
            return static_cast<double>(lateness[at]) / 10.0;
        };
        state.counters["activations"] = static_cast<double>(lateness.size());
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
            if (record && count < kMeasured / kPeriod)
                record->Note(bang->GetCreationTime());
            count.fetch_add(1, std::memory_order_release);
        });
    }
    void WaitFor(std::int64_t bangs) const
    {
        while (count.load(std::memory_order_acquire) < bangs)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::atomic<std::int64_t> count{0};
};

// (b) The bang generator's activations at 1 kHz, for five seconds.
void BM_PeriodicBangLateness1kHz(benchmark::State& state)
{
    GridRecord record;
    record.lateness.reserve(static_cast<std::size_t>(kMeasured / kPeriod));
    for (auto _ : state) {
        const BusyLoops busy(static_cast<int>(state.range(0)));
        EnginePatch patch(false);
        PeriodicBangs bangs(patch, &record);
        if (!patch.Start()) {
            state.SkipWithError("the patch did not start");
            return;
        }
        bangs.WaitFor(kMeasured / kPeriod);
    }
    record.Report(state);
}
BENCHMARK(BM_PeriodicBangLateness1kHz)->Apply(IdleAndBusy);

// The baseline: one thread that sleeps until each grid point with
// clock_nanosleep (TIMER_ABSTIME, CLOCK_MONOTONIC) and, when it woke late,
// goes on with the next grid point at least half a period away, as the bang
// generator does.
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
    record.lateness.reserve(static_cast<std::size_t>(kMeasured / kPeriod));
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

// The process's CPU time over the wall time of the run, in percent of one core.
template <class Run>
void MeasureCpu(benchmark::State& state, const Run& run)
{
    double cpu = 0, wall = 0;
    for (auto _ : state) {
        const double cpuBefore = CpuSeconds();
        const auto wallBefore = std::chrono::steady_clock::now();
        run();
        cpu += CpuSeconds() - cpuBefore;
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
    }
    state.counters["cpu_percent_of_a_core"] = 100.0 * cpu / wall;
}

// (c) A patch whose bang generator fires every millisecond for five seconds.
void BM_PeriodicBang1kHzCpu(benchmark::State& state)
{
    MeasureCpu(state, [&] {
        EnginePatch patch(false);
        PeriodicBangs bangs(patch);
        if (patch.Start())
            bangs.WaitFor(kMeasured / kPeriod);
    });
}
BENCHMARK(BM_PeriodicBang1kHzCpu)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// (c) The same with a generator that the engine's 1 kHz clock ticks.
void BM_ClockTickGenerator1kHzCpu(benchmark::State& state)
{
    MeasureCpu(state, [&] {
        EnginePatch patch(false, std::to_string(kPeriod).c_str());
        IBlock* head = nullptr;
        IBlock* tail = BuildChain(patch, 1, true, &head);
        std::atomic<std::int64_t> ticks{0};
        patch.Listen(tail, "output", [&](IDatatype*, TIME) { ticks.fetch_add(1, std::memory_order_release); });
        if (patch.Start())
            while (ticks.load(std::memory_order_acquire) < kMeasured / kPeriod)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
    });
}
BENCHMARK(BM_ClockTickGenerator1kHzCpu)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// (c) The baseline: the plain loop on the same grid.
void BM_ClockNanosleep1kHzCpu(benchmark::State& state)
{
    MeasureCpu(state, [] { SleepOnTheGrid(kMeasured, nullptr); });
}
BENCHMARK(BM_ClockNanosleep1kHzCpu)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
