#include "hosts/controls/color_picker.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QPainter>

#include "common/base/exceptions.h"

#include "hosts/controls/model/shared_strings.h"
#include "hosts/controls/testing/qt_testing.h"

namespace color_picker_test {

using tqc::testing::NotificationLog;
using tqc::testing::PixelAt;
using tqc::testing::Told;

// A parent that records the keys it is given.
class KeyRecorder : public tqc::testing::TestWindow {
 public:
    std::vector<int> keys;

 protected:
    void keyPressEvent(QKeyEvent* event) override { keys.push_back(event->key()); }
};

TEST(ColorPicker, DownAndF4DropThePopupDown)
{
    tqc::testing::TestWindow window;
    auto* picker = new CTQColorPickerXP(&window);
    picker->setGeometry(10, 10, 60, 24);
    window.ShowAndWait();
    picker->setFocus();
    for (const Qt::Key key : {Qt::Key_Down, Qt::Key_F4}) {
        QTest::keyClick(picker, key);
        ASSERT_TRUE(picker->GetPopup().IsOpen()) << key;
        QTest::keyClick(picker->GetPopup().GetWindow(), Qt::Key_Escape);
        EXPECT_FALSE(picker->GetPopup().IsOpen());
    }
    QTest::keyClick(picker, Qt::Key_Up);
    EXPECT_FALSE(picker->GetPopup().IsOpen());
}

TEST(ColorPicker, TheDefaultValueShowsTheDefaultColour)
{
    tqc::testing::TestWindow window;
    auto* picker = new CTQColorPickerXP(&window);
    picker->setGeometry(10, 10, 60, 24);
    picker->SetDefaultColor(RGB(12, 34, 56));
    window.ShowAndWait();
    EXPECT_EQ(picker->GetColor(), RGB(12, 34, 56) | TQ_COLOR_REPLACE_FLAG);
    const QImage look = picker->grab().toImage();
    EXPECT_EQ(PixelAt(look, 15, 12), RGB(12, 34, 56));
    picker->SetColor(RGB(200, 100, 0));
    EXPECT_EQ(PixelAt(picker->grab().toImage(), 15, 12), RGB(200, 100, 0));
    // Disabled: no colour box.
    picker->setEnabled(false);
    EXPECT_NE(PixelAt(picker->grab().toImage(), 15, 12), RGB(200, 100, 0));
}

TEST(ColorPicker, TheComboLookNamesTheColour)
{
    tqc::testing::TestWindow window;
    auto* picker = new CTQColorPickerXP(&window);
    picker->setGeometry(10, 10, 160, 40);
    picker->SetComboLook(TRUE);
    EXPECT_EQ(picker->height(), QFontMetrics(picker->font()).height() + 8);
    picker->SetColor(RGB(255, 0, 0));
    window.ShowAndWait();
    // The box at the left in the colour, then the name of string 5016.
    const QImage look = picker->grab().toImage();
    EXPECT_EQ(PixelAt(look, 8, picker->height() / 2), RGB(255, 0, 0));
    CTQString red;
    tqc::LoadSharedString(red, 5016);
    EXPECT_STREQ(tqc::ColorValueText(picker->GetValue(), false), red);
}

TEST(ColorPicker, DrawValuePaintsAnotherControlsCell)
{
    tqc::testing::TestWindow window;
    auto* picker = new CTQColorPickerXP(&window);
    picker->SetComboLook(TRUE);
    picker->SetColor(RGB(0, 0, 255));
    QImage cell(120, 20, QImage::Format_ARGB32_Premultiplied);
    cell.fill(Qt::black);
    QPainter painter(&cell);
    picker->DrawValue(painter, QRect(0, 0, 120, 20), nullptr, OLE_SYSTEM_COLOR_FLAG | COLOR_WINDOWTEXT,
                      RGB(255, 255, 200));
    painter.end();
    EXPECT_EQ(PixelAt(cell, 1, 1), RGB(255, 255, 200));   // the background
    EXPECT_EQ(PixelAt(cell, 8, 10), RGB(0, 0, 255));      // the box
    EXPECT_EQ(PixelAt(cell, 119, 10), RGB(255, 255, 200));
    // The default colour needs a colour to stand for: refused as the translation refuses it.
    QPainter again(&cell);
    EXPECT_THROW(picker->DrawValue(again, QRect(0, 0, 120, 20), nullptr, CLR_DEFAULT, CLR_DEFAULT), CTQCOMException);
}

TEST(InPlaceColorPicker, ShowsItselfDropsDownAndGivesTheKeysBack)
{
    KeyRecorder parent;
    parent.ShowAndWait();
    auto* picker = new CTQInPlaceColorPickerXP;
    NotificationLog log(*picker);
    picker->SetColor(RGB(0, 0, 255));
    QFont font("Liberation Sans", 12);
    picker->ShowInPlace(QRect(30, 40, 150, 22), &parent, 77, &font);
    EXPECT_EQ(picker->parentWidget(), &parent);
    EXPECT_TRUE(picker->isVisible());
    EXPECT_EQ(picker->font().pointSize(), 12);
    ASSERT_TRUE(picker->GetPopup().IsOpen());
    EXPECT_EQ(log.told, (std::vector<Told>{{TQCPN_DROPDOWN, RGB(0, 0, 255), 77}}));
    QWidget* popup = picker->GetPopup().GetWindow();
    QTest::keyClick(popup, Qt::Key_Right);
    QTest::keyClick(popup, Qt::Key_Escape);
    EXPECT_EQ(log.Colors(TQCPN_SELENDCANCEL), std::vector<unsigned>{RGB(0, 0, 255)});
    EXPECT_FALSE(picker->isVisible());
    EXPECT_EQ(parent.keys, std::vector<int>{Qt::Key_Escape});
    // The focus comes back once the X server has made the parent active again.
    EXPECT_TRUE(QTest::qWaitFor([&] { return parent.hasFocus(); }, 2000));

    // Shown again in place; Tab chooses and goes to the parent too.
    picker->ShowInPlace(QRect(30, 40, 150, 22), &parent, 77, nullptr);
    ASSERT_TRUE(picker->GetPopup().IsOpen());
    popup = picker->GetPopup().GetWindow();
    QTest::keyClick(popup, Qt::Key_Right);
    QTest::keyClick(popup, Qt::Key_Tab);
    EXPECT_EQ(picker->GetValue(), CLR_DEFAULT);
    EXPECT_EQ(parent.keys, (std::vector<int>{Qt::Key_Escape, Qt::Key_Tab}));
    // Keys typed on the picker itself go to the parent as well.
    picker->show();
    picker->setFocus();
    QTest::keyClick(picker, Qt::Key_Return);
    EXPECT_EQ(parent.keys.back(), Qt::Key_Return);
}

}  // namespace color_picker_test
