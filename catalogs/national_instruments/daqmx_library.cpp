#include "catalogs/national_instruments/daqmx_library.h"
#include "sdk/simulated_device.h"

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace Qev::national_instruments {

namespace {

constexpr const char* kDriverLibrary = "libnidaqmx.so";
constexpr const char* kSimulatedLibrary = "libqev_nidaq_simulated.so";

template <class F>
bool Bind(const tqc::dynamic_library& library, const char* name, F& function)
{
    function = reinterpret_cast<F>(library.find_proc_address(name));
    return function != nullptr;
}

bool Simulated()
{
    return SimulatedDeviceAsked("QEV_NIDAQ_SIMULATED");
}

struct Loaded {
    tqc::dynamic_library library;
    DaqmxFunctions functions{};
    bool bound = false;
};

Loaded* Load()
{
    auto loaded = std::make_unique<Loaded>();
    const std::string name = Simulated() ? SimulatedLibraryPath() : kDriverLibrary;
    if (name.empty())
        return nullptr;
    try {
        loaded->library.load(name, tqc::dynamic_library::keep_path);
    } catch (const std::exception&) {
        return nullptr;
    }
    DaqmxFunctions& f = loaded->functions;
    const tqc::dynamic_library& l = loaded->library;
    loaded->bound = Bind(l, "DAQmxCreateTask", f.createTask) && Bind(l, "DAQmxStartTask", f.startTask) &&
                    Bind(l, "DAQmxStopTask", f.stopTask) && Bind(l, "DAQmxClearTask", f.clearTask) &&
                    Bind(l, "DAQmxRegisterEveryNSamplesEvent", f.registerEveryNSamplesEvent) &&
                    Bind(l, "DAQmxRegisterDoneEvent", f.registerDoneEvent) &&
                    Bind(l, "DAQmxCreateAIVoltageChan", f.createAIVoltageChan) &&
                    Bind(l, "DAQmxCfgSampClkTiming", f.cfgSampClkTiming) &&
                    Bind(l, "DAQmxReadAnalogF64", f.readAnalogF64) &&
                    Bind(l, "DAQmxGetExtendedErrorInfo", f.getExtendedErrorInfo) &&
                    Bind(l, "DAQmxGetDevProductType", f.getDevProductType) &&
                    Bind(l, "DAQmxGetDevAIMaxSingleChanRate", f.getDevAIMaxSingleChanRate) &&
                    Bind(l, "DAQmxGetDevAIMinRate", f.getDevAIMinRate);
    if (!loaded->bound)
        return nullptr;
    return loaded.release();  // kept for the process: the driver's threads may outlive any block
}

}  // namespace

std::string SimulatedLibraryPath()
{
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&SimulatedLibraryPath), &info) || !info.dli_fname)
        return {};
    const std::filesystem::path folder = std::filesystem::path(info.dli_fname).parent_path();
    for (const std::filesystem::path& candidate :
         {folder / kSimulatedLibrary, folder.parent_path() / kSimulatedLibrary}) {
        std::error_code error;
        if (std::filesystem::is_regular_file(candidate, error))
            return candidate.string();
    }
    return {};
}

const DaqmxFunctions* LoadDaqmx()
{
    static std::mutex lock;
    static Loaded* loaded = nullptr;
    static bool tried = false;
    std::lock_guard<std::mutex> guard(lock);
    if (!tried) {
        tried = true;
        loaded = Load();
    }
    return loaded ? &loaded->functions : nullptr;
}

}  // namespace Qev::national_instruments
