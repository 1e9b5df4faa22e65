#pragma once
// The pictures that the gesture module's blocks switch between with their
// settings, each with a colour of its own so that the pictures tell them
// apart; every other picture of the module is violet.
#include <array>
#include <cstdint>

#include "sdk/module_resources.h"

namespace Qev::gesture {

inline constexpr std::uint32_t kVelocityBitmap = 203;
inline constexpr std::uint32_t kAccelerationBitmap = 204;
inline constexpr std::uint32_t kDirectnessBitmap = 208;
inline constexpr std::uint32_t kLengthBitmap = 209;
inline constexpr std::uint32_t kDirectionBitmap = 213;

// The colour (blue, green, red) of the module's picture of that id.
constexpr std::array<std::uint8_t, 3> IconColour(std::uint32_t id)
{
    switch (id) {
    case kVelocityBitmap:
        return icon_colours::kBlue;
    case kAccelerationBitmap:
        return icon_colours::kGreen;
    case kDirectionBitmap:
        return icon_colours::kOrange;
    case kDirectnessBitmap:
        return icon_colours::kTeal;
    case kLengthBitmap:
        return {0x60, 0x60, 0xD0};
    default:
        return icon_colours::kViolet;
    }
}

}  // namespace Qev::gesture
