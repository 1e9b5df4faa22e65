// The look of the platform's dialog controls: a dialog's face and its push
// buttons, black text while enabled and grey while disabled, and text extents
// in the stock font.
#include <gtest/gtest.h>

#include "common/threads/platform/win32_api.h"
#include "common/windows/dialog_controls.h"
#include "common/windows/testing/dialog_picture.h"

namespace tqc::windows {
namespace {

using testing::DarkestIn;
using testing::DialogPicture;

TEST(DialogControls, TextExtentsInTheStockFontGrowWithTheText)
{
    const SizeI apply = TextExtent("Apply", DefaultGuiFont());
    const SizeI longer = TextExtent("Apply changes", DefaultGuiFont());
    EXPECT_GT(apply.width, 15);
    EXPECT_GT(longer.width, apply.width);
    // One line of an 11-pixel em.
    EXPECT_GE(apply.height, 11);
    EXPECT_LE(apply.height, 18);
    EXPECT_EQ(longer.height, apply.height);
    EXPECT_EQ(TextExtent("", DefaultGuiFont()).width, 0);
}

TEST(DialogControls, ADialogShowsItsVisibleButtonsGreyWhileDisabled)
{
    HWND dialog = QevCreateWindow(nullptr, nullptr, nullptr);
    ASSERT_TRUE(SetWindowPos(dialog, nullptr, 30, 40, 200, 60, SWP_NOZORDER));
    const RECT on{10, 20, 80, 45}, off{110, 20, 180, 45}, hidden{0, 48, 200, 60};
    HWND enabled = CreateWindowExQ(0, "BUTTON", "Apply", WS_CHILD | WS_VISIBLE, on.left, on.top, on.right - on.left,
                                   on.bottom - on.top, dialog, 1);
    HWND disabled = CreateWindowExQ(0, "BUTTON", "Apply", WS_CHILD | WS_VISIBLE | WS_DISABLED, off.left, off.top,
                                    off.right - off.left, off.bottom - off.top, dialog, 2);
    HWND invisible = CreateWindowExQ(0, "BUTTON", "Hidden", WS_CHILD, hidden.left, hidden.top, 200, 12, dialog, 3);
    ASSERT_TRUE(enabled && disabled && invisible);
    SendMessage(enabled, WM_SETFONT, FontParam(DefaultGuiFont()), TRUE);

    const tqc::draw::CTQBitmap picture = DialogPicture(dialog, "dialog_controls.png");
    ASSERT_EQ(picture.width(), 200);
    ASSERT_EQ(picture.height(), 60);
    EXPECT_EQ(picture.pixel(2, 2), kDialogFace);
    EXPECT_EQ(DarkestIn(picture, hidden), kDialogFace.r);
    // The frames, and the faces around the text.
    EXPECT_EQ(picture.pixel(on.left, on.top), kButtonFrame);
    EXPECT_EQ(picture.pixel(off.left, off.bottom - 1), kDisabledButtonFrame);
    EXPECT_EQ(picture.pixel(on.left + 2, on.top + 2), kButtonFace);
    EXPECT_EQ(picture.pixel(off.left + 2, off.top + 2), kDisabledButtonFace);
    const RECT onText{on.left + 2, on.top + 2, on.right - 2, on.bottom - 2};
    const RECT offText{off.left + 2, off.top + 2, off.right - 2, off.bottom - 2};
    EXPECT_LT(DarkestIn(picture, onText), 60);
    EXPECT_GE(DarkestIn(picture, offText), kDisabledButtonText.r);
    EXPECT_LT(DarkestIn(picture, offText), kDisabledButtonFace.r - 40);

    EnableWindow(disabled, TRUE);
    EXPECT_LT(DarkestIn(DialogPicture(dialog, "dialog_controls_enabled.png"), offText), 60);
    DestroyWindow(dialog);
}

// A label shows its text on the dialog's face, from its place's left edge,
// with no frame; a hidden one shows nothing.
TEST(DialogControls, ADialogShowsItsVisibleLabelsTextsAtTheirLeft)
{
    HWND dialog = QevCreateWindow(nullptr, nullptr, nullptr);
    ASSERT_TRUE(SetWindowPos(dialog, nullptr, 0, 0, 200, 60, SWP_NOZORDER));
    const RECT place{10, 10, 150, 30}, hidden{10, 35, 150, 55};
    HWND label = CreateWindowExQ(0, "STATIC", "Threshold", WS_CHILD | WS_VISIBLE, place.left, place.top,
                                 place.right - place.left, place.bottom - place.top, dialog, 10);
    HWND unseen = CreateWindowExQ(0, "STATIC", "Hidden", WS_CHILD, hidden.left, hidden.top, 140, 20, dialog, 11);
    ASSERT_TRUE(label && unseen);
    const tqc::draw::CTQBitmap picture = DialogPicture(dialog, "dialog_labels.png");
    EXPECT_EQ(picture.pixel(place.left, place.top), kDialogFace);
    EXPECT_LT(DarkestIn(picture, {place.left, place.top, place.left + 40, place.bottom}), 60);
    EXPECT_EQ(DarkestIn(picture, {place.left + 90, place.top, place.right, place.bottom}), kDialogFace.r);
    EXPECT_EQ(DarkestIn(picture, hidden), kDialogFace.r);
    DestroyWindow(dialog);
}

}  // namespace
}  // namespace tqc::windows
