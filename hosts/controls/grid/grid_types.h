#pragma once
// Addresses, cells and codes of the grid control, without the toolkit: cell
// and range addresses, the state bits, the notification codes the grid sends
// its owner, and the data a cell holds.
#include <compare>
#include <cstdint>
#include <optional>
#include <string>

#include "hosts/controls/model/colors.h"
#include "hosts/controls/model/geometry.h"

namespace tqc {

// A cell address, row then column; (-1, -1) is the invalid address.
struct CTQCellID {
    int row = -1;
    int col = -1;
    bool IsValid() const noexcept { return row >= 0 && col >= 0; }
    friend bool operator==(const CTQCellID&, const CTQCellID&) = default;
    friend auto operator<=>(const CTQCellID&, const CTQCellID&) = default;
};

// A rectangular block of cells, bounds inclusive.
struct CTQCellRange {
    int minRow = -1;
    int minCol = -1;
    int maxRow = -1;
    int maxCol = -1;
    bool IsValid() const noexcept
    {
        return minRow >= 0 && minCol >= 0 && maxRow >= 0 && maxCol >= 0 && maxRow >= minRow && maxCol >= minCol;
    }
    bool InRange(int row, int col) const noexcept
    {
        return row >= minRow && row <= maxRow && col >= minCol && col <= maxCol;
    }
    bool InRange(CTQCellID cell) const noexcept { return InRange(cell.row, cell.col); }
    CTQCellID TopLeft() const noexcept { return {minRow, minCol}; }
    int RowSpan() const noexcept { return maxRow - minRow + 1; }
    int ColSpan() const noexcept { return maxCol - minCol + 1; }
    friend bool operator==(const CTQCellRange&, const CTQCellRange&) = default;
};

// Bits of a cell's state word.
enum : unsigned {
    GVIS_FOCUSED = 0x01,
    GVIS_SELECTED = 0x02,
    GVIS_DROPHILITED = 0x04,
    GVIS_READONLY = 0x08,
    GVIS_FIXED = 0x10,
    GVIS_FIXEDROW = 0x20,
    GVIS_FIXEDCOL = 0x40,
    GVIS_MODIFIED = 0x80,
};

// Notification codes to the owner (those of the list view where the meaning
// matches; the hover code is the grid's own).
enum GridNotification : int {
    GVN_CLICK = -2,
    GVN_DBLCLK = -3,
    GVN_RCLICK = -5,
    GVN_SELCHANGING = -100,
    GVN_SELCHANGED = -101,
    GVN_BEGINLABELEDIT = -105,
    GVN_ENDLABELEDIT = -106,
    GVN_BEGINDRAG = -109,
    GVN_ODCACHEHINT = -113,
    GVN_GETDISPINFO = -150,
    GVN_DROPHOVER = 1,
};

// Grid lines drawn.
enum GridLines : int { GVL_NONE = 0, GVL_HORZ = 1, GVL_VERT = 2, GVL_BOTH = 3 };

// Flags of the text drawing format a cell carries.
enum : unsigned {
    DT_LEFT = 0x0000,
    DT_CENTER = 0x0001,
    DT_RIGHT = 0x0002,
    DT_VCENTER = 0x0004,
    DT_BOTTOM = 0x0008,
    DT_WORDBREAK = 0x0010,
    DT_SINGLELINE = 0x0020,
    DT_NOPREFIX = 0x0800,
    DT_END_ELLIPSIS = 0x8000,
};
inline constexpr unsigned kFormatUnset = 0xFFFFFFFFu;
inline constexpr unsigned kDefaultCellFormat = DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX | DT_END_ELLIPSIS;

// A font a cell may carry instead of its default cell's. Height in pixels;
// escapement in tenths of a degree (900 and -900 stand the text upright).
struct CTQCellFont {
    std::string family;
    int height = 0;
    int weight = 400;
    bool italic = false;
    int escapement = 0;
    friend bool operator==(const CTQCellFont&, const CTQCellFont&) = default;
};

// The data of one cell. Format -1, margin -1, no font and CLR_DEFAULT colours
// take the default cell's values.
struct CTQGridCell {
    unsigned state = 0;
    std::string text;
    std::intptr_t data = 0;
    int image = -1;
    unsigned format = kFormatUnset;
    COLORREF textClr = CLR_DEFAULT;
    COLORREF backClr = CLR_DEFAULT;
    COLORREF selTextClr = CLR_DEFAULT;
    COLORREF selBackClr = CLR_DEFAULT;
    std::optional<CTQCellFont> font;
    int margin = -1;

    bool IsFocused() const noexcept { return state & GVIS_FOCUSED; }
    bool IsSelected() const noexcept { return state & GVIS_SELECTED; }
    bool IsDropHighlighted() const noexcept { return state & GVIS_DROPHILITED; }
    bool IsReadOnly() const noexcept { return state & GVIS_READONLY; }
    bool IsFixed() const noexcept { return state & GVIS_FIXED; }
    bool IsFixedRow() const noexcept { return state & GVIS_FIXEDROW; }
    bool IsFixedCol() const noexcept { return state & GVIS_FIXEDCOL; }
    bool IsModified() const noexcept { return state & GVIS_MODIFIED; }

    // Back to a new cell's values; the user value stays.
    void Reset() noexcept
    {
        const std::intptr_t keep = data;
        *this = CTQGridCell{};
        data = keep;
    }
};

// A default cell: the values cells without their own take, and the default
// size that a font gives (see CTQGridModel::SetDefaultFont).
struct CTQGridDefaultCell : CTQGridCell {
    int width = 30;
    int height = 10;
    CTQCellFont defaultFont;
    CTQGridDefaultCell()
    {
        format = kDefaultCellFormat;
        margin = 3;
    }
};

}  // namespace tqc
