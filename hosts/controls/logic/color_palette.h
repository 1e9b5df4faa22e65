#pragma once
// The colour palette of the colour picker's popup, without the toolkit: its 40
// colours and their names, the notifications of the popup and the picker, the
// popup's layout (the default entry above the 8 x 5 grid, the more-colours entry
// below it), hit testing, the keyboard moves and the colour each entry stands for.
#include <array>
#include <cstdint>

#include "common/base/export.h"
#include "hosts/controls/model/colors.h"
#include "hosts/controls/model/geometry.h"

// The notifications of the popup to its picker and of the picker to its parent,
// with the colour (WM_APP + 601 to 605).
enum TQColorPickerNotification : unsigned {
    TQCPN_SELCHANGE = 33369,      // the highlighted colour changed (or, after a choice, the colour)
    TQCPN_DROPDOWN = 33370,       // the popup opens; the current colour
    TQCPN_CLOSEUP = 33371,        // the popup has closed
    TQCPN_SELENDOK = 33372,       // a colour was chosen
    TQCPN_SELENDCANCEL = 33373,   // the choice was cancelled; the colour at opening
};

namespace tqc {

inline constexpr int kPaletteColorCount = 40;
inline constexpr int kPaletteColumns = 8;
inline constexpr int kPaletteRows = (kPaletteColorCount + kPaletteColumns - 1) / kPaletteColumns;

// Entries of the popup that are not colours.
inline constexpr int TQCP_NO_ENTRY = -1;
inline constexpr int TQCP_MORE_COLORS = -2;
inline constexpr int TQCP_DEFAULT_ENTRY = -3;

// Strings of the shared resources: the default entry (also the text of a
// default value) and the more-colours entry.
inline constexpr unsigned kDefaultColorTextId = 5051;
inline constexpr unsigned kMoreColorsTextId = 5050;

struct PaletteColor {
    COLORREF color;
    unsigned nameId;  // a string of the shared resources
};

QEV_EXPORT const std::array<PaletteColor, kPaletteColorCount>& PaletteColors() noexcept;
// The palette index of a colour; -1 when the palette does not hold it.
QEV_EXPORT int FindPaletteColor(COLORREF color) noexcept;

// The fill of the entry the popup was opened on: per channel
// (menu × 207 + highlight × 48) / 256.
QEV_EXPORT COLORREF PickedEntryFill(COLORREF menu, COLORREF highlight) noexcept;

enum class PaletteKey { Left, Up, Right, Down };

// Which entries the popup shows, where it puts them and how the keyboard moves
// between them. Rectangles are in the popup's client coordinates but the window
// rectangle, which is in screen coordinates.
class QEV_EXPORT CTQColorPaletteLayout {
 public:
    static constexpr int kCellSize = 18;

    // The entries shown (both by default); the layout must be made again after a change.
    void ShowEntries(bool defaultEntry, bool moreColorsEntry) noexcept;
    bool IsDefaultEntryShown() const noexcept { return m_defaultShown; }
    bool IsMoreColorsEntryShown() const noexcept { return m_moreShown; }

    // Lays the popup out at the opening point for an edge width and the sizes of
    // the two entry texts (measured in the popup's font), then moves its window
    // rectangle into `workArea` (FitRectToWorkArea without clipping).
    void CalcLayout(CTQPoint origin, int edge, CTQSize defaultText, CTQSize moreColorsText,
                    const CTQRect& workArea) noexcept;

    int GetCellSize() const noexcept { return m_cell; }
    int GetEdge() const noexcept { return m_edge; }
    const CTQRect& GetWindowRect() const noexcept { return m_window; }
    const CTQRect& GetDefaultRect() const noexcept { return m_defaultRect; }
    const CTQRect& GetMoreColorsRect() const noexcept { return m_moreRect; }
    const CTQRect& GetPaletteRect() const noexcept { return m_palette; }

    static int Column(int index) noexcept { return index % kPaletteColumns; }
    static int Row(int index) noexcept { return index / kPaletteColumns; }
    // The index at (row, column), -1 outside the 40 colours.
    static int IndexOf(int row, int column) noexcept;
    // The rectangle of a colour cell or of a text entry (empty for any other index).
    CTQRect EntryRect(int index) const noexcept;

    // The entry under a client point: a colour, the default or more-colours entry,
    // or TQCP_NO_ENTRY.
    int HitTest(CTQPoint point) const noexcept;
    // The entry a key moves to from `index`.
    int Move(int index, PaletteKey key) const noexcept;
    // The entry of the colour the popup opens on: the default entry for the
    // default colour (when shown), else the first palette colour equal to it,
    // else the more-colours entry (when shown), else none.
    int PickedIndex(COLORREF color) const noexcept;

 private:
    int Last() const noexcept { return kPaletteColorCount - 1; }
    int AfterLast() const noexcept;

    bool m_defaultShown = true;
    bool m_moreShown = true;
    int m_cell = kCellSize;
    int m_edge = 2;
    int m_gridLeft = 2;  // left of column 0
    int m_gridTop = 2;   // top of row 0
    CTQRect m_window{};
    CTQRect m_defaultRect{};
    CTQRect m_moreRect{};
    CTQRect m_palette{};
};

// What the popup's entries stand for while it is open: the highlighted entry
// and its colour, the entry it was opened on, and the result of the ending.
class QEV_EXPORT CTQColorPopupSelection {
 public:
    // Opens on a colour: no entry highlighted, the current colour that colour.
    void Open(COLORREF initial, int pickedIndex) noexcept;

    COLORREF GetInitialColor() const noexcept { return m_initial; }
    COLORREF GetCurrentColor() const noexcept { return m_current; }
    int GetCurrentIndex() const noexcept { return m_currentIndex; }
    int GetPickedIndex() const noexcept { return m_pickedIndex; }

    // Highlights an entry and returns the colour of its TQCPN_SELCHANGE: a cell's
    // colour, CLR_DEFAULT for the default entry, the initial colour for the
    // more-colours entry and for none. The current colour follows, but is
    // 0xFFFFFFFF for none.
    COLORREF SetCurrent(int index) noexcept;

    // Whether ending with `message` asks the colour dialog first: an OK on the
    // more-colours entry.
    bool NeedsColorDialog(unsigned message) const noexcept;
    // The colour an ending sends: the initial colour for a cancel, the current
    // colour for an OK.
    COLORREF Result(unsigned message) const noexcept;

 private:
    COLORREF m_initial = CLR_DEFAULT;
    COLORREF m_current = CLR_DEFAULT;
    int m_currentIndex = TQCP_NO_ENTRY;
    int m_pickedIndex = TQCP_NO_ENTRY;
};

}  // namespace tqc
