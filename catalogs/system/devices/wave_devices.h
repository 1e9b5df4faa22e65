#pragma once
// What the wave input and output devices share: the layer's index of a
// device id, and the text told to the users of a stream that stopped by
// itself.
#include <cstdint>
#include <string>

namespace Qev::system {

// The layer's index of a decimal device id; -1 for anything else.
std::int32_t WaveDeviceIndex(const std::string& id);

// The text of the module's message `textID` ("... %s ...: %s.") filled with
// the device's physical id and the layer's reason.
std::string StoppedText(int textID, const std::string& deviceID, const std::string& reason);

}  // namespace Qev::system
