// The view's mouse and keyboard state machine, fed with events as the window
// would: selection clicks, rubber bands, move and handle drags with snapping,
// links drawn across presses, cancelling, arrow keys and the context menu.
#include <gtest/gtest.h>

#include "hosts/editor/canvas/canvas_test_support.h"
#include "hosts/editor/canvas/draw_action.h"
#include "hosts/editor/canvas/draw_link.h"

using namespace canvas_test;

namespace draw_view_interaction_test {

constexpr int kShift = CTQDrawTrackInfo::kShift;
constexpr int kCtrl = CTQDrawTrackInfo::kCtrl;

class Interaction : public ::testing::Test {
 protected:
    void SetUp() override
    {
        viewport.client = {600, 400};
        view.SetPostedQueue(&queue);
        a = new TrackedBox({48, 48, 96, 84});
        b = new TrackedBox({240, 48, 288, 84});
        view.AddObject(a, true);
        view.AddObject(b, true);
        view.UpdateScrollSizes();
        view.OnInitialUpdate();
    }
    void Drag(CTQPointReal from, CTQPointReal to, int flags = 0, int steps = 4)
    {
        view.OnLButtonDown(from, flags);
        for (int i = 1; i <= steps; ++i)
            view.OnMouseMove({from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps}, flags);
        view.OnLButtonUp(to, flags);
    }
    void Click(CTQPointReal at, int flags = 0)
    {
        view.OnLButtonDown(at, flags);
        view.OnLButtonUp(at, flags);
    }
    CTQDrawEditingHistory& History() { return view.GetHistory(); }

    FakeViewport viewport;
    FakeHost host;
    FakeQueue queue;
    CTQDrawView view{&viewport, &host};
    TrackedBox* a = nullptr;
    TrackedBox* b = nullptr;
};

TEST_F(Interaction, APressAndReleaseSelectsCtrlTogglesAndTheEmptyCanvasClearsAndFocuses)
{
    Click({60, 60});
    EXPECT_EQ(view.GetSelection(), std::vector<CTQDrawObject*>{a});
    Click({250, 60}, kCtrl);
    EXPECT_EQ(view.GetSelection(), (std::vector<CTQDrawObject*>{a, b}));
    Click({250, 60}, kCtrl);
    EXPECT_EQ(view.GetSelection(), std::vector<CTQDrawObject*>{a});
    Click({400, 300});
    EXPECT_TRUE(view.GetSelection().empty());
    const int focused = viewport.focusTaken;
    Click({400, 300});
    EXPECT_EQ(viewport.focusTaken, focused + 1) << "a click on empty canvas focuses the view";
    EXPECT_EQ(History().UndoCount(), 0) << "clicks record nothing";
}

TEST_F(Interaction, ARubberBandSelectsWhatItHoldsCtrlAddsShiftLeavesLinksOut)
{
    auto* link = new CTQDrawLinkObject;
    a->AddLinkPin(3, false, true, true, {96, 56, 104, 72});
    b->AddLinkPin(1, true, false, true, {232, 56, 240, 72});
    link->StartAt(a->GetLinkPin(0), {100, 64});
    link->ConnectTo(b->GetLinkPin(0), {236, 64});
    struct Case {
        CTQPointReal from, to;
        int flags;
        std::vector<CTQDrawObject*> preselected;
        std::vector<CTQDrawObject*> expected;
    };
    const Case cases[] = {
        {{30, 30}, {120, 100}, 0, {}, {a}},
        {{220, 30}, {300, 100}, kCtrl, {a}, {a, b}},
        {{30, 30}, {300, 100}, 0, {}, {b, a, link}},
        {{30, 30}, {300, 100}, kShift, {}, {b, a}},
    };
    for (const Case& c : cases) {
        view.DeselectAll();
        for (CTQDrawObject* o : c.preselected)
            view.Select(o);
        view.OnLButtonDown(c.from, c.flags);
        view.OnMouseMove({(c.from.x + c.to.x) / 2, (c.from.y + c.to.y) / 2}, c.flags);
        ASSERT_EQ(view.GetTrackFeedback().size(), 1u) << "the band is shown while it is drawn";
        view.OnMouseMove(c.to, c.flags);
        view.OnLButtonUp(c.to, c.flags);
        EXPECT_TRUE(view.GetTrackFeedback().empty());
        std::vector<CTQDrawObject*> got = view.GetSelection(), want = c.expected;
        std::sort(got.begin(), got.end());
        std::sort(want.begin(), want.end());
        EXPECT_EQ(got, want) << "band to " << c.to.x << " flags " << c.flags;
    }
}

TEST_F(Interaction, AMoveDragSnapsToTheGridAndIsOneUndoStep)
{
    // Grid 12: the press at (60, 60) snaps to (60, 60), the release at (85, 67) to (84, 72): delta (24, 12).
    Drag({60, 60}, {85, 67});
    EXPECT_EQ(a->GetPos(), (CTQPointReal{72, 60}));
    EXPECT_TRUE(view.IsModified());
    ASSERT_EQ(History().UndoCount(), 1);
    view.OnCommand(kCmdEditUndo);
    EXPECT_EQ(a->GetPos(), (CTQPointReal{48, 48}));
    EXPECT_FALSE(view.IsModified());
    view.OnCommand(kCmdEditRedo);
    EXPECT_EQ(a->GetPos(), (CTQPointReal{72, 60}));
    // With Shift nothing snaps.
    Drag({80, 70}, {85, 73}, kShift);
    EXPECT_EQ(a->GetPos(), (CTQPointReal{77, 63}));
}

TEST_F(Interaction, AMoveOfASelectedObjectMovesTheWholeSelectionAtEveryZoom)
{
    for (const double zoom : {0.5, 1.0, 2.0}) {
        view.SetZoom(zoom, false);
        viewport.scroll = {0, 0};
        const CTQPointReal pa = a->GetPos(), pb = b->GetPos();
        view.SelectAll();
        const CTQPointReal press{(pa.x + 12) * zoom, (pa.y + 12) * zoom};
        Drag(press, {press.x + 24 * zoom, press.y + 12 * zoom}, kShift);
        EXPECT_EQ(a->GetPos(), (CTQPointReal{pa.x + 24, pa.y + 12})) << zoom;
        EXPECT_EQ(b->GetPos(), (CTQPointReal{pb.x + 24, pb.y + 12})) << zoom;
    }
}

TEST_F(Interaction, AResizeByEachHandleAndItsUndoAndRedo)
{
    struct Case {
        int handle;
        CTQRectReal expected;
    };
    // Box (48, 48)-(96, 84), handle dragged by (+24, +24) with snapping.
    const Case cases[] = {
        {1, {72, 72, 96, 84}},  {2, {48, 72, 96, 84}},   {3, {48, 72, 120, 84}}, {4, {48, 48, 120, 84}},
        {5, {48, 48, 120, 108}}, {6, {48, 48, 96, 108}}, {7, {72, 48, 96, 108}}, {8, {72, 48, 96, 84}},
    };
    for (const Case& c : cases) {
        view.SelectOnly(a);
        const CTQPointReal h = a->GetDragPin(c.handle - 1)->GetPos();
        CTQDrawObject* hit = nullptr;
        int part = -1;
        ASSERT_EQ(view.HitTest(h, hit, part), kHitDragPin);
        ASSERT_EQ(part, c.handle - 1);
        Drag(h, {h.x + 24, h.y + 24});
        const CTQRectReal r = a->Box();
        EXPECT_EQ((std::vector<double>{r.left, r.top, r.right, r.bottom}),
                  (std::vector<double>{c.expected.left, c.expected.top, c.expected.right, c.expected.bottom}))
            << "handle " << c.handle;
        EXPECT_EQ(History().GetNextUndo()->GetName(), "Move Handle");
        view.OnCommand(kCmdEditUndo);
        const CTQRectReal back = a->Box();
        EXPECT_EQ((std::vector<double>{back.left, back.top, back.right, back.bottom}),
                  (std::vector<double>{48, 48, 96, 84}))
            << "undo of handle " << c.handle;
        view.OnCommand(kCmdEditRedo);
        EXPECT_EQ(a->Box().right, c.expected.right) << "redo ends where the drag ended, handle " << c.handle;
        view.OnCommand(kCmdEditUndo);
    }
}

TEST_F(Interaction, AHandleDragReplayedAfterAZoomChangeMovesAsFarInDocumentUnits)
{
    view.SelectOnly(a);
    const CTQPointReal h = a->GetDragPin(4)->GetPos();  // bottom right
    Drag(h, {h.x + 24, h.y + 12});
    EXPECT_EQ(a->Box().right, 120);
    view.SetZoom(2.0, false);
    view.OnCommand(kCmdEditUndo);
    EXPECT_EQ(a->Box().right, 96);
    view.OnCommand(kCmdEditRedo);
    EXPECT_EQ(a->Box().right, 120);
    EXPECT_EQ(a->Box().bottom, 96);
}

TEST_F(Interaction, EscRightPressAndALostMouseCancelADragThatMovesNothing)
{
    for (int way = 0; way < 3; ++way) {
        view.OnLButtonDown({60, 60}, 0);
        view.OnMouseMove({80, 80}, 0);
        view.OnMouseMove({100, 90}, 0);
        ASSERT_FALSE(view.GetTrackFeedback().empty());
        if (way == 0)
            view.OnKeyDown(VK_ESCAPE, 0);
        else if (way == 1)
            view.OnRButtonDown({100, 90}, 0);
        else
            view.OnCaptureLost();
        EXPECT_FALSE(view.IsTracking()) << way;
        view.OnLButtonUp({100, 90}, 0);
        EXPECT_EQ(a->GetPos(), (CTQPointReal{48, 48})) << way;
        EXPECT_TRUE(view.GetTrackFeedback().empty()) << way;
    }
    EXPECT_EQ(History().UndoCount(), 0);
}

TEST_F(Interaction, ACtrlDragCopiesOnlyAfterMoreThanFivePixels)
{
    struct Copier : CTQDrawView {
        using CTQDrawView::CTQDrawView;
        std::vector<CTQPointReal> copies;
        void DuplicateSelection(CTQPointReal delta) override { copies.push_back(delta); }
    };
    // A drag in screen pixels duplicates by the drag divided by the zoom.
    struct Case {
        double zoom;
        CTQPointReal drag;
        bool copied;
        CTQPointReal delta;
    };
    const Case cases[] = {
        {1, {5, 5}, false, {}},   {1, {4, 0}, false, {}},     {1, {6, 0}, true, {6, 0}},
        {1, {0, -6}, true, {0, -6}}, {2, {6, 0}, true, {3, 0}}, {2, {5, -5}, false, {}},
        {0.5, {6, 6}, true, {12, 12}}, {0.5, {4, 0}, false, {}},
    };
    for (const Case& c : cases) {
        Copier copier(&viewport, &host);
        auto* box = new TrackedBox({48, 48, 96, 84});
        copier.AddObject(box, true);
        copier.SetSnapToGrid(false);
        copier.SetZoom(c.zoom, false);
        const CTQPointReal from{60 * c.zoom, 60 * c.zoom};
        const CTQPointReal to{from.x + c.drag.x, from.y + c.drag.y};
        copier.OnLButtonDown(from, kCtrl);
        copier.OnMouseMove(to, kCtrl);
        copier.OnLButtonUp(to, kCtrl);
        ASSERT_EQ(copier.copies.size(), c.copied ? 1u : 0u) << c.zoom << " " << c.drag.x << "," << c.drag.y;
        if (c.copied) {
            EXPECT_EQ(copier.copies[0], c.delta) << c.zoom << " " << c.drag.x << "," << c.drag.y;
        }
        EXPECT_EQ(box->GetPos(), (CTQPointReal{48, 48})) << "a copy drag leaves the original";
    }
}

TEST_F(Interaction, ANonEditableObjectRefusesTheDragAndIsSelected)
{
    a->SetEditable(false);
    view.OnLButtonDown({60, 60}, 0);
    view.OnMouseMove({80, 80}, 0);
    EXPECT_EQ(view.GetCursorKind(), 1);
    view.OnLButtonUp({80, 80}, 0);
    EXPECT_EQ(a->GetPos(), (CTQPointReal{48, 48}));
    EXPECT_EQ(view.GetSelection(), std::vector<CTQDrawObject*>{a});
}

TEST_F(Interaction, ArrowKeysMoveByTheGridStepOrOneWithShiftEachPressOneUndoStep)
{
    struct Case {
        int key;
        int flags;
        CTQPointReal expected;
    };
    const Case cases[] = {
        {VK_RIGHT, 0, {60, 48}}, {VK_DOWN, 0, {60, 60}}, {VK_LEFT, kShift, {59, 60}}, {VK_UP, kShift, {59, 59}},
    };
    view.SelectOnly(a);
    for (const Case& c : cases) {
        EXPECT_TRUE(view.OnKeyDown(c.key, c.flags));
        EXPECT_EQ(a->GetPos(), c.expected) << c.key << " " << c.flags;
    }
    EXPECT_EQ(History().UndoCount(), 4);
    view.UndoSteps(4);
    EXPECT_EQ(queue.RunPending(), 3) << "the further steps come through the posted queue";
    EXPECT_EQ(a->GetPos(), (CTQPointReal{48, 48}));
    view.SetEditMode(false);
    view.OnKeyDown(VK_RIGHT, 0);
    EXPECT_EQ(host.beeps, 1);
    EXPECT_EQ(History().RedoCount(), 4) << "outside edit mode the key records nothing";
    view.SetEditMode(true);
    view.DeselectAll();
    view.OnKeyDown(VK_RIGHT, 0);
    EXPECT_EQ(History().UndoCount(), 1) << "an empty selection still records a step";
    view.Select(a);
    view.OnKeyDown(VK_ESCAPE, 0);
    EXPECT_TRUE(view.GetSelection().empty());
}

class LinkDrawing : public Interaction {
 protected:
    void SetUp() override
    {
        Interaction::SetUp();
        p = new PinnedBox({48, 192, 96, 228});
        q = new PinnedBox({312, 288, 360, 324});
        view.AddObject(p, true);
        view.AddObject(q, true);
    }
    PinnedBox* p = nullptr;
    PinnedBox* q = nullptr;
};

TEST_F(LinkDrawing, ALinkDrawnWithTwoBendsAcrossPressesIsOneUndoStep)
{
    const std::size_t before = view.GetObjects().size();
    view.OnLButtonDown({100, 210}, 0);  // p's output pin
    ASSERT_TRUE(view.IsTrackingLink());
    view.OnLButtonUp({100, 210}, 0);
    EXPECT_TRUE(view.IsTrackingLink()) << "a release on free canvas keeps drawing";
    view.OnMouseMove({181, 255}, 0);
    EXPECT_EQ(view.GetCursorKind(), 5);
    view.OnLButtonDown({181, 255}, 0);
    view.OnLButtonUp({181, 255}, 0);
    view.OnMouseMove({250, 279}, 0);
    view.OnLButtonDown({250, 279}, 0);
    view.OnLButtonUp({250, 279}, 0);
    view.OnMouseMove({306, 305}, 0);  // q's input pin
    EXPECT_EQ(view.GetCursorKind(), 4);
    view.OnLButtonDown({306, 305}, 0);
    EXPECT_FALSE(view.IsTrackingLink());
    ASSERT_EQ(view.GetObjects().size(), before + 1);
    auto* link = dynamic_cast<CTQDrawLinkObject*>(p->GetLinkPin(1)->GetLink(0));
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->GetTargetPin(), q->GetLinkPin(0));
    ASSERT_EQ(link->DragPinCount(), 2);
    EXPECT_EQ(link->GetDragPin(0)->GetPos(), (CTQPointReal{180, 252})) << "bends snap to the grid";
    EXPECT_EQ(link->GetDragPin(1)->GetPos(), (CTQPointReal{252, 276}));
    EXPECT_EQ(History().GetNextUndo()->GetName(), "Add Link");
    const int id = link->GetId();

    view.OnCommand(kCmdEditUndo);
    EXPECT_EQ(view.FindObject(id), nullptr);
    EXPECT_EQ(p->GetLinkPin(1)->LinkCount(), 0);
    view.OnCommand(kCmdEditRedo);
    auto* again = dynamic_cast<CTQDrawLinkObject*>(view.FindObject(id));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetTargetPin(), q->GetLinkPin(0));
    EXPECT_EQ(again->DragPinCount(), 2);
}

TEST_F(LinkDrawing, EscRightPressOrALostMouseDiscardTheLink)
{
    const std::size_t before = view.GetObjects().size();
    for (int way = 0; way < 3; ++way) {
        view.OnLButtonDown({100, 210}, 0);
        view.OnMouseMove({181, 207}, 0);
        view.OnLButtonDown({181, 207}, 0);
        view.OnMouseMove({200, 260}, 0);
        if (way == 0)
            view.OnKeyDown(VK_ESCAPE, 0);
        else if (way == 1)
            view.OnRButtonDown({200, 260}, 0);
        else
            view.OnCaptureLost();
        EXPECT_FALSE(view.IsTracking()) << way;
        EXPECT_EQ(view.GetObjects().size(), before) << way;
        EXPECT_EQ(p->GetLinkPin(1)->LinkCount(), 0) << way;
    }
    EXPECT_EQ(History().UndoCount(), 0);
}

TEST_F(LinkDrawing, AnInputPinStartsNoLinkAndShowsTheNoCursorUntilRelease)
{
    view.OnLButtonDown({44, 210}, 0);  // p's input pin
    EXPECT_EQ(view.GetCursorKind(), 1);
    view.OnMouseMove({150, 250}, 0);
    view.OnLButtonUp({150, 250}, 0);
    EXPECT_FALSE(view.IsTracking());
    EXPECT_EQ(p->GetLinkPin(0)->LinkCount(), 0);
}

TEST_F(Interaction, TheContextMenuOffersTheClickedObjectsCommandsAndRunsTheChoice)
{
    view.Select(a);
    view.Select(b);
    host.popupChoice = kCmdAlignTop;
    b->SetPosValue({240, 60});
    view.OnRButtonDown({60, 60}, 0);
    EXPECT_EQ(view.GetRightClickObject(), a);
    EXPECT_EQ(view.GetSelection().size(), 2u) << "a right press on a selected object keeps the selection";
    view.OnRButtonUp({60, 60}, {600, 460});
    EXPECT_NE(std::find(host.popupIds.begin(), host.popupIds.end(), kCmdAlignMenu), host.popupIds.end());
    EXPECT_EQ(a->GetPos().y, 60) << "align top takes the most recently selected object's top";
    EXPECT_FALSE(view.IsContextMenuActive());
    view.OnCommand(kCmdEditUndo);
    EXPECT_EQ(a->GetPos().y, 48);
    // An object that left the view is not the target of a single-object command any more.
    view.OnRButtonDown({250, 70}, 0);
    view.RemoveObject(b);
    EXPECT_EQ(view.GetRightClickObject(), nullptr);
    delete b;
}

TEST_F(LinkDrawing, ABendDraggedShowsItsOutlineAndTheDragCommandFollowsThePointer)
{
    view.SetSnapToGrid(false);
    auto* link = new CTQDrawLinkObject;
    link->StartAt(p->GetLinkPin(1), {124, 208});
    link->AddBend({200, 208});
    link->AddBend({200, 304});
    link->ConnectTo(q->GetLinkPin(0), {356, 304});
    view.SelectOnly(link);
    view.OnLButtonDown({200, 250}, 0);  // on the vertical segment: the whole link moves
    view.OnMouseMove({210, 250}, 0);
    ASSERT_EQ(view.GetTrackFeedbackLines().size(), 1u);
    EXPECT_EQ(view.GetTrackFeedbackLines()[0].size(), 4u);
    EXPECT_EQ(view.GetTrackFeedbackLines()[0][1].x, 210);
    view.OnLButtonUp({210, 250}, 0);
    EXPECT_TRUE(view.GetTrackFeedbackLines().empty());
    EXPECT_EQ(link->GetDragPin(0)->GetPos(), (CTQPointReal{210, 208}));
    view.OnCommand(kCmdEditUndo);
    EXPECT_EQ(link->GetDragPin(0)->GetPos(), (CTQPointReal{200, 208}));

    // The drag command: the clicked bend follows the pointer until the next release.
    link->ExecuteCommand(kCmdDragLink, {200, 304}, kHitDragPin, 1);
    ASSERT_TRUE(view.IsTracking());
    view.OnMouseMove({200, 304}, 0);
    view.OnMouseMove({220, 330}, 0);
    ASSERT_EQ(view.GetTrackFeedbackLines().size(), 1u);
    EXPECT_EQ(view.GetTrackFeedbackLines()[0].size(), 3u) << "the bend and its two neighbours";
    view.OnLButtonUp({220, 330}, 0);
    EXPECT_EQ(link->GetDragPin(1)->GetPos(), (CTQPointReal{220, 330}));
    EXPECT_EQ(view.GetHistory().GetNextUndo()->GetName(), "Move Handle");
}

TEST_F(LinkDrawing, ABranchLeavesALinkWithTheBendsBeforeItsPointAndEndsOnAnotherPin)
{
    view.SetSnapToGrid(false);
    auto* r = new PinnedBox({312, 96, 360, 132});
    view.AddObject(r, true);
    auto* link = new CTQDrawLinkObject;
    link->StartAt(p->GetLinkPin(1), {124, 208});
    link->AddBend({200, 208});
    link->AddBend({200, 304});
    link->ConnectTo(q->GetLinkPin(0), {356, 304});
    struct Case {
        int hitCode, part;
        CTQPointReal at;
        std::vector<CTQPointReal> bends;
    };
    const Case cases[] = {
        // On the vertical segment: the first bend, then the foot of the perpendicular.
        {kHitBody, 1, {203, 250}, {{200, 208}, {200, 250}}},
        // On the first segment: only the branch point.
        {kHitBody, 0, {150, 211}, {{150, 208}}},
        // On the second bend: the bends up to it, itself the last.
        {kHitDragPin, 1, {201, 303}, {{200, 208}, {200, 304}}},
    };
    for (const Case& c : cases) {
        const std::size_t before = view.GetObjects().size();
        const int undos = History().UndoCount();
        link->ExecuteCommand(kCmdBranchLink, c.at, c.hitCode, c.part);
        ASSERT_TRUE(view.IsTrackingLink()) << c.at.x;
        EXPECT_EQ(view.GetTrack().start, c.bends.back()) << "the rubber line leaves from the branch point";
        view.OnMouseMove({306, 114}, 0);  // r's input pin
        EXPECT_EQ(view.GetCursorKind(), 4);
        view.OnLButtonDown({306, 114}, 0);
        EXPECT_FALSE(view.IsTrackingLink());
        ASSERT_EQ(view.GetObjects().size(), before + 1);
        ASSERT_EQ(r->GetLinkPin(0)->LinkCount(), 1);
        auto* branch = dynamic_cast<CTQDrawLinkObject*>(r->GetLinkPin(0)->GetLink(0));
        ASSERT_NE(branch, nullptr);
        EXPECT_EQ(branch->GetSourcePin(), p->GetLinkPin(1));
        EXPECT_EQ(branch->GetSourceOffset(), link->GetSourceOffset());
        std::vector<CTQPointReal> bends;
        for (int i = 0; i < branch->DragPinCount(); ++i)
            bends.push_back(branch->GetDragPin(i)->GetPos());
        EXPECT_EQ(bends, c.bends) << c.at.x;
        EXPECT_EQ(link->DragPinCount(), 2) << "the link branched from is unchanged";
        EXPECT_EQ(History().UndoCount(), undos + 1);
        EXPECT_EQ(History().GetNextUndo()->GetName(), "Add Link");
        view.OnCommand(kCmdEditUndo);
        EXPECT_EQ(r->GetLinkPin(0)->LinkCount(), 0);
        EXPECT_EQ(p->GetLinkPin(1)->LinkCount(), 1);
    }
    // Esc discards a branch being drawn.
    link->ExecuteCommand(kCmdBranchLink, {203, 250}, kHitBody, 1);
    view.OnMouseMove({250, 200}, 0);
    view.OnKeyDown(VK_ESCAPE, 0);
    EXPECT_FALSE(view.IsTracking());
    EXPECT_EQ(p->GetLinkPin(1)->LinkCount(), 1);
}

TEST_F(Interaction, TheCursorAndTheHoverTextFollowWhatIsUnderThePointer)
{
    struct Tipped : TrackedBox {
        using TrackedBox::TrackedBox;
        bool GetToolTip(CTQPointReal, int code, int, CTQString& text) const override
        {
            text = code == kHitDragPin ? "handle" : "body";
            return true;
        }
    };
    auto* t = new Tipped({360, 48, 408, 84});
    view.AddObject(t, true);
    struct Case {
        CTQPointReal at;
        int cursor;
        const char* tip;
    };
    view.SelectOnly(t);
    const Case cases[] = {
        {{500, 300}, 0, "-"},    // empty canvas: arrow, no text
        {{380, 60}, 2, "body"},  // an editable body: the move cursor
        {{408, 84}, a->GetDragPin(4)->GetCursorIndex(), "handle"},
    };
    for (const Case& c : cases) {
        host.tips.clear();
        view.OnMouseMove(c.at, 0);
        view.OnSetCursor(c.at);
        EXPECT_EQ(view.GetCursorKind(), c.cursor) << c.at.x;
        EXPECT_EQ(viewport.cursor, c.cursor) << c.at.x;
        ASSERT_EQ(host.tips.size(), 1u);
        EXPECT_EQ(host.tips[0], c.tip) << c.at.x;
    }
    view.SetEditMode(false);
    view.OnSetCursor({380, 60});
    EXPECT_EQ(view.GetCursorKind(), 3) << "a body that cannot be edited";
}

}  // namespace draw_view_interaction_test
