// The browse, font and accelerator edits and the key dialog driven by QTest.
#include "hosts/controls/browse_edit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontDialog>
#include <QPushButton>
#include <QToolTip>
#include <cstring>
#include <iostream>
#include <functional>
#include <vector>

#include "hosts/controls/model/numeric.h"
#include "hosts/controls/testing/modal.h"
#include "hosts/controls/testing/qt_testing.h"

namespace browse_edit_test {

using tqc::testing::OnModal;
using tqc::testing::TestWindow;

// A browse edit that counts its browse actions.
class CountingBrowseEdit : public CTQBrowseEdit {
 public:
    using CTQBrowseEdit::CTQBrowseEdit;
    int browsed = 0;

 protected:
    void OnBrowse() override { ++browsed; }
};

// What an edit told its parent, in order.
struct BrowseLog {
    explicit BrowseLog(CTQBrowseEdit& edit, LRESULT beginAnswer = 0)
    {
        QObject::connect(&edit, &CTQBrowseEdit::notify, [this, beginAnswer](const NMBROWSEEDIT& record, LRESULT* result) {
            codes.push_back(record.hdr.code);
            ids.push_back(record.hdr.idFrom);
            texts.push_back(record.text != nullptr ? record.text->GetString() : "(none)");
            if (record.hdr.code == BEN_BEGINBROWSE)
                *result = beginAnswer;
        });
    }
    std::vector<UINT> codes;
    std::vector<int> ids;
    std::vector<std::string> texts;
};

struct BrowseFixture : ::testing::Test {
    void Make(DWORD flags = 0)
    {
        edit = new CountingBrowseEdit(0, &window);
        ASSERT_TRUE(edit->Create(flags, QRect(10, 10, 200, 24), &window, 5));
        window.ShowAndWait();
        QTRY_VERIFY(window.isActiveWindow());  // a click gives the focus only in the active window
    }
    QPoint OnButton() const { return edit->GetButtonRect().center(); }
    TestWindow window;
    CountingBrowseEdit* edit = nullptr;
};

TEST_F(BrowseFixture, TheButtonSitsInsideTheFrameOnEitherSide)
{
    Make();
    const QRect button = edit->GetButtonRect();
    EXPECT_EQ(button.width(), button.height() * 8 / 10);
    EXPECT_EQ(button.right(), edit->width() - 1 - edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth));
    EXPECT_EQ(edit->SetButtonWidth(30), button.width());
    EXPECT_EQ(edit->GetButtonWidth(), 30);
    edit->SetFlags(tqc::kBrowseButtonLeft);
    EXPECT_LT(edit->GetButtonRect().left(), 5);
    EXPECT_EQ(edit->textMargins().left(), 30);
}

TEST_F(BrowseFixture, AClickOnTheButtonBrowsesBetweenTheNotifications)
{
    Make();
    BrowseLog log(*edit);
    QTest::mouseClick(edit, Qt::LeftButton, {}, OnButton());
    EXPECT_EQ(edit->browsed, 1);
    EXPECT_EQ(log.codes, (std::vector<UINT>{BEN_BEGINBROWSE, BEN_ENDBROWSE}));
    EXPECT_EQ(log.ids, (std::vector<int>{5, 5}));
    QTRY_VERIFY(edit->hasFocus());
}

TEST_F(BrowseFixture, PressingDraggingOffAndReleasingDoesNotBrowse)
{
    Make();
    QTest::mousePress(edit, Qt::LeftButton, {}, OnButton());
    EXPECT_EQ(edit->GetButtonState(), tqc::kBrowsePressed);
    QTest::mouseMove(edit, QPoint(5, 5));
    EXPECT_EQ(edit->GetButtonState(), tqc::kBrowseNormal);
    QTest::mouseMove(edit, OnButton());  // back on: pressed again
    EXPECT_EQ(edit->GetButtonState(), tqc::kBrowsePressed);
    QTest::mouseMove(edit, QPoint(5, 5));
    QTest::mouseRelease(edit, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(edit->browsed, 0);
    EXPECT_EQ(edit->GetButtonState(), tqc::kBrowseNormal);
}

TEST_F(BrowseFixture, AParentAnsweringTheBeginStopsTheBrowse)
{
    Make();
    BrowseLog log(*edit, 1);
    edit->Browse();
    EXPECT_EQ(edit->browsed, 0);
    EXPECT_EQ(log.codes, (std::vector<UINT>{BEN_BEGINBROWSE}));
}

TEST_F(BrowseFixture, CtrlWithTheFullStopBrowses)
{
    Make();
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Period, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Period, Qt::ControlModifier | Qt::KeypadModifier);
    QTest::keyClick(edit, Qt::Key_Period);
    EXPECT_EQ(edit->browsed, 2);
    EXPECT_EQ(edit->text(), ".");
}

TEST_F(BrowseFixture, AReadOnlyEditDrawsItsButtonDisabledAndIgnoresClicks)
{
    Make();
    edit->setReadOnly(true);
    QTest::mouseClick(edit, Qt::LeftButton, {}, OnButton());
    EXPECT_EQ(edit->browsed, 0);
    EXPECT_EQ(tqc::EffectiveButtonState(edit->GetButtonState(), true), tqc::kBrowseDisabled);
    // The disabled dots: highlight and shadow, no button-text colour.
    const QImage shot = edit->grab().toImage();
    bool textColour = false;
    const QRect button = edit->GetButtonRect();
    for (int y = button.top(); y <= button.bottom(); ++y)
        for (int x = button.left(); x <= button.right(); ++x)
            textColour = textColour || tqc::testing::PixelAt(shot, x, y) == tqc::GetSysColor(COLOR_BTNTEXT);
    EXPECT_FALSE(textColour);
}

TEST_F(BrowseFixture, TheButtonsToolTipIsTheDefaultTextUnlessSet)
{
    Make(tqc::kBrowseButtonTip);
    QHelpEvent help(QEvent::ToolTip, OnButton(), edit->mapToGlobal(OnButton()));
    QApplication::sendEvent(edit, &help);
    QTRY_VERIFY(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), "Browse...");
    edit->SetButtonToolTipText("Choose");
    QApplication::sendEvent(edit, &help);
    QTRY_COMPARE(QToolTip::text(), QString("Choose"));
    QToolTip::hideText();
}

TEST(FontEdit, ANewEditShowsTenPointArialAndReadsTypedTextBack)
{
    TestWindow window;
    CTQFontEdit edit(0, &window);
    // 10 points make a height of 13 pixels at 96 dpi, which read back as 9.75 points.
    EXPECT_EQ(edit.text(), QString("Arial; %1; ").arg(tqc::HeightToPoints(tqc::PointsToHeight(10))));
    edit.setText("Liberation Serif; 12; Bold; Italic; ");
    const LOGFONTA* font = edit.GetFont();
    EXPECT_STREQ(font->lfFaceName, "Liberation Serif");
    EXPECT_EQ(font->lfWeight, 700);
    EXPECT_EQ(font->lfItalic, 1);
    EXPECT_EQ(font->lfHeight, tqc::PointsToHeight(12));
    edit.setText("Arial; -3; ");
    LOGFONTA zero{};
    EXPECT_EQ(std::memcmp(edit.GetFont(), &zero, sizeof zero), 0);  // no conversion: all zero
}

TEST(FontEdit, TheDialogStartsFromTheStoredFontAndKeepsItsEffects)
{
    TestWindow window;
    CTQFontEdit edit(0, &window);
    edit.Create(0, QRect(10, 10, 240, 24), &window, 3);
    window.ShowAndWait();
    LOGFONTA stored = tqc::DefaultEditFont();
    stored.lfUnderline = 1;
    edit.SetFont(&stored);
    edit.setText("Courier; 30; ");  // typed, never read
    QFont started;
    QFont taken;
    bool scalableOnly = false;
    OnModal<QFontDialog>([&](QFontDialog& dialog) {
        started = dialog.currentFont();
        scalableOnly = dialog.testOption(QFontDialog::ScalableFonts) && dialog.testOption(QFontDialog::DontUseNativeDialog);
        QFont chosen("Liberation Sans");
        chosen.setPointSize(14);
        chosen.setBold(true);
        dialog.setCurrentFont(chosen);
        taken = dialog.currentFont();  // what the fonts of this machine allow
        dialog.accept();
    });
    edit.Browse();
    EXPECT_TRUE(scalableOnly);
    EXPECT_NEAR(started.pointSizeF(), 10, 0.5);
    const LOGFONTA* font = edit.GetFont();
    EXPECT_EQ(font->lfWeight, taken.weight() >= 700 ? 700 : 400);
    EXPECT_EQ(font->lfHeight, tqc::PointsToHeight(14));
    EXPECT_EQ(QString(font->lfFaceName), taken.family());
    // The dialog offers no effects: the stored underline stays.
    EXPECT_EQ(font->lfUnderline, 1);
    EXPECT_TRUE(edit.text().contains("Underlined"));
}

struct KeyCase {
    const char* name;
    int key;
    Qt::KeyboardModifiers modifiers;
    BYTE fVirt;
    WORD vk;
    const char* text;
};

class AccelKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(AccelKeys, MapOntoTheVirtualKeys)
{
    ACCEL accel{};
    ASSERT_TRUE(tqc::AccelFromKey(GetParam().key, GetParam().modifiers, accel));
    EXPECT_EQ(accel.fVirt, GetParam().fVirt);
    EXPECT_EQ(accel.key, GetParam().vk);
    EXPECT_STREQ(tqc::FormatAcceleratorText(accel), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Table, AccelKeys,
    ::testing::Values(
        KeyCase{"AltF4", Qt::Key_F4, Qt::AltModifier, FVIRTKEY | FALT, VK_F1 + 3, "Alt+F4"},
        KeyCase{"ShiftedSymbol", Qt::Key_Exclam, Qt::ShiftModifier, FVIRTKEY | FSHIFT, '1', "Shift+1"},
        KeyCase{"ShiftDigit", Qt::Key_1, Qt::ShiftModifier, FVIRTKEY | FSHIFT, '1', "Shift+1"},
        KeyCase{"CtrlShiftLetter", Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier,
                FVIRTKEY | FCONTROL | FSHIFT, 'S', "Ctrl+Shift+S"},
        KeyCase{"Escape", Qt::Key_Escape, Qt::NoModifier, FVIRTKEY, VK_ESCAPE, "Esc"},
        KeyCase{"KeypadDigit", Qt::Key_5, Qt::KeypadModifier, FVIRTKEY, VK_NUMPAD0 + 5, "NumPad 5"},
        KeyCase{"ShiftedMinus", Qt::Key_Underscore, Qt::ShiftModifier, FVIRTKEY | FSHIFT, VK_OEM_MINUS, "Shift+-"},
        KeyCase{"BackTab", Qt::Key_Backtab, Qt::ShiftModifier, FVIRTKEY | FSHIFT, VK_TAB, "Shift+Tab"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AccelKeys, ModifiersAloneAndUnknownKeysAreNoAccelerator)
{
    ACCEL accel{};
    for (int key : {int(Qt::Key_Shift), int(Qt::Key_Control), int(Qt::Key_Alt), int(Qt::Key_Meta),
                    int(Qt::Key_AltGr), int(Qt::Key_unknown), int(Qt::Key_Adiaeresis)})
        EXPECT_FALSE(tqc::AccelFromKey(key, Qt::NoModifier, accel)) << std::hex << key;
}

// The key dialog as its user meets it: the keys go to the dialog, not to its button.
struct KeyDialogCase {
    const char* name;
    std::function<void(QWidget*)> press;
    ACCEL expected;
};

class KeyDialog : public ::testing::TestWithParam<KeyDialogCase> {};

TEST_P(KeyDialog, CapturesTheKey)
{
    TestWindow window;
    CSetAccelDlg dialog(&window);
    window.ShowAndWait();
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    dialog.activateWindow();
    QTRY_VERIFY(QApplication::activeWindow() == &dialog);
    GetParam().press(&dialog);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.GetAccel().fVirt, GetParam().expected.fVirt);
    EXPECT_EQ(dialog.GetAccel().key, GetParam().expected.key);
}

void Through(QWidget* dialog, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    // Through the window, so that shortcut handling sees the key first.
    QTest::keyClick(dialog->windowHandle(), key, modifiers);
}

INSTANTIATE_TEST_SUITE_P(
    Table, KeyDialog,
    ::testing::Values(
        KeyDialogCase{"AltF4", [](QWidget* d) { Through(d, Qt::Key_F4, Qt::AltModifier); },
                      {FVIRTKEY | FALT, VK_F1 + 3, 0}},
        KeyDialogCase{"Escape", [](QWidget* d) { Through(d, Qt::Key_Escape, Qt::NoModifier); },
                      {FVIRTKEY, VK_ESCAPE, 0}},
        KeyDialogCase{"Enter", [](QWidget* d) { Through(d, Qt::Key_Return, Qt::NoModifier); },
                      {FVIRTKEY, VK_RETURN, 0}},
        KeyDialogCase{"AltLetter", [](QWidget* d) { Through(d, Qt::Key_C, Qt::AltModifier); },
                      {FVIRTKEY | FALT, 'C', 0}},
        KeyDialogCase{"ShiftOne", [](QWidget* d) { Through(d, Qt::Key_Exclam, Qt::ShiftModifier); },
                      {FVIRTKEY | FSHIFT, '1', 0}},
        KeyDialogCase{"Space", [](QWidget* d) { Through(d, Qt::Key_Space, Qt::NoModifier); },
                      {FVIRTKEY, VK_SPACE, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KeyDialog, ModifiersAloneDoNotEndItAndOnlyCancelCancels)
{
    TestWindow window;
    CSetAccelDlg dialog(&window);
    window.ShowAndWait();
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    for (Qt::Key key : {Qt::Key_Shift, Qt::Key_Control, Qt::Key_Alt})
        QTest::keyClick(dialog.windowHandle(), key);
    EXPECT_TRUE(dialog.isVisible());
    auto* cancel = dialog.findChild<QPushButton*>(QString::number(IDC_ACCEL_CANCEL));
    ASSERT_NE(cancel, nullptr);
    QTest::mouseClick(cancel, Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_FALSE(dialog.isVisible());
}

TEST(AccelEdit, TheDialogsKeyBecomesTheEditsAccelerator)
{
    TestWindow window;
    CTQAccelEdit edit(0, &window);
    edit.Create(0, QRect(10, 10, 200, 24), &window, 9);
    window.ShowAndWait();
    OnModal<CSetAccelDlg>([](CSetAccelDlg& dialog) {
        QTest::keyClick(dialog.windowHandle(), Qt::Key_Exclam, Qt::ShiftModifier | Qt::ControlModifier);
    });
    edit.Browse();
    EXPECT_EQ(edit.text(), "Ctrl+Shift+1");
    const TQACCELDATA* data = edit.GetAccel();
    EXPECT_EQ(data->valid, 1);
    // Read back from the text, in which a digit is a character key.
    EXPECT_EQ(data->accel.fVirt & (FCONTROL | FSHIFT | FALT), FCONTROL | FSHIFT);
    EXPECT_EQ(data->accel.key, '1');
    edit.setText("Ctrl+Nonsense+");
    EXPECT_EQ(edit.GetAccel()->valid, 0);
    EXPECT_EQ(edit.GetAccel()->accel.key, 0);
}

}  // namespace browse_edit_test
