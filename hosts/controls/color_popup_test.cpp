// QTest scripts on the colour picker and its popup: the keyboard and the mouse of
// a user, through the window system.
#include "hosts/controls/color_popup.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QColorDialog>
#include <QScreen>

#include "hosts/controls/color_picker.h"
#include "hosts/controls/model/shared_strings.h"
#include "hosts/controls/testing/qt_testing.h"

namespace color_popup_test {

using tqc::testing::ClickAt;
using tqc::testing::MoveTo;
using tqc::testing::NotificationLog;
using tqc::testing::Told;
using Colors = std::vector<unsigned>;

constexpr int kId = 1042;
constexpr unsigned kWhite = RGB(255, 255, 255);

class ColorPopup : public ::testing::Test {
 protected:
    void SetUp() override
    {
        picker = new CTQColorPickerXP(&window);
        picker->setGeometry(20, 20, 60, 24);
        picker->SetControlId(kId);
        picker->SetColor(RGB(255, 0, 0));  // palette colour 16
        log = std::make_unique<NotificationLog>(*picker);
        window.ShowAndWait();
    }
    // Opens the popup with a click on the picker, as a user does.
    QWidget* Open()
    {
        ClickAt(picker, picker->rect().center());
        QWidget* popup = picker->GetPopup().GetWindow();
        EXPECT_NE(popup, nullptr);
        if (popup) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(popup));
        }
        return popup;
    }
    void Key(QWidget* popup, Qt::Key key) { QTest::keyClick(popup, key); }
    QPoint CellCentre(int index) const
    {
        return tqc::ToQRect(picker->GetPopup().GetLayout().EntryRect(index)).center();
    }
    // The popup window is gone once the events have run.
    void ExpectClosed()
    {
        EXPECT_FALSE(picker->GetPopup().IsOpen());
        EXPECT_FALSE(picker->IsDropped());
    }

    tqc::testing::TestWindow window;
    CTQColorPickerXP* picker = nullptr;
    std::unique_ptr<NotificationLog> log;
};

TEST_F(ColorPopup, ClickingThePickerDropsThePopupDownUnderIt)
{
    QWidget* popup = Open();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(picker->IsDropped());
    EXPECT_EQ(log->told, (std::vector<Told>{{TQCPN_DROPDOWN, RGB(255, 0, 0), kId}}));
    EXPECT_EQ(popup->geometry().topLeft(), picker->mapToGlobal(QPoint(0, picker->height())));
    EXPECT_EQ(picker->GetPopup().GetSelection().GetPickedIndex(), 16);
    Key(popup, Qt::Key_Escape);
}

TEST_F(ColorPopup, ArrowKeysMoveOverThePalette)
{
    QWidget* popup = Open();
    ASSERT_NE(popup, nullptr);
    // From no entry: Right to the default entry, then along the first row and into the second.
    for (int i = 0; i < 9; ++i)
        Key(popup, Qt::Key_Right);
    Key(popup, Qt::Key_Down);   // 7 -> 15
    Key(popup, Qt::Key_Left);   // 14
    Key(popup, Qt::Key_Up);     // 6
    Key(popup, Qt::Key_Up);     // the default entry
    Key(popup, Qt::Key_Left);   // the more-colours entry
    Key(popup, Qt::Key_Left);   // 39
    Key(popup, Qt::Key_Right);  // beyond the last: more colours
    Key(popup, Qt::Key_Right);  // the default entry
    Key(popup, Qt::Key_Down);   // 0
    Key(popup, Qt::Key_Down);   // 8
    const auto& palette = tqc::PaletteColors();
    const unsigned initial = RGB(255, 0, 0);
    EXPECT_EQ(log->Colors(TQCPN_SELCHANGE),
              (Colors{CLR_DEFAULT, palette[0].color, palette[1].color, palette[2].color, palette[3].color,
                      palette[4].color, palette[5].color, palette[6].color, palette[7].color, palette[15].color,
                      palette[14].color, palette[6].color, CLR_DEFAULT, initial, palette[39].color, initial,
                      CLR_DEFAULT, palette[0].color, palette[8].color}));
    EXPECT_EQ(picker->GetValue(), initial);  // no tracking: the colour waits for the choice
    log->told.clear();
    Key(popup, Qt::Key_Return);
    EXPECT_EQ(log->told, (std::vector<Told>{{TQCPN_SELENDOK, palette[8].color, kId},
                                            {TQCPN_CLOSEUP, palette[8].color, kId},
                                            {TQCPN_SELCHANGE, palette[8].color, kId}}));
    EXPECT_EQ(picker->GetValue(), palette[8].color);
    ExpectClosed();
}

TEST_F(ColorPopup, EscapeEndsAsACancelWithTheColourAtOpening)
{
    picker->SetTrackSelection(TRUE);
    QWidget* popup = Open();
    ASSERT_NE(popup, nullptr);
    Key(popup, Qt::Key_Right);
    Key(popup, Qt::Key_Right);
    Key(popup, Qt::Key_Right);
    EXPECT_EQ(picker->GetValue(), tqc::PaletteColors()[1].color);  // tracked
    log->told.clear();
    Key(popup, Qt::Key_Escape);
    EXPECT_EQ(log->told, (std::vector<Told>{{TQCPN_SELENDCANCEL, RGB(255, 0, 0), kId}, {TQCPN_CLOSEUP, RGB(255, 0, 0), kId}}));
    EXPECT_EQ(picker->GetValue(), RGB(255, 0, 0));
    ExpectClosed();
}

TEST_F(ColorPopup, AClickOutsideThePopupCancels)
{
    for (const Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton}) {
        QWidget* popup = Open();
        ASSERT_NE(popup, nullptr);
        Key(popup, Qt::Key_Down);
        log->told.clear();
        ClickAt(popup, QPoint(popup->width() + 30, popup->height() + 30), button);
        EXPECT_EQ(log->Colors(TQCPN_SELENDCANCEL), Colors{RGB(255, 0, 0)}) << button;
        EXPECT_EQ(log->Colors(TQCPN_CLOSEUP), Colors{RGB(255, 0, 0)}) << button;
        EXPECT_TRUE(log->Colors(TQCPN_SELENDOK).empty());
        ExpectClosed();
        QApplication::processEvents();
    }
}

TEST_F(ColorPopup, ClickingAColourChoosesIt)
{
    QWidget* popup = Open();
    ASSERT_NE(popup, nullptr);
    ClickAt(popup, CellCentre(13));
    EXPECT_EQ(log->Colors(TQCPN_SELENDOK), Colors{RGB(0, 0, 255)});
    EXPECT_EQ(picker->GetValue(), RGB(0, 0, 255));
    ExpectClosed();
}

TEST_F(ColorPopup, ReleasingOverTheBorderChoosesTheDefaultValue)
{
    QWidget* popup = Open();
    ASSERT_NE(popup, nullptr);
    // Over a colour, then over the border, where the button goes up.
    MoveTo(popup, CellCentre(5));
    ClickAt(popup, QPoint(1, 1));  // (0, 0) would stand for the middle in QTest
    EXPECT_EQ(log->Colors(TQCPN_SELENDOK), Colors{0xFFFFFFFFu});
    EXPECT_TRUE(picker->GetValue() == CLR_DEFAULT);
}

TEST_F(ColorPopup, TheDefaultEntry)
{
    picker->SetColor(CLR_DEFAULT);
    QWidget* popup = Open();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(picker->GetPopup().GetSelection().GetPickedIndex(), tqc::TQCP_DEFAULT_ENTRY);
    picker->SetColor(RGB(1, 2, 3));
    ClickAt(popup, tqc::ToQRect(picker->GetPopup().GetLayout().GetDefaultRect()).center());
    EXPECT_EQ(log->Colors(TQCPN_SELENDOK), Colors{CLR_DEFAULT});
    EXPECT_EQ(picker->GetValue(), CLR_DEFAULT);
    // Hidden, the default value is marked nowhere but on the more-colours entry.
    picker->ShowDefaultEntry(FALSE);
    popup = Open();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(picker->GetPopup().GetSelection().GetPickedIndex(), tqc::TQCP_MORE_COLORS);
    Key(popup, Qt::Key_Escape);
}

TEST_F(ColorPopup, TabAndSpaceChooseTheHighlightedColour)
{
    for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Space}) {
        QWidget* popup = Open();
        ASSERT_NE(popup, nullptr);
        Key(popup, Qt::Key_Right);
        Key(popup, Qt::Key_Right);  // colour 0
        Key(popup, key);
        EXPECT_EQ(picker->GetValue(), RGB(0, 0, 0)) << key;
        ExpectClosed();
        picker->SetColor(RGB(255, 0, 0));
    }
}

TEST_F(ColorPopup, MouseMovesHighlightAndTrackingTakesThem)
{
    picker->SetTrackSelection(TRUE);
    QWidget* popup = Open();
    ASSERT_NE(popup, nullptr);
    MoveTo(popup, CellCentre(26));
    EXPECT_EQ(picker->GetValue(), RGB(255, 255, 0));
    MoveTo(popup, CellCentre(27));
    EXPECT_EQ(picker->GetValue(), RGB(0, 255, 0));
    EXPECT_EQ(log->Colors(TQCPN_SELCHANGE), (Colors{RGB(255, 255, 0), RGB(0, 255, 0)}));
    Key(popup, Qt::Key_Escape);
    EXPECT_EQ(picker->GetValue(), RGB(255, 0, 0));
}

TEST_F(ColorPopup, DeactivatingTheApplicationCancels)
{
    QWidget* popup = Open();
    ASSERT_NE(popup, nullptr);
    QApplicationStateChangeEvent inactive(Qt::ApplicationInactive);
    QCoreApplication::sendEvent(qApp, &inactive);
    EXPECT_EQ(log->Colors(TQCPN_SELENDCANCEL), Colors{RGB(255, 0, 0)});
    ExpectClosed();
}

TEST_F(ColorPopup, ToolTipsNameTheColours)
{
    QWidget* popup = Open();
    ASSERT_NE(popup, nullptr);
    CTQString red;
    tqc::LoadSharedString(red, 5016);
    QRect area;
    EXPECT_EQ(picker->GetPopup().ToolTipAt(CellCentre(16), area), tqc::ToQString(red));
    EXPECT_EQ(area, tqc::ToQRect(picker->GetPopup().GetLayout().EntryRect(16)));
    EXPECT_TRUE(picker->GetPopup().ToolTipAt(QPoint(0, 0), area).isEmpty());
    Key(popup, Qt::Key_Escape);
}

TEST_F(ColorPopup, ThePopupStaysInsideTheWorkArea)
{
    const QRect work = window.screen()->availableGeometry();
    window.move(work.right() - window.width() + 1, work.bottom() - window.height() + 1);
    QApplication::processEvents();
    picker->move(window.width() - picker->width(), window.height() - picker->height());
    QWidget* popup = Open();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(work.contains(popup->geometry())) << popup->geometry().x() << "," << popup->geometry().y();
    Key(popup, Qt::Key_Escape);
}

TEST_F(ColorPopup, AParentMayDeleteThePickerWhenItIsTold)
{
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        auto* doomed = new CTQColorPickerXP(&window);
        doomed->setGeometry(100, 20, 60, 24);
        std::vector<unsigned> told;
        QObject::connect(doomed, &CTQColorPickerXP::notification, [&](unsigned code, unsigned, int) {
            told.push_back(code);
            if (code == TQCPN_SELENDOK || code == TQCPN_SELENDCANCEL)
                delete doomed;
        });
        doomed->show();
        ClickAt(doomed, doomed->rect().center());
        QPointer<QWidget> popup = doomed->GetPopup().GetWindow();
        ASSERT_FALSE(popup.isNull());
        QTest::keyClick(popup, Qt::Key_Right);
        QTest::keyClick(popup, key);
        EXPECT_EQ(told.back(), key == Qt::Key_Return ? unsigned{TQCPN_SELENDOK} : unsigned{TQCPN_SELENDCANCEL});
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(popup.isNull());
    }
}

// "More colours" runs the colour dialog with the popup's own 16 custom colours,
// whatever other dialogs of the application left in the dialog's shared ones.
TEST_F(ColorPopup, MoreColoursKeepsThePopupsCustomColours)
{
    for (int i = 0; i < 16; ++i)
        QColorDialog::setCustomColor(i, QColor(9, 9, 9));  // another dialog's choices
    QWidget* popup = Open();
    ASSERT_NE(popup, nullptr);
    std::vector<unsigned> seen;
    tqc::testing::OnColorDialog([&](QColorDialog& dialog) {
        for (int i = 0; i < 16; ++i)
            seen.push_back(tqc::ToColorRef(QColorDialog::customColor(i)));
        QColorDialog::setCustomColor(3, QColor(10, 20, 30));  // the user adds a custom colour
        dialog.setCurrentColor(QColor(10, 20, 30));
        dialog.accept();
    });
    ClickAt(popup, tqc::ToQRect(picker->GetPopup().GetLayout().GetMoreColorsRect()).center());
    EXPECT_EQ(seen, Colors(16, kWhite));
    EXPECT_EQ(log->Colors(TQCPN_SELENDOK), Colors{RGB(10, 20, 30)});
    EXPECT_EQ(picker->GetValue(), RGB(10, 20, 30));
    ExpectClosed();
    // The other dialogs' colours are back.
    EXPECT_EQ(QColorDialog::customColor(3), QColor(9, 9, 9));

    // The next opening shows the colour the user added.
    popup = Open();
    ASSERT_NE(popup, nullptr);
    seen.clear();
    tqc::testing::OnColorDialog([&](QColorDialog& dialog) {
        for (int i = 0; i < 16; ++i)
            seen.push_back(tqc::ToColorRef(QColorDialog::customColor(i)));
        dialog.reject();
    });
    Key(popup, Qt::Key_Up);  // no entry to the more-colours entry
    log->told.clear();
    Key(popup, Qt::Key_Return);
    Colors expected(16, kWhite);
    expected[3] = RGB(10, 20, 30);
    EXPECT_EQ(seen, expected);
    // The dialog's Cancel cancels the choice.
    EXPECT_EQ(log->told, (std::vector<Told>{{TQCPN_SELENDCANCEL, RGB(10, 20, 30), kId}, {TQCPN_CLOSEUP, RGB(10, 20, 30), kId}}));
    EXPECT_EQ(picker->GetValue(), RGB(10, 20, 30));
    ExpectClosed();
}

}  // namespace color_popup_test
