#pragma once
// The switch of a simulated device family: a device layer (a camera, a
// board, a sensor, a driver) gives its simulated device in place of the
// vendor library when the environment variable QEV_<FAMILY>_SIMULATED is
// "1", and only then. Every layer asks here:
//
//   if (Qev::SimulatedDeviceAsked("QEV_IDS_SIMULATED")) return SimulatedCalls();
#include <cstdlib>
#include <cstring>

namespace Qev {

inline bool SimulatedDeviceAsked(const char* variable)
{
    const char* value = variable ? std::getenv(variable) : nullptr;
    return value && std::strcmp(value, "1") == 0;
}

}  // namespace Qev
