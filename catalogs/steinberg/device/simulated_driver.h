#pragma once
// The simulated loopback driver ("simulated:loopback"), listed when
// QEV_ASIO_SIMULATED=1: what each output channel played comes back on the
// input channel of the same number one buffer later. Its channels, groups,
// sample types, buffer sizes, rate and latencies are those of the settings
// at the time the driver is made, and any one driver call can be made to
// fail. Paced by a timer thread of its own (a period of the buffer size at
// the rate), or, with `paced` false, by the caller's Tick.
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "catalogs/steinberg/device/audio_driver.h"

namespace Qev::steinberg {

inline constexpr const char* kSimulatedDriverID = "simulated:loopback";
inline constexpr const char* kSimulatedDriverName = "Simulated loopback";

struct SimulatedDriverSettings {
    std::vector<DriverChannelInfo> inputs{{0, ASIOSTFloat32LSB}, {0, ASIOSTFloat32LSB}};
    std::vector<DriverChannelInfo> outputs{{0, ASIOSTFloat32LSB}, {0, ASIOSTFloat32LSB}};
    DriverBufferSizes sizes{64, 2048, 512, 1};
    double rate = 44100.0;  // the only rate the driver takes
    std::int32_t inputLatency = 0, outputLatency = 0;
    bool outputReady = true;
    // The call that fails: "init", "getChannels", "getChannelInfo",
    // "getBufferSize", "canSampleRate", "setSampleRate", "createBuffers",
    // "getLatencies", "start"; empty: none. A failing getChannelInfo fails
    // its call number `failingCall` (0 the first).
    std::string failing;
    std::int32_t failingCall = 0;
    std::int32_t failingCode = -998;
    bool paced = true;
    // How long Init takes.
    std::int32_t initDelayMs = 0;
};

// The settings the next simulated driver is made with.
SimulatedDriverSettings& SimulatedSettings();
// Whether a simulated driver has started (and not stopped since).
bool SimulatedDriverRunning();
// One buffer switch of the started simulated driver at that system time;
// false when none runs or it is paced by its own thread.
bool TickSimulatedDriver(std::int64_t systemTimeNs);
// The buffer switches simulated drivers have made in this process.
std::int64_t SimulatedDriverTicks();
// Makes the simulated driver.
std::unique_ptr<IAudioDriver> MakeSimulatedDriver();

}  // namespace Qev::steinberg
