#pragma once
// The string table of the DirectX system catalog (English): the messages of
// its displays and screen capture, which load them by number.
#include <cstdint>

namespace Qev::directx {

enum StringID : unsigned {
    IDS_DIRECTX_INITIALIZATION_FAILED = 1574,
    IDS_DIRECTX_LIBRARIES_NOT_INITIALIZED = 1636,
    IDS_DIRECTX_EMULATION_MODE = 1637,
};

// The module's lookup, registered by its start-up in both of its parts.
const char* LookUpDirectXMessage(unsigned id, std::uint16_t language);

}  // namespace Qev::directx
