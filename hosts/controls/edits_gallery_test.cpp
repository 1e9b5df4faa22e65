// Every edit of the library in its normal, focused and disabled states, the
// browse button pressed, the completion list open below its edit, and the key,
// font and file dialogs. With QEV_SCREENSHOT_DIR naming a folder, the
// pictures are written there.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QFontDialog>
#include <QLabel>
#include <QPainter>
#include <functional>
#include <string>
#include <vector>

#include "hosts/controls/auto_complete.h"
#include "hosts/controls/browse_edit.h"
#include "hosts/controls/edit.h"
#include "hosts/controls/file_edit.h"
#include "hosts/controls/logic/catch_boundary.h"
#include "hosts/controls/masked_edit.h"
#include "hosts/controls/model/shared_strings.h"
#include "hosts/controls/picture.h"
#include "hosts/controls/shared_resources.h"
#include "hosts/controls/testing/modal.h"
#include "hosts/controls/testing/qt_testing.h"
#include "hosts/controls/testing/screenshots.h"

namespace edits_gallery_test {

using tqc::testing::OnModal;
using tqc::testing::SaveScreenshot;

std::vector<std::string> g_caught;

void Collect(const char* where, const char* description) { g_caught.push_back(std::string(where) + ": " + description); }

// One row of the sheet: a caption and the same edit three times.
struct Row {
    const char* caption;
    std::function<QWidget*(QWidget*)> make;
};

// Puts the picture of a top-level window (a list or a dialog) into a shot at its place.
void Overlay(QImage& shot, const QWidget& window, QWidget& top)
{
    QPainter painter(&shot);
    painter.drawImage(window.mapFromGlobal(top.geometry().topLeft()), top.grab().toImage());
}

TEST(EditsGallery, EveryEditNormalFocusedAndDisabled)
{
    g_caught.clear();
    const tqc::CaughtExceptionReporter previous = tqc::SetCaughtExceptionReporter(&Collect);
    tqc::testing::TestWindow window(QSize(790, 470));
    window.setWindowTitle("TQControls edits");
    CTQPicture folderPicture(TRUE);
    folderPicture.LoadFromResource(164, "BITMAP", TQShared_GetModuleHINSTANCE());
    const Row rows[] = {
        {"edit", [](QWidget* p) { auto* e = new CTQEdit(0, p); e->setText("Plain text"); return e; }},
        {"browse edit", [](QWidget* p) { auto* e = new CTQBrowseEdit(0, p); e->setText("Browse me"); return e; }},
        {"browse, left, picture",
         [&](QWidget* p) {
             auto* e = new CTQBrowseEdit(0, p);
             e->SetFlags(tqc::kBrowseButtonLeft | TQEF_STATICEDGE);
             e->SetButtonPicture(&folderPicture, tqc::TQPICTURE_TRANSPARENT);
             e->setText("/home/user");
             return e;
         }},
        {"font edit", [](QWidget* p) { return new CTQFontEdit(0, p); }},
        {"accelerator edit",
         [](QWidget* p) {
             auto* e = new CTQAccelEdit(0, p);
             const ACCEL accel{FVIRTKEY | FCONTROL | FSHIFT, VK_F1 + 4, 0};
             e->SetAccel(&accel);
             return e;
         }},
        {"file edit",
         [](QWidget* p) {
             auto* e = new CTQFileEdit(0, p);
             e->SetFlags(tqc::kFileEditOpen | tqc::kFileEditMultiple);
             e->setText("/data/takes/a.wav; b.wav");
             return e;
         }},
        {"masked edit, date",
         [](QWidget* p) {
             auto* e = new CTQMaskedEdit("##/##/#### ##:##:##", p);
             e->SetPromptChar('0');
             e->SetWindowText("24/12/2026 18:30:05");
             return e;
         }},
        {"masked, special",
         [](QWidget* p) {
             auto* e = new CTQMaskedEdit("##:##:##", p);
             e->SetPromptChar('0');
             e->SetSpecialValues({"Infinite", "Unknown"});
             e->SetInputText("Infinite");
             return e;
         }},
        {"combo box",
         [](QWidget* p) {
             auto* c = new CTQComboBox(p);
             c->Create(TQCBF_EDITABLE | TQCBF_AUTOCOMPLETE, QRect(), p, 1);
             c->SetItems({"Kernel", "Key", "keyboard"});
             c->setEditText("Key");
             return c;
         }},
    };
    const char* columns[] = {"normal", "focused", "disabled"};
    for (int c = 0; c < 3; ++c)
        (new QLabel(columns[c], &window))->move(160 + c * 210, 4);
    std::vector<QWidget*> focused;
    int y = 26;
    for (const Row& row : rows) {
        (new QLabel(row.caption, &window))->move(10, y + 4);
        for (int c = 0; c < 3; ++c) {
            QWidget* w = row.make(&window);
            w->setGeometry(160 + c * 210, y, 200, 24);
            w->setEnabled(c != 2);
            if (c == 1)
                focused.push_back(w);
        }
        y += 32;
    }
    auto* away = new QLabel("", &window);  // the focus is nowhere in the first picture
    away->setFocusPolicy(Qt::StrongFocus);
    away->setGeometry(0, 0, 1, 1);
    window.ShowAndWait();
    away->setFocus();
    QApplication::processEvents();
    // The focused column: each edit grabbed while it has the focus.
    QImage sheet = window.grab().toImage();
    for (QWidget* w : focused) {
        w->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(w->hasFocus() || (w->focusProxy() && w->focusProxy()->hasFocus()));
        QApplication::processEvents();
        QPainter painter(&sheet);
        painter.drawImage(w->geometry().topLeft(), window.grab(w->geometry()).toImage());
    }
    SaveScreenshot(sheet, "edits.png");

    // The browse buttons enlarged: normal, held down, disabled; dots and picture.
    auto* browse = static_cast<CTQBrowseEdit*>(focused[1]);
    away->setFocus();
    QImage buttons(6 * 28, 28, QImage::Format_RGB32);
    buttons.fill(Qt::white);
    {
        QPainter painter(&buttons);
        int x = 0;
        for (int row : {1, 2}) {
            auto* normal = static_cast<CTQBrowseEdit*>(focused[row]);
            auto* disabled = static_cast<CTQBrowseEdit*>(window.childAt(focused[row]->geometry().center() + QPoint(210, 0)));
            ASSERT_NE(disabled, nullptr);
            const QRect button = normal->GetButtonRect().adjusted(-1, -1, 1, 1);
            painter.drawImage(x, 2, normal->grab(button).toImage());
            QTest::mousePress(normal, Qt::LeftButton, {}, normal->GetButtonRect().center());
            EXPECT_EQ(normal->GetButtonState(), tqc::kBrowsePressed);
            painter.drawImage(x + 28, 2, normal->grab(button).toImage());
            QTest::mouseMove(normal, QPoint(40, 4));
            QTest::mouseRelease(normal, Qt::LeftButton, {}, QPoint(40, 4));
            painter.drawImage(x + 56, 2, disabled->grab(disabled->GetButtonRect().adjusted(-1, -1, 1, 1)).toImage());
            x += 84;
        }
    }
    SaveScreenshot(buttons.scaled(buttons.size() * 5), "browse_buttons.png");
    EXPECT_EQ(browse->GetButtonState(), tqc::kBrowseNormal);

    // The completion list below the combo's edit, walked down once.
    auto* combo = static_cast<CTQComboBox*>(focused[8]);
    combo->setEditText("");
    combo->GetEditPart()->setFocus();
    QTRY_VERIFY(combo->GetEditPart()->hasFocus());
    QTest::keyClicks(combo->GetEditPart(), "k");
    QTest::keyClick(combo->GetEditPart(), Qt::Key_Down);
    CACListBox* list = combo->GetAutoComplete()->GetListBox();
    ASSERT_TRUE(list->isVisible());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list));
    EXPECT_TRUE(combo->GetEditPart()->hasFocus());
    QImage withList = window.grab().toImage();
    Overlay(withList, window, *list);
    SaveScreenshot(withList, "edits_completion.png");
    QTest::keyClick(combo->GetEditPart(), Qt::Key_Escape);

    EXPECT_TRUE(g_caught.empty()) << g_caught.front();
    tqc::SetCaughtExceptionReporter(previous);
}

TEST(EditsGallery, TheDialogsOfTheEdits)
{
    tqc::testing::TestWindow window(QSize(300, 60));
    auto* accel = new CTQAccelEdit(0, &window);
    accel->setGeometry(10, 10, 200, 24);
    auto* font = new CTQFontEdit(0, &window);
    font->setGeometry(10, 40, 200, 24);
    auto* file = new CTQFileEdit(0, &window);
    file->SetFlags(tqc::kFileEditSave);
    file->m_filter = "Patches (*.qevx)|*.qevx|All Files (*.*)|*.*||";
    file->setGeometry(10, 70, 200, 24);
    window.ShowAndWait();

    OnModal<CSetAccelDlg>([](CSetAccelDlg& dialog) {
        SaveScreenshot(dialog.grab().toImage(), "accel_dialog.png");
        QTest::keyClick(dialog.windowHandle(), Qt::Key_F5, Qt::ControlModifier);
    });
    accel->Browse();
    EXPECT_EQ(accel->text(), "Ctrl+F5");

    OnModal<QFontDialog>([](QFontDialog& dialog) {
        SaveScreenshot(dialog.grab().toImage(), "font_dialog.png");
        dialog.reject();
    });
    font->Browse();

    OnModal<QFileDialog>([](QFileDialog& dialog) {
        dialog.resize(640, 400);
        QTest::qWait(50);
        SaveScreenshot(dialog.grab().toImage(), "file_dialog.png");
        dialog.reject();
    });
    file->Browse();
}

}  // namespace edits_gallery_test
