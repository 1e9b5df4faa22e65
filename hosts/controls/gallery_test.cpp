// A test window with every control of the library in its normal, focused and
// disabled states, and the palette popup open over it. With
// QEV_SCREENSHOT_DIR naming a folder, the pictures are written there.
#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QPainter>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/controls/button.h"
#include "hosts/controls/color_picker.h"
#include "hosts/controls/logic/catch_boundary.h"
#include "hosts/controls/logic/resource_handle.h"
#include "hosts/controls/model/shared_strings.h"
#include "hosts/controls/picture.h"
#include "hosts/controls/shared_resources.h"
#include "hosts/controls/testing/qt_testing.h"
#include "hosts/controls/testing/screenshots.h"

namespace gallery_test {

std::vector<std::string> g_caught;

void Collect(const char* where, const char* description)
{
    g_caught.push_back(std::string(where) + ": " + description);
}

// Pictures of the shared module drawn in the picture's four ways.
class PictureStrip : public QWidget {
 public:
    explicit PictureStrip(QWidget* parent) : QWidget(parent), m_picture(TRUE)
    {
        m_picture.LoadFromResource(164, "BITMAP", TQShared_GetModuleHINSTANCE());
        setFixedSize(330, 40);
    }

 protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), palette().window());
        m_picture.Draw(painter, {0, 4, 32, 36}, 0);                               // stretched to 32 x 32
        m_picture.Draw(painter, {40, 4, 120, 36}, tqc::TQPICTURE_TILE_HORZ | tqc::TQPICTURE_TILE_VERT);
        m_picture.Draw(painter, {130, 12, 146, 28}, tqc::TQPICTURE_TRANSPARENT);  // the key colour left out
        m_picture.Draw(painter, {156, 12, 172, 28}, tqc::TQPICTURE_DISABLED);     // embossed
        m_picture.Draw(painter, {182, 4, 214, 36}, tqc::TQPICTURE_DISABLED);
    }

 private:
    CTQPicture m_picture;
};

QLabel* Caption(const char* text, QWidget* parent, int x, int y)
{
    auto* label = new QLabel(text, parent);
    label->move(x, y);
    return label;
}

void Save(const QImage& image, const char* name) { tqc::testing::SaveScreenshot(image, name); }

TEST(Gallery, EveryControlInEveryState)
{
    g_caught.clear();
    const tqc::CaughtExceptionReporter previous = tqc::SetCaughtExceptionReporter(&Collect);
    tqc::testing::TestWindow window(QSize(660, 300));
    window.setWindowTitle("TQControls");
    Caption("normal", &window, 130, 4);
    Caption("focused", &window, 260, 4);
    Caption("disabled", &window, 390, 4);
    Caption("default value", &window, 520, 4);

    // Pickers, push-button look and combo look.
    const COLORREF colours[] = {RGB(255, 0, 0), RGB(0, 0, 255), RGB(0, 147, 0), CLR_DEFAULT};
    std::vector<CTQColorPickerXP*> pickers;
    for (int look = 0; look < 2; ++look) {
        Caption(look == 0 ? "picker" : "picker, combo", &window, 10, 28 + look * 34);
        for (int i = 0; i < 4; ++i) {
            auto* picker = new CTQColorPickerXP(&window);
            picker->SetColor(colours[i]);
            picker->SetComboLook(look == 1);
            picker->setGeometry(130 + i * 130, 24 + look * 34, look == 0 ? 60 : 124, 24);
            picker->setEnabled(i != 2);
            pickers.push_back(picker);
        }
    }
    pickers[5]->SetColor(RGB(12, 200, 180));  // no palette colour: its values
    pickers[4]->SetShowValuesWithNames(TRUE);

    // Buttons: flat, classic and check box.
    const CTQSetLocalResHandle shared(TQShared_GetModuleHINSTANCE());
    const char* rows[] = {"button, flat", "button, classic", "check box"};
    std::vector<CTQButton*> buttons;
    for (int row = 0; row < 3; ++row) {
        Caption(rows[row], &window, 10, 102 + row * 36);
        for (int i = 0; i < 4; ++i) {
            auto* button = new CTQButton(i == 3 ? "Default" : "Run", &window);
            button->setGeometry(130 + i * 130, 96 + row * 36, 100, 28);
            button->SetIcon(141, TQBTN_GREY_OUT_ICON);
            button->SetFlat(row != 1);
            button->SetDrawFlatFocus(TRUE);
            button->setEnabled(i != 2);
            if (row == 1 && i == 3)
                button->SetButtonStyle(BS_DEFPUSHBUTTON);
            if (row == 2) {
                button->SetButtonStyle(BS_AUTOCHECKBOX);
                button->SetCheck(i != 0);
            }
            buttons.push_back(button);
        }
    }
    Caption("pictures", &window, 10, 214);
    auto* pictures = new PictureStrip(&window);
    pictures->move(130, 206);
    Caption("stretched, tiled, transparent, disabled", &window, 130, 250);

    window.ShowAndWait();
    pickers[1]->setFocus();
    QApplication::processEvents();
    Save(window.grab().toImage(), "gallery.png");
    pickers[5]->setFocus();
    QApplication::processEvents();
    Save(window.grab().toImage(), "gallery_combo_focused.png");
    buttons[1]->setFocus();
    tqc::testing::MoveTo(buttons[4], QPoint(45, 14));  // a classic button under the mouse: no light
    tqc::testing::MoveTo(buttons[0], QPoint(45, 14));  // the flat one lights up
    EXPECT_TRUE(buttons[0]->IsHot());
    Save(window.grab().toImage(), "gallery_hot.png");

    // The popup over the window: opened on blue, moved to a colour.
    tqc::testing::ClickAt(pickers[1], QPoint(30, 12));
    QWidget* popup = pickers[1]->GetPopup().GetWindow();
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popup));
    QTest::keyClick(popup, Qt::Key_Down);
    QTest::keyClick(popup, Qt::Key_Right);
    QImage shot = window.grab().toImage();
    {
        QPainter painter(&shot);
        painter.drawImage(window.mapFromGlobal(popup->geometry().topLeft()), popup->grab().toImage());
    }
    Save(shot, "gallery_popup.png");
    Save(popup->grab().toImage(), "popup.png");
    QTest::keyClick(popup, Qt::Key_Escape);

    // The combo look's popup, opened on the default value, without tracking.
    tqc::testing::ClickAt(pickers[7], QPoint(40, 12));
    popup = pickers[7]->GetPopup().GetWindow();
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popup));
    tqc::testing::MoveTo(popup, tqc::ToQRect(pickers[7]->GetPopup().GetLayout().GetMoreColorsRect()).center());
    Save(popup->grab().toImage(), "popup_default.png");
    QTest::keyClick(popup, Qt::Key_Escape);

    EXPECT_TRUE(g_caught.empty()) << g_caught.front();
    tqc::SetCaughtExceptionReporter(previous);
}

// Every picture of the shared module, enlarged to about 64 pixels, with its number:
// the bitmaps on a grey ground (the key colour shows as it is stored), the
// cursors with a red dot on their hot spot, the icons on white.
TEST(Gallery, TheSharedPictures)
{
    constexpr int kShown = 64;
    constexpr int kCell = kShown + 16;
    struct Entry {
        unsigned id;
        const char* type;
    };
    std::vector<Entry> entries;
    for (unsigned id = 142; id <= 170; ++id)
        entries.push_back({id, tqc::kBitmapType});
    for (unsigned id : {101u, 102u, 107u, 109u})
        entries.push_back({id, tqc::kCursorType});
    for (unsigned id : {141u, 142u})
        entries.push_back({id, tqc::kIconType});

    constexpr int kColumns = 9;
    const int rows = static_cast<int>((entries.size() + kColumns - 1) / kColumns);
    QImage sheet(kColumns * kCell, rows * (kCell + 4), QImage::Format_RGB32);
    sheet.fill(QColor(224, 224, 224));
    QPainter painter(&sheet);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        const QImage image = tqc::LoadResourceImage(TQShared_GetModuleHINSTANCE(), e.id, e.type);
        ASSERT_FALSE(image.isNull()) << e.type << " " << e.id;
        EXPECT_LE(image.width(), 32) << e.type << " " << e.id;
        EXPECT_LE(image.height(), 32) << e.type << " " << e.id;
        const int scale = std::max(1, kShown / std::max(image.width(), image.height()));
        const int x = static_cast<int>(i % kColumns) * kCell + 4;
        const int y = static_cast<int>(i / kColumns) * (kCell + 4) + 4;
        const QRect target(x, y, image.width() * scale, image.height() * scale);
        if (std::string_view(e.type) != tqc::kBitmapType)
            painter.fillRect(target, Qt::white);
        painter.drawImage(target, image);
        if (std::string_view(e.type) == tqc::kCursorType) {
            const QPoint spot = tqc::LoadSharedCursor(e.id).hotSpot();
            painter.fillRect(QRect(target.topLeft() + spot * scale, QSize(scale, scale)), Qt::red);
        }
        painter.setPen(Qt::black);
        painter.drawText(QRect(x, y + kShown + 2, kCell, 14), Qt::AlignLeft,
                         QString("%1 %2").arg(QString(e.type).toLower()).arg(e.id));
    }
    painter.end();
    Save(sheet, "shared_pictures.png");
}

}  // namespace gallery_test
