#include "hosts/controls/proptree/prop_tree_model.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "hosts/controls/proptree/prop_tree_rows.h"

namespace tqc {
namespace prop_tree_model_test {

struct Told {
    int code;
    CTQPropTreeItem* row;
};

// Records the notifications and answers the vetoes it is given.
class RecordingHost : public CTQPropTreeHost {
 public:
    LRESULT Notify(int code, CTQPropTreeItem* row) override
    {
        told.push_back({code, row});
        const auto it = answers.find(code);
        return it == answers.end() ? 0 : it->second;
    }
    int Count(int code) const
    {
        int n = 0;
        for (const Told& t : told)
            n += t.code == code;
        return n;
    }
    std::vector<Told> told;
    std::map<int, LRESULT> answers;
};

// A value row that counts its editing calls.
class CountingRow : public CTQPropTreeItemEditBase {
 public:
    void BeginEdit() override
    {
        ++begins;
        CTQPropTreeItemEditBase::BeginEdit();
    }
    int begins = 0;
};

class PropTreeFixture : public ::testing::Test {
 protected:
    void SetUp() override
    {
        tree.SetClientSize({300, 253});
        tree.SetListSize({300, 200});
    }
    CTQPropTreeItem* Category(const char* label)
    {
        auto* row = tree.AppendItem(new CTQPropTreeItem, nullptr);
        row->SetLabel(label);
        row->SetExpanded(true);
        return row;
    }
    CountingRow* Row(const char* label, CTQPropTreeItem* parent)
    {
        auto* row = new CountingRow;
        tree.AppendItem(row, parent);
        row->SetLabel(label);
        return row;
    }
    void Layout() { tree.LayoutRows({2, 2, 298, 198}, {}); }
    // A point in the middle of a row's label (or value) column.
    CTQPoint LabelOf(const CTQPropTreeItem* row) const { return {60, row->GetPosition().y + 10 - tree.GetScrollOffset()}; }
    CTQPoint ValueOf(const CTQPropTreeItem* row) const
    {
        return {tree.GetColumnPosition() + 40, row->GetPosition().y + 10 - tree.GetScrollOffset()};
    }

    RecordingHost host;
    CTQPropTreeModel tree{&host};
};

std::vector<std::string> Labels(CTQPropTreeItem* parent)
{
    std::vector<std::string> labels;
    for (CTQPropTreeItem* r = parent->GetFirstChild(); r; r = r->GetNextSibling())
        labels.push_back(r->GetLabel().GetString());
    return labels;
}

TEST_F(PropTreeFixture, SortingIsStableAndIgnoresCase)
{
    CTQPropTreeItem* root = tree.GetRootItem();
    auto* b = Row("b", root);
    auto* upper = Row("A", root);
    auto* lower = Row("a", root);
    root->SetSortChildren(true);
    EXPECT_EQ(Labels(root), (std::vector<std::string>{"A", "a", "b"}));
    EXPECT_EQ(root->GetFirstChild(), upper);
    EXPECT_EQ(upper->GetNextSibling(), lower);
    // A parent that sorts places a new row and a renamed one at once.
    Row("B", root);
    b->SetLabel("0");
    EXPECT_EQ(Labels(root), (std::vector<std::string>{"0", "A", "a", "B"}));
}

TEST_F(PropTreeFixture, AppendGivesControlIdsAndRemovingAllRestartsThem)
{
    auto* c = Category("C");
    auto* r = Row("r", c);
    EXPECT_EQ(c->GetControlId(), 1);
    EXPECT_EQ(r->GetControlId(), 2);
    EXPECT_EQ(host.Count(NotifyItemAdded), 2);
    tree.RemoveAllItems();
    EXPECT_EQ(host.Count(NotifyItemDeleting), 2);
    EXPECT_EQ(Category("D")->GetControlId(), 1);
}

TEST_F(PropTreeFixture, AVetoedRemovalUnderARemovedAncestorIsIgnored)
{
    auto* c = Category("C");
    auto* kept = Row("kept", nullptr);
    Row("child", c);
    host.answers[NotifyItemDeleting] = 1;
    tree.RemoveItem(c);  // vetoed for C itself: nothing goes
    EXPECT_EQ(Labels(tree.GetRootItem()), (std::vector<std::string>{"C", "kept"}));
    host.answers.clear();
    // C goes; its child answers "keep" but cannot outlive it.
    CTQPropTreeItem* child = c->GetFirstChild();
    class ChildVeto : public CTQPropTreeHost {
     public:
        explicit ChildVeto(CTQPropTreeItem* row) : m_row(row) {}
        LRESULT Notify(int code, CTQPropTreeItem* row) override { return code == NotifyItemDeleting && row == m_row; }
        CTQPropTreeItem* m_row;
    } veto(child);
    tree.SetHost(&veto);
    tree.RemoveItem(c);
    EXPECT_EQ(Labels(tree.GetRootItem()), (std::vector<std::string>{"kept"}));
    // Under the root, which stays, a top-level row may be kept.
    veto.m_row = kept;
    tree.RemoveAllItems();
    EXPECT_EQ(Labels(tree.GetRootItem()), (std::vector<std::string>{"kept"}));
    tree.SetHost(&host);
}

TEST_F(PropTreeFixture, RowsUnderACategoryStartAtItsXAndEachLevelBelowAPropertyIndents)
{
    auto* c = Category("C");
    auto* p = Row("p", c);
    auto* sub = Row("sub", p);
    auto* subsub = Row("subsub", sub);
    p->SetExpanded(true);
    sub->SetExpanded(true);
    std::map<const CTQPropTreeItem*, CTQPropTreeRowLayout> layouts;
    const int height = tree.LayoutRows({2, 2, 298, 198}, [&](const CTQPropTreeRowLayout& l) { layouts[l.row] = l; });
    EXPECT_EQ(height, 4 * 21);
    EXPECT_EQ(layouts[c].x, 0);
    EXPECT_EQ(layouts[p].x, 0);
    EXPECT_EQ(layouts[sub].x, 16);
    EXPECT_EQ(layouts[subsub].x, 32);
    // The category's label spans the width; a property's ends at the column.
    EXPECT_EQ(layouts[c].label.right, 298);
    EXPECT_EQ(layouts[p].label.right, 100);
    EXPECT_EQ(layouts[p].value.left, 105);
    EXPECT_EQ(layouts[p].value.bottom - layouts[p].value.top, 20);
    // Expand buttons only on rows with children: 9 by 9 at x 4, centred.
    EXPECT_EQ(layouts[subsub].expand.right, 0);
    EXPECT_EQ(layouts[p].expand.left, 4);
    EXPECT_EQ(layouts[p].expand.top, 21 + 4);
    EXPECT_EQ(layouts[p].expand.right - layouts[p].expand.left, 9);
    // Shown list in painting order.
    std::vector<const CTQPropTreeItem*> shown;
    for (CTQPropTreeItem* r = tree.GetFirstShown(); r; r = r->GetNextShown())
        shown.push_back(r);
    EXPECT_EQ(shown, (std::vector<const CTQPropTreeItem*>{c, p, sub, subsub}));
    EXPECT_EQ(tree.GetRootItem()->GetTotalHeight(), 5 * 21);
}

TEST_F(PropTreeFixture, HitCodes)
{
    auto* c = Category("C");
    auto* p = Row("p", c);
    Row("sub", p);
    p->SetCheckBoxShown(true);
    Layout();
    const int y = p->GetPosition().y + 10;
    struct Case {
        CTQPoint point;
        int code;
    } cases[] = {
        {{60, 500}, HitNothing},  {{8, y}, HitExpand},        {{28, y}, HitCheckBox},
        {{60, y}, HitLabel},      {{97, y}, HitColumn},       {{103, y}, HitColumn},
        {{104, y}, HitValue},     {{60, 10}, HitLabel},       {{200, 10}, HitValue},
        {{100, 10}, HitLabel},  // no column boundary on a category row
    };
    for (const Case& k : cases)
        EXPECT_EQ(tree.HitTestPoint(k.point), k.code) << k.point.x << "," << k.point.y;
    p->SetCheckBoxEnabled(false);
    EXPECT_EQ(tree.HitTestPoint({28, y}), HitLabel);
}

TEST_F(PropTreeFixture, AClickInTheValueColumnOfACategoryFocusesItAndStartsNoEditor)
{
    auto* c = Category("C");
    auto* p = Row("p", c);
    Layout();
    tree.LeftButtonDown(ValueOf(c));
    EXPECT_EQ(tree.GetFocusItem(), c);
    EXPECT_TRUE(c->IsSelected());
    EXPECT_EQ(host.Count(NotifyEditStarting), 0);
    tree.LeftButtonDown(ValueOf(p));
    EXPECT_EQ(tree.GetFocusItem(), p);
    EXPECT_FALSE(c->IsSelected());
    EXPECT_EQ(p->begins, 1);
    EXPECT_TRUE(p->IsEditing());
    EXPECT_EQ(host.Count(NotifyFocusChanged), 2);
    // A veto or a read-only row keeps the editor closed.
    p->CancelEditing();
    host.answers[NotifyEditStarting] = 1;
    tree.LeftButtonDown(ValueOf(p));
    EXPECT_EQ(p->begins, 1);
    host.answers.clear();
    p->SetReadOnly(true);
    tree.LeftButtonDown(ValueOf(p));
    EXPECT_EQ(p->begins, 1);
    // A click on nothing clears the focus and says so.
    tree.LeftButtonDown({60, 190});
    EXPECT_EQ(tree.GetFocusItem(), nullptr);
    EXPECT_EQ(host.told.back().code, NotifyFocusChanged);
    EXPECT_EQ(host.told.back().row, nullptr);
}

TEST_F(PropTreeFixture, TheColumnDragIsClampedToSixteenAndTheClientWidth)
{
    auto* c = Category("C");
    Row("p", c);
    Layout();
    struct Case {
        int release;
        int column;
    } cases[] = {{5, 16}, {150, 150}, {900, 300}};
    for (const Case& k : cases) {
        tree.LeftButtonDown({tree.GetColumnPosition(), 31});
        ASSERT_EQ(tree.GetColumnDragX(), tree.GetColumnPosition());
        tree.MouseMove({k.release, 31});
        EXPECT_EQ(tree.GetColumnDragX(), k.release);
        tree.LeftButtonUp({k.release, 31});
        EXPECT_EQ(tree.GetColumnPosition(), k.column);
        EXPECT_EQ(tree.GetColumnDragX(), -1);
    }
    host.answers[NotifyColumnDrag] = 1;
    tree.LeftButtonDown({tree.GetColumnPosition(), 31});
    EXPECT_EQ(tree.GetColumnDragX(), -1);
}

// The splitter and description of the property control are the column and
// info pane of its tree.
TEST_F(PropTreeFixture, SplitterAndDescriptionLayout)
{
    struct Case {
        int width;
        int asked;
        int stored;
    } cases[] = {{300, 5, 16}, {300, 500, 300}, {10, 500, 500}, {300, 120, 120}};
    for (const Case& k : cases) {
        tree.SetClientSize({k.width, 100});
        tree.SetColumnPosition(k.asked);
        EXPECT_EQ(tree.GetColumnPosition(), k.stored) << k.width << " " << k.asked;
    }
    tree.SetInfoHeight(40);
    const CTQPropTreeChildLayout layout = tree.LayoutChildren(300, 100);
    EXPECT_TRUE(layout.infoShown);
    EXPECT_EQ(layout.list.bottom, 57);
    EXPECT_EQ(layout.divider.top, 57);
    EXPECT_EQ(layout.divider.bottom, 60);
    EXPECT_EQ(layout.info.top, 60);
    EXPECT_EQ(layout.info.bottom, 100);
    tree.SetInfoShown(false);
    EXPECT_EQ(tree.LayoutChildren(300, 100).list.bottom, 100);
    EXPECT_FALSE(tree.LayoutChildren(300, 100).infoShown);
    tree.SetInfoShown(true);
    EXPECT_FALSE(tree.LayoutChildren(0, 100).infoShown);
    // The divider drag keeps the height between 0 and the client less 3.
    tree.SetClientSize({300, 100});
    EXPECT_EQ(tree.DividerDragResult(10), 30);
    EXPECT_EQ(tree.DividerDragResult(-500), 97);
    EXPECT_EQ(tree.DividerDragResult(500), 0);
}

TEST_F(PropTreeFixture, ShortTreesDoNotScrollAndLongOnesReachTheirLastRow)
{
    auto* c = Category("C");
    Row("p", c);
    Layout();
    EXPECT_EQ(tree.GetScrollOffset(), 0);
    EXPECT_FALSE(tree.Wheel(-120));
    EXPECT_EQ(tree.GetScrollOffset(), 0);
    CTQPropTreeItem* last = nullptr;
    for (int i = 0; i < 20; ++i)
        last = Row("r", c);
    Layout();
    EXPECT_EQ(tree.GetScrollMaximum(), 22 * 21);
    EXPECT_TRUE(tree.Wheel(-120));
    EXPECT_EQ(tree.GetScrollOffset(), 21);
    tree.ScrollPages(10);
    EXPECT_EQ(tree.GetScrollOffset(), 22 * 21 - 200 - 1);
    tree.ScrollTo(-40);
    EXPECT_EQ(tree.GetScrollOffset(), 0);
    tree.SetFocusItem(last);
    EXPECT_GT(tree.GetScrollOffset(), 0);
    EXPECT_TRUE(tree.IsItemShown(last));
}

TEST_F(PropTreeFixture, CollapsingAnAncestorOfTheFocusLeavesNoFocus)
{
    auto* c = Category("C");
    auto* p = Row("p", c);
    Layout();
    tree.LeftButtonDown(LabelOf(p));
    ASSERT_EQ(tree.GetFocusItem(), p);
    host.told.clear();
    tree.LeftButtonDown({8, c->GetPosition().y + 10});
    EXPECT_FALSE(c->IsExpanded());
    EXPECT_EQ(tree.GetFocusItem(), nullptr);
    EXPECT_FALSE(p->IsSelected());
    ASSERT_EQ(host.Count(NotifyFocusChanged), 1);
    EXPECT_EQ(host.told.back().row, nullptr);
}

TEST_F(PropTreeFixture, AnExpansionVetoHoldsForClicksDoubleClicksAndArrowKeys)
{
    auto* c = Category("C");
    auto* p = Row("p", c);
    Row("sub", p);
    Layout();
    host.answers[NotifyItemExpanding] = 1;
    const CTQPoint button{8, p->GetPosition().y + 10};
    tree.LeftButtonDown(button);
    tree.LeftButtonDoubleClick(button);
    tree.LeftButtonDoubleClick(LabelOf(p));
    tree.SetFocusItem(p);
    tree.KeyDown(EPropTreeKey::Right);
    EXPECT_FALSE(p->IsExpanded());
    host.answers.clear();
    tree.SetFocusItem(p);
    tree.KeyDown(EPropTreeKey::Right);
    EXPECT_TRUE(p->IsExpanded());
    tree.KeyDown(EPropTreeKey::Left);
    EXPECT_FALSE(p->IsExpanded());
    // Left on a collapsed row moves up, Right on a row without children down.
    tree.KeyDown(EPropTreeKey::Left);
    EXPECT_EQ(tree.GetFocusItem(), c);
}

TEST_F(PropTreeFixture, ExpandingKeepsTheCheckBoxAndAFlatCheckBoxDoesNotReact)
{
    auto* c = Category("C");
    auto* p = Row("p", c);
    Row("sub", p);
    p->SetCheckBoxShown(true);
    p->SetChecked(true);
    Layout();
    tree.LeftButtonDown({8, p->GetPosition().y + 10});
    EXPECT_TRUE(p->IsExpanded());
    EXPECT_TRUE(p->IsChecked());
    p->SetCheckBoxEnabled(false);
    Layout();
    tree.LeftButtonDown({28, p->GetPosition().y + 10});
    EXPECT_TRUE(p->IsChecked());
    EXPECT_EQ(host.Count(NotifyCheckClicked), 0);
}

TEST_F(PropTreeFixture, SpaceTogglesAnEnabledCheckBoxAsAClickDoes)
{
    auto* c = Category("C");
    auto* p = Row("p", c);
    p->SetCheckBoxShown(true);
    Layout();
    tree.SetFocusItem(p);
    tree.KeyDown(EPropTreeKey::Space);
    EXPECT_TRUE(p->IsChecked());
    tree.LeftButtonDown({28, p->GetPosition().y + 10});
    EXPECT_FALSE(p->IsChecked());
    EXPECT_EQ(host.Count(NotifyCheckClicked), 2);
    EXPECT_EQ(p->begins, 0);
    // Without a check box Space starts the editor, as Enter does.
    p->SetCheckBoxShown(false);
    tree.KeyDown(EPropTreeKey::Space);
    EXPECT_EQ(p->begins, 1);
}

TEST_F(PropTreeFixture, KeysMoveTheFocusOverTheShownRows)
{
    auto* c = Category("C");
    auto* a = Row("a", c);
    auto* b = Row("b", c);
    Layout();
    struct Case {
        EPropTreeKey key;
        CTQPropTreeItem* focus;
    } cases[] = {{EPropTreeKey::Down, c},    {EPropTreeKey::Tab, a},     {EPropTreeKey::Down, b},
                 {EPropTreeKey::Down, b},    {EPropTreeKey::BackTab, a}, {EPropTreeKey::Home, c},
                 {EPropTreeKey::End, b},     {EPropTreeKey::Up, a}};
    for (const Case& k : cases) {
        tree.KeyDown(k.key);
        EXPECT_EQ(tree.GetFocusItem(), k.focus);
        EXPECT_TRUE(k.focus->IsSelected());
    }
    tree.SetEnabled(false);
    tree.KeyDown(EPropTreeKey::Home);
    EXPECT_EQ(tree.GetFocusItem(), a);
}

TEST_F(PropTreeFixture, FinishingAnEditTwiceAppliesAndNotifiesOnce)
{
    auto* c = Category("C");
    auto* p = Row("p", c);
    p->SetValueData("old");
    p->StartEditing();
    p->m_editorText = "new";
    p->FinishEditing();
    p->FinishEditing();
    EXPECT_EQ(host.Count(NotifyValueChanged), 1);
    EXPECT_STREQ(p->GetStoredText(), "new");
    // Escape restores the stored text and reports nothing.
    tree.SetFocusItem(p);
    p->StartEditing();
    p->m_editorText = "typed";
    tree.KeyDown(EPropTreeKey::Escape);
    EXPECT_FALSE(p->IsEditing());
    EXPECT_STREQ(p->m_editorText, "new");
    EXPECT_EQ(host.Count(NotifyValueChanged), 1);
}

}  // namespace prop_tree_model_test
}  // namespace tqc
