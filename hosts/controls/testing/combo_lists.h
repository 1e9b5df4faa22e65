#pragma once
// The list of a drop-down box driven as a user drives it, through the window
// system: an item clicked with the mouse, or reached with Down or Up and
// taken with Return. The toolkit then closes the list before it sets the item
// and tells it, as it does for a user.
#include <QAbstractItemView>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QTest>

#include "hosts/controls/testing/qt_testing.h"

namespace tqc::testing {

// Whether the box's list shows within `ms`.
inline bool ListShown(QComboBox& combo, int ms)
{
    return QTest::qWaitFor([&] { return combo.view()->isVisible(); }, ms);
}

// Item `index` of the shown list clicked: the pointer moved over it, pressed
// and released. A list takes no release that comes too soon after it opened,
// so the click is made again while the list still shows. True once it has
// closed within `ms`.
inline bool ClickListItem(QComboBox& combo, int index, int ms)
{
    QAbstractItemView* list = combo.view();
    QDeadlineTimer deadline(ms);
    while (list->isVisible() && !deadline.hasExpired()) {
        const QPoint at = list->visualRect(list->model()->index(index, combo.modelColumn())).center();
        PointerTo(list->viewport(), at);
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

}  // namespace tqc::testing
