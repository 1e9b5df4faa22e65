#pragma once
// The property tree without the toolkit: the rows under an invisible root, the
// shown list of the last layout pass, the focus row and its moves, hit codes,
// the scroll range and offset, the column position and its clamp, the info
// pane's layout, and what keys, clicks, column and divider drags do. The window
// passes its events here and draws what the layout pass hands it; the model
// tells the window what to redraw and its owner what happened through
// CTQPropTreeHost.
#include <functional>

#include "common/base/export.h"
#include "common/base/win32.h"
#include "hosts/controls/proptree/prop_tree_item.h"

namespace tqc {

// The tree's notification codes (the row is the subject; none for some codes).
enum EPropTreeNotify : int {
    NotifyItemAdded = -1101,
    NotifyItemDeleting = -1102,  // nonzero keeps the row
    NotifyValueChanged = -1105,
    NotifyButtonClicked = -1106,
    NotifyFocusChanged = -1107,
    NotifyItemExpanding = -1108,  // nonzero vetoes
    NotifyColumnDrag = -1109,     // nonzero vetoes
    NotifyEditStarting = -1110,   // nonzero vetoes
    NotifyCheckClicked = -1112,
    NotifyValueRefused = -1113,  // the row's editor refused the text typed (GetRefusedText)
};

// Hit codes of a point in list coordinates.
enum EPropTreeHit : int {
    HitNothing = 1,
    HitLabel = 50,
    HitColumn = 51,
    HitExpand = 52,
    HitValue = 53,
    HitCheckBox = 54,
};

// Keys the list takes.
enum class EPropTreeKey { Tab, BackTab, Up, Down, Home, End, Left, Right, Escape, Space, Enter };

// What the model needs of the window it serves; every default does nothing.
class QEV_EXPORT CTQPropTreeHost {
 public:
    virtual ~CTQPropTreeHost();
    // A notification to the parent; its answer (0 when nothing is sent).
    virtual LRESULT Notify(int /*code*/, CTQPropTreeItem* /*row*/) { return 0; }
    virtual void Invalidate() {}
    // Repaint at once (runs a layout pass through the window's painting).
    virtual void UpdateNow() {}
    // The scroll bar's range, page or position changed.
    virtual void ScrollBarChanged() {}
    // The list takes the keyboard focus.
    virtual void FocusList() {}
    // The column position moved: editors follow.
    virtual void ColumnMoved() {}
};

// The rectangles the layout pass gives one row (y in list client coordinates,
// the scroll offset already taken off).
struct CTQPropTreeRowLayout {
    CTQPropTreeItem* row;
    CTQRect label;   // label column (the full width for top-level rows)
    CTQRect text;    // where the label text goes, before it is cut to its extent
    CTQRect expand;  // the 9 by 9 expand button, or empty
    CTQRect check;   // the 14 by 14 check box, or empty
    CTQRect value;   // value column
    int x;           // indentation
};

// The rectangles of the list, divider and info pane in a client of (cx, cy).
struct CTQPropTreeChildLayout {
    CTQRect list;
    CTQRect divider;
    CTQRect info;
    bool infoShown;
};

class QEV_EXPORT CTQPropTreeModel {
 public:
    static constexpr int kMinColumn = 16;
    static constexpr int kDividerHeight = 3;
    static constexpr int kLineStep = 21;

    explicit CTQPropTreeModel(CTQPropTreeHost* host = nullptr);
    CTQPropTreeModel(const CTQPropTreeModel&) = delete;
    CTQPropTreeModel& operator=(const CTQPropTreeModel&) = delete;
    virtual ~CTQPropTreeModel();

    void SetHost(CTQPropTreeHost* host) noexcept { m_host = host; }
    CTQPropTreeHost* GetHost() const noexcept { return m_host; }
    // Whether notifications go out (the window exists with the notify style).
    void SetNotifying(bool on) noexcept { m_notifying = on; }
    void SetEnabled(bool enabled) noexcept { m_enabled = enabled; }
    bool IsEnabled() const noexcept { return m_enabled; }

    // ---- Rows ----
    CTQPropTreeItem* AppendItem(CTQPropTreeItem* row, CTQPropTreeItem* parent);
    void RemoveItem(CTQPropTreeItem* row);
    void RemoveAllItems();
    CTQPropTreeItem* GetRootItem() noexcept { return &m_root; }
    CTQPropTreeItem* GetFocusItem() const noexcept { return m_focus; }
    void SetFocusItem(CTQPropTreeItem* row);
    void SetSubtreeSelected(CTQPropTreeItem* row, bool selected);
    bool VisitItems(CTQPropTreeItem* row, const std::function<bool(CTQPropTreeItem*)>& visit);
    void ReloadEditors(CTQPropTreeItem* row);
    void RepositionEditors();
    void RefreshLayout();
    LRESULT SendTreeNotify(int code, CTQPropTreeItem* row);
    int NextControlId() const noexcept { return m_nextId; }

    // ---- Focus over the shown list ----
    CTQPropTreeItem* FocusFirstItem();
    CTQPropTreeItem* FocusLastItem();
    CTQPropTreeItem* FocusNextItem();
    CTQPropTreeItem* FocusPreviousItem();
    bool IsItemShown(const CTQPropTreeItem* row) const noexcept;
    CTQPropTreeItem* GetFirstShown() const noexcept { return m_firstShown; }

    // ---- Geometry ----
    // The layout pass: empties the shown list and walks the expanded rows from
    // the top, giving each its rectangles; `list` is the list's client area
    // shrunk by 2 pixels. Answers the total height laid out.
    int LayoutRows(const CTQRect& list, const std::function<void(const CTQPropTreeRowLayout&)>& visit);
    void SetListSize(CTQSize size);
    CTQSize GetListSize() const noexcept { return m_listSize; }
    // Client width of the tree, used by the column clamp.
    void SetClientSize(CTQSize size) noexcept { m_clientSize = size; }
    CTQPropTreeItem* ItemAtPoint(CTQPoint point) const;
    int HitTestPoint(CTQPoint point) const;
    void ScrollIntoView(CTQPropTreeItem* row);

    void SetColumnPosition(int x);
    int GetColumnPosition() const noexcept { return m_column; }
    // Where the name of a row indented by `indent` begins, from the list's
    // left edge: past the expand column, and past its check box when it
    // shows one.
    static constexpr int NameTextLeft(int indent, bool checkShown) noexcept
    {
        return indent + kNameInset + (checkShown ? kCheckRoom : 0);
    }
    static constexpr int kLevelIndent = 16;  // a row below a row that is not top-level
    static constexpr int kNameInset = kLevelIndent + 5;
    static constexpr int kCheckRoom = 24;
    void SetInfoHeight(int height) noexcept { m_infoHeight = height; }
    int GetInfoHeight() const noexcept { return m_infoHeight; }
    void SetInfoShown(bool shown) noexcept { m_infoShown = shown; }
    bool IsInfoShown() const noexcept { return m_infoShown; }
    CTQPropTreeChildLayout LayoutChildren(int cx, int cy) const;
    // The scroll range: [0, maximum] with the page the list's height.
    int GetScrollMaximum() const noexcept { return m_scrollMax; }
    int GetScrollOffset() const noexcept { return m_scroll; }
    void SetScrollOffset(int offset) noexcept { m_scroll = offset; }
    // Moves to a position between 0 and the maximum less the page less 1.
    void ScrollTo(int position);
    // The same, leaving the focus where it is.
    void ShowFrom(int position);
    void ScrollLines(int lines);
    void ScrollPages(int pages);
    // One wheel step (negative delta down); false when the range is too short.
    bool Wheel(int delta);

    // ---- Input ----
    void KeyDown(EPropTreeKey key);
    void LeftButtonDown(CTQPoint point);
    void LeftButtonDoubleClick(CTQPoint point);
    // Column drag: the x of the band while dragging, -1 when none.
    int GetColumnDragX() const noexcept { return m_dragging ? m_dragX : -1; }
    void MouseMove(CTQPoint point);
    void LeftButtonUp(CTQPoint point);
    // The divider drag ends with the info height less the offset, kept between
    // 0 and the tree's client height less the divider.
    int DividerDragResult(int offset) const;

 private:
    void Destroy(CTQPropTreeItem* row, bool ancestorGoing);
    void Unlink(CTQPropTreeItem* row);
    void ClearShownList() noexcept;
    int LayoutRow(CTQPropTreeItem* row, const CTQRect& list, int x, int y,
                  const std::function<void(const CTQPropTreeRowLayout&)>& visit);
    CTQPropTreeItem* FocusMoved(CTQPropTreeItem* found, bool always);
    void ClearSelection();
    void ClickRow(CTQPropTreeItem* row);
    void ToggleExpansion(CTQPropTreeItem* row);
    void FocusTest();
    void UpdateScrollRange();
    void RelayoutShown();
    int HighestOffset() const noexcept;
    void Invalidate() const;

    CTQPropTreeHost* m_host;
    CTQPropTreeHost m_noHost;
    bool m_notifying = true;
    bool m_enabled = true;
    bool m_infoShown = true;
    int m_infoHeight = 50;
    CTQPropTreeItem m_root;
    CTQPropTreeItem* m_firstShown = nullptr;
    CTQPropTreeItem* m_lastShown = nullptr;
    CTQPropTreeItem* m_focus = nullptr;
    int m_column = 100;
    int m_scroll = 0;
    int m_scrollMax = 0;
    int m_nextId = 1;
    CTQSize m_listSize{0, 0};
    CTQSize m_clientSize{0, 0};
    bool m_dragging = false;
    int m_dragX = 0;

    friend class CTQPropTreeItem;
};

}  // namespace tqc
