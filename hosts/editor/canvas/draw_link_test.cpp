#include "hosts/editor/canvas/draw_link.h"

#include <gtest/gtest.h>

#include "common/base/exceptions.h"
#include "hosts/editor/canvas/canvas_test_support.h"
#include "hosts/editor/canvas/draw_view.h"

namespace draw_link_test {

using canvas_test::Box;
using canvas_test::FakeViewport;
using canvas_test::RecordingSurface;

// Two boxes side by side: an output pin on the right edge of the first (pin
// side 3), an input pin on the left edge of the second (side 1); both anchors at
// y 100.
class LinkTest : public ::testing::Test {
 protected:
    void SetUp() override
    {
        view.SetSnapToGrid(false);
        from = new Box({0, 80, 40, 120});
        to = new Box({200, 80, 240, 120});
        view.AddObject(from, true);
        view.AddObject(to, true);
        from->AddLinkPin(3, false, true, true, {40, 90, 48, 110});
        to->AddLinkPin(1, true, false, true, {192, 90, 200, 110});
    }
    CTQDrawLinkObject* Connect(std::vector<CTQPointReal> bends = {})
    {
        auto* link = new CTQDrawLinkObject;
        link->StartAt(from->GetLinkPin(0), {44, 100});
        for (const CTQPointReal b : bends)
            link->AddBend(b);
        link->ConnectTo(to->GetLinkPin(0), {196, 100});
        return link;
    }
    FakeViewport viewport;
    CTQDrawView view{&viewport};
    Box* from = nullptr;
    Box* to = nullptr;
};

TEST_F(LinkTest, AStraightLinkIsOneSegmentHitWithinItsTolerance)
{
    CTQDrawLinkObject* link = Connect();
    ASSERT_EQ(link->GetPoints().size(), 2u);
    // The output pin is a fixed pin on the right side: its anchor is its left edge (not an input pin).
    EXPECT_EQ(link->GetPoints()[0].x, 40);
    EXPECT_EQ(link->GetPoints()[1].x, 192 + 8 - 8);
    struct Case {
        double dy;
        int code;
    };
    for (const Case c : {Case{0, kHitBody}, Case{1.5, kHitBody}, Case{-1.5, kHitBody}, Case{2.5, kHitNothing},
                         Case{-2.5, kHitNothing}}) {
        int part = 7;
        EXPECT_EQ(link->HitTest({120, 100 + c.dy}, part), c.code) << c.dy;
        if (c.code == kHitBody) {
            EXPECT_EQ(part, 0);
        }
    }
    EXPECT_EQ(link->GetPoints()[1].y, 100);
}

TEST_F(LinkTest, ALongDiagonalIsHitOnlyNearTheLine)
{
    CTQDrawLinkObject* link = Connect({{100, 100}, {150, 300}});
    int part = -1;
    // Segment 1 from (100, 100) to (150, 300): its middle (125, 200).
    EXPECT_EQ(link->HitTest({125, 200}, part), kHitBody);
    EXPECT_EQ(part, 1);
    EXPECT_EQ(link->HitTest({135, 200}, part), kHitNothing);
}

TEST_F(LinkTest, HittingABendGivesItsIndexAndTheMenuOffersSplitAndRemove)
{
    CTQDrawLinkObject* link = Connect({{100, 100}, {150, 100}});
    view.Select(link);
    for (double zoom : {0.5, 1.0, 2.0}) {
        view.SetZoom(zoom, false);
        link->BeginUpdate(true);
        link->EndUpdate();  // the handles' rectangles follow the zoom
        int part = -1;
        EXPECT_EQ(link->HitTest({150 + 3.9 / zoom, 100}, part), kHitDragPin) << zoom;
        EXPECT_EQ(part, 1);
        EXPECT_EQ(link->HitTest({150 + 4.1 / zoom, 100}, part), kHitBody) << zoom;
        EXPECT_EQ(part, 2);
    }
    EXPECT_EQ(link->GetLinkCommands(kHitDragPin), (std::vector<int>{kCmdSplitBend, kCmdRemoveBend, kCmdDragLink, kCmdBranchLink}));
    EXPECT_EQ(link->GetLinkCommands(kHitBody), (std::vector<int>{kCmdAddBend, kCmdDragLink, kCmdBranchLink}));
}

TEST_F(LinkTest, AddingABendOnSegmentOnePutsItAtThePerpendicularFoot)
{
    CTQDrawLinkObject* link = Connect({{100, 100}, {100, 200}});
    link->ExecuteCommand(kCmdAddBend, {110, 150}, kHitBody, 1);
    ASSERT_EQ(link->DragPinCount(), 3);
    EXPECT_EQ(link->GetDragPin(1)->GetPos().x, 100);
    EXPECT_EQ(link->GetDragPin(1)->GetPos().y, 150);
    int index = -1;
    // A diagonal: the foot of (0, 10) on the line y = x is (5, 5).
    CTQDrawLinkObject* diagonal = Connect({{60, 100}, {160, 200}});
    const CTQPointReal foot = diagonal->ProjectOnSegment({110 - 5, 150 + 5}, kHitBody, 1, index);
    EXPECT_NEAR(foot.x, 110, 1e-9);
    EXPECT_NEAR(foot.y, 150, 1e-9);
    EXPECT_EQ(index, 1);
    link->ExecuteCommand(kCmdSplitBend, {0, 0}, kHitDragPin, 1);
    EXPECT_EQ(link->DragPinCount(), 4);
    link->ExecuteCommand(kCmdRemoveBend, {0, 0}, kHitDragPin, 0);
    EXPECT_EQ(link->DragPinCount(), 3);
    EXPECT_EQ(link->GetDragPin(0)->GetPos().y, 150);
}

TEST_F(LinkTest, MovingALinkMovesOnlyItsBends)
{
    CTQDrawLinkObject* link = Connect({{100, 100}, {150, 100}});
    link->Move({10, 10}, false);
    EXPECT_EQ(link->GetDragPin(0)->GetPos().x, 110);
    EXPECT_EQ(link->GetDragPin(1)->GetPos().y, 110);
    EXPECT_EQ(link->GetPoints().front().x, 40);
    EXPECT_EQ(link->GetPoints().back().x, 192);
    EXPECT_EQ(link->GetPos().x, 135);  // the centre of the bends
    link->SetPosValue({140, 110});
    EXPECT_EQ(link->GetDragPin(0)->GetPos().x, 115);
    EXPECT_EQ(link->GetDragPin(1)->GetPos().x, 165);
}

TEST_F(LinkTest, WithSnappingAFirstBendWithinAGridStepTakesThePinsHeight)
{
    view.SetSnapToGrid(true);
    CTQDrawLinkObject* link = Connect({{100, 110}, {150, 140}});
    EXPECT_EQ(link->GetDragPin(0)->GetPos().y, 100);
    EXPECT_EQ(link->GetDragPin(1)->GetPos().y, 140);  // 40 off the target's height
    CTQDrawLinkObject* near = Connect({{100, 130}, {150, 95}});
    EXPECT_EQ(near->GetDragPin(0)->GetPos().y, 130);
    EXPECT_EQ(near->GetDragPin(1)->GetPos().y, 100);
}

TEST_F(LinkTest, TheColourFollowsSelectionAndTheEnabledTest)
{
    struct Disabled : CTQDrawLinkObject {
        bool IsLinkEnabled() const override { return false; }
    };
    CTQDrawLinkObject* link = Connect();
    link->SetColor(RGB(0, 128, 0));
    RecordingSurface surface;
    link->Draw(surface);
    ASSERT_EQ(surface.shapes.size(), 1u);
    EXPECT_EQ(surface.shapes[0].color, RGB(0, 128, 0));
    EXPECT_EQ(surface.shapes[0].width, 2);
    view.Select(link);
    EXPECT_EQ(link->GetDrawColor(), RGB(255, 0, 0));
    Disabled grey;
    EXPECT_EQ(grey.GetDrawColor(), RGB(100, 100, 100));
}

TEST_F(LinkTest, ARecordMakesTheSameLinkAgain)
{
    // Non-fixed pins keep offsets along their edge.
    from->AddLinkPin(3, false, true, false, {40, 60, 48, 120});
    to->AddLinkPin(1, true, false, false, {192, 60, 200, 120});
    auto* link = new CTQDrawLinkObject;
    link->StartAt(from->GetLinkPin(1), {48, 75});
    link->AddBend({100, 75});
    link->ConnectTo(to->GetLinkPin(1), {192, 105});
    link->SetPenWidth(3);
    link->SetColor(RGB(1, 2, 3));
    view.SendToBack(link);
    const std::unique_ptr<CTQLinkRecord> record = link->CreateRecord();
    EXPECT_EQ(record->sourcePinIndex, 1);
    EXPECT_EQ(record->sourceOffset.y, -15);
    EXPECT_EQ(record->targetOffset.y, 15);
    const int zIndex = record->zIndex;
    view.RemoveObject(link);
    delete link;
    EXPECT_EQ(from->GetLinkPin(1)->LinkCount(), 0);

    auto* again = new CTQDrawLinkObject;
    again->CreateFromRecord(&view, *record);
    EXPECT_EQ(again->GetId(), record->id);
    EXPECT_EQ(again->GetSourcePin(), from->GetLinkPin(1));
    EXPECT_EQ(again->GetTargetPin(), to->GetLinkPin(1));
    EXPECT_EQ(to->GetLinkPin(1)->LinkCount(), 1);
    EXPECT_EQ(again->GetSourceOffset().y, -15);
    EXPECT_EQ(again->GetPoints().back().y, 105);
    ASSERT_EQ(again->DragPinCount(), 1);
    EXPECT_EQ(again->GetPenWidth(), 3);
    EXPECT_EQ(again->GetColor(), RGB(1, 2, 3));
    EXPECT_EQ(view.IndexOfObject(again), zIndex);

    CTQLinkRecord orphan = *record;
    orphan.targetObjectId = 999;
    CTQDrawLinkObject lost;
    EXPECT_THROW(lost.CreateFromRecord(&view, orphan), CTQLogicException);
    EXPECT_EQ(lost.GetSourcePin(), nullptr);
    orphan.targetObjectId = record->targetObjectId;
    orphan.targetPinIndex = 9;
    EXPECT_THROW(lost.CreateFromRecord(&view, orphan), CTQLogicException);
}

TEST_F(LinkTest, CancellingACreationLeavesNoTrace)
{
    auto* link = new CTQDrawLinkObject;
    link->StartAt(from->GetLinkPin(0), {44, 100});
    EXPECT_TRUE(link->IsCreating());
    EXPECT_EQ(view.GetObjects().size(), 3u);
    link->CancelCreation();
    EXPECT_FALSE(link->IsCreating());
    EXPECT_EQ(view.GetObjects().size(), 2u);
    EXPECT_EQ(from->GetLinkPin(0)->LinkCount(), 0);
    delete link;
}

TEST_F(LinkTest, ADestroyedPinIsForgottenByItsLinks)
{
    CTQDrawLinkObject* link = Connect();
    to->RemoveLinkPin(0);
    EXPECT_EQ(link->GetTargetPin(), nullptr);
    EXPECT_EQ(link->GetPoints().size(), 1u);
}

TEST_F(LinkTest, ReplacingAPinTakesTheLinkOffTheOldOne)
{
    CTQDrawLinkObject* link = Connect();
    to->AddLinkPin(1, true, false, true, {192, 10, 200, 30});
    link->SetTargetPin(to->GetLinkPin(1));
    EXPECT_EQ(to->GetLinkPin(0)->LinkCount(), 0);
    view.RemoveObject(link);
    delete link;
    EXPECT_EQ(to->GetLinkPin(1)->LinkCount(), 0);
}

TEST_F(LinkTest, EndTrackMovesTheDraggedBendOrTheWholeLink)
{
    CTQDrawLinkObject* link = Connect({{100, 100}, {150, 100}});
    view.SetZoom(2.0, false);
    CTQDrawTrackInfo track;
    track.InitTrackInfo(0, link, kHitDragPin, 1, {300, 200});
    track.current = {320, 240};  // (10, 20) in the document
    link->EndTrack(track);
    EXPECT_EQ(link->GetDragPin(1)->GetPos().x, 160);
    EXPECT_EQ(link->GetDragPin(1)->GetPos().y, 120);
    track.InitTrackInfo(0, link, kHitBody, 0, {0, 0});
    track.current = {-20, 0};
    link->EndTrack(track);
    EXPECT_EQ(link->GetDragPin(0)->GetPos().x, 90);
    track.cancelled = true;
    link->EndTrack(track);
    EXPECT_EQ(link->GetDragPin(0)->GetPos().x, 90);
}

TEST_F(LinkTest, APinOnTheSideOfAnInputKeepsTheOffsetInItsZone)
{
    to->AddLinkPin(1, true, false, false, {192, 60, 200, 120});
    auto* link = new CTQDrawLinkObject;
    link->StartAt(from->GetLinkPin(0), {44, 100});
    link->ConnectTo(to->GetLinkPin(1), {192, 118});
    EXPECT_EQ(link->GetPoints().back().y, 114);  // six units before the pin's bottom
    to->GetLinkPin(1)->SetRect({192, 60, 200, 80});
    EXPECT_EQ(link->GetPoints().back().y, 74);
}

}  // namespace draw_link_test
