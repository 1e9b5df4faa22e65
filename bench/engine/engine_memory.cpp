// The memory of a running patch, step by step, as a host runs it: the kernel
// library loaded through the kernel loader with its profiler, a patch file
// loaded, then an engine of the kernel initialised, checked and started on
// its 1 kHz clock. After each step, the heap in use, the free heap between
// what is in use (holes) and the resident set, in bytes, and the heap's
// allocations still made; a row per step.
//
// Usage: qev_engine_memory <patch file>
#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "qev/IEngine.h"
#include "qev/IException.h"
#include "qev/IKernel.h"
#include "qev/IPatch.h"
#include "hosts/loader/kernel_loader.h"

namespace {

using namespace Qev;

long ResidentBytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6)) * 1024;
    return 0;
}

void Row(const char* step)
{
    const struct mallinfo2 info = mallinfo2();
    std::printf("%-12s heap_in_use=%zu heap_free=%zu resident=%ld\n", step, info.uordblks + info.hblkhd,
                info.fordblks, ResidentBytes());
}

int Run(const CKernelLoader& loader, const std::string& path)
{
    counted_ref<IKernel> kernel = loader.CreateKernel(false);
    kernel->Initialize(nullptr, KERNEL_INIT_OLDER_CATALOG_MODULES | KERNEL_INIT_CATALOG_LIST |
                                    KERNEL_INIT_KEEP_DEVICE_MAP | KERNEL_INIT_NO_REMOTE_SERVER);
    kernel->GetKernelServices()->SetPropertyTime("kernel", "clock_period", 10000);
    Row("kernel");
    {
        counted_ref<IPatch> patch(kernel->CreatePatch());
        patch->LoadPatch(path.c_str(), nullptr, nullptr);
        Row("loaded");
        counted_ref<IEngine> engine(kernel->CreateEngine());
        const bool initialized = engine->Initialize(patch.get(), nullptr, RUN_LEVEL_PRODUCTION, 0);
        Row("initialized");
        const bool checked = initialized && engine->Check();
        Row("checked");
        const bool started = checked && engine->Start();
        std::this_thread::sleep_for(std::chrono::seconds(2));
        Row("running");
        if (!started) {
            std::fprintf(stderr, "the patch did not start\n");
            return 1;
        }
        engine->Stop();
        engine->Deinitialize();
        engine = {};
        patch->Clear();
    }
    kernel->Deinitialize();
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "Usage: %s <patch file>\n", argv[0]);
        return 2;
    }
    // The kernel resolves a relative patch name against its own folder; the
    // name given is one of the working folder.
    std::error_code error;
    const std::string path = std::filesystem::absolute(argv[1], error).string();
    if (error) {
        std::fprintf(stderr, "%s: %s\n", argv[1], error.message().c_str());
        return 2;
    }
    // Caught while the kernel library that threw is still loaded.
    CKernelLoader loader(DEFAULT_KERNEL_LIBRARY, false);
    try {
        return Run(loader, path);
    } catch (const IException& e) {
        std::string text = e.GetDescription();
        while (!text.empty() && text.back() == '\n')
            text.pop_back();
        std::fprintf(stderr, "%s: %s\n", path.c_str(), text.c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), e.what());
    }
    return 1;
}
