#include "hosts/controls/grid/grid_model.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "hosts/controls/grid/grid_schedule.h"

namespace tqc {
namespace grid_model_test {

struct Told {
    int code;
    CTQCellID cell;
    friend bool operator==(const Told&, const Told&) = default;
};

// A host that records what the model tells it; text is 8 px a character, 16 high.
class RecordingHost : public CTQGridHost {
 public:
    long Notify(int code, CTQCellID cell) override
    {
        told.push_back({code, cell});
        const auto it = answers.find(code);
        return it == answers.end() ? 0 : it->second;
    }
    void GetDispInfo(CTQCellID cell, CTQGridCell& contents) override
    {
        contents.text = std::to_string(cell.row) + ":" + std::to_string(cell.col);
    }
    void StartEdit(CTQCellID cell, const CTQRect&, CTQPoint, unsigned character) override
    {
        edits.push_back({cell, character});
    }
    void BeginDrag() override { ++drags; }
    void EditCopy() override { ++copies; }
    bool Told_(int code) const
    {
        for (const Told& t : told)
            if (t.code == code)
                return true;
        return false;
    }
    std::vector<Told> told;
    std::map<int, long> answers;
    std::vector<std::pair<CTQCellID, unsigned>> edits;
    int drags = 0;
    int copies = 0;
};

// A grid of rows × columns with one fixed row and column, columns 50 wide,
// rows 20 high, shown in a client area of 200 × 100 without scroll bars.
struct Grid {
    explicit Grid(int rows = 10, int cols = 6, int fixedRows = 1, int fixedCols = 1)
        : model(host, rows, cols, fixedRows, fixedCols)
    {
        for (int c = 0; c < cols; ++c)
            model.SetColumnWidth(c, 50);
        for (int r = 0; r < rows; ++r)
            model.SetRowHeight(r, 20);
        model.SetViewport({200, 100});
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c)
                model.SetItemText(r, c, "r" + std::to_string(r) + "c" + std::to_string(c));
    }
    std::vector<CTQCellID> Selected() const
    {
        std::vector<CTQCellID> cells;
        for (int r = 0; r < model.GetRowCount(); ++r)
            for (int c = 0; c < model.GetColumnCount(); ++c)
                if (model.IsCellSelected(r, c))
                    cells.push_back({r, c});
        return cells;
    }
    // The centre of a cell in client coordinates.
    CTQPoint Centre(int row, int col) const
    {
        CTQRect r;
        EXPECT_TRUE(model.GetCellRect(row, col, r));
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    RecordingHost host;
    CTQGridModel model;
};

TEST(GridModel, AnEmptyGridHasNoBarsNoCellsAndInsertRowMakesAColumn)
{
    RecordingHost host;
    CTQGridModel grid(host);
    grid.SetViewport({200, 100});
    EXPECT_FALSE(grid.GetScrollBars().horzShown);
    EXPECT_FALSE(grid.GetScrollBars().vertShown);
    EXPECT_EQ(grid.GetCellFromPt({5, 5}), (CTQCellID{-1, -1}));
    EXPECT_EQ(grid.InsertRow("first"), 0);
    EXPECT_EQ(grid.GetColumnCount(), 1);
    EXPECT_EQ(grid.GetItemText(0, 0), "first");
    EXPECT_EQ(grid.GetRowHeight(0), 16 + 2 * grid.GetDefaultCell(false, false).margin);
}

TEST(GridModel, EdgeCasesOfCountsAndSizes)
{
    Grid g(3, 3, 0, 0);
    // A fixed row count above the row count grows the rows first.
    EXPECT_TRUE(g.model.SetFixedRowCount(5));
    EXPECT_EQ(g.model.GetRowCount(), 5);
    EXPECT_EQ(g.model.GetItemState(4, 1) & (GVIS_FIXED | GVIS_FIXEDROW), GVIS_FIXED | GVIS_FIXEDROW);
    EXPECT_EQ(g.model.GetRowHeight(-1), -1);
    EXPECT_EQ(g.model.GetColumnWidth(g.model.GetColumnCount()), -1);
    // A column of width 0 is not auto-sized.
    g.model.SetColumnWidth(1, 0);
    EXPECT_FALSE(g.model.AutoSizeColumn(1));
    EXPECT_EQ(g.model.GetColumnWidth(1), 0);
    EXPECT_TRUE(g.model.AutoSizeColumn(2));
}

TEST(GridModel, VirtualModeGivesOneCellObjectWithTheLastContents)
{
    RecordingHost host;
    CTQGridModel grid(host);
    grid.SetVirtualMode(true);
    grid.SetRowCount(5);
    grid.SetColumnCount(5);
    const CTQGridCell* a = grid.GetCell(1, 2);
    const CTQGridCell* b = grid.GetCell(3, 4);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->text, "3:4");
    EXPECT_FALSE(grid.SetItemText(1, 1, "x"));
    // The selection map still works.
    grid.SetSelectedRange(1, 1, 2, 2);
    EXPECT_TRUE(grid.IsCellSelected(2, 2));
    EXPECT_EQ(grid.GetCell(2, 2)->state & GVIS_SELECTED, GVIS_SELECTED);
}

TEST(GridModel, RowsBeyond65535KeepTheirOwnSelection)
{
    RecordingHost host;
    CTQGridModel grid(host);
    grid.SetVirtualMode(true);
    grid.SetRowCount(70000);
    grid.SetColumnCount(2);
    grid.SetSelectedRange(65536, 1, 65536, 1);
    EXPECT_TRUE(grid.IsCellSelected(65536, 1));
    EXPECT_FALSE(grid.IsCellSelected(0, 1));
    EXPECT_EQ(grid.GetSelectedRange(), (CTQCellRange{65536, 1, 65536, 1}));
}

TEST(GridModel, SettingTheSortColumnsTextResetsTheSortColumn)
{
    Grid g;
    g.model.SortTextItems(2, true);
    EXPECT_EQ(g.model.GetSortColumn(), 2);
    g.model.SetItemText(3, 1, "other column");
    EXPECT_EQ(g.model.GetSortColumn(), 2);
    g.model.SetItemText(3, 2, "sort column");
    EXPECT_EQ(g.model.GetSortColumn(), -1);
}

TEST(GridModel, DeletingRowsAroundTheFocus)
{
    Grid g;
    g.model.SetFocusCell(5, 2);
    EXPECT_TRUE(g.model.DeleteRow(2));
    EXPECT_EQ(g.model.GetFocusCell(), (CTQCellID{4, 2}));
    EXPECT_EQ(g.model.GetItemText(4, 2), "r5c2");
    EXPECT_TRUE(g.model.DeleteRow(4));
    EXPECT_EQ(g.model.GetFocusCell(), (CTQCellID{-1, -1}));
    EXPECT_FALSE(g.model.DeleteRow(99));
}

TEST(GridCells, DefaultsAndExtents)
{
    RecordingHost host;
    CTQGridModel grid(host, 2, 2);
    // A default cell made without measuring: 40 × 16, margin 3.
    grid.SetDefaultFont({"Sans", 12}, false);
    const CTQGridDefaultCell& d = grid.GetDefaultCell(false, false);
    EXPECT_EQ(d.width, 40);
    EXPECT_EQ(d.height, 16);
    EXPECT_EQ(d.margin, 3);
    // Format -1 takes the default cell's; an empty text measures as the default size.
    EXPECT_EQ(grid.EffectiveFormat(*grid.GetCell(1, 1)), kDefaultCellFormat);
    grid.SetItemFormat(1, 1, kFormatUnset);
    EXPECT_EQ(grid.EffectiveFormat(*grid.GetCell(1, 1)), kDefaultCellFormat);
    const CTQSize empty = grid.GetTextExtent(1, 1, "");
    EXPECT_EQ(empty.cx, 40);
    EXPECT_EQ(empty.cy, 16);
    // A word-broken multi-line text measures its widest line (+1), plus 4 margins across.
    grid.SetItemFormat(1, 1, DT_WORDBREAK);
    EXPECT_EQ(grid.GetTextExtent(1, 1, "ab\nabcdef\nabc").cx, 6 * 8 + 1 + 4 * 3);
    // With measuring: margin one space, width " XXXXXXXXXXXX ", height 3/2.
    grid.SetDefaultFont({"Sans", 12}, true);
    EXPECT_EQ(d.margin, 8);
    EXPECT_EQ(d.width, 14 * 8);
    EXPECT_EQ(d.height, 24);
    EXPECT_TRUE(d.IsReadOnly());
}

TEST(GridGeometry, CellsFromPointsWithScrolling)
{
    Grid g;
    struct Case {
        CTQPoint p;
        bool allowFixed;
        CTQCellID cell;
    };
    const Case cases[] = {
        {{10, 10}, true, {0, 0}},  {{10, 10}, false, {-1, -1}}, {{60, 25}, true, {1, 1}},
        {{149, 39}, true, {1, 2}}, {{150, 40}, true, {2, 3}},   {{-1, 5}, true, {0, -1}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(g.model.GetCellFromPt(c.p, c.allowFixed), c.cell) << c.p.x << "," << c.p.y;
    // Scrolled one column and two rows on: the fixed cells stay, the others move.
    g.model.SetViewport({200, 100}, 10, 10);
    ASSERT_TRUE(g.model.GetScrollBars().horzShown);
    ASSERT_TRUE(g.model.GetScrollBars().vertShown);
    g.model.SetScrollPos(false, 50);
    g.model.SetScrollPos(true, 40);
    EXPECT_EQ(g.model.GetTopLeftNonFixedCell(), (CTQCellID{3, 2}));
    EXPECT_EQ(g.model.GetCellFromPt({60, 25}), (CTQCellID{3, 2}));
    CTQPoint origin;
    EXPECT_FALSE(g.model.GetCellOrigin(1, 1, origin));
    EXPECT_TRUE(g.model.GetCellOrigin(0, 3, origin));
    EXPECT_EQ(origin.x, 100);
    EXPECT_EQ(origin.y, 0);
    const CTQCellRange visible = g.model.GetVisibleNonFixedCellRange();
    EXPECT_EQ(visible, (CTQCellRange{3, 2, 6, 4}));
    EXPECT_TRUE(g.model.IsCellVisible(6, 4));
    EXPECT_FALSE(g.model.IsCellVisible(7, 4));
}

TEST(GridScrollBars, BarsAndRanges)
{
    Grid g(10, 6);
    g.model.SetViewport({400, 300}, 10, 10);
    EXPECT_FALSE(g.model.GetScrollBars().vertShown);
    EXPECT_FALSE(g.model.GetScrollBars().horzShown);
    g.model.SetViewport({200, 100}, 10, 10);
    const GridScrollBars& bars = g.model.GetScrollBars();
    EXPECT_TRUE(bars.vertShown);
    EXPECT_EQ(bars.vertMax, 9 * 20 - 1);
    EXPECT_EQ(bars.vertPage, 100 - 20 - 10);
    EXPECT_TRUE(bars.horzShown);
    EXPECT_EQ(bars.horzMax, 5 * 50 - 1);
    EXPECT_EQ(g.model.GetClientSize().cx, 190);
    // Positions stay within max - page + 1.
    g.model.SetScrollPos(true, 10000);
    EXPECT_EQ(g.model.GetScrollPos(true), bars.vertMax - bars.vertPage + 1);
}

TEST(GridKeyboard, MovesAndSelection)
{
    Grid g(4, 4);
    g.model.SetViewport({400, 300});
    g.model.SetFocusCell(1, 1);
    // Plain moves collapse the selection to the new focus cell.
    g.model.OnKeyDown(GridKey::Right, {});
    EXPECT_EQ(g.model.GetFocusCell(), (CTQCellID{1, 2}));
    EXPECT_EQ(g.Selected(), (std::vector<CTQCellID>{{1, 2}}));
    // Shift extends from the start cell.
    g.model.OnKeyDown(GridKey::Down, {true, false});
    g.model.OnKeyDown(GridKey::Down, {true, false});
    EXPECT_EQ(g.Selected(), (std::vector<CTQCellID>{{1, 2}, {2, 2}, {3, 2}}));
    g.model.OnKeyDown(GridKey::Left, {true, false});
    EXPECT_EQ(g.model.GetSelectedRange(), (CTQCellRange{1, 1, 3, 2}));
    g.model.OnKeyDown(GridKey::Up, {});
    EXPECT_EQ(g.Selected(), (std::vector<CTQCellID>{{2, 1}}));
    EXPECT_TRUE(g.host.Told_(GVN_SELCHANGING));
    EXPECT_TRUE(g.host.Told_(GVN_SELCHANGED));

    struct Case {
        CTQCellID from;
        GridKey key;
        bool shift;
        CTQCellID to;
    };
    const Case cases[] = {
        {{3, 3}, GridKey::Tab, false, {3, 3}},   // the last cell: Tab leaves the focus
        {{1, 3}, GridKey::Tab, false, {2, 1}},   // wraps to the next row's first non-fixed column
        {{2, 1}, GridKey::Tab, true, {1, 3}},    // Shift+Tab wraps back to the row above
        {{1, 1}, GridKey::Tab, true, {1, 1}},    // nothing above the first non-fixed row
        {{1, 1}, GridKey::Left, false, {1, 1}},  // no fixed column is reached
        {{1, 1}, GridKey::Up, false, {1, 1}},
        {{3, 1}, GridKey::Down, false, {3, 1}},
        {{2, 2}, GridKey::Home, false, {2, 1}},
        {{2, 2}, GridKey::End, false, {2, 3}},
        {{2, 2}, GridKey::PageDown, false, {3, 2}},  // nothing scrolls: the last row
        {{2, 2}, GridKey::PageUp, false, {1, 2}},
    };
    for (const Case& c : cases) {
        g.model.SetFocusCell(c.from);
        g.model.OnKeyDown(c.key, {c.shift, false});
        EXPECT_EQ(g.model.GetFocusCell(), c.to) << static_cast<int>(c.key) << " from " << c.from.row << ","
                                                << c.from.col;
    }
    // Hidden columns and rows are skipped.
    g.model.SetColumnWidth(2, 0);
    g.model.SetFocusCell(1, 1);
    g.model.OnKeyDown(GridKey::Right, {});
    EXPECT_EQ(g.model.GetFocusCell(), (CTQCellID{1, 3}));
    g.model.SetRowHeight(2, 0);
    g.model.OnKeyDown(GridKey::Down, {});
    EXPECT_EQ(g.model.GetFocusCell(), (CTQCellID{3, 3}));
    // Ctrl+C copies; a typed letter starts an edit with it.
    g.model.OnKeyDown(GridKey::C, {false, true});
    EXPECT_EQ(g.host.copies, 1);
    EXPECT_TRUE(g.model.OnChar('k', false));
    ASSERT_EQ(g.host.edits.size(), 1u);
    EXPECT_EQ(g.host.edits[0].second, static_cast<unsigned>('k'));
    EXPECT_FALSE(g.model.OnChar(27, false));
}

TEST(GridKeyboard, MovingOffTheVisibleCellsScrolls)
{
    Grid g(20, 10);
    g.model.SetViewport({200, 100}, 10, 10);
    g.model.SetFocusCell(1, 1);
    for (int i = 0; i < 6; ++i)
        g.model.OnKeyDown(GridKey::Down, {});
    EXPECT_EQ(g.model.GetFocusCell().row, 7);
    EXPECT_TRUE(g.model.IsCellVisible(7, 1));
    CTQRect r;
    ASSERT_TRUE(g.model.GetCellRect(7, 1, r));
    EXPECT_LT(r.bottom, g.model.GetClientSize().cy);
    g.model.OnKeyDown(GridKey::End, {false, true});
    EXPECT_EQ(g.model.GetFocusCell(), (CTQCellID{19, 9}));
    EXPECT_TRUE(g.model.IsCellVisible(19, 9));
    g.model.OnKeyDown(GridKey::Home, {false, true});
    EXPECT_EQ(g.model.GetFocusCell(), (CTQCellID{1, 1}));
    EXPECT_EQ(g.model.GetScrollPos(true), 0);
    EXPECT_EQ(g.model.GetScrollPos(false), 0);
}

TEST(GridMouse, ClicksDragsAndEditStarts)
{
    Grid g(5, 4);
    g.model.SetViewport({400, 300});
    const CTQPoint p = g.Centre(2, 2);
    g.model.OnLButtonDown(p, {});
    g.model.OnLButtonUp(p);
    EXPECT_EQ(g.model.GetFocusCell(), (CTQCellID{2, 2}));
    EXPECT_EQ(g.Selected(), (std::vector<CTQCellID>{{2, 2}}));
    EXPECT_TRUE(g.host.edits.empty());
    // A second click on the focus cell's text edits it on release...
    g.model.OnLButtonDown(p, {});
    EXPECT_EQ(g.model.GetMouseMode(), GridMouseMode::PrepareEdit);
    g.model.OnLButtonUp(p);
    ASSERT_EQ(g.host.edits.size(), 1u);
    EXPECT_EQ(g.host.edits[0].first, (CTQCellID{2, 2}));
    EXPECT_EQ(g.host.edits[0].second, 1u);
    // ... but a movement before the release is a drag attempt and starts no edit.
    g.model.OnLButtonDown(p, {});
    g.model.OnMouseMove({p.x + 1, p.y}, true);
    EXPECT_EQ(g.host.drags, 1);
    g.model.OnLButtonUp({p.x + 1, p.y});
    EXPECT_EQ(g.host.edits.size(), 1u);
    // Dragging over cells selects a range.
    g.model.OnLButtonDown(g.Centre(1, 1), {});
    g.model.OnMouseMove(g.Centre(3, 2), true);
    g.model.OnLButtonUp(g.Centre(3, 2));
    EXPECT_EQ(g.model.GetSelectedRange(), (CTQCellRange{1, 1, 3, 2}));
    EXPECT_EQ(g.model.GetSelectedCount(), 6u);
    // Ctrl-click on a selected cell deselects it and keeps the rest.
    g.model.OnLButtonDown(g.Centre(2, 2), {false, true});
    g.model.OnLButtonUp(g.Centre(2, 2));
    EXPECT_FALSE(g.model.IsCellSelected(2, 2));
    EXPECT_EQ(g.model.GetSelectedCount(), 5u);
    // A right click on empty space tells (-1, -1).
    g.host.told.clear();
    g.model.OnRButtonUp({390, 290});
    EXPECT_EQ(g.host.told, (std::vector<Told>{{GVN_RCLICK, {-1, -1}}}));
    // Clicks on headers select columns, rows and everything.
    g.model.OnLButtonDown(g.Centre(0, 2), {});
    g.model.OnLButtonUp(g.Centre(0, 2));
    EXPECT_EQ(g.model.GetSelectedRange(), (CTQCellRange{1, 2, 4, 2}));
    g.model.OnLButtonDown(g.Centre(3, 0), {});
    g.model.OnLButtonUp(g.Centre(3, 0));
    EXPECT_EQ(g.model.GetSelectedRange(), (CTQCellRange{3, 1, 3, 3}));
    g.model.OnLButtonDown(g.Centre(0, 0), {});
    g.model.OnLButtonUp(g.Centre(0, 0));
    EXPECT_EQ(g.model.GetSelectedRange(), (CTQCellRange{1, 1, 4, 3}));
}

TEST(GridMouse, SizingColumnsByTheirDividers)
{
    struct Case {
        bool allowHide;
        int releaseX;
        int width;
    };
    // Column 2 spans 100..149; its right divider is at 149.
    const Case cases[] = {{false, 60, 1}, {true, 60, 0}, {true, 180, 80}, {false, 130, 30}};
    for (const Case& c : cases) {
        Grid g(4, 4);
        g.model.SetViewport({400, 300});
        g.model.EnableColumnHide(c.allowHide);
        g.model.OnMouseMove({148, 5}, false);
        ASSERT_EQ(g.model.GetMouseMode(), GridMouseMode::OverColDivide);
        EXPECT_EQ(g.model.GetCursor(), GridCursor::SizeWE);
        g.model.OnLButtonDown({148, 5}, {});
        ASSERT_EQ(g.model.GetMouseMode(), GridMouseMode::SizingCol);
        g.model.OnMouseMove({c.releaseX, 5}, true);
        g.model.OnLButtonUp({c.releaseX, 5});
        EXPECT_EQ(g.model.GetColumnWidth(2), c.width) << c.releaseX << (c.allowHide ? " hiding" : "");
        EXPECT_EQ(g.model.GetMouseMode(), GridMouseMode::None);
    }
    // Double-clicking a divider auto-sizes the column at it; within 3 pixels of a
    // column's left edge it is the previous visible column.
    Grid g(4, 4);
    g.model.SetViewport({400, 300});
    g.model.SetItemText(2, 1, "a rather long text");
    g.model.SetColumnWidth(2, 0);
    g.model.OnMouseMove({101, 5}, false);
    ASSERT_EQ(g.model.GetMouseMode(), GridMouseMode::OverColDivide);
    g.model.OnLButtonDblClk({101, 5});
    EXPECT_EQ(g.model.GetColumnWidth(1), g.model.GetTextExtent(2, 1, "a rather long text").cx);
    EXPECT_EQ(g.model.GetColumnWidth(2), 0);
}

TEST(GridEditing, EndsAndVetoes)
{
    Grid g(4, 4);
    g.model.SetViewport({400, 300});
    g.model.SetModified(false);
    g.model.SetFocusCell(1, 1);
    g.model.EditFocusCell();
    ASSERT_EQ(g.host.edits.size(), 1u);
    EXPECT_EQ(g.model.GetEditingCell(), (CTQCellID{1, 1}));
    // Tab ends the edit and goes on editing the next cell.
    g.model.OnEndInPlaceEdit(1, 1, "new", 9);
    EXPECT_EQ(g.model.GetItemText(1, 1), "new");
    EXPECT_TRUE(g.model.GetItemState(1, 1) & GVIS_MODIFIED);
    EXPECT_EQ(g.model.GetFocusCell(), (CTQCellID{1, 2}));
    ASSERT_EQ(g.host.edits.size(), 2u);
    EXPECT_EQ(g.host.edits[1].first, (CTQCellID{1, 2}));
    // A negative answer to -106 puts the old text back, unmodified.
    g.host.answers[GVN_ENDLABELEDIT] = -1;
    g.model.OnEndInPlaceEdit(1, 2, "vetoed", 13);
    EXPECT_EQ(g.model.GetItemText(1, 2), "r1c2");
    EXPECT_FALSE(g.model.GetItemState(1, 2) & GVIS_MODIFIED);
    // A negative answer to -105 keeps the editor closed; read-only cells do not edit.
    g.host.answers[GVN_BEGINLABELEDIT] = -1;
    g.model.OnEditCell(2, 2, {-1, -1}, 1);
    EXPECT_EQ(g.host.edits.size(), 2u);
    g.host.answers.clear();
    g.model.SetItemState(2, 3, GVIS_READONLY);
    g.model.OnEditCell(2, 3, {-1, -1}, 1);
    EXPECT_EQ(g.host.edits.size(), 2u);
}

TEST(GridClipboard, CopyLeavesHiddenColumnsOut)
{
    Grid g(4, 5);
    g.model.SetSelectedRange(1, 1, 2, 3);
    EXPECT_EQ(*g.model.CopyTextFromGrid(), "r1c1\tr1c2\tr1c3\nr2c1\tr2c2\tr2c3");
    g.model.SetColumnWidth(2, 0);
    g.model.SetSelectedRange(1, 1, 2, 3);
    EXPECT_EQ(*g.model.CopyTextFromGrid(), "r1c1\tr1c3\nr2c1\tr2c3");
    // A hidden last column leaves no tab behind (a paste would empty a cell with it).
    g.model.SetColumnWidth(2, 50);
    g.model.SetColumnWidth(3, 0);
    g.model.SetSelectedRange(1, 1, 1, 3);
    EXPECT_EQ(*g.model.CopyTextFromGrid(), "r1c1\tr1c2");
    g.model.ResetSelectedRange();
    EXPECT_FALSE(g.model.CopyTextFromGrid());
}

TEST(GridClipboard, PasteLayout)
{
    struct Case {
        int hiddenRow;
        int readOnlyRow;
        std::vector<CTQCellID> written;
    };
    const Case cases[] = {
        {-1, -1, {{2, 1}, {2, 2}, {3, 1}}},
        {3, -1, {{2, 1}, {2, 2}, {4, 1}}},
        {-1, 2, {}},  // a read-only target pastes nothing
    };
    for (const Case& c : cases) {
        Grid g(6, 4);
        if (c.hiddenRow >= 0)
            g.model.SetRowHeight(c.hiddenRow, 0);
        if (c.readOnlyRow >= 0)
            g.model.SetItemState(c.readOnlyRow, 1, GVIS_READONLY);
        EXPECT_EQ(g.model.PasteTextToGrid({2, 1}, " a \tb\r\nc\r\n", true), c.written.size() != 0);
        std::vector<CTQCellID> written;
        for (int r = 1; r < 6; ++r)
            for (int col = 1; col < 4; ++col)
                if (g.model.GetItemText(r, col) != "r" + std::to_string(r) + "c" + std::to_string(col))
                    written.push_back({r, col});
        EXPECT_EQ(written, c.written) << c.hiddenRow;
        if (!c.written.empty()) {
            EXPECT_EQ(g.model.GetItemText(2, 1), "a");
            EXPECT_EQ(g.model.GetItemText(2, 2), "b");
            EXPECT_EQ(g.model.GetItemText(c.written[2].row, 1), "c");
            EXPECT_EQ(g.model.GetSelectedRange(), (CTQCellRange{2, 1, c.written[2].row, 2}));
        }
    }
    // A round trip: what is copied pastes back the same.
    Grid g(6, 4);
    g.model.SetSelectedRange(1, 1, 2, 2);
    const std::string text = *g.model.CopyTextFromGrid();
    g.model.PasteTextToGrid({3, 2}, text, false);
    EXPECT_EQ(g.model.GetItemText(3, 2), "r1c1");
    EXPECT_EQ(g.model.GetItemText(4, 3), "r2c2");
    EXPECT_EQ(g.model.GetSelectedCount(), 0u);
}

TEST(GridSort, QuicksortByText)
{
    Grid g(7, 3);
    const char* texts[] = {"pear", "apple", "fig", "apple", "kiwi", "banana"};
    for (int r = 1; r < 7; ++r) {
        g.model.SetItemText(r, 1, texts[r - 1]);
        g.model.SetRowHeight(r, 10 + r);
    }
    g.model.SortTextItems(1, true);
    std::vector<std::string> sorted;
    for (int r = 1; r < 7; ++r)
        sorted.push_back(g.model.GetItemText(r, 1));
    EXPECT_EQ(sorted, (std::vector<std::string>{"apple", "apple", "banana", "fig", "kiwi", "pear"}));
    // The rows moved whole: their other cells and their heights with them.
    EXPECT_EQ(g.model.GetItemText(6, 2), "r1c2");
    EXPECT_EQ(g.model.GetRowHeight(6), 11);
    EXPECT_EQ(g.model.GetItemText(0, 1), "r0c1");
    g.model.SortTextItems(1, false);
    EXPECT_EQ(g.model.GetItemText(1, 1), "pear");
    EXPECT_EQ(g.model.GetItemText(6, 1), "apple");

    // Descending with equal texts leaves the rows unexchanged.
    Grid same(4, 2);
    for (int r = 1; r < 4; ++r)
        same.model.SetItemText(r, 1, "same");
    same.model.SortTextItems(1, false);
    for (int r = 1; r < 4; ++r)
        EXPECT_EQ(same.model.GetItemText(r, 0), "r" + std::to_string(r) + "c0");
    // A header click sorts when header sort is on, ascending first, then descending.
    g.model.SetHeaderSort(true);
    g.model.SortTextItems(2, false);
    g.model.OnLButtonDown(g.Centre(0, 1), {});
    g.model.OnLButtonUp(g.Centre(0, 1));
    EXPECT_TRUE(g.model.GetSortAscending());
    EXPECT_EQ(g.model.GetItemText(1, 1), "apple");
}

TEST(GridDragScroll, TheScheduleSpeedsUpWhileTheDragRestsAtAnEdge)
{
    CTQDragScrollSchedule s;
    s.Enter();
    const CTQCellRange visible{1, 1, 4, 5};
    std::vector<int> delays;
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(s.Over({4, 3}, visible), CTQDragScrollSchedule::Down);
        delays.push_back(s.Delay());
        EXPECT_EQ(s.Tick(), CTQDragScrollSchedule::Down);
    }
    EXPECT_EQ(delays, (std::vector<int>{2000, 1995, 1990, 1985}));
    for (int i = 0; i < 400; ++i)
        s.Tick();
    EXPECT_EQ(s.Delay(), 250);
    // A column edge wins over a row edge; off the edges the delay starts over.
    EXPECT_EQ(s.Over({1, 5}, visible), CTQDragScrollSchedule::Right);
    EXPECT_EQ(s.Over({4, 1}, visible), CTQDragScrollSchedule::Left);
    EXPECT_EQ(s.Over({2, 3}, visible), CTQDragScrollSchedule::None);
    EXPECT_EQ(s.Delay(), 2000);
}

TEST(GridPrint, PagesAcrossAndDown)
{
    // 1 fixed row and column, 10 columns of 100, 30 rows of 20.
    Grid g(31, 11);
    for (int c = 0; c < 11; ++c)
        g.model.SetColumnWidth(c, 100);
    CTQGridPrintMetrics m;
    m.charWidth = 10;
    m.charHeight = 20;
    // Usable width = page width - fixed width - margins = 500: the grid (1000) is twice as wide.
    m.pageWidth = 500 + 100 + 80;
    m.pageHeight = 20 * (2 + 2 + 2) + 20 + 200;  // usable height 200: 10 rows a band
    const CTQGridPagination scaled(g.model, m, true);
    EXPECT_EQ(scaled.UsableWidth(), 500);
    EXPECT_EQ(scaled.PagesDown(), 3);
    EXPECT_EQ(scaled.PagesAcross(), 2);
    EXPECT_EQ(scaled.PageCount(), 6);
    struct Page {
        int page, firstRow, endRow, firstCol, endCol;
    };
    const Page pages[] = {{1, 1, 11, 1, 6}, {2, 1, 11, 6, 11}, {3, 11, 21, 1, 6}, {6, 21, 31, 6, 11}};
    for (const Page& p : pages) {
        EXPECT_EQ(scaled.FirstRow(p.page), p.firstRow) << p.page;
        EXPECT_EQ(scaled.EndRow(p.page), p.endRow) << p.page;
        EXPECT_EQ(scaled.FirstColumn(p.page), p.firstCol) << p.page;
        EXPECT_EQ(scaled.EndColumn(p.page), p.endCol) << p.page;
    }
    // Without print to scale the page is as wide as the grid: one page across.
    const CTQSize page = CTQGridPagination::PageSize(g.model, m, false, 4800, 6400, 600, 600, 96, 96);
    EXPECT_EQ(page.cx, 1100 + 80);
    EXPECT_EQ(page.cy, 1180 * 6400 / 4800);
    m.pageWidth = page.cx;
    const CTQGridPagination fitted(g.model, m, false);
    EXPECT_EQ(fitted.PagesAcross(), 1);
    EXPECT_EQ(fitted.EndColumn(1), 11);
    // Print to scale: the printer's page in screen pixels, times 3/4.
    const CTQSize scaledPage = CTQGridPagination::PageSize(g.model, m, true, 4800, 6400, 600, 600, 96, 96);
    EXPECT_EQ(scaledPage.cx, 4800 * 96 / 600 * 3 / 4);
    EXPECT_EQ(scaledPage.cy, 6400 * 96 / 600 * 3 / 4);
}

}  // namespace grid_model_test
}  // namespace tqc
