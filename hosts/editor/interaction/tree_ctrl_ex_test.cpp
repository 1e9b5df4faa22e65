// The item-tip tree on a real display (or Qt's off-screen platform): tips of
// class descriptions over a catalog tree, the item's own tool tip where it has
// no stored tip, nothing off the labels.
#include "hosts/editor/interaction/tree_ctrl_ex.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QToolTip>
#include <QtTest/QTest>

#include "hosts/controls/testing/screenshots.h"

namespace tree_ctrl_ex_test {

class TreeCtrlExTest : public ::testing::Test {
 protected:
    void SetUp() override
    {
        tree.setHeaderHidden(true);
        tree.resize(320, 220);
        tree.move(40, 40);
        catalog = new QTreeWidgetItem(&tree, QStringList{"kernel"});
        generators = new QTreeWidgetItem(catalog, QStringList{"Generators"});
        bang = new QTreeWidgetItem(generators, QStringList{"Bang Generator"});
        integer = new QTreeWidgetItem(generators, QStringList{"Int Generator"});
        tree.expandAll();
        tree.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
    }

    void Move(QPoint viewportPoint)
    {
        QMouseEvent move(QEvent::MouseMove, viewportPoint, tree.viewport()->mapToGlobal(viewportPoint), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(tree.viewport(), &move);
    }
    // What the tree does when the pointer rests on a point of its viewport.
    void Hover(QPoint viewportPoint)
    {
        // The real pointer there too, so that what the display reports of it agrees.
        QCursor::setPos(tree.viewport()->mapToGlobal(viewportPoint));
        QTest::qWait(30);
        Move(viewportPoint);
        QHelpEvent help(QEvent::ToolTip, viewportPoint, tree.viewport()->mapToGlobal(viewportPoint));
        QApplication::sendEvent(tree.viewport(), &help);
        QApplication::processEvents();
    }
    QPoint LabelPoint(QTreeWidgetItem* item) const { return tree.visualItemRect(item).topLeft() + QPoint(30, 4); }
    QLabel* Tip() const { return qobject_cast<QLabel*>(tree.ShownTip()); }

    CTreeCtrlEx tree;
    QTreeWidgetItem* catalog = nullptr;
    QTreeWidgetItem* generators = nullptr;
    QTreeWidgetItem* bang = nullptr;
    QTreeWidgetItem* integer = nullptr;
};

TEST_F(TreeCtrlExTest, AStoredTipShowsBesideThePointerWrappedAtItsWidestWidth)
{
    const char* description =
        "Generates a bang each time its button is pressed while the patch runs; the bang reaches every "
        "block linked to its output in the same step.";
    tree.SetItemTip(bang, description);
    const QPoint point = LabelPoint(bang);
    Hover(point);
    ASSERT_NE(Tip(), nullptr);
    EXPECT_EQ(Tip()->text().toStdString(), description);
    EXPECT_EQ(Tip()->pos(), tree.viewport()->mapToGlobal(point) + CTreeCtrlEx::kTipOffset);
    EXPECT_LE(Tip()->width(), CTreeCtrlEx::kTipMaxWidth);
    EXPECT_GT(Tip()->height(), Tip()->fontMetrics().height() * 2);  // wrapped
    QApplication::processEvents();
    tqc::testing::SaveScreenshot(tree.screen()->grabWindow(0, 0, 0, 420, 420).toImage(), "tree_item_tip.png");

    // Moving to another item's label takes the tip away.
    Move(LabelPoint(integer));
    EXPECT_EQ(Tip(), nullptr);
}

TEST_F(TreeCtrlExTest, TheStoredTextIsACopyAndANullTextTakesTheTipAway)
{
    std::string text = "Int values from a slider";
    tree.SetItemTip(integer, text.c_str());
    text = "changed";
    EXPECT_EQ(tree.GetItemTip(integer), QString("Int values from a slider"));
    tree.SetItemTip(integer, nullptr);
    EXPECT_FALSE(tree.GetItemTip(integer).has_value());
    EXPECT_FALSE(tree.GetItemTip(nullptr).has_value());
    tree.SetItemTip(nullptr, "nothing happens");
}

TEST_F(TreeCtrlExTest, AnItemWithoutAStoredTipShowsItsOwnToolTip)
{
    generators->setToolTip(0, "The generator blocks");
    Hover(LabelPoint(generators));
    EXPECT_EQ(Tip(), nullptr);
    EXPECT_EQ(QToolTip::text(), QString("The generator blocks"));
    QToolTip::hideText();
}

TEST_F(TreeCtrlExTest, NoTipOffTheLabels)
{
    tree.SetItemTip(bang, "Bang");
    // The empty part of the item's row, right of its text.
    const QRect row = tree.visualItemRect(bang);
    Hover(QPoint(row.right() - 4, row.center().y()));
    EXPECT_EQ(Tip(), nullptr);
    EXPECT_EQ(tree.ItemLabelAt(QPoint(row.right() - 4, row.center().y())), nullptr);
    // Below the last item.
    Hover(QPoint(20, tree.viewport()->height() - 4));
    EXPECT_EQ(Tip(), nullptr);
    EXPECT_EQ(tree.ItemLabelAt(LabelPoint(bang)), bang);
}

TEST_F(TreeCtrlExTest, TheTipGoesWithItsItem)
{
    tree.SetItemTip(bang, "Bang");
    Hover(LabelPoint(bang));
    ASSERT_NE(Tip(), nullptr);
    delete bang;
    bang = nullptr;
    EXPECT_EQ(Tip(), nullptr);
    // Scrolling and keys hide a tip too.
    tree.SetItemTip(integer, "Int");
    Hover(LabelPoint(integer));
    ASSERT_NE(Tip(), nullptr);
    QTest::keyClick(&tree, Qt::Key_Down);
    EXPECT_EQ(Tip(), nullptr);
}

}  // namespace tree_ctrl_ex_test
