#include "catalogs/rgbd_openni2/thread_checks.h"

#include <pthread.h>
#include <signal.h>

#include <functional>
#include <string_view>

#include "common/system/library_import.h"

namespace Qev::openni2 {

namespace {

constexpr const char* kGuardedSymbol = "pthread_kill";

int AnswerWithoutReading(pthread_t thread, int signal)
{
    if (signal == 0)
        return 0;
    return ::pthread_kill(thread, signal);
}

// The OpenNI 2 library and the drivers it loads from its folder.
bool IsOpenNIObject(std::string_view name)
{
    const std::size_t slash = name.rfind('/');
    const std::string_view file = slash == std::string_view::npos ? name : name.substr(slash + 1);
    return file.starts_with("libOpenNI2.so") || name.find("/OpenNI2/Drivers/") != std::string_view::npos;
}

bool NamedAs(std::string_view name, std::string_view wanted)
{
    return name == wanted || (name.size() > wanted.size() && name.ends_with(wanted) &&
                              name[name.size() - wanted.size() - 1] == '/');
}

struct Pass {
    int bound = 0;  // slots written, or slots found bound to the guard
    int other = 0;  // slots of the symbol bound elsewhere
};

Pass Visit(const std::function<bool(std::string_view)>& which, bool bind)
{
    Pass pass;
    void* const guard = reinterpret_cast<void*>(&AnswerWithoutReading);
    for (const LibraryImport& import : LibraryImport::FindAll(which, kGuardedSymbol)) {
        if (import.Get() == guard || (bind && import.Set(guard)))
            ++pass.bound;
        else
            ++pass.other;
    }
    return pass;
}

}  // namespace

int GuardThreadChecks() { return Visit(&IsOpenNIObject, true).bound; }

bool ThreadChecksGuarded(const char* objectName)
{
    const std::string_view wanted = objectName ? objectName : "";
    const Pass pass = Visit([wanted](std::string_view name) { return NamedAs(name, wanted); }, false);
    return pass.bound > 0 && pass.other == 0;
}

}  // namespace Qev::openni2
