// The editor's main window on the application object and the real kernel:
// the demo patch opened from the command line in a child window, started and
// stopped from its commands, closed by its window, and the frame closed.
#include "hosts/editor/frame/editor_main_frame.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "hosts/editor/core/testing_kernel.h"
#include "hosts/editor/frame/main_frame.h"
#include "hosts/editor/frame/tq_menu.h"

namespace qev::editor {
namespace {

using namespace testing;

class EditorProgramTest : public EditorKernelTest {};

TEST_F(EditorProgramTest, TheDemoOpensInItsWindowRunsStopsAndClosesWithTheFrame)
{
    AnsweringPresenter boxes;
    CQtAppPlatform platform(&boxes);
    CEditorFrameFactory frames;
    CTQXmlSettings store;
    store.Open(std::string(s_folder->folder / "program_settings.xml").c_str(), true);
    CQevraGUIApp app(platform, frames, &store);
    app.SetKernelLibraryPath(s_folder->kernel);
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

}  // namespace
}  // namespace qev::editor
