// The time to save and to load a generated patch of 1000 blocks (each with two
// parameters, four inputs and three outputs) joined in a chain of 999 links,
// as text and as a file.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "catalogs/patch_storage_qevx/serializer_support.h"
#include "catalogs/patch_storage_qevx/testing/storage_fixture.h"

namespace storage_bench {

using Qev::counted;
using Qev::CPatchImpl;
using Qev::qevx::testing::StorageTest;

constexpr int kBlocks = 1000;

// The test services with one generated patch.
class GeneratedPatch {
public:
    GeneratedPatch()
    {
        Qev::IBlockOperations* previous = nullptr;
        for (int i = 0; i < kBlocks; ++i) {
            Qev::IBlockOperations* block = test.AddBlock(test.patch.get(), "adder", ("block_" + std::to_string(i)).c_str());
            Qev::qevx::PropertiesOf(block).SetPropertyValueFromText("gui-mdi", "Private.Position",
                                                                   std::to_string(i).c_str());
            if (previous)
                test.patch->Link(Qev::qevx::SignatureOf(previous).GetOutputs()->GetItem("out")->GetPin(),
                                 Qev::qevx::SignatureOf(block).GetInputs()->GetItem("a")->GetPin());
            previous = block;
        }
        char* saved = test.storage->SavePatchToText(test.patch.get(), nullptr);
        text = saved;
        test.storage->FreeTextBuffer(saved);
        path = (std::filesystem::temp_directory_path() / "qev_storage_bench.qevx").string();
        test.storage->SavePatch(test.patch.get(), path.c_str());
    }
    ~GeneratedPatch() { std::filesystem::remove(path); }

    StorageTest test;
    std::string text;
    std::string path;
};

GeneratedPatch& Generated()
{
    static GeneratedPatch generated;
    return generated;
}

void ClearRecords(StorageTest& test)
{
    test.services.inner.events.messages.clear();
    test.services.inner.events.topologyChanges.clear();
    test.services.inner.events.parameterChanges.clear();
    test.services.inner.events.signatureChanges.clear();
}

void BM_SavePatchToText(benchmark::State& state)
{
    GeneratedPatch& generated = Generated();
    for (auto _ : state) {
        char* text = generated.test.storage->SavePatchToText(generated.test.patch.get(), nullptr);
        benchmark::DoNotOptimize(text);
        generated.test.storage->FreeTextBuffer(text);
    }
    state.counters["bytes"] = static_cast<double>(generated.text.size());
}
BENCHMARK(BM_SavePatchToText)->Unit(benchmark::kMillisecond);

void BM_SavePatchToFile(benchmark::State& state)
{
    GeneratedPatch& generated = Generated();
    for (auto _ : state)
        generated.test.storage->SavePatch(generated.test.patch.get(), generated.path.c_str());
}
BENCHMARK(BM_SavePatchToFile)->Unit(benchmark::kMillisecond);

void BM_LoadPatchFromText(benchmark::State& state)
{
    GeneratedPatch& generated = Generated();
    for (auto _ : state) {
        counted<CPatchImpl> patch = generated.test.NewPatch();
        generated.test.storage->LoadPatchFromText(patch.get(), generated.text.c_str(), nullptr);
        benchmark::DoNotOptimize(patch.get());
        state.PauseTiming();
        patch.reset();
        ClearRecords(generated.test);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadPatchFromText)->Unit(benchmark::kMillisecond);

void BM_LoadPatchFromFile(benchmark::State& state)
{
    GeneratedPatch& generated = Generated();
    for (auto _ : state) {
        counted<CPatchImpl> patch = generated.test.NewPatch();
        generated.test.storage->LoadPatch(patch.get(), generated.path.c_str());
        benchmark::DoNotOptimize(patch.get());
        state.PauseTiming();
        patch.reset();
        ClearRecords(generated.test);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadPatchFromFile)->Unit(benchmark::kMillisecond);

}  // namespace storage_bench

BENCHMARK_MAIN();
