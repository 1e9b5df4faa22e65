#pragma once
// The drawing of icons and class pictures, shared by the modules, the
// build-time bitmap tool and the description cache: a module's icons (a grey
// frame around the colour), a class's picture (its short name on its
// family's colour, with a row of marks made from its class id), the short
// names a class can show, and what a reader sees of a drawn picture.
#include <array>
#include <compare>
#include <cstddef>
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

// The side of a class's picture, in pixels.
inline constexpr std::int32_t kClassBitmapSize = 32;
// The most characters of a short name.
inline constexpr std::size_t kMaxShortNameLength = 4;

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

// The icon as a bitmap resource: a 40-byte info header (no compression,
// bottom-up rows, one plane, the image size filled in), the palette of a 4-bit
// or 8-bit icon, then the rows, each padded to a multiple of 4 bytes.
std::vector<std::uint8_t> MakeIconBitmap(const ModuleIcon& icon);
// The same with a lettering in place of the lines: a mask of width x height
// bytes, rows from the top, whose non-zero pixels are drawn black (a mask of
// another size draws the lines).
std::vector<std::uint8_t> MakeIconBitmap(const ModuleIcon& icon, std::span<const std::uint8_t> lettering);

}  // namespace Qev
