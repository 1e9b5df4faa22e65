// A catalog made from the build's own description cache of the base catalog
// (the largest, which holds the patch storage), as a start makes it and as a
// patch load then asks it for its patch storages: from the cache with its
// index, read part by part, beside the same cache without the index, read
// whole (the baseline: what a kernel that writes no index does at every
// start). The cache is copied into a folder of its own, beside links to the
// modules it names. Run after the build has registered its modules.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <benchmark/benchmark.h>

#include "common/files/xml_settings.h"
#include "kernel/catalogs/catalog_loading.h"
#include "kernel/objects/test_fixtures/fake_kernel_services.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kCatalogID = "base";
constexpr const char* kCache = "base_c.qevc";

class CacheFolder {
public:
    CacheFolder() : m_folder(fs::temp_directory_path() / ("qev_catalog_cache_bench_" + std::to_string(::getpid())))
    {
        const fs::path catalogs = fs::path(QEV_BENCH_KERNEL_FOLDER) / Qev::CATALOGS_FOLDER;
        fs::create_directories(m_folder);
        for (const fs::directory_entry& entry : fs::directory_iterator(catalogs))
            if (entry.path().extension() == ".so")
                fs::create_symlink(entry.path(), m_folder / entry.path().filename());
        std::ifstream in(catalogs / kCache, std::ios::binary);
        m_indexed.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        std::string whole = m_indexed;
        if (const std::size_t start = whole.find("<!--QevCacheIndex "); start != std::string::npos)
            whole.erase(start, whole.find("-->", start) + 4 - start);
        std::ofstream(m_folder / "indexed.qevc", std::ios::binary) << m_indexed;
        std::ofstream(m_folder / "whole.qevc", std::ios::binary) << whole;
    }
    ~CacheFolder()
    {
        std::error_code ignored;
        fs::remove_all(m_folder, ignored);
    }

    bool Ready() const { return m_indexed.find("<!--QevCacheIndex ") != std::string::npos; }
    std::string Path() const { return m_folder.string(); }

private:
    fs::path m_folder;
    std::string m_indexed;
};

CacheFolder& Folder()
{
    static CacheFolder folder;
    return folder;
}

// Makes the catalog from the file and asks it what `ask` asks, each iteration.
template <class Ask>
void Run(benchmark::State& state, const char* file, Ask&& ask)
{
    tqc::XmlInitialize();
    if (!Folder().Ready()) {
        state.SkipWithError("the build's base catalog cache with its index is missing");
        return;
    }
    Qev::testing::FakeKernelServices services;
    Qev::CatalogKernel kernel;
    kernel.services = &services;
    for (auto _ : state) {
        Qev::counted_ref<Qev::CUserCatalogImpl> catalog(
            new Qev::CUserCatalogImpl(kernel, kCatalogID, Folder().Path(), file));
        ask(*catalog.get());
        benchmark::DoNotOptimize(catalog.get());
    }
}

auto Nothing = [](Qev::CUserCatalogImpl&) {};
auto Storages = [](Qev::CUserCatalogImpl& c) { benchmark::DoNotOptimize(c.GetPatchStorageClasses()->GetCount()); };
auto Everything = [](Qev::CUserCatalogImpl& c) {
    benchmark::DoNotOptimize(c.GetBlockClasses()->GetCount());
    benchmark::DoNotOptimize(c.GetDatatypeClasses()->GetCount());
    benchmark::DoNotOptimize(c.GetPatchStorageClasses()->GetCount());
    benchmark::DoNotOptimize(c.GetLibrary());
    benchmark::DoNotOptimize(c.GetName());
};

void BM_WholeRead_Start(benchmark::State& state) { Run(state, "whole.qevc", Nothing); }
void BM_Indexed_Start(benchmark::State& state) { Run(state, "indexed.qevc", Nothing); }
void BM_WholeRead_PatchStorages(benchmark::State& state) { Run(state, "whole.qevc", Storages); }
void BM_Indexed_PatchStorages(benchmark::State& state) { Run(state, "indexed.qevc", Storages); }
void BM_WholeRead_Everything(benchmark::State& state) { Run(state, "whole.qevc", Everything); }
void BM_Indexed_Everything(benchmark::State& state) { Run(state, "indexed.qevc", Everything); }
BENCHMARK(BM_WholeRead_Start)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Indexed_Start)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholeRead_PatchStorages)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Indexed_PatchStorages)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholeRead_Everything)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Indexed_Everything)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
