// A module that no kernel takes as a catalog module but that registers itself:
// its entry points write the call and the working folder to the file named by
// QEV_SELF_REGISTRATION_LOG and succeed.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>

namespace {

std::int32_t Record(const char* call)
{
    const char* file = std::getenv("QEV_SELF_REGISTRATION_LOG");
    if (file == nullptr || *file == '\0')
        return -1;
    char folder[4096] = {};
    if (::getcwd(folder, sizeof folder) == nullptr)
        return -1;
    std::ofstream(file, std::ios::app) << call << " in " << folder << "\n";
    return 0;
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) std::int32_t DllRegisterServer() { return Record("register"); }
__attribute__((visibility("default"))) std::int32_t DllUnregisterServer() { return Record("unregister"); }
}
