#include "hosts/editor/canvas/draw_view.h"

#include <gtest/gtest.h>

#include "common/base/exceptions.h"
#include "hosts/editor/canvas/canvas_test_support.h"
#include "hosts/editor/canvas/draw_link.h"

namespace draw_view_test {

using canvas_test::Box;
using canvas_test::FakeViewport;
using canvas_test::RecordingSurface;

class DrawViewTest : public ::testing::Test {
 protected:
    Box* AddBox(CTQRectReal r)
    {
        auto* box = new Box(r);
        view.AddObject(box, true);
        return box;
    }
    // A link from a pin on the right of a to a pin on the left of b.
    static CTQDrawLinkObject* Link(Box* a, Box* b)
    {
        a->AddLinkPin(3, false, true, false, {40, 10, 48, 20});
        b->AddLinkPin(1, true, false, false, {92, 10, 100, 20});
        auto* link = new CTQDrawLinkObject;
        link->StartAt(a->GetLinkPin(0), {44, 15});
        link->ConnectTo(b->GetLinkPin(0), {96, 15});
        return link;
    }
    FakeViewport viewport;
    CTQDrawView view{&viewport};
};

TEST_F(DrawViewTest, AnEmptyViewGetsADocumentOf120By120FromTheFirstLayout)
{
    view.RecalcLayout();
    EXPECT_EQ(view.GetDocSize().cx, 120);
    EXPECT_EQ(view.GetDocSize().cy, 120);
    EXPECT_EQ(viewport.range.cx, 120);
}

TEST_F(DrawViewTest, AnObjectPastTheLeftEdgeShiftsEveryObjectByWholeGridSteps)
{
    Box* a = AddBox({0, 0, 40, 30});
    Box* b = AddBox({96, 48, 140, 80});
    {
        CTQDrawAutoLockView lock(&view);
        a->Move({-5, 0}, false);
    }
    // The margined left edge -105 rounds down to -108; the shift snaps, so a lands on 108.
    EXPECT_EQ(a->GetPos().x, 108);
    EXPECT_EQ(b->GetPos().x, 96 + 108);
    EXPECT_EQ(b->GetPos().y, 48);
}

TEST_F(DrawViewTest, IdentifiersGoFromMinusOneToOne)
{
    view.SetLastObjectId(-2);
    EXPECT_EQ(view.NextObjectId(), -1);
    EXPECT_EQ(view.NextObjectId(), 1);
    EXPECT_EQ(view.NextObjectId(), 2);
}

TEST_F(DrawViewTest, AddObjectAtHandsOutTwoIdentifiersAndPlacesInDocumentCoordinates)
{
    view.SetZoom(2.0, false);
    viewport.scroll = {20, 10};
    view.SetSnapToGrid(false);
    auto* box = new Box;
    view.AddObjectAt(box, {100, 50}, true, true);
    EXPECT_EQ(box->GetId(), 2);
    EXPECT_EQ(box->GetPos().x, (100 + 20) / 2.0);
    EXPECT_EQ(box->GetPos().y, (50 + 10) / 2.0);
    ASSERT_EQ(view.GetSelection().size(), 1u);
    EXPECT_EQ(view.GetSelection()[0], box);
}

TEST_F(DrawViewTest, DeletingASelectionRemovesTheLinksBeforeTheBlocks)
{
    Box* a = AddBox({0, 0, 40, 30});
    Box* b = AddBox({100, 0, 140, 30});
    CTQDrawLinkObject* link = Link(a, b);
    view.Select(a);
    view.Select(link);
    view.Select(b);
    view.DeleteSelection();
    EXPECT_TRUE(view.IsEmpty());
    EXPECT_TRUE(view.GetSelection().empty());
}

TEST_F(DrawViewTest, RemovingABlockDeletesItsLinks)
{
    Box* a = AddBox({0, 0, 40, 30});
    Box* b = AddBox({100, 0, 140, 30});
    Link(a, b);
    ASSERT_EQ(view.GetObjects().size(), 3u);
    view.RemoveObject(a);
    delete a;
    EXPECT_EQ(view.GetObjects().size(), 1u);
    EXPECT_EQ(b->GetLinkPin(0)->LinkCount(), 0);
}

// The stacking orders, front first, after each operation on the selection.
TEST_F(DrawViewTest, StackingOperationsOnAList)
{
    struct Case {
        const char* name;
        void (CTQDrawView::*op)(const std::vector<CTQDrawObject*>&);
        std::vector<int> expected;  // ids front to back
    };
    const Case cases[] = {
        {"front", &CTQDrawView::BringToFront, {4, 2, 5, 3, 1}},
        {"back", &CTQDrawView::SendToBack, {5, 3, 1, 4, 2}},
        {"forward", &CTQDrawView::BringForward, {4, 5, 2, 3, 1}},
        {"backward", &CTQDrawView::SendBackward, {5, 3, 4, 1, 2}},
    };
    for (const Case& c : cases) {
        CTQDrawView v(&viewport);
        std::vector<CTQDrawObject*> byId(6);
        for (int i = 1; i <= 5; ++i) {
            byId[i] = new Box;
            v.AddObject(byId[i], true);  // front to back: 5 4 3 2 1
        }
        (v.*c.op)({byId[2], byId[4]});
        std::vector<int> ids;
        for (const CTQDrawObject* o : v.GetObjects())
            ids.push_back(o->GetId());
        EXPECT_EQ(ids, c.expected) << c.name;
    }
}

TEST_F(DrawViewTest, AnObjectNotInTheViewIsRefusedByTheStackingOperations)
{
    Box stranger;
    AddBox({0, 0, 1, 1});
    EXPECT_THROW(view.BringToFront(std::vector<CTQDrawObject*>{&stranger}), CTQLogicException);
    EXPECT_THROW(view.GetObject(99), CTQLogicException);
    EXPECT_EQ(view.FindObject(99), nullptr);
}

TEST_F(DrawViewTest, ZOrderChangesApplyInIndexOrder)
{
    std::vector<CTQDrawObject*> o;
    for (int i = 0; i < 4; ++i)
        o.push_back(AddBox({0, 0, 1, 1}));  // front to back ids 4 3 2 1
    view.RecordZOrder(o[0], 0);
    view.RecordZOrder(o[3], 3);
    view.ApplyZOrderChanges(0);
    EXPECT_EQ(view.IndexOfObject(o[0]), 0);
    EXPECT_EQ(view.IndexOfObject(o[3]), 3);
    view.MoveToZIndex(o[3], 99);
    EXPECT_EQ(view.IndexOfObject(o[3]), 3);
}

TEST(DrawViewSnap, TheRoundingRule)
{
    struct Case {
        double value, step, expected;
    };
    const Case cases[] = {{5, 12, 0}, {6, 12, 0}, {6.5, 12, 12}, {17, 12, 12}, {19, 12, 24},
                          {-5, 12, -12}, {-105, 12, -108}, {24, 12, 24}, {0, 12, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(CTQDrawView::RoundToStep(c.value, c.step), c.expected) << c.value;
}

TEST_F(DrawViewTest, SnapRectKeepsTheSizeOrSnapsEachEdge)
{
    CTQRectReal r{17, 5, 3, 40};
    view.SnapRect(r, true, false);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.right, 14);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.bottom, 35);
    view.SetSnapToGrid(false);
    CTQRectReal s{17, 5, 31, 40};
    view.SnapRect(s, false, false);
    EXPECT_EQ(s.left, 17);
    view.SnapRect(s, false, true);
    EXPECT_EQ(s.left, 12);
    EXPECT_EQ(s.right, 36);
}

TEST_F(DrawViewTest, GridVisibilityAndFadingByZoom)
{
    struct Case {
        double zoom;
        bool drawn;
        COLORREF color;
    };
    const Case cases[] = {{1.0, true, RGB(100, 100, 100)},
                          {0.2, false, 0},
                          {0.5, true, RGB(168, 168, 168)},   // zoomed step 6: d = 4
                          {0.25, true, RGB(220, 220, 220)}};  // zoomed step 3: d = 7
    for (const Case& c : cases) {
        view.SetZoom(c.zoom, false);
        RecordingSurface surface;
        view.OnDraw(surface, {0, 0, 50, 50}, false);
        ASSERT_EQ(!surface.pixels.empty(), c.drawn) << c.zoom;
        if (c.drawn) {
            EXPECT_EQ(surface.pixels[0].color, c.color) << c.zoom;
        }
    }
    view.SetZoom(1.0 / 12.0, false);
    EXPECT_EQ(view.GridDotColor(), RGB(255, 255, 255));
}

TEST_F(DrawViewTest, PrintingPaintsAtZoomOneAndRestoresTheZoom)
{
    Box* box = AddBox({10, 10, 40, 30});
    box->AddLinkPin(3, false, true, false, {40, 10, 48, 20});
    view.SetZoom(2.0, false);
    RecordingSurface surface;
    view.OnDraw(surface, {0, 0, 200, 200}, true);
    EXPECT_TRUE(surface.pixels.empty());  // no grid on paper
    bool found = false;
    for (const auto& s : surface.shapes)
        if (s.kind == 'R') {
            EXPECT_EQ(s.rect.left, 40);
            EXPECT_EQ(s.rect.right, 48);
            found = true;
        }
    EXPECT_TRUE(found);
    EXPECT_EQ(view.GetZoom(), 2.0);
    EXPECT_EQ(view.GetZoomedDocSize().cx, view.GetDocSize().cx * 2);
    EXPECT_FALSE(view.IsPrinting());
}

TEST_F(DrawViewTest, ASelectionAboveAndLeftIsBroughtIntoViewByBothOverflows)
{
    viewport.client = {100, 100};
    viewport.range = {1000, 1000};
    viewport.scroll = {200, 200};
    Box* box = AddBox({150, 180, 170, 190});
    view.Select(box);
    view.EnsureSelectionVisible();
    // V = (200,200)-(300,300), W = (150,180)-(300,300): centre (250,250) - (50, 20).
    EXPECT_EQ(viewport.scroll.x, 200 - 50 - 0);
    EXPECT_EQ(viewport.scroll.y, 200 - 20);
}

TEST_F(DrawViewTest, ZoomKeepsTheCentreOfTheClientArea)
{
    viewport.client = {200, 100};
    AddBox({0, 0, 1000, 1000});
    viewport.scroll = {100, 100};
    view.SetZoom(2.0, true);
    // Centre (200, 150) in the document stays at the client centre: canvas (400, 300).
    EXPECT_EQ(viewport.scroll.x, 400 - 100);
    EXPECT_EQ(viewport.scroll.y, 300 - 50);
}

TEST_F(DrawViewTest, AutoScrollByTheOverflowOnlyWhenTheViewMoves)
{
    viewport.range = {1000, 1000};
    EXPECT_FALSE(view.AutoScroll({50, 50}));
    EXPECT_TRUE(view.AutoScroll({420.4, -3}));
    EXPECT_EQ(viewport.scroll.x, 20);
    EXPECT_EQ(viewport.scroll.y, 0);
    EXPECT_FALSE(view.AutoScroll({200, -3}));  // already at the top
}

TEST_F(DrawViewTest, TheLockDefersTheLayoutAndThePropertyRefreshToTheOutermostUnlock)
{
    struct Control : IDrawPropertyLink {
        int links = 0, unlinks = 0;
        size_t lastCount = 0;
        bool ShowsView(const CTQDrawView*) const override { return true; }
        void Link(CTQDrawView*, const std::vector<CTQPropertySet*>& sets) override
        {
            ++links;
            lastCount = sets.size();
        }
        void Unlink() override { ++unlinks; }
    } control;
    view.SetPropertyCtrl(&control);
    Box* a = AddBox({0, 0, 10, 10});
    Box* b = AddBox({0, 0, 10, 10});
    const int before = control.links;
    const double width = view.GetDocSize().cx;
    {
        CTQDrawAutoLockView lock(&view);
        view.Select(a);
        view.Select(b);
        b->Move({500, 0}, false);
        EXPECT_EQ(control.links, before);
        EXPECT_EQ(view.GetDocSize().cx, width);
    }
    EXPECT_EQ(control.links, before + 1);
    EXPECT_EQ(control.lastCount, 2u);
    EXPECT_GT(view.GetDocSize().cx, 500);
    view.SetEditMode(false);
    EXPECT_EQ(control.unlinks, 1);
    view.SetPropertyCtrl(nullptr);
}

TEST_F(DrawViewTest, SelectInRectTakesObjectsInsideAndLinksOnlyWhenAsked)
{
    Box* a = AddBox({10, 10, 20, 20});
    Box* b = AddBox({100, 100, 120, 120});
    view.SetZoom(2.0, false);
    view.SelectInRect({0, 0, 60, 60}, false, false);
    ASSERT_EQ(view.GetSelection().size(), 1u);
    EXPECT_EQ(view.GetSelection()[0], a);
    view.SelectInRect({0, 0, 400, 400}, true, false);
    EXPECT_EQ(view.GetSelection().size(), 2u);
    EXPECT_TRUE(b->IsSelected());
    view.SelectAll();
    view.DeselectAll();
    EXPECT_FALSE(a->IsSelected());
}

TEST_F(DrawViewTest, HitTestFindsTheFrontObjectAtEachZoom)
{
    Box* back = AddBox({0, 0, 50, 50});
    Box* front = AddBox({25, 25, 75, 75});
    for (double zoom : {0.5, 1.0, 2.0}) {
        view.SetZoom(zoom, false);
        viewport.scroll = {0, 0};
        CTQDrawObject* hit = nullptr;
        int part = 0;
        EXPECT_EQ(view.HitTestClient({30 * zoom, 30 * zoom}, hit, part), kHitBody);
        EXPECT_EQ(hit, front);
        EXPECT_EQ(view.HitTestClient({10 * zoom, 10 * zoom}, hit, part), kHitBody);
        EXPECT_EQ(hit, back);
        EXPECT_EQ(view.HitTestClient({90 * zoom, 90 * zoom}, hit, part), kHitNothing);
        EXPECT_EQ(hit, nullptr);
    }
}

TEST(DrawViewActivation, TheHostGivesTheMdiModeAndActivatesTheFrame)
{
    struct Host : ICanvasHost {
        int activated = 0;
        int GetMdiMode() const override { return 7; }
        void ActivateFrame(CTQDrawView&) override { ++activated; }
    } host;
    struct Watcher : Box {
        int mode = 0;
        void OnViewActivated(int m) override { mode = m; }
        void OnViewDeactivated(int m) override { mode = -m; }
    };
    CTQDrawView first(nullptr, &host), second(nullptr, &host);
    auto* w = new Watcher;
    first.AddObject(w, true);
    first.Activate();
    EXPECT_EQ(CTQDrawView::GetActiveDrawView(), &first);
    EXPECT_EQ(w->mode, 7);
    second.Activate();
    EXPECT_EQ(w->mode, -7);
    first.ActivateFrame();
    EXPECT_EQ(host.activated, 1);
    CTQDrawView hostless;
    EXPECT_THROW(hostless.ActivateFrame(), CTQCastException);
    second.Deactivate();
    EXPECT_EQ(CTQDrawView::GetActiveDrawView(), nullptr);
}

TEST(DrawViewIndex, AnIdentifierChangedAfterTheObjectJoinedIsFoundByItsNewValueOnly)
{
    CTQDrawView view;
    auto* box = new Box;
    auto* other = new Box;
    view.AddObject(box, true);
    view.AddObject(other, true);
    const int old = box->GetId();
    EXPECT_EQ(view.FindObject(old), box);
    box->SetId(900);
    EXPECT_EQ(view.FindObject(old), nullptr);
    EXPECT_EQ(view.FindObject(900), box);
    EXPECT_EQ(view.FindObject(other->GetId()), other);
    view.RemoveObject(box);
    EXPECT_EQ(view.FindObject(900), nullptr);
    delete box;
}

}  // namespace draw_view_test
