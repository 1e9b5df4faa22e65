#include "catalogs/steinberg/device/audio_driver.h"

#include <cstdlib>
#include <cstring>

#include "catalogs/steinberg/device/jack_driver.h"
#include "catalogs/steinberg/device/simulated_driver.h"
#include "common/media/jack_servers.h"
#include "sdk/simulated_device.h"

namespace Qev::steinberg {

namespace {

bool SimulatedListed()
{
    return SimulatedDeviceAsked("QEV_ASIO_SIMULATED");
}

}  // namespace

std::int32_t SampleTypeBytes(std::int32_t type)
{
    switch (type) {
    case ASIOSTInt16LSB: return 2;
    case ASIOSTInt32LSB: case ASIOSTFloat32LSB: return 4;
    case ASIOSTFloat64LSB: return 8;
    default: return RefusedSampleTypeName(type) ? 0 : 1;
    }
}

const char* RefusedSampleTypeName(std::int32_t type)
{
    switch (type) {
    case ASIOSTInt16MSB: return "ASIOSTInt16MSB";
    case ASIOSTInt24MSB: return "ASIOSTInt24MSB";
    case ASIOSTInt32MSB: return "ASIOSTInt32MSB";
    case ASIOSTFloat32MSB: return "ASIOSTFloat32MSB";
    case ASIOSTFloat64MSB: return "ASIOSTFloat64MSB";
    case ASIOSTInt32MSB16: return "ASIOSTInt32MSB16";
    case ASIOSTInt32MSB18: return "ASIOSTInt32MSB18";
    case ASIOSTInt32MSB20: return "ASIOSTInt32MSB20";
    case ASIOSTInt32MSB24: return "ASIOSTInt32MSB24";
    case ASIOSTInt24LSB: return "ASIOSTInt24LSB";
    case ASIOSTInt32LSB16: return "ASIOSTInt32LSB16";
    case ASIOSTInt32LSB18: return "ASIOSTInt32LSB18";
    case ASIOSTInt32LSB20: return "ASIOSTInt32LSB20";
    case ASIOSTInt32LSB24: return "ASIOSTInt32LSB24";
    default: return nullptr;
    }
}

std::vector<DriverListEntry> ListDrivers()
{
    std::vector<DriverListEntry> drivers;
    // The default server first (whether it runs or not), then every other
    // server this user runs: a patch that names one opens it.
    const std::string server = DefaultJackServer();
    drivers.push_back({kJackDriverPrefix + server, "JACK (" + server + ")"});
    for (const std::string& running : media::RunningJackServers())
        if (running != server)
            drivers.push_back({kJackDriverPrefix + running, "JACK (" + running + ")"});
    if (SimulatedListed())
        drivers.push_back({kSimulatedDriverID, kSimulatedDriverName});
    return drivers;
}

std::unique_ptr<IAudioDriver> CreateDriver(const std::string& id)
{
    const std::string prefix = kJackDriverPrefix;
    if (id.size() > prefix.size() && id.compare(0, prefix.size(), prefix) == 0)
        return MakeJackDriver(id.substr(prefix.size()));
    if (id == kSimulatedDriverID && SimulatedListed())
        return MakeSimulatedDriver();
    return nullptr;
}

}  // namespace Qev::steinberg
