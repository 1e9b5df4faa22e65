#include "hosts/editor/interaction/generator_sliders.h"

#include <gtest/gtest.h>

namespace generator_sliders_test {

TEST(IntSliderModel, PageStepIsATenthButAtLeastTheStep)
{
    CIntSliderModel slider;
    slider.SetRange(0, 100, 1, false, false);
    EXPECT_EQ(slider.PageStep(), 10);
    slider.SetRange(0, 100, 25, false, false);
    EXPECT_EQ(slider.PageStep(), 25);
    slider.SetRange(-5, 4, 1, false, false);
    EXPECT_EQ(slider.PageStep(), 1);
}

TEST(IntSliderModel, ScrollRequestsMoveAndClamp)
{
    CIntSliderModel slider;
    slider.SetRange(0, 100, 1, false, false);
    struct Case {
        ScrollAction action;
        int position, track;
        int moved;
    };
    const Case cases[] = {
        {ScrollAction::LineDown, 50, 0, 51},   {ScrollAction::LineUp, 50, 0, 49},
        {ScrollAction::PageDown, 50, 0, 60},   {ScrollAction::PageUp, 5, 0, 0},
        {ScrollAction::PageDown, 95, 0, 100},  {ScrollAction::Top, 50, 0, 0},
        {ScrollAction::Bottom, 50, 0, 100},    {ScrollAction::ThumbTrack, 50, 73, 73},
        {ScrollAction::ThumbPosition, 50, 140, 100}, {ScrollAction::EndScroll, 42, 7, 42},
    };
    for (const Case& c : cases) {
        const SliderMove<int> move = slider.Scroll(c.action, c.position, c.track);
        EXPECT_EQ(move.position, c.moved) << static_cast<int>(c.action);
        EXPECT_EQ(move.value, c.moved) << static_cast<int>(c.action);
    }
}

TEST(IntSliderModel, AVerticalSliderRunsUpwards)
{
    CIntSliderModel slider;
    slider.SetRange(0, 100, 1, false, true);
    EXPECT_TRUE(slider.IsInverted());
    // The thumb at the top (position 0) sends the maximum.
    EXPECT_EQ(slider.Scroll(ScrollAction::Top, 30, 0).value, 100);
    EXPECT_EQ(slider.PositionOf(100), 0);
    EXPECT_EQ(slider.PositionOf(30), 70);
    slider.SetRange(0, 100, 1, true, true);
    EXPECT_FALSE(slider.IsInverted());
    slider.SetRange(0, 100, 1, true, false);
    EXPECT_TRUE(slider.IsInverted());
}

TEST(DoubleSliderModel, PositionsMapOntoTheRange)
{
    CDoubleSliderModel slider;
    slider.SetRange(0.0, 1.0, 0.01, false, false);
    EXPECT_DOUBLE_EQ(slider.ValueAt(0), 0.5);
    EXPECT_DOUBLE_EQ(slider.ValueAt(1000000), 1.0);
    EXPECT_DOUBLE_EQ(slider.ValueAt(-1000000), 0.0);
    EXPECT_EQ(slider.PositionAt(0.25), -500000);
    // Halves round upwards: 0.00000025 is position 0.5 above -1 000 000.
    EXPECT_EQ(slider.PositionAt(0.00000025), -999999);
    EXPECT_DOUBLE_EQ(slider.PageStep(), 0.1);
    slider.SetRange(0.0, 1.0, 0.5, false, false);
    EXPECT_DOUBLE_EQ(slider.PageStep(), 0.5);
}

TEST(DoubleSliderModel, AScrollPastTheEndClampsToTheMaximum)
{
    CDoubleSliderModel slider;
    slider.SetRange(0.0, 1.0, 0.01, false, false);
    SliderMove<double> move = slider.Scroll(ScrollAction::LineDown, slider.PositionAt(0.995), 0);
    EXPECT_DOUBLE_EQ(move.value, 1.0);
    EXPECT_EQ(move.position, 1000000);
    move = slider.Scroll(ScrollAction::PageUp, slider.PositionAt(0.5), 0);
    EXPECT_NEAR(move.value, 0.4, 1e-9);
    // Inverted: the value sent is mirrored.
    slider.SetRange(-2.0, 2.0, 0.1, true, false);
    move = slider.Scroll(ScrollAction::Top, 0, 0);
    EXPECT_DOUBLE_EQ(move.value, 2.0);
    EXPECT_EQ(slider.PositionOf(2.0), -1000000);
}

}  // namespace generator_sliders_test
