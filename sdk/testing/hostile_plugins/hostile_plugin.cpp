// A plug-in library of the tests that does a host harm, built once for each
// way (HOSTILE_MODE), with the entries of every kind of plug-in the catalogs
// list: "plugMain" (FreeFrame), "main" and "VSTPluginMain" (VST 2) and
// "DllGetClassObject" (the previous generation's components).
//   1 every entry dereferences a null address
//   2 its constructor aborts as the library loads
//   3 every entry never returns
//   4 every entry answers a bogus address (a record, an effect, a factory)
//   5 its constructor dereferences a null address as the library loads
// Before any harm, each load appends "<file name> <process id>" to the file
// that QEV_HOSTILE_PLUGIN_LOG names (when set), so that a test sees which
// process loaded it, and whether it was loaded at all.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "sdk/testing/plugin_harm.h"

#ifndef HOSTILE_MODE
#define HOSTILE_MODE 1
#endif

#define HOSTILE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Far below any mapping.
constexpr std::uintptr_t kBogusAddress = 0x10;

[[noreturn, maybe_unused]] void Crash()
{
    Qev::testing::WriteNull();
    std::abort();
}

[[noreturn, maybe_unused]] void Hang()
{
    for (;;)
        ::sleep(1);
}

std::uintptr_t Harm()
{
#if HOSTILE_MODE == 1
    Crash();
#elif HOSTILE_MODE == 3
    Hang();
#else
    return kBogusAddress;
#endif
}

// First of the library's constructors.
__attribute__((constructor(101))) void LogLoad()
{
    const char* log = std::getenv("QEV_HOSTILE_PLUGIN_LOG");
    Dl_info info{};
    if (!log || !::dladdr(reinterpret_cast<void*>(&LogLoad), &info) || !info.dli_fname)
        return;
    const char* slash = std::strrchr(info.dli_fname, '/');
    const std::string line = std::string(slash ? slash + 1 : info.dli_fname) + " " + std::to_string(::getpid()) + "\n";
    const int fd = ::open(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    [[maybe_unused]] const ssize_t written = ::write(fd, line.data(), line.size());
    ::close(fd);
}

#if HOSTILE_MODE == 2
__attribute__((constructor(102))) void AbortOnLoad() { std::abort(); }
#elif HOSTILE_MODE == 5
__attribute__((constructor(102))) void CrashOnLoad() { Crash(); }
#endif

}  // namespace

HOSTILE_EXPORT std::uintptr_t plugMain(std::uint32_t, std::uintptr_t, std::uintptr_t) { return Harm(); }

// Named through the assembler, as plug-ins do, since it is no program's main.
HOSTILE_EXPORT void* hostile_main(void*) __asm__("main");
HOSTILE_EXPORT void* hostile_main(void*) { return reinterpret_cast<void*>(Harm()); }
HOSTILE_EXPORT void* VSTPluginMain(void*) { return reinterpret_cast<void*>(Harm()); }

HOSTILE_EXPORT std::int32_t DllGetClassObject(const void*, const void*, void** object)
{
    const std::uintptr_t answer = Harm();
    if (object)
        *object = reinterpret_cast<void*>(answer);
    return 0;
}
