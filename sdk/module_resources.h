#pragma once
// A catalog module's own resources, registered under the module's handle when
// the module starts: its string table and the icons of its classes
// (device-independent bitmaps, drawn when they are first looked for).
//
// Both are held by statics made at start-up, so that they go before the
// registries they are in (which are made during their first registration), at
// unload and at process exit alike; a destructor function of the module could
// not promise that, since exit destroys the statics first. Call both from a
// start-up function of the module that runs after the SDK's own (priority
// 101):
//
//   __attribute__((constructor(102))) void StartModule()
//   {
//       Qev::RegisterModuleStringTable(&LookUpMyMessage);
//       Qev::RegisterModuleIcons(kMyIcons);
//   }
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "common/drawing/class_icons.h"
#include "common/text/string_table.h"

namespace Qev {

// Colours that the icons of modules share (blue, green, red).
namespace icon_colours {
inline constexpr std::array<std::uint8_t, 3> kBlue = {0xE0, 0xB0, 0x70};
inline constexpr std::array<std::uint8_t, 3> kGreen = {0x70, 0xC0, 0x70};
inline constexpr std::array<std::uint8_t, 3> kOrange = {0x50, 0xA0, 0xE0};
inline constexpr std::array<std::uint8_t, 3> kViolet = {0xC0, 0x80, 0xC0};
inline constexpr std::array<std::uint8_t, 3> kTeal = {0xC0, 0xC0, 0x50};
}  // namespace icon_colours

// Registers the lookup as the module's string table, once per module.
void RegisterModuleStringTable(tqc::StringTableLookup lookup);

// Registers the icons as the module's bitmap resources, once per module; they
// are drawn when the module's resources are first looked for. The table must
// hold every bitmap the module has and stay while the module is loaded (a
// static table).
void RegisterModuleIcons(std::span<const ModuleIcon> icons);

namespace sdk_detail {
// Gives the module's classes their own pictures (sdk/class_bitmaps.h) before
// the module first describes itself; called by the module's entry points.
void PrepareClassBitmaps();
}  // namespace sdk_detail

}  // namespace Qev
