#include "hosts/controls/proptree/property_ctrl.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialog>
#include <QPlainTextEdit>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest/QTest>
#include <clocale>
#include <cstring>
#include <string>
#include <vector>

#include "common/base/exceptions.h"
#include "hosts/controls/logic/catch_boundary.h"
#include "hosts/controls/model/compound_properties.h"
#include "hosts/controls/model/property_kinds.h"
#include "hosts/controls/model/property_test_support.h"
#include "hosts/controls/proptree/prop_tree_rows_qt.h"
#include "hosts/controls/proptree/property_options_page.h"
#include "hosts/controls/browse_edit.h"
#include "hosts/controls/testing/combo_lists.h"
#include "hosts/controls/testing/modal.h"
#include "hosts/controls/testing/qt_testing.h"
#include "hosts/controls/testing/screenshots.h"
#include "kernel/objects/module_bitmaps.h"

namespace tqc {
namespace property_ctrl_test {

using testing::Int;
using testing::RecordingHandler;
using testing::TestWindow;

CTQValue Date(int y, int mo, int d, int h = 0, int mi = 0)
{
    CTQValue value(CTQValue::vtDateTime);
    value.SetDateTime(CTQDateTime(y, mo, d, h, mi, 0));
    return value;
}

// The property sets of the tests: a property of every kind the tree shows.
class Sets {
 public:
    ~Sets()
    {
        for (CTQPropertySet* s : all)
            s->DeleteWithProperties();
    }
    CTQPropertySet* Make(int count, const char* name, bool on)
    {
        auto* set = new CTQPropertySet("Block");
        all.push_back(set);
        new CTQProperty_Integer("Count", "Count", "How many frames are kept.", &general, Int(count), set);
        new CTQProperty_String("Name", "Name", "The block's name.", &general, CTQValue(name), set);
        auto* flag = new CTQProperty_Boolean("On", "Active", "Whether the block runs.", &general, CTQValue(on), set);
        flag->SetSelectable(true, nullptr);
        auto* go = new CTQProperty_Trigger("Go", "Reset", "Starts again.", &actions, set);
        go->SetButtonCaption("Reset now");
        return set;
    }
    // One property of each kind.
    CTQPropertySet* MakeEveryKind()
    {
        auto* set = Make(25, "Camera 1", true);
        new CTQProperty_LongInteger("Frames", "Frames", "", &general, CTQValue(123456789012LL), set);
        new CTQProperty_Real("Gain", "Gain", "", &general, CTQValue(0.75), set);
        auto* secret = new CTQProperty_String("Key", "Password", "", &general, CTQValue("hunter2"), set);
        secret->SetPassword(true);
        auto* notes = new CTQProperty_String("Notes", "Notes", "", &general, CTQValue("Two lines"), set);
        notes->SetMultiline(true);
        new CTQProperty_File("Out", "Output file", "", &files, CTQValue("/tmp/out.avi"), set);
        new CTQProperty_Folder("Dir", "Work folder", "", &files, CTQValue("/tmp"), set);
        auto* mode = new CTQProperty_Enum("Mode", "Mode", "", &general, Int(1), set);
        mode->AddItem("Slow");
        mode->AddItem("Fast");
        new CTQProperty_Color("Tint", "Tint", "", &look, CTQValue(COLORREF{0x3080F0}), set);
        LOGFONTA font{};
        font.lfHeight = -13;
        font.lfWeight = 700;
        std::strcpy(font.lfFaceName, "Arial");
        new CTQProperty_Font("Font", "Font", "", &look, CTQValue(&font), set);
        new CTQProperty_PointReal("Pos", "Position", "", &look, CTQValue(CTQPointReal{1.5, -2}), set);
        CTQMatrix m(2, 2);
        new CTQProperty_MatrixReal("Kernel", "Kernel", "", &look, CTQValue(m), set);
        new CTQProperty_DateTime("When", "Start", "", &time, Date(2025, 4, 3, 8, 30), set);
        auto* span = new CTQProperty_DateTimeSpan("Wait", "Wait", "", &time, CTQValue(CTQTimeSpan(5400LL * 10000000)), set);
        span->SetFormat(1);
        new CTQProperty_Accelerator("Key2", "Shortcut", "", &actions, CTQValue(ACCEL{FVIRTKEY | FCONTROL, 'S', 0}), set);
        return set;
    }
    CTQPropertyCategory general{"General", "The block's settings", false};
    CTQPropertyCategory files{"Files", "Where it writes", false};
    CTQPropertyCategory look{"Look", "How it shows", false};
    CTQPropertyCategory time{"Time", "When it runs", false};
    CTQPropertyCategory actions{"Actions", "Commands", true};
    std::vector<CTQPropertySet*> all;
};

class PropertyCtrlFixture : public ::testing::Test {
 protected:
    PropertyCtrlFixture() : window(QSize(420, 520))
    {
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(ctrl);
        ctrl->Create(QRect(0, 0, 420, 520), &window, 100, 0x50010001);
    }
    ~PropertyCtrlFixture() override { ctrl->UnlinkPropertySet(); }
    void Show()
    {
        window.ShowAndWait();
        QApplication::processEvents();
    }
    CTQPropTreeItem* RowOf(CTQPropertySet* set, const char* name)
    {
        return ctrl->GetItemFromProperty(set->GetProperty(name));
    }
    QWidget* List() { return ctrl->GetListWindow(); }
    QPoint ValuePoint(CTQPropTreeItem* row)
    {
        const CTQRect& r = row->GetValueRect();
        return QPoint(r.left + 20, (r.top + r.bottom) / 2);
    }
    std::string Shown(CTQPropTreeItem* row)
    {
        return dynamic_cast<CTQPropTreeValueItem*>(row)->GetValueText().GetString();
    }

    Sets sets;
    TestWindow window;
    CTQPropertyCtrl* ctrl = new CTQPropertyCtrl;
};

TEST_F(PropertyCtrlFixture, ThreeSetsLinkedOneRowEditedEverySetHoldsTheValue)
{
    CTQPropertySet* a = sets.Make(5, "a", true);
    CTQPropertySet* b = sets.Make(5, "b", true);
    CTQPropertySet* c = sets.Make(5, "c", true);
    ctrl->LinkPropertySetCollection({a, b, c});
    Show();
    CTQPropTreeItem* count = RowOf(a, "Count");
    QTest::mouseClick(List(), Qt::LeftButton, {}, ValuePoint(count));
    auto* editor = qobject_cast<QLineEdit*>(GetRowEditor(count));
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->text(), "5");
    QTest::keyClicks(editor, "42");
    QTest::keyClick(editor, Qt::Key_Return);
    for (CTQPropertySet* s : {a, b, c})
        EXPECT_EQ(s->GetProperty("Count")->GetValue().GetInt(), 42);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(Shown(count), "42");
    // A typed text that is no number is refused: the row shows the value again.
    QTest::mouseClick(List(), Qt::LeftButton, {}, ValuePoint(count));
    QTest::keyClicks(editor, "x");
    QTest::keyClick(editor, Qt::Key_Tab);
    EXPECT_EQ(a->GetProperty("Count")->GetValue().GetInt(), 42);
    EXPECT_EQ(Shown(count), "42");
}

TEST_F(PropertyCtrlFixture, DifferingValuesAreShownAsMixed)
{
    CTQPropertySet* a = sets.Make(5, "a", true);
    CTQPropertySet* b = sets.Make(5, "b", false);
    a->GetProperty("On")->SetSelected(true, nullptr);
    ctrl->LinkPropertySetCollection({a, b});
    Show();
    EXPECT_EQ(Shown(RowOf(a, "Name")), "");
    EXPECT_EQ(Shown(RowOf(a, "On")), "");
    EXPECT_EQ(Shown(RowOf(a, "Count")), "5");
    EXPECT_TRUE(RowOf(a, "On")->IsMixed());
    testing::SaveScreenshot(window.grab().toImage(), "property_ctrl_mixed.png");
}

TEST_F(PropertyCtrlFixture, SpaceTogglesACheckBoxInEverySet)
{
    CTQPropertySet* a = sets.Make(5, "a", true);
    CTQPropertySet* b = sets.Make(5, "b", true);
    ctrl->LinkPropertySetCollection({a, b});
    Show();
    CTQPropTreeItem* on = RowOf(a, "On");
    ctrl->SetFocusItem(on);
    List()->setFocus();
    QTest::keyClick(ctrl->ListWindow(), Qt::Key_Space);
    EXPECT_TRUE(a->GetProperty("On")->IsSelected());
    EXPECT_TRUE(b->GetProperty("On")->IsSelected());
    EXPECT_TRUE(CTQPropertyCtrl::IsItemChecked(on));
    QTest::keyClick(ctrl->ListWindow(), Qt::Key_Space);
    EXPECT_FALSE(b->GetProperty("On")->IsSelected());
}

TEST_F(PropertyCtrlFixture, ATriggerRowPressedFiresEachSetOnce)
{
    std::vector<CTQPropertySet*> three{sets.Make(1, "a", true), sets.Make(1, "b", true), sets.Make(1, "c", true)};
    RecordingHandler listeners[3];
    for (int i = 0; i < 3; ++i)
        listeners[i].Attach(three[i]->GetProperty("Go"));
    ctrl->LinkPropertySetCollection({three.begin(), three.end()});
    Show();
    CTQPropTreeItem* go = RowOf(three[0], "Go");
    QTest::mouseClick(List(), Qt::LeftButton, {}, ValuePoint(go));
    // Pressed, then released outside the button: nothing.
    QTest::mousePress(List(), Qt::LeftButton, {}, ValuePoint(go));
    QTest::mouseMove(List(), QPoint(30, 5));
    QTest::mouseRelease(List(), Qt::LeftButton, {}, QPoint(30, 5));
    for (RecordingHandler& l : listeners) {
        EXPECT_EQ(l.events, (std::vector<std::string>{"value Go was empty"}));
        l.DetachAll();
    }
}

// Command rows with a bitmap show its picture instead of the caption: one
// picture for each bitmap and transparent colour, kept until the control is
// emptied; the transparent colour is left out and a press moves the picture.
TEST_F(PropertyCtrlFixture, ACommandRowsBitmapIsDrawnFromOnePictureForEachBitmapAndColour)
{
    // Red with a green frame of the transparent colour.
    Qev::HBITMAP__ bitmap{draw::CTQBitmap(14, 10, {0, 255, 0, 255})};
    for (int y = 2; y < 8; ++y)
        for (int x = 2; x < 12; ++x)
            bitmap.picture.setPixel(x, y, {255, 0, 0, 255});
    CTQPropertySet* set = sets.Make(1, "a", true);
    const auto trigger = [&](CTQProperty_Trigger* go, COLORREF transparent) {
        go->SetBitmap(&bitmap);
        go->SetTransparentColor(transparent);
    };
    trigger(dynamic_cast<CTQProperty_Trigger*>(set->GetProperty("Go")), RGB(0, 255, 0));
    trigger(new CTQProperty_Trigger("Again", "Again", "", &sets.actions, set), RGB(0, 255, 0));
    trigger(new CTQProperty_Trigger("Other", "Other", "", &sets.actions, set), RGB(0, 0, 255));
    ctrl->LinkPropertySet(set);
    EXPECT_EQ(ctrl->PictureCount(), 2u) << "one picture for each bitmap and transparent colour";
    Show();
    const auto centreOf = [&](const char* name) {
        const CTQRect& value = RowOf(set, name)->GetValueRect();
        return QPoint((value.left + value.right) / 2, (value.top + value.bottom) / 2);
    };
    const auto pixel = [&](QPoint at) { return List()->grab().toImage().pixelColor(at); };
    // Blue transparent: the green frame is drawn round the red middle.
    EXPECT_EQ(pixel(centreOf("Other")), QColor(255, 0, 0));
    EXPECT_EQ(pixel(centreOf("Other") - QPoint(6, 4)), QColor(0, 255, 0));
    // Green transparent: the frame leaves the button's face.
    const QPoint centre = centreOf("Go");
    const QColor face = pixel(QPoint(RowOf(set, "Go")->GetValueRect().left + 3, centre.y()));
    EXPECT_EQ(pixel(centre - QPoint(6, 4)), face);
    EXPECT_EQ(pixel(centre), QColor(255, 0, 0));
    // Pressed, the picture moves one pixel right and down.
    QTest::mousePress(List(), Qt::LeftButton, {}, centre);
    QApplication::processEvents();
    EXPECT_EQ(pixel(centre + QPoint(5, 3)), QColor(255, 0, 0));
    EXPECT_NE(pixel(centre - QPoint(5, 3)), QColor(255, 0, 0));
    testing::SaveScreenshot(window.grab().toImage(), "property_ctrl_command_picture.png");
    QTest::mouseRelease(List(), Qt::LeftButton, {}, centre);
    ctrl->UnlinkPropertySet();
    EXPECT_EQ(ctrl->PictureCount(), 0u);
}

TEST_F(PropertyCtrlFixture, EveryRowKindCategorizedAndPlain)
{
    CTQPropertySet* set = sets.MakeEveryKind();
    ctrl->LinkPropertySet(set);
    ctrl->SetSplitterWidth(150);
    Show();
    ctrl->SetFocusItem(RowOf(set, "Count"));
    QApplication::processEvents();
    testing::SaveScreenshot(window.grab().toImage(), "property_ctrl_categorized.png");
    EXPECT_EQ(Shown(RowOf(set, "Key")), "*******");
    EXPECT_EQ(Shown(RowOf(set, "When")), "03/04/2025 08:30:00");
    EXPECT_EQ(Shown(RowOf(set, "Wait")), "01:30:00");
    EXPECT_EQ(Shown(RowOf(set, "Mode")), "Fast");
    EXPECT_EQ(Shown(RowOf(set, "Key2")), "Ctrl+S");
    ctrl->SetViewCategorized(false);
    ctrl->SetSplitterWidth(150);
    RowOf(set, "Font")->SetExpanded(true);
    QApplication::processEvents();
    EXPECT_EQ(ctrl->GetItemFromCategory(&sets.general), nullptr);
    testing::SaveScreenshot(window.grab().toImage(), "property_ctrl_plain.png");
    // An editor open over its row.
    QTest::mouseClick(List(), Qt::LeftButton, {}, ValuePoint(RowOf(set, "Notes")));
    QApplication::processEvents();
    testing::SaveScreenshot(window.grab().toImage(), "property_ctrl_editing.png");
    QTest::keyClick(GetRowEditor(RowOf(set, "Notes")), Qt::Key_Escape);
}

TEST_F(PropertyCtrlFixture, TheMultiLineDialogEditsATextRow)
{
    CTQPropertySet* set = sets.MakeEveryKind();
    ctrl->SetViewCategorized(false);
    ctrl->LinkPropertySet(set);
    Show();
    CTQPropTreeItem* notes = RowOf(set, "Notes");
    QTest::mouseClick(List(), Qt::LeftButton, {}, ValuePoint(notes));
    auto* editor = qobject_cast<CTQBrowseEdit*>(GetRowEditor(notes));
    ASSERT_NE(editor, nullptr);
    ASSERT_GT(editor->GetButtonWidth(), 0);
    bool shown = false;
    testing::OnModal<CMultilineEditDlg>([&](CMultilineEditDlg& dialog) {
        shown = true;
        EXPECT_EQ(dialog.windowTitle(), "Notes");
        EXPECT_EQ(dialog.GetText(), "Two lines");
        dialog.Editor()->setPlainText("First line\nsecond line");
        testing::SaveScreenshot(dialog.grab().toImage(), "property_text_dialog.png");
        dialog.accept();
    });
    QTest::mouseClick(editor, Qt::LeftButton, {}, editor->GetButtonRect().center());
    EXPECT_TRUE(shown);
    EXPECT_STREQ(set->GetProperty("Notes")->GetValue().GetString(), "First line\nsecond line");
    // Text rows without the multi-line style have no button.
    QTest::mouseClick(List(), Qt::LeftButton, {}, ValuePoint(RowOf(set, "Name")));
    EXPECT_EQ(qobject_cast<CTQBrowseEdit*>(GetRowEditor(RowOf(set, "Name")))->GetButtonWidth(), 0);
}

TEST_F(PropertyCtrlFixture, ABooleanRowChosenFromItsListWritesTheSet)
{
    CTQPropertySet* set = sets.Make(5, "a", true);
    ctrl->LinkPropertySet(set);
    Show();
    CTQPropTreeItem* on = RowOf(set, "On");
    ctrl->SetFocusItem(on);
    QTest::keyClick(ctrl->ListWindow(), Qt::Key_Return);
    ASSERT_TRUE(on->IsEditing());
    auto* combo = qobject_cast<QComboBox*>(GetRowEditor(on));
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->currentText(), "True");
    // In the order the toolkit takes a choice: the list closed, then the item
    // set and told.
    combo->hidePopup();
    combo->setCurrentIndex(1);
    emit combo->activated(1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !on->IsEditing(); }, 5000));
    EXPECT_FALSE(set->GetProperty("On")->GetValue().GetBool());
    EXPECT_EQ(Shown(on), "False");
}

// An enumeration and a boolean row, each chosen from its list with the mouse
// and with the keys as a user chooses: the set holds the item chosen, the row
// shows it; the list closed with Escape changes nothing.
TEST_F(PropertyCtrlFixture, AnItemChosenFromADropDownRowWithTheMouseOrTheKeysWritesTheSet)
{
    CTQPropertySet* set = sets.MakeEveryKind();
    ctrl->SetViewCategorized(false);
    ctrl->LinkPropertySet(set);
    Show();
    enum class Way { Mouse, Keys, Escape };
    // Each case starts from the other item.
    struct Case {
        const char* property;
        Way way;
        int chosen;
        const char* shown;
        long value;
    } cases[] = {
        {"Mode", Way::Mouse, 0, "Slow", 0}, {"Mode", Way::Keys, 0, "Slow", 0}, {"Mode", Way::Escape, 0, "Fast", 1},
        {"On", Way::Mouse, 1, "False", 0},  {"On", Way::Keys, 1, "False", 0},  {"On", Way::Escape, 1, "True", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.property) + " " + std::to_string(static_cast<int>(c.way)));
        CTQProperty* property = set->GetProperty(c.property);
        property->SetValue(c.property == std::string("On") ? CTQValue(true) : Int(1), nullptr);
        CTQPropTreeItem* row = RowOf(set, c.property);
        ctrl->SetFocusItem(row);
        QApplication::processEvents();
        QTest::mouseClick(List(), Qt::LeftButton, {}, ValuePoint(row));
        auto* combo = qobject_cast<QComboBox*>(GetRowEditor(row));
        ASSERT_NE(combo, nullptr);
        ASSERT_TRUE(testing::ListShown(*combo, 5000));
        EXPECT_EQ(combo->currentIndex(), 1 - c.chosen);
        switch (c.way) {
        case Way::Mouse: ASSERT_TRUE(testing::ClickListItem(*combo, c.chosen, 10000)); break;
        case Way::Keys: ASSERT_TRUE(testing::KeyToListItem(*combo, c.chosen, 10000)); break;
        case Way::Escape:
            ASSERT_TRUE(testing::KeyListTo(*combo, c.chosen));
            QTest::keyClick(combo->view(), Qt::Key_Escape);
            break;
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return !row->IsEditing(); }, 5000));
        const CTQValue& value = set->GetProperty(c.property)->GetValue();
        EXPECT_EQ(c.property == std::string("On") ? long{value.GetBool()} : value.GetInt(), c.value);
        EXPECT_EQ(Shown(row), c.shown);
    }
}

TEST_F(PropertyCtrlFixture, KeysIAndUGiveASpanRowInfiniteAndUnknown)
{
    CTQPropertySet* set = sets.MakeEveryKind();
    ctrl->SetViewCategorized(false);
    ctrl->LinkPropertySet(set);
    Show();
    CTQPropTreeItem* wait = RowOf(set, "Wait");
    struct Case {
        Qt::Key key;
        std::int64_t ticks;
        const char* shown;
    } cases[] = {{Qt::Key_I, kSpanInfinite, "Infinite"}, {Qt::Key_U, kSpanUnknown, "Unknown"}};
    for (const Case& k : cases) {
        ctrl->SetFocusItem(wait);
        QApplication::processEvents();
        QTest::mouseClick(List(), Qt::LeftButton, {}, ValuePoint(wait));
        QWidget* editor = GetRowEditor(wait);
        ASSERT_NE(editor, nullptr);
        QTest::keyClick(editor, k.key);
        EXPECT_EQ(set->GetProperty("Wait")->GetValue().GetTime().GetTicks(), k.ticks);
        EXPECT_EQ(Shown(wait), k.shown);
    }
}

TEST_F(PropertyCtrlFixture, WithoutAFocusRowTheInfoPaneShowsTheSharedTexts)
{
    ctrl->LinkPropertySet(sets.Make(1, "a", true));
    Show();
    CTQString title, text;
    ctrl->InfoWindow()->GetTexts(title, text);
    EXPECT_STREQ(title, "No property selected");
    ctrl->SetFocusItem(RowOf(sets.all[0], "Count"));
    ctrl->InfoWindow()->GetTexts(title, text);
    EXPECT_STREQ(title, "Count");
    EXPECT_STREQ(text, sets.all[0]->GetProperty("Count")->GetInfoText());
}

int g_caught = 0;
void CountCaught(const char*, const char*) { ++g_caught; }

// A derived control whose handler throws, as a failing aggregate comparison does.
class ThrowingCtrl : public CTQPropertyCtrl {
 public:
    void OnChangedProperty(CTQProperty*, const CTQValue&) override { throw CTQLogicException(); }
};

TEST(PropertyCtrlFailures, AnExceptionOfAHandlerEndsAtTheEventThatRanIt)
{
    Sets sets;
    CTQPropertySet* set = sets.Make(5, "a", true);
    TestWindow window(QSize(300, 300));
    auto* ctrl = new ThrowingCtrl;
    ctrl->setParent(&window);
    ctrl->resize(300, 300);
    ctrl->LinkPropertySet(set);
    window.ShowAndWait();
    g_caught = 0;
    const CaughtExceptionReporter previous = SetCaughtExceptionReporter(CountCaught);
    CTQPropTreeItem* count = ctrl->GetItemFromProperty(set->GetProperty("Count"));
    const CTQRect& r = count->GetValueRect();
    QTest::mouseClick(ctrl->GetListWindow(), Qt::LeftButton, {}, QPoint(r.left + 20, (r.top + r.bottom) / 2));
    auto* editor = qobject_cast<QLineEdit*>(GetRowEditor(count));
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, "6");
    QTest::keyClick(editor, Qt::Key_Return);
    SetCaughtExceptionReporter(previous);
    EXPECT_EQ(g_caught, 1);
    EXPECT_EQ(set->GetProperty("Count")->GetValue().GetInt(), 6);  // written before the handler threw
    ctrl->UnlinkPropertySet();
}

// The masked edit's own text of a date row goes back unchanged in both locales.
TEST(PropertyCtrlDates, ADateRowsOwnTextReadsBackUnchanged)
{
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    for (const char* locale : {"en_US.UTF-8", "it_IT.UTF-8"}) {
        ASSERT_NE(std::setlocale(LC_ALL, locale), nullptr) << locale;
        Sets sets;
        CTQPropertySet* set = sets.MakeEveryKind();
        TestWindow window(QSize(420, 520));
        auto* ctrl = new CTQPropertyCtrl(&window);
        ctrl->resize(420, 520);
        ctrl->LinkPropertySet(set);
        window.ShowAndWait();
        RecordingHandler listener;
        listener.Attach(set->GetProperty("When"));
        CTQPropTreeItem* when = ctrl->GetItemFromProperty(set->GetProperty("When"));
        const CTQRect& r = when->GetValueRect();
        QTest::mouseClick(ctrl->GetListWindow(), Qt::LeftButton, {}, QPoint(r.left + 20, (r.top + r.bottom) / 2));
        auto* editor = qobject_cast<QLineEdit*>(GetRowEditor(when));
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->text(), "03/04/2025 08:30:00") << locale;
        QTest::keyClick(editor, Qt::Key_Return);
        EXPECT_TRUE(listener.events.empty()) << locale;
        EXPECT_EQ(set->GetProperty("When")->GetValue().GetDateTime().GetMonth(), 4) << locale;
        // Typed: the 4th of March.
        QTest::mouseClick(ctrl->GetListWindow(), Qt::LeftButton, {}, QPoint(r.left + 20, (r.top + r.bottom) / 2));
        editor->selectAll();
        QTest::keyClicks(editor, "04032025");
        QTest::keyClick(editor, Qt::Key_Return);
        EXPECT_EQ(set->GetProperty("When")->GetValue().GetDateTime().GetMonth(), 3) << locale;
        EXPECT_EQ(set->GetProperty("When")->GetValue().GetDateTime().GetDay(), 4) << locale;
        listener.DetachAll();
        ctrl->UnlinkPropertySet();
    }
    std::setlocale(LC_ALL, saved.c_str());
}

// The options page in a dialog with OK, Apply and Cancel, as a sheet hosts it.
TEST(PropertyOptionsPage, OkApplyAndCancel)
{
    Sets sets;
    CTQPropertySet* source = sets.Make(5, "a", true);
    QDialog dialog;
    auto* page = new CTQPropertyOptionsPage(source, true, &dialog);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Apply | QDialogButtonBox::Cancel);
    QPushButton* apply = buttons->button(QDialogButtonBox::Apply);
    apply->setEnabled(false);
    QObject::connect(page, &CTQPropertyOptionsPage::modified, apply, &QPushButton::setEnabled);
    QObject::connect(apply, &QPushButton::clicked, page, [page] { page->OnApply(); });
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&] {
        page->OnOK();
        dialog.accept();
    });
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(page);
    layout->addWidget(buttons);
    dialog.resize(400, 420);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(page->GetTitle(), "Block");
    // The names column as wide as the page's names.
    EXPECT_EQ(page->GetControl().GetColumnPosition(), page->GetControl().WidestNameColumn());
    EXPECT_TRUE(page->GetControl().FitsColumnToNames());
    CTQPropertyCtrl& ctrl = page->GetControl();
    auto edit = [&](const char* typed) {
        CTQPropTreeItem* row = ctrl.GetItemFromProperty(page->GetPropertySet()->GetProperty("Count"));
        const CTQRect& r = row->GetValueRect();
        QTest::mouseClick(ctrl.GetListWindow(), Qt::LeftButton, {}, QPoint(r.left + 20, (r.top + r.bottom) / 2));
        auto* editor = qobject_cast<QLineEdit*>(GetRowEditor(row));
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, typed);
        QTest::keyClick(editor, Qt::Key_Return);
    };
    edit("7");
    EXPECT_TRUE(apply->isEnabled());
    EXPECT_EQ(source->GetProperty("Count")->GetValue().GetInt(), 5);
    testing::SaveScreenshot(dialog.grab().toImage(), "property_options_page.png");
    QTest::mouseClick(apply, Qt::LeftButton);
    EXPECT_EQ(source->GetProperty("Count")->GetValue().GetInt(), 7);
    EXPECT_FALSE(apply->isEnabled());
    edit("9");
    QTest::mouseClick(buttons->button(QDialogButtonBox::Cancel), Qt::LeftButton);
    EXPECT_EQ(source->GetProperty("Count")->GetValue().GetInt(), 7);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    // OK copies what the page holds; a second OK copies the same again.
    QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
    EXPECT_EQ(source->GetProperty("Count")->GetValue().GetInt(), 9);
    page->OnOK();
    EXPECT_EQ(source->GetProperty("Count")->GetValue().GetInt(), 9);
    delete page;
}

TEST(PropertyOptionsPage, APlainPageHasNoCategoryRows)
{
    Sets sets;
    CTQPropertySet* source = sets.Make(5, "a", true);
    CTQPropertyOptionsPage page(source, false);
    EXPECT_EQ(page.GetControl().GetItemFromCategory(&sets.general), nullptr);
    EXPECT_NE(page.GetControl().GetItemFromProperty(page.GetPropertySet()->GetProperty("Count")), nullptr);
}

TEST(PropertyCtrlLayout, BindingIntoAPlaceholderHappensOnce)
{
    QWidget page;
    auto* placeholder = new QWidget(&page);
    placeholder->resize(300, 100);
    CTQPropertyCtrl ctrl;
    DDX_PropertyCtrl(placeholder, ctrl);
    EXPECT_EQ(ctrl.parentWidget(), placeholder);
    DDX_PropertyCtrl(placeholder, ctrl);
    EXPECT_EQ(placeholder->layout()->count(), 1);
    ctrl.resize(300, 100);
    ctrl.SetDescriptionHeight(40);
    EXPECT_EQ(ctrl.DividerWindow()->geometry().top(), 57);
    EXPECT_EQ(ctrl.InfoWindow()->geometry().top(), 60);
    ctrl.SetSplitterWidth(5);
    EXPECT_EQ(ctrl.GetSplitterWidth(), 16);
    ctrl.SetSplitterWidth(500);
    EXPECT_EQ(ctrl.GetSplitterWidth(), 300);
}

}  // namespace property_ctrl_test
}  // namespace tqc
