// The edit base, the combo box, the subclass chain and the completion list
// driven by QTest.
#include "hosts/controls/edit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QListWidget>
#include <memory>
#include <string>
#include <vector>

#include "hosts/controls/auto_complete.h"
#include "hosts/controls/subclass_chain.h"
#include "hosts/controls/testing/qt_testing.h"

namespace edit_test {

using tqc::testing::TestWindow;

TEST(Edit, TheFlagWordGivesBorderVisibilityStateAndToolTip)
{
    TestWindow window;
    CTQEdit edit(0, &window);
    edit.SetToolTipText("tip");
    ASSERT_TRUE(edit.Create(TQEF_NOBORDER | TQEF_DISABLED | TQEF_TOOLTIP, QRect(5, 5, 100, 20), &window, 40));
    window.ShowAndWait();
    EXPECT_FALSE(edit.hasFrame());
    EXPECT_FALSE(edit.isEnabled());
    EXPECT_TRUE(edit.isVisible());
    EXPECT_EQ(edit.toolTip(), "tip");
    EXPECT_EQ(edit.GetDlgCtrlID(), 40);
    edit.SetFlags(TQEF_HIDDEN);
    EXPECT_TRUE(edit.hasFrame());
    EXPECT_TRUE(edit.isEnabled());
    EXPECT_FALSE(edit.isVisible());
    EXPECT_TRUE(edit.toolTip().isEmpty());
    EXPECT_EQ(edit.GetFlags(), TQEF_HIDDEN);
}

TEST(Edit, ATransparentEditPaintsNoBackgroundOfItsOwn)
{
    TestWindow window;
    window.setAutoFillBackground(true);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, QColor(200, 0, 0));
    window.setPalette(palette);
    CTQEdit edit(0, &window);
    edit.SetColors(TQE_SYSTEM_COLOR, 0x00FF00);  // green, unless transparent
    edit.Create(TQEF_TRANSPARENT | TQEF_NOBORDER, QRect(5, 5, 100, 20), &window, 1);
    window.ShowAndWait();
    const QImage shot = window.grab(edit.geometry()).toImage();
    EXPECT_EQ(tqc::testing::PixelAt(shot, 90, 10), 0x0000C8u);  // the parent's red shows through
    edit.SetFlags(TQEF_NOBORDER);
    const QImage own = window.grab(edit.geometry()).toImage();
    EXPECT_EQ(tqc::testing::PixelAt(own, 90, 10), 0x00FF00u);
}

// A hook that records the key presses it sees and takes some.
class KeyHook : public CTQSubclassWnd {
 public:
    KeyHook(std::vector<std::string>& seen, std::string name, int takes = 0)
        : m_seen(seen), m_name(std::move(name)), m_takes(takes) {}

 protected:
    bool HandleMessage(QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        m_seen.push_back(m_name);
        return static_cast<QKeyEvent*>(event)->key() == m_takes;
    }

 private:
    std::vector<std::string>& m_seen;
    std::string m_name;
    int m_takes;
};

TEST(SubclassChain, TheNewestHookSeesEventsFirstAndMayTakeThem)
{
    TestWindow window;
    auto* edit = new QLineEdit(&window);
    window.ShowAndWait();
    std::vector<std::string> seen;
    KeyHook older(seen, "older");
    KeyHook newer(seen, "newer", Qt::Key_X);
    older.Subclass(edit);
    newer.Subclass(edit);
    QTest::keyClick(edit, Qt::Key_A);
    QTest::keyClick(edit, Qt::Key_X);  // taken by the newer hook
    EXPECT_EQ(seen, (std::vector<std::string>{"newer", "older", "newer"}));
    EXPECT_EQ(edit->text(), "a");
    older.Subclass(nullptr);  // the newer one keeps working
    seen.clear();
    QTest::keyClick(edit, Qt::Key_B);
    EXPECT_EQ(seen, (std::vector<std::string>{"newer"}));
    newer.Subclass(nullptr);
    seen.clear();
    QTest::keyClick(edit, Qt::Key_C);
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(edit->text(), "abc");
}

TEST(SubclassChain, ADestroyedWidgetUnhooksAllItsHooks)
{
    std::vector<std::string> seen;
    KeyHook first(seen, "first");
    KeyHook second(seen, "second");
    auto* edit = new QLineEdit;
    bool destroyedSeen = false;
    QObject::connect(edit, &QObject::destroyed, [&] { destroyedSeen = true; });
    first.Subclass(edit);
    second.Subclass(edit);
    delete edit;
    EXPECT_TRUE(destroyedSeen);
    EXPECT_EQ(first.GetHookedWindow(), nullptr);
    EXPECT_EQ(second.GetHookedWindow(), nullptr);
    QCoreApplication::processEvents();
    second.Subclass(nullptr);  // harmless after the widget went
}

// A dialog with an edit completed from a list, and a second edit.
struct CompletionFixture : ::testing::Test {
    void SetUp() override
    {
        dialog.resize(300, 200);
        edit = new QLineEdit(&dialog);
        edit->setGeometry(10, 10, 200, 24);
        second = new QLineEdit(&dialog);
        second->setGeometry(10, 150, 200, 24);
        items.SetStrings({"Kernel", "keyboard", "Key", "mouse"});
        completion.Attach(&items, edit, tqc::ACO_APPEND_INLINE | tqc::ACO_LIST_ON_STEP);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        dialog.activateWindow();
        edit->setFocus();
        QTRY_VERIFY(edit->hasFocus());
    }
    QDialog dialog;
    QLineEdit* edit = nullptr;
    QLineEdit* second = nullptr;
    CTQAutoCompleteEnumerator_StringList items{false};
    CTQAutoComplete completion;
};

TEST_F(CompletionFixture, TypingAppendsTheFirstProposalSelected)
{
    QTest::keyClicks(edit, "ke");
    EXPECT_EQ(edit->text(), "Kernel");
    EXPECT_EQ(edit->selectedText(), "rnel");
    QTest::keyClicks(edit, "y");  // replaces the selection
    EXPECT_EQ(edit->text(), "Key");
    EXPECT_EQ(edit->selectedText(), "");
}

TEST_F(CompletionFixture, UpAndDownWalkTheListWhileTheEditKeepsTheFocus)
{
    QTest::keyClicks(edit, "k");
    std::vector<QString> walked;
    for (Qt::Key key : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Up}) {
        QTest::keyClick(edit, key);
        walked.push_back(edit->text());
        EXPECT_TRUE(edit->hasFocus());
        EXPECT_EQ(QApplication::activeWindow(), &dialog);
    }
    EXPECT_EQ(walked, (std::vector<QString>{"Key", "keyboard", "keyboard", "Key"}));
    CACListBox* list = completion.GetListBox();
    ASSERT_TRUE(list->isVisible());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list));
    QTest::qWait(50);  // the list's window is shown: the edit still has the keyboard
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(QApplication::activeWindow(), &dialog);
    EXPECT_EQ(list->count(), 3);
    EXPECT_EQ(list->currentRow(), 1);
    EXPECT_EQ(list->item(0)->text(), "Kernel");
    // Just below the edit, as wide as it.
    EXPECT_EQ(list->geometry().top(), edit->mapToGlobal(QPoint(0, edit->height() + 1)).y());
    EXPECT_EQ(list->width(), edit->width());
    // Enter accepts; the dialog does not see it.
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_FALSE(list->isVisible());
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(edit->text(), "Key");
}

TEST_F(CompletionFixture, EscapePutsBackWhatWasTypedAndTheDialogStays)
{
    QTest::keyClicks(edit, "k");
    QTest::keyClick(edit, Qt::Key_Down);
    QTest::keyClick(edit->window()->windowHandle(), Qt::Key_Escape);
    EXPECT_EQ(edit->text(), "k");
    EXPECT_TRUE(dialog.isVisible());
    QTest::keyClick(edit->window()->windowHandle(), Qt::Key_Escape);  // nothing to cancel: the dialog's
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(CompletionFixture, AClickInTheListTakesItsEntry)
{
    QTest::keyClicks(edit, "k");
    QTest::keyClick(edit, Qt::Key_Down);
    CACListBox* list = completion.GetListBox();
    ASSERT_TRUE(list->isVisible());
    const QRect entry = list->visualItemRect(list->item(2));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, entry.center());
    EXPECT_EQ(edit->text(), "keyboard");
    EXPECT_TRUE(edit->hasFocus());
}

TEST_F(CompletionFixture, LeavingTheEditOrClickingItsParentHidesTheList)
{
    QTest::keyClicks(edit, "k");
    QTest::keyClick(edit, Qt::Key_Down);
    ASSERT_TRUE(completion.IsListVisible());
    QTest::mouseClick(&dialog, Qt::LeftButton, {}, QPoint(250, 100));
    EXPECT_FALSE(completion.IsListVisible());
    QTest::keyClick(edit, Qt::Key_Down);
    ASSERT_TRUE(completion.IsListVisible());
    second->setFocus();
    EXPECT_FALSE(completion.IsListVisible());
}

TEST_F(CompletionFixture, BackspaceRefreshesWithoutAppending)
{
    QTest::keyClicks(edit, "key");
    EXPECT_EQ(edit->text(), "Key");
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->text(), "Ke");
    QTest::keyClick(edit, Qt::Key_Down);
    EXPECT_EQ(edit->text(), "Key");
}

TEST(Completion, AnEditDestroyedWhileItsListIsShownTakesTheCompletionsHooksWithIt)
{
    TestWindow window;
    auto* edit = new QLineEdit(&window);
    window.ShowAndWait();
    CTQAutoCompleteEnumerator_StringList items(false);
    items.SetStrings({"one", "only"});
    CTQAutoComplete completion;
    completion.Attach(&items, edit, tqc::ACO_LIST_ALWAYS);
    edit->setFocus();
    QTest::keyClicks(edit, "o");
    ASSERT_TRUE(completion.IsListVisible());
    delete edit;
    EXPECT_EQ(completion.GetEditWnd(), nullptr);
    EXPECT_FALSE(completion.IsListVisible());
    QTest::mouseClick(&window, Qt::LeftButton);  // the parent's hook is gone too
}

TEST(ComboBox, AnEditableComboCompletesFromItsItemsInTheirOwnCase)
{
    TestWindow window;
    CTQComboBox combo(&window);
    ASSERT_TRUE(combo.Create(TQCBF_EDITABLE | TQCBF_AUTOCOMPLETE, QRect(10, 10, 200, 24), &window, 3));
    combo.SetItems({"Alpha", "alphabet", "beta"});
    window.ShowAndWait();
    ASSERT_NE(combo.GetEditPart(), nullptr);
    combo.GetEditPart()->setFocus();
    QTRY_VERIFY(combo.GetEditPart()->hasFocus());
    QTest::keyClicks(combo.GetEditPart(), "ALPHAB");
    EXPECT_EQ(combo.currentText(), "alphabet");  // the item's own case
    EXPECT_EQ(combo.GetEditPart()->selectedText(), "et");
    std::list<CTQString> matches;
    EXPECT_TRUE(combo.Enumerate("al", matches));
    EXPECT_EQ(matches.size(), 2u);
    EXPECT_STREQ(combo.GetItemText(2), "beta");
}

TEST(ComboBox, AReadOnlyComboIgnoresClicksAndArrowsButTakesTheFocus)
{
    TestWindow window;
    CTQComboBox combo(&window);
    combo.Create(TQCBF_READONLY, QRect(10, 10, 200, 24), &window, 4);
    combo.SetItems({"one", "two", "three"});
    auto* other = new QLineEdit(&window);
    other->setGeometry(10, 60, 100, 24);
    window.ShowAndWait();
    combo.setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(combo.hasFocus());
    QTest::keyClick(&combo, Qt::Key_Down);
    QTest::mouseClick(&combo, Qt::LeftButton);
    EXPECT_EQ(combo.currentIndex(), -1);  // a plain combo would have gone to "one"
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_TRUE(combo.IsReadOnly());
}

}  // namespace edit_test
