#include "catalogs/rgbd_depthsense/iisu_middleware.h"

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>

#include "catalogs/rgbd_depthsense/simulated_iisu.h"
#include "common/files/files.h"
#include "sdk/simulated_device.h"

namespace Qev::iisu {

namespace {

// The middleware's library in its folder, as its installer names it.
constexpr const char* kLibrary = "libiisu.so";
// The entry point of an adapter built beside that library, which gives our
// handle over it (none is built here: the library ships no Linux package).
constexpr const char* kAdapterEntry = "QevIisuOpenHandle";

using AdapterEntry = IIisuHandle* (*)(const HandleConfiguration*);

}  // namespace

std::unique_ptr<IIisuHandle> OpenIisuHandle(const HandleConfiguration& configuration, std::string& error)
{
    if (SimulatedDeviceAsked("QEV_RGBD_SIMULATED"))
        return MakeSimulatedHandle();
    if (configuration.folder.empty()) {
        error = "no iisu folder given";
        return nullptr;
    }
    const std::string path = configuration.folder + "/" + kLibrary;
    // A regular file only: a FIFO or a folder of that name is refused, never waited on.
    if (!tqc::CheckRegularFile(path.c_str())) {
        error = tqc::RegularFileFailureText(path);
        return nullptr;
    }
    void* library = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* reason = ::dlerror();
        error = reason ? reason : ("cannot load " + path);
        return nullptr;
    }
    auto entry = reinterpret_cast<AdapterEntry>(::dlsym(library, kAdapterEntry));
    IIisuHandle* handle = entry ? entry(&configuration) : nullptr;
    if (!handle) {
        ::dlclose(library);
        error = path + " has no adapter for this system";
        return nullptr;
    }
    // The library stays mapped for the process: its threads may outlive us.
    return std::unique_ptr<IIisuHandle>(handle);
}

}  // namespace Qev::iisu
