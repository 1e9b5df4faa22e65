// The masked edit driven by QTest: typing into date masks in two locales, the
// clipboard, the middle-button paste of the X11 selection, drops, input-method
// commits, the validation on focus loss.
#include "hosts/controls/masked_edit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QMenu>
#include <QMimeData>
#include <QTimer>
#include <clocale>
#include <string>

#include "hosts/controls/testing/qt_testing.h"

namespace masked_edit_test {

using tqc::testing::TestWindow;

// A masked edit that counts its beeps.
class CountingMaskedEdit : public CTQMaskedEdit {
 public:
    using CTQMaskedEdit::CTQMaskedEdit;
    int beeps = 0;
    bool valid = true;

 protected:
    void OnInvalidInput() override { ++beeps; }
    BOOL IsInputValid() override { return valid ? TRUE : FALSE; }
};

// Sets the process locale for one test and puts the previous one back.
class ScopedLocale {
 public:
    explicit ScopedLocale(const char* name) : m_saved(std::setlocale(LC_ALL, nullptr))
    {
        m_ok = std::setlocale(LC_ALL, name) != nullptr;
    }
    ~ScopedLocale() { std::setlocale(LC_ALL, m_saved.c_str()); }
    bool ok() const { return m_ok; }

 private:
    std::string m_saved;
    bool m_ok;
};

struct MaskedEditFixture : ::testing::Test {
    void Make(const char* mask, char prompt = '0')
    {
        edit = new CountingMaskedEdit(mask, &window);
        edit->SetPromptChar(prompt);
        edit->Create(0, QRect(10, 10, 200, 24), &window, 77, 0);
        other = new QLineEdit(&window);
        other->setGeometry(10, 50, 200, 24);
        window.ShowAndWait();
        edit->setFocus();
        QTRY_VERIFY(edit->hasFocus());
        edit->SetCaret(0);
    }
    TestWindow window;
    CountingMaskedEdit* edit = nullptr;
    QLineEdit* other = nullptr;
};

struct LocaleRow {
    const char* locale;
    const char* mask;
    const char* typed;
    const char* shown;
};

class DateTyping : public ::testing::TestWithParam<LocaleRow> {};

TEST_P(DateTyping, FillsTheMaskWithTheLocalesSeparators)
{
    const ScopedLocale locale(GetParam().locale);
    ASSERT_TRUE(locale.ok()) << GetParam().locale;
    TestWindow window;
    CountingMaskedEdit edit(GetParam().mask, &window);
    edit.SetPromptChar('0');
    edit.Create(0, QRect(10, 10, 220, 24), &window, 1, 0);
    window.ShowAndWait();
    edit.setFocus();
    QTRY_VERIFY(edit.hasFocus());
    edit.SetCaret(0);
    QTest::keyClicks(&edit, GetParam().typed);
    EXPECT_EQ(edit.text().toStdString(), GetParam().shown);
    EXPECT_EQ(edit.beeps, 0);
    EXPECT_EQ(edit.cursorPosition(), edit.text().size());
}

INSTANTIATE_TEST_SUITE_P(Locales, DateTyping,
                         ::testing::Values(LocaleRow{"en_US.UTF-8", "##/##/####", "12242026", "12/24/2026"},
                                           LocaleRow{"it_IT.UTF-8", "##/##/####", "24122026", "24/12/2026"},
                                           LocaleRow{"it_IT.UTF-8", "##:##:##", "183005", "18:30:05"},
                                           LocaleRow{"it_IT.UTF-8", "#.##", "314", "3,14"},
                                           LocaleRow{"en_US.UTF-8", "#.##", "314", "3.14"}));

TEST_F(MaskedEditFixture, TheWorkedCasesAsKeys)
{
    Make("##/##");
    EXPECT_EQ(edit->text(), "00/00");
    QTest::keyClicks(edit, "1234");
    EXPECT_EQ(edit->text(), "12/34");
    EXPECT_EQ(edit->cursorPosition(), 5);
    // Backspace just after the separator deletes the 2.
    edit->setCursorPosition(3);
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->text(), "13/40");
    // A letter into a digit beeps and changes nothing.
    edit->setCursorPosition(0);
    QTest::keyClick(edit, Qt::Key_X);
    EXPECT_EQ(edit->text(), "13/40");
    EXPECT_EQ(edit->beeps, 1);
    // Insert mode moves the rest right.
    QTest::keyClick(edit, Qt::Key_Insert);
    edit->setCursorPosition(0);
    QTest::keyClicks(edit, "9");
    EXPECT_EQ(edit->text(), "91/34");
    // On the separator: a beep and the caret on the next input position.
    edit->setCursorPosition(2);
    QTest::keyClicks(edit, "5");
    EXPECT_EQ(edit->text(), "91/34");
    EXPECT_EQ(edit->cursorPosition(), 3);
    EXPECT_EQ(edit->beeps, 2);
}

TEST_F(MaskedEditFixture, ArrowsSkipTheLiterals)
{
    Make("##/##");
    edit->setCursorPosition(1);
    QTest::keyClick(edit, Qt::Key_Right);  // 2 is the separator: on to 3
    EXPECT_EQ(edit->cursorPosition(), 3);
    QTest::keyClick(edit, Qt::Key_Left);  // 2, just after the "0" before it
    EXPECT_EQ(edit->cursorPosition(), 2);
    QTest::keyClick(edit, Qt::Key_Down);
    EXPECT_EQ(edit->cursorPosition(), 3);
    QTest::keyClick(edit, Qt::Key_Delete);
    EXPECT_EQ(edit->text(), "00/00");
}

TEST_F(MaskedEditFixture, AssignedTextsLoseTheirLiteralsAndSpecialValuesStay)
{
    Make("##:##");
    edit->SetSpecialValues({"Infinite", "Unknown"});
    edit->SetWindowText("12:34");
    EXPECT_EQ(edit->text(), "12:34");
    edit->SetWindowText("0930");
    EXPECT_EQ(edit->text(), "09:30");
    EXPECT_EQ(edit->SetInputText("Infinite"), 1);
    EXPECT_EQ(edit->text(), "Infinite");
    EXPECT_STREQ(edit->GetInputText(), "Infinite");
    edit->SetWindowText("11:11");
    EXPECT_EQ(edit->text(), "Infinite");
    edit->setCursorPosition(0);
    QTest::keyClicks(edit, "1");
    EXPECT_EQ(edit->text(), "19:30");
}

TEST_F(MaskedEditFixture, CutAndPasteGoThroughTheEngine)
{
    Make("##/##");
    edit->SetWindowText("12/34");
    edit->setSelection(0, 2);
    QTest::keySequence(edit, QKeySequence::Cut);
    EXPECT_EQ(QApplication::clipboard()->text(), "12");
    EXPECT_EQ(edit->text(), "34/00");
    QApplication::clipboard()->setText("5x6");
    edit->setCursorPosition(3);
    QTest::keySequence(edit, QKeySequence::Paste);
    // The window text "34/5x600" is read into the positions: x fits none.
    EXPECT_EQ(edit->text(), "34/56");
    EXPECT_EQ(edit->cursorPosition(), 5);
}

TEST_F(MaskedEditFixture, TheContextMenusCutAndPasteGoThroughTheEngine)
{
    Make("##/##");
    edit->SetWindowText("12/34");
    edit->setSelection(0, 3);
    // Chooses an entry of the edit's menu once it is open.
    auto choose = [](const QString& entry) {
        QTimer::singleShot(50, [entry] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr);
            for (QAction* action : menu->actions())
                if (action->text().remove('&') == entry) {
                    ASSERT_TRUE(action->isEnabled()) << entry.toStdString();
                    action->trigger();
                }
            menu->close();
        });
    };
    choose("Cut");
    QContextMenuEvent cut(QContextMenuEvent::Mouse, QPoint(5, 5), edit->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(edit, &cut);
    EXPECT_EQ(QApplication::clipboard()->text(), "12/");
    EXPECT_EQ(edit->text(), "34/00");
    edit->setCursorPosition(3);
    choose("Paste");
    QContextMenuEvent paste(QContextMenuEvent::Mouse, QPoint(5, 5), edit->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(edit, &paste);
    EXPECT_EQ(edit->text(), "34/12");  // the pasted "/" fits no position
}

TEST_F(MaskedEditFixture, AMiddleButtonPasteOfTheSelectionGoesThroughTheEngine)
{
    Make("##/##", ' ');
    QClipboard* clipboard = QApplication::clipboard();
    if (!clipboard->supportsSelection())
        GTEST_SKIP() << "no selection clipboard on this platform (the Xvfb run has one)";
    clipboard->setText("7a8", QClipboard::Selection);
    QTRY_COMPARE(clipboard->text(QClipboard::Selection), QString("7a8"));
    QTest::mouseClick(edit, Qt::MiddleButton, {}, QPoint(4, edit->height() / 2));
    EXPECT_EQ(edit->text(), "78/  ");
    EXPECT_EQ(edit->cursorPosition(), 3);
}

TEST_F(MaskedEditFixture, DroppedTextAndInputMethodCommitsAreTyped)
{
    Make("##/##", ' ');
    QMimeData data;
    data.setText("4 5");
    QDragEnterEvent enter(QPoint(4, 10), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(edit, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(4, 10), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(edit, &drop);
    EXPECT_EQ(edit->text(), "45/  ");
    EXPECT_EQ(drop.dropAction(), Qt::CopyAction);  // a dragged selection stays where it was

    QInputMethodEvent commit;
    commit.setCommitString("9\u00e9");
    edit->setCursorPosition(3);
    QApplication::sendEvent(edit, &commit);
    EXPECT_EQ(edit->text(), "45/9 ");
    EXPECT_EQ(edit->beeps, 1);  // the accented letter fits no digit
}

TEST_F(MaskedEditFixture, AClickOnAnEmptyEditWithoutFocusPutsTheCaretOnTheFirstInput)
{
    Make("(###)");
    other->setFocus();
    QTRY_VERIFY(other->hasFocus());
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(edit->width() - 5, edit->height() / 2));
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(edit->cursorPosition(), 1);
}

TEST_F(MaskedEditFixture, ARefusingParentKeepsTheFocus)
{
    Make("##");
    int asked = 0;
    const QMetaObject::Connection connection = QObject::connect(edit, &CTQMaskedEdit::validate, [&](NMMASKEDEDIT* record) {
        ++asked;
        EXPECT_EQ(record->hdr.code, MEN_VALIDATE);
        EXPECT_EQ(record->hdr.idFrom, 77);
        record->accept = asked == 1 ? 0 : 1;
        record->caret = 1;
    });
    other->setFocus();
    QTRY_VERIFY(edit->hasFocus());
    EXPECT_EQ(edit->beeps, 1);
    EXPECT_EQ(edit->cursorPosition(), 1);
    other->setFocus();  // accepted now
    QTRY_VERIFY(other->hasFocus());
    QTest::qWait(20);
    EXPECT_TRUE(other->hasFocus());
    // Invalid input keeps it too while the parent leaves check set.
    edit->setFocus();
    QTRY_VERIFY(edit->hasFocus());
    edit->valid = false;
    other->setFocus();
    QTRY_VERIFY(edit->hasFocus());
    EXPECT_EQ(asked, 3);
    QObject::disconnect(connection);
}

TEST_F(MaskedEditFixture, AutoAdvanceMovesTheFocusOnPastTheLastInput)
{
    Make("##");
    edit->SetAutoAdvance(TRUE);
    QTest::keyClicks(edit, "12");
    EXPECT_EQ(edit->text(), "12");
    QTRY_VERIFY(other->hasFocus());
}

TEST(MaskedEdit, WithoutAMaskItIsAPlainEdit)
{
    TestWindow window;
    CountingMaskedEdit edit(nullptr, &window);
    edit.Create(0, QRect(10, 10, 200, 24), &window, 1, 0);
    window.ShowAndWait();
    edit.setFocus();
    QTRY_VERIFY(edit.hasFocus());
    QTest::keyClicks(&edit, "abc/12");
    EXPECT_EQ(edit.text(), "abc/12");
    edit.SetWindowText("x:y");
    EXPECT_STREQ(edit.GetInputText(), "x:y");
    EXPECT_EQ(edit.beeps, 0);
}

}  // namespace masked_edit_test
