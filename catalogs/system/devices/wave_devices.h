#pragma once
// What the wave input and output devices share: the layer's index of a
// device id, and the one Error message of a stream that stopped by itself.
#include <cstdint>
#include <string>

#include "qev/IDevice.h"

namespace Qev::system {

// The layer's index of a decimal device id; -1 for anything else.
std::int32_t WaveDeviceIndex(const std::string& id);

// The text of the module's message `textID` ("... %s ...: %s.") filled with
// the device's physical id and the layer's reason.
std::string StoppedText(int textID, const std::string& deviceID, const std::string& reason);

// Posts the text as the device's Error message (dropped when it cannot be posted).
void PostError(IDevice* device, const std::string& text);

}  // namespace Qev::system
