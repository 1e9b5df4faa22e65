// The bars with real content, on the off-screen platform and under Xvfb: the
// kernel's own messages in the console bar, the demo patch's profiling after a
// run in the property bar, a canvas's history in the undo drop-down, the
// run-time display set from another thread, the window list over an MDI area.
// Screenshots go to the folder QEV_SCREENSHOT_DIR names.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>
#include <chrono>
#include <thread>

#include "common/files/screenshot_path.h"
#include "hosts/controls/button.h"
#include "hosts/controls/testing/qt_testing.h"
#include "hosts/editor/bars/console_bar.h"
#include "hosts/editor/bars/dot_matrix_ctrl.h"
#include "hosts/editor/bars/property_bar.h"
#include "hosts/editor/bars/undo_history_wnd.h"
#include "hosts/editor/bars/window_list_dlg.h"
#include "hosts/editor/canvas/canvas_test_support.h"
#include "hosts/editor/canvas/draw_action.h"
#include "hosts/editor/core/app_ext.h"
#include "hosts/editor/core/patch_document.h"
#include "common/files/xml_settings.h"
#include "hosts/editor/core/testing_document.h"
#include "hosts/editor/widgets/canvas_frame.h"

namespace qev::editor {
namespace {

using namespace testing;

// The widget's picture, enlarged `scale` times (a dot display's dots are a pixel or two).
void Save(QWidget& widget, const char* name, int scale = 1)
{
    QApplication::processEvents();
    if (const std::string path = tqc::testing::ScreenshotPath(name); !path.empty()) {
        const QImage image = widget.grab().toImage();
        image.scaled(image.size() * scale).save(QString::fromStdString(path));
    }
}

// The editor's kernel whose console is the console bar, with profiling on.
class BarsKernelTest : public EditorKernelTest {
 protected:
    void SetUp() override
    {
        consoleBar.resize(900, 360);
        settings.profilingEnabled = 1;
        ASSERT_TRUE(kernel.Start(s_folder->kernel, settings)) << consoleBar.GetEdit().toPlainText().toStdString();
        settings.autoSaveOnLock = 0;
    }
    void TearDown() override
    {
        document.reset();
        kernel.Shutdown();
    }
    // The demo patch, run for a while so that every block has its timings.
    void RunDemo()
    {
        document = std::make_unique<CPatchDocument>(services);
        ASSERT_TRUE(document->Open(std::string(QEV_EXAMPLES) + "/demo.qevx"));
        document->OnSystemStart();
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        document->OnSystemStop();
    }
    std::vector<ProfilingSelection> Blocks() const
    {
        std::vector<ProfilingSelection> blocks;
        Qev::IPatch* patch = document->GetPatch();
        for (const char* label : {"generator", "scale", "delay", "offset"}) {
            Qev::IBlock* block = patch->GetBlock(label);
            EXPECT_NE(block, nullptr) << label;
            if (block)
                blocks.push_back({block, block, block, block->GetClass() ? block->GetClass()->GetName() : ""});
        }
        return blocks;
    }

    CConsoleBar consoleBar;
    CConsole barConsole{&consoleBar, nullptr, &presenter};
    CEditorKernel kernel{barConsole};
    NoLockHost lockHost;
    std::uint32_t now = 1000;
    CGuiLock lock{lockHost, [this] { return now; }};
    DocumentServices services{kernel, barConsole, settings, lock, [](const std::function<void()>& call) { call(); },
                              nullptr};
    std::unique_ptr<CPatchDocument> document;
};

TEST_F(BarsKernelTest, TheConsoleShowsTheKernelsMessagesByLevelAndATagLocatesItsBlock)
{
    RunDemo();
    std::vector<std::string> located;
    int beeps = 0;
    consoleBar.SetLocator([&](const std::string& reference) { located.push_back(reference); });
    consoleBar.SetBeeper([&] { ++beeps; });
    const std::string reference = MakeObjectReference(1, "Block", 7);
    barConsole.PrintMessage(kWarning, "The block ");
    barConsole.PrintMessage(kWarning, "scale", reference.c_str());
    barConsole.PrintMessage(kWarning, " was told to overflow.\n");
    barConsole.PrintMessage(kError, "An error line.\n");
    barConsole.PrintMessage(kDebug, "A debug line.\n");
    consoleBar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&consoleBar));

    const QString text = consoleBar.GetEdit().toPlainText();
    EXPECT_TRUE(text.contains(QStringLiteral("MSG> "))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("WRN> The block scale was told to overflow.")));
    // Each line in its level's colour: errors red, warnings blue, debug grey,
    // messages in the window text colour.
    QTextDocument* doc = consoleBar.GetEdit().document();
    const auto colourOf = [&](const QString& line) {
        const QTextBlock block = doc->find(line).block();
        EXPECT_TRUE(block.isValid()) << line.toStdString();
        return block.begin().fragment().charFormat().foreground().color();
    };
    EXPECT_EQ(colourOf(QStringLiteral("ERR> An error line.")), QColor(255, 0, 0));
    EXPECT_EQ(colourOf(QStringLiteral("WRN> The block")), QColor(0, 0, 255));
    EXPECT_EQ(colourOf(QStringLiteral("DBG> A debug line.")), QColor(128, 128, 128));
    EXPECT_EQ(colourOf(QStringLiteral("MSG> ")), consoleBar.GetEdit().palette().color(QPalette::Text));

    // A double click on the tagged word locates its block and selects it whole.
    const int start = static_cast<int>(text.indexOf(QStringLiteral("scale was")));
    QTextCursor cursor(doc);
    cursor.setPosition(start + 2);
    consoleBar.GetEdit().ensureCursorVisible();
    consoleBar.GetEdit().setTextCursor(cursor);
    consoleBar.GetEdit().ensureCursorVisible();
    const QRect at = consoleBar.GetEdit().cursorRect(cursor);
    QTest::mouseDClick(consoleBar.GetEdit().viewport(), Qt::LeftButton, {}, at.center() + QPoint(2, 0));
    ASSERT_EQ(located, std::vector<std::string>{reference});
    EXPECT_EQ(consoleBar.GetEdit().textCursor().selectedText(), QStringLiteral("scale"));
    Save(consoleBar, "console_bar.png");
    // Just after the tag: a beep.
    consoleBar.ClickAt(start + 5);
    EXPECT_EQ(beeps, 1);
    consoleBar.Clear();
    consoleBar.ClickAt(0);
    EXPECT_EQ(beeps, 2);
    EXPECT_EQ(located.size(), 1u);
}

TEST(ConsoleBar, AMessageAddedWhileTheWindowIsDisabledStillTakesTheWindowTextColour)
{
    // The application locks its window (disabled) while the kernel starts or stops a patch.
    QWidget window;
    auto* bar = new CConsoleBar(&window);
    window.setEnabled(false);
    const QPalette& palette = bar->GetEdit().palette();
    ASSERT_NE(palette.color(QPalette::Disabled, QPalette::Text), palette.color(QPalette::Active, QPalette::Text));
    bar->AddMessage(kMessage, "MSG> Starting Patch...\n", nullptr);
    const QTextBlock block = bar->GetEdit().document()->firstBlock();
    EXPECT_EQ(block.begin().fragment().charFormat().foreground().color(), palette.color(QPalette::Active, QPalette::Text));
}

TEST(ConsoleBar, TheTextKeeps4096LinesAndItsTagsStillSelectTheirWords)
{
    CConsoleBar bar;
    std::vector<std::string> located;
    bar.SetLocator([&](const std::string& reference) { located.push_back(reference); });
    bar.AddMessage(kMessage, "MSG> first ", nullptr);
    bar.AddMessage(kMessage, "gone", "ref:1");
    bar.AddMessage(kMessage, "\n", nullptr);
    for (int i = 2; i <= 4095; ++i)
        bar.AddMessage(kMessage, "MSG> line " + std::to_string(i) + "\n", nullptr);
    bar.AddMessage(kError, "ERR> in ", nullptr);
    bar.AddMessage(kError, "offset", "ref:2");
    bar.AddMessage(kError, "\n", nullptr);
    bar.AddMessage(kMessage, "MSG> the 4097th line\n", nullptr);
    QTextDocument* doc = bar.GetEdit().document();
    EXPECT_EQ(doc->blockCount(), 4097) << "4096 lines and the empty one after the last line end";
    EXPECT_EQ(doc->firstBlock().text(), QStringLiteral("MSG> line 2"));
    ASSERT_EQ(bar.GetText().GetTags().size(), 1u);
    const ConsoleTag& tag = bar.GetText().GetTags().front();
    bar.ClickAt(tag.start + 1);
    EXPECT_EQ(bar.GetEdit().textCursor().selectedText(), QStringLiteral("offset"));
    EXPECT_EQ(located, std::vector<std::string>{"ref:2"});
    EXPECT_EQ(bar.GetText().GetLength(), doc->characterCount() - 1);
}

class ProfilingHost final : public IPropertyBarHost {
 public:
    Qev::IProfiler* GetProfiler() override { return profiler; }
    Qev::IPatch* GetActivePatch(std::string& title) override
    {
        title = this->title;
        return patch;
    }
    std::vector<ProfilingSelection> GetProfilingSelection() override { return selection; }
    bool GetSelectedBlock(SelectedBlock& block) override
    {
        if (!selected)
            return false;
        block = *selected;
        return true;
    }
    bool Ask(const std::string& question) override
    {
        questions.push_back(question);
        return answer;
    }
    std::string AskExportFile(QWidget*) override { return exportPath; }
    void ShowError(QWidget*, const std::string& text) override { errors.push_back(text); }
    void ShowText(QWidget*, const std::string& title, const std::string& text) override
    {
        texts.push_back(title + "|" + text);
    }

    Qev::IProfiler* profiler = nullptr;
    Qev::IPatch* patch = nullptr;
    std::string title;
    std::vector<ProfilingSelection> selection;
    std::optional<SelectedBlock> selected;
    bool answer = true;
    std::string exportPath;
    std::vector<std::string> questions;
    std::vector<std::string> errors;
    std::vector<std::string> texts;
};

std::vector<std::string> RootTexts(const QTreeWidget& tree)
{
    std::vector<std::string> texts;
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        texts.push_back(tree.topLevelItem(i)->text(0).toStdString());
    return texts;
}

TEST_F(BarsKernelTest, TheProfilingPageShowsTheDemosTimingsResetsThemAndExportsThemAsText)
{
    RunDemo();
    ProfilingHost host;
    host.profiler = kernel.GetProfiler();
    ASSERT_NE(host.profiler, nullptr);
    host.patch = document->GetPatch();
    host.title = document->GetTitle();
    host.selection = Blocks();
    CPropertyBar bar(host, nullptr, true);
    bar.resize(420, 560);
    bar.GetTabs()->setCurrentIndex(CPropertyBarTabs::kProfiling);
    bar.RefreshProfiling();
    QTreeWidget& tree = *bar.GetProfilingPage().GetTree();
    const std::vector<std::string> roots = RootTexts(tree);
    ASSERT_GE(roots.size(), 4u);
    // The blocks come from the slowest to the fastest, each with its mean execution time.
    std::vector<qlonglong> times;
    for (int i = 0; i < tree.topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = tree.topLevelItem(i);
        if (item->data(0, Qt::UserRole).toInt() == kProfilingObjectItem) {
            EXPECT_TRUE(item->text(0).endsWith(QStringLiteral(" ms)"))) << item->text(0).toStdString();
            times.push_back(item->data(0, Qt::UserRole + 1).toLongLong());
        }
    }
    ASSERT_EQ(times.size(), 4u);
    EXPECT_TRUE(std::is_sorted(times.rbegin(), times.rend()));
    tree.expandAll();
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    Save(bar, "property_bar_profiling.png");
    bar.GetProfilingPage().SetDetailed(true);
    tree.expandAll();
    Save(bar, "property_bar_profiling_detailed.png");

    // The export: every selected block with its groups, indented.
    const tqc::testing::TestFolder folder;
    host.exportPath = folder / "profiling.txt";
    bar.GetProfilingPage().SetDetailed(false);
    ASSERT_TRUE(bar.GetProfilingPage().Export());
    const std::string text = ReadFile(host.exportPath);
    for (const char* label : {"\ngenerator\n", "\nscale\n", "\ndelay\n", "\noffset\n"})
        EXPECT_NE(("\n" + text).find(label), std::string::npos) << label << "\n" << text;
    EXPECT_NE(text.find("        Mean: object::execute: "), std::string::npos) << text;
    EXPECT_EQ(text.find("Kernel"), std::string::npos);
    // A file that cannot be written is reported; cancelling writes nothing.
    host.exportPath = folder.Path();
    EXPECT_FALSE(bar.GetProfilingPage().Export());
    EXPECT_EQ(host.errors, std::vector<std::string>{"Failed to open the selected file for writing"});
    // A file that takes nothing (a full disk) is reported too, not taken for written.
    if (std::filesystem::exists("/dev/full")) {
        host.exportPath = "/dev/full";
        EXPECT_FALSE(bar.GetProfilingPage().Export());
        EXPECT_EQ(host.errors.size(), 2u);
    }
    host.exportPath.clear();
    EXPECT_FALSE(bar.GetProfilingPage().Export());

    // Reset of the selection asks first; on No nothing changes.
    host.answer = false;
    host.selection.resize(1);
    bar.GetProfilingPage().ResetSelected();
    EXPECT_EQ(host.questions.back(), "Clear the profiling information from the selected objects?");
    bar.RefreshProfiling();
    EXPECT_TRUE(RootTexts(tree).back().find(" ms)") != std::string::npos);
    host.answer = true;
    bar.GetProfilingPage().ResetSelected();
    bool emptied = false;
    for (QTreeWidgetItemIterator it(&tree); *it; ++it)
        emptied |= (*it)->text(0) == QStringLiteral("object::execute: <empty>");
    EXPECT_TRUE(emptied);
    bar.GetProfilingPage().ResetAll();
    EXPECT_EQ(host.questions.back(), "Clear all the profiling information?");
}

// The read-only texts' menu, opened by a right click through the window:
// "&Copy" enabled only with a selection, "C&lear" in the console's only.
TEST(ReadOnlyTextMenu, CopyIsEnabledOnlyWithASelectionAndOnlyTheConsoleOffersClear)
{
    RegisterEditorStrings();
    ProfilingHost host;
    CPropertyBar bar(host, nullptr, false);
    bar.resize(360, 420);
    bar.GetTabs()->setCurrentIndex(1);
    bar.SetSelectionDescription("Block: generator", "A short text", "A longer text");
    CConsoleBar console;
    console.resize(360, 200);
    console.AddMessage(kMessage, "MSG> A line of the console.\n", nullptr);
    QPlainTextEdit& consoleText = console.GetEdit();
    QTextEdit& description = *bar.GetDescrPage().GetTextBox();
    const struct {
        const char* name;
        QAbstractScrollArea* text;
        bool selected;
        std::vector<std::pair<std::string, bool>> items;  // text, enabled
    } cases[] = {
        {"description, nothing selected", &description, false, {{"&Copy", false}, {"Select &All", true}}},
        {"description, all selected", &description, true, {{"&Copy", true}, {"Select &All", true}}},
        {"console, nothing selected", &consoleText, false, {{"&Copy", false}, {"C&lear", true}, {"Select &All", true}}},
        {"console, all selected", &consoleText, true, {{"&Copy", true}, {"C&lear", true}, {"Select &All", true}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget& window = *c.text->window();
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        if (auto* rich = qobject_cast<QTextEdit*>(c.text)) {
            QTextCursor cursor = rich->textCursor();
            cursor.clearSelection();
            rich->setTextCursor(cursor);
            if (c.selected)
                rich->selectAll();
        } else if (auto* plain = qobject_cast<QPlainTextEdit*>(c.text)) {
            QTextCursor cursor = plain->textCursor();
            cursor.clearSelection();
            plain->setTextCursor(cursor);
            if (c.selected)
                plain->selectAll();
        }
        std::vector<std::pair<std::string, bool>> shown;
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            for (QAction* action : menu->actions())
                if (!action->isSeparator())
                    shown.emplace_back(action->text().toStdString(), action->isEnabled());
            menu->close();
        });
        answer.start(20);
        const QPoint point(40, 12);
        tqc::testing::MoveTo(c.text->viewport(), point);
        tqc::testing::ClickAt(c.text->viewport(), point, Qt::RightButton);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !shown.empty(); }));
        answer.stop();
        EXPECT_EQ(shown, c.items);
        window.hide();
    }
}

TEST(PropertyBar, TheTabsTheDescriptionAndTheCreditsOfTheSelectedBlock)
{
    RegisterEditorStrings();
    ProfilingHost host;
    const tqc::testing::TestFolder folder;
    CTQXmlSettings store((folder / "settings.xml").c_str(), false);
    CTQWinAppExt app(store);
    app.SetBaseKeyPath("QevraTest");
    app.WriteProfileInt("PropertyBar", "SelectedTab", 2);
    app.WriteProfileInt("PropertyDescrDlg", "Detailed", 0);
    CPropertyBar bar(host, &app, false);
    EXPECT_EQ(bar.GetTabs()->count(), 2);
    EXPECT_EQ(bar.GetTabs()->currentIndex(), 0) << "a stored 2 without profiling shows Params";
    EXPECT_EQ(bar.GetParamPage().GetViewMode(), 0) << "the stored default is alphabetic";
    bar.ShowProfilingTab(true);
    EXPECT_EQ(bar.GetTabs()->tabText(2), QStringLiteral("Profiling"));
    bar.GetTabs()->setCurrentIndex(2);
    bar.ShowProfilingTab(false);
    EXPECT_EQ(bar.GetTabs()->count(), 2);
    EXPECT_EQ(bar.GetTabs()->currentIndex(), 0);

    bar.SetSelectionDescription("scale", "Multiplies its input.", "Multiplies its input by the factor parameter.");
    bar.SetCatalogDescription("Block: double_generator", "A generator.", "Outputs its value parameter as it changes.");
    bar.ShowDescriptionSource(1);
    bar.GetTabs()->setCurrentIndex(1);
    EXPECT_EQ(bar.GetDescrPage().GetTitleBox()->text(), QStringLiteral("Block: double_generator"));
    QTest::mouseClick(bar.GetDescrPage().GetButton(1102), Qt::LeftButton);
    EXPECT_EQ(bar.GetDescrPage().GetTextBox()->toPlainText(), QStringLiteral("Outputs its value parameter as it changes."));
    bar.ShowDescriptionSource(0);
    EXPECT_EQ(bar.GetDescrPage().GetTitleBox()->text(), QStringLiteral("scale"));

    // Without one selected block the block buttons are off; with one, the credits show.
    bar.UpdateCmdUI();
    EXPECT_FALSE(bar.GetDescrPage().GetButton(1163)->isEnabled());
    SelectedBlock block;
    block.className = "Double Scale";
    block.authors = {{"Ann Author", "Wrote the block."}};
    host.selected = block;
    bar.UpdateCmdUI();
    EXPECT_TRUE(bar.GetDescrPage().GetButton(1163)->isEnabled());
    EXPECT_FALSE(bar.GetDescrPage().GetButton(1007)->isEnabled()) << "no licence";
    QTest::mouseClick(bar.GetDescrPage().GetButton(1163), Qt::LeftButton);
    ASSERT_EQ(host.texts.size(), 1u);
    EXPECT_EQ(host.texts[0],
              "Credits for Double Scale|<No Company Information>\n\nAuthors:\n\nAnn Author\nWrote the block.\n");
    bar.resize(380, 320);
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    Save(bar, "property_bar_description.png");

    // The view mode buttons: 1003 checks itself and clears 1004.
    bar.GetTabs()->setCurrentIndex(0);
    QTest::mouseClick(bar.GetParamPage().GetButton(1003), Qt::LeftButton);
    bar.UpdateCmdUI();
    EXPECT_TRUE(bar.GetParamPage().GetButton(1003)->GetCheck());
    EXPECT_FALSE(bar.GetParamPage().GetButton(1004)->GetCheck());
    EXPECT_TRUE(bar.GetPropertyCtrl()->GetViewCategorized());
    QTest::mouseClick(bar.GetParamPage().GetButton(1004), Qt::LeftButton);
    EXPECT_FALSE(bar.GetParamPage().GetButton(1003)->GetCheck());
    EXPECT_FALSE(bar.GetPropertyCtrl()->GetViewCategorized());
    // Custom and About need one block view with those dialogs.
    EXPECT_FALSE(bar.GetParamPage().GetButton(1005)->isEnabled());
    host.selected->showCustomDialog = [] {};
    bar.UpdateCmdUI();
    EXPECT_TRUE(bar.GetParamPage().GetButton(1005)->isEnabled());
    EXPECT_FALSE(bar.GetParamPage().GetButton(1006)->isEnabled());

    bar.GetTabs()->setCurrentIndex(1);
    bar.SaveSettings(app);
    EXPECT_EQ(app.GetProfileInt("PropertyBar", "SelectedTab", -1), 1);
    EXPECT_EQ(app.GetProfileInt("PropertyDescrDlg", "Detailed", -1), 1);
}

TEST(PropertyBar, StartedWithShiftHeldThePageIsCategorizedAndShowsParams)
{
    RegisterEditorStrings();
    IPropertyBarHost host;
    CPropertyBar bar(host, nullptr, true);
    EXPECT_EQ(bar.GetTabs()->count(), 3);
    EXPECT_EQ(bar.GetTabs()->currentIndex(), 0);
    EXPECT_EQ(bar.GetParamPage().GetViewMode(), 1) << "categorized, although the stored default is alphabetic";
    EXPECT_TRUE(bar.GetPropertyCtrl()->GetViewCategorized());
}

TEST(PropertyBar, TheParameterPageShowsTheCanvasSelectionAndItsUndoDropDownUndoesThreeStepsAtOnce)
{
    RegisterEditorStrings();
    IPropertyBarHost host;
    CTQDrawView view;
    auto* a = new canvas_test::TrackedBox({48, 48, 120, 96});
    view.AddObject(a, true);
    CTQCanvasFrame frame;
    frame.resize(900, 500);
    frame.SetView(&view);
    CPropertyBar bar(host, nullptr, false, &frame);
    view.SetPropertyCtrl(bar.GetPropertyCtrl());
    view.OnInitialUpdate();
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    view.SelectOnly(a);
    frame.GetViewWidget()->setFocus();
    for (int i = 0; i < 3; ++i) {
        frame.UpdateCommandStates();
        QTest::keyClick(frame.GetViewWidget(), Qt::Key_Right);
    }
    QApplication::processEvents();
    ASSERT_EQ(view.GetHistory().UndoCount(), 3);
    const double moved = a->GetPos().x;
    EXPECT_GT(moved, 48);
    EXPECT_TRUE(bar.GetPropertyCtrl()->ShowsView(&view));
    bar.resize(360, 420);
    bar.setWindowFlag(Qt::Window);
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    Save(bar, "property_bar_params.png");

    CTQUndoHistoryWnd dropDown(&frame);
    ShowHistoryDropDown(dropDown, view, true, frame.mapToGlobal(QPoint(40, 40)));
    ASSERT_TRUE(dropDown.isVisible());
    EXPECT_EQ(dropDown.GetList()->count(), 3);
    QTest::keyClick(dropDown.GetList(), Qt::Key_Down);
    QTest::keyClick(dropDown.GetList(), Qt::Key_Down);
    EXPECT_EQ(dropDown.GetStatus()->text(), QStringLiteral("Undo 3 action(s)"));
    Save(dropDown, "undo_drop_down.png");
    QTest::keyClick(dropDown.GetList(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_FALSE(dropDown.isVisible());
    EXPECT_EQ(view.GetHistory().UndoCount(), 0);
    EXPECT_EQ(view.GetHistory().RedoCount(), 3);
    EXPECT_EQ(a->GetPos().x, 48);

    // The redo list: one step by a click on its first item.
    ShowHistoryDropDown(dropDown, view, false, frame.mapToGlobal(QPoint(40, 40)));
    EXPECT_EQ(dropDown.GetStatus()->text(), QStringLiteral("Redo 1 action(s)"));
    const QRect first = dropDown.GetList()->visualItemRect(dropDown.GetList()->item(0));
    QTest::mouseClick(dropDown.GetList()->viewport(), Qt::LeftButton, {}, first.center());
    QApplication::processEvents();
    EXPECT_EQ(view.GetHistory().RedoCount(), 2);
    view.SetPropertyCtrl(nullptr);
}

TEST(UndoHistoryWnd, ManyActionsScrollAndScrollingDownExtendsTheRunToTheLastVisibleAction)
{
    RegisterEditorStrings();
    QWidget owner;
    owner.resize(300, 200);
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    CTQUndoHistoryWnd window(&owner);
    std::list<std::string> items;
    for (int i = 60; i > 0; --i)
        items.push_back("Move " + std::to_string(i));
    std::vector<std::pair<int, bool>> chosen;
    QObject::connect(&window, &CTQUndoHistoryWnd::Chosen, [&](int n, bool undo) { chosen.emplace_back(n, undo); });
    ASSERT_TRUE(window.Show(items, true, owner.mapToGlobal(QPoint(10, 10)), owner.font()));
    QApplication::processEvents();
    const QRect area = window.screen()->availableGeometry();
    EXPECT_LE(window.GetList()->height(), area.height() / 5 + 2 * window.GetList()->frameWidth());
    EXPECT_TRUE(window.GetList()->verticalScrollBar()->isVisible());
    EXPECT_EQ(window.GetModel().GetRun(), 1);
    Save(window, "undo_drop_down_many.png");
    QScrollBar* bar = window.GetList()->verticalScrollBar();
    // A click on the scroll bar (its up arrow, at the top already) neither chooses nor closes.
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, 3));
    QApplication::processEvents();
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(chosen.empty());
    EXPECT_EQ(window.GetModel().GetRun(), 1);
    bar->setValue(bar->value() + 10);
    QApplication::processEvents();
    const QRect viewport = window.GetList()->viewport()->rect();
    const int lastVisible = window.GetList()->row(window.GetList()->itemAt(viewport.bottomLeft() + QPoint(1, -1)));
    EXPECT_GT(lastVisible, 10);
    EXPECT_EQ(window.GetModel().GetRun(), lastVisible + 1);
    QTest::keyClick(window.GetList(), Qt::Key_Up);
    QTest::keyClick(window.GetList(), Qt::Key_Return);
    EXPECT_EQ(chosen, (std::vector<std::pair<int, bool>>{{lastVisible, true}}));
    EXPECT_FALSE(window.isVisible());
}

TEST(DotMatrixCtrl, TheRunTimeSetFromAnotherThreadIsPaintedInLitDots)
{
    CTQDotMatrixCtrl* display = CreateRunTimeDisplay(nullptr);
    const std::unique_ptr<CTQDotMatrixCtrl> owner(display);
    EXPECT_EQ(display->size(), QSize(1 + 13 * 11, 16));
    display->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(display));
    std::thread([display] { display->SetText("0001:02:03:04"); }).join();
    QApplication::processEvents();
    EXPECT_EQ(display->GetText(), "0001:02:03:04");
    const QImage image = display->grab().toImage();
    int lit = 0;
    int unlit = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            lit += c == QColor(0, 255, 0);
            unlit += c == QColor(52, 104, 52);
        }
    EXPECT_GT(lit, 13 * 6) << "every character lights some dots";
    EXPECT_GT(unlit, lit);
    // The colon's cell: its two dots lit in the middle column, nothing else.
    EXPECT_EQ(image.pixelColor(1 + 4 * 11 + 4, 1 + 2 * 2), QColor(0, 255, 0));
    Save(*display, "run_time_display.png", 4);

    CTQDotMatrixCtrl large;
    large.SetDotSize(2);
    large.SetGrid(8, 2);
    large.SizeToContent(true, true);
    large.SetText("QEVRA\nRun 42!");
    large.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&large));
    Save(large, "dot_matrix_large.png", 2);
}

TEST(WindowListDlg, TilingTheTwoSelectedWindowsMinimisesTheOthers)
{
    QMdiArea area;
    area.resize(800, 500);
    std::vector<QMdiSubWindow*> windows;
    for (const char* title : {"demo.qevx", "strings.qevx", "a patch with a rather long title.qevx"}) {
        auto* window = area.addSubWindow(new QTextEdit(QString::fromUtf8(title)));
        window->setWindowTitle(QString::fromUtf8(title));
        window->show();
        windows.push_back(window);
    }
    area.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
    area.setActiveSubWindow(windows[1]);
    CTQMdiWindowArea adapter(area);
    CTQMDIWindowListDlg dialog(adapter, &area);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    ASSERT_EQ(dialog.GetList()->count(), 3);
    EXPECT_TRUE(dialog.GetList()->item(1)->isSelected()) << "the active window";
    EXPECT_TRUE(dialog.GetButton(kActivate)->isEnabled());
    EXPECT_FALSE(dialog.GetButton(kTileVertically)->isEnabled());
    dialog.GetList()->item(0)->setSelected(true);
    EXPECT_FALSE(dialog.GetButton(kActivate)->isEnabled());
    EXPECT_TRUE(dialog.GetButton(kTileVertically)->isEnabled());
    Save(dialog, "window_list.png");
    QTest::mouseClick(dialog.GetButton(kTileVertically), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(windows[2]->isMinimized());
    EXPECT_FALSE(windows[0]->isMinimized());
    EXPECT_EQ(windows[0]->geometry().top(), windows[1]->geometry().top()) << "side by side";
    EXPECT_LT(windows[0]->geometry().right(), windows[1]->geometry().left() + 1);

    // Closing two windows, the second of which refuses: the first stays open.
    struct Refuse : QObject {
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() != QEvent::Close)
                return false;
            event->ignore();
            return true;
        }
    } refuse;
    windows[1]->installEventFilter(&refuse);
    dialog.GetList()->clearSelection();
    dialog.GetList()->item(0)->setSelected(true);
    dialog.GetList()->item(1)->setSelected(true);
    QTest::mouseClick(dialog.GetButton(kCloseWindows), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(area.subWindowList().size(), 3) << "the close stopped at the refusing window";
    windows[1]->removeEventFilter(&refuse);
    dialog.GetList()->clearSelection();
    dialog.GetList()->item(1)->setSelected(true);
    QTest::mouseClick(dialog.GetButton(kCloseWindows), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(area.subWindowList().size(), 2);
    ASSERT_EQ(dialog.GetList()->count(), 2) << "the list is filled again";

    dialog.GetList()->clearSelection();
    dialog.GetList()->item(1)->setSelected(true);
    QTest::mouseClick(dialog.GetButton(kActivate), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(area.activeSubWindow(), windows[2]);
    EXPECT_FALSE(windows[2]->isMinimized());
}

TEST(WindowListDlg, ClosingTheWindowWithTheWidestTitleShrinksTheListsHorizontalExtent)
{
    QMdiArea area;
    area.resize(600, 400);
    for (const char* title : {"a.qevx", "a patch whose title is much wider than the list of the dialog.qevx", "b.qevx"}) {
        auto* window = area.addSubWindow(new QTextEdit);
        window->setWindowTitle(QString::fromUtf8(title));
        window->show();
    }
    area.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
    CTQMdiWindowArea adapter(area);
    CTQMDIWindowListDlg dialog(adapter, &area);
    dialog.GetList()->setMinimumSize(120, 120);
    dialog.GetList()->setFixedWidth(160);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QApplication::processEvents();
    const int wide = dialog.GetList()->horizontalScrollBar()->maximum();
    EXPECT_GT(wide, 0) << "the widest title can be scrolled into view";
    dialog.GetList()->clearSelection();
    dialog.GetList()->item(1)->setSelected(true);
    QTest::mouseClick(dialog.GetButton(kCloseWindows), Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_EQ(dialog.GetList()->count(), 2);
    EXPECT_LT(dialog.GetList()->horizontalScrollBar()->maximum(), wide);
}

}  // namespace
}  // namespace qev::editor
