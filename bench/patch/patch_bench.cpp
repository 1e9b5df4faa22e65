// Patches of thousands of blocks in the kernel library, as a host has them:
// (a) linking a chain of n kernel blocks (bench/patch/chain_patch.h) head
//     first and tail first, the blocks made beforehand;
// (b) loading the saved chain from its file through the patch storages, as
//     the console host loads a patch, with the heap the loaded patch holds per
//     block and the resident memory that loading takes at its peak (measured
//     in a new process, so that it does not depend on what earlier loads
//     left free).
// A return to quadratic linking or loading shows as a cost per block that
// grows tenfold from 1000 to 10 000 blocks.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>

#include "bench/patch/chain_patch.h"
#include "common/files/programs.h"

namespace {

using namespace Qev;
using bench::LinkOrder;

// The kernel library beside the program with its catalogs, and the chain
// files written once into a folder of the process's own.
class Host {
public:
    Host() : m_loader(DEFAULT_KERNEL_LIBRARY, false)
    {
        m_kernel = m_loader.CreateKernel(false);
        m_kernel->Initialize(nullptr, KERNEL_INIT_OLDER_CATALOG_MODULES | KERNEL_INIT_CATALOG_LIST |
                                          KERNEL_INIT_KEEP_DEVICE_MAP | KERNEL_INIT_NO_REMOTE_SERVER);
        m_builder.emplace(*m_kernel.get());
        m_folder = std::filesystem::temp_directory_path() / ("qev_patch_bench_" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_folder);
    }
    ~Host()
    {
        m_builder.reset();
        m_kernel->Deinitialize();
        m_kernel = {};
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
    IKernel& Kernel() { return *m_kernel.get(); }
    examples::PatchBuilder& Builder() { return *m_builder; }

    // The file of a chain saved by the kernel's default storage.
    const std::string& ChainFile(int blocks, LinkOrder order)
    {
        std::string& path = m_files[{blocks, order}];
        if (path.empty()) {
            path = (m_folder / ("chain_" + std::to_string(blocks) + "_" + bench::LinkOrderName(order) + ".qevx"))
                       .string();
            bench::BuildChain(Builder(), blocks, order)->SavePatch(path.c_str(), "base", "qevx");
        }
        return path;
    }

private:
    CKernelLoader m_loader;
    counted_ref<IKernel> m_kernel;
    std::optional<examples::PatchBuilder> m_builder;
    std::filesystem::path m_folder;
    std::map<std::pair<int, LinkOrder>, std::string> m_files;
};

Host& TheHost()
{
    static Host host;
    return host;
}

LinkOrder OrderOf(const benchmark::State& state)
{
    return state.range(1) == 0 ? LinkOrder::HeadFirst : LinkOrder::TailFirst;
}

// The time per item of every iteration, in seconds (shown with its SI prefix).
void PerItem(benchmark::State& state, const char* name, int items)
{
    state.counters[name] = benchmark::Counter(static_cast<double>(state.iterations()) * items,
                                              benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// (a) The links of a chain whose blocks are made beforehand.
void BM_LinkChain(benchmark::State& state)
{
    Host& host = TheHost();
    const int blocks = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        counted_ref<IPatch> patch(host.Kernel().CreatePatch());
        const std::vector<IBlock*> chain = bench::AddChainBlocks(host.Builder(), *patch.get(), blocks);
        state.ResumeTiming();
        bench::LinkChain(host.Builder(), *patch.get(), chain, OrderOf(state));
        state.PauseTiming();
        if (patch->GetLinks()->GetCount() != blocks - 1)
            state.SkipWithError("a link is missing");
        patch->Clear();
        patch = {};
        state.ResumeTiming();
    }
    PerItem(state, "per_link", blocks - 1);
}

// The heap in use, in bytes (every module's allocations).
double HeapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd);
}

// A field of /proc/self/status in bytes ("VmRSS", "VmHWM").
double StatusBytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    while (std::getline(status, line))
        if (line.rfind(prefix, 0) == 0)
            return std::stod(line.substr(prefix.size())) * 1024.0;
    return 0;
}

// Starts the peak of the resident set afresh.
void ResetPeakResidentSet() { std::ofstream("/proc/self/clear_refs") << "5"; }

counted_ref<IPatch> LoadChain(Host& host, const std::string& path)
{
    counted_ref<IPatch> patch(host.Kernel().CreatePatch());
    // No storage named: the storages are asked which can read the file, as
    // the console host loads a patch.
    patch->LoadPatch(path.c_str(), nullptr, nullptr);
    return patch;
}

// The resident memory that one load of the file takes at its peak, in bytes:
// measured in a new process of this program (see main), which has loaded
// nothing before, so that no memory freed by earlier loads is reused; -1 when
// that process fails.
double PeakResidentOfOneLoad(const std::string& path)
{
    const tqc::ProgramRun run =
        tqc::RunProgramForOutput({std::filesystem::read_symlink("/proc/self/exe").string(), "--measure-one-load", path});
    double peak = -1;
    if (std::sscanf(run.output.c_str(), "peak %lf", &peak) != 1)
        peak = -1;
    return run.status == 0 ? peak : -1;
}

// (b) The chain loaded from its file; beforehand, once, the memory of one load.
void BM_LoadChain(benchmark::State& state)
{
    Host& host = TheHost();
    const int blocks = static_cast<int>(state.range(0));
    const std::string& path = host.ChainFile(blocks, OrderOf(state));
    {
        malloc_trim(0);
        const double heapBefore = HeapInUse();
        counted_ref<IPatch> patch = LoadChain(host, path);
        const double held = HeapInUse() - heapBefore;
        if (patch->GetBlocks()->GetCount() != blocks || patch->GetLinks()->GetCount() != blocks - 1) {
            state.SkipWithError("the chain did not load whole");
            return;
        }
        state.counters["heap_bytes_per_block"] = held / blocks;
        patch->Clear();
    }
    const double peak = PeakResidentOfOneLoad(path);
    if (peak < 0) {
        state.SkipWithError("the process that measures one load failed");
        return;
    }
    state.counters["peak_rss_bytes_per_block_loading"] = peak / blocks;
    for (auto _ : state) {
        counted_ref<IPatch> patch = LoadChain(host, path);
        state.PauseTiming();
        patch->Clear();
        patch = {};
        state.ResumeTiming();
    }
    PerItem(state, "per_block", blocks);
}

void Chains(benchmark::internal::Benchmark* benchmark)
{
    benchmark->ArgNames({"blocks", "tail_first"})
        ->ArgsProduct({{1000, 10000}, {0, 1}})
        ->Unit(benchmark::kMillisecond)
        ->MinTime(0.5);
}
BENCHMARK(BM_LinkChain)->Apply(Chains);
BENCHMARK(BM_LoadChain)->Apply(Chains);

// With --measure-one-load FILE: the kernel, then the file loaded once; prints
// "peak N", the growth of the resident memory's peak over the load in bytes.
int MeasureOneLoad(const std::string& path)
{
    Host& host = TheHost();
    malloc_trim(0);
    const double residentBefore = StatusBytes("VmRSS");
    ResetPeakResidentSet();
    counted_ref<IPatch> patch = LoadChain(host, path);
    const double peak = StatusBytes("VmHWM") - residentBefore;
    if (patch->GetBlocks()->GetCount() == 0)
        return 1;
    std::printf("peak %.0f\n", peak);
    patch->Clear();
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "--measure-one-load")
        return MeasureOneLoad(argv[2]);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
