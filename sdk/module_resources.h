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

#include "common/text/string_table.h"

namespace Qev {

// One icon: its bitmap resource id, its size, its depth (4 bits with a
// 16-colour palette, 8 bits with a 256-colour palette, or 24 bits) and its
// colour (blue, green, red). The
// picture is a grey frame around the colour, crossed by white lines.
struct ModuleIcon {
    std::uint32_t resourceID;
    std::int32_t width;
    std::int32_t height;
    std::int32_t bitsPerPixel;
    std::array<std::uint8_t, 3> colour;
};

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

// The icon as a bitmap resource: a 40-byte info header (no compression,
// bottom-up rows, one plane, the image size filled in), the palette of a 4-bit
// or 8-bit icon, then the rows, each padded to a multiple of 4 bytes.
std::vector<std::uint8_t> MakeIconBitmap(const ModuleIcon& icon);
// The same with a lettering in place of the lines: a mask of width x height
// bytes, rows from the top, whose non-zero pixels are drawn black (a mask of
// another size draws the lines).
std::vector<std::uint8_t> MakeIconBitmap(const ModuleIcon& icon, std::span<const std::uint8_t> lettering);

}  // namespace Qev
