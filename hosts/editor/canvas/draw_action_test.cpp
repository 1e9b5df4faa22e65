// The editing history and the action kinds: the modified flag through the save
// point, the redo branch, the limit, names, undo repeats through the posted
// queue, the failed step, and each kind undone and redone.
#include <gtest/gtest.h>

#include <list>
#include <stdexcept>

#include "common/base/exceptions.h"
#include "hosts/controls/model/property_kinds.h"
#include "hosts/editor/canvas/canvas_test_support.h"
#include "hosts/editor/canvas/draw_action.h"
#include "hosts/editor/canvas/draw_link.h"

using namespace canvas_test;

namespace draw_action_test {

// An action that only counts; its Undo can run a nested request or fail.
class Counting : public CTQDrawAction {
 public:
    Counting(CTQDrawView* view, int* undone, int* redone) : CTQDrawAction(view), m_undone(undone), m_redone(redone) {}
    CTQString GetName() const override { return "Count"; }
    void Undo() override
    {
        ++*m_undone;
        if (nested)
            m_view->OnCommand(kCmdEditUndo);
    }
    void Redo() override { ++*m_redone; }
    bool nested = false;

 private:
    int* m_undone;
    int* m_redone;
};

// A box with a size and an orientation property.
class SizedBox : public Box {
 public:
    explicit SizedBox(CTQRectReal r) : Box(r)
    {
        AddProperty(&m_sizeProperty);
        AddProperty(&m_orientation);
    }
    CTQSizeReal Size() const { return m_sizeProperty.GetValue().GetSize(); }
    int Orientation() const { return m_orientation.GetValue().GetInt(); }

 private:
    CTQProperty_SizeReal m_sizeProperty{"Appearance.Size",           "Size", "", &AppearanceCategory(),
                                        CTQValue(CTQSizeReal{40, 30}), nullptr};
    CTQProperty_Integer m_orientation{"Appearance.Orientation", "Orientation", "", &AppearanceCategory(),
                                      CTQValue(1L), nullptr};
};

class History : public ::testing::Test {
 protected:
    void SetUp() override
    {
        view.SetPostedQueue(&queue);
        view.SetSnapToGrid(false);
        a = new Box({0, 0, 40, 30});
        b = new Box({100, 0, 140, 30});
        view.AddObject(a, true);
        view.AddObject(b, true);
        view.OnInitialUpdate();
    }
    Counting* Record(bool modified = true)
    {
        auto* action = new Counting(&view, &undone, &redone);
        history().AddAction(action, modified);
        return action;
    }
    CTQDrawEditingHistory& history() { return view.GetHistory(); }
    // A link from a pin on a's right edge to a pin on b's left edge, through the bends.
    CTQDrawLinkObject* Connect(std::vector<CTQPointReal> bends = {})
    {
        a->AddLinkPin(3, false, true, true, {40, 8, 48, 24});
        b->AddLinkPin(1, true, false, true, {92, 8, 100, 24});
        auto* link = new CTQDrawLinkObject;
        link->StartAt(a->GetLinkPin(0), {44, 16});
        for (const CTQPointReal bend : bends)
            link->AddBend(bend);
        link->ConnectTo(b->GetLinkPin(0), {96, 16});
        return link;
    }

    FakeViewport viewport;
    FakeHost host;
    FakeQueue queue;
    CTQDrawView view{&viewport, &host};
    Box* a = nullptr;
    Box* b = nullptr;
    int undone = 0;
    int redone = 0;
};

TEST_F(History, TheModifiedFlagFollowsTheSavePoint)
{
    // Saved with an empty list; one action recorded and undone: not modified; redone: modified.
    EXPECT_FALSE(view.IsModified());
    Record();
    EXPECT_TRUE(view.IsModified());
    history().Undo();
    EXPECT_FALSE(view.IsModified());
    history().Redo();
    EXPECT_TRUE(view.IsModified());
    history().MarkSaved();
    EXPECT_FALSE(view.IsModified());
    history().Undo();
    EXPECT_TRUE(view.IsModified());
    EXPECT_EQ(host.modifiedChanges, (std::vector<bool>{true, false, true, false, true}));
}

TEST_F(History, AfterMarkModifiedEveryStepStaysModifiedUntilTheNextSave)
{
    Record();
    Record();
    history().MarkSaved();
    history().MarkModified();
    for (int i = 0; i < 2; ++i) {
        history().Undo();
        EXPECT_TRUE(view.IsModified());
    }
    for (int i = 0; i < 2; ++i) {
        history().Redo();
        EXPECT_TRUE(view.IsModified());
    }
    history().MarkSaved();
    EXPECT_FALSE(view.IsModified());
}

TEST_F(History, RecordingAfterAnUndoEndsTheRedoBranch)
{
    Record();
    Record();
    history().Undo();
    EXPECT_TRUE(history().CanRedo());
    Record();
    EXPECT_FALSE(history().CanRedo());
    EXPECT_FALSE(view.GetCommandUI(kCmdEditRedo).enabled) << "the Redo item is disabled";
    EXPECT_EQ(history().UndoCount(), 2);
}

TEST_F(History, ADiscardedRedoBranchNeverMakesTheDocumentLookSaved)
{
    // Saved after one action; that action is undone and its branch discarded by a
    // new one. However the lists change from here, the saved state is gone.
    Record();
    history().MarkSaved();
    history().Undo();
    Record();
    EXPECT_TRUE(view.IsModified());
    for (int round = 0; round < 50; ++round) {
        history().Undo();
        EXPECT_TRUE(view.IsModified()) << round;
        Record();  // a new action, perhaps at the address of a freed one
        EXPECT_TRUE(view.IsModified()) << round;
    }
}

TEST_F(History, TheDefaultLimitKeepsEveryActionALimitDropsTheOldest)
{
    for (int i = 0; i < 1000; ++i)
        Record();
    EXPECT_EQ(history().UndoCount(), 1000);
    history().SetMaxUndo(3);
    Record();
    EXPECT_EQ(history().UndoCount(), 3);
}

TEST_F(History, NamesOfTheActionKinds)
{
    view.SelectAll();
    history().AddAction(new CTQDrawAction_SelMove(&view, {1, 0}, false), true);
    history().AddAction(new CTQDrawAction_PropChange(&view, a->FindProperty("Appearance.Pos"), CTQValue(CTQPointReal{5, 5})),
                        true);
    history().AddAction(new CTQDrawAction_ChangeZOrders(&view), true);
    history().AddAction(new CTQDrawAction_AlignObjects(&view), true);
    history().AddAction(new CTQDrawAction_ResizeObjects(&view), true);
    std::list<CTQString> names;
    history().GetUndoNames(names);
    const std::vector<std::string> got(names.begin(), names.end());
    EXPECT_EQ(got, (std::vector<std::string>{"Resize", "Align", "Change Order", "Change Property: 'Position'",
                                             "Move"}));
    EXPECT_EQ(std::string(view.GetCommandUI(kCmdEditUndo).text), "&Undo Resize");
}

TEST_F(History, UndoRepeatedThreeTimesMakesExactlyThreeStepsTwoOfThemPosted)
{
    for (int i = 0; i < 5; ++i)
        Record();
    view.UndoSteps(3);
    EXPECT_EQ(undone, 1);
    EXPECT_EQ(queue.RunPending(), 2);
    EXPECT_EQ(undone, 3);
    view.RedoSteps(2);
    EXPECT_EQ(queue.RunPending(), 1);
    EXPECT_EQ(redone, 2);
}

TEST_F(History, AnUndoRequestDuringAStepIsPostedAgainAndRunsAfterIt)
{
    Record();
    Record()->nested = true;
    view.OnCommand(kCmdEditUndo);
    EXPECT_EQ(undone, 1) << "the nested request did not run inside the step";
    EXPECT_EQ(queue.RunPending(), 1);
    EXPECT_EQ(undone, 2);
}

TEST_F(History, AnUndoWhoseObjectIsGoneLeavesAUsableHistory)
{
    // The first action moves a; the second moves b, which is then deleted without a record.
    view.SelectOnly(a);
    history().AddAction(new CTQDrawAction_SelMove(&view, {10, 0}, false), true);
    view.MoveObjects({10, 0}, true, false);
    view.SelectOnly(b);
    history().AddAction(new CTQDrawAction_SelMove(&view, {10, 0}, false), true);
    view.MoveObjects({10, 0}, true, false);
    view.RemoveObject(b);
    delete b;
    history().MarkSaved();

    view.UndoSteps(3);
    ASSERT_EQ(host.errors.size(), 1u);
    EXPECT_FALSE(history().IsUndoing());
    EXPECT_EQ(history().UndoCount(), 1) << "the failed action is deleted";
    EXPECT_EQ(history().RedoCount(), 0);
    EXPECT_TRUE(view.IsModified());
    EXPECT_EQ(queue.RunPending(), 0) << "no request is posted after the failure";
    EXPECT_TRUE(history().CanUndo());
    view.OnCommand(kCmdEditUndo);
    EXPECT_EQ(a->GetPos(), (CTQPointReal{0, 0}));
    EXPECT_TRUE(view.IsModified()) << "modified until the next save";
    EXPECT_EQ(queue.RunPending(), 0);
}

TEST_F(History, AMoveOfALinkPutsItsBendsBack)
{
    auto* link = Connect({{70, 16}, {70, 60}});
    view.SelectOnly(link);
    history().AddAction(new CTQDrawAction_SelMove(&view, {6, 6}, false), true);
    view.MoveObjects({6, 6}, true, false);
    EXPECT_EQ(link->GetDragPin(1)->GetPos(), (CTQPointReal{76, 66}));
    history().Undo();
    EXPECT_EQ(link->GetDragPin(0)->GetPos(), (CTQPointReal{70, 16}));
    EXPECT_EQ(link->GetDragPin(1)->GetPos(), (CTQPointReal{70, 60}));
    history().Redo();
    EXPECT_EQ(link->GetDragPin(1)->GetPos(), (CTQPointReal{76, 66}));
}

// A box that gives its centre as its position, as the editor's rectangles
// and block views do; its stored position is its top left corner.
class CentredBox : public Box {
 public:
    using Box::Box;
    CTQPointReal GetPos() const override
    {
        const CTQPointReal corner = CTQDrawObject::GetPos();
        return {corner.x + m_size.cx / 2, corner.y + m_size.cy / 2};
    }
};

// Moves and alignments of such boxes are undone to their stored places, and
// the alignment lines up their edges, whatever their sizes.
TEST_F(History, MovesAndAlignmentsOfBoxesThatGiveTheirCentreAreUndoneToTheirPlaces)
{
    auto* wide = new CentredBox({210, 40, 360, 60});
    auto* tall = new CentredBox({60, 150, 175, 198});
    view.AddObject(wide, true);
    view.AddObject(tall, true);
    const auto corner = [](const CTQDrawObject* o) { return o->CTQDrawObject::GetPos(); };
    history().MarkSaved();

    view.SelectOnly(wide);
    view.Select(tall);
    history().AddAction(new CTQDrawAction_SelMove(&view, {96, 72}, false), true);
    view.MoveObjects({96, 72}, true, false);
    EXPECT_EQ(corner(wide), (CTQPointReal{306, 112}));
    view.OnCommand(kCmdEditUndo);
    EXPECT_EQ(corner(wide), (CTQPointReal{210, 40}));
    EXPECT_EQ(corner(tall), (CTQPointReal{60, 150}));
    EXPECT_FALSE(view.IsModified());
    view.OnCommand(kCmdEditRedo);
    EXPECT_EQ(corner(tall), (CTQPointReal{156, 222}));
    view.OnCommand(kCmdEditUndo);

    // Left edges at the reference's (the last selected), and back.
    wide->ExecuteCommand(kCmdAlignLeft, {0, 0}, kHitBody, -1);
    EXPECT_EQ(corner(wide), (CTQPointReal{60, 40}));
    EXPECT_EQ(corner(tall), (CTQPointReal{60, 150}));
    view.OnCommand(kCmdEditUndo);
    EXPECT_EQ(corner(wide), (CTQPointReal{210, 40}));
    EXPECT_FALSE(view.IsModified());
}

TEST_F(History, StackingAlignmentAndBendCommandsAreUndoable)
{
    auto* c = new Box({200, 50, 230, 70});
    view.AddObject(c, true);
    const std::vector<CTQDrawObject*> order = view.GetObjects();
    view.SelectOnly(order.back());
    order.back()->ExecuteCommand(kCmdBringToFront, {0, 0}, kHitBody, -1);
    EXPECT_EQ(view.GetObjects().front(), order.back());
    view.OnCommand(kCmdEditUndo);
    EXPECT_EQ(view.GetObjects(), order);
    view.OnCommand(kCmdEditRedo);
    EXPECT_EQ(view.GetObjects().front(), order.back());

    view.SelectOnly(c);
    view.Select(a);  // the reference
    c->ExecuteCommand(kCmdAlignTop, {0, 0}, kHitBody, -1);
    EXPECT_EQ(c->GetPos().y, 0);
    view.OnCommand(kCmdEditUndo);
    EXPECT_EQ(c->GetPos().y, 50);
    view.OnCommand(kCmdEditRedo);
    EXPECT_EQ(c->GetPos().y, 0);

    auto* link = Connect();
    link->ExecuteCommand(kCmdAddBend, {70, 20}, kHitBody, 0);
    ASSERT_EQ(link->DragPinCount(), 1);
    EXPECT_EQ(history().GetNextUndo()->GetName(), "Add Bend Point");
    view.OnCommand(kCmdEditUndo);
    EXPECT_EQ(link->DragPinCount(), 0);
    view.OnCommand(kCmdEditRedo);
    ASSERT_EQ(link->DragPinCount(), 1);
    EXPECT_EQ(link->GetDragPin(0)->GetPos(), (CTQPointReal{70, 16}));
    link->ExecuteCommand(kCmdSplitBend, {70, 16}, kHitDragPin, 0);
    EXPECT_EQ(link->DragPinCount(), 2);
    link->ExecuteCommand(kCmdRemoveBend, {70, 16}, kHitDragPin, 1);
    EXPECT_EQ(link->DragPinCount(), 1);
    EXPECT_EQ(history().GetNextUndo()->GetName(), "Remove Bend Point");
    view.OnCommand(kCmdEditUndo);
    EXPECT_EQ(link->DragPinCount(), 2);
    view.OnCommand(kCmdEditUndo);
    EXPECT_EQ(link->DragPinCount(), 1);
}

TEST_F(History, APropertyEditOfTheSelectionIsOneStepBySubPropertyPathToo)
{
    auto* s = new SizedBox({0, 100, 40, 130});
    auto* t = new SizedBox({100, 100, 140, 130});
    view.AddObject(s, true);
    view.AddObject(t, true);
    view.SelectOnly(s);
    view.Select(t);
    t->FindProperty("Appearance.Size")->SetValue(CTQValue(CTQSizeReal{60, 30}), nullptr);
    CTQProperty* size = s->FindProperty("Appearance.Size");
    // The control edits the first part (the width) of both objects.
    CTQProperty* width = size->GetChildren().GetProperties().front();
    ASSERT_TRUE(view.OnPropertyValueChanged(width, CTQValue(80.0)));
    for (SizedBox* o : {s, t})
        CTQDrawAction_PropChange::ResolvePath(o, {"Appearance.Size", width->GetName().GetString()})
            ->SetValue(CTQValue(80.0), nullptr);
    EXPECT_EQ(s->Size().cx, 80);
    EXPECT_EQ(t->Size().cx, 80);
    view.OnCommand(kCmdEditUndo);
    EXPECT_EQ(s->Size().cx, 40);
    EXPECT_EQ(t->Size().cx, 60);
    view.OnCommand(kCmdEditRedo);
    EXPECT_EQ(t->Size().cx, 80);
    EXPECT_EQ(CTQDrawAction_PropChange::ResolvePath(s, {"Appearance.Size", "nothing"}), nullptr);
    view.SetEditMode(false);
    EXPECT_FALSE(view.OnPropertyValueChanged(width, CTQValue(90.0))) << "outside edit mode nothing is recorded";

    view.SetEditMode(true);
    auto* resize = new CTQDrawAction_ResizeObjects(&view);
    resize->Add(s, {20, 20});
    s->FindProperty("Appearance.Size")->SetValue(CTQValue(CTQSizeReal{20, 20}), nullptr);
    history().AddAction(resize, true);
    auto* turn = new CTQDrawAction_ChangeOrientations(&view);
    turn->Add(s, 3);
    s->FindProperty("Appearance.Orientation")->SetValue(CTQValue(3L), nullptr);
    history().AddAction(turn, true);
    view.UndoSteps(2);
    queue.RunPending();
    EXPECT_EQ(s->Orientation(), 1);
    EXPECT_EQ(s->Size().cx, 80);
    view.RedoSteps(2);
    queue.RunPending();
    EXPECT_EQ(s->Orientation(), 3);
    EXPECT_EQ(s->Size().cx, 20);
}

TEST_F(History, RecordedLinksComeBackWhenAnEditDroppedThem)
{
    auto* link = Connect({{70, 40}});
    const int id = link->GetId();
    view.SelectOnly(a);
    auto* change = new CTQDrawAction_PropChange(&view, a->FindProperty("Appearance.Pos"), CTQValue(CTQPointReal{0, 0}));
    history().AddAction(change, true);
    // The edit dropped the link (as a block that makes its pins again does).
    view.RemoveObject(link);
    delete link;
    change->RestoreLinks();
    auto* again = dynamic_cast<CTQDrawLinkObject*>(view.FindObject(id));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetSourcePin(), a->GetLinkPin(0));
    EXPECT_EQ(again->DragPinCount(), 1);
    change->RestoreLinks();  // held links are not made twice
    EXPECT_EQ(a->GetLinkPin(0)->LinkCount(), 1);
}

TEST_F(History, UndoingAnAddedLinkWhoseIdNamesAnotherObjectIsACastError)
{
    auto* link = Connect();
    history().AddAction(new CTQDrawAction_AddLink(&view, link), true);
    const int id = link->GetId();
    view.RemoveObject(link);
    delete link;
    auto* impostor = new Box;
    view.AddObject(impostor, false);
    impostor->SetId(id);
    EXPECT_THROW(history().Undo(), CTQCastException);
    EXPECT_EQ(history().UndoCount(), 0);
}

TEST(PostedCommands, ACommandPostedByAViewThatIsGoneDoesNotRun)
{
    FakeQueue queue;
    int undone = 0, redone = 0;
    {
        CTQDrawView view;
        view.SetPostedQueue(&queue);
        for (int i = 0; i < 3; ++i)
            view.GetHistory().AddAction(new Counting(&view, &undone, &redone), true);
        view.UndoSteps(3);
        EXPECT_EQ(undone, 1);
        EXPECT_EQ(queue.calls.size(), 1u);
    }
    EXPECT_EQ(queue.RunPending(), 1);
    EXPECT_EQ(undone, 1);
}

}  // namespace draw_action_test
