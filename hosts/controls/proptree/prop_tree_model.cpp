#include "hosts/controls/proptree/prop_tree_model.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace tqc {

CTQPropTreeHost::~CTQPropTreeHost() = default;

CTQPropTreeModel::CTQPropTreeModel(CTQPropTreeHost* host) : m_host(host ? host : &m_noHost)
{
    m_root.m_owner = this;
    m_root.Set(CTQPropTreeItem::kExpanded, true);
}

CTQPropTreeModel::~CTQPropTreeModel()
{
    // No notifications while the tree goes: nothing is asked any more.
    m_notifying = false;
    m_host = &m_noHost;
    RemoveItem(&m_root);
}

void CTQPropTreeModel::Invalidate() const { m_host->Invalidate(); }

LRESULT CTQPropTreeModel::SendTreeNotify(int code, CTQPropTreeItem* row)
{
    return m_notifying ? m_host->Notify(code, row) : 0;
}

// ---- Rows ------------------------------------------------------------------------------

CTQPropTreeItem* CTQPropTreeModel::AppendItem(CTQPropTreeItem* row, CTQPropTreeItem* parent)
{
    if (!row)
        return nullptr;
    if (!parent)
        parent = &m_root;
    CTQPropTreeItem** link = &parent->m_firstChild;
    while (*link)
        link = &(*link)->m_nextSibling;
    *link = row;
    row->m_nextSibling = nullptr;
    row->m_parent = parent;
    row->m_owner = this;
    if (parent->SortsChildren())
        parent->SortChildren();
    row->m_controlId = m_nextId++;
    SendTreeNotify(NotifyItemAdded, row);
    RefreshLayout();
    return row;
}

void CTQPropTreeModel::RemoveItem(CTQPropTreeItem* row) { Destroy(row ? row : &m_root, false); }

// A row under an ancestor that goes is removed whatever the owner answers: a
// row kept there would outlive its parent.
void CTQPropTreeModel::Destroy(CTQPropTreeItem* row, bool ancestorGoing)
{
    if (row != &m_root && SendTreeNotify(NotifyItemDeleting, row) != 0 && !ancestorGoing)
        return;
    ClearShownList();
    if (row->IsEditing())
        row->CancelEditing();
    const bool going = row != &m_root;
    std::vector<CTQPropTreeItem*> children;
    for (CTQPropTreeItem* child = row->m_firstChild; child; child = child->m_nextSibling)
        children.push_back(child);
    for (CTQPropTreeItem* child : children) {
        Destroy(child, going || ancestorGoing);
        RefreshLayout();
    }
    Unlink(row);
    if (!going)
        return;
    if (m_focus == row)
        SetFocusItem(nullptr);
    delete row;
}

void CTQPropTreeModel::Unlink(CTQPropTreeItem* row)
{
    CTQPropTreeItem* parent = row->m_parent;
    if (!parent)
        return;
    for (CTQPropTreeItem** link = &parent->m_firstChild; *link; link = &(*link)->m_nextSibling)
        if (*link == row) {
            *link = row->m_nextSibling;
            break;
        }
    row->m_parent = nullptr;
    row->m_nextSibling = nullptr;
}

void CTQPropTreeModel::RemoveAllItems()
{
    RemoveItem(&m_root);
    RefreshLayout();
    m_nextId = 1;
}

void CTQPropTreeModel::SetFocusItem(CTQPropTreeItem* row)
{
    m_focus = row;
    if (row)
        ScrollIntoView(row);
    Invalidate();
}

void CTQPropTreeModel::SetSubtreeSelected(CTQPropTreeItem* row, bool selected)
{
    VisitItems(row ? row : &m_root, [selected](CTQPropTreeItem* r) {
        r->Set(CTQPropTreeItem::kSelected, selected);
        return true;
    });
}

bool CTQPropTreeModel::VisitItems(CTQPropTreeItem* row, const std::function<bool(CTQPropTreeItem*)>& visit)
{
    if (!row)
        row = &m_root;
    if (row != &m_root && !visit(row))
        return false;
    for (CTQPropTreeItem* child = row->m_firstChild; child;) {
        CTQPropTreeItem* next = child->m_nextSibling;
        if (!VisitItems(child, visit))
            return false;
        child = next;
    }
    return true;
}

void CTQPropTreeModel::ReloadEditors(CTQPropTreeItem* row)
{
    VisitItems(row, [](CTQPropTreeItem* r) {
        r->ReloadEditor();
        return true;
    });
    if (row && row != &m_root)
        row->ReloadEditor();  // VisitItems skips only the root
    RefreshLayout();
}

void CTQPropTreeModel::RepositionEditors()
{
    VisitItems(&m_root, [](CTQPropTreeItem* r) {
        r->RepositionEditor();
        return true;
    });
}

void CTQPropTreeModel::RefreshLayout()
{
    Invalidate();
    UpdateScrollRange();
}

// ---- Shown list and focus ---------------------------------------------------------------

void CTQPropTreeModel::ClearShownList() noexcept
{
    for (CTQPropTreeItem* row = m_firstShown; row;) {
        CTQPropTreeItem* next = row->m_nextShown;
        row->m_nextShown = nullptr;
        row = next;
    }
    m_firstShown = m_lastShown = nullptr;
}

bool CTQPropTreeModel::IsItemShown(const CTQPropTreeItem* row) const noexcept
{
    for (const CTQPropTreeItem* r = m_firstShown; r; r = r->m_nextShown)
        if (r == row)
            return true;
    return false;
}

CTQPropTreeItem* CTQPropTreeModel::FocusMoved(CTQPropTreeItem* found, bool always)
{
    CTQPropTreeItem* const old = m_focus;
    if (found || always)
        SetFocusItem(found);
    if (m_focus) {
        ClearSelection();
        m_focus->Set(CTQPropTreeItem::kSelected, true);
    }
    if (m_focus != old)
        SendTreeNotify(NotifyFocusChanged, m_focus);
    if (found)
        Invalidate();
    return found;
}

CTQPropTreeItem* CTQPropTreeModel::FocusFirstItem() { return FocusMoved(m_firstShown, true); }

CTQPropTreeItem* CTQPropTreeModel::FocusLastItem() { return FocusMoved(m_lastShown, true); }

CTQPropTreeItem* CTQPropTreeModel::FocusNextItem()
{
    return FocusMoved(m_focus ? m_focus->m_nextShown : m_firstShown, false);
}

CTQPropTreeItem* CTQPropTreeModel::FocusPreviousItem()
{
    if (!m_focus)
        return FocusMoved(m_lastShown, false);
    CTQPropTreeItem* previous = nullptr;
    for (CTQPropTreeItem* r = m_firstShown; r && r != m_focus; r = r->m_nextShown)
        previous = r;
    return FocusMoved(IsItemShown(m_focus) ? previous : nullptr, false);
}

void CTQPropTreeModel::ClearSelection() { SetSubtreeSelected(&m_root, false); }

// ---- Geometry ----------------------------------------------------------------------------

int CTQPropTreeModel::LayoutRows(const CTQRect& list, const std::function<void(const CTQPropTreeRowLayout&)>& visit)
{
    ClearShownList();
    int y = 0;
    for (CTQPropTreeItem* row = m_root.m_firstChild; row; row = row->m_nextSibling)
        y += LayoutRow(row, list, 0, y, visit);
    return y;
}

int CTQPropTreeModel::LayoutRow(CTQPropTreeItem* row, const CTQRect& list, int x, int y,
                                const std::function<void(const CTQPropTreeRowLayout&)>& visit)
{
    if (m_lastShown)
        m_lastShown->m_nextShown = row;
    else
        m_firstShown = row;
    m_lastShown = row;
    row->m_nextShown = nullptr;
    row->m_position = {x, y};
    const int h = row->GetRowHeight();
    const int m = h / 2 - 6;
    const int s = m_scroll;
    const int c = m_column;
    const bool top = row->IsTopLevel();
    row->m_valueRect = {c + 5, y - s, list.right, y + h - 1 - s};
    const CTQRect label{x + kLevelIndent, y - s, top ? list.right : c, y + h - s};
    row->m_expandRect = row->HasChildren() ? CTQRect{4, y + m, 12, y + m + 8} : CTQRect{0, 0, 0, 0};
    row->m_checkRect =
        row->IsCheckShown() ? CTQRect{label.left + 5, y + m, label.left + 19, y + m + 14} : CTQRect{0, 0, 0, 0};
    if (visit) {
        CTQPropTreeRowLayout layout{row, label, label, {0, 0, 0, 0}, {0, 0, 0, 0}, row->m_valueRect, x};
        layout.text.left = NameTextLeft(x, row->IsCheckShown());
        if (row->HasChildren())
            layout.expand = {4, y + m - s, 4 + 9, y + m - s + 9};
        if (row->IsCheckShown())
            layout.check = {row->m_checkRect.left, row->m_checkRect.top - s, row->m_checkRect.right,
                            row->m_checkRect.bottom - s};
        visit(layout);
    }
    int height = h;
    if (row->HasChildren() && row->IsExpanded())
        for (CTQPropTreeItem* child = row->m_firstChild; child; child = child->m_nextSibling)
            height += LayoutRow(child, list, top ? x : x + kLevelIndent, y + height, visit);
    return height;
}

void CTQPropTreeModel::SetListSize(CTQSize size)
{
    m_listSize = size;
    UpdateScrollRange();
    RelayoutShown();
}

void CTQPropTreeModel::RelayoutShown()
{
    LayoutRows({2, 2, m_listSize.cx - 2, m_listSize.cy - 2}, {});
}

CTQPropTreeItem* CTQPropTreeModel::ItemAtPoint(CTQPoint point) const
{
    const int y = point.y + m_scroll;
    for (CTQPropTreeItem* r = m_firstShown; r; r = r->m_nextShown)
        if (y >= r->m_position.y && y < r->m_position.y + r->GetRowHeight())
            return r;
    return nullptr;
}

int CTQPropTreeModel::HitTestPoint(CTQPoint point) const
{
    const CTQPropTreeItem* row = ItemAtPoint(point);
    if (!row)
        return HitNothing;
    if (!row->IsTopLevel() && std::abs(point.x - m_column) <= 3)
        return HitColumn;
    if (point.x > m_column + 3)
        return HitValue;
    const CTQPoint unscrolled{point.x, point.y + m_scroll};
    if (row->HitExpandButton(unscrolled))
        return HitExpand;
    if (row->HitCheckBox(unscrolled))
        return HitCheckBox;
    return HitLabel;
}

void CTQPropTreeModel::ScrollIntoView(CTQPropTreeItem* row)
{
    if (!row)
        return;
    if (!IsItemShown(row)) {
        for (CTQPropTreeItem* up = row->m_parent; up; up = up->m_parent)
            up->Set(CTQPropTreeItem::kExpanded, true);
        RefreshLayout();
        RelayoutShown();
        m_host->UpdateNow();
    }
    const int h = row->GetRowHeight();
    const int top = row->m_position.y;
    if (top >= m_scroll && top < m_scroll + m_listSize.cy - h)
        return;
    ScrollTo(top < m_scroll ? top : top + 2 * h - m_listSize.cy);
}

// The range is the height of the rows (the root is never drawn), the page the
// list's height.
void CTQPropTreeModel::UpdateScrollRange()
{
    m_scrollMax = m_root.GetTotalHeight() - CTQPropTreeItem::kRowHeight;
    m_scroll = m_scrollMax < m_listSize.cy ? 0 : std::clamp(m_scroll, 0, HighestOffset());
    SetColumnPosition(m_column);
    m_host->ScrollBarChanged();
}

int CTQPropTreeModel::HighestOffset() const noexcept { return std::max(0, m_scrollMax - m_listSize.cy - 1); }

void CTQPropTreeModel::ScrollTo(int position)
{
    m_host->FocusList();
    ShowFrom(position);
}

void CTQPropTreeModel::ShowFrom(int position)
{
    m_scroll = std::clamp(position, 0, HighestOffset());
    m_host->ScrollBarChanged();
    RelayoutShown();
    Invalidate();
}

void CTQPropTreeModel::ScrollLines(int lines) { ScrollTo(m_scroll + lines * kLineStep); }

void CTQPropTreeModel::ScrollPages(int pages) { ScrollTo(m_scroll + pages * (m_listSize.cy + 1)); }

bool CTQPropTreeModel::Wheel(int delta)
{
    if (m_scrollMax < m_listSize.cy)
        return false;
    ScrollLines(delta < 0 ? 1 : -1);
    return true;
}

void CTQPropTreeModel::SetColumnPosition(int x)
{
    x = std::max(x, kMinColumn);
    if (m_clientSize.cx > kMinColumn)
        x = std::min(x, m_clientSize.cx);
    m_column = x;
    Invalidate();
}

CTQPropTreeChildLayout CTQPropTreeModel::LayoutChildren(int cx, int cy) const
{
    if (m_infoShown && cx > 0 && cy > 0) {
        const int h = m_infoHeight;
        return {{0, 0, cx, cy - h - kDividerHeight},
                {0, cy - h - kDividerHeight, cx, cy - h},
                {0, cy - h, cx, cy},
                true};
    }
    return {{0, 0, cx, cy}, {0, 0, 0, 0}, {0, 0, 0, 0}, false};
}

int CTQPropTreeModel::DividerDragResult(int offset) const
{
    return std::clamp(m_infoHeight - offset, 0, std::max(0, m_clientSize.cy - kDividerHeight));
}

// ---- Input --------------------------------------------------------------------------------

void CTQPropTreeModel::FocusTest()
{
    RelayoutShown();
    if (m_focus && !IsItemShown(m_focus)) {
        m_focus->Set(CTQPropTreeItem::kSelected, false);
        m_focus = nullptr;
        SendTreeNotify(NotifyFocusChanged, nullptr);
        Invalidate();
    }
}

void CTQPropTreeModel::ToggleExpansion(CTQPropTreeItem* row)
{
    if (!row->HasChildren() || SendTreeNotify(NotifyItemExpanding, row) != 0)
        return;
    row->SetExpanded(!row->IsExpanded());
    m_host->UpdateNow();
    FocusTest();
}

void CTQPropTreeModel::ClickRow(CTQPropTreeItem* row)
{
    CTQPropTreeItem* const old = m_focus;
    ClearSelection();
    m_focus = row;
    if (row)
        row->Set(CTQPropTreeItem::kSelected, true);
    Invalidate();
    if (m_focus != old || !row)
        SendTreeNotify(NotifyFocusChanged, row);
}

static void ToggleCheck(CTQPropTreeModel& tree, CTQPropTreeItem* row)
{
    row->SetChecked(!row->IsChecked());
    tree.SendTreeNotify(NotifyCheckClicked, row);
}

void CTQPropTreeModel::KeyDown(EPropTreeKey key)
{
    if (!m_enabled)
        return;
    CTQPropTreeItem* const focus = m_focus;
    switch (key) {
    case EPropTreeKey::Tab:
    case EPropTreeKey::Down: FocusNextItem(); break;
    case EPropTreeKey::BackTab:
    case EPropTreeKey::Up: FocusPreviousItem(); break;
    case EPropTreeKey::Home: FocusFirstItem(); break;
    case EPropTreeKey::End: FocusLastItem(); break;
    case EPropTreeKey::Left:
    case EPropTreeKey::Right: {
        if (!focus)
            break;
        const bool expand = key == EPropTreeKey::Right;
        if (SendTreeNotify(NotifyItemExpanding, focus) == 0 && focus->HasChildren() &&
            focus->IsExpanded() != expand) {
            focus->SetExpanded(expand);
            m_host->UpdateNow();
            FocusTest();
        } else if (expand) {
            FocusNextItem();
        } else {
            FocusPreviousItem();
        }
        break;
    }
    case EPropTreeKey::Escape:
        if (focus && focus->IsEditing() && !focus->IsReadOnly())
            focus->CancelEditing();
        break;
    case EPropTreeKey::Space:
        if (focus && !focus->IsTopLevel() && focus->IsCheckShown() && focus->IsCheckEnabled()) {
            ToggleCheck(*this, focus);
            Invalidate();
            break;
        }
        [[fallthrough]];
    case EPropTreeKey::Enter:
        if (focus && !focus->IsTopLevel() && !focus->IsReadOnly())
            focus->StartEditing();
        break;
    }
}

void CTQPropTreeModel::LeftButtonDown(CTQPoint point)
{
    if (!m_enabled)
        return;
    m_host->FocusList();
    const int hit = HitTestPoint(point);
    CTQPropTreeItem* row = ItemAtPoint(point);
    switch (hit) {
    case HitColumn:
        if (SendTreeNotify(NotifyColumnDrag, nullptr) == 0) {
            m_dragging = true;
            m_dragX = m_column;
        }
        return;
    case HitExpand: ToggleExpansion(row); return;
    case HitCheckBox:
        ToggleCheck(*this, row);
        Invalidate();
        return;
    default: break;
    }
    ClickRow(row);
    if (row && hit == HitValue && !row->IsTopLevel() && SendTreeNotify(NotifyEditStarting, row) == 0 &&
        !row->IsReadOnly())
        row->StartEditing();
}

void CTQPropTreeModel::LeftButtonDoubleClick(CTQPoint point)
{
    CTQPropTreeItem* row = ItemAtPoint(point);
    if (!row || !m_enabled)
        return;
    switch (HitTestPoint(point)) {
    case HitColumn: return;
    case HitExpand: ToggleExpansion(row); return;
    case HitValue:
        if (!row->IsTopLevel()) {
            if (SendTreeNotify(NotifyEditStarting, row) == 0 && !row->IsReadOnly())
                row->StartEditing();
            return;
        }
        break;
    case HitCheckBox:
        if (!row->IsReadOnly()) {
            ToggleCheck(*this, row);
            Invalidate();
        }
        return;
    default: break;
    }
    ClickRow(row);
    ToggleExpansion(row);
}

void CTQPropTreeModel::MouseMove(CTQPoint point)
{
    if (m_dragging) {
        m_dragX = point.x;
        Invalidate();
    }
}

void CTQPropTreeModel::LeftButtonUp(CTQPoint point)
{
    if (!m_dragging)
        return;
    m_dragging = false;
    SetColumnPosition(point.x);
    m_host->ColumnMoved();
    RepositionEditors();
    Invalidate();
}

}  // namespace tqc
