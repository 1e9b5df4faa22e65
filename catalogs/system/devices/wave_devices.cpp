#include "catalogs/system/devices/wave_devices.h"

#include <cstdlib>

#include "kernel/objects/exception_impl.h"
#include "kernel/objects/sdk_utilities.h"
#include "kernel/patch/patch_model_support.h"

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

void PostError(IDevice* device, const std::string& text)
{
    try {
        if (IEventDispatcher* dispatcher = PatchModelServices(device->GetKernelServices()).GetEventDispatcher())
            dispatcher->FireMessage(device, MESSAGE_LEVEL_ERROR, text.c_str());
    } catch (...) {
        // A message that cannot be posted is dropped.
    }
}

}  // namespace Qev::system
