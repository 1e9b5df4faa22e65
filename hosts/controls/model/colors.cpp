#include "hosts/controls/model/colors.h"

#include <array>
#include <atomic>

#include "common/base/exceptions.h"

namespace tqc {

namespace {

constexpr std::array<COLORREF, kSystemColorCount> kDefaultSystemColors = {
    RGB(200, 200, 200),  // scroll bar
    RGB(58, 110, 165),   // desktop
    RGB(10, 36, 106),    // active caption
    RGB(128, 128, 128),  // inactive caption
    RGB(240, 240, 240),  // menu
    RGB(255, 255, 255),  // window
    RGB(100, 100, 100),  // window frame
    RGB(0, 0, 0),        // menu text
    RGB(0, 0, 0),        // window text
    RGB(255, 255, 255),  // caption text
    RGB(180, 180, 180),  // active border
    RGB(244, 247, 252),  // inactive border
    RGB(171, 171, 171),  // application workspace
    RGB(0, 120, 215),    // highlight
    RGB(255, 255, 255),  // highlight text
    RGB(240, 240, 240),  // button face
    RGB(160, 160, 160),  // button shadow
    RGB(109, 109, 109),  // grey text
    RGB(0, 0, 0),        // button text
    RGB(0, 0, 0),        // inactive caption text
    RGB(255, 255, 255),  // button highlight
    RGB(105, 105, 105),  // 3D dark shadow
    RGB(227, 227, 227),  // 3D light
    RGB(0, 0, 0),        // tooltip text
    RGB(255, 255, 225),  // tooltip background
    RGB(0, 0, 0),        // (no colour has index 25)
    RGB(0, 102, 204),    // hot-tracked item
    RGB(185, 209, 234),  // active caption gradient
    RGB(215, 228, 242),  // inactive caption gradient
    RGB(0, 120, 215),    // menu highlight
    RGB(240, 240, 240),  // menu bar
};

// One table for the editor and the controls library alike.
struct SystemColorTable {
    SystemColorTable()
    {
        for (std::size_t i = 0; i < colors.size(); ++i)
            colors[i].store(kDefaultSystemColors[i], std::memory_order_relaxed);
    }
    std::array<std::atomic<COLORREF>, kSystemColorCount> colors;
};

std::array<std::atomic<COLORREF>, kSystemColorCount>& SystemColors()
{
    static SystemColorTable table;
    return table.colors;
}

bool IsSystemColorIndex(std::int32_t index) { return index >= 0 && index < kSystemColorCount; }

// The RGB colour of an OLE colour, by its high byte.
HRESULT OleTranslateColor(OLE_COLOR color, HPALETTE palette, COLORREF& result)
{
    constexpr COLORREF kPaletteRelative = 0x02000000u;
    switch (color >> 24) {
    case 0x00:  // RGB
        result = palette != nullptr ? (color | kPaletteRelative) : color;
        return S_OK;
    case 0x01:  // palette index
        if (palette != nullptr && (color & 0xFFFFu) >= palette->count)
            return E_INVALIDARG;
        result = color;
        return S_OK;
    case 0x02:  // palette-relative RGB
        result = color;
        return S_OK;
    case 0x80:  // system colour
        if (!IsSystemColorIndex(static_cast<std::int32_t>(color & 0xFFu)))
            return E_INVALIDARG;
        result = GetSysColor(static_cast<std::int32_t>(color & 0xFFu));
        return S_OK;
    default:
        return E_INVALIDARG;
    }
}

}  // namespace

COLORREF GetSysColor(std::int32_t index) noexcept
{
    return IsSystemColorIndex(index) ? SystemColors()[static_cast<std::size_t>(index)].load(std::memory_order_relaxed)
                                     : 0;
}

void SetSysColor(std::int32_t index, COLORREF color)
{
    if (!IsSystemColorIndex(index))
        throw CTQIndexException(index, 0, kSystemColorCount - 1);
    SystemColors()[static_cast<std::size_t>(index)].store(color, std::memory_order_relaxed);
}

COLORREF TranslateColor(COLORREF color, HPALETTE palette, COLORREF replacement)
{
    if ((color & TQ_COLOR_REPLACE_FLAG) != 0)
        color = replacement == CLR_DEFAULT ? (color & ~TQ_COLOR_REPLACE_FLAG) : replacement;
    COLORREF result = 0;
    const HRESULT hr = OleTranslateColor(color, palette, result);
    if (hr != S_OK)
        throw CTQCOMException(hr);
    return result;
}

}  // namespace tqc
