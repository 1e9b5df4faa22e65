// The FreeFrame effect host, made by the kernel library from the module and
// driven through its Execute (what a patch pays per frame), beside the bare
// plug-in call on a frame of the same size, in the same run:
//   freeframe/invert/host:  FreeFrame10Effect_invert on a 640 x 480 BGR image,
//                           in place (the image's rows are the frame's);
//   freeframe/invert/plugin: plugMain(FF_PROCESSFRAME) of the same test
//                           plug-in on a 640 x 480 x 3 buffer.
// Before timing, the host's output is compared with the inverse of its input:
// a case that differs is skipped with an error.
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "catalogs/freeframe/plugin_interface.h"
#include "catalogs/freeframe/testing/plugin_folders.h"
#include "qev/IImage.h"
#include "qev/IImageInitInfo.h"
#include "sdk/testing/catalog_kernel.h"
#include "sdk/testing/image_info.h"

namespace freeframe_bench {

using namespace Qev;
using namespace Qev::freeframe;
using namespace Qev::testing;

constexpr std::int32_t kWidth = 640;
constexpr std::int32_t kHeight = 480;
constexpr std::size_t kFrameBytes = std::size_t{kWidth} * kHeight * 3;

// The plug-in folder the settings store names, made before the kernel builds
// the catalog; the plug-ins write no call log here.
freeframe::testing::PluginFolders& Folders()
{
    static freeframe::testing::PluginFolders* folders = [] {
        auto* made = new freeframe::testing::PluginFolders();
        made->Plugin("invert", "plugins/invert.so");
        made->WriteSettings(made->Folder("plugins"));
        ::unsetenv("QEV_FREEFRAME_TEST_LOG");
        return made;
    }();
    return *folders;
}

void FillFrame(std::uint8_t* bytes, std::size_t size)
{
    std::uint32_t state = 12345;
    for (std::size_t i = 0; i < size; ++i) {
        state = state * 1664525u + 1013904223u;
        bytes[i] = static_cast<std::uint8_t>(state >> 24);
    }
}

void Count(benchmark::State& state) { state.SetItemsProcessed(state.iterations() * kWidth * kHeight); }

void HostBench(benchmark::State& state)
{
    Folders();
    DrivenBlock block("FreeFrame10Effect_invert", "FreeFrame");
    auto& image = dynamic_cast<IImage&>(*block.Feed("input1", "image", "base"));
    image.Init(ImageInfo(COLOR_MODEL_BGR, PIXEL_MODEL_8U, kWidth, kHeight).get());
    auto* pixels = static_cast<std::uint8_t*>(image.GetBuffer());
    FillFrame(pixels, kFrameBytes);
    const std::vector<std::uint8_t> before(pixels, pixels + kFrameBytes);
    if (image.GetStep() != kWidth * 3 || !block.Start() || !block.Execute()) {
        state.SkipWithError("the host did not run");
        return;
    }
    for (std::size_t i = 0; i < kFrameBytes; ++i)
        if (pixels[i] != 255 - before[i]) {
            state.SkipWithError("the host's output is not the inverse of its input");
            return;
        }
    for (auto _ : state)
        block.Execute();
    Count(state);
}

void PluginBench(benchmark::State& state)
{
    const std::string path = Folders().Root() + "/plugins/invert.so";
    void* library = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    auto plugMain = library ? reinterpret_cast<PlugMainFunction>(::dlsym(library, kPlugMainExport)) : nullptr;
    if (!plugMain) {
        state.SkipWithError("no plugMain");
        return;
    }
    plugMain(FF_INITIALISE, 0, 0);
    VideoInfoStruct video{kWidth, kHeight, FF_DEPTH_24, FF_ORIENTATION_TL};
    const std::uintptr_t instance = plugMain(FF_INSTANTIATE, reinterpret_cast<std::uintptr_t>(&video), 0);
    std::vector<std::uint8_t> frame(kFrameBytes);
    FillFrame(frame.data(), frame.size());
    for (auto _ : state) {
        plugMain(FF_PROCESSFRAME, reinterpret_cast<std::uintptr_t>(frame.data()), instance);
        benchmark::DoNotOptimize(frame.data());
    }
    plugMain(FF_DEINSTANTIATE, 0, instance);
    plugMain(FF_DEINITIALISE, 0, 0);
    ::dlclose(library);
    Count(state);
}

BENCHMARK(HostBench)->Name("freeframe/invert/host")->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(PluginBench)->Name("freeframe/invert/plugin")->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace freeframe_bench
BENCHMARK_MAIN();
