// The engine as a host runs it: the kernel library loaded through the kernel
// loader, a kernel initialised with its profiler (on, as every kernel has it),
// chains of an int generator and int additions (bench/patch/chain_patch.h)
// made through the kernel's services and run by the kernel's engine:
// (a) one clock-tick pass per iteration on the benchmark's thread, as a
//     subpatch block runs its inner patch: the cost of an activation, beside
//     no thread hand-off;
// (b) one activation request of the generator per iteration from the
//     benchmark's thread; the engine's worker thread runs the request pass and
//     the iteration ends when the tail's output has the pass's stamp;
// (c) the engine's own clock ticking at 1 kHz for three seconds: the passes
//     per second (as the profiler counts them) and the process's CPU per
//     activation.
// per_activation is the wall time per block activation (a, b),
// cpu_ns_per_activation the process's CPU time per activation (c).
#include <benchmark/benchmark.h>

#include <time.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench/patch/chain_patch.h"
#include "kernel/patch/pass_kinds.h"
#include "qev/IBlockSchedulingInfo.h"
#include "qev/IEngine.h"
#include "qev/IEngineNesting.h"
#include "qev/IProfiler.h"

namespace {

using namespace Qev;

constexpr TIME kMillisecond = 10000;

// The kernel library beside the program, with its catalogs, as a host loads it.
class Host {
public:
    Host() : m_loader(DEFAULT_KERNEL_LIBRARY, false)
    {
        m_kernel = m_loader.CreateKernel(false);
        m_kernel->Initialize(nullptr, KERNEL_INIT_OLDER_CATALOG_MODULES | KERNEL_INIT_CATALOG_LIST |
                                          KERNEL_INIT_KEEP_DEVICE_MAP | KERNEL_INIT_NO_REMOTE_SERVER);
        m_builder.emplace(*m_kernel.get());
    }
    ~Host()
    {
        m_builder.reset();
        m_kernel->Deinitialize();
        m_kernel = {};
    }
    IKernel& Kernel() { return *m_kernel.get(); }
    examples::PatchBuilder& Builder() { return *m_builder; }
    // The period of the clock that the kernel's engines make (0: no ticks).
    void SetClockPeriod(TIME period) { m_kernel->GetKernelServices()->SetPropertyTime("kernel", "clock_period", period); }
    bool Profiled() { return m_kernel->GetKernelServices()->GetKernelProfiler() != nullptr; }

private:
    CKernelLoader m_loader;
    counted_ref<IKernel> m_kernel;
    std::optional<examples::PatchBuilder> m_builder;
};

Host& TheHost()
{
    static Host host;
    return host;
}

// A chain of n blocks whose generator emits on every clock tick, run by an
// engine of the kernel from construction to destruction.
class RunningChain {
public:
    RunningChain(Host& host, int n, TIME clockPeriod) : m_patch(host.Kernel().CreatePatch())
    {
        examples::PatchBuilder& b = host.Builder();
        std::vector<IBlock*> chain = bench::AddChainBlocks(b, *m_patch.get(), n);
        b.SetBool(*m_patch.get(), chain.front(), "continuous_output", true);
        bench::LinkChain(b, *m_patch.get(), chain, bench::LinkOrder::HeadFirst);
        m_head = chain.front();
        m_tail = chain.back();
        host.SetClockPeriod(clockPeriod);
        m_engine = counted_ref<IEngine>(host.Kernel().CreateEngine());
        m_started = m_engine->Initialize(m_patch.get(), nullptr, RUN_LEVEL_PRODUCTION, 0) && m_engine->Check() &&
                    m_engine->Start();
    }
    ~RunningChain()
    {
        if (m_engine) {
            m_engine->Stop();
            m_engine->Deinitialize();
        }
        m_engine = {};
        m_patch->Clear();
    }
    bool Started() const { return m_started; }
    IEngine& Engine() { return *m_engine.get(); }
    IBlock* Head() const { return m_head; }
    IPatch* Patch() const { return m_patch.get(); }
    // The stamp of the tail's output: the time of the last pass that reached it.
    TIME TailStamp() const
    {
        auto& block = dynamic_cast<IBlockOperations&>(*m_tail);
        return dynamic_cast<IBlockSignatureOperations&>(*block.GetSignature())
            .GetOutputs()
            ->GetItem("output")
            ->GetDatatype()
            ->GetCreationTime();
    }

private:
    counted_ref<IPatch> m_patch;
    counted_ref<IEngine> m_engine;
    IBlock* m_head = nullptr;
    IBlock* m_tail = nullptr;
    bool m_started = false;
};

void Report(benchmark::State& state, double perActivation, const char* name)
{
    state.counters[name] = perActivation;
    state.counters["profiler"] = TheHost().Profiled() ? 1 : 0;
}

void WallPerActivation(benchmark::State& state, int n)
{
    state.counters["per_activation"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * n, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["profiler"] = TheHost().Profiled() ? 1 : 0;
}

// (a) A clock-tick pass on this thread per iteration; the engine's clock does
// not tick.
void BM_KernelChain_PassOnCallingThread(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    RunningChain chain(TheHost(), n, 0);
    auto* nesting = dynamic_cast<IEngineNesting*>(&chain.Engine());
    if (!chain.Started() || !nesting) {
        state.SkipWithError("the patch did not start");
        return;
    }
    TIME stamp = chain.TailStamp();
    std::int64_t reached = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(nesting->RunPass(PASS_CLOCK_TICK));
        const TIME now = chain.TailStamp();
        reached += now != stamp ? 1 : 0;
        stamp = now;
    }
    // Two passes within one tick of the clock (100 ns) carry the same stamp:
    // only a tail that never changed is a failure.
    if (state.iterations() > 1 && reached == 0)
        state.SkipWithError("no value reached the tail");
    WallPerActivation(state, n);
}
BENCHMARK(BM_KernelChain_PassOnCallingThread)->ArgName("blocks")->Arg(10)->Arg(100)->Arg(1000)->Arg(10000);

// (b) An activation request of the generator per iteration; the worker thread
// runs the pass.
void BM_KernelChain_RequestPassOnWorker(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    RunningChain chain(TheHost(), n, 0);
    IBlockActivationRequest* request =
        chain.Started() ? dynamic_cast<IBlockOperations&>(*chain.Head()).GetSchedulingInfo()->GetOnRequestActivationInfo()->GetActivationRequest()
                        : nullptr;
    if (!request) {
        state.SkipWithError("the patch did not start");
        return;
    }
    for (auto _ : state) {
        const TIME before = chain.TailStamp();
        request->RequestActivation();
        while (chain.TailStamp() == before) {
        }
    }
    WallPerActivation(state, n);
}
BENCHMARK(BM_KernelChain_RequestPassOnWorker)
    ->ArgName("blocks")
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->UseRealTime();

double ProcessCpuSeconds()
{
    timespec cpu{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
    return static_cast<double>(cpu.tv_sec) + static_cast<double>(cpu.tv_nsec) / 1e9;
}

// The passes of the patch's engine in which a block executed, as the kernel's
// profiler counts them ("object::execute" of the patch, "profiler::all").
class PassCount {
public:
    PassCount(Host& host, IPatch* patch)
    {
        IProfiler* profiler = host.Kernel().GetKernelServices()->GetKernelProfiler();
        IObjectClass* all = profiler ? profiler->GetProfilingInfoClass("profiler::all") : nullptr;
        IProfilingInfo* info = all ? profiler->FindProfilingInfo(patch, all, "object::execute") : nullptr;
        m_statistics = info ? info->GetStatistics() : nullptr;
    }
    explicit operator bool() const { return m_statistics != nullptr; }
    std::int64_t Get() const { return m_statistics->GetCount(); }

private:
    IProfilingStatistics* m_statistics = nullptr;
};

// (c) The engine's clock at 1 kHz for three seconds, this thread asleep.
void BM_KernelChain_ClockTicks1kHz(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    double cpu = 0, wall = 0;
    std::int64_t passes = 0;
    for (auto _ : state) {
        RunningChain chain(TheHost(), n, kMillisecond);
        const PassCount count(TheHost(), chain.Patch());
        if (!chain.Started() || !count) {
            state.SkipWithError("the patch did not start, or its passes are not counted");
            return;
        }
        // The first passes warm the caches.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const double cpuBefore = ProcessCpuSeconds();
        const auto wallBefore = std::chrono::steady_clock::now();
        const std::int64_t passesBefore = count.Get();
        const TIME stampBefore = chain.TailStamp();
        std::this_thread::sleep_for(std::chrono::seconds(3));
        passes += count.Get() - passesBefore;
        cpu += ProcessCpuSeconds() - cpuBefore;
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
        if (chain.TailStamp() == stampBefore)
            state.SkipWithError("no pass reached the tail");
    }
    state.counters["passes_per_second"] = static_cast<double>(passes) / wall;
    state.counters["cpu_percent_of_a_core"] = 100.0 * cpu / wall;
    Report(state, passes ? cpu * 1e9 / (static_cast<double>(passes) * n) : 0, "cpu_ns_per_activation");
}
BENCHMARK(BM_KernelChain_ClockTicks1kHz)
    ->ArgName("blocks")
    ->Arg(1000)
    ->Arg(10000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
