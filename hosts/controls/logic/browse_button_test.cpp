#include "hosts/controls/logic/browse_button.h"

#include <gtest/gtest.h>


namespace tqc {
namespace browse_button_test {

TEST(BrowseFrame, AnAutomaticButtonIsEightTenthsOfTheHeight)
{
    const BrowseFrame frame = CalcBrowseFrame({2, 2, 102, 22}, -1, false);
    EXPECT_EQ(frame.button.right - frame.button.left, 16);
    EXPECT_EQ(frame.button.left, 86);
    EXPECT_EQ(frame.client.right, 86);
    EXPECT_EQ(frame.button.top, 2);
    EXPECT_EQ(frame.button.bottom, 22);
}

TEST(BrowseFrame, OnTheLeftTheTextStartsAfterTheButton)
{
    const BrowseFrame frame = CalcBrowseFrame({0, 0, 100, 20}, 30, true);
    EXPECT_EQ(frame.button.left, 0);
    EXPECT_EQ(frame.button.right, 30);
    EXPECT_EQ(frame.client.left, 30);
}

TEST(BrowseFrame, AButtonWiderThanTheEditComesOutNormalised)
{
    const BrowseFrame frame = CalcBrowseFrame({0, 0, 10, 20}, 30, false);
    EXPECT_LE(frame.client.left, frame.client.right);
    EXPECT_LE(frame.button.left, frame.button.right);
}

TEST(BrowseButton, IsNotDrawnBelowThreePixels)
{
    EXPECT_FALSE(IsButtonDrawn({0, 0, 2, 20}));
    EXPECT_FALSE(IsButtonDrawn({0, 0, 20, 2}));
    EXPECT_TRUE(IsButtonDrawn({0, 0, 3, 3}));
}

TEST(BrowseButton, ADisabledOrReadOnlyEditDrawsItDisabled)
{
    EXPECT_EQ(EffectiveButtonState(kBrowsePressed, true), kBrowseDisabled);
    EXPECT_EQ(EffectiveButtonState(kBrowseDisabled, false), kBrowseNormal);
    EXPECT_EQ(EffectiveButtonState(kBrowsePressed, false), kBrowsePressed);
}

TEST(BrowseButton, PressDragOffAndReleaseDoesNotBrowse)
{
    BrowseButtonTracker tracker;
    EXPECT_TRUE(tracker.Press(true, false));
    EXPECT_EQ(tracker.Move(false), kBrowseNormal);
    EXPECT_EQ(tracker.Move(false), 0);
    EXPECT_EQ(tracker.Move(true), kBrowsePressed);  // back on: pressed again
    EXPECT_EQ(tracker.Move(false), kBrowseNormal);
    EXPECT_FALSE(tracker.Release(false));
    EXPECT_FALSE(tracker.IsTracking());
}

TEST(BrowseButton, PressAndReleaseOnItBrowsesOnce)
{
    BrowseButtonTracker tracker;
    EXPECT_FALSE(tracker.Press(true, true));  // disabled
    EXPECT_FALSE(tracker.Release(true));
    EXPECT_TRUE(tracker.Press(true, false));
    EXPECT_TRUE(tracker.Release(true));
    EXPECT_FALSE(tracker.Release(true));
    tracker.Press(true, false);
    tracker.Cancel();
    EXPECT_EQ(tracker.GetState(), kBrowseNormal);
    EXPECT_FALSE(tracker.Release(true));
}

struct DotsCase {
    CTQRect rect;
    int height, offset;
    DotsPlan plan;
};

class Dots : public ::testing::TestWithParam<DotsCase> {};

TEST_P(Dots, FollowTheButtonsWidth)
{
    const DotsPlan plan = PlanDots(GetParam().rect, GetParam().height, GetParam().offset);
    EXPECT_EQ(plan.x, GetParam().plan.x);
    EXPECT_EQ(plan.y, GetParam().plan.y);
    EXPECT_EQ(plan.step, GetParam().plan.step);
    EXPECT_EQ(plan.diameter, GetParam().plan.diameter);
}

INSTANTIATE_TEST_SUITE_P(Table, Dots,
                         ::testing::Values(DotsCase{{0, 0, 16, 20}, 20, 0, {3, 10, 4, 1}},  // w % 4 == 0
                                           DotsCase{{0, 0, 17, 20}, 20, 1, {5, 11, 4, 1}},
                                           DotsCase{{10, 0, 30, 30}, 30, 0, {14, 14, 5, 2}}));

}  // namespace browse_button_test
}  // namespace tqc
