// Command sets: the group order, merging what the selected objects offer, the
// standard commands, the view's command set and menus built from it.
#include <gtest/gtest.h>

#include <string>

#include "common/base/exceptions.h"
#include "hosts/editor/canvas/canvas_test_support.h"
#include "hosts/editor/canvas/draw_link.h"

using namespace canvas_test;

namespace draw_command_test {

std::vector<int> Ids(const CTQDrawCommandSet& set)
{
    std::vector<int> ids;
    for (const CTQDrawCommand* c : set.GetCommands())
        ids.push_back(c->GetId());
    return ids;
}

// Records the menu as text: items by id ("+" checked, "-" disabled), "|" for separators, "[...]" for sub-menus.
class TextMenu : public IMenuBuilder {
 public:
    int ItemCount() const override { return count; }
    void AddSeparator() override
    {
        text += "| ";
        ++count;
    }
    IMenuBuilder& AddSubMenu(const CTQDrawCommand& command) override
    {
        ++count;
        subs.push_back(std::make_unique<TextMenu>());
        text += std::to_string(command.GetId()) + "[";
        pending.push_back(subs.back().get());
        return *subs.back();
    }
    void AddItem(const CTQDrawCommand& command) override
    {
        ++count;
        text += std::to_string(command.GetId()) + (command.IsChecked() ? "+" : "") + (command.IsEnabled() ? "" : "-") + " ";
    }
    std::string Render() const
    {
        std::string out = text;
        std::size_t k = 0;
        for (std::size_t at = out.find('['); at != std::string::npos; at = out.find('[', at + 1))
            if (k < pending.size()) {
                const std::string inner = pending[k++]->Render();
                out.insert(at + 1, inner + "]");
                at += inner.size() + 1;
            }
        return out;
    }
    std::string text;
    int count = 0;
    std::vector<std::unique_ptr<TextMenu>> subs;
    std::vector<TextMenu*> pending;
};

// A view with two boxes in a frame that records its menus.
class ViewCommands : public ::testing::Test {
 protected:
    void SetUp() override
    {
        a = new Box({0, 0, 40, 30});
        b = new Box({100, 0, 140, 30});
        view.AddObject(a, true);
        view.AddObject(b, true);
    }
    FakeViewport viewport;
    FakeHost host;
    CTQDrawView view{&viewport, &host};
    Box* a = nullptr;
    Box* b = nullptr;
};

TEST(DrawCommandSet, CommandsStaySortedByGroupAndEqualGroupsKeepTheirOrder)
{
    CTQDrawCommand editor = CTQDrawCommand::FromTexts(41000, kGroupEditor, "Editor", "", 0, nullptr, 3);
    CTQDrawCommand paste(StandardCommand(kStdPaste));
    CTQDrawCommand undo(StandardCommand(kStdUndo));
    CTQDrawCommand redo(StandardCommand(kStdRedo));
    CTQDrawCommand zero = CTQDrawCommand::FromTexts(41001, 0, "First", "", 0, nullptr, 3);
    CTQDrawCommandSet set;
    for (CTQDrawCommand* c : {&editor, &paste, &undo, &redo, &zero})
        set.Add(c);
    EXPECT_EQ(Ids(set), (std::vector<int>{41001, kCmdEditUndo, kCmdEditRedo, kCmdEditPaste, 41000}));
    EXPECT_THROW(set.Add(&undo), CTQLogicException);
    EXPECT_THROW(set.Remove(12345), CTQLogicException);
    EXPECT_THROW(set.RemoveAt(5), CTQIndexException);
    set.Remove(kCmdEditUndo);
    EXPECT_EQ(set.IndexOf(kCmdEditRedo), 1);
}

TEST(DrawCommandSet, TheStandardCommands)
{
    struct Row {
        EStandardCommand which;
        int id;
        unsigned group;
        const char* text;
        int bitmap;
        const char* accel;
        unsigned flags;
    };
    const Row rows[] = {
        {kStdUndo, 57643, 2147478657u, "&Undo", 142, "Ctrl+Z", 1},
        {kStdRedo, 57644, 2147478657u, "&Redo", 143, "Ctrl+Y", 1},
        {kStdCut, 57635, 2147478667u, "Cu&t", 146, "Ctrl+X", 1},
        {kStdCopy, 57634, 2147478667u, "&Copy", 144, "Ctrl+C", 1},
        {kStdPaste, 57637, 2147478667u, "&Paste", 145, "Ctrl+V", 3},
        {kStdDelete, 57632, 2147478667u, "&Delete", 147, "Delete", 1},
        {kStdSelectAll, 57642, 2147478677u, "Select &All", 0, "Ctrl+A", 3},
    };
    for (const Row& r : rows) {
        const CTQDrawCommand& c = StandardCommand(r.which);
        EXPECT_EQ(c.GetId(), r.id);
        EXPECT_EQ(c.GetGroup(), r.group);
        EXPECT_EQ(std::string(c.GetText()), r.text);
        EXPECT_EQ(c.GetBitmapId(), r.bitmap);
        EXPECT_EQ(c.GetFlags(), r.flags);
        ASSERT_TRUE(c.GetAccel());
        EXPECT_EQ(std::string(tqc::FormatAcceleratorText(*c.GetAccel())), r.accel);
        EXPECT_EQ(c.GetAccel()->cmd, r.id);
    }
    EXPECT_EQ(std::string(StandardCommand(kStdUndo).GetDescription()), "Undo the last action");
}

TEST(DrawCommandMerge, ACommandNeedsEveryObjectButSingleObjectOnesOnlyTheClickedOne)
{
    auto make = [](int id, unsigned flags) { return CTQDrawCommand::FromTexts(id, 0, "", "", 0, nullptr, flags); };
    CTQDrawCommand shared = make(40990, 3), mine = make(40991, 3), single = make(40992, 19);
    CTQDrawCommand sharedOff = make(40990, 3 | CTQDrawCommand::kDisabled);
    CTQDrawCommand checkedA = make(40993, 3 | CTQDrawCommand::kChecked), checkedB = make(40993, 3 | CTQDrawCommand::kChecked);
    CTQDrawCommand checkedC = make(40994, 3 | CTQDrawCommand::kChecked), uncheckedD = make(40994, 3);
    shared.Enable(false);
    CTQDrawCommandSet first, other;
    for (CTQDrawCommand* c : {&shared, &mine, &single, &checkedA, &checkedC})
        first.Add(c);
    CTQDrawCommand sharedOn = make(40990, 3);
    for (CTQDrawCommand* c : {&sharedOn, &checkedB, &uncheckedD})
        other.Add(c);
    CTQOwnedCommandSet merged = MergeCommandSets(first, {&other});
    EXPECT_EQ(Ids(*merged), (std::vector<int>{40990, 40992, 40993, 40994}));
    EXPECT_TRUE(merged->Find(40990, false)->IsEnabled()) << "enabled when any object enables it";
    EXPECT_TRUE(merged->Find(40993, false)->IsChecked());
    EXPECT_FALSE(merged->Find(40994, false)->IsChecked()) << "checked only when all check it";
    (void)sharedOff;
}

TEST_F(ViewCommands, TheViewMergesTheSelectionAndTheEmptySelectionGivesTheViewsCommands)
{
    CTQOwnedCommandSet none = view.BuildCommandSet({0, 0}, nullptr, 0, 0);
    EXPECT_EQ(Ids(*none), (std::vector<int>{kCmdEditUndo, kCmdEditRedo, kCmdEditCut, kCmdEditCopy, kCmdEditPaste,
                                            kCmdEditClear, kCmdEditSelectAll}));
    a->AddLinkPin(3, false, true, true, {40, 8, 48, 24});
    view.SelectOnly(b);
    view.Select(a);
    // Clicked on a's pin: the pin-links command is single-object, so it comes from a alone.
    CTQOwnedCommandSet onPin = view.BuildCommandSet({44, 10}, a, kHitLinkPin, 0);
    EXPECT_NE(onPin->Find(kCmdSelectPinLinks, false), nullptr);
    EXPECT_NE(onPin->Find(kCmdAlignLeft, true), nullptr);
    TextMenu menu;
    view.BuildMenu(*onPin, menu, true, nullptr, nullptr);
    EXPECT_EQ(menu.Render(),
              "57635 57634 57637 57632 | 40960[40961 40963 40964 40962 ]40966[40967 40968 40969 40970 ]| 40965 ");
    TextMenu edit;
    std::vector<ACCEL> accels;
    std::map<int, CTQDrawCommand*> map;
    view.BuildMenu(*onPin, edit, false, &map, &accels);
    EXPECT_EQ(edit.Render(), "57643 57644 | 57635 57634 57637 57632 | 57642 | 40960[40961 40963 40964 40962 ]40966[40967 "
                             "40968 40969 40970 ]");
    EXPECT_EQ(accels.size(), 15u);
    EXPECT_EQ(map.count(kCmdBringForward), 1u);
    // Alignment needs two selected objects in edit mode.
    view.SelectOnly(a);
    CTQOwnedCommandSet one = view.BuildCommandSet({0, 0}, nullptr, 0, 0);
    TextMenu single;
    view.BuildMenu(*one, single, true, nullptr, nullptr);
    EXPECT_NE(single.Render().find("40967- 40968- 40969- 40970-"), std::string::npos) << single.Render();
}

TEST_F(ViewCommands, TheEditMenuIsRebuiltWithThePropertiesAndRoutesObjectCommands)
{
    const int before = host.editMenus;
    view.SelectOnly(a);
    EXPECT_GT(host.editMenus, before);
    EXPECT_NE(std::find(host.editMenuIds.begin(), host.editMenuIds.end(), kCmdOrderMenu), host.editMenuIds.end());
    // Bring to front from the menu acts on the whole selection.
    view.SelectOnly(b);
    view.OnCommand(kCmdSendToBack);
    EXPECT_EQ(view.GetObjects().back(), b);
    EXPECT_TRUE(view.GetCommandUI(kCmdEditUndo).enabled);
    EXPECT_EQ(std::string(view.GetCommandUI(kCmdEditUndo).text), "&Undo Change Order");
    CTQString prompt;
    EXPECT_TRUE(view.GetCommandPrompt(kCmdAlignLeft, prompt));
    EXPECT_EQ(std::string(prompt), "Align the selected objects on their left edges");
    view.SetEditMode(false);
    view.OnCommand(kCmdEditClear);
    EXPECT_EQ(host.beeps, 1);
    EXPECT_FALSE(view.GetCommandUI(kCmdEditClear).enabled);
    EXPECT_TRUE(view.GetCommandUI(kCmdEditSelectAll).enabled);
}

}  // namespace draw_command_test
