#pragma once
// The bitmaps of a catalog module: kept as PNG files beside its sources and
// compiled into the module as its resource table, in the form that the class
// infos name by number and the description cache holds, a device-independent
// bitmap without file header (24 bits per pixel when every pixel is opaque,
// else 32). qev_add_catalog_module(... BITMAPS <number> <file.png> ...) runs
// the tool qev_bitmap_resources, which writes the table's source at build time;
// a bitmap may be a class's picture drawn there instead (see below).
#include <cstdint>
#include <string>
#include <vector>

#include "sdk/class_bitmaps.h"

namespace Qev {

struct ModuleBitmap {
    std::uint16_t number;  // the resource number a registrant's bitmap() names
    std::string file;      // where it came from, for the generated comments
    std::vector<std::uint8_t> dib;
};

// The bitmap of a PNG file; throws std::runtime_error naming the file and what
// is wrong when it cannot be read.
ModuleBitmap ReadModuleBitmap(std::uint16_t number, const std::string& pngFile);

// A bitmap the table holds in place of a PNG file: the picture of a class
// (sdk/class_bitmaps.h), 32 x 32, from an entry "class:RRGGBB:<id>:<name>",
// the colour in hexadecimal, the short name picked from the name among the
// names the other drawn entries of the table show. Throws
// std::runtime_error on an entry of another form.
inline constexpr const char* kDrawnClassPrefix = "class:";
ModuleBitmap DrawModuleClassBitmap(std::uint16_t number, const std::string& entry, ClassShortNames& shortNames);

// The C++ source of the module's resource table with the bitmaps, registered
// under the module's handle when the module is loaded (after the SDK's own
// start-up) and unregistered when it is unloaded. Two bitmaps of one number
// throw std::invalid_argument.
std::string BitmapResourceSource(const std::vector<ModuleBitmap>& bitmaps);

}  // namespace Qev
