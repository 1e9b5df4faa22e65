#pragma once
// Colours of the property model and the controls: packed RGB colours, the
// system-colour table that the window layer fills from its palette, and the
// translation of OLE colours (RGB, palette entries, system colours) to RGB.
#include <cstdint>

#include "common/base/export.h"
#include "common/graphics/win32_graphics.h"

// An OLE colour: a COLORREF, or with high byte 0x80 the system colour whose index
// is the low byte, or with high byte 0x01 a palette index (low word), or with
// high byte 0x02 a palette-relative RGB colour.
using OLE_COLOR = DWORD;

// No colour set: the default colour of a control.
inline constexpr COLORREF CLR_DEFAULT = 0xFF000000u;
// The controls' mark of a colour that stands for another one (see TranslateColor).
inline constexpr COLORREF TQ_COLOR_REPLACE_FLAG = 0x04000000u;
// The OLE colour of a system colour index.
inline constexpr OLE_COLOR OLE_SYSTEM_COLOR_FLAG = 0x80000000u;

constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b)
{
    return static_cast<COLORREF>(r) | static_cast<COLORREF>(g) << 8 | static_cast<COLORREF>(b) << 16;
}
constexpr BYTE GetRValue(COLORREF c) { return static_cast<BYTE>(c); }
constexpr BYTE GetGValue(COLORREF c) { return static_cast<BYTE>(c >> 8); }
constexpr BYTE GetBValue(COLORREF c) { return static_cast<BYTE>(c >> 16); }

// System colour indexes.
enum : std::int32_t {
    COLOR_SCROLLBAR = 0,
    COLOR_BACKGROUND = 1,
    COLOR_ACTIVECAPTION = 2,
    COLOR_INACTIVECAPTION = 3,
    COLOR_MENU = 4,
    COLOR_WINDOW = 5,
    COLOR_WINDOWFRAME = 6,
    COLOR_MENUTEXT = 7,
    COLOR_WINDOWTEXT = 8,
    COLOR_CAPTIONTEXT = 9,
    COLOR_ACTIVEBORDER = 10,
    COLOR_INACTIVEBORDER = 11,
    COLOR_APPWORKSPACE = 12,
    COLOR_HIGHLIGHT = 13,
    COLOR_HIGHLIGHTTEXT = 14,
    COLOR_BTNFACE = 15,
    COLOR_BTNSHADOW = 16,
    COLOR_GRAYTEXT = 17,
    COLOR_BTNTEXT = 18,
    COLOR_INACTIVECAPTIONTEXT = 19,
    COLOR_BTNHIGHLIGHT = 20,
    COLOR_3DDKSHADOW = 21,
    COLOR_3DLIGHT = 22,
    COLOR_INFOTEXT = 23,
    COLOR_INFOBK = 24,
    COLOR_HOTLIGHT = 26,
    COLOR_GRADIENTACTIVECAPTION = 27,
    COLOR_GRADIENTINACTIVECAPTION = 28,
    COLOR_MENUHILIGHT = 29,
    COLOR_MENUBAR = 30,
};
inline constexpr std::int32_t kSystemColorCount = COLOR_MENUBAR + 1;

// A logical palette: its entries in order.
struct TQPalette {
    const COLORREF* entries;
    std::uint32_t count;
};
using HPALETTE = const TQPalette*;

namespace tqc {

// The colour of a system colour index; 0 for an index outside the table. The
// table starts with a light scheme of its own until the window layer sets it.
QEV_EXPORT COLORREF GetSysColor(std::int32_t index) noexcept;
// Sets one entry; an index outside the table throws CTQIndexException.
QEV_EXPORT void SetSysColor(std::int32_t index, COLORREF color);

// A colour with TQ_COLOR_REPLACE_FLAG stands for `replacement`; when the
// replacement is CLR_DEFAULT it only loses that flag. The colour is then
// translated as an OLE colour against the palette (may be null): a system colour
// becomes its RGB colour, an RGB colour stays (with a palette: palette-relative),
// palette forms stay when the palette holds the index. A colour the translation
// refuses (CLR_DEFAULT among them) throws CTQCOMException with E_INVALIDARG.
QEV_EXPORT COLORREF TranslateColor(COLORREF color, HPALETTE palette, COLORREF replacement);

}  // namespace tqc
