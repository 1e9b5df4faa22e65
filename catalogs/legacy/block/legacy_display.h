#pragma once
// What a legacy block shows in the editor: its bitmap, the component's icon
// of the block's icon index laid over the teal of legacy icons, crossed out
// while the block is inactive.
//
// A component's icons are the bitmap resources of the library its code lies
// in ("#<id>", type "BITMAP"), found through the library's resource export,
// the same lookup as the project's modules have.
#include <cstdint>
#include <optional>

#include "common/drawing/bitmap.h"
#include "common/drawing/canvas.h"
#include "common/drawing/color.h"

namespace Qev::legacy {

// The background an icon is drawn over, and the pen of the inactive cross
// (3 pixels wide, corner to corner).
inline constexpr tqc::draw::Rgba8 kIconBackground{0x00, 0x80, 0x80, 0xFF};
inline constexpr tqc::draw::Rgba8 kInactiveCross{50, 50, 50, 0xFF};
inline constexpr double kInactiveCrossWidth = 3.0;

// The block font of the module ("Tahoma", 8.5 points on the screen), shared
// by every legacy block: the first block that finds none makes it, the last
// one to go forgets it, so that a later block makes it again.
inline constexpr const char* kBlockFontFace = "Tahoma";
inline constexpr double kBlockFontPoints = 8.5;
// Our screens report no resolution of their own: the usual 96 dots per inch.
inline constexpr double kScreenDotsPerInch = 96.0;

class CLegacyBlockFontUser {
public:
    CLegacyBlockFontUser();
    ~CLegacyBlockFontUser();
    CLegacyBlockFontUser(const CLegacyBlockFontUser&) = delete;
    CLegacyBlockFontUser& operator=(const CLegacyBlockFontUser&) = delete;

    // The module's font, valid while this user lives.
    const tqc::draw::FontSpec& Font() const { return *m_font; }
    // How many blocks hold the font now.
    static int Users();

private:
    const tqc::draw::FontSpec* m_font;
};

// What a component's OnPaint receives as its device context: the canvas of
// the owner-drawn area with the block font selected into it.
struct LegacyPaintContext {
    tqc::draw::CTQCanvas* canvas = nullptr;
    tqc::draw::FontSpec font;
};

// The icon of the resource id in the library of the component's code; none
// when the library has no resource lookup, no such bitmap, or bytes that do
// not decode.
std::optional<tqc::draw::CTQBitmap> LoadComponentIcon(const void* component, std::uint16_t id);

// The block bitmap of the icon: opaque, the icon over the background, with
// the cross over it when the block is inactive.
tqc::draw::CTQBitmap BlockBitmap(const tqc::draw::CTQBitmap& icon, bool active);

}  // namespace Qev::legacy
