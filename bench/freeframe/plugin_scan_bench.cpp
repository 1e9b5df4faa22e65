// What discovery costs for a folder of 20 FreeFrame plug-ins: each asked in
// this process (the baseline: how the catalog asked before, and what no
// crash of a plug-in would survive), each asked in a scanner process of its
// own (a start with a cold cache), and every answer taken from the cache (a
// start with a warm one).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "catalogs/freeframe/plugin_discovery.h"
#include "common/files/test_folder.h"
#include "sdk/plugin_scan.h"

namespace {

namespace fs = std::filesystem;
constexpr int kPlugins = 20;

struct Folder {
    Folder()
    {
        for (int i = 0; i < kPlugins; ++i) {
            const std::string path = folder / ("effect" + std::to_string(i) + ".so");
            fs::copy_file(std::string(QEV_FREEFRAME_TEST_PLUGINS) + "/invert.so", path);
            requests.push_back({path, ""});
        }
        setup.catalogID = "FreeFrame";
        setup.cacheFolder = folder.Path();
        setup.probeModule = QEV_FREEFRAME_MODULE;
        setup.probeName = Qev::freeframe::kProbeName;
        setup.scanner = QEV_PLUGIN_SCANNER;
    }
    void DropCache() const { fs::remove(folder / "FreeFrame.plugin_cache"); }

    tqc::testing::TestFolder folder;
    std::vector<Qev::PluginProbeRequest> requests;
    Qev::PluginScanSetup setup;
};

Folder& Plugins()
{
    static Folder folder;
    return folder;
}

void BM_DiscoveryInThisProcess(benchmark::State& state)
{
    const Qev::PluginProber prober = Qev::InProcessPluginProber(&Qev::freeframe::AnswerPluginProbe);
    for (auto _ : state)
        benchmark::DoNotOptimize(prober(Plugins().requests));
}
BENCHMARK(BM_DiscoveryInThisProcess)->Unit(benchmark::kMillisecond);

void BM_DiscoveryThroughTheScannerColdCache(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        Plugins().DropCache();
        state.ResumeTiming();
        benchmark::DoNotOptimize(Qev::ScanPlugins(Plugins().setup, Plugins().requests));
    }
}
BENCHMARK(BM_DiscoveryThroughTheScannerColdCache)->Unit(benchmark::kMillisecond);

void BM_DiscoveryFromAWarmCache(benchmark::State& state)
{
    Qev::ScanPlugins(Plugins().setup, Plugins().requests);
    for (auto _ : state)
        benchmark::DoNotOptimize(Qev::ScanPlugins(Plugins().setup, Plugins().requests));
}
BENCHMARK(BM_DiscoveryFromAWarmCache)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
