#pragma once
// The list of a drop-down box driven as a user drives it, through the window
// system: an item clicked with the mouse, or reached with Down or Up and
// taken with Return. The toolkit then closes the list before it sets the item
// and tells it, as it does for a user.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QPointer>
#include <QTest>
#include <string>

#include "hosts/controls/proptree/prop_tree.h"
#include "hosts/controls/proptree/prop_tree_item.h"
#include "hosts/controls/proptree/prop_tree_model.h"
#include "hosts/controls/testing/qt_testing.h"

namespace tqc::testing {

// Whether the box's list shows within `ms`.
inline bool ListShown(QComboBox& combo, int ms)
{
    return QTest::qWaitFor([&] { return combo.view()->isVisible(); }, ms);
}

// Item `index` of the shown list clicked: the pointer moved over it (which
// makes it the list's current item), pressed and released. A list takes no release that comes too soon after it opened,
// so the click is made again while the list still shows. True once it has
// closed within `ms`.
inline bool ClickListItem(QComboBox& combo, int index, int ms)
{
    QAbstractItemView* list = combo.view();
    QDeadlineTimer deadline(ms);
    while (list->isVisible() && !deadline.hasExpired()) {
        // The item's part that the list shows (its row may run past a narrow list).
        const QRect item = list->visualRect(list->model()->index(index, combo.modelColumn()))
                               .intersected(list->viewport()->rect());
        const QPoint at = item.center();
        // Two moves, the second where the first was not: a move to where the
        // pointer is already counts for nothing.
        MoveTo(list->viewport(), at + QPoint(at.x() > item.left() + 1 ? -2 : 2, 0));
        MoveTo(list->viewport(), at);
        ClickAt(list->viewport(), at);
        static_cast<void>(QTest::qWaitFor([list] { return !list->isVisible(); }, 200));
    }
    return !list->isVisible();
}

// The shown list's current item moved to `index` with Down or Up; false when
// it does not get there.
inline bool KeyListTo(QComboBox& combo, int index)
{
    QAbstractItemView* list = combo.view();
    for (int step = 0; step <= list->model()->rowCount() && list->currentIndex().row() != index; ++step)
        QTest::keyClick(list, list->currentIndex().row() < index ? Qt::Key_Down : Qt::Key_Up);
    return list->currentIndex().row() == index;
}

// The same, then Return. True once the list has closed within `ms`.
inline bool KeyToListItem(QComboBox& combo, int index, int ms)
{
    if (!KeyListTo(combo, index))
        return false;
    QAbstractItemView* list = combo.view();
    QTest::keyClick(list, Qt::Key_Return);
    return QTest::qWaitFor([list] { return !list->isVisible(); }, ms);
}

// A test failure for each item of the shown list whose text runs past it.
inline void ExpectListHoldsItsItems(QComboBox& combo)
{
    QAbstractItemView* list = combo.view();
    const QFontMetrics metrics(list->font());
    for (int i = 0; i < combo.count(); ++i)
        EXPECT_LE(metrics.horizontalAdvance(combo.itemText(i)), list->viewport()->width())
            << "the list cuts \"" << combo.itemText(i).toStdString() << "\"";
}

enum class ChosenWith { Mouse, Keys };

// A drop-down row of a property tree opened by a click on its value, then an
// item chosen from its list with the mouse or with Down and Return: the item
// of the text given, else the first item other than the one shown. The item's
// text once the row's edit has ended (its list hidden, or gone with its row
// when the choice has the tree filled anew); empty when something failed.
inline std::string ChooseInRow(CTQPropTree& tree, CTQPropTreeItem& row, const char* text, ChosenWith way, int ms)
{
    tree.Model().ScrollIntoView(&row);
    QApplication::processEvents();
    const CTQRect& cell = row.GetValueRect();
    // (The tree's rows may lie below the virtual screen: the click goes to the list itself.)
    QTest::mouseClick(tree.GetListWindow(), Qt::LeftButton, {}, QPoint(cell.left + 20, (cell.top + cell.bottom) / 2));
    QPointer<QComboBox> combo;
    for (QComboBox* shown : tree.GetListWindow()->findChildren<QComboBox*>())
        if (shown->isVisible())
            combo = shown;
    if (combo == nullptr || !ListShown(*combo, ms))
        return {};
    ExpectListHoldsItsItems(*combo);
    const int index = text != nullptr ? combo->findText(text) : combo->currentIndex() == 0 ? 1 : 0;
    if (index < 0 || index >= combo->count())
        return {};
    const std::string chosen = combo->itemText(index).toStdString();
    const bool closed = way == ChosenWith::Mouse ? ClickListItem(*combo, index, ms) : KeyToListItem(*combo, index, ms);
    if (!closed || !QTest::qWaitFor([&] { return combo.isNull() || !combo->isVisible(); }, ms))
        return {};
    return chosen;
}

}  // namespace tqc::testing
