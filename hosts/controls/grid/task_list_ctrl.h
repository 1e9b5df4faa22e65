#pragma once
// The task list: a grid that shows task items, one a row, with a chosen set and
// order of field columns and a table of eight colours. The library fills no
// task list itself: the owner puts items in rows (the item as the user value
// of its cells) and keeps the item-to-row map through SetItemRow.
#include <array>
#include <map>
#include <vector>

#include "hosts/controls/grid/grid_ctrl.h"
#include "hosts/controls/grid/task_list_item.h"

class QEV_EXPORT CTQTaskListCtrl : public tqc::CTQGridCtrl {
    Q_OBJECT
 public:
    // An index of the colour table, 0 to 7.
    enum EColor : int {};
    static constexpr int kColorCount = 8;

    explicit CTQTaskListCtrl(QWidget* parent = nullptr);
    ~CTQTaskListCtrl() override;

    COLORREF GetColor(EColor color) const;
    void SetColor(EColor color, COLORREF value);
    // The entry with system colours resolved to RGB; CLR_DEFAULT stays.
    COLORREF GetActualColor(EColor color) const;

    const std::vector<CTQTaskListItem::EField>& GetFields() const { return m_fields; }
    void SetFields(const std::vector<CTQTaskListItem::EField>& fields) { m_fields = fields; }
    // The row an item is shown in (the owner fills the map).
    void SetItemRow(const CTQTaskListItem* item, int row) { m_rows[item] = row; }

 protected:
    // Row of the item, column of the field; a field not shown or an item not
    // in the map throws CTQLogicException.
    tqc::CTQCellID GetCellIDFromField(const CTQTaskListItem* item, CTQTaskListItem::EField field) const;
    // The item of a cell (its user value) and the field its column shows; a
    // column beyond the field columns throws CTQLogicException.
    CTQTaskListItem* GetFieldFromCellID(const tqc::CTQCellID& cell, CTQTaskListItem::EField* field) const;

 private:
    std::array<COLORREF, kColorCount> m_colors;
    std::vector<CTQTaskListItem::EField> m_fields;
    std::map<const CTQTaskListItem*, int> m_rows;
};
