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
#include "sdk/module_resources.h"

namespace Qev {

// The first number given to a class's own picture.
inline constexpr std::uint32_t kFirstClassBitmapID = 0xE000;
// The side of a class's picture, in pixels.
inline constexpr std::int32_t kClassBitmapSize = 32;
// The most characters of a short name.
inline constexpr std::size_t kMaxShortNameLength = 4;

// Whether a class whose registration names the picture `declared` shows it,
// or a picture drawn for it alone (for a picture it shares or none).
inline bool ShowsItsPicture(std::int32_t shown, std::int32_t declared)
{
    return shown == declared || shown >= static_cast<std::int32_t>(kFirstClassBitmapID);
}

// The short name of a class: the initials of the words of its name (capitals,
// digits and separators start a word), upper case, at most three of them, or
// the first three letters of a one-word name. "?" for a name without letter
// or digit.
std::string ClassShortName(std::string_view name);

// The most characters of a short name that a picture `width` pixels wide
// shows whole (three on a 16 x 16 icon, in narrower letters; four from 32).
std::size_t MostShortNameLetters(std::int32_t width);

// The short names tried in turn for a class whose first one another class of
// the module already shows; each at most `most` (and kMaxShortNameLength)
// characters.
std::vector<std::string> ClassShortNameCandidates(std::string_view name, std::size_t most = kMaxShortNameLength);

// The short names the classes of one module show: each class the first of
// its candidates of at most `most` characters that no class of the same
// colour shows yet (its first one when every candidate is taken).
class ClassShortNames {
public:
    std::string Pick(std::string_view name, const std::array<std::uint8_t, 3>& colour,
                     std::size_t most = kMaxShortNameLength);

private:
    std::set<std::pair<std::string, std::array<std::uint8_t, 3>>> m_shown;
};

// What a reader sees of a class's picture drawn by DrawClassBitmap: its
// letters and its colour, whatever its size and the marks of its class id.
struct ClassPictureReading {
    std::string letters;
    std::array<std::uint8_t, 3> colour;  // blue, green, red
    auto operator<=>(const ClassPictureReading&) const = default;
};

// The reading of `picture` when it is the picture DrawClassBitmap draws for
// the class (its name, its id) with one of the class's short names, at the
// picture's size, on the colour inside its frame; nothing for any other
// picture (a hand-made one, or one drawn for another class).
std::optional<ClassPictureReading> ReadClassPicture(const tqc::draw::CTQBitmap& picture, std::string_view name,
                                                    std::string_view classID);

// The class's picture drawn again, apart from those already shown: `dib` is
// the class's drawn picture (a device-independent bitmap as DrawClassBitmap
// makes it), and the new one has its size, depth and colour and the first of
// the class's short names whose reading `shown` does not take. Nothing when
// `dib` is no picture drawn for the class, or every short name is taken.
std::optional<std::vector<std::uint8_t>> DrawClassBitmapApart(
    std::span<const std::uint8_t> dib, std::string_view name, std::string_view classID,
    const std::function<bool(const ClassPictureReading&)>& shown);

// The class's picture as the icon's bitmap (its size, depth and colour): a
// grey frame around the colour, the short name in black letters across the
// middle, and the marks of the class id below it. The letters are as large as
// the picture lets them be, in narrower ones where the name would not fit
// whole; of a name too long for both, only the characters that fit.
std::vector<std::uint8_t> DrawClassBitmap(const ModuleIcon& icon, std::string_view shortName,
                                          std::string_view classID);

// A picture a block of the class switches to while it runs, the module's icon
// `icon` standing for one of the block's states: the class's picture (its
// short name and the marks of its id) on the icon's colour, at its size and
// depth, with the state's mark, a corner cut off at the top right and the
// icon's number as dots along the top.
std::vector<std::uint8_t> DrawStateBitmap(const ModuleIcon& icon, std::string_view shortName,
                                          std::string_view classID);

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
