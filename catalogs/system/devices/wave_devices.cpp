#include "catalogs/system/devices/wave_devices.h"

#include <cstdlib>

#include "kernel/objects/exception_impl.h"
#include "kernel/objects/sdk_utilities.h"

namespace Qev::system {

std::int32_t WaveDeviceIndex(const std::string& id)
{
    if (id.empty() || id.find_first_not_of("0123456789") != std::string::npos || id.size() > 9)
        return -1;
    return static_cast<std::int32_t>(std::strtol(id.c_str(), nullptr, 10));
}

std::string StoppedText(int textID, const std::string& deviceID, const std::string& reason)
{
    try {
        return CLogicExceptionImpl(LoadResourceString(textID).c_str(), deviceID.c_str(), reason.c_str())
            .GetDescription();
    } catch (...) {
        return reason.empty() ? "Unexpected error" : reason;
    }
}

}  // namespace Qev::system
