#include "hosts/editor/widgets/draw_prop_tree.h"

#include <list>

#include "hosts/editor/canvas/draw_view.h"

CTQDrawPropTree::CTQDrawPropTree(QWidget* parent) : CTQPropertyCtrl(parent) {}

void CTQDrawPropTree::Link(CTQDrawView* view, const std::vector<CTQPropertySet*>& sets)
{
    m_view = view;
    LinkPropertySetCollection(std::list<CTQPropertySet*>(sets.begin(), sets.end()));
}

void CTQDrawPropTree::Unlink()
{
    UnlinkPropertySetCollection();
    m_view = nullptr;
}

CTQProperty* CTQDrawPropTree::PropertyOfRow(const tqc::CTQPropTreeItem* row) const
{
    const SItemInfo* info = row != nullptr ? GetItemInfo(row) : nullptr;
    return info != nullptr && info->kind == 1 ? static_cast<CTQProperty*>(info->object) : nullptr;
}

LRESULT CTQDrawPropTree::OnTreeNotify(int code, tqc::CTQPropTreeItem* row)
{
    switch (code) {
    case tqc::NotifyValueChanged:
        CTQPropTree::OnTreeNotify(code, row);
        OnItemValueChanged(row);
        return 0;
    case tqc::NotifyCheckClicked:
        CTQPropTree::OnTreeNotify(code, row);
        OnItemCheckChanged(row);
        return 0;
    default: return CTQPropertyCtrl::OnTreeNotify(code, row);
    }
}

void CTQDrawPropTree::OnItemValueChanged(tqc::CTQPropTreeItem* row)
{
    CTQProperty* property = PropertyOfRow(row);
    if (property == nullptr)
        return;
    const CTQString typed = TypedText(row);
    const CTQValue value = GetValueFromItem(row);
    if (!value.IsNull() || CanNullifyProperty()) {
        // The view records the values before the edit, then every set takes
        // the new one; a value that a set refuses is no step to undo.
        if (m_view != nullptr && EverySetTakes(property, value))
            m_view->OnPropertyValueChanged(property, value);
        if (!SetMultipleValues(property, value))
            SayRefused(row, *property, typed);
        return;
    }
    OnChangedProperty(property, CTQValue(value.GetType()));
    SayRefused(row, *property, typed);
}

void CTQDrawPropTree::OnEditRefused(tqc::CTQPropTreeItem* row, const CTQString& reason)
{
    CTQPropertyCtrl::OnEditRefused(row, reason);
    if (m_view != nullptr)
        m_view->OnPropertyValueRefused(reason.GetString());
}

void CTQDrawPropTree::OnItemCheckChanged(tqc::CTQPropTreeItem* row)
{
    CTQProperty* property = PropertyOfRow(row);
    if (property == nullptr)
        return;
    if (m_view != nullptr)
        m_view->OnPropertyCheckChanged(property, row->IsChecked());
    SetMultipleSelectedStates(property, row->IsChecked());
}
