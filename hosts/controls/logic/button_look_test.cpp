#include "hosts/controls/logic/button_look.h"

#include <gtest/gtest.h>

#include "hosts/controls/testing/rect_matchers.h"

namespace button_look_test {

using tqc::CTQButtonLook;
using tqc::TQButtonBorder;
using tqc::TQButtonItemState;

constexpr CTQRect kItem{0, 0, 100, 30};
constexpr CTQSize kIcon{16, 16};

class ButtonLook : public ::testing::Test {
 protected:
    void SetUp() override
    {
        tqc::SetSysColor(COLOR_BTNFACE, RGB(240, 240, 240));
        tqc::SetSysColor(COLOR_BTNTEXT, RGB(0, 0, 0));
        look.SetDefaultColors();
        look.SetColor(tqc::TQBTN_BK_IN, RGB(1, 1, 1));
        look.SetColor(tqc::TQBTN_FG_IN, RGB(2, 2, 2));
        look.SetColor(tqc::TQBTN_BK_OUT, RGB(3, 3, 3));
        look.SetColor(tqc::TQBTN_FG_OUT, RGB(4, 4, 4));
        look.SetColor(tqc::TQBTN_BK_FOCUS, RGB(5, 5, 5));
    }
    CTQButtonLook look;
};

TEST_F(ButtonLook, SettersRefuseWhatTheyDoNotKnow)
{
    EXPECT_EQ(look.SetColor(6, RGB(9, 9, 9)), tqc::TQBTN_INVALID_INDEX);
    EXPECT_EQ(look.SetColor(-1, RGB(9, 9, 9)), tqc::TQBTN_INVALID_INDEX);
    for (int i = 0; i < tqc::TQBTN_MAX_COLORS; ++i)
        EXPECT_NE(look.GetColor(i), RGB(9, 9, 9));
    EXPECT_EQ(look.SetPressedOffset(1), tqc::TQBTN_OK);
    EXPECT_EQ(look.GetPressedOffset().y, 2);
    EXPECT_EQ(look.SetPressedOffset(2), tqc::TQBTN_INVALID_STYLE);
    EXPECT_EQ(look.GetPressedOffset().x, 0);
    EXPECT_EQ(look.GetPressedOffset().y, 2);
    look.SetDefaultColors();
    EXPECT_EQ(look.GetColor(tqc::TQBTN_BK_FOCUS), RGB(240, 240, 240));
    EXPECT_EQ(look.GetColor(tqc::TQBTN_FG_FOCUS), RGB(0, 0, 0));
}

TEST_F(ButtonLook, HotTracking)
{
    EXPECT_FALSE(look.OnMouseOver(true, true));  // the left button is held
    EXPECT_TRUE(look.OnMouseOver(false, false));  // tracks while inactive by default
    EXPECT_FALSE(look.OnMouseOver(false, true));  // already hot
    EXPECT_TRUE(look.LeaveHot());
    EXPECT_FALSE(look.LeaveHot());
    look.SetAlwaysTrack(false);
    EXPECT_FALSE(look.OnMouseOver(false, false));
    EXPECT_TRUE(look.OnMouseOver(false, true));
    look.LeaveHot();
    look.SetFlat(false);
    EXPECT_FALSE(look.OnMouseOver(false, true));  // only the flat look lights up
}

TEST_F(ButtonLook, ColoursAndBorders)
{
    const struct {
        bool flat, hot, selected, focused, checkBox, checked;
        COLORREF background, text;
        TQButtonBorder border;
        bool blackFrame, focusRect;
    } cases[] = {
        {true, false, false, false, false, false, RGB(3, 3, 3), RGB(4, 4, 4), TQButtonBorder::None, false, false},
        {true, true, false, false, false, false, RGB(1, 1, 1), RGB(2, 2, 2), TQButtonBorder::FlatRaised, false, false},
        {true, false, true, false, false, false, RGB(1, 1, 1), RGB(2, 2, 2), TQButtonBorder::FlatSunken, false, false},
        {true, false, false, true, false, false, RGB(5, 5, 5), RGB(4, 4, 4), TQButtonBorder::None, false, false},
        {false, false, false, true, false, false, RGB(5, 5, 5), RGB(4, 4, 4), TQButtonBorder::ClassicRaised, true, true},
        {false, false, true, false, false, false, RGB(1, 1, 1), RGB(2, 2, 2), TQButtonBorder::ShadowFrame, false, false},
        // A checked check box is drawn pressed, with the mouse elsewhere.
        {true, false, false, false, true, true, RGB(1, 1, 1), RGB(2, 2, 2), TQButtonBorder::FlatSunken, false, false},
    };
    for (const auto& c : cases) {
        look.SetFlat(c.flat);
        look.LeaveHot();
        if (c.hot)
            look.OnMouseOver(false, true);
        look.SetCheckBox(c.checkBox);
        look.SetChecked(c.checked);
        const auto plan = look.Plan(kItem, {c.selected, c.focused, false}, {0, 0}, false, true);
        EXPECT_EQ(plan.background, c.background);
        EXPECT_EQ(plan.text, c.text);
        EXPECT_EQ(plan.border, c.border);
        EXPECT_EQ(plan.blackFrame, c.blackFrame);
        EXPECT_EQ(plan.focusRect, c.focusRect);
    }
    look.SetFlat(true);
    look.SetDrawBorder(false);
    EXPECT_EQ(look.Plan(kItem, {true, false, false}, {0, 0}, false, true).border, TQButtonBorder::None);
    look.SetDrawFlatFocus(true);
    const auto focused = look.Plan(kItem, {false, true, false}, {0, 0}, false, true);
    EXPECT_TRUE(focused.focusRect);
    EXPECT_EQ(focused.focus, (CTQRect{3, 3, 97, 27}));
}

TEST_F(ButtonLook, IconsAndCaptions)
{
    // With a caption: the icon the margin from the left, centred vertically; the caption after it.
    auto plan = look.Plan(kItem, {}, kIcon, false, true);
    EXPECT_TRUE(plan.drawIcon);
    EXPECT_EQ(plan.icon, (CTQRect{3, 7, 19, 23}));
    EXPECT_EQ(plan.caption, (CTQRect{19, 0, 100, 30}));
    // Pressed: both move by the pressed offset.
    plan = look.Plan(kItem, {true, false, false}, kIcon, false, true);
    EXPECT_EQ(plan.icon, (CTQRect{4, 8, 20, 24}));
    EXPECT_EQ(plan.caption, (CTQRect{20, 1, 101, 31}));
    // No caption: centred.
    plan = look.Plan(kItem, {}, kIcon, false, false);
    EXPECT_EQ(plan.icon, (CTQRect{42, 7, 58, 23}));
    // The black frame of a non-flat default button shrinks the rectangle first.
    look.SetFlat(false);
    look.SetDefaultButton(true);
    plan = look.Plan(kItem, {}, kIcon, false, true);
    EXPECT_EQ(plan.rect, (CTQRect{1, 1, 99, 29}));
    EXPECT_EQ(plan.icon, (CTQRect{4, 7, 20, 23}));
    // Disabled captions are engraved.
    EXPECT_TRUE(look.Plan(kItem, {false, false, true}, kIcon, false, true).engravedCaption);
}

TEST_F(ButtonLook, WhichIconShows)
{
    // Not hot, not pressed: the out icon; hot or pressed: the in icon.
    EXPECT_TRUE(look.Plan(kItem, {}, kIcon, true, true).useOutIcon);
    EXPECT_FALSE(look.Plan(kItem, {true, false, false}, kIcon, true, true).useOutIcon);
    look.OnMouseOver(false, true);
    EXPECT_FALSE(look.Plan(kItem, {}, kIcon, true, true).useOutIcon);
    EXPECT_FALSE(look.Plan(kItem, {}, kIcon, false, true).useOutIcon);  // no out icon
    // A check box: checked shows the in icon even away from the mouse; unchecked the
    // out icon even when hot; neither moves.
    look.SetCheckBox(true);
    look.SetChecked(true);
    look.LeaveHot();
    auto plan = look.Plan(kItem, {}, kIcon, true, true);
    EXPECT_TRUE(plan.pressed);
    EXPECT_FALSE(plan.useOutIcon);
    EXPECT_EQ(plan.icon, (CTQRect{3, 7, 19, 23}));
    look.SetChecked(false);
    look.OnMouseOver(false, true);
    EXPECT_TRUE(look.Plan(kItem, {}, kIcon, true, true).useOutIcon);
}

}  // namespace button_look_test
