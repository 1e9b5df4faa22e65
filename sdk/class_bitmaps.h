#pragma once
// The pictures of a module's classes: every block and datatype class shows its
// own bitmap, its short name (the initials of its name, "DMG" for
// DoubleMatrixGenerator) on its family's colour, unless it carries a picture
// of its own (a hand-made bitmap of the module's resource table).
//
// A class whose bitmap is one of the module's drawn icons (module_resources.h)
// that no other class names keeps its number, the icon drawn with the class's
// short name at its size and depth; a class without bitmap, or sharing its
// icon with another, gets a number of its own from kFirstClassBitmapID on
// (32 x 32, 24 bits). A row of marks made from the class id under the short
// name keeps the pixels of two classes with the same short name and colour
// apart; the short names themselves differ among the classes of one module
// with one colour, and the description cache of a catalog made by several
// modules draws a class that would read as another module's class again with
// another of its short names (DrawClassBitmapApart). The numbers are given
// before the module answers its first signature, so the description cache
// holds the pictures.
#include <array>
#include <compare>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/drawing/bitmap.h"
#include "common/drawing/class_icons.h"
#include "sdk/module_resources.h"

namespace Qev {

// The first number given to a class's own picture.
inline constexpr std::uint32_t kFirstClassBitmapID = 0xE000;
// Whether a class whose registration names the picture `declared` shows it,
// or a picture drawn for it alone (for a picture it shares or none).
inline bool ShowsItsPicture(std::int32_t shown, std::int32_t declared)
{
    return shown == declared || shown >= static_cast<std::int32_t>(kFirstClassBitmapID);
}

// One picture the module draws for a class.
struct ClassBitmap {
    std::uint32_t resourceID;
    std::vector<std::uint8_t> dib;
    std::string classID;
    std::string shortName;  // the one the picture shows
};

// Gives every block and datatype class of the module its own picture (see
// above), those of its registrants and of its class infos of the older kind
// (one per class and language) alike, the icons being the module's drawn ones; returns the pictures to
// add to the module's resources, replacing the drawn icons of the same
// number. A module without drawn icons whose classes carry pictures of their
// own (a resource table of its own) is left as it is. Done once per module:
// later calls return the same pictures.
const std::vector<ClassBitmap>& AssignClassBitmaps(std::span<const ModuleIcon> icons);

}  // namespace Qev
