// The time to save and to load a generated patch of 1000 blocks (each with two
// parameters, four inputs and three outputs) joined in a chain of 999 links,
// as text and as a file; and the time to make a storage through the loaded
// catalog module, as the kernel makes it, beside making it directly.
#include <benchmark/benchmark.h>

#include <dlfcn.h>

#include <filesystem>
#include <string>

#include "catalogs/patch_storage_qevx/patch_storage_qevx_impl.h"
#include "catalogs/patch_storage_qevx/serializer_support.h"
#include "catalogs/patch_storage_qevx/testing/storage_fixture.h"
#include "qev/CatalogModuleExports.h"
#include "qev/IDllSignature.h"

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

// The module loaded once, with the services its storages are made for.
struct LoadedModule {
    LoadedModule() : handle(::dlopen(QEVX_MODULE_PATH, RTLD_NOW | RTLD_LOCAL))
    {
        if (!handle)
            return;
        const auto signatureOf =
            reinterpret_cast<Qev::QevUserDll_GetDllSignature_t>(::dlsym(handle, "QevUserDll_GetDllSignature"));
        signature = signatureOf ? signatureOf(1033) : nullptr;
        context.instanceID = services.NewInstanceID();
        context.objectClass = &services.storageClass;
        context.kernelServices = &services;
    }
    void* handle;
    Qev::IDllSignature* signature = nullptr;
    Qev::qevx::testing::StorageServices services;
    Qev::OBJECT_CREATIONCTX context;
};

LoadedModule& Module()
{
    static LoadedModule module;
    return module;
}

// The baseline: the storage object made by its constructor.
void BM_StorageMadeDirectly(benchmark::State& state)
{
    LoadedModule& module = Module();
    for (auto _ : state) {
        counted<Qev::IPatchStorage> storage(
            new Qev::qevx::CPatchStorageQevxImpl(&module.context, [](Qev::IPatch*) { return std::string(); }));
        benchmark::DoNotOptimize(storage.get());
    }
}
BENCHMARK(BM_StorageMadeDirectly)->ThreadRange(1, 4);

// Through the module's signature, as the kernel makes every object of a
// catalog module: the class looked up, the implementation part called.
void BM_StorageMadeThroughTheModule(benchmark::State& state)
{
    LoadedModule& module = Module();
    if (!module.signature) {
        state.SkipWithError("the module is not loaded");
        return;
    }
    for (auto _ : state) {
        counted<Qev::IPatchStorage> storage(module.signature->CreatePatchStorage("qevx", &module.context));
        benchmark::DoNotOptimize(storage.get());
    }
}
BENCHMARK(BM_StorageMadeThroughTheModule)->ThreadRange(1, 4);

}  // namespace storage_bench

BENCHMARK_MAIN();
