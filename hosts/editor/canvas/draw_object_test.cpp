#include "hosts/editor/canvas/draw_object.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "common/base/exceptions.h"

#include "hosts/editor/canvas/canvas_test_support.h"
#include "hosts/editor/canvas/draw_view.h"

namespace draw_object_test {

using canvas_test::Box;
using canvas_test::FakeViewport;
using canvas_test::RecordingSurface;

TEST(DrawObject, ABracketWithTheModifiedMarkAlsoMarksTheLayoutDirty)
{
    FakeViewport viewport;
    CTQDrawView view(&viewport);
    auto* box = new Box({0, 0, 40, 30});
    view.AddObject(box, true);
    const double width = view.GetDocSize().cx;
    {
        CTQDrawAutoLockView lock(&view);
        box->m_size.cx = 400;
        viewport.invalidated.clear();
        box->BeginUpdate(false);
        box->EndUpdate();
        EXPECT_EQ(viewport.invalidated.size(), 2u);  // the old and the new area
        EXPECT_EQ(box->GetRect().right, 40);         // no recomputation without the mark
    }
    EXPECT_EQ(view.GetDocSize().cx, width);
    {
        CTQDrawAutoLockView lock(&view);
        box->BeginUpdate(true);
        box->EndUpdate();
        EXPECT_EQ(box->GetRect().right, 400);
    }
    EXPECT_EQ(view.GetDocSize().cx, 500);  // the layout pass ran at the unlock
}

TEST(DrawObject, HandlesAreHitOnlyWhileSelectedEditableAndInEditMode)
{
    FakeViewport viewport;
    CTQDrawView view(&viewport);
    auto* box = new Box({0, 0, 40, 30});
    view.AddObject(box, true);
    box->AddDragPin(5, {40, 30});
    int part = 0;
    EXPECT_EQ(box->HitTest({39, 29}, part), kHitBody);
    view.Select(box);
    EXPECT_EQ(box->HitTest({39, 29}, part), kHitDragPin);
    EXPECT_EQ(part, 0);
    view.SetEditMode(false);
    EXPECT_EQ(box->HitTest({39, 29}, part), kHitBody);
    view.SetEditMode(true);
    box->SetEditable(false);
    EXPECT_EQ(box->HitTest({39, 29}, part), kHitBody);
    EXPECT_EQ(box->GetCursorKind(kHitBody, -1), 3);
}

TEST(DrawObject, APinThatIsNotConnectableIsIgnoredByTheHitTest)
{
    Box box({0, 0, 40, 30});
    box.AddLinkPin(1, true, false, false, {0, 5, 8, 25});
    box.RecalcBounds();
    int part = -1;
    EXPECT_EQ(box.HitTest({4, 15}, part), kHitLinkPin);
    EXPECT_EQ(part, 0);
    box.GetLinkPin(0)->SetConnectable(false);
    EXPECT_EQ(box.HitTest({4, 15}, part), kHitBody);
    EXPECT_EQ(part, -1);
}

TEST(LinkPin, TheRoundedCornersAreOutsideThePinAtEveryZoom)
{
    FakeViewport viewport;
    CTQDrawView view(&viewport);
    auto* box = new Box({0, 0, 40, 40});
    view.AddObject(box, true);
    box->AddLinkPin(0, true, true, false, {10, 10, 30, 30});
    const CTQLinkPin* pin = box->GetLinkPin(0);
    for (double zoom : {0.5, 1.0, 2.0}) {
        view.SetZoom(zoom, false);
        EXPECT_TRUE(pin->HitTest({20, 20})) << zoom;
        EXPECT_TRUE(pin->HitTest({10, 20})) << zoom;  // the middle of the left edge
        EXPECT_FALSE(pin->HitTest({30, 20})) << zoom;  // the right edge is outside
    }
    view.SetZoom(2.0, false);
    EXPECT_FALSE(pin->HitTest({10, 10}));  // the very corner is cut off
    EXPECT_TRUE(pin->HitTest({11.5, 11.5}));
}

// The pin's geometry by side: indicator, sliding limits and anchor.
TEST(LinkPin, RelayoutBySide)
{
    struct Case {
        int side;
        bool input, output;
        CTQRectReal indicator, limits;
        CTQPointReal anchor;
    };
    const CTQRectReal r{100, 0, 120, 40};
    const Case cases[] = {
        {0, true, false, {0, 0, 0, 0}, r, {110, 20}},
        {1, true, false, {100, 0, 110, 40}, {100, 6, 120, 34}, {100, 20}},
        {1, false, true, {100, 0, 110, 40}, {100, 6, 120, 34}, {120, 20}},
        {3, true, false, {110, 0, 120, 40}, {100, 6, 120, 34}, {120, 20}},
        {3, false, true, {110, 0, 120, 40}, {100, 6, 120, 34}, {100, 20}},
        {2, true, false, {100, 0, 120, 20}, {106, 0, 114, 40}, {110, 0}},
        {4, false, true, {100, 20, 120, 40}, {106, 0, 114, 40}, {110, 40}},
        {1, true, true, {100, 0, 110, 40}, {100, 6, 120, 34}, {110, 20}},
    };
    for (const Case& c : cases) {
        Box owner;
        owner.AddLinkPin(c.side, c.input, c.output, false, r);
        const CTQLinkPin* pin = owner.GetLinkPin(0);
        const CTQRectReal i = pin->GetIndicator(), l = pin->GetLimits();
        EXPECT_EQ(pin->GetAnchor().x, c.anchor.x) << c.side;
        EXPECT_EQ(pin->GetAnchor().y, c.anchor.y) << c.side;
        EXPECT_EQ(i.left, c.indicator.left) << c.side;
        EXPECT_EQ(i.right, c.indicator.right) << c.side;
        EXPECT_EQ(i.top, c.indicator.top) << c.side;
        EXPECT_EQ(i.bottom, c.indicator.bottom) << c.side;
        EXPECT_EQ(l.top, c.limits.top) << c.side;
        EXPECT_EQ(l.bottom, c.limits.bottom) << c.side;
        EXPECT_EQ(l.left, c.limits.left) << c.side;
        EXPECT_EQ(l.right, c.limits.right) << c.side;
    }
}

TEST(LinkPin, ALinkEndDraggedPastALeftSidePinStopsSixUnitsBeforeItsEnd)
{
    FakeViewport viewport;
    CTQDrawView view(&viewport);
    view.SetSnapToGrid(false);
    auto* box = new Box({0, 0, 40, 60});
    view.AddObject(box, true);
    box->AddLinkPin(1, true, false, false, {0, 0, 8, 60});
    const CTQLinkPin* pin = box->GetLinkPin(0);
    CTQPointReal down{0, 100};
    pin->ConstrainMove(down);
    EXPECT_EQ(pin->GetAnchor().y + down.y, 54);
    CTQPointReal up{0, -100};
    pin->ConstrainMove(up);
    EXPECT_EQ(pin->GetAnchor().y + up.y, 6);
    CTQPointReal inside{0, 7.5};
    pin->ConstrainMove(inside);
    EXPECT_EQ(inside.y, 7.5);
}

TEST(LinkPin, ConnectionNeedsAnInputAndAnOutput)
{
    Box owner;
    owner.AddLinkPin(3, false, true, false, {0, 0, 8, 8});
    owner.AddLinkPin(1, true, false, false, {0, 0, 8, 8});
    owner.AddLinkPin(1, true, false, true, {0, 0, 8, 8});
    const CTQLinkPin* out = owner.GetLinkPin(0);
    const CTQLinkPin* in = owner.GetLinkPin(1);
    EXPECT_TRUE(out->CanConnectTo(in));
    EXPECT_TRUE(in->CanConnectTo(out));
    EXPECT_FALSE(in->CanConnectTo(owner.GetLinkPin(2)));
    EXPECT_FALSE(out->CanConnectTo(out));
    EXPECT_EQ(owner.GetLinkPin(2)->ToRelative({50, 50}).x, 0);  // a fixed pin
    EXPECT_EQ(out->GetCursorKind(), 4);
    EXPECT_EQ(in->GetCursorKind(), 0);
}

TEST(LinkPin, DrawnRedWhenTheOwnerIsSelectedAndGreyWhenInactive)
{
    struct Dim : Box {
        bool IsActive() const override { return false; }
    };
    FakeViewport viewport;
    CTQDrawView view(&viewport);
    auto* box = new Box;
    auto* dim = new Dim;
    view.AddObject(box, true);
    view.AddObject(dim, true);
    box->AddLinkPin(1, true, false, false, {0, 0, 8, 8});
    dim->AddLinkPin(1, true, false, false, {0, 0, 8, 8});
    box->GetLinkPin(0)->SetColor(RGB(0, 0, 200));
    dim->GetLinkPin(0)->SetColor(RGB(0, 0, 200));
    const auto colorOf = [](CTQLinkPin* pin) {
        RecordingSurface s;
        pin->Draw(s);
        return s.shapes.at(0).color;
    };
    EXPECT_EQ(colorOf(box->GetLinkPin(0)), RGB(0, 0, 200));
    EXPECT_EQ(colorOf(dim->GetLinkPin(0)), RGB(100, 100, 100));
    view.Select(box);
    EXPECT_EQ(colorOf(box->GetLinkPin(0)), RGB(255, 0, 0));
}

TEST(DragPin, CoversEightPixelsAtEveryZoom)
{
    FakeViewport viewport;
    CTQDrawView view(&viewport);
    auto* box = new Box;
    view.AddObject(box, true);
    box->AddDragPin(1, {100, 100});
    const CTQDragPin* pin = box->GetDragPin(0);
    struct Case {
        double zoom, low, high;
    };
    for (const Case c : {Case{2.0, 98, 102}, Case{1.0, 96, 104}, Case{0.5, 92, 108}}) {
        view.SetZoom(c.zoom, false);
        EXPECT_TRUE(pin->HitTest({c.low, 100})) << c.zoom;
        EXPECT_FALSE(pin->HitTest({c.high, 100})) << c.zoom;
        EXPECT_FALSE(pin->HitTest({c.low - 0.01, 100})) << c.zoom;
        EXPECT_EQ(pin->GetRect().right - pin->GetRect().left, 8 / c.zoom);
    }
}

TEST(DragPin, ApplyDragByHandleType)
{
    struct Case {
        int type;
        CTQPointReal offset;
        CTQRectReal expected;
    };
    const Case cases[] = {
        {1, {10, 5}, {10, 5, 50, 50}},  {1, {60, 0}, {50, 0, 60, 50}}, {4, {7, 9}, {0, 0, 57, 50}},
        {2, {7, 9}, {0, 9, 50, 50}},    {0, {7, 9}, {0, 0, 50, 50}},   {5, {-60, -70}, {-10, -20, 0, 0}},
        {7, {3, 4}, {3, 0, 50, 54}},    {8, {1, 1}, {1, 0, 50, 50}},   {6, {1, 1}, {0, 0, 50, 51}},
    };
    for (const Case& c : cases) {
        Box owner;
        const CTQDragPin pin(&owner, c.type);
        CTQRectReal r{0, 0, 50, 50};
        pin.ApplyDrag(c.offset, r, false);
        EXPECT_EQ(r.left, c.expected.left) << c.type;
        EXPECT_EQ(r.top, c.expected.top) << c.type;
        EXPECT_EQ(r.right, c.expected.right) << c.type;
        EXPECT_EQ(r.bottom, c.expected.bottom) << c.type;
    }
    const int cursors[] = {2, 8, 7, 6, 9, 8, 7, 6, 9, 0};
    for (int type = 0; type <= 9; ++type) {
        Box owner;
        EXPECT_EQ(CTQDragPin(&owner, type).GetCursorIndex(), cursors[type]);
    }
}

TEST(DragPin, SnappingRoundsTheEdgeBeforeTheOffset)
{
    FakeViewport viewport;
    CTQDrawView view(&viewport);
    auto* box = new Box;
    view.AddObject(box, true);
    const CTQDragPin pin(box, 1);
    CTQRectReal r{5, 7, 50, 50};
    pin.ApplyDrag({10, 5}, r, true);
    EXPECT_EQ(r.left, 10);  // 5 snaps to 0, then + 10
    EXPECT_EQ(r.top, 17);   // 7 snaps to 12, then + 5
}

TEST(TrackInfo, ShiftTurnsSnappingOffFromTheNextModifierUpdate)
{
    CTQDrawTrackInfo track;
    track.InitTrackInfo(0, nullptr, 2, 1, {3, 4});
    EXPECT_EQ(track.start.x, 3);
    EXPECT_EQ(track.current.y, 4);
    track.UpdateModifierFlags(true, false);
    EXPECT_EQ(track.flags, CTQDrawTrackInfo::kShift);
    EXPECT_EQ(track.prevFlags, 0);
    track.UpdateModifierFlags(false, true);
    EXPECT_EQ(track.flags, CTQDrawTrackInfo::kCtrl);
    EXPECT_EQ(track.prevFlags, CTQDrawTrackInfo::kShift);
}

TEST(DrawObject, AlignmentTakesTheMostRecentlySelectedObjectAsReference)
{
    struct Case {
        int command;
        CTQPointReal first, second;  // positions after, the reference (selected last) at (100, 200)
    };
    const Case cases[] = {
        {kCmdAlignLeft, {100, 0}, {100, 200}},
        {kCmdAlignTop, {0, 200}, {100, 200}},
        // Width of the object that runs the command (the first, 20 wide) gives the right edge 120.
        {kCmdAlignRight, {100, 0}, {80, 200}},
        {kCmdAlignBottom, {0, 200}, {100, 170}},
    };
    for (const Case& c : cases) {
        FakeViewport viewport;
        CTQDrawView view(&viewport);
        auto* first = new Box({0, 0, 20, 10});
        auto* reference = new Box({100, 200, 140, 240});
        view.AddObject(first, true);
        view.AddObject(reference, true);
        view.Select(first);
        view.Select(reference);
        first->ExecuteCommand(c.command, {0, 0}, kHitBody, -1);
        EXPECT_EQ(first->GetPos().x, c.first.x) << c.command;
        EXPECT_EQ(first->GetPos().y, c.first.y) << c.command;
        EXPECT_EQ(reference->GetPos().x, c.second.x) << c.command;
        EXPECT_EQ(reference->GetPos().y, c.second.y) << c.command;
    }
}

TEST(DrawObject, TheAppearanceCategoryFollowsTheEditMode)
{
    CTQDrawView view;
    auto* box = new Box;
    view.AddObject(box, true);
    ASSERT_EQ(box->GetPropertiesOfCategory(&CTQDrawObject::AppearanceCategory()).size(), 1u);
    CTQProperty* pos = box->FindProperty("Appearance.Pos");
    ASSERT_NE(pos, nullptr);
    view.SetEditMode(false);
    EXPECT_FALSE(pos->IsEnabled());
    view.SetEditMode(true);
    EXPECT_TRUE(pos->IsEnabled());
}

// The Position row refuses a place beyond the canvas's range (what the row
// shows is then the place kept), and says its bounds; the canvas's own sets and
// moves stop at the edge, a coordinate that is not a number at 0.
TEST(DrawObject, APositionBeyondTheCanvasIsRefusedByItsRowAndStopsAtTheEdgeWhenSet)
{
    CTQDrawView view;
    auto* box = new Box;
    view.AddObject(box, true);
    box->SetPos({10, 20}, false);
    CTQProperty* pos = box->FindProperty("Appearance.Pos");
    ASSERT_NE(pos, nullptr);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        CTQPointReal typed;
        bool taken;
        CTQPointReal set;  // where SetPos leaves it
    };
    const double edge = kCanvasLimit;
    const Case cases[] = {
        {{edge, -edge}, true, {edge, -edge}},
        {{0.5, 1e5}, true, {0.5, 1e5}},
        {{1e9, 5}, false, {edge, 5}},
        {{5, -1e9}, false, {5, -edge}},
        {{std::nextafter(edge, inf), 0}, false, {edge, 0}},
        {{-inf, inf}, false, {-edge, edge}},
        {{nan, 7}, false, {0, 7}},
        {{1e300, -1e300}, false, {edge, -edge}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.typed.x) + ";" + std::to_string(c.typed.y));
        box->SetPosValue({10, 20});
        if (c.taken) {
            pos->SetValue(CTQValue(c.typed), nullptr);
            EXPECT_EQ(box->GetPos().x, c.typed.x);
            EXPECT_EQ(box->GetPos().y, c.typed.y);
        } else {
            EXPECT_THROW(pos->SetValue(CTQValue(c.typed), nullptr), CTQLogicException);
            EXPECT_EQ(box->GetPos().x, 10);
            EXPECT_EQ(box->GetPos().y, 20);
        }
        box->SetPos(c.typed, false);
        EXPECT_EQ(box->GetPos().x, c.set.x);
        EXPECT_EQ(box->GetPos().y, c.set.y);
        box->SetPosValue({0, 0});
        box->Move(c.typed, false);
        EXPECT_EQ(box->GetPos().x, c.set.x);
        EXPECT_EQ(box->GetPos().y, c.set.y);
    }
    EXPECT_NE(std::string(pos->GetInfoText().GetString()).find("[ -1e+06, 1e+06 ]"), std::string::npos)
        << pos->GetInfoText().GetString();
}

TEST(DrawObject, StackingCommandsWorkOnTheSelection)
{
    CTQDrawView view;
    auto* a = new Box;
    auto* b = new Box;
    view.AddObject(a, true);
    view.AddObject(b, true);  // b in front
    view.Select(a);
    a->ExecuteCommand(kCmdBringToFront, {0, 0}, kHitBody, -1);
    EXPECT_EQ(view.IndexOfObject(a), 0);
    a->ExecuteCommand(kCmdSendBackward, {0, 0}, kHitBody, -1);
    EXPECT_EQ(view.IndexOfObject(a), 1);
}

}  // namespace draw_object_test
