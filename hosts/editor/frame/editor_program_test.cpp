// The editor's main window on the application object and the real kernel:
// the demo patch opened from the command line in a child window, started and
// stopped from its commands, closed by its window, and the frame closed.
#include "hosts/editor/frame/editor_main_frame.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "hosts/editor/app/shell_hand_over.h"
#include "hosts/editor/bars/navigator_wnd.h"
#include "hosts/editor/core/testing_kernel.h"
#include "hosts/editor/frame/main_frame.h"
#include "hosts/editor/frame/tq_menu.h"
#include "hosts/editor/tools/external_tools_dlg.h"
#include "hosts/editor/options/options_dlg.h"

namespace qev::editor {
namespace {

using namespace testing;

// The application over the Qt platform and the editor's frame, its settings in a store of the test's own.
class EditorProgramTest : public EditorKernelTest {
 protected:
    void SetUp() override
    {
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        store.Open(std::string(s_folder->folder / (name + ".xml")).c_str(), true);
        app.SetKernelLibraryPath(s_folder->kernel);
    }
    AnsweringPresenter boxes;
    CQtAppPlatform platform{&boxes};
    CEditorFrameFactory frames;
    CTQXmlSettings store;
    CQevraGUIApp app{platform, frames, &store};
};

TEST_F(EditorProgramTest, TheDemoOpensInItsWindowRunsStopsAndClosesWithTheFrame)
{
    app.SetShellCommand({{QEV_EXAMPLES "/demo.qevx"}, false, false, false, false});
    ASSERT_TRUE(app.InitInstance());
    CMainFrame* frame = frames.GetFrame();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    ASSERT_EQ(frame->GetChildFrames().size(), 1u);
    CChildFrame* child = frame->GetActiveChild();
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->windowTitle(), "demo.qevx");
    EXPECT_EQ(frame->GetRecentFiles().GetFiles(), std::vector<std::string>{QEV_EXAMPLES "/demo.qevx"});
    // The console's lines, the kernel's start-up first, are in the message console bar.
    const QString console = frame->GetConsoleBar()->GetEdit().toPlainText();
    EXPECT_TRUE(console.contains("Loading Kernel DLL... Ok")) << console.left(300).toStdString();
    EXPECT_TRUE(console.contains("Loading Patch \"" QEV_EXAMPLES "/demo.qevx\"... Ok"));

    EXPECT_TRUE(frame->GetCommandState(ID_SYSTEM_START).enabled);
    EXPECT_FALSE(frame->GetCommandState(ID_SYSTEM_STOP).enabled);
    frame->OnCommand(ID_SYSTEM_START);
    ASSERT_TRUE(app.GetDocuments()->GetDocuments().front()->IsRunning());
    child->OnUpdateFrameTitle();
    EXPECT_EQ(child->windowTitle(), "demo.qevx - <RUNNING>");
    EXPECT_FALSE(frame->GetCommandState(ID_SYSTEM_START).enabled);
    EXPECT_TRUE(frame->GetCommandState(ID_SYSTEM_STOP).enabled);
    EXPECT_FALSE(frame->GetCommandState(ID_FILE_SAVE).enabled);  // not while it runs
    frame->OnCommand(ID_SYSTEM_STOP);
    EXPECT_FALSE(app.GetDocuments()->GetDocuments().front()->IsRunning());
    child->OnUpdateFrameTitle();
    EXPECT_EQ(child->windowTitle(), "demo.qevx");

    // Its window closes the unmodified document.
    EXPECT_TRUE(child->close());
    QTest::qWait(50);
    EXPECT_TRUE(app.GetDocuments()->GetDocuments().empty());
    EXPECT_TRUE(frame->GetChildFrames().empty());

    // Opened again from the recent files, then the frame closes with it open.
    frame->OnCommand(ID_FILE_MRU_FILE1);
    ASSERT_EQ(frame->GetChildFrames().size(), 1u);
    EXPECT_TRUE(frame->close());
    app.ExitInstance();
    EXPECT_TRUE(boxes.boxes.empty());
}

// The program started with dde while this editor runs hands its file over and
// ends; the tools dialog's new tool is in the Tools menu and runs on that patch.
TEST_F(EditorProgramTest, TheProgramsDdeStartOpensItsFileHereAndANewToolRunsOnIt)
{
    const std::string runtime = s_folder->folder / "runtime";
    std::filesystem::create_directories(runtime);
    const std::string socket = runtime + "/" + kHandOverSocketName;
    CShellRequestServer server;
    TakeShellStart(app, server, ShellCommand{}, socket);
    ASSERT_TRUE(app.InitInstance());
    CMainFrame* frame = frames.GetFrame();
    ASSERT_NE(frame, nullptr);
    const std::string path = s_folder->folder / "handed over.qevx";
    std::filesystem::copy_file(QEV_EXAMPLES "/demo.qevx", path, std::filesystem::copy_options::overwrite_existing);

    QProcess sender;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime));
    sender.setProcessEnvironment(environment);
    sender.start(QEV_QEVRAGUI, {"-DDE", QString::fromStdString(path)});
    ASSERT_TRUE(sender.waitForFinished(10000));
    EXPECT_EQ(sender.exitCode(), 0) << sender.readAllStandardError().toStdString();
    for (int i = 0; i < 250 && frame->GetChildFrames().size() < 2; ++i)
        QTest::qWait(20);
    ASSERT_EQ(frame->GetChildFrames().size(), 2u);
    ASSERT_NE(frame->GetActiveChild(), nullptr);
    EXPECT_EQ(frame->GetActiveChild()->windowTitle(), "handed over.qevx");
    // The navigator bar shows the active patch view's patch.
    CNavigationWnd* navigator = frame->GetNavigator();
    ASSERT_NE(navigator, nullptr);
    navigator->window()->show();
    navigator->repaint();
    EXPECT_GT(navigator->GetLayout().scale, 0);
    if (const char* shots = std::getenv("QEV_EDITOR_SCREENSHOTS"))
        frame->grab().save(QString(shots) + "/editor_navigator.png");
    CPatchDocument* handed = app.GetDocuments()->GetDocuments().back();
    app.NoteActiveDocument(*handed);

    // External Tools...: a new tool that writes down what it gets, waited for.
    const std::string out = s_folder->folder / "tool.txt";
    QTimer::singleShot(100, [&] {
        auto* dialog = dynamic_cast<CExternalToolsDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        QTest::mouseClick(dialog->findChild<QPushButton*>("add"), Qt::LeftButton);
        dialog->findChild<QLineEdit*>("title")->setText("Write down");
        dialog->findChild<QLineEdit*>("command")->setText(QEV_HAND_OVER_PROBE);
        dialog->findChild<QLineEdit*>("arguments")->setText(QString::fromStdString("tool \"" + out + "\" ${patch_name}"));
        QCheckBox* wait = dialog->findChild<QCheckBox*>("wait");
        QTest::mouseClick(wait, Qt::LeftButton, {}, QPoint(6, wait->height() / 2));
        dialog->accept();
    });
    frame->OnCommand(ID_EXTERNAL_TOOLS);
    ASSERT_EQ(app.GetSettings().tools.size(), 1u);
    CTQMenu* tools = frame->GetMenu("&Tools");
    ASSERT_NE(tools, nullptr);
    std::vector<std::string> items;
    for (QAction* action : tools->actions())
        if (CTQMenu::CommandOf(action) == 39000)
            items.push_back(action->text().toStdString());
    EXPECT_EQ(items, std::vector<std::string>{"Write down"});
    EXPECT_TRUE(frame->GetCommandState(39000).enabled);
    frame->OnCommand(39000);
    std::ifstream written(out);
    std::string folder, name;
    std::getline(written, folder);
    std::getline(written, name);
    EXPECT_EQ(name, "handed over.qevx");
    EXPECT_EQ(folder, std::filesystem::current_path().string());

    server.Stop();
    EXPECT_TRUE(frame->close());
    app.ExitInstance();
    EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes.front();
}

// Answers the options dialog once it runs modally over the frame.
void AnswerOptions(const std::function<void(COptionsDlg&)>& answer)
{
    QTimer::singleShot(0, [answer] {
        auto* dialog = qobject_cast<COptionsDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        answer(*dialog);
    });
}

TEST_F(EditorProgramTest, TheOptionsCommandRunsTheDialogOverTheFrameAndTakesOverAfterOk)
{
    app.SetShellCommand({{QEV_EXAMPLES "/demo.qevx"}, false, false, false, false});
    ASSERT_TRUE(app.InitInstance());
    CMainFrame* frame = frames.GetFrame();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    ASSERT_TRUE(frame->AreMDITabsOn());
    ASSERT_EQ(frame->GetChildFrames().size(), 1u);
    CTQDrawView* canvas = &frame->GetActiveChild()->GetView();
    EXPECT_EQ(canvas->GetGridStep().x, app.GetSettings().gridWidth);
    EXPECT_TRUE(frame->GetCommandState(ID_OPTIONS).enabled);
    // Cancel: the tabs stay, the page is remembered.
    AnswerOptions([](COptionsDlg& dialog) {
        dialog.SetActivePage(kPageGeneral);
        dialog.GetControls().general[4]->setChecked(false);
        dialog.reject();
    });
    frame->OnCommand(ID_OPTIONS);
    EXPECT_TRUE(frame->AreMDITabsOn());
    EXPECT_EQ(app.GetSettings().lastOptSelectedPage, kPageGeneral);
    // OK with "MDI Tabbed mode" cleared: the frame switches at once.
    AnswerOptions([frame](COptionsDlg& dialog) {
        EXPECT_EQ(dialog.GetActiveIndex(), kPageGeneral);
        EXPECT_EQ(dialog.parentWidget(), frame);
        dialog.GetControls().general[4]->setChecked(false);
        dialog.SetActivePage(kPageEditor);
        dialog.GetControls().snap->setChecked(true);
        dialog.GetControls().gridWidth->setValue(24);
        dialog.GetControls().gridHeight->setValue(12);
        dialog.accept();
    });
    frame->OnCommand(ID_OPTIONS);
    EXPECT_FALSE(frame->AreMDITabsOn());
    EXPECT_EQ(app.GetSettings().mdiTabbed, 0);
    // The open canvas takes the new grid step at once.
    EXPECT_EQ(canvas->GetGridStep().x, 24.0);
    EXPECT_EQ(canvas->GetGridStep().y, 12.0);
    EXPECT_TRUE(canvas->IsSnapToGrid());
    app.ExitInstance();
}

}  // namespace
}  // namespace qev::editor
