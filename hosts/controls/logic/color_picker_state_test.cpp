#include "hosts/controls/logic/color_picker_state.h"

#include <gtest/gtest.h>

#include "hosts/controls/testing/rect_matchers.h"

#include "hosts/controls/model/shared_strings.h"

namespace color_picker_state_test {

using tqc::CTQColorPickerState;
using tqc::PickerNotification;
using Told = std::vector<PickerNotification>;

CTQString Shared(unsigned id)
{
    CTQString text;
    tqc::LoadSharedString(text, id);
    return text;
}

TEST(ColorPickerState, DefaultValues)
{
    tqc::SetSysColor(COLOR_APPWORKSPACE, RGB(171, 171, 171));
    CTQColorPickerState picker;
    EXPECT_TRUE(picker.IsDefault());
    EXPECT_EQ(picker.GetColor(), RGB(171, 171, 171) | TQ_COLOR_REPLACE_FLAG);
    picker.SetColor(RGB(1, 2, 3));
    EXPECT_EQ(picker.GetColor(), RGB(1, 2, 3));
    // Any value with the replace flag means default again, 0xFFFFFFFF among them.
    for (COLORREF value : {CLR_DEFAULT, 0x04112233u, 0xFFFFFFFFu}) {
        picker.SetColor(RGB(1, 2, 3));
        picker.SetColor(value);
        EXPECT_TRUE(picker.IsDefault()) << std::hex << value;
    }
    picker.SetDefaultColor(RGB(9, 8, 7));
    EXPECT_EQ(picker.GetColor(), RGB(9, 8, 7) | TQ_COLOR_REPLACE_FLAG);
}

TEST(ColorPickerState, ValueTexts)
{
    EXPECT_STREQ(tqc::ColorValueText(CLR_DEFAULT, false), Shared(5051));
    EXPECT_STREQ(tqc::ColorValueText(RGB(255, 0, 0), false), Shared(5016));
    CTQString named;
    named.Format("%s (R:255 G:0 B:0)", Shared(5016).GetString());
    EXPECT_STREQ(tqc::ColorValueText(RGB(255, 0, 0), true), named);
    EXPECT_STREQ(tqc::ColorValueText(RGB(1, 2, 3), false), "R:1 G:2 B:3");
    EXPECT_STREQ(tqc::ColorValueText(RGB(1, 2, 3), true), "R:1 G:2 B:3");

    CTQColorPickerState picker;
    picker.SetColor(RGB(255, 0, 0));
    EXPECT_STREQ(picker.ValueText(), Shared(5016));
}

// A system colour's text is the text of the colour the table gives its index,
// for every index, where its index was read as red ("R:8 G:0 B:0").
TEST(ColorPickerState, ASystemColoursTextIsTheTextOfItsColour)
{
    const COLORREF kept = tqc::GetSysColor(COLOR_WINDOWTEXT);
    tqc::SetSysColor(COLOR_WINDOWTEXT, RGB(1, 2, 3));
    EXPECT_STREQ(tqc::ColorValueText(OLE_SYSTEM_COLOR_FLAG | COLOR_WINDOWTEXT, true), "R:1 G:2 B:3");
    tqc::SetSysColor(COLOR_WINDOWTEXT, kept);
    for (std::int32_t index = 0; index < kSystemColorCount; ++index)
        for (bool values : {false, true}) {
            SCOPED_TRACE(index);
            const COLORREF system = OLE_SYSTEM_COLOR_FLAG | static_cast<COLORREF>(index);
            EXPECT_STREQ(tqc::ColorValueText(system, values), tqc::ColorValueText(tqc::GetSysColor(index), values));
            CTQColorPickerState picker;
            picker.SetShowValuesWithNames(values);
            picker.SetColor(system);
            EXPECT_STREQ(picker.ValueText(), tqc::ColorValueText(tqc::GetSysColor(index), values));
        }
}

TEST(ColorPickerState, WhatThePickerTellsItsParent)
{
    CTQColorPickerState picker;
    picker.SetColor(RGB(1, 2, 3));
    picker.SetDropped(true);
    // Highlight changes pass on without changing the colour.
    EXPECT_EQ(picker.OnPopupNotification(TQCPN_SELCHANGE, RGB(255, 0, 0)), (Told{{TQCPN_SELCHANGE, RGB(255, 0, 0)}}));
    EXPECT_EQ(picker.GetValue(), RGB(1, 2, 3));
    // A choice of another colour: OK, close-up and the change.
    EXPECT_EQ(picker.OnPopupNotification(TQCPN_SELENDOK, RGB(255, 0, 0)),
              (Told{{TQCPN_SELENDOK, RGB(255, 0, 0)}, {TQCPN_CLOSEUP, RGB(255, 0, 0)}, {TQCPN_SELCHANGE, RGB(255, 0, 0)}}));
    EXPECT_FALSE(picker.IsDropped());
    // The same colour again: no change.
    EXPECT_EQ(picker.OnPopupNotification(TQCPN_SELENDOK, RGB(255, 0, 0)),
              (Told{{TQCPN_SELENDOK, RGB(255, 0, 0)}, {TQCPN_CLOSEUP, RGB(255, 0, 0)}}));
    // A release over no entry carries 0xFFFFFFFF: stored as the default value.
    EXPECT_EQ(picker.OnPopupNotification(TQCPN_SELENDOK, 0xFFFFFFFFu),
              (Told{{TQCPN_SELENDOK, 0xFFFFFFFFu}, {TQCPN_CLOSEUP, 0xFFFFFFFFu}, {TQCPN_SELCHANGE, CLR_DEFAULT}}));
    EXPECT_TRUE(picker.IsDefault());
    // The popup's own close-up and drop-down are not passed on.
    EXPECT_TRUE(picker.OnPopupNotification(TQCPN_CLOSEUP, 0).empty());
    EXPECT_TRUE(picker.OnPopupNotification(TQCPN_DROPDOWN, 0).empty());
}

TEST(ColorPickerState, TrackingTakesHighlightsAndACancelPutsTheColourBack)
{
    CTQColorPickerState picker;
    picker.SetColor(RGB(1, 2, 3));
    picker.SetTrackSelection(true);
    picker.SetDropped(true);
    picker.OnPopupNotification(TQCPN_SELCHANGE, RGB(255, 0, 0));
    EXPECT_EQ(picker.GetValue(), RGB(255, 0, 0));
    picker.OnPopupNotification(TQCPN_SELCHANGE, RGB(0, 0, 255));
    EXPECT_EQ(picker.GetValue(), RGB(0, 0, 255));
    EXPECT_EQ(picker.OnPopupNotification(TQCPN_SELENDCANCEL, RGB(1, 2, 3)),
              (Told{{TQCPN_SELENDCANCEL, RGB(1, 2, 3)}, {TQCPN_CLOSEUP, RGB(1, 2, 3)}}));
    EXPECT_EQ(picker.GetValue(), RGB(1, 2, 3));
    EXPECT_FALSE(picker.IsDropped());
}

TEST(ColorPickerGeometry, Looks)
{
    const auto push = tqc::LayoutColorPicker({0, 0, 60, 22}, false, false, 2);
    EXPECT_TRUE(push.content == (CTQRect{3, 3, 57, 19}));
    EXPECT_TRUE(push.arrow == (CTQRect{50, 10, 54, 12}));
    EXPECT_EQ(push.separator, 46);
    EXPECT_TRUE(push.colorBox == (CTQRect{4, 4, 43, 18}));
    const auto pushed = tqc::LayoutColorPicker({0, 0, 60, 22}, false, true, 2);
    EXPECT_TRUE(pushed.colorBox == (CTQRect{5, 5, 44, 19}));

    const auto combo = tqc::LayoutColorPicker({0, 0, 120, 22}, true, false, 2);
    EXPECT_TRUE(combo.dropButton == (CTQRect{100, 2, 118, 20}));
    EXPECT_TRUE(combo.content == (CTQRect{2, 2, 100, 20}));
    EXPECT_TRUE(combo.colorBox == (CTQRect{4, 4, 18, 18}));
    EXPECT_TRUE(combo.text == (CTQRect{22, 2, 98, 20}));

    const auto value = tqc::LayoutColorValue({10, 0, 110, 20}, true, 2);
    EXPECT_TRUE(value.colorBox == (CTQRect{12, 2, 28, 18}));
    EXPECT_TRUE(value.text == (CTQRect{30, 2, 108, 18}));
    EXPECT_TRUE(tqc::LayoutColorValue({10, 0, 110, 20}, false, 2).colorBox == (CTQRect{12, 2, 108, 18}));
}

}  // namespace color_picker_state_test
