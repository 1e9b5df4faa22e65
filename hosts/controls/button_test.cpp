#include "hosts/controls/button.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHelpEvent>
#include <QToolTip>

#include "hosts/controls/logic/resource_handle.h"
#include "hosts/controls/model/shared_strings.h"
#include "hosts/controls/testing/qt_testing.h"

namespace button_test {

using tqc::testing::PixelAt;

constexpr COLORREF kIn = RGB(200, 0, 0);
constexpr COLORREF kOut = RGB(0, 0, 200);
constexpr COLORREF kFocus = RGB(0, 150, 0);

QImage Icon(COLORREF colour)
{
    QImage icon(16, 16, QImage::Format_ARGB32);
    icon.fill(tqc::ToQColor(colour));
    return icon;
}

class Button : public ::testing::Test {
 protected:
    void SetUp() override
    {
        button = new CTQButton("Run", &window);
        button->setGeometry(20, 20, 100, 30);
        button->SetColour(tqc::TQBTN_BK_IN, kIn);
        button->SetColour(tqc::TQBTN_BK_OUT, kOut);
        button->SetColour(tqc::TQBTN_BK_FOCUS, kFocus);
        far = new QWidget(&window);
        far->setGeometry(200, 200, 50, 50);
        far->setFocusPolicy(Qt::StrongFocus);
        window.ShowAndWait();
        far->setFocus();
        tqc::testing::MoveTo(far, QPoint(10, 10));
    }
    // The background, sampled at the button's lower right.
    COLORREF Background() { return PixelAt(button->grab().toImage(), 95, 25); }

    tqc::testing::TestWindow window;
    CTQButton* button = nullptr;
    QWidget* far = nullptr;
};

TEST_F(Button, TwoQuickClicksToggleACheckBoxTwice)
{
    button->SetButtonStyle(BS_AUTOCHECKBOX);
    ASSERT_TRUE(button->isCheckable());
    int clicks = 0;
    std::vector<bool> states;
    QObject::connect(button, &QAbstractButton::clicked, [&] { ++clicks; });
    QObject::connect(button, &QAbstractButton::toggled, [&](bool on) { states.push_back(on); });
    QWindow* handle = window.windowHandle();
    QTest::mouseDClick(handle, Qt::LeftButton, {}, button->geometry().center());
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(states, (std::vector<bool>{true, false}));
    EXPECT_FALSE(button->GetCheck());
}

TEST_F(Button, ACheckedCheckBoxStaysPressedWithItsInIcon)
{
    button->SetButtonStyle(BS_AUTOCHECKBOX);
    ASSERT_EQ(button->SetIcon(Icon(RGB(255, 0, 255)), Icon(RGB(0, 255, 255))), 0);
    button->SetCheck(TRUE);
    QImage look = button->grab().toImage();
    EXPECT_EQ(PixelAt(look, 95, 25), kIn);                    // pressed with the mouse elsewhere
    EXPECT_EQ(PixelAt(look, 5, 15), RGB(255, 0, 255));        // the in icon, not moved
    button->SetCheck(FALSE);
    look = button->grab().toImage();
    EXPECT_EQ(PixelAt(look, 95, 25), kOut);
    EXPECT_EQ(PixelAt(look, 5, 15), RGB(0, 255, 255));        // the out icon
    // SetCheck does nothing to a push button.
    button->SetButtonStyle(BS_PUSHBUTTON);
    button->SetCheck(TRUE);
    EXPECT_FALSE(button->GetCheck());
}

TEST_F(Button, AFlatButtonLightsUpUnderTheMouse)
{
    EXPECT_FALSE(button->IsHot());
    EXPECT_EQ(Background(), kOut);
    tqc::testing::MoveTo(button, QPoint(50, 15));
    EXPECT_TRUE(button->IsHot());
    EXPECT_EQ(Background(), kIn);
    tqc::testing::MoveTo(far, QPoint(10, 10));
    EXPECT_FALSE(button->IsHot());
    EXPECT_EQ(Background(), kOut);
    // A classic button does not light up.
    button->SetFlat(FALSE);
    tqc::testing::MoveTo(button, QPoint(50, 15));
    EXPECT_FALSE(button->IsHot());
}

TEST_F(Button, FocusAndDisablingChangeTheLook)
{
    button->setFocus();
    EXPECT_EQ(Background(), kFocus);
    tqc::testing::MoveTo(button, QPoint(50, 15));
    EXPECT_TRUE(button->IsHot());
    button->setEnabled(false);
    EXPECT_FALSE(button->IsHot());  // disabling leaves the hot state
    // Disabled: the caption engraved, the icon embossed in the shadow and highlight colours.
    ASSERT_EQ(button->SetIcon(Icon(RGB(255, 0, 255))), 0);
    const QImage look = button->grab().toImage();
    EXPECT_EQ(PixelAt(look, 5, 10), tqc::GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(PixelAt(look, 19, 23), tqc::GetSysColor(COLOR_BTNHIGHLIGHT));
}

TEST_F(Button, ColoursAndOffsetsRefuseWhatTheyDoNotKnow)
{
    EXPECT_EQ(button->SetColour(6, RGB(1, 2, 3)), tqc::TQBTN_INVALID_INDEX);
    EXPECT_EQ(button->GetColour(tqc::TQBTN_BK_OUT), kOut);
    EXPECT_EQ(button->SetPressedOffset(2), tqc::TQBTN_INVALID_STYLE);
    EXPECT_EQ(button->SetPressedOffset(1), tqc::TQBTN_OK);
}

TEST_F(Button, IconsComeFromTheCurrentResourceModule)
{
    // The program has no icon 141; the shared module has.
    EXPECT_EQ(button->SetIcon(141, TQBTN_GREY_OUT_ICON), 1);
    {
        const CTQSetLocalResHandle shared(TQShared_GetModuleHINSTANCE());
        EXPECT_EQ(button->SetIcon(141, TQBTN_GREY_OUT_ICON), 0);
        EXPECT_EQ(button->SetIcon(141, 142), 0);
        EXPECT_EQ(button->SetIcon(141, 999), 1);  // an out icon that cannot be read drops both
    }
    const CTQSetLocalResHandle shared(TQShared_GetModuleHINSTANCE());
    ASSERT_EQ(button->SetIcon(141, TQBTN_GREY_OUT_ICON), 0);
    // Away from the mouse the grey copy shows: its colours are greys.
    const QImage look = button->grab().toImage();
    const QColor blue = look.pixelColor(8, 10);  // the blue line of icon 141
    EXPECT_EQ(blue.red(), blue.green());
    EXPECT_EQ(blue.green(), blue.blue());
    tqc::testing::MoveTo(button, QPoint(50, 15));
    const QColor hot = button->grab().toImage().pixelColor(8, 10);
    EXPECT_NE(hot.red(), hot.blue());
}

TEST_F(Button, TheToolTipShowsWhileActive)
{
    const auto askTip = [&] {
        QHelpEvent help(QEvent::ToolTip, QPoint(10, 10), button->mapToGlobal(QPoint(10, 10)));
        QApplication::sendEvent(button, &help);
    };
    button->SetTooltipText("Runs the patch", FALSE);
    askTip();
    EXPECT_FALSE(QToolTip::isVisible());
    button->ActivateTooltip(TRUE);
    askTip();
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), "Runs the patch");
    QToolTip::hideText();
    // A string of the current resource module; an empty one changes nothing.
    const CTQSetLocalResHandle shared(TQShared_GetModuleHINSTANCE());
    button->SetTooltipText(6007u);
    askTip();
    CTQString browse;
    tqc::LoadSharedString(browse, 6007);
    EXPECT_EQ(QToolTip::text(), tqc::ToQString(browse));
    QToolTip::hideText();
}

TEST_F(Button, ANewPaletteBringsTheDefaultColoursBack)
{
    const QPalette saved = QGuiApplication::palette();
    QPalette palette = saved;
    palette.setColor(QPalette::Button, QColor(11, 22, 33));
    QApplication::setPalette(palette);
    EXPECT_EQ(button->GetColour(tqc::TQBTN_BK_OUT), RGB(11, 22, 33));
    EXPECT_EQ(Background(), RGB(11, 22, 33));
    QApplication::setPalette(saved);
}

}  // namespace button_test
