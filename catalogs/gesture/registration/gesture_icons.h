#pragma once
// The bitmaps of the gesture module: the catalog's, 48 by 48, the icons of
// its block classes, 96 by 48, and the pictures that the measure blocks
// switch between with their settings, each of those with a colour of its own
// so that the pictures tell them apart. Made when the module starts and
// registered as its bitmap resources.
#include <array>
#include <cstdint>
#include <span>

#include "sdk/module_resources.h"

namespace Qev::gesture {

inline constexpr std::uint32_t kCatalogBitmap = 101;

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

inline constexpr int kIconCount = 47;

// Every bitmap of the module, by id, with its size and depth.
std::span<const ModuleIcon> Icons();

}  // namespace Qev::gesture
