#include "hosts/controls/proptree/prop_tree_item.h"

#include <algorithm>
#include <vector>

#include "common/text/ascii.h"
#include "hosts/controls/proptree/prop_tree_model.h"

namespace tqc {

namespace {

bool Inside(const CTQRect& rect, CTQPoint point) noexcept
{
    return point.x >= rect.left && point.x < rect.right && point.y >= rect.top && point.y < rect.bottom;
}

// Case-insensitive order of two labels (bytes beyond ASCII compare as they are).
bool LabelLess(const CTQString& a, const CTQString& b) noexcept
{
    const char* p = a.GetString();
    const char* q = b.GetString();
    for (;; ++p, ++q) {
        const int x = static_cast<unsigned char>(ascii::ToUpper(*p));
        const int y = static_cast<unsigned char>(ascii::ToUpper(*q));
        if (x != y)
            return x < y;
        if (x == 0)
            return false;
    }
}

}  // namespace

CTQPropTreeItem::~CTQPropTreeItem() = default;

void CTQPropTreeItem::StartEditing()
{
    if (IsEditing())
        return;
    Set(kEditing, true);
    m_applied = false;
    BeginEdit();
}

void CTQPropTreeItem::CancelEditing()
{
    Set(kEditing, false);
    AbortEdit();
}

void CTQPropTreeItem::FinishEditing()
{
    Set(kEditing, false);
    if (m_applied)
        return;
    m_applied = true;
    m_refused = CTQString();
    if (ApplyEdit()) {
        if (m_owner) {
            m_owner->SendTreeNotify(NotifyValueChanged, this);
            Invalidate();
        }
    } else if (m_owner && !m_refused.IsEmpty()) {
        m_owner->SendTreeNotify(NotifyValueRefused, this);
    }
    if (m_owner)
        m_owner->ReloadEditors(this);
}

int CTQPropTreeItem::GetTotalHeight() const
{
    int height = GetRowHeight();
    if (IsExpanded())
        for (const CTQPropTreeItem* child = m_firstChild; child; child = child->m_nextSibling)
            height += child->GetTotalHeight();
    return height;
}

void CTQPropTreeItem::SortChildren()
{
    std::vector<CTQPropTreeItem*> children;
    for (CTQPropTreeItem* child = m_firstChild; child; child = child->m_nextSibling)
        children.push_back(child);
    std::stable_sort(children.begin(), children.end(),
                     [](const CTQPropTreeItem* a, const CTQPropTreeItem* b) { return LabelLess(a->m_label, b->m_label); });
    CTQPropTreeItem** link = &m_firstChild;
    for (CTQPropTreeItem* child : children) {
        *link = child;
        link = &child->m_nextSibling;
    }
    *link = nullptr;
}

void CTQPropTreeItem::SetSortChildren(bool sort)
{
    Set(kSortChildren, sort);
    if (sort)
        SortChildren();
    Invalidate();
}

void CTQPropTreeItem::SetExpanded(bool expanded)
{
    Set(kExpanded, expanded);
    if (m_owner)
        m_owner->RefreshLayout();
}

bool CTQPropTreeItem::HitExpandButton(CTQPoint point) const { return Inside(m_expandRect, point); }

bool CTQPropTreeItem::HitCheckBox(CTQPoint point) const { return IsCheckEnabled() && Inside(m_checkRect, point); }

void CTQPropTreeItem::SetLabel(const char* label)
{
    m_label = label;
    if (m_parent && m_parent->SortsChildren())
        m_parent->SortChildren();
    Invalidate();
}

void CTQPropTreeItem::SetInfoText(const char* text)
{
    m_infoText = text;
    Invalidate();
}

void CTQPropTreeItem::SetCheckBoxShown(bool shown) { Set(kCheckShown | kCheckEnabled, shown); }

void CTQPropTreeItem::SetCheckBoxEnabled(bool enabled) { Set(kCheckEnabled, enabled); }

void CTQPropTreeItem::SetChecked(bool checked)
{
    Set(kMixed, false);
    Set(kChecked, checked);
    Invalidate();
}

void CTQPropTreeItem::SetMixed()
{
    Set(kChecked, false);
    Set(kMixed, true);
    Invalidate();
}

void CTQPropTreeItem::SetReadOnly(bool readOnly)
{
    Set(kReadOnly, readOnly);
    Invalidate();
}

void CTQPropTreeItem::SetSelected(bool selected)
{
    Set(kSelected, selected);
    Invalidate();
}

bool CTQPropTreeItem::IsAncestorOf(const CTQPropTreeItem* row) const noexcept
{
    for (const CTQPropTreeItem* up = row ? row->m_parent : nullptr; up; up = up->m_parent)
        if (up == this)
            return true;
    return false;
}

void CTQPropTreeItem::Invalidate() const
{
    if (m_owner)
        m_owner->Invalidate();
}

}  // namespace tqc
