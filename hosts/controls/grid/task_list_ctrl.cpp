#include "hosts/controls/grid/task_list_ctrl.h"

#include <algorithm>

#include "common/base/exceptions.h"

CTQTaskListCtrl::CTQTaskListCtrl(QWidget* parent) : tqc::CTQGridCtrl(0, 0, 0, 0, parent)
{
    m_colors.fill(CLR_DEFAULT);
}

CTQTaskListCtrl::~CTQTaskListCtrl() = default;

COLORREF CTQTaskListCtrl::GetColor(EColor color) const
{
    if (color < 0 || color >= kColorCount)
        throw CTQIndexException(color, 0, kColorCount - 1);
    return m_colors[static_cast<std::size_t>(color)];
}

void CTQTaskListCtrl::SetColor(EColor color, COLORREF value)
{
    if (color < 0 || color >= kColorCount)
        throw CTQIndexException(color, 0, kColorCount - 1);
    m_colors[static_cast<std::size_t>(color)] = value;
}

COLORREF CTQTaskListCtrl::GetActualColor(EColor color) const
{
    const COLORREF entry = GetColor(color);
    if (entry == CLR_DEFAULT)
        return CLR_DEFAULT;
    return tqc::TranslateColor(entry, nullptr, CLR_DEFAULT);
}

tqc::CTQCellID CTQTaskListCtrl::GetCellIDFromField(const CTQTaskListItem* item, CTQTaskListItem::EField field) const
{
    const auto column = std::find(m_fields.begin(), m_fields.end(), field);
    const auto row = m_rows.find(item);
    if (column == m_fields.end() || row == m_rows.end())
        throw CTQLogicException();
    return {row->second, static_cast<int>(column - m_fields.begin())};
}

CTQTaskListItem* CTQTaskListCtrl::GetFieldFromCellID(const tqc::CTQCellID& cell, CTQTaskListItem::EField* field) const
{
    if (cell.col < 0 || cell.col >= static_cast<int>(m_fields.size()))
        throw CTQLogicException();
    if (field)
        *field = m_fields[static_cast<std::size_t>(cell.col)];
    return reinterpret_cast<CTQTaskListItem*>(Model().GetItemData(cell.row, cell.col));
}
