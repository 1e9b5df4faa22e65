#pragma once
// The data-acquisition driver library as the USB-6210 block calls it: the
// thirteen functions, bound by name when the block first checks for the
// driver (the module itself loads without it). The library is
// "libnidaqmx.so" in the library search path; with QEV_NIDAQ_SIMULATED=1 it
// is the simulated device library built with this module
// ("libqev_nidaq_simulated.so", found beside the module or in the folder
// above it), which exports the same functions.
#include <cstdint>
#include <memory>
#include <mutex>

#include "common/system/dynamic_library.h"

namespace Qev::national_instruments {

using TaskHandle = void*;
using EveryNSamplesCallback = std::int32_t (*)(TaskHandle task, std::int32_t eventType, std::uint32_t samples,
                                               void* data);
using DoneCallback = std::int32_t (*)(TaskHandle task, std::int32_t status, void* data);

// The constants the block passes.
inline constexpr const char* kDevice = "Dev1";
inline constexpr const char* kChannelFormat = "Dev1/ai%d";
inline constexpr const char* kTaskName = "Qevra reader";
inline constexpr std::int32_t kVolts = 10348;
inline constexpr std::int32_t kRising = 10280;
inline constexpr std::int32_t kContinuousSamples = 10123;
inline constexpr std::int32_t kAcquiredIntoBuffer = 1;
inline constexpr std::int32_t kGroupByChannel = 0;
inline constexpr std::int32_t kAllAvailable = -1;
inline constexpr double kReadTimeout = 10.0;
inline constexpr std::int32_t kDifferential = 10106;
inline constexpr std::int32_t kReferencedSingleEnded = 10083;
inline constexpr std::int32_t kNonReferencedSingleEnded = 10078;

struct DaqmxFunctions {
    std::int32_t (*createTask)(const char* name, TaskHandle* task);
    std::int32_t (*startTask)(TaskHandle task);
    std::int32_t (*stopTask)(TaskHandle task);
    std::int32_t (*clearTask)(TaskHandle task);
    std::int32_t (*registerEveryNSamplesEvent)(TaskHandle task, std::int32_t eventType, std::uint32_t samples,
                                               std::uint32_t options, EveryNSamplesCallback callback, void* data);
    std::int32_t (*registerDoneEvent)(TaskHandle task, std::uint32_t options, DoneCallback callback, void* data);
    std::int32_t (*createAIVoltageChan)(TaskHandle task, const char* physical, const char* name,
                                        std::int32_t terminal, double minimum, double maximum, std::int32_t units,
                                        const char* customScale);
    std::int32_t (*cfgSampClkTiming)(TaskHandle task, const char* source, double rate, std::int32_t edge,
                                     std::int32_t mode, std::uint64_t samples);
    std::int32_t (*readAnalogF64)(TaskHandle task, std::int32_t samples, double timeout, std::uint32_t fillMode,
                                  double* data, std::uint32_t size, std::int32_t* read, std::uint32_t* reserved);
    std::int32_t (*getExtendedErrorInfo)(char* text, std::uint32_t size);
    std::int32_t (*getDevProductType)(const char* device, char* text, std::uint32_t size);
    std::int32_t (*getDevAIMaxSingleChanRate)(const char* device, double* rate);
    std::int32_t (*getDevAIMinRate)(const char* device, double* rate);
};

// The functions of the library, loaded on the first call of the process;
// null when the library (or one of its functions) is not there. The library
// stays loaded for the process.
const DaqmxFunctions* LoadDaqmx();

// The file the simulated device library is loaded from (empty when none was
// found beside the module).
std::string SimulatedLibraryPath();

}  // namespace Qev::national_instruments
