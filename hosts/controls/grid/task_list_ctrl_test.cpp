#include "hosts/controls/grid/task_list_ctrl.h"

#include <gtest/gtest.h>

#include "common/base/exceptions.h"

namespace task_list_ctrl_test {

// Opens the protected lookups to the test.
class TaskList : public CTQTaskListCtrl {
 public:
    using CTQTaskListCtrl::GetCellIDFromField;
    using CTQTaskListCtrl::GetFieldFromCellID;
};

TEST(TaskListCtrl, FieldColumnsItemsAndColours)
{
    TaskList list;
    list.SetFields({CTQTaskListItem::Subject, CTQTaskListItem::DueDate, CTQTaskListItem::Complete});
    list.Model().SetColumnCount(3);
    list.Model().SetRowCount(2);
    CTQTaskListItem item(&list);
    for (int c = 0; c < 3; ++c)
        list.Model().SetItemData(1, c, reinterpret_cast<std::intptr_t>(&item));
    list.SetItemRow(&item, 1);
    EXPECT_EQ(list.GetCellIDFromField(&item, CTQTaskListItem::DueDate), (tqc::CTQCellID{1, 1}));
    EXPECT_THROW(list.GetCellIDFromField(&item, CTQTaskListItem::Sender), CTQLogicException);
    CTQTaskListItem stranger(&list);
    EXPECT_THROW(list.GetCellIDFromField(&stranger, CTQTaskListItem::Subject), CTQLogicException);
    CTQTaskListItem::EField field = CTQTaskListItem::Subject;
    EXPECT_EQ(list.GetFieldFromCellID({1, 2}, &field), &item);
    EXPECT_EQ(field, CTQTaskListItem::Complete);
    EXPECT_THROW(list.GetFieldFromCellID({1, 3}, nullptr), CTQLogicException);

    const auto color = static_cast<CTQTaskListCtrl::EColor>(2);
    EXPECT_EQ(list.GetActualColor(color), CLR_DEFAULT);
    list.SetColor(color, 0x80000000u | COLOR_HIGHLIGHT);
    EXPECT_EQ(list.GetColor(color), 0x80000000u | COLOR_HIGHLIGHT);
    EXPECT_EQ(list.GetActualColor(color), tqc::GetSysColor(COLOR_HIGHLIGHT));
    list.SetColor(color, RGB(1, 2, 3));
    EXPECT_EQ(list.GetActualColor(color), RGB(1, 2, 3));
    EXPECT_THROW(list.GetColor(static_cast<CTQTaskListCtrl::EColor>(8)), CTQIndexException);
}

}  // namespace task_list_ctrl_test
