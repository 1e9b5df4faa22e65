#pragma once
// The grid control's model, without the toolkit: cell storage (or cells asked
// for in virtual mode), fixed rows and columns, row heights and column widths,
// geometry against a viewport of given size and scroll position, scroll bar
// ranges, state bits, the focus cell and the selection, keyboard moves, the
// mouse-mode state machine with row and column sizing, in-place edit starts and
// ends, copy and paste text, and sorting. The widget passes its events here and
// draws what the model says; the model tells it what to redraw and what to
// send its owner through CTQGridHost.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/base/export.h"
#include "hosts/controls/grid/grid_types.h"

namespace tqc {

// What the model needs of the window it serves. Every operation has a default
// that does nothing, so tests implement only what they look at.
class QEV_EXPORT CTQGridHost {
 public:
    virtual ~CTQGridHost();
    // A notification to the owner; its answer.
    virtual long Notify(int /*code*/, CTQCellID /*cell*/) { return 0; }
    // The cells about to be drawn in virtual mode (all -1 when drawing ended).
    virtual void CacheHint(const CTQCellRange& /*range*/) {}
    // Virtual mode: fill the cell's contents (state, defaults already set).
    virtual void GetDispInfo(CTQCellID /*cell*/, CTQGridCell& /*contents*/) {}
    virtual void InvalidateCell(CTQCellID /*cell*/) {}
    virtual void InvalidateAll() {}
    // The scroll ranges or positions changed.
    virtual void ScrollBarsChanged() {}
    // Open the in-place editor over the cell (the model has checked and asked the owner).
    virtual void StartEdit(CTQCellID /*cell*/, const CTQRect& /*rect*/, CTQPoint /*point*/, unsigned /*character*/) {}
    // Close an open in-place editor (its result comes back through OnEndEditCell).
    virtual void EndEdit() {}
    virtual void HideTitleTip() {}
    // Clipboard and drag commands of the keyboard.
    virtual void EditCopy() {}
    virtual void EditCut() {}
    virtual void EditPaste() {}
    virtual void BeginDrag() {}
    // The sizing line moved (modes 7 and 9); drawn over the cells.
    virtual void SizingLineChanged() {}
    // The text size of one line in a cell's font (or the default cell's, null).
    virtual CTQSize MeasureText(std::string_view text, const CTQCellFont* /*font*/)
    {
        return {static_cast<int>(text.size()) * 8, 16};
    }
    // The height of a word-wrapped text in a given width.
    virtual int MeasureWrappedHeight(std::string_view text, const CTQCellFont* font, int /*width*/)
    {
        return MeasureText(text, font).cy;
    }
    // The width of an image of the image list; 0 without one.
    virtual int ImageWidth(int /*image*/) { return 0; }
    // Whether the cell accepts a new text (a cell class's ValidateEdit).
    virtual bool ValidateEdit(CTQCellID /*cell*/, const std::string& /*text*/) { return true; }
    // A left button release over a valid cell (the owner's command with code 0).
    virtual void PostCommand() {}
};

// The mouse modes of the grid.
enum class GridMouseMode : int {
    None = 0,
    SelectAll = 1,
    SelectCols = 2,
    SelectRows = 3,
    SelectCells = 4,
    OverRowDivide = 6,
    SizingRow = 7,
    OverColDivide = 8,
    SizingCol = 9,
    PrepareEdit = 10,
    PrepareDrag = 11,
    Dragging = 12,
};

enum class GridKey { Left, Right, Up, Down, Tab, PageUp, PageDown, Home, End, Delete, F2, Insert, C, X, V, A, Other };

struct GridModifiers {
    bool shift = false;
    bool ctrl = false;
};

// Which cursor the pointer wants over the grid.
enum class GridCursor { Arrow, SizeWE, SizeNS };

// The scroll bars as ResetScrollBars leaves them.
struct GridScrollBars {
    bool horzShown = false;
    bool vertShown = false;
    int horzMax = 0;  // the range is 0 to max; the page is the free width
    int vertMax = 0;
    int horzPage = 0;
    int vertPage = 0;
};

// How a sort compares two cells of the sort column: negative, 0, positive.
using GridCompare = std::function<int(const CTQGridCell*, const CTQGridCell*, std::intptr_t)>;

class QEV_EXPORT CTQGridModel {
 public:
    explicit CTQGridModel(CTQGridHost& host, int rows = 0, int cols = 0, int fixedRows = 0, int fixedCols = 0);
    ~CTQGridModel();
    CTQGridModel(const CTQGridModel&) = delete;
    CTQGridModel& operator=(const CTQGridModel&) = delete;

    // --- Options.
    void SetVirtualMode(bool on);
    bool GetVirtualMode() const noexcept { return m_virtual; }
    void SetEditable(bool on) noexcept { m_editable = on; }
    bool IsEditable() const noexcept { return m_editable; }
    void SetListMode(bool on) noexcept { m_listMode = on; }
    bool GetListMode() const noexcept { return m_listMode; }
    void SetSingleRowSelection(bool on) noexcept { m_singleRowSelection = on; }
    void SetSingleColSelection(bool on) noexcept { m_singleColSelection = on; }
    void EnableSelection(bool on);
    bool IsSelectable() const noexcept { return m_enableSelection; }
    void SetFixedRowSelection(bool on) noexcept { m_fixedRowSelection = on; }
    void SetFixedColumnSelection(bool on) noexcept { m_fixedColSelection = on; }
    void SetHeaderSort(bool on) noexcept { m_headerSort = on; }
    void SetHandleTabKey(bool on) noexcept { m_handleTab = on; }
    bool GetHandleTabKey() const noexcept { return m_handleTab; }
    void EnableDragAndDrop(bool on) noexcept { m_dragAndDrop = on; }
    bool GetDragAndDrop() const noexcept { return m_dragAndDrop; }
    void SetRowResize(bool on) noexcept { m_allowRowResize = on; }
    void SetColumnResize(bool on) noexcept { m_allowColResize = on; }
    void EnableHiddenColUnhide(bool on) noexcept { m_hiddenColUnhide = on; }
    void EnableHiddenRowUnhide(bool on) noexcept { m_hiddenRowUnhide = on; }
    void EnableColumnHide(bool on) noexcept { m_allowColHide = on; }
    void EnableRowHide(bool on) noexcept { m_allowRowHide = on; }
    void SetTrackFocusCell(bool on) noexcept { m_trackFocusCell = on; }
    bool GetTrackFocusCell() const noexcept { return m_trackFocusCell; }
    void SetFrameFocusCell(bool on) noexcept { m_frameFocus = on; }
    bool GetFrameFocusCell() const noexcept { return m_frameFocus; }
    void SetGridLines(int lines) noexcept { m_gridLines = lines; }
    int GetGridLines() const noexcept { return m_gridLines; }
    void SetAutoSizeStyle(int style) noexcept { m_autoSizeStyle = style; }
    void SetAllowDraw(bool on) noexcept { m_allowDraw = on; }
    bool GetAllowDraw() const noexcept { return m_allowDraw; }
    static constexpr int kResizeCaptureRange = 3;

    // --- Counts and storage.
    int GetRowCount() const noexcept { return m_rows; }
    int GetColumnCount() const noexcept { return m_cols; }
    int GetFixedRowCount() const noexcept { return m_fixedRows; }
    int GetFixedColumnCount() const noexcept { return m_fixedCols; }
    bool SetRowCount(int n);
    bool SetColumnCount(int n);
    bool SetFixedRowCount(int n);
    bool SetFixedColumnCount(int n);
    int InsertRow(const std::string& heading, int row = -1);
    bool DeleteRow(int row);
    void DeleteAllItems();

    // The cell; null outside the table. In virtual mode one cell object holds
    // the contents of the last cell asked for.
    CTQGridCell* GetCell(int row, int col);
    const CTQGridCell* GetCell(int row, int col) const { return const_cast<CTQGridModel*>(this)->GetCell(row, col); }
    // Stores a cell (not in virtual mode).
    bool SetCell(int row, int col, std::unique_ptr<CTQGridCell> cell);
    CTQGridDefaultCell& GetDefaultCell(bool fixedRow, bool fixedCol) noexcept
    {
        return m_defaults[(fixedRow ? 2 : 0) + (fixedCol ? 1 : 0)];
    }
    const CTQGridDefaultCell& GetDefaultCell(bool fixedRow, bool fixedCol) const noexcept
    {
        return m_defaults[(fixedRow ? 2 : 0) + (fixedCol ? 1 : 0)];
    }
    const CTQGridDefaultCell& DefaultCellOf(const CTQGridCell& cell) const noexcept
    {
        return GetDefaultCell(cell.IsFixedRow(), cell.IsFixedCol());
    }
    // A font for all four default cells: margin one space, width
    // " XXXXXXXXXXXX ", height 3/2 of its height. Without a measurer (null
    // host measures) margin 3, width 40, height 16.
    void SetDefaultFont(const CTQCellFont& font, bool canMeasure = true);

    // What a cell draws with: its own values or its default cell's.
    unsigned EffectiveFormat(const CTQGridCell& cell) const noexcept;
    int EffectiveMargin(const CTQGridCell& cell) const noexcept;
    const CTQCellFont* EffectiveFont(const CTQGridCell& cell) const noexcept;

    // --- Sizes.
    int GetRowHeight(int row) const noexcept;
    int GetColumnWidth(int col) const noexcept;
    bool SetRowHeight(int row, int height);
    bool SetColumnWidth(int col, int width);
    int GetFixedRowHeight() const noexcept;
    int GetFixedColumnWidth() const noexcept;
    int GetVirtualHeight() const noexcept;
    int GetVirtualWidth() const noexcept;
    // A cell's extent for a text: its size plus 4 margins across, 2 down.
    CTQSize GetTextExtent(int row, int col, const std::string& text);
    CTQSize GetCellExtent(int row, int col);
    bool AutoSizeColumn(int col, int style = 0, bool resetScroll = true);
    bool AutoSizeRow(int row, bool resetScroll = true);

    // --- Viewport and scrolling. The area is the client size without bars;
    // the bar sizes are taken off it when the bars are needed.
    void SetViewport(CTQSize area, int vertBarWidth = 0, int horzBarHeight = 0);
    CTQSize GetClientSize() const noexcept { return m_client; }
    const GridScrollBars& GetScrollBars() const noexcept { return m_bars; }
    void ResetScrollBars();
    int GetScrollPos(bool vertical) const noexcept { return vertical ? m_vpos : m_hpos; }
    // Bounded to the bar's range; false when the position did not change.
    bool SetScrollPos(bool vertical, int pos);
    enum class ScrollCode { LineUp, LineDown, PageUp, PageDown, Top, Bottom };
    bool Scroll(bool vertical, ScrollCode code);
    void EnsureVisible(int row, int col);

    // --- Geometry, client coordinates, inclusive rectangles.
    CTQCellID GetTopLeftNonFixedCell(bool force = false) const;
    CTQCellRange GetVisibleNonFixedCellRange(CTQRect* rect = nullptr, bool force = false) const;
    CTQCellID GetCellFromPt(CTQPoint p, bool allowFixed = true) const;
    bool GetCellOrigin(int row, int col, CTQPoint& origin) const;
    bool GetCellRect(int row, int col, CTQRect& rect) const;
    bool GetCellRangeRect(const CTQCellRange& range, CTQRect& rect) const;
    // The cell's text rectangle within its rectangle (after its image).
    CTQRect GetTextRect(int row, int col, const CTQRect& cellRect);
    bool IsValid(int row, int col) const noexcept { return row >= 0 && row < m_rows && col >= 0 && col < m_cols; }
    bool IsValid(CTQCellID cell) const noexcept { return IsValid(cell.row, cell.col); }
    bool IsValid(const CTQCellRange& r) const noexcept
    {
        return r.IsValid() && r.maxRow < m_rows && r.maxCol < m_cols;
    }
    bool IsCellVisible(int row, int col) const;
    bool IsCellFixed(int row, int col) const noexcept { return row < m_fixedRows || col < m_fixedCols; }

    // --- Cell state and text.
    unsigned GetItemState(int row, int col) const;
    bool SetItemState(int row, int col, unsigned state);
    std::string GetItemText(int row, int col) const;
    bool SetItemText(int row, int col, const std::string& text);
    bool SetItemBkColour(int row, int col, COLORREF c);
    bool SetItemFgColour(int row, int col, COLORREF c);
    bool SetItemFormat(int row, int col, unsigned format);
    bool SetItemData(int row, int col, std::intptr_t data);
    std::intptr_t GetItemData(int row, int col) const;
    void SetModified(bool modified = true, int row = -1, int col = -1);
    bool GetModified() const noexcept { return m_modified; }
    bool IsCellEditable(int row, int col) const;
    bool IsCellSelected(int row, int col) const;

    // --- Focus and selection.
    CTQCellID GetFocusCell() const noexcept { return m_focus; }
    CTQCellID SetFocusCell(int row, int col);
    CTQCellID SetFocusCell(CTQCellID cell) { return SetFocusCell(cell.row, cell.col); }
    CTQCellRange GetSelectedRange() const;
    void SetSelectedRange(int minRow, int minCol, int maxRow, int maxCol, bool force = false, bool select = true);
    void SetSelectedRange(const CTQCellRange& r, bool force = false, bool select = true)
    {
        SetSelectedRange(r.minRow, r.minCol, r.maxRow, r.maxCol, force, select);
    }
    // Empties the selection and, unless kept, the focus cell.
    void ResetSelectedRange(bool keepFocus = false);
    void SelectAllCells();
    void SelectCells(CTQCellID cell, bool force = false, bool select = true);
    void SelectColumns(CTQCellID cell, bool force = false, bool select = true);
    void SelectRows(CTQCellID cell, bool force = false, bool select = true);
    void OnSelecting(CTQCellID cell);
    std::size_t GetSelectedCount() const noexcept { return m_selected.size(); }
    void OnEditSelectAll();

    // --- Keyboard.
    // A key press; false when the grid does not take it (default processing).
    bool OnKeyDown(GridKey key, GridModifiers mods);
    // A typed character (after the key press); true when it started an edit.
    bool OnChar(unsigned character, bool ctrl);

    // --- Mouse.
    void OnLButtonDown(CTQPoint p, GridModifiers mods);
    void OnMouseMove(CTQPoint p, bool leftButton);
    void OnLButtonUp(CTQPoint p);
    void OnLButtonDblClk(CTQPoint p);
    void OnRButtonUp(CTQPoint p);
    // The auto-scroll tick while cells are selected by dragging; the pointer in client coordinates.
    void OnAutoScroll(CTQPoint p);
    void OnCaptureLost();
    void OnFixedRowClick(CTQCellID cell);
    void OnFixedColumnClick(CTQCellID cell);
    GridMouseMode GetMouseMode() const noexcept { return m_mouseMode; }
    void SetMouseMode(GridMouseMode mode) noexcept { m_mouseMode = mode; }
    bool IsLeftButtonDown() const noexcept { return m_lButtonDown; }
    void SetLeftButtonDown(bool down) noexcept { m_lButtonDown = down; }
    GridCursor GetCursor() const noexcept { return m_cursor; }
    // Whether the auto-scroll timer should run.
    bool IsAutoScrolling() const noexcept { return m_autoScroll; }
    CTQCellID GetClickCell() const noexcept { return m_clickCell; }
    // While sizing: the line's position (x for columns, y for rows) and the
    // bounds the drag is clamped to.
    int GetSizingLine() const noexcept { return m_sizingLine; }
    int GetSizingMin() const noexcept { return m_sizingMin; }
    int GetSizingMax() const noexcept { return m_sizingMax; }

    // --- Editing.
    void OnEditCell(int row, int col, CTQPoint point, unsigned character);
    void EditFocusCell() { OnEditCell(m_focus.row, m_focus.col, {-1, -1}, 1); }
    void OnEndEditCell(int row, int col, const std::string& text);
    // The end of an in-place edit: the text and the key that ended it (0 for none).
    void OnEndInPlaceEdit(int row, int col, const std::string& text, unsigned lastKey);
    bool SetItemTextWithNotify(int row, int col, const std::string& text);
    // The cell whose in-place editor is open; invalid for none.
    CTQCellID GetEditingCell() const noexcept { return m_editing; }
    bool IsEditing(int row, int col) const noexcept { return m_editing == CTQCellID{row, col}; }

    // --- Clipboard text: a tab between cells, a line feed between rows.
    std::optional<std::string> CopyTextFromGrid();
    void CutSelectedText();
    bool PasteTextToGrid(CTQCellID cell, std::string_view text, bool selectPasted);
    // The cell a paste goes to: the selection's top left, else the focus cell,
    // else the first visible non-fixed cell; invalid for none.
    CTQCellID GetPasteCell() const;

    // --- Sorting.
    void SetSortColumn(int col);
    int GetSortColumn() const noexcept { return m_sortColumn; }
    bool GetSortAscending() const noexcept { return m_sortAscending; }
    void SetCompareFunction(GridCompare compare) { m_compare = std::move(compare); }
    bool SortTextItems(int col, bool ascending, std::intptr_t data = 0);
    bool SortItems(const GridCompare& compare, int col, bool ascending, std::intptr_t data = 0);

    static std::uint64_t SelectionKey(int row, int col) noexcept
    {
        return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(col)) << 32) | static_cast<std::uint32_t>(row);
    }

 private:
    using Row = std::vector<std::unique_ptr<CTQGridCell>>;

    std::unique_ptr<CTQGridCell> CreateCell(int row, int col);
    void DestroyCell(int row, int col);
    void ClearTopLeftCache() const noexcept { m_topLeft = {-1, -1}; }
    void RedrawCell(int row, int col);
    void RedrawHeadersOf(CTQCellID cell, CTQCellID other);
    void Refresh();
    int LineStep(bool vertical, bool forward) const;
    bool IsInTextRect(CTQCellID cell, CTQPoint p);
    // Near a divider: the cursor and mode; nothing when not near.
    std::optional<GridMouseMode> DividerAt(CTQPoint p) const;
    void BeginSizing(CTQPoint p);
    bool CellInRange(int row, int col) const;
    void SortRange(int col, bool ascending, std::intptr_t data, int low, int high, const GridCompare& compare);
    void SwapRows(int a, int b);

    CTQGridHost& m_host;
    int m_rows = 0, m_cols = 0, m_fixedRows = 0, m_fixedCols = 0;
    std::vector<int> m_rowHeights;
    std::vector<int> m_colWidths;
    std::vector<Row> m_cells;
    CTQGridDefaultCell m_defaults[4];
    CTQGridCell m_virtualCell;

    bool m_virtual = false;
    bool m_editable = true;
    bool m_modified = false;
    bool m_listMode = false;
    bool m_singleRowSelection = false;
    bool m_singleColSelection = false;
    bool m_allowDraw = true;
    bool m_enableSelection = true;
    bool m_fixedColSelection = true;
    bool m_fixedRowSelection = true;
    bool m_headerSort = false;
    bool m_handleTab = true;
    bool m_dragAndDrop = false;
    bool m_allowRowResize = true;
    bool m_allowColResize = true;
    bool m_hiddenColUnhide = true;
    bool m_hiddenRowUnhide = true;
    bool m_allowColHide = true;
    bool m_allowRowHide = true;
    bool m_trackFocusCell = true;
    bool m_frameFocus = true;
    int m_gridLines = GVL_BOTH;
    int m_autoSizeStyle = 3;

    CTQSize m_area{0, 0};
    int m_vertBarWidth = 0, m_horzBarHeight = 0;
    CTQSize m_client{0, 0};
    GridScrollBars m_bars;
    int m_hpos = 0, m_vpos = 0;
    mutable CTQCellID m_topLeft;

    CTQCellID m_focus, m_selStart, m_clickCell, m_editing;
    std::map<std::uint64_t, CTQCellID> m_selected;
    std::map<std::uint64_t, CTQCellID> m_prevSelected;
    GridMouseMode m_mouseMode = GridMouseMode::None;
    bool m_lButtonDown = false;
    bool m_autoScroll = false;
    GridCursor m_cursor = GridCursor::Arrow;
    CTQPoint m_downPoint{0, 0}, m_lastPoint{0, 0};
    int m_sizingLine = -1, m_sizingMin = 0, m_sizingMax = 0;

    int m_sortColumn = -1;
    bool m_sortAscending = true;
    GridCompare m_compare;
};

}  // namespace tqc
