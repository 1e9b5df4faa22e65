// The editor's main window on the application object and the real kernel:
// the demo patch opened from the command line in a child window, started and
// stopped from its commands, closed by its window, and the frame closed; the
// patch view in its window (blocks, links, run level, selection, timers), a
// save and a reopen giving the same patch, and a display docked on the canvas
// while its patch runs. With QEV_SCREENSHOT_DIR set the pictures are written there.
#include "hosts/editor/frame/editor_main_frame.h"

#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QScrollBar>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QListWidget>
#include <QMimeData>
#include <QUrl>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QScreen>
#include <QStyleOptionSlider>
#include <QToolTip>
#include <QTabWidget>
#include <QTest>
#include <QHelpEvent>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <set>
#include <sstream>

#include "common/files/module_resources.h"
#include "common/files/scoped_env.h"
#include "hosts/controls/button.h"
#include "hosts/controls/edit.h"
#include "hosts/controls/testing/combo_lists.h"
#include "hosts/controls/testing/qt_testing.h"
#include "hosts/editor/views/testing_view_points.h"
#include "hosts/controls/testing/screenshots.h"
#include "hosts/editor/app/shell_hand_over.h"
#include "hosts/editor/bars/catalog_bar.h"
#include "hosts/editor/bars/navigator_wnd.h"
#include "hosts/editor/bars/search_bar.h"
#include "hosts/editor/canvas/canvas_test_support.h"
#include "hosts/editor/canvas/draw_action.h"
#include "hosts/editor/core/editor_strings.h"
#include "hosts/editor/core/testing_document.h"
#include "hosts/editor/core/testing_kernel.h"
#include "hosts/editor/frame/main_frame.h"
#include "hosts/editor/interaction/tree_ctrl_ex.h"
#include "hosts/editor/frame/tq_menu.h"
#include "hosts/editor/interaction/block_dialogs.h"
#include "hosts/editor/tools/external_tools_dlg.h"
#include "hosts/editor/options/options_dlg.h"
#include "hosts/editor/views/block_view.h"
#include "hosts/editor/views/generator_control_widgets.h"
#include "hosts/editor/views/generator_views.h"
#include "hosts/editor/views/gui_object_view.h"
#include "hosts/editor/views/link_view.h"
#include "hosts/editor/views/patch_view.h"
#include "hosts/editor/views/subpatch_block_view.h"
#include "hosts/editor/views/testing_view_points.h"
#include "hosts/editor/views/testing_views.h"
#include "hosts/editor/widgets/draw_view_widget.h"
#include "hosts/editor/widgets/text_viewer.h"
#include "examples/patch_builder.h"
#include "hosts/loader/kernel_loader.h"
#include "qev/IBlockLayoutOperations.h"
#include "qev/IBlockOperations.h"
#include "qev/IDatatypeLayouts.h"
#include "qev/ICatalog.h"
#include "qev/IKernelCatalogs.h"
#include "qev/IScalarDatatypes.h"
#include "sdk/class_bitmaps.h"

namespace qev::editor {
namespace {

using namespace testing;
using tqc::testing::SaveScreenshot;

// How long a test waits for the program to show what it should: a machine
// whose cores are all busy can take seconds to hand a move, a popup's events
// or a timer on.
constexpr int kShowWaitMs = 15000;

// The application over the Qt platform and the editor's frame, its settings in a store of the test's own.
class EditorProgramTest : public EditorKernelTest {
 protected:
    // The demo patch copied into the test's folder under a name of its own.
    static std::string CopyOfDemo(const std::string& name)
    {
        const std::string path = s_folder->folder / name;
        std::filesystem::copy_file(std::string(QEV_EXAMPLES) + "/demo.qevx", path, std::filesystem::copy_options::overwrite_existing);
        return path;
    }
    static void SetUpTestSuite()
    {
        EditorKernelTest::SetUpTestSuite();
        s_folder->Register(QEV_FIXTURE_MODULE);
        s_folder->Register(QEV_BASE_DATATYPES_MODULE);
        s_folder->Register(QEV_BASE_MODULE);
        s_folder->Register(QEV_CONSOLE_TEST_MODULE);
    }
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

// The screen kept as <name>.png in the screenshot folder, if there is one.
void Shot(QWidget& window, const char* name)
{
    const std::string path = tqc::testing::ScreenshotPath(std::string(name) + ".png");
    if (path.empty())
        return;
    QTest::qWait(300);
    window.screen()->grabWindow(0).save(QString::fromStdString(path));
}

QStringList TopLevelTexts(const QTreeWidget& tree)
{
    QStringList texts;
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        texts.push_back(tree.topLevelItem(i)->text(0));
    return texts;
}

// One run of the program on a settings file of the test's own.
struct ProgramRun {
    ProgramRun(const std::string& settings, const std::string& kernel, std::vector<std::string> files)
    {
        store.Open(settings.c_str(), false);
        app.SetKernelLibraryPath(kernel);
        app.SetShellCommand({std::move(files), false, false, false, false, {}});
    }
    AnsweringPresenter boxes;
    CQtAppPlatform platform{&boxes};
    CEditorFrameFactory frames;
    CTQXmlSettings store;
    CQevraGUIApp app{platform, frames, &store};
};

// The console's lines other than warnings.
std::string Filtered(const QString& console)
{
    std::string text;
    for (const QString& line : console.split('\n'))
        if (!line.startsWith("WRN>"))
            text += line.toStdString() + "\n";
    return text;
}

CPatchView& ViewOf(CChildFrame& child) { return dynamic_cast<CPatchView&>(child.GetView()); }

template <class View>
std::size_t Count(const CPatchView& view)
{
    std::size_t count = 0;
    for (CTQDrawObject* object : view.GetObjects())
        count += dynamic_cast<View*>(object) != nullptr ? 1 : 0;
    return count;
}

// A run of the program started at once, the display windows' backend loaded,
// on a new settings file of the test's folder.
struct Program : ProgramRun {
    Program(const std::string& folder, const std::string& kernel, std::vector<std::string> files)
        : Program(SettingsFile{folder + "/program_" + std::to_string(s_runs++) + ".xml"}, kernel, std::move(files))
    {
    }
    // On a settings file that the next run reads again.
    struct SettingsFile {
        std::string path;
    };
    Program(const SettingsFile& settings, const std::string& kernel, std::vector<std::string> files)
        : ProgramRun(settings.path, kernel, std::move(files))
    {
        std::string error;
        backend = platform.LoadWindowBackend(QEV_QT_BACKEND, &error);
        EXPECT_TRUE(backend) << error;
        started = app.InitInstance();
        frame = frames.GetFrame();
    }
    ~Program() { app.ExitInstance(); }
    static inline int s_runs = 0;
    CMainFrame* frame = nullptr;
    bool backend = false;
    bool started = false;
};

TEST_F(EditorProgramTest, TheDemoOpensInItsWindowRunsStopsAndClosesWithTheFrame)
{
    app.SetShellCommand({{std::string(QEV_EXAMPLES) + "/demo.qevx"}, false, false, false, false, {}});
    ASSERT_TRUE(app.InitInstance());
    CMainFrame* frame = frames.GetFrame();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    ASSERT_EQ(frame->GetChildFrames().size(), 1u);
    CChildFrame* child = frame->GetActiveChild();
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->windowTitle(), "demo.qevx");
    EXPECT_EQ(frame->GetRecentFiles().GetFiles(), std::vector<std::string>{std::string(QEV_EXAMPLES) + "/demo.qevx"});
    // The console's lines, the kernel's start-up first, are in the message console bar.
    const QString console = frame->GetConsoleBar()->GetEdit().toPlainText();
    EXPECT_TRUE(console.contains("Loading Kernel DLL... Ok")) << console.left(300).toStdString();
    EXPECT_TRUE(console.contains(QString("Loading Patch \"") + QEV_EXAMPLES + "/demo.qevx\"... Ok"));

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

    // Another program with the focus (here, the events of its taking it)
    // leaves the patch window the current one, and its document's menus on
    // the menu line.
    QEvent programDeactivated(QEvent::ApplicationDeactivate);
    QApplication::sendEvent(qApp, &programDeactivated);
    for (QWidget* widget : frame->findChildren<QWidget*>()) {
        QEvent windowDeactivated(QEvent::WindowDeactivate);
        QApplication::sendEvent(widget, &windowDeactivated);
    }
    QApplication::processEvents();
    EXPECT_EQ(frame->GetActiveChild(), child);
    ASSERT_NE(frame->GetMenu("&File"), nullptr);
    EXPECT_NE(frame->GetMenu("&File")->FindCommand(ID_FILE_CLOSE), nullptr);
    EXPECT_TRUE(frame->GetCommandState(ID_FILE_CLOSE).enabled);
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame, kShowWaitMs));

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

// A patch of one block (the console tests' "overruns") whose executions last
// the given milliseconds, every 10 ms, written through the program's kernel.
std::string OverrunningPatch(Qev::IKernel& kernel, const std::string& path, std::int32_t executeMs)
{
    Qev::examples::PatchBuilder b(kernel);
    Qev::counted_ref<Qev::IPatch> patch(kernel.CreatePatch());
    Qev::IBlock* busy = b.Add(*patch.get(), "console_test", "overruns", "busy");
    b.SetTime(*patch.get(), busy, "period", 100'000);
    b.SetInt(*patch.get(), busy, "execute_ms", executeMs);
    patch->SavePatch(path.c_str(), "base", "qevx");
    return path;
}

// The Stop of a patch whose block overruns its period: it takes the block in
// hand and no more (the pass after it never begins). While that block keeps
// it waiting, the window goes on answering (its timers run, the wait dialog
// moves) and, 3 s after the stop, the message console names the block.
TEST_F(EditorProgramTest, TheStopOfAnOverrunningPatchKeepsTheWindowAnsweringAndNamesTheBlockInHand)
{
    ASSERT_TRUE(app.InitInstance());
    CMainFrame* frame = frames.GetFrame();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    for (const bool isSlow : {false, true}) {
        SCOPED_TRACE(isSlow ? "6 s executions" : "50 ms executions");
        const std::string patch = OverrunningPatch(*app.GetKernel()->GetKernel(),
                                                   s_folder->folder / (isSlow ? "overruns_6s.qevx" : "overruns.qevx"),
                                                   isSlow ? 6000 : 50);
        CPatchDocument* document = app.GetDocuments()->OpenDocumentFile(patch);
        ASSERT_NE(document, nullptr);
        frame->OnCommand(ID_SYSTEM_START);
        ASSERT_TRUE(document->IsRunning());
        // The block is in its first execution.
        QTest::qWait(300);
        int ticks = 0;
        QTimer answering;
        QObject::connect(&answering, &QTimer::timeout, [&ticks] { ++ticks; });
        answering.start(100);
        QString consoleWhileWaiting;
        if (isSlow)
            QTimer::singleShot(4500, [&] {
                // The console wraps its lines at its width: the message is joined again.
                consoleWhileWaiting = frame->GetConsoleBar()->GetEdit().toPlainText().replace("\nWRN> ", "");
                Shot(*frame, "editor_stop_waiting_for_a_block");
            });
        QElapsedTimer took;
        took.start();
        frame->OnCommand(ID_SYSTEM_STOP);
        const qint64 ms = took.elapsed();
        answering.stop();
        EXPECT_FALSE(document->IsRunning());
        const QString named = "The block \"busy\" (console_test, overruns) in Execute has not returned 3 s after the "
                              "stop: the patch stops once it returns.";
        if (isSlow) {
            EXPECT_GT(ms, 4500);
            EXPECT_LT(ms, 12000);
            EXPECT_GE(ticks, 30) << "the window's timers ran while the stop waited";
            EXPECT_TRUE(consoleWhileWaiting.contains(named)) << consoleWhileWaiting.right(400).toStdString();
            Shot(*frame, "editor_stopped_after_the_block");
        } else {
            EXPECT_LT(ms, 1000);
            EXPECT_FALSE(frame->GetConsoleBar()->GetEdit().toPlainText().replace("\nWRN> ", "").contains(named));
        }
    }
    EXPECT_TRUE(frame->close());
    app.ExitInstance();
}

// The program's end with a patch running whose block's execution outlasts
// the shut-down's grace: the block in hand is named when the grace is over
// (the program's own handler then ends the program with 251; here the test's
// takes the name, and the end goes on once the block returns).
TEST_F(EditorProgramTest, TheEndOfTheProgramNamesABlockThatOutlastsTheGrace)
{
    ASSERT_TRUE(app.InitInstance());
    CMainFrame* frame = frames.GetFrame();
    ASSERT_NE(frame, nullptr);
    const std::string patch =
        OverrunningPatch(*app.GetKernel()->GetKernel(), s_folder->folder / "overruns_at_the_end.qevx", 6000);
    CPatchDocument* document = app.GetDocuments()->OpenDocumentFile(patch);
    ASSERT_NE(document, nullptr);
    frame->OnCommand(ID_SYSTEM_START);
    ASSERT_TRUE(document->IsRunning());
    QTest::qWait(300);
    std::string named;
    double namedAfter = 0.0;
    QElapsedTimer took;
    app.GetKernel()->SetStuckCallHandler([&](const std::string& call) {
        named = call;
        namedAfter = static_cast<double>(took.elapsed()) / 1000.0;
    });
    took.start();
    app.ExitInstance();
    EXPECT_EQ(named, "\"busy\" (console_test, overruns) in Execute");
    EXPECT_GE(namedAfter, CEditorKernel::kShutdownGraceSeconds);
    EXPECT_LT(namedAfter, CEditorKernel::kShutdownGraceSeconds + 1.0);
}

// The program started with CloseOnFail on a file it cannot open ends with
// status 1 and names the file on stderr (was: status 0 and not a word).
TEST_F(EditorProgramTest, TheProgramsStartWithCloseOnFailEndsWithStatusOneNamingTheFile)
{
    const std::string broken = s_folder->folder / "broken \"$x\".qevx";
    std::ofstream(broken) << "<not a patch";
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("XDG_CONFIG_HOME", QString::fromStdString(s_folder->folder / "closeonfail-config"));
    environment.insert("XDG_RUNTIME_DIR", QString::fromStdString(s_folder->folder / "closeonfail-runtime"));
    program.setProcessEnvironment(environment);
    program.start(QEV_QEVRAGUI, {"-closeonfail", QString::fromStdString(broken)});
    ASSERT_TRUE(program.waitForFinished(30000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 1);
    // (The off-screen platform may say a line of its own.)
    const std::string said = program.readAllStandardError().toStdString();
    EXPECT_NE(said.find("QevraGUI: could not open " + broken + "\n"), std::string::npos) << said;
    EXPECT_EQ(said.find("QevraGUI:"), said.rfind("QevraGUI:")) << said;
}

// The program started where no X server answers (a display number far beyond
// any server's, and none set at all) says so and ends with status 1; the
// toolkit alone would abort the process.
TEST_F(EditorProgramTest, TheProgramWithoutAReachableDisplaySaysSoAndEndsWithStatusOne)
{
    const std::string display = ":" + std::to_string(60000 + ::getpid() % 5000);
    ASSERT_FALSE(std::filesystem::exists("/tmp/.X11-unix/X" + display.substr(1)));
    const struct {
        const char* display;
        std::string said;
    } cases[] = {{display.c_str(), "cannot connect to the X display \"" + display + "\""},
                 {"", "no display (DISPLAY is not set"}};
    for (const auto& c : cases) {
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "xcb");
        environment.insert("DISPLAY", c.display);
        environment.remove("WAYLAND_DISPLAY");
        environment.insert("XDG_CONFIG_HOME", QString::fromStdString(s_folder->folder / "nodisplay-config"));
        program.setProcessEnvironment(environment);
        program.start(QEV_QEVRAGUI, {QString(QEV_EXAMPLES) + "/demo.qevx"});
        ASSERT_TRUE(program.waitForFinished(30000));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << c.display;
        EXPECT_EQ(program.exitCode(), 1) << c.display;
        const std::string said = program.readAllStandardError().toStdString();
        EXPECT_EQ(said.find("QevraGUI: cannot open the display: " + c.said), 0u) << said;
    }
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
    const std::string path = CopyOfDemo("handed over.qevx");

    QProcess sender;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime));
    sender.setProcessEnvironment(environment);
    sender.start(QEV_QEVRAGUI, {"-DDE", QString::fromStdString(path)});
    ASSERT_TRUE(sender.waitForFinished(10000));
    EXPECT_EQ(sender.exitCode(), 0) << sender.readAllStandardError().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame->GetChildFrames().size() >= 2; }, kShowWaitMs));
    ASSERT_EQ(frame->GetChildFrames().size(), 2u);
    ASSERT_NE(frame->GetActiveChild(), nullptr);
    EXPECT_EQ(frame->GetActiveChild()->windowTitle(), "handed over.qevx");
    // The navigator bar shows the active patch view's patch.
    CNavigationWnd* navigator = frame->GetNavigator();
    ASSERT_NE(navigator, nullptr);
    navigator->window()->show();
    navigator->repaint();
    EXPECT_GT(navigator->GetLayout().scale, 0);
    SaveScreenshot(*frame, "editor_navigator.png");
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
    app.SetShellCommand({{std::string(QEV_EXAMPLES) + "/demo.qevx"}, false, false, false, false, {}});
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

// What the screen shows of a widget, and what the widget paints now.
std::pair<QImage, QImage> ShownAndPainted(QWidget& widget)
{
    const QPoint origin = widget.mapToGlobal(QPoint(0, 0));
    const QImage shown = widget.screen()->grabWindow(0, origin.x(), origin.y(), widget.width(), widget.height()).toImage();
    const QImage painted = widget.grab().toImage();
    return {shown.convertToFormat(QImage::Format_RGB32), painted.convertToFormat(QImage::Format_RGB32)};
}

TEST_F(EditorProgramTest, AChangedGridStepRedrawsEveryOpenCanvasAtOnce)
{
    app.SetShellCommand({{CopyOfDemo("grid_one.qevx"), CopyOfDemo("grid_two.qevx")}, false, false, false, false, {}});
    ASSERT_TRUE(app.InitInstance());
    CMainFrame* frame = frames.GetFrame();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    // Both windows side by side in sight: the tabs off first.
    AnswerOptions([](COptionsDlg& dialog) {
        dialog.SetActivePage(kPageGeneral);
        dialog.GetControls().general[4]->setChecked(false);
        dialog.accept();
    });
    frame->OnCommand(ID_OPTIONS);
    ASSERT_FALSE(frame->AreMDITabsOn());
    frame->OnCommand(ID_WINDOW_TILE_HORZ);
    const std::vector<CChildFrame*> children = frame->GetChildFrames();
    ASSERT_EQ(children.size(), 2u);
    std::vector<QWidget*> canvases;
    std::vector<QImage> before;
    QTest::qWait(100);
    for (CChildFrame* child : children) {
        ASSERT_TRUE(child->isVisible());
        auto* area = dynamic_cast<QAbstractScrollArea*>(child->GetView().GetViewport());
        ASSERT_NE(area, nullptr);
        canvases.push_back(area->viewport());
        before.push_back(ShownAndPainted(*canvases.back()).first);
    }
    const int width = app.GetSettings().gridWidth == 24 ? 30 : 24;
    AnswerOptions([width](COptionsDlg& dialog) {
        dialog.SetActivePage(kPageEditor);
        dialog.GetControls().snap->setChecked(true);
        dialog.GetControls().showGrid->setChecked(true);
        dialog.GetControls().gridWidth->setValue(width);
        dialog.GetControls().gridHeight->setValue(12);
        dialog.accept();
    });
    frame->OnCommand(ID_OPTIONS);
    for (std::size_t i = 0; i < children.size(); ++i) {
        CTQDrawView& canvas = children[i]->GetView();
        EXPECT_EQ(canvas.GetGridStep().x, double(width)) << i;
        EXPECT_EQ(canvas.GetGridStep().y, 12.0) << i;
        EXPECT_TRUE(canvas.IsSnapToGrid()) << i;
        EXPECT_TRUE(canvas.IsGridShown()) << i;
        // The whole canvas on the screen is painted anew, not only where the dialog lay.
        QTest::qWait(100);
        const auto [shown, painted] = ShownAndPainted(*canvases[i]);
        EXPECT_TRUE(shown != before[i]) << i;
        EXPECT_TRUE(shown == painted) << i;
    }
    Shot(*frame, "program_grid_two_canvases");
    app.ExitInstance();
}

// Help > About opens the About box over the frame with the program's version
// record, the standard edition and the loader's kernel version; its Credits and
// License buttons show their texts in the text viewer.
TEST_F(EditorProgramTest, TheHelpMenusAboutOpensTheAboutBoxWithItsCreditsAndLicense)
{
    static const tqc::VersionTranslation versions[] = {{0x0409, 0x04B0, "5, 5, 0"}};
    static const tqc::ModuleResourceTable program = {nullptr, 0, versions, 1};
    tqc::RegisterModuleResources(nullptr, &program);
    tqc::testing::ScopedEnv noInstall("XDG_CONFIG_DIRS", std::string(s_folder->folder / "no_machine_store").c_str());
    app.SetShellCommand({{std::string(QEV_EXAMPLES) + "/demo.qevx"}, false, false, false, false, {}});
    ASSERT_TRUE(app.InitInstance());
    CMainFrame* frame = frames.GetFrame();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    CTQMenu* help = frame->GetMenu("&Help");
    ASSERT_NE(help, nullptr);
    ASSERT_NE(help->FindCommand(ID_APP_ABOUT), nullptr);
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    EXPECT_TRUE(frame->GetCommandState(ID_APP_ABOUT).enabled);

    // The viewer of a button's text, answered once it runs over the box.
    std::vector<std::pair<QString, QString>> viewed;
    auto press = [&viewed](QWidget& box, const QString& button) {
        QTimer::singleShot(0, [&viewed] {
            auto* viewer = dynamic_cast<CReadOnlyTextDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(viewer, nullptr);
            viewed.emplace_back(viewer->windowTitle(), viewer->TextControl()->toPlainText());
            viewer->reject();
        });
        for (QPushButton* candidate : box.findChildren<QPushButton*>())
            if (candidate->text() == button)
                QTest::mouseClick(candidate, Qt::LeftButton);
    };
    bool shown = false;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* box = dynamic_cast<CAboutDlg*>(QApplication::activeModalWidget());
        if (!box || shown)
            return;
        shown = true;
        EXPECT_EQ(box->parentWidget(), frame);
        EXPECT_EQ(box->windowTitle(), "About Qevra Development Environment");
        EXPECT_EQ(box->VersionText(1150), "5.5.0 <Dev>");
        EXPECT_EQ(box->VersionText(1152).toStdString(), app.GetKernel()->GetLoader()->GetVersion());
        EXPECT_EQ(box->VersionText(1153), "Standard Edition");
        Shot(*frame, "program_about_box");
        press(*box, "Credits...");
        press(*box, "License");
        box->accept();
    });
    answer.start(50);
    // Alt+H opens the Help menu, A chooses "&About Qevra...".
    QTest::keyClick(frame, Qt::Key_H, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) == help; }));
    QTest::keyClick(help, Qt::Key_A);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown; }));
    ASSERT_EQ(viewed.size(), 2u);
    EXPECT_EQ(viewed[0].first, "Credits");
    EXPECT_TRUE(viewed[0].second.contains("Qt 6")) << viewed[0].second.toStdString();
    EXPECT_EQ(viewed[1].first, "License");
    EXPECT_TRUE(viewed[1].second.contains("All rights reserved.")) << viewed[1].second.toStdString();
    app.ExitInstance();
    tqc::UnregisterModuleResources(nullptr);
}

// What the pointer and the popups were at when a status bar check failed.
std::string PointerState(QWidget* widget, QPoint point)
{
    std::ostringstream text;
    const QPoint global = widget->mapToGlobal(point);
    const QPoint cursor = QCursor::pos();
    text << "the pointer is at (" << cursor.x() << "," << cursor.y() << "), the test put it at (" << global.x() << ","
         << global.y() << ") on a " << widget->metaObject()->className() << (widget->isVisible() ? "" : " not shown");
    if (QWidget* under = QApplication::widgetAt(cursor))
        text << "; under it: a " << under->metaObject()->className();
    QWidget* popup = QApplication::activePopupWidget();
    text << "; popup up: " << (popup ? popup->metaObject()->className() : "none");
    if (auto* menu = qobject_cast<QMenu*>(widget)) {
        QAction* active = menu->activeAction();
        text << "; the menu's active item: " << (active ? "\"" + active->text().toStdString() + "\"" : "none");
        if (QAction* item = menu->actionAt(point))
            text << ", the item at the point: \"" << item->text().toStdString() << "\""
                 << (item->isEnabled() ? "" : " (disabled)");
    }
    return text.str();
}

// Whether the label shows the text within kShowWaitMs; if not, a failure
// saying what it shows.
bool ShowsText(const QLabel& label, const QString& text)
{
    return QTest::qWaitFor([&] { return label.text() == text; }, kShowWaitMs) ||
           (ADD_FAILURE() << "after " << kShowWaitMs / 1000 << " s the status bar shows \""
                          << label.text().toStdString() << "\", not \"" << text.toStdString() << "\"",
            false);
}

// The pointer on the point of the widget until the status bar shows the text,
// kShowWaitMs at most. On a busy machine the X server's crossing events (a
// popup's pointer grab, a window's exposure) can come after the test's move
// and take the hover away again; a menu also takes no move until the pointer
// has moved since it opened, and a button shows its prompt when the pointer
// enters it. So every half second while the text is not shown, the pointer
// leaves the widget and comes back, a pixel aside each time. On failure,
// what the pointer and the popups were at.
::testing::AssertionResult ShowsUnderPointer(const QLabel& status, QWidget* widget, QPoint point, const QString& text)
{
    constexpr int kAgainMs = 500;
    QElapsedTimer waited;
    waited.start();
    for (int moves = 0;; ++moves) {
        if (moves > 0)
            tqc::testing::PointerTo(widget, QPoint(-8, point.y()));
        tqc::testing::PointerTo(widget, point + QPoint(moves % 2, 0));
        if (QTest::qWaitFor([&] { return status.text() == text; }, kAgainMs))
            return ::testing::AssertionSuccess();
        if (waited.elapsed() >= kShowWaitMs)
            return ::testing::AssertionFailure()
                   << "after " << kShowWaitMs / 1000 << " s and " << moves + 1
                   << " moves of the pointer the status bar shows \""
                   << status.text().toStdString() << "\", not \"" << text.toStdString() << "\"; "
                   << PointerState(widget, point);
    }
}

// The status bar shows the prompt of the menu item or toolbar button under the
// pointer: the active view's own for its commands, the string table's for the
// frame's; "Ready" again when the pointer leaves.
TEST_F(EditorProgramTest, AMenuItemOrAButtonUnderThePointerShowsItsPromptInTheStatusBar)
{
    app.SetShellCommand({{std::string(QEV_EXAMPLES) + "/demo.qevx"}, false, false, false, false, {}});
    ASSERT_TRUE(app.InitInstance());
    CMainFrame* frame = frames.GetFrame();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    ASSERT_NE(frame->GetActiveChild(), nullptr);
    EXPECT_EQ(frame->GetMessageString(ID_FILE_SAVE), "Save the active patch");
    EXPECT_EQ(frame->GetMessageString(ID_EDIT_CUT), "Move the selection to the clipboard");  // the view's
    EXPECT_EQ(frame->GetMessageString(ID_FILE_MRU_FILE1 + 3), "Open this patch");
    EXPECT_EQ(frame->GetMessageString(1), "");
    QLabel* status = frame->GetStatusPane();
    EXPECT_EQ(status->text(), "Ready");
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));

    // The pointer on an item of a menu opened by its key, until the prompt shows.
    auto point = [frame, status](Qt::Key key, const char* title, unsigned id, const char* prompt) {
        CTQMenu* menu = frame->GetMenu(title);
        if (menu && QApplication::activePopupWidget() != menu)
            QTest::keyClick(frame, key, Qt::AltModifier);
        QAction* item = menu ? menu->FindCommand(id) : nullptr;
        if (!item)
            return ::testing::AssertionFailure() << "the menu " << title << " has no item " << id;
        if (!QTest::qWaitFor([&] { return QApplication::activePopupWidget() == menu; }, kShowWaitMs))
            return ::testing::AssertionFailure() << "the menu " << title << " did not open";
        return ShowsUnderPointer(*status, menu, menu->actionGeometry(item).center(), QString(prompt));
    };
    CTQMenu* file = frame->GetMenu("&File");
    ASSERT_TRUE(point(Qt::Key_F, "&File", ID_FILE_SAVE, "Save the active patch"));
    Shot(*frame, "program_status_prompt");
    ASSERT_TRUE(point(Qt::Key_F, "&File", ID_FILE_PRINT_DIRECT,
                      "Print the active patch on the default printer without asking"));
    file->hide();
    EXPECT_TRUE(ShowsText(*status, QString("Ready")));

    // The Edit menu's commands are the view's: its prompt.
    CTQMenu* edit = frame->GetMenu("&Edit");
    ASSERT_TRUE(point(Qt::Key_E, "&Edit", ID_EDIT_SELECT_ALL, "Select every object"));
    QTest::keyClick(edit, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activePopupWidget() == nullptr; }, kShowWaitMs));
    EXPECT_TRUE(ShowsText(*status, QString("Ready")));

    // A toolbar button: its prompt while the pointer is over it (the off-screen
    // platform moves no pointer over widgets; the virtual display does).
    if (QGuiApplication::platformName() == "offscreen") {
        app.ExitInstance();
        return;
    }
    CTQToolBar* system = frame->GetToolBar(ID_SYSTEM_TOOLBAR);
    ASSERT_NE(system, nullptr);
    QWidget* start = system->widgetForAction(system->FindButton(ID_SYSTEM_START));
    ASSERT_NE(start, nullptr);
    EXPECT_TRUE(ShowsUnderPointer(*status, start, start->rect().center(), QString("Start the patch")));
    Shot(*frame, "program_status_prompt_button");
    EXPECT_TRUE(
        ShowsUnderPointer(*status, frame->GetActiveChild()->GetViewWidget(), QPoint(400, 300), QString("Ready")));
    app.ExitInstance();
}

TEST_F(EditorProgramTest, TheBarsShowTheRunsConsoleAndProfilingTakeTheTextCommandsAndKeepTheirLayout)
{
    const std::string settings = std::string(s_folder->folder / "bars_settings.xml");
    {
        ProgramRun run(settings, s_folder->kernel, {std::string(QEV_EXAMPLES) + "/demo.qevx", std::string(QEV_EXAMPLES) + "/math_demo.qevx"});
        ASSERT_TRUE(run.app.InitInstance());
        CMainFrame* frame = run.frames.GetFrame();
        ASSERT_NE(frame, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
        ASSERT_EQ(frame->GetChildFrames().size(), 2u);

        // The bars in their docks with their titles.
        CTQSizingControlBar* properties = frame->GetSizingBar(ID_PROPERTY_BAR);
        CTQSizingControlBar* console = frame->GetSizingBar(ID_CONSOLE_BAR);
        ASSERT_NE(properties, nullptr);
        ASSERT_NE(console, nullptr);
        EXPECT_EQ(properties->widget(), frame->GetPropertyBar());
        EXPECT_EQ(console->widget(), frame->GetConsoleBar());
        EXPECT_EQ(properties->windowTitle().toStdString(), FindEditorString(1002));
        EXPECT_EQ(console->windowTitle().toStdString(), FindEditorString(1000));
        EXPECT_EQ(frame->dockWidgetArea(properties), Qt::LeftDockWidgetArea);
        EXPECT_EQ(frame->dockWidgetArea(console), Qt::BottomDockWidgetArea);
        EXPECT_TRUE(properties->isVisible());

        // Profiling on: the page comes; a run of the active patch fills it.
        CPropertyBar& bar = *frame->GetPropertyBar();
        EXPECT_EQ(bar.GetTabs()->count(), 2);
        frame->OnCommand(ID_PROFILING);
        ASSERT_TRUE(frame->GetCommandState(ID_PROFILING).checked);
        ASSERT_EQ(bar.GetTabs()->count(), 3);
        bar.GetTabs()->setCurrentIndex(CPropertyBarTabs::kProfiling);
        frame->OnCommand(ID_SYSTEM_START);
        QTest::qWait(400);
        frame->OnCommand(ID_SYSTEM_STOP);
        const QStringList roots = TopLevelTexts(*bar.GetProfilingPage().GetTree());
        EXPECT_TRUE(roots.filter("Patch").size() == 1) << roots.join(" | ").toStdString();
        bar.GetProfilingPage().GetTree()->expandAll();
        Shot(*frame, "program_profiling");

        // A tag of the console brings its document's window to the front.
        CConsoleBar& consoleBar = *frame->GetConsoleBar();
        const QString text = consoleBar.GetEdit().toPlainText();
        EXPECT_TRUE(text.contains("math_demo.qevx\"... Ok")) << text.toStdString();
        // The run's lines name the patch that ran (the active one, math_demo).
        ASSERT_EQ(consoleBar.GetText().GetTags().size(), 1u);
        const ConsoleTag first = consoleBar.GetText().GetTags().front();
        EXPECT_TRUE(text.mid(first.start, first.end - first.start).contains("Starting Patch \"math_demo.qevx\""));
        std::vector<CChildFrame*> children = frame->GetChildFrames();
        CChildFrame* demoChild = children[0]->GetDocument().GetTitle() == "demo.qevx" ? children[0] : children[1];
        frame->GetWorkspace()->setActiveSubWindow(demoChild);
        ASSERT_EQ(frame->GetActiveChild(), demoChild);
        int beeps = 0;
        consoleBar.SetBeeper([&beeps] { ++beeps; });
        consoleBar.ClickAt(first.start - 2);  // an untagged line
        EXPECT_EQ(beeps, 1);
        EXPECT_EQ(frame->GetActiveChild(), demoChild);
        consoleBar.ClickAt((first.start + first.end) / 2);
        QApplication::processEvents();
        ASSERT_NE(frame->GetActiveChild(), nullptr);
        EXPECT_EQ(frame->GetActiveChild()->GetDocument().GetTitle(), "math_demo.qevx");
        EXPECT_EQ(beeps, 1);
        EXPECT_EQ(consoleBar.GetEdit().textCursor().selectedText().size(), first.end - first.start);

        // The console takes Copy, Clear and Select All while it has the focus.
        consoleBar.GetEdit().moveCursor(QTextCursor::End);
        consoleBar.GetEdit().setFocus();
        QApplication::processEvents();
        ASSERT_TRUE(consoleBar.GetEdit().hasFocus());
        EXPECT_FALSE(frame->GetCommandState(ID_EDIT_COPY).enabled);
        EXPECT_FALSE(frame->GetCommandState(ID_EDIT_UNDO).enabled);  // the rest of Edit: not the view's
        frame->OnCommand(ID_EDIT_SELECT_ALL);
        EXPECT_EQ(consoleBar.GetEdit().textCursor().selectedText().size(), consoleBar.GetEdit().document()->characterCount() - 1);
        EXPECT_TRUE(frame->GetCommandState(ID_EDIT_COPY).enabled);
        frame->OnCommand(57633);  // C&lear
        EXPECT_TRUE(consoleBar.GetEdit().toPlainText().isEmpty());
        EXPECT_TRUE(consoleBar.GetText().GetTags().empty());

        // The view has the focus again: its own Undo, with the drop-down of the main toolbar.
        CChildFrame* demo = frame->GetActiveChild();
        CTQDrawView& view = demo->GetView();
        // The run above left its runtime-changes point in the history; the steps below start afresh.
        view.GetHistory().Clear();
        auto* box = new canvas_test::TrackedBox({48, 48, 120, 96});
        view.AddObject(box, true);
        view.SelectOnly(box);
        demo->GetViewWidget()->setFocus();
        QApplication::processEvents();
        EXPECT_EQ(frame->GetRoutes().Count(), 0u);
        for (int i = 0; i < 3; ++i) {
            frame->UpdateCommandStates();
            QTest::keyClick(demo->GetViewWidget(), Qt::Key_Right);
        }
        QApplication::processEvents();
        ASSERT_EQ(view.GetHistory().UndoCount(), 3);
        frame->UpdateCommandStates();
        QAction* undo = frame->GetToolBar(ID_MAIN_TOOLBAR)->FindButton(ID_EDIT_UNDO);
        ASSERT_NE(undo, nullptr);
        auto* undoButton = qobject_cast<QToolButton*>(frame->GetToolBar(ID_MAIN_TOOLBAR)->widgetForAction(undo));
        ASSERT_NE(undoButton, nullptr);
        ASSERT_TRUE(undoButton->isEnabled());
        // A click on the arrow, at the button's right edge.
        QTest::mouseClick(undoButton, Qt::LeftButton, {}, QPoint(undoButton->width() - 3, undoButton->height() / 2));
        CTQUndoHistoryWnd& history = *frame->GetUndoHistory();
        ASSERT_TRUE(history.isVisible());
        EXPECT_EQ(history.GetList()->count(), 3);
        // At the button's lower-left corner (the off-screen platform adds its own frame of 2 pixels).
        const QPoint corner = undoButton->mapToGlobal(undoButton->rect().bottomLeft());
        EXPECT_LE((history.pos() - corner).manhattanLength(), 4) << history.pos().x() << "," << history.pos().y();
        QTest::keyClick(history.GetList(), Qt::Key_Down);
        EXPECT_EQ(history.GetStatus()->text(), QStringLiteral("Undo 2 action(s)"));
        Shot(*frame, "program_undo_drop_down");
        QTest::keyClick(history.GetList(), Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_FALSE(history.isVisible());
        EXPECT_EQ(view.GetHistory().UndoCount(), 1);
        EXPECT_EQ(view.GetHistory().RedoCount(), 2);
        // A click on the button itself undoes one step, without the list.
        QTest::mouseClick(undoButton, Qt::LeftButton, {}, QPoint(4, undoButton->height() / 2));
        EXPECT_FALSE(history.isVisible());
        EXPECT_EQ(view.GetHistory().UndoCount(), 0);

        // The layout to keep: the console hidden, the profiling page shown.
        frame->OnCommand(ID_CONSOLE_BAR);
        EXPECT_FALSE(console->isVisible());
        EXPECT_EQ(bar.GetTabs()->currentIndex(), CPropertyBarTabs::kProfiling);
        Shot(*frame, "program_bars");
        for (CPatchDocument* document : run.app.GetDocuments()->GetDocuments())
            document->SetModifiedFlag(false);
        EXPECT_TRUE(frame->close());
        run.app.ExitInstance();
        EXPECT_TRUE(run.boxes.boxes.empty()) << run.boxes.boxes.front();
    }
    {
        // The next start: the same bars, the console still hidden, profiling on its page.
        ProgramRun run(settings, s_folder->kernel, {});
        ASSERT_TRUE(run.app.InitInstance());
        CMainFrame* frame = run.frames.GetFrame();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
        EXPECT_FALSE(frame->GetSizingBar(ID_CONSOLE_BAR)->isVisible());
        EXPECT_TRUE(frame->GetSizingBar(ID_PROPERTY_BAR)->isVisible());
        EXPECT_EQ(frame->GetPropertyBar()->GetTabs()->count(), 3);
        EXPECT_EQ(frame->GetPropertyBar()->GetTabs()->currentIndex(), CPropertyBarTabs::kProfiling);
        frame->OnCommand(ID_PROFILING);  // off again: the page goes
        EXPECT_EQ(frame->GetPropertyBar()->GetTabs()->count(), 2);
        EXPECT_TRUE(frame->close());
        run.app.ExitInstance();
    }
}

TEST_F(EditorProgramTest, ThePatchViewShowsTheDemoRunsItAndASaveGivesTheSamePatchAgain)
{
    const std::string path = CopyOfDemo("demo_copy.qevx");
    std::string before;
    {
        Program program(s_folder->folder.Path(), s_folder->kernel, {path});
        ASSERT_TRUE(program.started);
        CMainFrame& frame = *program.frame;
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
        CChildFrame* child = frame.GetActiveChild();
        ASSERT_NE(child, nullptr);
        CPatchView& view = ViewOf(*child);
        Qev::IPatch* patch = view.GetPatch();
        ASSERT_NE(patch, nullptr);
        // A view for every block and every link of the top-level patch.
        EXPECT_GT(patch->GetBlocks()->GetCount(), 0);
        EXPECT_EQ(Count<CBlockView>(view), static_cast<std::size_t>(patch->GetBlocks()->GetCount()));
        EXPECT_EQ(Count<CLinkView>(view), static_cast<std::size_t>(patch->GetLinks()->GetCount()));
        // The view is the current one: its zoom in the zoom box, its run level in the run-level box.
        EXPECT_EQ(CTQDrawView::GetActiveDrawView(), &view);
        EXPECT_EQ(frame.GetZoomBox()->currentText(), "100%");
        EXPECT_EQ(frame.GetRunLevelBox()->currentIndex(), view.RunLevel());
        frame.GetRunLevelBox()->setCurrentIndex(0);
        emit frame.GetRunLevelBox()->activated(0);
        EXPECT_EQ(view.RunLevel(), 0);
        frame.OnCommand(ID_ZOOM_QUARTER + 4);  // 200 %
        EXPECT_EQ(view.GetZoom(), 2.0);
        EXPECT_EQ(frame.GetZoomBox()->currentText(), "200%");
        frame.OnCommand(ID_ZOOM_QUARTER + 2);
        // The selection's description in the status bar, gone with the selection.
        auto* first = dynamic_cast<CBlockView*>(view.FindObjectView(patch->GetBlocks()->GetAt(0)));
        ASSERT_NE(first, nullptr);
        // The demo has no layout (every block at one place): laid out in a row, the
        // 150 wide generator slider first, all within the canvas.
        for (std::int32_t i = 0; i < patch->GetBlocks()->GetCount(); ++i)
            if (auto* block = dynamic_cast<CBlockView*>(view.FindObjectView(patch->GetBlocks()->GetAt(i))))
                block->SetPos({100.0 + 110 * i, 80.0 + 50 * (i % 2)}, false);
        // The selection's description on the property bar's description page
        // (and nowhere outside the bars: the status bar keeps its one line).
        CPropertyDescrDlg& description = frame.GetPropertyBar()->GetDescrPage();
        view.Select(first);
        view.RefreshProperties();
        std::string title, shortText, detailed;
        first->GetDescriptionTexts(title, shortText, detailed);
        ASSERT_FALSE(title.empty());
        EXPECT_EQ(description.GetTitleBox()->text().toStdString(), title);
        EXPECT_FALSE(description.GetTextBox()->toPlainText().isEmpty());
        ASSERT_FALSE(shortText.empty());
        for (const QLabel* pane : frame.statusBar()->findChildren<QLabel*>())
            EXPECT_FALSE(pane->text().contains(QString::fromStdString(shortText))) << pane->text().toStdString();
        view.DeselectAll();
        view.RefreshProperties();
        EXPECT_TRUE(description.GetTitleBox()->text().isEmpty());
        EXPECT_TRUE(description.GetTextBox()->toPlainText().isEmpty());
        QTest::qWait(50);
        SaveScreenshot(frame, "program_demo.png");

        // Print Preview shows the canvas's pages in its dialog.
        EXPECT_TRUE(frame.GetCommandState(ID_FILE_PRINT).enabled);
        EXPECT_TRUE(frame.GetCommandState(ID_FILE_PRINT_PREVIEW).enabled);
        bool previewed = false;
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [&] {
            if (auto* preview = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget())) {
                QTest::qWait(200);
                SaveScreenshot(*preview, "program_print_preview.png");
                previewed = true;
                preview->reject();
            }
        });
        closer.start(100);
        frame.OnCommand(ID_FILE_PRINT_PREVIEW);
        closer.stop();
        EXPECT_TRUE(previewed);

        // Print Direct, from the File menu, prints the pages at once on the
        // default printer; without one (as here) the print dialog asks where
        // they go: a PDF file of the test's own.
        CTQMenu* fileMenu = frame.GetMenu("&File");
        ASSERT_NE(fileMenu, nullptr);
        QAction* direct = fileMenu->FindCommand(ID_FILE_PRINT_DIRECT);
        ASSERT_NE(direct, nullptr);
        frame.UpdateCommandStates();
        EXPECT_TRUE(direct->isEnabled());
        if (QPrinterInfo::defaultPrinter().isNull()) {
            const std::string pdf = s_folder->folder / "direct.pdf";
            bool asked = false;
            QObject::disconnect(&closer, nullptr, nullptr, nullptr);
            QObject::connect(&closer, &QTimer::timeout, [&] {
                auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
                if (!dialog || asked)
                    return;
                asked = true;
                dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
                dialog->printer()->setOutputFileName(QString::fromStdString(pdf));
                dialog->done(QDialog::Accepted);
            });
            closer.start(100);
            direct->trigger();
            closer.stop();
            EXPECT_TRUE(asked);
            std::ifstream printed(pdf, std::ios::binary);
            std::string head(4, '\0');
            printed.read(head.data(), 4);
            EXPECT_EQ(head, "%PDF");
            EXPECT_GT(std::filesystem::file_size(pdf), 1000u);
        }

        // A run: the canvas leaves edit mode, the time display counts with the view's timer.
        frame.OnCommand(ID_SYSTEM_START);
        ASSERT_TRUE(view.IsRunning());
        EXPECT_FALSE(view.IsEditMode());
        EXPECT_TRUE(QTest::qWaitFor([&] { return frame.GetTimeDisplay()->GetText() != FormatRunTime(0); }, kShowWaitMs))
            << "the time display still shows " << frame.GetTimeDisplay()->GetText();
        SaveScreenshot(frame, "program_demo_running.png");
        frame.OnCommand(ID_SYSTEM_STOP);
        EXPECT_FALSE(view.IsRunning());
        EXPECT_TRUE(view.IsEditMode());

        // The layout goes into the file with the save.
        frame.OnCommand(ID_FILE_SAVE);
        before = PatchText(*patch);
        EXPECT_TRUE(frame.close());
        EXPECT_TRUE(program.boxes.boxes.empty());
    }
    Program again(s_folder->folder.Path(), s_folder->kernel, {path});
    ASSERT_TRUE(again.started);
    CChildFrame* child = again.frame->GetActiveChild();
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(PatchText(*ViewOf(*child).GetPatch()), before);
    EXPECT_EQ(ViewOf(*child).RunLevel(), 0);
    EXPECT_EQ(again.frame->GetRunLevelBox()->currentIndex(), 0);
    EXPECT_EQ(ViewOf(*child).FindObjectView(ViewOf(*child).GetPatch()->GetBlocks()->GetAt(1))->GetPos().x, 210.0);
    QTest::qWait(50);
    SaveScreenshot(*again.frame, "program_demo_reopened.png");
    EXPECT_TRUE(again.frame->close());
}

// A block's message through the kernel's message sink: the console's new tag,
// none when the line came without one.
std::optional<ConsoleTag> BlockMessage(CQevraGUIApp& app, CConsoleBar& console, Qev::IBlock* block, const char* text)
{
    const std::size_t tags = console.GetText().GetTags().size();
    app.GetKernel()->GetMessageSink()->OnMessage(block, Qev::MESSAGE_LEVEL_ERROR, text);
    QApplication::processEvents();
    if (console.GetText().GetTags().size() != tags + 1)
        return std::nullopt;
    return console.GetText().GetTags().back();
}

// A click in the middle of the tag's text; how often the console beeped.
int ClickTag(CConsoleBar& console, const ConsoleTag& tag)
{
    int beeps = 0;
    console.SetBeeper([&beeps] { ++beeps; });
    console.ClickAt((tag.start + tag.end) / 2);
    QApplication::processEvents();
    console.SetBeeper([] {});
    return beeps;
}

TEST_F(EditorProgramTest, ThePropertyBarEditsTheSelectedBlocksParametersAndABlocksConsoleTagSelectsIt)
{
    const std::string path = CopyOfDemo("demo_params.qevx");
    Program program(s_folder->folder.Path(), s_folder->kernel, {path});
    ASSERT_TRUE(program.started);
    CMainFrame& frame = *program.frame;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    ASSERT_NE(frame.GetActiveChild(), nullptr);
    CPatchView& view = ViewOf(*frame.GetActiveChild());
    Qev::IPatch* patch = view.GetPatch();
    ASSERT_NE(patch, nullptr);
    ASSERT_GE(patch->GetBlocks()->GetCount(), 2);
    for (std::int32_t i = 0; i < patch->GetBlocks()->GetCount(); ++i)
        if (auto* block = dynamic_cast<CBlockView*>(view.FindObjectView(patch->GetBlocks()->GetAt(i))))
            block->SetPos({60.0 + 110 * i, 80.0 + 50 * (i % 2)}, false);
    Qev::IBlock* kernelGenerator = patch->GetBlocks()->GetAt(0);
    auto* generator = dynamic_cast<CBlockView*>(view.FindObjectView(kernelGenerator));
    ASSERT_NE(generator, nullptr);

    // The selected block's parameter items in the property bar's control.
    CPropertyBar& bar = *frame.GetPropertyBar();
    CTQDrawPropTree& control = *bar.GetPropertyCtrl();
    view.SelectOnly(generator);
    // The profiling page's Refresh is the active view's own refresh: the
    // selection is described again too.
    bar.SetSelectionDescription("", "", "");
    bar.UpdateCmdUI();
    CTQButton* refresh = bar.GetProfilingPage().GetButton(1172);
    ASSERT_NE(refresh, nullptr);
    ASSERT_TRUE(refresh->isEnabled());
    QTest::mouseClick(refresh, Qt::LeftButton);
    std::string title, shortText, detailed;
    generator->GetDescriptionTexts(title, shortText, detailed);
    ASSERT_FALSE(title.empty());
    EXPECT_EQ(bar.GetDescrPage().GetTitleBox()->text().toStdString(), title);
    view.RefreshProperties();
    EXPECT_TRUE(control.ShowsView(&view));
    CTQProperty* value = generator->Parameters().FindItem("value");
    ASSERT_NE(value, nullptr);
    for (const char* id : {"kernel::run_level", "value", "continuous_output"})
        EXPECT_NE(control.GetItemFromProperty(generator->Parameters().FindItem(id)), nullptr) << id;
    SelectedBlock selected;
    EXPECT_TRUE(bar.GetHost().GetSelectedBlock(selected));
    EXPECT_EQ(selected.className, kernelGenerator->GetClass()->GetName());
    const std::vector<ProfilingSelection> profiled = bar.GetHost().GetProfilingSelection();
    ASSERT_EQ(profiled.size(), 1u);
    EXPECT_EQ(profiled[0].block, kernelGenerator);
    bar.GetTabs()->setCurrentIndex(0);
    QApplication::processEvents();

    // An edit in the bar reaches the kernel block.
    const CTQRect& cell = control.GetItemFromProperty(value)->GetValueRect();
    QTest::mouseClick(control.GetListWindow(), Qt::LeftButton, {},
                      QPoint(cell.left + 20, (cell.top + cell.bottom) / 2));
    QWidget* editor = QApplication::focusWidget();
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, "7.25");
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    view.FlushParameterValues();
    QApplication::processEvents();
    auto& signature = dynamic_cast<Qev::IBlockSignatureOperations&>(
        *dynamic_cast<Qev::IBlockOperations&>(*kernelGenerator).GetSignature());
    EXPECT_EQ(dynamic_cast<Qev::IDouble&>(*signature.GetParameter("value")->GetDatatype()).GetValue(), 7.25);
    Shot(frame, "program_block_parameters");

    // A block's message carries its view's tag; a click on it selects that block alone.
    Qev::IBlock* kernelLast = patch->GetBlocks()->GetAt(patch->GetBlocks()->GetCount() - 1);
    CConsoleBar& consoleBar = *frame.GetConsoleBar();
    consoleBar.GetEdit().clear();
    const std::optional<ConsoleTag> tag = BlockMessage(program.app, consoleBar, kernelLast, "block says hello\n");
    ASSERT_TRUE(tag);
    EXPECT_EQ(ClickTag(consoleBar, *tag), 0);
    ASSERT_EQ(view.GetSelection().size(), 1u);
    EXPECT_EQ(view.GetSelection().front(), view.FindObjectView(kernelLast));
    EXPECT_TRUE(control.ShowsView(&view));
    // A tag of a block that is not there changes nothing (the frame beeps).
    const CTQDrawObject* before = view.GetSelection().front();
    const std::string gone = MakeObjectReference(patch->GetInstanceID(), kBlockViewReferenceClass, 0xFFFFFFFFull);
    program.app.GetConsole().PrintMessage(kMessage, "gone\n", gone.c_str());
    QApplication::processEvents();
    EXPECT_EQ(ClickTag(consoleBar, consoleBar.GetText().GetTags().back()), 0);
    ASSERT_EQ(view.GetSelection().size(), 1u);
    EXPECT_EQ(view.GetSelection().front(), before);
    EXPECT_TRUE(frame.close());
}

// A message of a block inside the demo's subpatch is kept with a tag; a click
// on the tag opens the subpatch's window and selects the block there.
TEST_F(EditorProgramTest, AConsoleTagOfABlockInsideASubpatchOpensTheSubpatchsWindowAndSelectsTheBlock)
{
    const std::string path = CopyOfDemo("demo_subpatch_tag.qevx");
    Program program(s_folder->folder.Path(), s_folder->kernel, {path});
    ASSERT_TRUE(program.started);
    CMainFrame& frame = *program.frame;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    ASSERT_EQ(frame.GetChildFrames().size(), 1u);
    Qev::IPatch* patch = ViewOf(*frame.GetActiveChild()).GetPatch();
    Qev::IPatch* inner = FindSubpatchByLabel(patch, "offset");
    ASSERT_NE(inner, nullptr);
    ASSERT_GT(inner->GetBlocks()->GetCount(), 0);
    Qev::IBlock* innerBlock = inner->GetBlocks()->GetAt(inner->GetBlocks()->GetCount() - 1);

    CConsoleBar& consoleBar = *frame.GetConsoleBar();
    const std::optional<ConsoleTag> tag = BlockMessage(program.app, consoleBar, innerBlock, "inner block fails\n");
    EXPECT_TRUE(consoleBar.GetEdit().toPlainText().contains("inner block fails"));
    ASSERT_TRUE(tag);
    EXPECT_EQ(ClickTag(consoleBar, *tag), 0);
    ASSERT_EQ(frame.GetChildFrames().size(), 2u);
    CPatchView& innerView = ViewOf(*frame.GetActiveChild());
    EXPECT_EQ(innerView.GetPatch(), inner);
    ASSERT_EQ(innerView.GetSelection().size(), 1u);
    EXPECT_EQ(innerView.GetSelection().front(), innerView.FindObjectView(innerBlock));
    Shot(frame, "program_subpatch_tag");
    // Again, with the subpatch's window open behind the root's: the same window comes back.
    frame.ActivateFrame(ViewOf(*frame.GetChildFrames().front()));
    innerView.DeselectAll();
    EXPECT_EQ(ClickTag(consoleBar, *tag), 0);
    EXPECT_EQ(frame.GetChildFrames().size(), 2u);
    EXPECT_EQ(&ViewOf(*frame.GetActiveChild()), &innerView);
    ASSERT_EQ(innerView.GetSelection().size(), 1u);
    EXPECT_TRUE(frame.close());
}

TEST_F(EditorProgramTest, AnEditInsideASubpatchWindowMarksBothTitlesAndClosingAsksToSaveThePatch)
{
    const std::string path = CopyOfDemo("demo_subpatch_edit.qevx");
    Program program(s_folder->folder.Path(), s_folder->kernel, {path});
    ASSERT_TRUE(program.started);
    CMainFrame& frame = *program.frame;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    ASSERT_EQ(frame.GetChildFrames().size(), 1u);
    CChildFrame* rootChild = frame.GetActiveChild();
    CPatchView& root = ViewOf(*rootChild);
    auto* offset = dynamic_cast<CSubpatchBlockView*>(root.FindObjectView(root.GetPatch()->GetBlock("offset")));
    ASSERT_NE(offset, nullptr);
    offset->OnDoubleClick({}, offset->GetPos());
    ASSERT_EQ(frame.GetChildFrames().size(), 2u);
    CChildFrame* innerChild = frame.GetActiveChild();
    ASSERT_NE(innerChild, rootChild);
    EXPECT_EQ(innerChild->windowTitle().toStdString(), "demo_subpatch_edit.qevx - offset");
    EXPECT_EQ(rootChild->windowTitle().toStdString(), "demo_subpatch_edit.qevx");

    // A block of the inner patch deleted from the Edit menu: both windows show the mark.
    CPatchView& inner = ViewOf(*innerChild);
    inner.SelectOnly(inner.FindObjectView(inner.GetPatch()->GetBlock("add")));
    frame.OnCommand(ID_EDIT_CLEAR);
    QApplication::processEvents();
    EXPECT_FALSE(inner.GetPatch()->HasBlock("add"));
    EXPECT_EQ(innerChild->windowTitle().toStdString(), "demo_subpatch_edit.qevx - offset*");
    EXPECT_EQ(rootChild->windowTitle().toStdString(), "demo_subpatch_edit.qevx*");
    Shot(frame, "program_subpatch_modified");

    // Closing asks to save the patch file; Cancel keeps everything open.
    program.boxes.answer = IDCANCEL;
    EXPECT_FALSE(frame.close());
    ASSERT_EQ(program.boxes.boxes.size(), 1u);
    EXPECT_NE(program.boxes.boxes[0].find("Save changes to demo_subpatch_edit.qevx?"), std::string::npos)
        << program.boxes.boxes[0];
    EXPECT_EQ(frame.GetChildFrames().size(), 2u);
    // Yes saves it: the file no longer holds the deleted block, the marks go.
    program.boxes.answer = IDYES;
    EXPECT_TRUE(frame.close());
    EXPECT_EQ(program.boxes.boxes.size(), 2u);
    const std::string text = ReadFile(path);
    EXPECT_NE(text.find("label=\"offset\""), std::string::npos);
    EXPECT_EQ(text.find("label=\"add\""), std::string::npos);
}

TEST_F(EditorProgramTest, CopyAndPasteOfTheEditMenuGoThroughTheSystemClipboard)
{
    const std::string path = CopyOfDemo("demo_clipboard.qevx");
    Program program(s_folder->folder.Path(), s_folder->kernel, {path});
    ASSERT_TRUE(program.started);
    CMainFrame& frame = *program.frame;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    ASSERT_NE(frame.GetActiveChild(), nullptr);
    CPatchView& view = ViewOf(*frame.GetActiveChild());
    Qev::IPatch* patch = view.GetPatch();
    ASSERT_NE(patch, nullptr);
    const std::int32_t blocks = patch->GetBlocks()->GetCount();
    auto* first = dynamic_cast<CBlockView*>(view.FindObjectView(patch->GetBlocks()->GetAt(0)));
    ASSERT_NE(first, nullptr);

    // Copy puts the selection's patch text on the system clipboard, where any
    // program reads it; Paste makes a block of it.
    QGuiApplication::clipboard()->clear();
    view.SelectOnly(first);
    frame.OnCommand(ID_EDIT_COPY);
    const QString copied = QGuiApplication::clipboard()->text();
    EXPECT_TRUE(copied.startsWith("<?xml") && copied.count("<Block ") == 1) << copied.toStdString();
    frame.OnCommand(ID_EDIT_PASTE);
    QApplication::processEvents();
    EXPECT_EQ(patch->GetBlocks()->GetCount(), blocks + 1);

    // A text another program put there that is no patch is refused, and nothing is added.
    QGuiApplication::clipboard()->setText("not a patch");
    frame.OnCommand(ID_EDIT_PASTE);
    QApplication::processEvents();
    EXPECT_EQ(patch->GetBlocks()->GetCount(), blocks + 1);
    view.GetDocument().SetModifiedFlag(false);
    EXPECT_TRUE(frame.close());
}

// A patch of one block, labelled "display", at a position of the editor's, written by the kernel.
void WriteOneBlockPatch(ProgramRun& program, const std::string& path, const char* catalog, const char* blockClass,
                        const char* pos, const std::function<void(Qev::IPatch&, Qev::IBlock&)>& more = {})
{
    Qev::IKernelServices* services = program.app.GetKernel()->GetServices();
    Qev::counted_ref<Qev::IPatch> patch(program.app.GetKernel()->GetKernel()->CreatePatch());
    Qev::counted_ref<Qev::IBlock> block(services->CreateBlock(catalog, blockClass));
    dynamic_cast<Qev::IBlockOperations&>(*block.get()).InitInstance(nullptr, nullptr, nullptr);
    patch->AddBlock(block.get(), "display");
    auto* state = dynamic_cast<Qev::IPropertyContainer*>(block.get());
    state->AddPropertySet("gui-mdi");
    state->SetPropertyValueFromText("gui-mdi", "Appearance.Pos", pos);
    if (more)
        more(*patch.get(), *block.get());
    patch->SavePatch(path.c_str(), "", "");
}

TEST_F(EditorProgramTest, ADockedDisplayOpensOnTheCanvasWhileThePatchRuns)
{
    const std::string path = s_folder->folder / "docked.qevx";
    Program program(s_folder->folder.Path(), s_folder->kernel, {});
    ASSERT_TRUE(program.started);
    ASSERT_TRUE(program.backend);
    // A patch of one display, docked, written by the kernel.
    WriteOneBlockPatch(program, path, "window_fixture", "solid_display", "40;30", [&](Qev::IPatch& patch, Qev::IBlock& block) {
        auto* state = dynamic_cast<Qev::IPropertyContainer*>(&block);
        state->SetPropertyValueFromText("gui-mdi", "Appearance.Size", "160;120");
        Qev::counted_ref<Qev::IDatatype> docked(program.app.GetKernel()->GetServices()->CreateDatatype("kernel", "bool"));
        dynamic_cast<Qev::IBool&>(*docked.get()).SetValue(true);
        patch.SetBlockParameterValue(&block, "kernel::window_docked", docked.get());
    });
    CMainFrame& frame = *program.frame;
    ASSERT_TRUE(program.app.GetDocuments()->OpenDocumentFile(path) != nullptr);
    CChildFrame* child = frame.GetActiveChild();
    ASSERT_NE(child, nullptr);
    CPatchView& view = ViewOf(*child);
    auto* display = dynamic_cast<CBlockView*>(view.FindObjectView(view.GetPatch()->GetBlock("display")));
    ASSERT_NE(display, nullptr);

    frame.OnCommand(ID_SYSTEM_START);
    ASSERT_TRUE(view.IsRunning());
    Qev::block_display_manager* displays = view.GetBlockDisplayManager();
    ASSERT_NE(displays, nullptr);
    ASSERT_EQ(displays->GetWindows().size(), 1u);
    EXPECT_TRUE(displays->GetWindows().front()->IsDocked());
    EXPECT_TRUE(display->HasDisplay());
    // Docked in the child window's canvas, on the block's owner-drawn area.
    const CTQRect area = display->GetOwnerDrawnRect();
    EXPECT_EQ(displays->GetWindows().front()->GetDockedRect(),
              (tqc::windows::RectI{area.left, area.top, area.right, area.bottom}));
    QTest::qWait(300);
    SaveScreenshot(frame, "program_docked_display.png");
    frame.OnCommand(ID_SYSTEM_STOP);
    EXPECT_EQ(view.GetBlockDisplayManager(), nullptr);
    EXPECT_FALSE(display->HasDisplay());
    EXPECT_TRUE(frame.close());
    EXPECT_TRUE(program.boxes.boxes.empty()) << program.boxes.boxes.front();
}

TEST_F(EditorProgramTest, AFileChangedOutsideIsReloadedIntoANewPatchView)
{
    const std::string path = CopyOfDemo("changed.qevx");
    Program program(s_folder->folder.Path(), s_folder->kernel, {path});
    ASSERT_TRUE(program.started);
    program.app.GetSettings().autoReloadPatch = 1;
    CMainFrame& frame = *program.frame;
    ASSERT_NE(frame.GetActiveChild(), nullptr);
    EXPECT_EQ(Count<CBlockView>(ViewOf(*frame.GetActiveChild())), 4u);

    // The math demo written over it: the watcher's message reloads the document.
    QTest::qWait(1000);
    std::filesystem::copy_file(std::string(QEV_EXAMPLES) + "/math_demo.qevx", path, std::filesystem::copy_options::overwrite_existing);
    const auto reloaded = [&] {
        CChildFrame* child = frame.GetActiveChild();
        // The math demo has a matrix inversion, the demo none.
        return child != nullptr && PatchText(*ViewOf(*child).GetPatch()).find("MatrixInvert") != std::string::npos;
    };
    EXPECT_TRUE(QTest::qWaitFor(reloaded, 5000)) << Filtered(frame.GetConsoleBar()->GetEdit().toPlainText());
    ASSERT_EQ(frame.GetChildFrames().size(), 1u);
    CPatchView& after = ViewOf(*frame.GetActiveChild());
    EXPECT_EQ(Count<CBlockView>(after), static_cast<std::size_t>(after.GetPatch()->GetBlocks()->GetCount()));
    const QString console = frame.GetConsoleBar()->GetEdit().toPlainText();
    EXPECT_TRUE(console.contains(QString::fromStdString("Detected external modification for patch \"" + path + "\"")));
    EXPECT_TRUE(frame.close());
    EXPECT_TRUE(program.boxes.boxes.empty());
}

TEST_F(EditorProgramTest, TheLibraryViewShowsTheKernelsCatalogsOpensTheFiltersPageAndKeepsItsBranches)
{
    const std::string settings = std::string(s_folder->folder / "library_view.xml");
    QStringList expanded;
    const auto expandedTexts = [](const QTreeWidget& tree) {
        QStringList texts;
        for (int i = 0; i < tree.topLevelItemCount(); ++i)
            if (tree.topLevelItem(i)->isExpanded())
                texts.push_back(tree.topLevelItem(i)->text(0));
        return texts;
    };
    {
        ProgramRun run(settings, s_folder->kernel, {});
        ASSERT_TRUE(run.app.InitInstance());
        CMainFrame* frame = run.frames.GetFrame();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
        CTQSizingControlBar* dock = frame->GetSizingBar(ID_CATALOG_BAR);
        ASSERT_NE(dock, nullptr);
        CCatalogBar* bar = frame->GetCatalogBar();
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(dock->widget(), bar);
        QTreeWidget& tree = *bar->Tree();
        ASSERT_GT(tree.topLevelItemCount(), 1);
        EXPECT_EQ(tree.topLevelItem(0)->text(0), "GUI Objects");
        // A selection's texts go to the description page.
        QTreeWidgetItem* gui = tree.topLevelItem(0);
        tree.setCurrentItem(gui->child(0));
        EXPECT_EQ(frame->GetPropertyBar()->GetDescrPage().GetTitleBox()->text().left(7), "Block: ");
        // The filter button: the options at the filters' page.
        AnswerOptions([frame](COptionsDlg& dialog) {
            EXPECT_EQ(dialog.GetActiveIndex(), kPageFilters);
            EXPECT_EQ(dialog.parentWidget(), frame);
            dialog.reject();
        });
        QTest::mouseClick(bar->FilterButton(), Qt::LeftButton);
        EXPECT_EQ(run.app.GetSettings().lastOptSelectedPage, kPageFilters);
        // A filter added there and confirmed is in the view's list at once.
        AnswerOptions([](COptionsDlg& dialog) {
            dialog.AddFilter();
            dialog.accept();
        });
        QTest::mouseClick(bar->FilterButton(), Qt::LeftButton);
        EXPECT_GE(bar->FilterCombo()->findText("New Filter 1"), 0);
        QTreeWidgetItem* last = tree.topLevelItem(tree.topLevelItemCount() - 1);
        last->setExpanded(true);
        expanded = expandedTexts(tree);
        ASSERT_TRUE(expanded.contains(last->text(0)));
        EXPECT_TRUE(frame->close());
        run.app.ExitInstance();
    }
    {
        ProgramRun run(settings, s_folder->kernel, {});
        ASSERT_TRUE(run.app.InitInstance());
        CMainFrame* frame = run.frames.GetFrame();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
        QTreeWidget& tree = *frame->GetCatalogBar()->Tree();
        EXPECT_EQ(expandedTexts(tree), expanded);
        Shot(*frame, "program_library_view");
        EXPECT_TRUE(frame->close());
        run.app.ExitInstance();
    }
}

// The first item of the library view's tree, depth first, that is wanted.
const CatalogItem* FindLibraryItem(const std::vector<std::unique_ptr<CatalogItem>>& items,
                                   const std::function<bool(const CatalogItem&)>& wanted)
{
    for (const auto& entry : items) {
        if (wanted(*entry))
            return entry.get();
        if (const CatalogItem* found = FindLibraryItem(entry->children, wanted))
            return found;
    }
    return nullptr;
}

// The item dragged out of the library view with the mouse, through the window
// system, and released over the canvas at the point (its client pixels);
// `over` runs while the pointer is there. The cursor shape over the canvas.
// The library's item pressed and moved past the drag distance: the drag runs.
void StartLibraryDrag(CCatalogBar& bar, const CatalogItem* what)
{
    QTreeWidget& tree = *bar.Tree();
    QTreeWidgetItem* widget = bar.ItemOf(what);
    for (QTreeWidgetItem* up = widget->parent(); up; up = up->parent())
        up->setExpanded(true);
    tree.scrollToItem(widget);
    QWidget* viewport = tree.viewport();
    const QPoint start = tree.visualItemRect(widget).center();
    tqc::testing::MoveTo(viewport, start);
    tqc::testing::PressAt(viewport, start);
    tqc::testing::MoveTo(viewport, start + QPoint(2, 0));
    tqc::testing::MoveTo(viewport, start + QPoint(QApplication::startDragDistance() + 8, 0));
    EXPECT_EQ(bar.DragItem(), what);
}

Qt::CursorShape DragFromLibrary(CCatalogBar& bar, const CatalogItem* what, QWidget* canvas, QPoint canvasPoint,
                                const std::function<void()>& over = {})
{
    StartLibraryDrag(bar, what);
    tqc::testing::MoveTo(canvas, canvasPoint);
    const Qt::CursorShape cursor =
        QApplication::overrideCursor() ? QApplication::overrideCursor()->shape() : Qt::BitmapCursor;
    if (over)
        over();
    tqc::testing::ReleaseAt(canvas, canvasPoint);
    EXPECT_EQ(bar.DragItem(), nullptr);
    return cursor;
}

#ifdef QEV_BUILD_KERNEL_LIBRARY
// Every class of the build's catalogs whose drawn picture is 16 x 16 (the
// sound and capture blocks of the system catalog among them): its icon in the
// library view shows each letter of its short name whole, as separate runs
// of dark columns within the frame, none in the frame's inner columns where a
// cut letter would lie.
TEST_F(EditorProgramTest, TheLibraryShowsTheLettersOfSmallPicturesWhole)
{
    Program program(s_folder->folder.Path(), QEV_BUILD_KERNEL_LIBRARY, {});
    ASSERT_TRUE(program.started);
    CMainFrame& frame = *program.frame;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    CCatalogBar& library = *frame.GetCatalogBar();
    std::vector<const CatalogItem*> small;
    std::function<void(const std::vector<std::unique_ptr<CatalogItem>>&)> walk = [&](const auto& items) {
        for (const auto& item : items) {
            if (item->kind == CatalogItemKind::BlockClass && item->object != nullptr &&
                item->object->GetBitmap() != nullptr && item->object->GetBitmap()->picture.width() == 16 &&
                item->object->GetBitmap()->picture.height() == 16)
                small.push_back(item.get());
            walk(item->children);
        }
    };
    walk(library.Model().Roots());
    ASSERT_GE(small.size(), 15u);
    bool directSound = false;
    QTreeWidget& tree = *library.Tree();
    std::size_t drawn = 0;
    for (const CatalogItem* item : small) {
        const std::string name = item->object->GetName();
        SCOPED_TRACE(name);
        const std::optional<Qev::ClassPictureReading> reading =
            Qev::ReadClassPicture(item->object->GetBitmap()->picture, name, item->object->GetID());
        if (!reading)
            continue;  // a picture of its own
        ++drawn;
        directSound = directSound || name == "DirectSoundOutput";
        QTreeWidgetItem* widget = library.ItemOf(item);
        ASSERT_NE(widget, nullptr);
        for (QTreeWidgetItem* up = widget->parent(); up; up = up->parent())
            up->setExpanded(true);
        const QImage icon = widget->icon(0).pixmap(16, 16).toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(icon.width(), 16);
        int runs = 0;
        bool inRun = false;
        for (int x = 0; x < 16; ++x) {
            bool dark = false;
            for (int y = 1; y < 11; ++y)
                dark = dark || qGray(icon.pixel(x, y)) < 40;
            if (dark && (x < 2 || x > 13))
                ADD_FAILURE() << "a dark column at " << x << ", where a cut letter lies";
            runs += dark && !inRun ? 1 : 0;
            inRun = dark;
        }
        EXPECT_EQ(runs, static_cast<int>(reading->letters.size())) << reading->letters;
    }
    EXPECT_GE(drawn, 15u);
    EXPECT_TRUE(directSound);
    // The sound blocks in view.
    const CatalogItem* output = FindLibraryItem(library.Model().Roots(), [](const CatalogItem& entry) {
        return entry.kind == CatalogItemKind::BlockClass && entry.object != nullptr &&
               std::string(entry.object->GetName()) == "DirectSoundOutput";
    });
    ASSERT_NE(output, nullptr);
    tree.scrollToItem(library.ItemOf(output), QAbstractItemView::PositionAtTop);
    QApplication::processEvents();
    Shot(frame, "program_library_small_pictures");
    EXPECT_TRUE(frame.close());
}
#endif

// The kernel's and the base catalog's libraries named alike ("Math" and those
// below it) are one folder each, holding the classes of both catalogs.
TEST_F(EditorProgramTest, LibrariesOfOneNameFromTwoCatalogsShareOneFolder)
{
    Program program(s_folder->folder.Path(), s_folder->kernel, {});
    ASSERT_TRUE(program.started);
    const CCatalogTree& tree = program.frame->GetCatalogBar()->Model();
    std::function<void(const std::vector<std::unique_ptr<CatalogItem>>&)> unique = [&](const auto& items) {
        std::set<std::string> names;
        for (const auto& item : items) {
            if (item->kind == CatalogItemKind::Library) {
                EXPECT_TRUE(names.insert(item->text).second) << CCatalogTree::ItemPath(*item);
            }
            unique(item->children);
        }
    };
    unique(tree.Roots());
    const CatalogItem* math = FindLibraryItem(tree.Roots(), [](const CatalogItem& item) {
        return item.kind == CatalogItemKind::Library && item.parent == nullptr && item.text == "Math";
    });
    ASSERT_NE(math, nullptr);
    std::set<std::string> catalogs;
    FindLibraryItem(math->children, [&](const CatalogItem& item) {
        if (item.kind == CatalogItemKind::BlockClass || item.kind == CatalogItemKind::LibraryClass)
            catalogs.insert(item.object->GetCatalog()->GetID());
        return false;
    });
    EXPECT_TRUE(catalogs.count("kernel") && catalogs.count("base")) << catalogs.size();
    EXPECT_TRUE(program.frame->close());
}

// A class dragged out of the library view onto the demo's canvas adds its
// block there with the class's path as its full path; over a running patch
// the cursor says no and nothing is added; a label goes where it was released.
TEST_F(EditorProgramTest, AClassOrALabelDraggedFromTheLibraryViewOntoACanvasIsAddedThereButNotWhileThePatchRuns)
{
    const std::string path = CopyOfDemo("library_drag.qevx");
    Program program(s_folder->folder.Path(), s_folder->kernel, {path});
    ASSERT_TRUE(program.started);
    CMainFrame& frame = *program.frame;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    CCatalogBar* bar = frame.GetCatalogBar();
    ASSERT_NE(bar, nullptr);
    frame.GetSizingBar(ID_CATALOG_BAR)->show();
    CChildFrame* child = frame.GetActiveChild();
    ASSERT_NE(child, nullptr);
    CPatchView& view = ViewOf(*child);
    Qev::IPatch* patch = view.GetPatch();
    const int before = patch->GetBlocks()->GetCount();
    EXPECT_EQ(bar->FilterButton()->toolTip(), "Manage Filters");  // the frame switched the tooltips on

    // A class of a base catalog (not the kernel's).
    const CatalogItem* item = FindLibraryItem(bar->Model().Roots(), [](const CatalogItem& entry) {
        return entry.kind == CatalogItemKind::BlockClass && std::string(entry.object->GetCatalog()->GetID()) != "kernel";
    });
    ASSERT_NE(item, nullptr);
    const std::string label = CCatalogTree::ItemPath(*item);
    QTreeWidget& tree = *bar->Tree();
    QWidget* canvas = child->GetViewWidget()->viewport();
    const auto drag = [&](const CatalogItem* what, QPoint canvasPoint) {
        return DragFromLibrary(*bar, what, canvas, canvasPoint, [&] {
            if (what == item && !view.IsRunning())
                Shot(frame, "program_library_drag");
        });
    };

    // Onto the canvas: the arrow, then the block of the class with its path, where it was released.
    const int statusHeight = frame.statusBar()->height();
    EXPECT_EQ(drag(item, {260, 300}), Qt::ArrowCursor);
    // The new block is selected; the status bar keeps its height.
    QApplication::processEvents();
    EXPECT_EQ(frame.statusBar()->height(), statusHeight);
    ASSERT_EQ(patch->GetBlocks()->GetCount(), before + 1);
    ASSERT_EQ(view.GetSelection().size(), 1u);
    auto* added_view = dynamic_cast<CBlockView*>(view.GetSelection().front());
    ASSERT_NE(added_view, nullptr);
    Qev::IBlock* added = added_view->KernelBlock();
    EXPECT_EQ(added->GetClass(), item->object);
    // The path is the block's full path; its label is the one its view shows.
    EXPECT_EQ(added_view->GetFullPath(), label);
    EXPECT_STREQ(patch->GetBlockLabel(added), added_view->GetLabel().c_str());
    const CTQRectReal rect = added_view->GetRect();
    EXPECT_TRUE(rect.left <= 260 && 260 <= rect.right && rect.top <= 300 && 300 <= rect.bottom)
        << rect.left << "," << rect.top << " " << rect.right << "," << rect.bottom;
    // The library view made active again (its tree takes the focus): the description page shows its selection.
    frame.GetPropertyBar()->ShowDescriptionSource(0);
    canvas->setFocus();
    tree.setFocus();
    QApplication::processEvents();
    EXPECT_EQ(frame.GetPropertyBar()->GetDescrPage().GetModel().GetSource(), 1);
    EXPECT_EQ(frame.GetPropertyBar()->GetDescrPage().GetTitleBox()->text().toStdString(),
              std::string("Block: ") + item->object->GetName());
    // The drop is one step of the canvas's history.
    frame.OnCommand(ID_EDIT_UNDO);
    EXPECT_EQ(patch->GetBlocks()->GetCount(), before);

    // A label: a GUI object view over the point, no block; its Locate selects the library view's Label.
    const std::size_t objects = view.GetObjects().size();
    ASSERT_EQ(Count<CGuiObjectView>(view), 0u);
    EXPECT_EQ(drag(bar->Model().FindGuiObject(0), {200, 200}), Qt::ArrowCursor);
    EXPECT_EQ(patch->GetBlocks()->GetCount(), before);
    ASSERT_EQ(view.GetObjects().size(), objects + 1);
    CGuiObjectView* label_view = nullptr;
    for (CTQDrawObject* object : view.GetObjects())
        if (auto* gui = dynamic_cast<CGuiObjectView*>(object))
            label_view = gui;
    ASSERT_NE(label_view, nullptr);
    EXPECT_EQ(label_view->GetGuiClass().GetIndex(), 0);
    const CTQRectReal labelRect = label_view->GetRect();
    EXPECT_TRUE(labelRect.left <= 200 && 200 <= labelRect.right && labelRect.top <= 200 && 200 <= labelRect.bottom);
    Shot(frame, "program_library_label");
    tree.setCurrentItem(tree.topLevelItem(0));
    label_view->ExecuteCommand(kCmdLocate, {200, 200}, 0, 0);
    EXPECT_EQ(bar->CatalogItemOf(tree.currentItem()), bar->Model().FindGuiObject(0));
    frame.OnCommand(ID_EDIT_UNDO);
    EXPECT_EQ(view.GetObjects().size(), objects);

    // A running patch takes no new block.
    frame.OnCommand(ID_SYSTEM_START);
    ASSERT_TRUE(view.IsRunning());
    EXPECT_EQ(drag(item, {260, 300}), Qt::ForbiddenCursor);
    EXPECT_EQ(patch->GetBlocks()->GetCount(), before);
    frame.OnCommand(ID_SYSTEM_STOP);
    view.GetDocument().SetModifiedFlag(false);
}

// The search bar docked in the main window searches the running kernel's
// catalogs; its history (an entry with ";" and "\") is there again after a restart.
TEST_F(EditorProgramTest, TheSearchBarFindsTheKernelsClassesAndKeepsItsHistoryOverARestart)
{
    const std::string settings = s_folder->folder / "search_settings.xml";
    const std::vector<std::string> typed = {"IntGenerator", "gain;mix\\"};
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        AnsweringPresenter boxes;
        CQtAppPlatform platform(&boxes);
        CEditorFrameFactory frames;
        CTQXmlSettings store;
        store.Open(settings.c_str(), run == 0);  // the second run reads what the first saved
        CQevraGUIApp app(platform, frames, &store);
        app.SetKernelLibraryPath(s_folder->kernel);
        // A copy: the drops modify the patch, and the start saves what is modified.
        if (run == 0)
            app.SetShellCommand({{CopyOfDemo("search_demo.qevx")}, false, false, false, false, {}});
        ASSERT_TRUE(app.InitInstance());
        CMainFrame* frame = frames.GetFrame();
        ASSERT_NE(frame, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
        CSearchBar* bar = frame->GetSearchBar();
        ASSERT_NE(bar, nullptr);
        ASSERT_EQ(bar->parentWidget(), frame->GetSizingBar(ID_SEARCH_BAR));
        CTQComboBox* box = bar->GetSearchBox();
        EXPECT_EQ(bar->GetOptionsButton()->toolTip(), "Search Options");
        EXPECT_EQ(bar->GetSearchButton()->toolTip(), "Search");
        if (run == 0) {
            for (const std::string& text : typed) {
                box->lineEdit()->setText(QString::fromStdString(text));
                QTest::keyClick(box, Qt::Key_Return);
            }
            box->lineEdit()->setText("IntGenerator");
            QTest::keyClick(box, Qt::Key_Return);
            ASSERT_GT(bar->GetResultTree()->topLevelItemCount(), 0);
            EXPECT_EQ(bar->GetResultTree()->topLevelItem(0)->text(0), "Math.Scalar.Generator.IntGenerator");
            frame->GetSizingBar(ID_SEARCH_BAR)->show();
            // The result dragged onto the demo's canvas: a block of the class with the path text as its full path.
            ASSERT_EQ(frame->GetChildFrames().size(), 1u);
            CPatchView& view = ViewOf(*frame->GetActiveChild());
            const int before = view.GetPatch()->GetBlocks()->GetCount();
            QWidget* viewport = bar->GetResultTree()->viewport();
            const QPoint start = bar->GetResultTree()->visualItemRect(bar->GetResultTree()->topLevelItem(0)).center();
            QWidget* canvas = frame->GetActiveChild()->GetViewWidget()->viewport();
            const QPoint drop = viewport->mapFromGlobal(canvas->mapToGlobal(QPoint(60, 60)));
            QTest::mousePress(viewport, Qt::LeftButton, {}, start);
            QTest::mouseMove(viewport, start + QPoint(12, 0));
            QTest::mouseMove(viewport, drop);
            QTest::mouseRelease(viewport, Qt::LeftButton, {}, drop);
            EXPECT_EQ(view.GetPatch()->GetBlocks()->GetCount(), before + 1);
            const std::size_t objects = view.GetObjects().size();
            ASSERT_EQ(view.GetSelection().size(), 1u);
            auto* added = dynamic_cast<CBlockView*>(view.GetSelection().front());
            ASSERT_NE(added, nullptr);
            EXPECT_STREQ(added->KernelBlock()->GetClass()->GetID(), "int_generator");
            EXPECT_EQ(added->GetFullPath(), "Math.Scalar.Generator.IntGenerator");
            QApplication::processEvents();
            // The status bar keeps its height with the new block selected (the bars beside the canvas keep theirs).
            EXPECT_LT(frame->statusBar()->height(), 3 * frame->fontMetrics().height());
            SaveScreenshot(*frame, "editor_search_bar.png");
            // The canvas objects are listed first; a patch pin dropped on the canvas is a new patch pin there.
            box->lineEdit()->setText("pin");
            QTest::keyClick(box, Qt::Key_Return);
            ASSERT_GT(bar->GetResultTree()->topLevelItemCount(), 1);
            EXPECT_EQ(bar->GetResultTree()->topLevelItem(0)->text(0), "PatchPin");
            const int pins = view.GetPatch()->GetPatchPins()->GetCount();
            const QPoint pin = bar->GetResultTree()->visualItemRect(bar->GetResultTree()->topLevelItem(0)).center();
            QTest::mousePress(viewport, Qt::LeftButton, {}, pin);
            QTest::mouseMove(viewport, pin + QPoint(12, 0));
            ASSERT_NE(bar->GetDragItem(), nullptr);
            QTest::mouseMove(viewport, drop + QPoint(0, 80));
            EXPECT_EQ(viewport->cursor().shape(), Qt::DragCopyCursor);
            QTest::mouseRelease(viewport, Qt::LeftButton, {}, drop + QPoint(0, 80));
            EXPECT_EQ(view.GetPatch()->GetBlocks()->GetCount(), before + 1);
            EXPECT_EQ(view.GetPatch()->GetPatchPins()->GetCount(), pins + 1);
            ASSERT_EQ(view.GetObjects().size(), objects + 1);
            // A running patch takes nothing: the "no" cursor over its canvas, nothing added.
            frame->OnCommand(ID_SYSTEM_START);
            ASSERT_TRUE(view.IsRunning());
            QTest::mousePress(viewport, Qt::LeftButton, {}, pin);
            QTest::mouseMove(viewport, pin + QPoint(12, 0));
            QTest::mouseMove(viewport, drop + QPoint(40, 80));
            EXPECT_EQ(viewport->cursor().shape(), Qt::ForbiddenCursor);
            QTest::mouseRelease(viewport, Qt::LeftButton, {}, drop + QPoint(40, 80));
            EXPECT_EQ(view.GetPatch()->GetPatchPins()->GetCount(), pins + 1);
            EXPECT_EQ(view.GetObjects().size(), objects + 1);
            frame->OnCommand(ID_SYSTEM_STOP);
            ASSERT_FALSE(view.IsRunning());
            QApplication::processEvents();
            SaveScreenshot(*frame, "editor_search_bar_objects.png");
            view.GetDocument().SetModifiedFlag(false);
        } else {
            ASSERT_EQ(box->count(), 3);
            EXPECT_EQ(box->itemText(0).toStdString(), typed[0]);
            EXPECT_EQ(box->itemText(1).toStdString(), typed[1]);
            EXPECT_EQ(box->itemText(2).toStdString(), "pin");
            EXPECT_EQ(bar->GetResultTree()->topLevelItemCount(), 0);  // empty until the first search
            // The options button opens the options on the Search page: names only.
            AnswerOptions([](COptionsDlg& dialog) {
                EXPECT_EQ(dialog.GetActiveIndex(), kPageSearch);
                for (QCheckBox* criterion : dialog.GetControls().search)
                    criterion->setChecked(criterion == dialog.GetControls().search[0]);
                dialog.accept();
            });
            QTest::mouseClick(bar->GetOptionsButton(), Qt::LeftButton);
            EXPECT_EQ(app.GetSettings().search, (std::array<int, 8>{1, 0, 0, 0, 0, 0, 0, 0}));
            box->lineEdit()->setText("scalar.generator");  // a library path: not searched now
            QTest::keyClick(box, Qt::Key_Return);
            EXPECT_EQ(bar->GetResultTree()->topLevelItemCount(), 0);
            box->lineEdit()->setText("intgenerator");
            QTest::keyClick(box, Qt::Key_Return);
            EXPECT_EQ(bar->GetResultTree()->topLevelItemCount(), 1);
            // The page's reset button empties the history.
            AnswerOptions([](COptionsDlg& dialog) {
                for (QPushButton* button : dialog.findChildren<QPushButton*>())
                    if (button->text() == "Reset Search Histoty")
                        button->click();
                dialog.reject();
            });
            QTest::mouseClick(bar->GetOptionsButton(), Qt::LeftButton);
            EXPECT_EQ(box->count(), 0);
            EXPECT_TRUE(bar->GetHistory().Entries().empty());
        }
        EXPECT_TRUE(frame->close());
        app.ExitInstance();
        EXPECT_TRUE(boxes.boxes.empty());
        if (run == 0) {
            EXPECT_NE(ReadFile(settings).find("<Value Name=\"History\" Type=\"String\">IntGenerator;gain\\;mix\\\\;pin</Value>"),
                      std::string::npos);
        }
    }
}

using tqc::CTQPropTreeItem;
using tqc::CTQPropTreeValueItem;

// The demo in the program's window, shown, with its blocks laid out in a row,
// the generator's slider first; the view (null if any of it failed) and its
// blocks by label.
struct DemoInTheWindow {
    DemoInTheWindow(const std::string& folder, const std::string& kernel, const std::string& path)
        : program(folder, kernel, {path})
    {
        if (!program.started || program.frame->GetActiveChild() == nullptr)
            return;
        frame = program.frame;
        if (!QTest::qWaitForWindowExposed(frame))
            return;
        child = frame->GetActiveChild();
        view = &ViewOf(*child);
        Qev::IPatch* patch = view->GetPatch();
        for (std::int32_t i = 0; i < patch->GetBlocks()->GetCount(); ++i)
            if (auto* block = dynamic_cast<CBlockView*>(view->FindObjectView(patch->GetBlocks()->GetAt(i))))
                block->SetPos({100.0 + 110 * i, 80.0 + 50 * (i % 2)}, false);
        view->InvalidateAll();
    }
    CBlockView* Block(const char* label) const
    {
        return dynamic_cast<CBlockView*>(view->FindObjectView(view->GetPatch()->GetBlock(label)));
    }
    // Where a point of the patch lies in the canvas window.
    QPoint Centre(const CTQRectReal& rect) const { return ClientCentre(*view, rect); }
    QWidget* Viewport() const { return child->GetViewWidget()->viewport(); }
    // The block's parameter item in the property bar's control, with the block selected.
    CTQPropTreeItem* ParameterItem(CBlockView& block, const char* id) const
    {
        view->SelectOnly(&block);
        view->RefreshProperties();
        frame->GetPropertyBar()->GetTabs()->setCurrentIndex(0);
        QApplication::processEvents();
        CTQProperty* property = block.Parameters().FindItem(id);
        return property != nullptr ? frame->GetPropertyBar()->GetPropertyCtrl()->GetItemFromProperty(property)
                                   : nullptr;
    }

    Program program;
    CMainFrame* frame = nullptr;
    CChildFrame* child = nullptr;
    CPatchView* view = nullptr;
};

Qev::IBlockSignatureOperations& SignatureOf(CBlockView& block)
{
    return dynamic_cast<Qev::IBlockSignatureOperations&>(
        *dynamic_cast<Qev::IBlockOperations&>(*block.GetBlock()).GetSignature());
}

double DoubleParameter(CBlockView& block, const char* id)
{
    return dynamic_cast<Qev::IDouble&>(*SignatureOf(block).GetParameter(id)->GetDatatype()).GetValue();
}

std::string ValueText(const CTQPropTreeItem* item)
{
    const auto* value = dynamic_cast<const CTQPropTreeValueItem*>(item);
    return value != nullptr ? std::string(value->GetValueText().GetString()) : std::string("<no value row>");
}

// "nan" typed into a real parameter's row through the window is refused: the
// block keeps its value and the row shows it (a value equal to none, not even
// itself, would leave the row blank).
// The description page after the library view was the active bar (as at the
// start): a block clicked on the canvas shows its texts, a class picked among
// the search results its own, short and then detailed.
TEST_F(EditorProgramTest, TheDescriptionPageShowsTheBlockClickedAndTheSearchResultPicked)
{
    const std::string path = CopyOfDemo("demo_description.qevx");
    Program program(s_folder->folder.Path(), s_folder->kernel, {path});
    ASSERT_TRUE(program.started);
    CMainFrame& frame = *program.frame;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    ASSERT_NE(frame.GetActiveChild(), nullptr);
    CPatchView& view = ViewOf(*frame.GetActiveChild());
    CPropertyBar& bar = *frame.GetPropertyBar();
    ASSERT_NE(frame.GetCatalogBar(), nullptr);
    ASSERT_TRUE(frame.GetCatalogBar()->onActivate);
    frame.GetCatalogBar()->onActivate();
    bar.GetTabs()->setCurrentIndex(1);
    CPropertyDescrDlg& page = bar.GetDescrPage();

    auto* block = dynamic_cast<CBlockView*>(view.FindObjectView(view.GetPatch()->GetBlocks()->GetAt(0)));
    ASSERT_NE(block, nullptr);
    view.SelectOnly(block);
    view.EnsureSelectionVisible();
    view.DeselectAll();
    QWidget* canvas = frame.GetActiveChild()->GetViewWidget()->viewport();
    const CTQRectReal place = block->GetRect();
    const QPoint at = ClientPoint(view, CTQPointReal{(place.left + place.right) / 2, place.top + 4});
    QTest::mouseClick(canvas, Qt::LeftButton, {}, at);
    QApplication::processEvents();
    ASSERT_EQ(view.GetSelection().size(), 1u);
    std::string title, shortText, detailed;
    block->GetDescriptionTexts(title, shortText, detailed);
    ASSERT_FALSE(title.empty());
    ASSERT_FALSE(shortText.empty());
    EXPECT_EQ(page.GetTitleBox()->text().toStdString(), title);
    EXPECT_EQ(page.GetTextBox()->toPlainText().toStdString(), shortText);
    SaveScreenshot(frame, "description_of_the_block.png");

    CSearchBar* search = frame.GetSearchBar();
    ASSERT_NE(search, nullptr);
    frame.GetSizingBar(ID_SEARCH_BAR)->show();
    search->GetSearchBox()->lineEdit()->setText("IntGenerator");
    QTest::keyClick(search->GetSearchBox(), Qt::Key_Return);
    ASSERT_GT(search->GetResultTree()->topLevelItemCount(), 0);
    QTreeWidgetItem* first = search->GetResultTree()->topLevelItem(0);
    QWidget* results = search->GetResultTree()->viewport();
    QTest::mouseClick(results, Qt::LeftButton, {}, search->GetResultTree()->visualItemRect(first).center());
    QApplication::processEvents();
    const CatalogDescription described = CSearchBar::Describe(search->GetResults().at(0));
    EXPECT_EQ(described.title, "Block: IntGenerator");
    EXPECT_EQ(page.GetTitleBox()->text().toStdString(), described.title);
    EXPECT_EQ(page.GetTextBox()->toPlainText().toStdString(), described.shortText);
    // The detailed text holds the class's description, as the library view gives it.
    CTQButton* detailedButton = page.GetButton(1102);
    ASSERT_NE(detailedButton, nullptr);
    QTest::mouseClick(detailedButton, Qt::LeftButton);
    EXPECT_EQ(page.GetTextBox()->toPlainText().toStdString(), described.longText);
    EXPECT_NE(described.longText.find("int_generator"), std::string::npos) << described.longText;
    SaveScreenshot(frame, "description_of_the_search_result.png");

    // Back on the canvas: the block's texts again, detailed now.
    QTest::mouseClick(canvas, Qt::LeftButton, {}, at + QPoint(0, 300));
    QTest::mouseClick(canvas, Qt::LeftButton, {}, at);
    QApplication::processEvents();
    EXPECT_EQ(page.GetTitleBox()->text().toStdString(), title);
    EXPECT_EQ(page.GetTextBox()->toPlainText().toStdString(), detailed);
}

// The first start (no placement, no layout kept): the window takes most of
// the screen; the side of the property bar is wide enough for a long
// parameter name and its value, and the names column holds the name.
TEST_F(EditorProgramTest, TheFirstStartFitsTheWindowToTheScreenAndThePropertyBarToItsNames)
{
    const std::string path = CopyOfDemo("demo_first_start.qevx");
    Program program(s_folder->folder.Path(), s_folder->kernel, {path});
    ASSERT_TRUE(program.started);
    CMainFrame& frame = *program.frame;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    QApplication::processEvents();
    const QRect room = frame.screen()->availableGeometry();
    const CTQSize expected = FirstFrameSize({room.width(), room.height()});
    EXPECT_EQ(frame.width(), expected.cx);
    EXPECT_EQ(frame.height(), expected.cy);
    EXPECT_LE(frame.width(), room.width());
    EXPECT_GE(frame.width(), std::min(room.width(), kDefaultFrameSize.cx));

    CPropertyBar& bar = *frame.GetPropertyBar();
    // A parameter row's whole name, its check box before it.
    const int nameColumn = bar.GetPropertyCtrl()->NameColumnFor(QString(kLongParameterName), 0, true);
    const int wanted = FirstSideBarWidth(DefaultSizingBars()[3].defaultSize.cx, nameColumn, frame.width());
    CTQSizingControlBar* dock = frame.GetSizingBar(ID_PROPERTY_BAR);
    ASSERT_NE(dock, nullptr);
    EXPECT_GE(dock->width(), wanted - 4) << "the property bar docks narrower than its contents";
    EXPECT_GE(bar.GetPropertyCtrl()->GetSplitterWidth(), nameColumn);
    EXPECT_GT(dock->width(), 190);
    SaveScreenshot(frame, "first_start.png");
}

#ifdef QEV_BUILD_KERNEL_LIBRARY
// The morphology block selected at the first start: the names column shows
// the whole name of every row of its parameters, the check box and indent
// before it counted ("Structuring element shape" and "... size" among them).
TEST_F(EditorProgramTest, TheMorphologyBlocksRowsShowTheirWholeNamesInThePropertyBar)
{
    const std::string path = s_folder->folder / "morphology.qevx";
    {
        Program program(s_folder->folder.Path(), QEV_BUILD_KERNEL_LIBRARY, {});
        ASSERT_TRUE(program.started);
        Qev::IKernelServices* services = program.app.GetKernel()->GetServices();
        Qev::counted_ref<Qev::IPatch> patch(program.app.GetKernel()->GetKernel()->CreatePatch());
        Qev::counted_ref<Qev::IBlock> block(services->CreateBlock("base", "opencv_image_morphologic"));
        ASSERT_TRUE(block);
        dynamic_cast<Qev::IBlockOperations&>(*block.get()).InitInstance(nullptr, nullptr, nullptr);
        patch->AddBlock(block.get(), "morphology");
        patch->SavePatch(path.c_str(), "", "");
        EXPECT_TRUE(program.frame->close());
    }
    Program program(s_folder->folder.Path(), QEV_BUILD_KERNEL_LIBRARY, {path});
    ASSERT_TRUE(program.started);
    CMainFrame& frame = *program.frame;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    CPatchView& view = ViewOf(*frame.GetActiveChild());
    auto* morphology = dynamic_cast<CBlockView*>(view.FindObjectView(view.GetPatch()->GetBlock("morphology")));
    ASSERT_NE(morphology, nullptr);
    view.SelectOnly(morphology);
    view.RefreshProperties();
    frame.GetPropertyBar()->GetTabs()->setCurrentIndex(0);
    QApplication::processEvents();
    CTQDrawPropTree& control = *frame.GetPropertyBar()->GetPropertyCtrl();
    const int column = control.GetSplitterWidth();
    int rows = 0;
    tqc::CTQPropTreeItem* structuring = nullptr;
    for (tqc::CTQPropTreeItem* row = control.Model().GetFirstShown(); row != nullptr; row = row->GetNextShown()) {
        if (row->IsTopLevel() || row->GetLabel().IsEmpty())
            continue;
        const QString name = QString::fromUtf8(row->GetLabel().GetString());
        SCOPED_TRACE(name.toStdString());
        ++rows;
        if (structuring == nullptr && name.startsWith("Structuring element"))
            structuring = row;
        EXPECT_LE(control.NameColumnFor(name, row->GetPosition().x, row->IsCheckShown()), column);
    }
    EXPECT_GE(rows, 8);
    ASSERT_NE(structuring, nullptr);
    control.Model().ScrollIntoView(structuring);
    control.update();
    QApplication::processEvents();
    Shot(frame, "program_morphology_names");
    // A value that its column cuts is shown whole under the pointer.
    const auto* value = dynamic_cast<const tqc::CTQPropTreeValueItem*>(structuring);
    ASSERT_NE(value, nullptr);
    const QString whole = QString::fromUtf8(value->GetValueText().GetString());
    QWidget* list = control.GetListWindow();
    const CTQRect& cell = structuring->GetValueRect();
    if (column + 5 + QFontMetrics(control.BoldFont()).horizontalAdvance(whole) > list->width() - 2) {
        const QPoint at(cell.left + 5, (cell.top + cell.bottom) / 2);
        QHelpEvent help(QEvent::ToolTip, at, list->mapToGlobal(at));
        QApplication::sendEvent(list, &help);
        EXPECT_TRUE(QTest::qWaitFor([&] { return QToolTip::isVisible(); }, kShowWaitMs));
        EXPECT_EQ(QToolTip::text(), whole);
        QToolTip::hideText();
    }
    EXPECT_TRUE(frame.close());
}
#endif

TEST_F(EditorProgramTest, NanTypedIntoARealRowIsRefusedAndTheRowShowsTheValueItHad)
{
    Program program(s_folder->folder.Path(), s_folder->kernel, {CopyOfDemo("demo_nan.qevx")});
    ASSERT_TRUE(program.started);
    CMainFrame& frame = *program.frame;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    CPatchView& view = ViewOf(*frame.GetActiveChild());
    auto* generator = dynamic_cast<CBlockView*>(view.FindObjectView(view.GetPatch()->GetBlocks()->GetAt(0)));
    ASSERT_NE(generator, nullptr);
    view.SelectOnly(generator);
    view.RefreshProperties();
    frame.GetPropertyBar()->GetTabs()->setCurrentIndex(0);
    QApplication::processEvents();
    CTQDrawPropTree& control = *frame.GetPropertyBar()->GetPropertyCtrl();
    CTQPropTreeItem* row = control.GetItemFromProperty(generator->Parameters().FindItem("value"));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(ValueText(row), "2.5");
    for (const char* typed : {"nan", "NaN", "-nan"}) {
        const CTQRect& cell = row->GetValueRect();
        const QPoint at(cell.left + 20, (cell.top + cell.bottom) / 2);
        // (The bar's rows may lie below the virtual screen: the click goes to the list itself.)
        QTest::mouseClick(control.GetListWindow(), Qt::LeftButton, {}, at);
        QWidget* editor = QApplication::focusWidget();
        ASSERT_NE(editor, nullptr);
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, typed);
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
        view.FlushParameterValues();
        QApplication::processEvents();
        EXPECT_EQ(DoubleParameter(*generator, "value"), 2.5) << typed;
        EXPECT_EQ(ValueText(row), "2.5") << typed;
    }
}

// A value typed into a row that its rule refuses keeps the block's value and
// says why where it was typed: a tip under the row and the status bar name the
// text, the row and what the row takes (a whole number's bounds among them).
TEST_F(EditorProgramTest, AValueTypedThatItsRowRefusesIsSaidWithTheRowsRuleUnderTheRowAndInTheStatusBar)
{
    const std::string path = s_folder->folder / "refusals.qevx";
    {
        Program program(s_folder->folder.Path(), s_folder->kernel, {});
        ASSERT_TRUE(program.started);
        Qev::IKernelServices* services = program.app.GetKernel()->GetServices();
        Qev::counted_ref<Qev::IPatch> patch(program.app.GetKernel()->GetKernel()->CreatePatch());
        for (const char* id : {"int_generator", "doublematrix_generator"}) {
            Qev::counted_ref<Qev::IBlock> block(services->CreateBlock("kernel", id));
            ASSERT_TRUE(block) << id;
            dynamic_cast<Qev::IBlockOperations&>(*block.get()).InitInstance(nullptr, nullptr, nullptr);
            patch->AddBlock(block.get(), id);
        }
        patch->SavePatch(path.c_str(), "", "");
        EXPECT_TRUE(program.frame->close());
    }
    Program program(s_folder->folder.Path(), s_folder->kernel, {path});
    ASSERT_TRUE(program.started);
    CMainFrame& frame = *program.frame;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    CPatchView& view = ViewOf(*frame.GetActiveChild());
    frame.GetPropertyBar()->GetTabs()->setCurrentIndex(0);
    CTQDrawPropTree& control = *frame.GetPropertyBar()->GetPropertyCtrl();
    const std::string whole = "a whole number in [ -2147483648, 2147483647 ]";
    struct Case {
        const char* block;
        const char* row;  // a parameter's id, or the view's own property
        const char* typed;
        std::string reason;
    };
    const Case cases[] = {
        {"int_generator", "value", "abc", "\"abc\" is refused: the row takes " + whole},
        {"int_generator", "value", "99999999999", "\"99999999999\" is refused: the row takes " + whole},
        {"int_generator", "Appearance.Pos", "1e9;5",
         "Position: \"1e9;5\" is refused: the row takes two numbers separated by ';', X a number in [ -1e+06, 1e+06 ]"},
        {"doublematrix_generator", "value", "1 2; 3",
         "\"1 2; 3\" is refused: the row takes rows of numbers of one length"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.block) + " " + c.row + " <- " + c.typed);
        auto* block = dynamic_cast<CBlockView*>(view.FindObjectView(view.GetPatch()->GetBlock(c.block)));
        ASSERT_NE(block, nullptr);
        view.SelectOnly(block);
        view.RefreshProperties();
        QApplication::processEvents();
        CTQProperty* property = std::string(c.row).starts_with("Appearance.") ? block->FindProperty(c.row)
                                                                              : block->Parameters().FindItem(c.row);
        ASSERT_NE(property, nullptr);
        CTQPropTreeItem* row = control.GetItemFromProperty(property);
        ASSERT_NE(row, nullptr);
        control.Model().ScrollIntoView(row);
        QApplication::processEvents();
        const std::string before = ValueText(row);
        const CTQRect& cell = row->GetValueRect();
        QTest::mouseClick(control.GetListWindow(), Qt::LeftButton, {}, QPoint(cell.left + 20, (cell.top + cell.bottom) / 2));
        QWidget* editor = QApplication::focusWidget();
        ASSERT_NE(editor, nullptr);
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, c.typed);
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
        view.FlushParameterValues();
        QApplication::processEvents();
        EXPECT_EQ(ValueText(row), before);
        // Nothing changed: no step to undo, the patch as it was saved.
        EXPECT_FALSE(view.GetHistory().CanUndo());
        EXPECT_FALSE(view.GetDocument().IsModified());
        const std::string said = control.GetLastRefusal().GetString();
        EXPECT_NE(said.find(c.reason), std::string::npos) << said;
        EXPECT_EQ(frame.GetStatusPane()->text().toStdString(), said);
        EXPECT_TRUE(QTest::qWaitFor([&] { return QToolTip::isVisible(); }, kShowWaitMs));
        EXPECT_EQ(QToolTip::text().toStdString(), said);
        Shot(frame, (std::string("program_refused_") + c.typed[0]).c_str());
        QToolTip::hideText();
    }
    EXPECT_TRUE(frame.close());
}

// The handle of a scroll bar, in its own pixels.
QRect SliderHandle(const QScrollBar& bar)
{
    QStyleOptionSlider option;
    option.initFrom(&bar);
    option.subControls = QStyle::SC_All;
    option.orientation = bar.orientation();
    option.minimum = bar.minimum();
    option.maximum = bar.maximum();
    option.sliderPosition = bar.sliderPosition();
    option.sliderValue = bar.value();
    option.singleStep = bar.singleStep();
    option.pageStep = bar.pageStep();
    option.upsideDown = bar.invertedAppearance();
    if (bar.orientation() == Qt::Horizontal)
        option.state |= QStyle::State_Horizontal;
    return bar.style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, &bar);
}

// The demo's generator running: its slider's handle dragged with the mouse sets
// the block's value, and the block's parameter item in the property bar shows it.
TEST_F(EditorProgramTest, TheRunningDemosSliderDraggedWithTheMouseShowsItsValueInTheBlocksParameterItem)
{
    DemoInTheWindow demo(s_folder->folder.Path(), s_folder->kernel, CopyOfDemo("demo_slider.qevx"));
    ASSERT_NE(demo.view, nullptr);
    CBlockView* generator = demo.Block("generator");
    ASSERT_NE(generator, nullptr);
    CTQPropTreeItem* item = demo.ParameterItem(*generator, "value");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(ValueText(item), "2.5");
    auto* slider = qobject_cast<QScrollBar*>(
        GeneratorControlWidget(dynamic_cast<CGeneratorView&>(*generator).GetControl()));
    ASSERT_NE(slider, nullptr);
    EXPECT_FALSE(slider->isEnabled());

    demo.frame->OnCommand(ID_SYSTEM_START);
    ASSERT_TRUE(demo.view->IsRunning());
    ASSERT_TRUE(slider->isEnabled());
    // The bar is filled again for the run: the item of the running block.
    item = demo.ParameterItem(*generator, "value");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(ValueText(item), "2.5");
    // 2.5 lies beyond the slider's 0 to 1: the handle stands at the right end.
    const QRect handle = SliderHandle(*slider);
    ASSERT_FALSE(handle.isEmpty());
    EXPECT_GT(handle.center().x(), slider->width() / 2);
    const QPoint grip = handle.center();
    tqc::testing::MoveTo(slider, grip);
    tqc::testing::PressAt(slider, grip);
    const int left = slider->width() / 3;
    for (int x = grip.x() - 5; x > left; x -= 5)
        tqc::testing::MoveTo(slider, QPoint(x, grip.y()));
    tqc::testing::MoveTo(slider, QPoint(left, grip.y()));
    tqc::testing::ReleaseAt(slider, QPoint(left, grip.y()));
    EXPECT_LT(SliderHandle(*slider).center().x(), slider->width() / 2);

    // The last value the slider sent: the kernel block takes it (its thread
    // takes the drag's values one after the other), and its parameter item shows it.
    const CTQProperty* sent = generator->FindProperty("Settings.value");
    ASSERT_NE(sent, nullptr);
    const double value = sent->GetValue().GetDouble();
    EXPECT_GT(value, 0.05);
    EXPECT_LT(value, 0.5);
    EXPECT_TRUE(QTest::qWaitFor([&] { return DoubleParameter(*generator, "value") == value; }))
        << DoubleParameter(*generator, "value") << " instead of " << value;
    ASSERT_EQ(demo.frame->GetPropertyBar()->GetPropertyCtrl()->GetItemFromProperty(
                  generator->Parameters().FindItem("value")),
              item);
    EXPECT_TRUE(QTest::qWaitFor([&] { return std::abs(std::strtod(ValueText(item).c_str(), nullptr) - value) < 1e-5; }))
        << ValueText(item) << " instead of " << value;
    demo.frame->GetPropertyBar()->GetPropertyCtrl()->Model().ScrollIntoView(item);
    Shot(*demo.frame, "program_slider_moved");
    demo.frame->OnCommand(ID_SYSTEM_STOP);
    EXPECT_FALSE(slider->isEnabled());
    EXPECT_TRUE(demo.frame->close());
}

// A parameter's check box in the property bar, ticked with the mouse: its pin
// stands on the block in the canvas; unticked, the pin is gone.
TEST_F(EditorProgramTest, TickingAParametersCheckBoxInThePropertyBarShowsItsPinAndUntickingRemovesIt)
{
    DemoInTheWindow demo(s_folder->folder.Path(), s_folder->kernel, CopyOfDemo("demo_export.qevx"));
    ASSERT_NE(demo.view, nullptr);
    CBlockView* scale = demo.Block("scale");
    ASSERT_NE(scale, nullptr);
    ASSERT_FALSE(scale->IsParameterExported("scalar_value"));
    const int pins = scale->LinkPinCount();
    CTQDrawPropTree& control = *demo.frame->GetPropertyBar()->GetPropertyCtrl();
    QWidget* list = control.GetListWindow();
    const auto tick = [&] {
        CTQPropTreeItem* item = demo.ParameterItem(*scale, "scalar_value");
        EXPECT_NE(item, nullptr);
        if (item == nullptr)
            return static_cast<CTQPropTreeItem*>(nullptr);
        EXPECT_TRUE(item->IsCheckShown());
        control.Model().ScrollIntoView(item);
        QApplication::processEvents();
        const CTQRect& box = item->GetCheckRect();
        const int scroll = control.Model().GetScrollOffset();
        const QPoint at((box.left + box.right) / 2, (box.top + box.bottom) / 2 - scroll);
        tqc::testing::MoveTo(list, at);
        tqc::testing::ClickAt(list, at);
        QApplication::processEvents();
        return item;
    };
    // What lies under the pin's centre in the canvas window.
    const auto hit = [&](const CTQLinkPin& pin, int& part) {
        const QPoint at = demo.Centre(pin.GetRect());
        CTQDrawObject* object = nullptr;
        const int code = demo.view->HitTestClient({double(at.x()), double(at.y())}, object, part);
        return object == scale ? code : kHitNothing;
    };

    CTQPropTreeItem* item = tick();
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->IsChecked());
    ASSERT_TRUE(scale->IsParameterExported("scalar_value"));
    ASSERT_EQ(scale->LinkPinCount(), pins + 1);
    const int index = scale->FindParameterRecord("scalar_value").linkPinIndex;
    ASSERT_GE(index, 0);
    int part = -1;
    EXPECT_EQ(hit(*scale->GetLinkPin(index), part), kHitLinkPin);
    EXPECT_EQ(part, index);
    Shot(*demo.frame, "program_parameter_exported");

    const CTQRectReal shown = scale->GetLinkPin(index)->GetRect();
    item = tick();
    ASSERT_NE(item, nullptr);
    EXPECT_FALSE(item->IsChecked());
    EXPECT_FALSE(scale->IsParameterExported("scalar_value"));
    EXPECT_EQ(scale->LinkPinCount(), pins);
    EXPECT_EQ(scale->FindParameterRecord("scalar_value").linkPinIndex, -1);
    CTQDrawObject* object = nullptr;
    const QPoint was = demo.Centre(shown);
    const int code = demo.view->HitTestClient({double(was.x()), double(was.y())}, object, part);
    EXPECT_FALSE(object == scale && code == kHitLinkPin) << "a pin still at the parameter pin's place";
    EXPECT_TRUE(demo.frame->close());
}

using tqc::testing::ChosenWith;
std::string ChooseInRow(CTQDrawPropTree& control, CTQPropTreeItem& row, const char* text, ChosenWith way)
{
    return tqc::testing::ChooseInRow(control, row, text, way, kShowWaitMs);
}

// The text of the saved block labelled `label`: its element up to its end.
std::string SavedBlock(const std::string& saved, const std::string& label)
{
    const std::size_t start = saved.find("label=\"" + label + "\"");
    if (start == std::string::npos)
        return {};
    return saved.substr(start, saved.find("</Block>", start) - start);
}

// The demo's arithmetic block "scale": its operation, its logging level and its
// "Show SyncIn" row each chosen in the property bar with the mouse and with the
// keys. The block takes each choice, the row shows it, and the saved file holds
// the last one.
TEST_F(EditorProgramTest, ADropDownRowOfThePropertyBarTakesTheItemChosenWithTheMouseOrTheKeysAndTheSaveKeepsIt)
{
    const std::string path = CopyOfDemo("demo_combo_rows.qevx");
    DemoInTheWindow demo(s_folder->folder.Path(), s_folder->kernel, path);
    ASSERT_NE(demo.view, nullptr);
    CBlockView* scale = demo.Block("scale");
    ASSERT_NE(scale, nullptr);
    CTQDrawPropTree& control = *demo.frame->GetPropertyBar()->GetPropertyCtrl();
    const auto operation = [&] {
        return dynamic_cast<Qev::IInt&>(*SignatureOf(*scale).GetParameter("op_type")->GetDatatype()).GetValue();
    };
    const auto logging = [&] {
        return dynamic_cast<Qev::IInt&>(*SignatureOf(*scale).GetLogLevelParameter()->GetDatatype()).GetValue();
    };
    CTQProperty* syncIn = scale->GetProperties().GetProperty("DisplaySyncInVisible");
    ASSERT_NE(syncIn, nullptr);
    const auto shown = [&] { return syncIn->GetValue().AsBool(false) ? 1 : 0; };
    ASSERT_EQ(operation(), 3);  // Multiply
    ASSERT_EQ(shown(), 0);
    // A bar of a few rows, which the choices are made scrolled down in.
    demo.frame->GetPropertyBar()->window()->resize(demo.frame->width(), 420);
    demo.ParameterItem(*scale, "op_type");
    QApplication::processEvents();
    ASSERT_GT(control.Model().GetScrollMaximum(), control.GetListWindow()->height());
    struct Case {
        const char* row;   // a parameter id, or the view's own row
        ChosenWith way;
        const char* text;  // null: another item than the one shown
        std::function<std::int32_t()> value;
        std::int32_t expected;  // -1: another value than before
    } cases[] = {
        {"op_type", ChosenWith::Keys, "Divide", operation, 4},
        {"op_type", ChosenWith::Mouse, "Multiply", operation, 3},
        {"kernel::log_level", ChosenWith::Mouse, nullptr, logging, -1},
        {"kernel::log_level", ChosenWith::Keys, nullptr, logging, -1},
        {"DisplaySyncInVisible", ChosenWith::Keys, "True", shown, 1},
        {"DisplaySyncInVisible", ChosenWith::Mouse, "False", shown, 0},
        {"DisplaySyncInVisible", ChosenWith::Mouse, "True", shown, 1},
    };
    std::int32_t loggingChosen = -1;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.row) + " " + (c.text ? c.text : "another item"));
        const auto rowOf = [&] {
            demo.ParameterItem(*scale, "op_type");
            CTQProperty* property =
                std::string(c.row) == "DisplaySyncInVisible" ? syncIn : scale->Parameters().FindItem(c.row);
            return property != nullptr ? control.GetItemFromProperty(property) : nullptr;
        };
        CTQPropTreeItem* row = rowOf();
        ASSERT_NE(row, nullptr);
        const std::int32_t before = c.value();
        // The bar scrolled to the row's end of the list stays there.
        control.Model().ScrollTo(control.Model().GetScrollMaximum());
        control.Model().ScrollIntoView(row);
        QApplication::processEvents();
        const int scrolled = control.Model().GetScrollOffset();
        const std::string chosen = ChooseInRow(control, *row, c.text, c.way);
        ASSERT_FALSE(chosen.empty());
        demo.view->FlushParameterValues();
        QApplication::processEvents();
        EXPECT_EQ(control.Model().GetScrollOffset(), scrolled);
        if (c.expected >= 0) {
            EXPECT_EQ(c.value(), c.expected);
        } else {
            EXPECT_NE(c.value(), before);
            loggingChosen = c.value();
        }
        // The row, made anew where the choice has the bar shown again, shows the item.
        row = rowOf();
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(ValueText(row), chosen);
    }
    Shot(*demo.frame, "program_combo_rows");
    // The logging row's list open in a narrow value column: as wide as its items.
    {
        control.SetSplitterWidth(control.width() - 70);
        CTQPropTreeItem* row = control.GetItemFromProperty(scale->Parameters().FindItem("kernel::log_level"));
        ASSERT_NE(row, nullptr);
        control.Model().ScrollIntoView(row);
        QApplication::processEvents();
        const CTQRect& cell = row->GetValueRect();
        QTest::mouseClick(control.GetListWindow(), Qt::LeftButton, {}, QPoint(cell.left + 20, (cell.top + cell.bottom) / 2));
        QComboBox* combo = nullptr;
        for (QComboBox* shown : control.GetListWindow()->findChildren<QComboBox*>())
            if (shown->isVisible())
                combo = shown;
        ASSERT_NE(combo, nullptr);
        ASSERT_TRUE(tqc::testing::ListShown(*combo, kShowWaitMs));
        EXPECT_GT(combo->view()->width(), combo->width());
        tqc::testing::ExpectListHoldsItsItems(*combo);
        Shot(*demo.frame, "program_log_level_list");
        QTest::keyClick(combo->view(), Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !combo->view()->isVisible(); }, kShowWaitMs));
        control.FitColumnToNames();
    }

    demo.frame->OnCommand(ID_FILE_SAVE);
    const std::string saved = SavedBlock(ReadFile(path), "scale");
    ASSERT_FALSE(saved.empty());
    EXPECT_NE(saved.find("log_info=\"" + std::to_string(loggingChosen) + "\""), std::string::npos) << saved;
    EXPECT_NE(saved.find("<Property name=\"DisplaySyncInVisible\">1</Property>"), std::string::npos) << saved;
    const std::size_t op = saved.find("id=\"op_type\"");
    ASSERT_NE(op, std::string::npos);
    EXPECT_EQ(saved.substr(saved.find("<Value>", op), 16), "<Value>3</Value>");
    EXPECT_TRUE(demo.frame->close());
}

#ifdef QEV_BUILD_KERNEL_LIBRARY
// One drop-down parameter of each catalog of the build that has one (the first
// class in the catalog's order with a list of two items or more), on a block
// opened in the editor: another item chosen in its row of the property bar,
// with the mouse and with the keys by turns, is the block's value and the
// saved file's.
TEST_F(EditorProgramTest, ADropDownParameterOfEveryCatalogTakesTheItemChosenInThePropertyBar)
{
    const std::string path = s_folder->folder / "catalog_combos.qevx";
    struct Chosen {
        std::string catalog, classID, parameter, label;
        std::int32_t value = 0;
    };
    std::vector<Chosen> chosen;
    {
        Program program(s_folder->folder.Path(), QEV_BUILD_KERNEL_LIBRARY, {});
        ASSERT_TRUE(program.started);
        Qev::IKernelServices* services = program.app.GetKernel()->GetServices();
        auto* catalogs = dynamic_cast<Qev::IKernelCatalogs*>(services)->GetCatalogs();
        ASSERT_GE(catalogs->GetSize(), 20);
        Qev::counted_ref<Qev::IPatch> patch(program.app.GetKernel()->GetKernel()->CreatePatch());
        for (std::int32_t c = 0; c < catalogs->GetSize(); ++c) {
            Qev::ICatalog* catalog = catalogs->GetAt(c);
            auto* classes = catalog->GetBlockClasses();
            bool found = false;
            for (std::int32_t k = 0; k < classes->GetSize() && !found; ++k) {
                const std::string id = classes->GetAt(k)->GetID();
                Qev::counted_ref<Qev::IBlock> block(services->CreateBlock(catalog->GetID(), id.c_str()));
                if (!block)
                    continue;
                auto& operations = dynamic_cast<Qev::IBlockOperations&>(*block.get());
                operations.InitInstance(nullptr, nullptr, nullptr);
                auto* layout = dynamic_cast<Qev::IBlockLayoutOperations*>(operations.GetLayout());
                auto& signature = dynamic_cast<Qev::IBlockSignatureOperations&>(*operations.GetSignature());
                auto* parameters = signature.GetParameters();
                for (std::int32_t p = 0; layout != nullptr && p < parameters->GetSize() && !found; ++p) {
                    Qev::IParameterPinSignature* parameter = parameters->GetAt(p);
                    auto* combo = dynamic_cast<Qev::IComboDatatypeLayout*>(layout->GetParameterLayout(parameter->GetID()));
                    auto* value = dynamic_cast<Qev::IInt*>(parameter->GetDatatype());
                    if (combo == nullptr || value == nullptr || combo->GetItemCount() < 2 || !parameter->IsEnabled() ||
                        !parameter->IsDesignTime())
                        continue;
                    found = true;
                    const std::string label = "combo" + std::to_string(chosen.size());
                    chosen.push_back({catalog->GetID(), id, parameter->GetID(), label, value->GetValue()});
                    patch->AddBlock(block.get(), label.c_str());
                    auto* state = dynamic_cast<Qev::IPropertyContainer*>(block.get());
                    state->AddPropertySet("gui-mdi");
                    const std::size_t n = chosen.size() - 1;
                    const std::string pos = std::to_string(20 + 260 * (n % 4)) + ";" + std::to_string(20 + 260 * (n / 4));
                    state->SetPropertyValueFromText("gui-mdi", "Appearance.Pos", pos.c_str());
                }
            }
        }
        patch->SavePatch(path.c_str(), "", "");
        EXPECT_TRUE(program.frame->close());
    }
    ASSERT_GE(chosen.size(), 15u);

    Program program(s_folder->folder.Path(), QEV_BUILD_KERNEL_LIBRARY, {path});
    ASSERT_TRUE(program.started);
    CMainFrame& frame = *program.frame;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    CPatchView& view = ViewOf(*frame.GetActiveChild());
    CTQDrawPropTree& control = *frame.GetPropertyBar()->GetPropertyCtrl();
    for (std::size_t n = 0; n < chosen.size(); ++n) {
        Chosen& c = chosen[n];
        SCOPED_TRACE(c.catalog + " " + c.classID + " " + c.parameter);
        auto* block = dynamic_cast<CBlockView*>(view.FindObjectView(view.GetPatch()->GetBlock(c.label.c_str())));
        ASSERT_NE(block, nullptr);
        view.SelectOnly(block);
        view.RefreshProperties();
        frame.GetPropertyBar()->GetTabs()->setCurrentIndex(0);
        QApplication::processEvents();
        CTQProperty* property = block->Parameters().FindItem(c.parameter.c_str());
        ASSERT_NE(property, nullptr);
        CTQPropTreeItem* row = control.GetItemFromProperty(property);
        ASSERT_NE(row, nullptr);
        const std::string text =
            ChooseInRow(control, *row, nullptr, n % 2 == 0 ? ChosenWith::Mouse : ChosenWith::Keys);
        ASSERT_FALSE(text.empty());
        view.FlushParameterValues();
        QApplication::processEvents();
        const auto* layout = dynamic_cast<const Qev::IComboDatatypeLayout*>(
            dynamic_cast<Qev::IBlockLayoutOperations&>(*dynamic_cast<Qev::IBlockOperations&>(*block->GetBlock()).GetLayout())
                .GetParameterLayout(c.parameter.c_str()));
        ASSERT_NE(layout, nullptr);
        const std::int32_t now =
            dynamic_cast<Qev::IInt&>(*SignatureOf(*block).GetParameter(c.parameter.c_str())->GetDatatype()).GetValue();
        EXPECT_NE(now, c.value);
        ASSERT_GE(now, 0);
        ASSERT_LT(now, layout->GetItemCount());
        EXPECT_EQ(layout->GetItem(now), text);
        c.value = now;
    }
    Shot(frame, "program_catalog_combos");
    frame.OnCommand(ID_FILE_SAVE);
    const std::string saved = ReadFile(path);
    for (const Chosen& c : chosen) {
        SCOPED_TRACE(c.catalog + " " + c.classID + " " + c.parameter);
        const std::string block = SavedBlock(saved, c.label);
        const std::size_t at = block.find("id=\"" + c.parameter + "\"");
        ASSERT_NE(at, std::string::npos) << block;
        const std::size_t value = block.find("<Value>", at);
        ASSERT_NE(value, std::string::npos);
        EXPECT_EQ(block.substr(value, block.find("</Value>", value) + 8 - value),
                  "<Value>" + std::to_string(c.value) + "</Value>");
    }
    EXPECT_TRUE(frame.close());
}
#endif

// The pointer over a block and over each kind of its pins shows the tooltip of
// what lies under it (the off-screen platform has no pointer to hover with).
TEST_F(EditorProgramTest, TheTooltipsUnderThePointerOverABlockAndEachKindOfPin)
{
    if (QGuiApplication::platformName() == "offscreen")
        GTEST_SKIP() << "tooltips follow the pointer of a display";
    DemoInTheWindow demo(s_folder->folder.Path(), s_folder->kernel, CopyOfDemo("demo_tips.qevx"));
    ASSERT_NE(demo.view, nullptr);
    CBlockView* scale = demo.Block("scale");
    ASSERT_NE(scale, nullptr);
    // Its sync pins shown as the property bar's "Show SyncIn" and "Show SyncOut" do.
    for (const char* key : {kSyncInVisibleKey, kSyncOutVisibleKey}) {
        CTQProperty* show = scale->FindProperty(key);
        ASSERT_NE(show, nullptr) << key;
        show->SetValue(CTQValue(true), nullptr);
    }
    QApplication::processEvents();
    ASSERT_TRUE(scale->GetSyncInPin()->IsVisible());
    ASSERT_TRUE(scale->GetSyncOutPin()->IsVisible());
    ASSERT_NE(scale->ExportParameterPin(SignatureOf(*scale).GetParameters()->GetItem("scalar_value")->GetPin()),
              nullptr);
    demo.view->InvalidateAll();
    QApplication::processEvents();
    const auto pin = [&](int index) { return demo.Centre(scale->GetLinkPin(index)->GetRect()); };
    const struct {
        const char* over;
        QPoint at;
        const char* tip;  // the tooltip's start
    } cases[] = {
        {"body", demo.Centre(scale->GetBodyRect()), "<Block> Label=\"scale\"; Class=\""},
        {"input", pin(scale->FindInputRecord("input").linkPinIndex), "<Block Pin> Type=Input; Name=\"Input\"; "},
        {"output", pin(scale->FindOutputRecord("output").linkPinIndex), "<Block Pin> Type=Output; Name=\"Output\"; "},
        {"parameter", pin(scale->FindParameterRecord("scalar_value").linkPinIndex),
         "<Block Pin> Type=Parameter; Name=\"Scalar value\"; "},
        {"sync-in", pin(scale->IndexOfLinkPin(scale->GetSyncInPin())), "<Block Pin> Type=Unknown; "},
        {"sync-out", pin(scale->IndexOfLinkPin(scale->GetSyncOutPin())), "<Block Pin> Type=Unknown; "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.over);
        // Away from the block first, so that each tip is a new one.
        tqc::testing::PointerTo(demo.Viewport(), QPoint(4, 4));
        ASSERT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }));
        tqc::testing::PointerTo(demo.Viewport(), c.at);
        EXPECT_TRUE(QTest::qWaitFor([&] { return QToolTip::isVisible(); }));
        EXPECT_EQ(QToolTip::text().toStdString().rfind(c.tip, 0), 0u) << QToolTip::text().toStdString();
        if (std::string(c.over) == "sync-out")
            Shot(*demo.frame, "program_tooltip_sync_out");
    }
    tqc::testing::PointerTo(demo.Viewport(), QPoint(4, 4));
    EXPECT_TRUE(demo.frame->close());
}

// The demo's file dropped on the main window opens as a patch in its window;
// closed, it opens again from the File menu's recent files, chosen with the mouse.
TEST_F(EditorProgramTest, APatchDroppedOnTheWindowOpensAndOpensAgainFromTheRecentFiles)
{
    const std::string path = CopyOfDemo("demo_dropped.qevx");
    Program program(s_folder->folder.Path(), s_folder->kernel, {});
    ASSERT_TRUE(program.started);
    CMainFrame& frame = *program.frame;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    // Started without a file, the program shows a new patch.
    const std::size_t windows = frame.GetChildFrames().size();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
    const QPoint at = frame.rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&frame, &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&frame, &drop);
    ASSERT_EQ(frame.GetChildFrames().size(), windows + 1);
    CPatchView& dropped = ViewOf(*frame.GetActiveChild());
    ASSERT_NE(dropped.GetPatch(), nullptr);
    EXPECT_EQ(Count<CBlockView>(dropped), static_cast<std::size_t>(dropped.GetPatch()->GetBlocks()->GetCount()));
    EXPECT_EQ(frame.GetActiveChild()->windowTitle(), "demo_dropped.qevx");
    EXPECT_EQ(frame.GetRecentFiles().GetFiles(), std::vector<std::string>{path});
    const std::string text = PatchText(*dropped.GetPatch());

    EXPECT_TRUE(frame.GetActiveChild()->close());
    QTest::qWait(50);
    ASSERT_EQ(frame.GetChildFrames().size(), windows);
    // File > the first recent file, with the mouse.
    CTQMenu* file = frame.GetMenu("&File");
    ASSERT_NE(file, nullptr);
    frame.menuBar()->setActiveAction(file->menuAction());
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activePopupWidget() == file; }));
    QAction* recent = file->FindCommand(ID_FILE_MRU_FILE1);
    ASSERT_NE(recent, nullptr);
    EXPECT_EQ(recent->text(), "&1 demo_dropped.qevx");
    const QPoint item = file->actionGeometry(recent).center();
    tqc::testing::MoveTo(file, item);
    Shot(frame, "program_recent_files");
    tqc::testing::ClickAt(file, item);
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame.GetChildFrames().size() == windows + 1; }));
    CPatchView& reopened = ViewOf(*frame.GetActiveChild());
    ASSERT_NE(reopened.GetPatch(), nullptr);
    EXPECT_EQ(PatchText(*reopened.GetPatch()), text);
    EXPECT_TRUE(frame.close());
    EXPECT_TRUE(program.boxes.boxes.empty()) << program.boxes.boxes.front();
}

// The titles of a patch window and of its subpatch's window: "*" after an
// edit until the save, " - <RUNNING>" while the patch runs, in both windows.
TEST_F(EditorProgramTest, TheWindowTitlesShowTheEditUntilTheSaveAndTheRunInTheSubpatchsWindowToo)
{
    DemoInTheWindow demo(s_folder->folder.Path(), s_folder->kernel, CopyOfDemo("demo_titles.qevx"));
    ASSERT_NE(demo.view, nullptr);
    CMainFrame& frame = *demo.frame;
    CChildFrame* rootChild = demo.child;
    CPatchView& root = *demo.view;
    auto* offset = dynamic_cast<CSubpatchBlockView*>(root.FindObjectView(root.GetPatch()->GetBlock("offset")));
    ASSERT_NE(offset, nullptr);
    offset->OnDoubleClick({}, offset->GetPos());
    ASSERT_EQ(frame.GetChildFrames().size(), 2u);
    CChildFrame* innerChild = frame.GetActiveChild();
    // The titles as the frames show them within their update interval.
    const auto titles = [&](const char* rootTitle, const char* innerTitle) {
        return QTest::qWaitFor(
            [&] { return rootChild->windowTitle() == rootTitle && innerChild->windowTitle() == innerTitle; },
            2000);
    };
    const auto shown = [&] {
        return rootChild->windowTitle().toStdString() + " | " + innerChild->windowTitle().toStdString();
    };
    EXPECT_TRUE(titles("demo_titles.qevx", "demo_titles.qevx - offset")) << shown();

    // A block of the subpatch moved from the keyboard marks both windows.
    CPatchView& inner = ViewOf(*innerChild);
    inner.SelectOnly(inner.FindObjectView(inner.GetPatch()->GetBlock("add")));
    QTest::keyClick(innerChild->GetViewWidget(), Qt::Key_Right);
    EXPECT_TRUE(titles("demo_titles.qevx*", "demo_titles.qevx - offset*")) << shown();
    rootChild->activateWindow();
    frame.GetWorkspace()->setActiveSubWindow(rootChild);
    frame.OnCommand(ID_FILE_SAVE);
    EXPECT_TRUE(titles("demo_titles.qevx", "demo_titles.qevx - offset")) << shown();

    frame.OnCommand(ID_SYSTEM_START);
    ASSERT_TRUE(root.IsRunning());
    EXPECT_TRUE(titles("demo_titles.qevx - <RUNNING>", "demo_titles.qevx - offset - <RUNNING>")) << shown();
    Shot(frame, "program_titles_running");
    frame.OnCommand(ID_SYSTEM_STOP);
    EXPECT_TRUE(titles("demo_titles.qevx", "demo_titles.qevx - offset")) << shown();
    EXPECT_TRUE(frame.close());
    EXPECT_TRUE(demo.program.boxes.boxes.empty()) << demo.program.boxes.boxes.front();
}

// Answers the next file dialog of Qt's own as its user does: the path typed
// into the name box over what it proposes, then Return. Whether it came. The
// box is typed into once the dialog is active and the box has the focus: until
// then each name the typing selects in the list is written over the box.
std::shared_ptr<bool> AnswerFileDialog(const std::string& path)
{
    auto answered = std::make_shared<bool>(false);
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, path, answered] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
        if (!name) {
            ADD_FAILURE() << "the file dialog has no name box";
            dialog->reject();
            return;
        }
        *answered = true;
        dialog->activateWindow();
        name->setFocus();
        if (!QTest::qWaitFor([&] { return name->hasFocus(); }))
            ADD_FAILURE() << "the file dialog's name box has no focus";
        QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(name, QString::fromStdString(path));
        QTest::keyClick(name, Qt::Key_Return);
        if (dialog->isVisible()) {
            ADD_FAILURE() << "the file dialog took no " << path << " but " << dialog->selectedFiles().join(",").toStdString();
            dialog->reject();
        }
    });
    timer->start();
    return answered;
}

// The menu of the menu bar and then its item clicked with the mouse; if it
// cannot be, why.
::testing::AssertionResult ChooseMenuItem(CMainFrame& frame, const char* title, unsigned id)
{
    CTQMenu* menu = frame.GetMenu(title);
    QAction* item = menu ? menu->FindCommand(id) : nullptr;
    if (!item)
        return ::testing::AssertionFailure() << "the menu " << title << " has no item " << id;
    QMenuBar* bar = frame.menuBar();
    const QPoint onTitle = bar->actionGeometry(menu->menuAction()).center();
    // A popup still closing takes the click that should open the menu: the
    // title is clicked only once no popup is up, and again if the menu does not
    // open. A click while the menu is still opening would close it: on a busy
    // machine that takes a while, so each wait is long.
    constexpr int kWaitMs = 15000;
    bool opened = false;
    for (int attempt = 0; attempt < 3 && !opened; ++attempt) {
        static_cast<void>(QTest::qWaitFor(
            [&] {
                QWidget* up = QApplication::activePopupWidget();
                return up == nullptr || up == menu;
            },
            kWaitMs));
        if (QApplication::activePopupWidget() == menu) {  // the last click opened it, late
            opened = true;
            break;
        }
        if (QWidget* up = QApplication::activePopupWidget()) {
            const auto* other = qobject_cast<QMenu*>(up);
            return ::testing::AssertionFailure()
                   << "a popup stayed up before the menu " << title << " could be opened: a "
                   << up->metaObject()->className() << " \"" << up->objectName().toStdString() << "\""
                   << (other ? " titled \"" + other->title().toStdString() + "\"" : std::string());
        }
        tqc::testing::MoveTo(bar, onTitle);
        tqc::testing::ClickAt(bar, onTitle);
        opened = QTest::qWaitFor([&] { return QApplication::activePopupWidget() == menu; }, kWaitMs);
    }
    if (!opened)
        return ::testing::AssertionFailure() << "the menu " << title << " did not open after three clicks on its title";
    frame.UpdateCommandStates();
    const QPoint at = menu->actionGeometry(item).center();
    tqc::testing::MoveTo(menu, at);
    tqc::testing::ClickAt(menu, at);
    return ::testing::AssertionSuccess();
}

// A button of a toolbar clicked with the mouse.
void ClickToolBarButton(CMainFrame& frame, unsigned toolbar, unsigned id)
{
    CTQToolBar* bar = frame.GetToolBar(toolbar);
    ASSERT_NE(bar, nullptr);
    frame.UpdateCommandStates();
    QWidget* button = bar->widgetForAction(bar->FindButton(id));
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isEnabled()) << id;
    tqc::testing::MoveTo(button, button->rect().center());
    tqc::testing::ClickAt(button, button->rect().center());
}

// Whether a grab of the value display shows text in its values' column: the
// rows of its document (not those of the black bands that keep its aspect)
// have dark pixels in their right third, on the white ground.
bool ShowsAValue(const std::vector<std::uint8_t>& pixels, tqc::windows::SizeI size)
{
    const auto dark = [&](int x, int y) {
        const std::uint8_t* p = &pixels[(std::size_t(y) * size.width + x) * 4];
        return p[0] + p[1] + p[2] < 3 * 96;
    };
    int shown = 0;
    for (int y = 0; y < size.height; ++y) {
        int row = 0;
        for (int x = 0; x < size.width; ++x)
            row += dark(x, y) ? 1 : 0;
        if (row == size.width)
            continue;  // a band
        for (int x = 2 * size.width / 3; x < size.width; ++x)
            shown += dark(x, y) ? 1 : 0;
    }
    return pixels.size() == std::size_t(size.width) * size.height * 4 && shown > 0;
}

// The patch text without the views' stacking numbers.
std::string WithoutStacking(const std::string& text)
{
    static const std::regex stacking(R"(<Property name="Private.ZOrder">[0-9]+</Property>)");
    return std::regex_replace(text, stacking, "");
}

// The point of a console character, as the window shows it.
QPoint ConsolePoint(CConsoleBar& console, int index)
{
    QTextCursor cursor(console.GetEdit().document());
    cursor.setPosition(index);
    console.GetEdit().setTextCursor(cursor);
    console.GetEdit().ensureCursorVisible();
    return console.GetEdit().cursorRect(cursor).center() + QPoint(2, 0);
}

// The colour of a console line's first character.
QColor LineColour(CConsoleBar& console, const QString& line)
{
    const QTextBlock block = console.GetEdit().document()->find(line).block();
    return block.isValid() ? block.begin().fragment().charFormat().foreground().color() : QColor();
}

// The editor as its user drives it, with the mouse and the keys through the
// window system: the demo opened from File > Open in Qt's file dialog, a value
// display dragged out of the library view onto its canvas, a run that leaves
// the unlinked display out and says so in a grey console line whose tag
// selects it, the generator linked to it with the mouse and its value set in
// the property bar, a run with profiling whose display shows the value, three
// steps undone at once from the Undo drop-down, a save and a reopen giving the
// same patch, the profiling page exported as text; at the next start the bars
// and the window's place come back.
TEST_F(EditorProgramTest, TheEditorEndToEndOpensEditsRunsUndoesSavesAndReopensAndKeepsItsLayout)
{
    // The off-screen platform grabs no mouse and its 800 x 600 screen hides toolbar buttons: the virtual display's run.
    if (QGuiApplication::platformName() == "offscreen")
        GTEST_SKIP() << "needs a window system";
    const std::string path = CopyOfDemo("end_to_end.qevx");
    const Program::SettingsFile settings{s_folder->folder / "end_to_end.xml"};
    const std::string exported = s_folder->folder / "end_to_end_profiling.txt";
    const QRect placed(16, 12, 990, 730);  // within the virtual display's 1024 x 768
    {
        Program program(settings, s_folder->kernel, {});
        ASSERT_TRUE(program.started);
        ASSERT_TRUE(program.backend);
        CMainFrame& frame = *program.frame;
        frame.setGeometry(placed);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
        frame.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
        const auto active = [&] { return frame.GetActiveChild() ? frame.GetActiveChild()->windowTitle() : QString(); };

        // File > Open, the copy of the demo typed into the file dialog.
        std::shared_ptr<bool> asked = AnswerFileDialog(path);
        ASSERT_TRUE(ChooseMenuItem(frame, "&File", ID_FILE_OPEN));
        ASSERT_TRUE(QTest::qWaitFor([&] { return active() == "end_to_end.qevx"; })) << active().toStdString();
        EXPECT_TRUE(*asked);
        CChildFrame* child = frame.GetActiveChild();
        child->showMaximized();
        CPatchView& view = ViewOf(*child);
        Qev::IPatch* patch = view.GetPatch();
        ASSERT_NE(patch, nullptr);
        // The demo's blocks in a row (its file keeps no places).
        for (std::int32_t i = 0; i < patch->GetBlocks()->GetCount(); ++i)
            if (auto* block = dynamic_cast<CBlockView*>(view.FindObjectView(patch->GetBlocks()->GetAt(i))))
                block->SetPos({60.0 + 110 * i, 60.0 + 50 * (i % 2)}, false);
        view.GetHistory().Clear();

        // The search bar closed by its close box, the library view shown, the properties given room.
        CTQSizingControlBar* search = frame.GetSizingBar(ID_SEARCH_BAR);
        ASSERT_TRUE(search->isVisible());
        auto* closeBox = search->findChild<QAbstractButton*>("qt_dockwidget_closebutton");
        ASSERT_NE(closeBox, nullptr);
        tqc::testing::MoveTo(closeBox, closeBox->rect().center());
        tqc::testing::ClickAt(closeBox, closeBox->rect().center());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !search->isVisible(); }));
        frame.GetSizingBar(ID_CATALOG_BAR)->show();
        frame.resizeDocks({frame.GetSizingBar(ID_CATALOG_BAR), frame.GetSizingBar(ID_PROPERTY_BAR)}, {200, 420},
                          Qt::Vertical);
        QApplication::processEvents();

        // The base catalog's value display dragged out of the library view onto the canvas.
        CCatalogBar& library = *frame.GetCatalogBar();
        const CatalogItem* displayItem = FindLibraryItem(library.Model().Roots(), [](const CatalogItem& entry) {
            return entry.kind == CatalogItemKind::BlockClass && std::string(entry.object->GetID()) == "Display" &&
                   std::string(entry.object->GetCatalog()->GetID()) == "base";
        });
        ASSERT_NE(displayItem, nullptr);
        QWidget* canvas = child->GetViewWidget()->viewport();
        const int blocks = patch->GetBlocks()->GetCount();
        EXPECT_EQ(DragFromLibrary(library, displayItem, canvas, {200, 260},
                                  // The window as it paints itself at once: waited for, the
                                  // server would move the icon to where its own pointer is.
                                  [&] { SaveScreenshot(frame, "end_to_end_library_drag.png"); }),
                  Qt::ArrowCursor);
        ASSERT_EQ(patch->GetBlocks()->GetCount(), blocks + 1);
        // The new block, selected, with the class's path as its full path.
        ASSERT_EQ(view.GetSelection().size(), 1u);
        auto* dropped = dynamic_cast<CBlockView*>(view.GetSelection().front());
        ASSERT_NE(dropped, nullptr);
        EXPECT_EQ(dropped->GetFullPath(), CCatalogTree::ItemPath(*displayItem));
        const std::string displayLabel = patch->GetBlockLabel(dropped->KernelBlock());
        const auto blockView = [&](const std::string& label) {
            return dynamic_cast<CBlockView*>(view.FindObjectView(view.GetPatch()->GetBlock(label.c_str())));
        };
        ASSERT_NE(blockView(displayLabel), nullptr);

        // Start from the toolbar: the unlinked display is left out of the run,
        // a debug line in grey says which; the messages in the window text colour.
        CConsoleBar& console = *frame.GetConsoleBar();
        console.Clear();
        ClickToolBarButton(frame, ID_SYSTEM_TOOLBAR, ID_SYSTEM_START);
        ASSERT_TRUE(view.IsRunning()) << console.GetEdit().toPlainText().toStdString();
        ClickToolBarButton(frame, ID_SYSTEM_TOOLBAR, ID_SYSTEM_STOP);
        ASSERT_FALSE(view.IsRunning());
        const QString leftOut = QString::fromStdString("DBG> " + displayLabel + " (base, Display)");
        const QString firstRun = console.GetEdit().toPlainText();
        EXPECT_TRUE(firstRun.contains("MSG> Starting Patch \"end_to_end.qevx\"... ")) << firstRun.toStdString();
        ASSERT_TRUE(firstRun.contains(leftOut)) << firstRun.toStdString();
        EXPECT_EQ(LineColour(console, leftOut), QColor(128, 128, 128));
        EXPECT_EQ(LineColour(console, "MSG> Starting Patch"), console.GetEdit().palette().color(QPalette::Text));
        // A double click on its tag selects the display on the canvas.
        const ConsoleTag* tag = nullptr;
        for (const ConsoleTag& candidate : console.GetText().GetTags())
            if (firstRun.mid(candidate.start, candidate.end - candidate.start).contains(QString::fromStdString(displayLabel)))
                tag = &candidate;
        ASSERT_NE(tag, nullptr);
        view.DeselectAll();
        const QPoint tagPoint = ConsolePoint(console, (tag->start + tag->end) / 2);
        tqc::testing::MoveTo(console.GetEdit().viewport(), tagPoint);
        tqc::testing::DoubleClickAt(console.GetEdit().viewport(), tagPoint);
        ASSERT_TRUE(QTest::qWaitFor([&] { return view.GetSelection().size() == 1; }));
        EXPECT_EQ(view.GetSelection().front(), blockView(displayLabel));
        Shot(frame, "end_to_end_left_out");
        const std::string unlinked = ComparableText(view);
        const int stepsUnlinked = view.GetHistory().UndoCount();

        // The generator's output linked to the display's input with the mouse.
        CBlockView* generator = blockView("generator");
        CBlockView* displayView = blockView(displayLabel);
        ASSERT_TRUE(generator && displayView);
        CTQLinkPin* output = generator->FindLinkPin(SignatureOf(*generator).GetOutputs()->GetItem("output")->GetPin());
        CTQLinkPin* input = displayView->FindLinkPin(SignatureOf(*displayView).GetInputs()->GetItem("Input000")->GetPin());
        ASSERT_TRUE(output && input);
        const int links = view.GetPatch()->GetLinks()->GetCount();
        tqc::testing::MoveTo(canvas, ClientPoint(view, output));
        tqc::testing::ClickAt(canvas, ClientPoint(view, output));
        ASSERT_TRUE(view.IsTrackingLink());
        tqc::testing::MoveTo(canvas, ClientPoint(view, input));
        tqc::testing::ClickAt(canvas, ClientPoint(view, input));
        ASSERT_EQ(view.GetPatch()->GetLinks()->GetCount(), links + 1);
        EXPECT_EQ(input->LinkCount(), 1);

        // The generator clicked, its value typed into the property bar.
        const QPoint onGenerator = ClientCentre(view, generator->GetRect());
        tqc::testing::MoveTo(canvas, onGenerator);
        tqc::testing::ClickAt(canvas, onGenerator);
        ASSERT_EQ(view.GetSelection().size(), 1u);
        ASSERT_EQ(view.GetSelection().front(), generator);
        CPropertyBar& bar = *frame.GetPropertyBar();
        ASSERT_EQ(bar.GetTabs()->currentIndex(), 0);
        CTQDrawPropTree& control = *bar.GetPropertyCtrl();
        CTQProperty* value = generator->Parameters().FindItem("value");
        ASSERT_NE(value, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return control.GetItemFromProperty(value) != nullptr; }));
        // Scrolled down a page at a time (the scroll bar's own step) until the value's cell is in sight.
        auto* list = qobject_cast<QAbstractScrollArea*>(control.GetListWindow()->parentWidget());
        ASSERT_NE(list, nullptr);
        const auto cellPointOf = [&] {
            const CTQRect& cell = control.GetItemFromProperty(value)->GetValueRect();
            return QPoint(cell.left + 20, (cell.top + cell.bottom) / 2);
        };
        while (!control.GetListWindow()->rect().contains(cellPointOf()) &&
               list->verticalScrollBar()->value() < list->verticalScrollBar()->maximum()) {
            list->verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
            QApplication::processEvents();
        }
        const QPoint cellPoint = cellPointOf();
        ASSERT_TRUE(control.GetListWindow()->rect().contains(cellPoint))
            << cellPoint.y() << " in " << control.GetListWindow()->height();
        tqc::testing::MoveTo(control.GetListWindow(), cellPoint);
        tqc::testing::ClickAt(control.GetListWindow(), cellPoint);
        QWidget* editor = QApplication::focusWidget();
        ASSERT_TRUE(editor && control.GetListWindow()->isAncestorOf(editor)) << (editor ? editor->metaObject()->className() : "none");
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, "7.25");
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
        view.FlushParameterValues();
        EXPECT_EQ(DoubleParameter(*generator, "value"), 7.25);
        Shot(frame, "end_to_end_edited");

        // A run with profiling: the display shows the value.
        frame.OnCommand(ID_PROFILING);
        ASSERT_TRUE(frame.GetCommandState(ID_PROFILING).checked);
        console.Clear();
        ClickToolBarButton(frame, ID_SYSTEM_TOOLBAR, ID_SYSTEM_START);
        ASSERT_TRUE(view.IsRunning()) << console.GetEdit().toPlainText().toStdString();
        Qev::block_display_manager* displays = view.GetBlockDisplayManager();
        ASSERT_NE(displays, nullptr);
        std::shared_ptr<Qev::block_display_window> window =
            displays->GetWindow(view.GetPatch()->GetBlock(displayLabel.c_str())->GetInstanceID());
        ASSERT_NE(window, nullptr);
        tqc::windows::SizeI size{};
        EXPECT_TRUE(QTest::qWaitFor([&] {
            const std::vector<std::uint8_t> pixels = window->NativeWindow()->Grab(size);
            return ShowsAValue(pixels, size);
        }, 10000));
        // The time display of the system toolbar counts.
        EXPECT_TRUE(frame.GetToolBar(ID_SYSTEM_TOOLBAR)->isAncestorOf(frame.GetTimeDisplay()));
        EXPECT_TRUE(QTest::qWaitFor([&] { return frame.GetTimeDisplay()->GetText() != FormatRunTime(0); }, 10000));
        Shot(frame, "end_to_end_running");
        ClickToolBarButton(frame, ID_SYSTEM_TOOLBAR, ID_SYSTEM_STOP);
        ASSERT_FALSE(view.IsRunning());
        EXPECT_FALSE(console.GetEdit().toPlainText().contains(leftOut));

        // The profiling page, exported as text through the file dialog.
        bar.GetTabs()->setCurrentIndex(CPropertyBarTabs::kProfiling);
        CTQButton* exportButton = bar.GetProfilingPage().GetButton(1176);
        ASSERT_NE(exportButton, nullptr);
        bar.UpdateCmdUI();
        ASSERT_TRUE(exportButton->isEnabled());
        asked = AnswerFileDialog(exported);
        tqc::testing::MoveTo(exportButton, exportButton->rect().center());
        tqc::testing::ClickAt(exportButton, exportButton->rect().center());
        ASSERT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(exported); }));
        EXPECT_TRUE(*asked);
        const std::string profiling = ReadFile(exported);
        // The page's patch and the selected generator, each with its mean times.
        EXPECT_EQ(profiling.rfind("Patch: end_to_end.qevx\n", 0), 0u) << profiling;
        EXPECT_NE(profiling.find("\ngenerator\n    All code\n"), std::string::npos) << profiling;
        EXPECT_NE(profiling.find("        Mean: object::execute: "), std::string::npos) << profiling;
        bar.GetProfilingPage().GetTree()->expandAll();
        Shot(frame, "end_to_end_profiling");

        // Three steps undone at once from the Undo drop-down: the value, the link and the run's point.
        ASSERT_EQ(view.GetHistory().UndoCount(), stepsUnlinked + 3);
        frame.UpdateCommandStates();
        CTQToolBar* mainBar = frame.GetToolBar(ID_MAIN_TOOLBAR);
        auto* undoButton = qobject_cast<QToolButton*>(mainBar->widgetForAction(mainBar->FindButton(ID_EDIT_UNDO)));
        ASSERT_NE(undoButton, nullptr);
        const QPoint arrow(undoButton->width() - 3, undoButton->height() / 2);
        tqc::testing::MoveTo(undoButton, arrow);
        tqc::testing::ClickAt(undoButton, arrow);
        CTQUndoHistoryWnd& history = *frame.GetUndoHistory();
        ASSERT_TRUE(QTest::qWaitFor([&] { return history.isVisible(); }));
        ASSERT_EQ(history.GetList()->count(), stepsUnlinked + 3);
        QListWidgetItem* third = history.GetList()->item(2);
        const QPoint onThird = history.GetList()->visualItemRect(third).center();
        tqc::testing::PointerTo(history.GetList()->viewport(), onThird);
        EXPECT_TRUE(QTest::qWaitFor([&] { return history.GetStatus()->text() == "Undo 3 action(s)"; }))
            << history.GetStatus()->text().toStdString();
        Shot(frame, "end_to_end_undo_drop_down");
        tqc::testing::ClickAt(history.GetList()->viewport(), onThird);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !history.isVisible(); }));
        EXPECT_EQ(view.GetHistory().UndoCount(), stepsUnlinked);
        EXPECT_EQ(view.GetHistory().RedoCount(), 3);
        // The patch as it was before the link (the view's stacking numbers keep the removed link's place).
        EXPECT_EQ(WithoutStacking(ComparableText(view)), WithoutStacking(unlinked));

        // Saved from the File menu, closed, opened again: the same patch.
        ASSERT_TRUE(ChooseMenuItem(frame, "&File", ID_FILE_SAVE));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !view.GetDocument().IsModified(); }));
        const std::string saved = PatchText(*view.GetPatch());
        ASSERT_TRUE(ChooseMenuItem(frame, "&File", ID_FILE_CLOSE));
        ASSERT_TRUE(QTest::qWaitFor([&] { return active() != "end_to_end.qevx"; }));
        asked = AnswerFileDialog(path);
        ASSERT_TRUE(ChooseMenuItem(frame, "&File", ID_FILE_OPEN));
        ASSERT_TRUE(QTest::qWaitFor([&] { return active() == "end_to_end.qevx"; })) << active().toStdString();
        EXPECT_TRUE(*asked);
        EXPECT_EQ(PatchText(*ViewOf(*frame.GetActiveChild()).GetPatch()), saved);
        Shot(frame, "end_to_end_reopened");
        EXPECT_TRUE(frame.close());
        EXPECT_TRUE(program.boxes.boxes.empty()) << program.boxes.boxes.front();
    }
    {
        // The next start: the window where it was, the bars as they were left.
        Program program(settings, s_folder->kernel, {});
        ASSERT_TRUE(program.started);
        CMainFrame& frame = *program.frame;
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
        EXPECT_EQ(frame.normalGeometry(), placed);
        EXPECT_FALSE(frame.GetSizingBar(ID_SEARCH_BAR)->isVisible());
        EXPECT_TRUE(frame.GetSizingBar(ID_CATALOG_BAR)->isVisible());
        EXPECT_EQ(frame.GetPropertyBar()->GetTabs()->currentIndex(), CPropertyBarTabs::kProfiling);
        Shot(frame, "end_to_end_next_start");
        EXPECT_TRUE(frame.close());
    }
}

// A new patch saved from File > Save, which asks for its name, is the first of
// the recent files, as a patch saved with Save As is.
TEST_F(EditorProgramTest, ANewPatchSavedUnderTheNameItAsksForIsTheFirstOfTheRecentFiles)
{
    const std::string folder = s_folder->folder / "new_saved";
    std::filesystem::create_directories(folder);
    const std::string path = folder + "/first.qevx";
    Program program(s_folder->folder.Path(), s_folder->kernel, {});
    ASSERT_TRUE(program.started);
    CMainFrame& frame = *program.frame;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    frame.OnCommand(ID_FILE_NEW);
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame.GetActiveChild() != nullptr; }));
    std::shared_ptr<bool> asked = AnswerFileDialog(path);
    ASSERT_TRUE(ChooseMenuItem(frame, "&File", ID_FILE_SAVE));
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(path); }));
    EXPECT_TRUE(*asked);
    ASSERT_FALSE(frame.GetRecentFiles().GetFiles().empty());
    EXPECT_EQ(frame.GetRecentFiles().GetFiles().front(), path);
    EXPECT_TRUE(frame.close());
}

// Save As with a name typed without an extension writes <name>.qevx; that file
// with two stored positions made far outside the canvas (1e300 and not a
// number) opens with both moved to the canvas's edge, said once.
TEST_F(EditorProgramTest, ASaveAsOfANameGivesItsQevxFileAndPositionsOutsideTheCanvasAreMovedInOnReading)
{
    const std::string folder = s_folder->folder / "save_as";
    std::filesystem::create_directories(folder);
    std::string saved;
    {
        Program program(s_folder->folder.Path(), s_folder->kernel, {CopyOfDemo("save_as_demo.qevx")});
        ASSERT_TRUE(program.started);
        CMainFrame& frame = *program.frame;
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
        CPatchView& view = ViewOf(*frame.GetActiveChild());
        Qev::IPatch* patch = view.GetPatch();
        for (std::int32_t i = 0; i < patch->GetBlocks()->GetCount(); ++i)
            if (auto* block = dynamic_cast<CBlockView*>(view.FindObjectView(patch->GetBlocks()->GetAt(i))))
                block->SetPos({1234.0 + 1000 * i, 567.0 + 100 * i}, false);
        std::shared_ptr<bool> asked = AnswerFileDialog(folder + "/named");
        ASSERT_TRUE(ChooseMenuItem(frame, "&File", ID_FILE_SAVE_AS));
        ASSERT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(folder + "/named.qevx"); }));
        EXPECT_TRUE(*asked);
        EXPECT_FALSE(std::filesystem::exists(folder + "/named"));
        EXPECT_TRUE(QTest::qWaitFor([&] { return frame.GetActiveChild()->windowTitle() == "named.qevx"; }))
            << frame.GetActiveChild()->windowTitle().toStdString();
        saved = ReadFile(folder + "/named.qevx");
    }
    // The first two blocks' stored positions.
    std::size_t at = 0;
    for (const char* far : {"1e300;5", "nan;nan"}) {
        const std::string key = "<Property name=\"Appearance.Pos\">";
        at = saved.find(key, at);
        ASSERT_NE(at, std::string::npos);
        at += key.size();
        saved.replace(at, saved.find('<', at) - at, far);
    }
    const std::string far = folder + "/far.qevx";
    std::ofstream(far) << saved;
    Program program(s_folder->folder.Path(), s_folder->kernel, {far});
    ASSERT_TRUE(program.started);
    CMainFrame& frame = *program.frame;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    CPatchView& view = ViewOf(*frame.GetActiveChild());
    Qev::IPatch* patch = view.GetPatch();
    // Every block within the canvas: the one stored at 1e300 at its right edge
    // (give or take the canvas's margin and grid), the others where they were.
    int atTheEdge = 0;
    for (std::int32_t i = 0; i < patch->GetBlocks()->GetCount(); ++i) {
        const CTQPointReal p = dynamic_cast<CBlockView&>(*view.FindObjectView(patch->GetBlocks()->GetAt(i))).GetPos();
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << i;
        EXPECT_LE(std::fabs(p.x), kCanvasLimit + 1000) << i;
        EXPECT_LE(std::fabs(p.y), 10000.0) << i;
        atTheEdge += p.x > kCanvasLimit - 1000 ? 1 : 0;
    }
    EXPECT_EQ(atTheEdge, 1);
    // The canvas holds them all, and the console says it once.
    EXPECT_LE(view.GetDocSize().cx, 2 * kCanvasLimit + 1000);
    const QString console = frame.GetConsoleBar()->GetEdit().toPlainText();
    EXPECT_EQ(console.count("Moved 2 object(s) placed outside the canvas (beyond 1e+06) to its edge"), 1)
        << console.right(600).toStdString();
}

}  // namespace
}  // namespace qev::editor

namespace qev::editor {
namespace {

using namespace testing;

// The pixels of a canvas rectangle as the screen shows them.
QImage ScreenPixels(QWidget& canvas, const QRect& area)
{
    const QPoint origin = canvas.mapToGlobal(area.topLeft());
    return canvas.screen()->grabWindow(0, origin.x(), origin.y(), area.width(), area.height()).toImage().convertToFormat(QImage::Format_RGB32);
}

TEST_F(EditorProgramTest, ADisplayDraggedWithTheMouseLeavesNothingOfItselfAtItsOldPlace)
{
    const std::string path = s_folder->folder / "moved_display.qevx";
    Program program(s_folder->folder.Path(), s_folder->kernel, {});
    ASSERT_TRUE(program.started);
    WriteOneBlockPatch(program, path, "base", "Display", "50;40");
    CMainFrame& frame = *program.frame;
    ASSERT_TRUE(program.app.GetDocuments()->OpenDocumentFile(path) != nullptr);
    CChildFrame* child = frame.GetActiveChild();
    ASSERT_NE(child, nullptr);
    CPatchView& view = ViewOf(*child);
    auto* display = dynamic_cast<CBlockView*>(view.FindObjectView(view.GetPatch()->GetBlock("display")));
    ASSERT_NE(display, nullptr);
    QWidget* canvas = child->GetViewWidget()->viewport();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(canvas->window()));
    QTest::qWait(200);

    // The old place: the block with its pins and picture, a margin around.
    const CTQRectReal before = display->GetRect();
    const QPoint topLeft = ClientPoint(view, CTQPointReal{before.left, before.top});
    const QPoint bottomRight = ClientPoint(view, CTQPointReal{before.right, before.bottom});
    const QRect oldPlace = QRect(topLeft, bottomRight).adjusted(-3, -3, 3, 3);
    ASSERT_TRUE(canvas->rect().contains(oldPlace));

    // Pressed on its body, dragged away from its old place in steps and let go.
    const QPoint start = ClientCentre(view, display->GetBodyRect());
    const QPoint offset(oldPlace.width() + 60, oldPlace.height() + 40);
    tqc::testing::MoveTo(canvas, start);
    tqc::testing::PressAt(canvas, start);
    for (int step = 1; step <= 8; ++step) {
        tqc::testing::MoveTo(canvas, start + offset * step / 8);
        QApplication::processEvents();
    }
    tqc::testing::ReleaseAt(canvas, start + offset);
    QTest::qWait(200);
    ASSERT_GT(display->GetRect().left, before.right);
    ASSERT_TRUE(canvas->rect().contains(ClientPoint(view, CTQPointReal{display->GetRect().right, display->GetRect().bottom})));

    const QImage shown = ScreenPixels(*canvas, oldPlace);
    Shot(frame, "moved_display");
    // The canvas redrawn whole: the old place as the background is.
    view.InvalidateAll();
    canvas->repaint();
    QTest::qWait(200);
    const QImage background = ScreenPixels(*canvas, oldPlace);
    int stale = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            stale += shown.pixel(x, y) != background.pixel(x, y) ? 1 : 0;
    EXPECT_EQ(stale, 0) << "pixels left at the old place of " << oldPlace.width() << " x " << oldPlace.height();
    EXPECT_TRUE(frame.close());
}


// A patch file opened in the program's frame: its window, its view and the
// view's canvas, once shown (null when the file did not open).
struct OpenedPatch {
    OpenedPatch(ProgramRun& program, CMainFrame& frame, const std::string& path)
    {
        if (program.app.GetDocuments()->OpenDocumentFile(path) == nullptr || frame.GetActiveChild() == nullptr)
            return;
        child = frame.GetActiveChild();
        canvas = child->GetViewWidget()->viewport();
        if (QTest::qWaitForWindowExposed(canvas->window()))
            view = &ViewOf(*child);
    }
    CChildFrame* child = nullptr;
    CPatchView* view = nullptr;
    QWidget* canvas = nullptr;
};

// A selection of blocks dragged with the mouse and the move undone, by Ctrl+Z
// on the canvas and then, after a Redo, by the Undo button of the main
// toolbar: every block is back where the saved layout has it, to the unit,
// and the patch is at its last save again (no edit mark, nothing to ask at
// closing); the redone move takes them all by the same offset.
TEST_F(EditorProgramTest, AMovedSelectionUndoneIsBackAtItsSavedPlacesAndThePatchAtItsSave)
{
    if (QGuiApplication::platformName() == "offscreen")
        GTEST_SKIP() << "needs a window system";
    const std::string path = s_folder->folder / "moved_selection.qevx";
    Program program(s_folder->folder.Path(), s_folder->kernel, {});
    ASSERT_TRUE(program.started);
    // Three blocks with their places saved: a generator and two displays.
    const std::vector<std::pair<std::string, std::string>> saved = {{"generator", "210;40"}, {"display", "60;150"},
                                                                     {"other", "330;190"}};
    {
        Qev::IKernelServices* services = program.app.GetKernel()->GetServices();
        Qev::counted_ref<Qev::IPatch> patch(program.app.GetKernel()->GetKernel()->CreatePatch());
        for (const auto& [label, pos] : saved) {
            Qev::counted_ref<Qev::IBlock> block(
                services->CreateBlock(label == "generator" ? "kernel" : "base", label == "generator" ? "double_generator" : "Display"));
            ASSERT_TRUE(block) << label;
            dynamic_cast<Qev::IBlockOperations&>(*block.get()).InitInstance(nullptr, nullptr, nullptr);
            patch->AddBlock(block.get(), label.c_str());
            auto* state = dynamic_cast<Qev::IPropertyContainer*>(block.get());
            state->AddPropertySet("gui-mdi");
            state->SetPropertyValueFromText("gui-mdi", "Appearance.Pos", pos.c_str());
        }
        patch->SavePatch(path.c_str(), "", "");
    }
    CMainFrame& frame = *program.frame;
    const OpenedPatch opened(program, frame, path);
    ASSERT_NE(opened.view, nullptr);
    CChildFrame* child = opened.child;
    CPatchView& view = *opened.view;
    QWidget* canvas = opened.canvas;
    frame.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    const auto block = [&](const std::string& label) {
        return dynamic_cast<CBlockView*>(view.FindObjectView(view.GetPatch()->GetBlock(label.c_str())));
    };
    // The places as a save writes them.
    const auto places = [&] {
        std::string text;
        for (const auto& [label, pos] : saved) {
            const CTQPointReal at = block(label)->CTQDrawObject::GetPos();
            text += label + " " + std::to_string(at.x) + ";" + std::to_string(at.y) + "\n";
        }
        return text;
    };
    std::string first;
    for (const auto& [label, pos] : saved) {
        ASSERT_NE(block(label), nullptr) << label;
        const std::size_t semicolon = pos.find(';');
        first += label + " " + std::to_string(std::stod(pos.substr(0, semicolon))) + ";" +
                 std::to_string(std::stod(pos.substr(semicolon + 1))) + "\n";
    }
    ASSERT_EQ(places(), first);
    const auto title = [&] { return child->windowTitle().toStdString(); };
    const auto titled = [&](const std::string& wanted) { return QTest::qWaitFor([&] { return title() == wanted; }, kShowWaitMs); };
    EXPECT_TRUE(titled("moved_selection.qevx")) << title();

    // Everything selected with Ctrl+A, then dragged by the generator's body in steps.
    canvas->setFocus();
    QTest::keyClick(child->GetViewWidget(), Qt::Key_A, Qt::ControlModifier);
    ASSERT_EQ(view.GetSelection().size(), saved.size());
    const QPoint start = ClientCentre(view, block("generator")->GetBodyRect());
    const QPoint offset(96, 72);
    tqc::testing::MoveTo(canvas, start);
    tqc::testing::PressAt(canvas, start);
    for (int step = 1; step <= 8; ++step) {
        tqc::testing::MoveTo(canvas, start + offset * step / 8);
        QApplication::processEvents();
    }
    tqc::testing::ReleaseAt(canvas, start + offset);
    ASSERT_TRUE(QTest::qWaitFor([&] { return places() != first; }, kShowWaitMs));
    const std::string moved = places();
    const CTQPointReal generatorMoved = block("generator")->CTQDrawObject::GetPos();
    EXPECT_GT(generatorMoved.x, 210.0 + 60);
    EXPECT_TRUE(titled("moved_selection.qevx*")) << title();
    Shot(frame, "moved_selection_moved");

    // Ctrl+Z on the canvas, once Undo shows as possible (the frame's idle update).
    QAction* undo = frame.GetToolBar(ID_MAIN_TOOLBAR)->FindButton(ID_EDIT_UNDO);
    ASSERT_NE(undo, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return undo->isEnabled(); }, kShowWaitMs));
    QTest::keyClick(child->GetViewWidget(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(places(), first);
    EXPECT_FALSE(view.GetDocument().IsModified());
    EXPECT_TRUE(titled("moved_selection.qevx")) << title();
    Shot(frame, "moved_selection_undone");

    // Redone, every block goes by the generator's offset; the Undo button takes it back again.
    frame.OnCommand(ID_EDIT_REDO);
    EXPECT_EQ(places(), moved);
    const CTQPointReal by{generatorMoved.x - 210.0, generatorMoved.y - 40.0};
    for (const auto& [label, pos] : saved) {
        const std::size_t semicolon = pos.find(';');
        const CTQPointReal at = block(label)->CTQDrawObject::GetPos();
        EXPECT_EQ(at.x, std::stod(pos.substr(0, semicolon)) + by.x) << label;
        EXPECT_EQ(at.y, std::stod(pos.substr(semicolon + 1)) + by.y) << label;
    }
    EXPECT_TRUE(view.GetDocument().IsModified());
    ClickToolBarButton(frame, ID_MAIN_TOOLBAR, ID_EDIT_UNDO);
    ASSERT_TRUE(QTest::qWaitFor([&] { return places() == first; }, kShowWaitMs)) << places();
    EXPECT_FALSE(view.GetDocument().IsModified());
    EXPECT_TRUE(titled("moved_selection.qevx")) << title();
    // Closed without a question: the file is the layout the user saved.
    EXPECT_TRUE(frame.close());
    EXPECT_TRUE(program.boxes.boxes.empty()) << program.boxes.boxes.front();
}

TEST_F(EditorProgramTest, EveryKernelBlockClassHasItsPictureAndTheBlockViewDrawsIt)
{
    const std::string path = s_folder->folder / "kernel_blocks.qevx";
    Program program(s_folder->folder.Path(), s_folder->kernel, {});
    ASSERT_TRUE(program.started);
    Qev::IKernelServices* services = program.app.GetKernel()->GetServices();
    auto* catalogs = dynamic_cast<Qev::IKernelCatalogs*>(services)->GetCatalogs();
    Qev::ICatalog* kernelCatalog = nullptr;
    for (std::int32_t c = 0; c < catalogs->GetSize(); ++c)
        if (std::string(catalogs->GetAt(c)->GetID()) == "kernel")
            kernelCatalog = catalogs->GetAt(c);
    ASSERT_NE(kernelCatalog, nullptr);
    auto* classes = kernelCatalog->GetBlockClasses();
    ASSERT_GE(classes->GetSize(), 40);
    // One block of each class, in rows of eight.
    std::vector<std::string> labels;
    {
        Qev::counted_ref<Qev::IPatch> patch(program.app.GetKernel()->GetKernel()->CreatePatch());
        for (std::int32_t k = 0; k < classes->GetSize(); ++k) {
            const std::string id = classes->GetAt(k)->GetID();
            EXPECT_NE(classes->GetAt(k)->GetBitmap(), nullptr) << id;
            Qev::counted_ref<Qev::IBlock> block(services->CreateBlock("kernel", id.c_str()));
            ASSERT_TRUE(block) << id;
            dynamic_cast<Qev::IBlockOperations&>(*block.get()).InitInstance(nullptr, nullptr, nullptr);
            const std::string label = "b" + std::to_string(k);
            patch->AddBlock(block.get(), label.c_str());
            auto* state = dynamic_cast<Qev::IPropertyContainer*>(block.get());
            state->AddPropertySet("gui-mdi");
            const std::string pos = std::to_string(20 + 150 * (k % 8)) + ";" + std::to_string(20 + 110 * (k / 8));
            state->SetPropertyValueFromText("gui-mdi", "Appearance.Pos", pos.c_str());
            labels.push_back(label);
        }
        patch->SavePatch(path.c_str(), "", "");
    }
    ASSERT_TRUE(program.app.GetDocuments()->OpenDocumentFile(path) != nullptr);
    CChildFrame* child = program.frame->GetActiveChild();
    ASSERT_NE(child, nullptr);
    CPatchView& view = ViewOf(*child);
    view.SetZoom(0.5, true);
    QWidget* canvas = child->GetViewWidget()->viewport();
    QTest::qWait(200);
    const QImage painted = canvas->grab().toImage().convertToFormat(QImage::Format_RGB32);
    Shot(*program.frame, "kernel_blocks");
    std::size_t drawn = 0;
    for (std::size_t k = 0; k < labels.size(); ++k) {
        auto* block = dynamic_cast<CBlockView*>(view.FindObjectView(view.GetPatch()->GetBlock(labels[k].c_str())));
        ASSERT_NE(block, nullptr) << labels[k];
        const std::string id = classes->GetAt(static_cast<std::int32_t>(k))->GetID();
        ASSERT_NE(block->GetBitmap(), nullptr) << id;
        // Generators show their control on the canvas in place of the picture.
        if (block->IsOwnerDrawn() || block->HasDisplay() || dynamic_cast<CGeneratorView*>(block) != nullptr)
            continue;
        ++drawn;
        // The picture's light box where the view put the bitmap.
        const CTQRectReal area = block->GetBitmapArea();
        const QRect shown(ClientPoint(view, CTQPointReal{area.left, area.top}), ClientPoint(view, CTQPointReal{area.right, area.bottom}));
        ASSERT_TRUE(painted.rect().contains(shown)) << id;
        int box = 0;
        for (int y = shown.top(); y < shown.bottom(); ++y)
            for (int x = shown.left(); x < shown.right(); ++x)
                box += painted.pixel(x, y) != qRgb(255, 255, 255) ? 1 : 0;
        EXPECT_GT(box, shown.width() * shown.height() / 3) << id;
    }
    EXPECT_GE(drawn, 30u);
    EXPECT_TRUE(program.frame->close());
}

// Once a menu pops up, its item whose text begins with `text` clicked through
// the window (or, with `byKey`, made current and taken with Return: a menu
// shown while a button is held takes no click of another button). `seen` is
// told of the menu first, while it is still up.
void ChooseFromNextPopup(const QString& text, bool* chosen, bool byKey = false,
                         std::function<void(QMenu&)> seen = {})
{
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, text, chosen, byKey, seen = std::move(seen)] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu == nullptr || !menu->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        if (seen)
            seen(*menu);
        for (QAction* action : menu->actions())
            if (action->text().remove('&').startsWith(text) && action->isEnabled()) {
                *chosen = true;
                if (byKey) {
                    menu->setActiveAction(action);
                    QTest::keyClick(menu, Qt::Key_Return);
                    return;
                }
                const QPoint at = menu->actionGeometry(action).center();
                tqc::testing::MoveTo(menu, at);
                tqc::testing::ClickAt(menu, at);
                *chosen = true;
                return;
            }
        menu->close();
    });
    timer->start();
}

// The output of a generator linked to one display, a second display beside it.
void WriteBranchPatch(ProgramRun& program, const std::string& path)
{
    WriteOneBlockPatch(program, path, "base", "Display", "300;40", [&](Qev::IPatch& patch, Qev::IBlock& display) {
        Qev::IKernelServices* services = program.app.GetKernel()->GetServices();
        const auto add = [&](const char* catalog, const char* id, const char* label, const char* pos) {
            Qev::counted_ref<Qev::IBlock> block(services->CreateBlock(catalog, id));
            dynamic_cast<Qev::IBlockOperations&>(*block.get()).InitInstance(nullptr, nullptr, nullptr);
            patch.AddBlock(block.get(), label);
            auto* state = dynamic_cast<Qev::IPropertyContainer*>(block.get());
            state->AddPropertySet("gui-mdi");
            state->SetPropertyValueFromText("gui-mdi", "Appearance.Pos", pos);
            return block;
        };
        auto generator = add("kernel", "double_generator", "generator", "40;40");
        add("base", "Display", "other", "300;220");
        const auto pin = [](Qev::IBlock& block, bool output, const char* id) {
            auto* signature = dynamic_cast<Qev::IBlockSignatureOperations*>(dynamic_cast<Qev::IBlockOperations&>(block).GetSignature());
            return output ? signature->GetOutputs()->GetItem(id)->GetPin() : signature->GetInputs()->GetItem(id)->GetPin();
        };
        ASSERT_NE(patch.Link(pin(*generator.get(), true, "output"), pin(display, false, "Input000")), nullptr);
    });
}

// A link's menu starts a branch at the clicked point: the new link leaves the
// same output through the bends before that point and ends on the pin clicked next.
TEST_F(EditorProgramTest, ABranchStartedFromALinksMenuEndsOnTheNextPinClickedAndIsOneUndoStep)
{
    const std::string path = s_folder->folder / "branch.qevx";
    Program program(s_folder->folder.Path(), s_folder->kernel, {});
    ASSERT_TRUE(program.started);
    WriteBranchPatch(program, path);
    CMainFrame& frame = *program.frame;
    const OpenedPatch opened(program, frame, path);
    ASSERT_NE(opened.view, nullptr);
    CPatchView& view = *opened.view;
    QWidget* canvas = opened.canvas;
    QTest::qWait(200);
    ASSERT_EQ(view.GetPatch()->GetLinks()->GetCount(), 1);
    CLinkView* link = nullptr;
    for (CTQDrawObject* object : view.GetObjects())
        if (auto* candidate = dynamic_cast<CLinkView*>(object))
            link = candidate;
    ASSERT_NE(link, nullptr);
    auto* other = dynamic_cast<CBlockView*>(view.FindObjectView(view.GetPatch()->GetBlock("other")));
    ASSERT_NE(other, nullptr);
    CTQLinkPin* target = other->FindLinkPin(SignatureOf(*other).GetInputs()->GetItem("Input000")->GetPin());
    ASSERT_NE(target, nullptr);

    // A right click in the middle of the link, "Branch" in its menu.
    const std::vector<CTQPointReal>& points = link->GetPoints();
    ASSERT_GE(points.size(), 2u);
    const CTQPointReal middle{(points[0].x + points[1].x) / 2, (points[0].y + points[1].y) / 2};
    const QPoint onLink = ClientPoint(view, middle);
    bool chosen = false;
    ChooseFromNextPopup("Branch", &chosen);
    tqc::testing::MoveTo(canvas, onLink);
    tqc::testing::PressAt(canvas, onLink, Qt::RightButton);
    tqc::testing::ReleaseAt(canvas, onLink, Qt::RightButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return chosen && view.IsTrackingLink(); }, 3000));
    // The rubber line follows the pointer from the link to the other display's input.
    const QPoint onTarget = ClientPoint(view, target);
    for (int step = 1; step <= 4; ++step) {
        tqc::testing::MoveTo(canvas, onLink + (onTarget - onLink) * step / 4);
        QApplication::processEvents();
    }
    EXPECT_EQ(view.GetCursorKind(), 4);
    Shot(frame, "branch_drawn");
    tqc::testing::ClickAt(canvas, onTarget);
    EXPECT_FALSE(view.IsTrackingLink());
    ASSERT_EQ(view.GetPatch()->GetLinks()->GetCount(), 2);
    ASSERT_EQ(target->LinkCount(), 1);
    auto* branch = dynamic_cast<CTQDrawLinkObject*>(target->GetLink(0));
    ASSERT_NE(branch, nullptr);
    EXPECT_EQ(branch->GetSourcePin(), link->GetSourcePin());
    ASSERT_EQ(branch->DragPinCount(), 1) << "the branch point, the link having no bends before it";
    const CTQPointReal bend = branch->GetDragPin(0)->GetPos();
    EXPECT_LT(std::abs(bend.x - middle.x), 8.0);
    EXPECT_LT(std::abs(bend.y - middle.y), 8.0);
    QTest::qWait(200);
    Shot(frame, "branch_linked");
    // No rubber line is left: the canvas as a full redraw paints it.
    const QImage shown = ScreenPixels(*canvas, canvas->rect());
    view.InvalidateAll();
    canvas->repaint();
    QTest::qWait(200);
    const QImage redrawn = ScreenPixels(*canvas, canvas->rect());
    int stale = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            stale += shown.pixel(x, y) != redrawn.pixel(x, y) ? 1 : 0;
    EXPECT_EQ(stale, 0);
    // One step undoes it; the first link stays.
    frame.OnCommand(ID_EDIT_UNDO);
    EXPECT_EQ(view.GetPatch()->GetLinks()->GetCount(), 1);
    EXPECT_EQ(target->LinkCount(), 0);
    EXPECT_TRUE(frame.close());
}

// The tabs of two windows: a right press on a tab brings its window forward
// with that window's own menu, whose Close closes it; a class dragged from
// the library over a tab brings that window forward and lands on its canvas.
TEST_F(EditorProgramTest, ATabsRightPressShowsItsWindowsMenuAndADragOverATabBringsItsWindowForward)
{
    Program program(s_folder->folder.Path(), s_folder->kernel, {});
    ASSERT_TRUE(program.started);
    CMainFrame& frame = *program.frame;
    ASSERT_TRUE(frame.AreMDITabsOn());
    ASSERT_TRUE(program.app.GetDocuments()->OpenDocumentFile(CopyOfDemo("first_tab.qevx")) != nullptr);
    ASSERT_TRUE(program.app.GetDocuments()->OpenDocumentFile(CopyOfDemo("second_tab.qevx")) != nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    QTabBar* tabs = frame.GetTabBar();
    ASSERT_NE(tabs, nullptr);
    // The new empty patch of the start, then the two.
    const std::size_t windows = frame.GetChildFrames().size();
    ASSERT_GE(windows, 2u);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tabs->count() == int(windows) && tabs->isVisible(); }));
    const auto titleOfActive = [&] {
        CChildFrame* active = frame.GetActiveChild();
        return active != nullptr ? active->windowTitle().toStdString() : std::string();
    };
    ASSERT_NE(titleOfActive().find("second_tab"), std::string::npos) << titleOfActive();
    const auto tabOf = [&](const char* name) {
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->tabText(i).contains(name))
                return i;
        return -1;
    };
    ASSERT_GE(tabOf("first_tab"), 0);

    // The right press on the first tab: its window comes forward and shows its menu; Close closes it.
    const QPoint firstTab = tabs->tabRect(tabOf("first_tab")).center();
    bool chosen = false;
    QMenu* shown = nullptr;
    std::string activeWhenShown;
    ChooseFromNextPopup("Close", &chosen, true, [&](QMenu& menu) {
        shown = &menu;
        activeWhenShown = titleOfActive();
    });
    tqc::testing::MoveTo(tabs, firstTab);
    tqc::testing::PressAt(tabs, firstTab, Qt::RightButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return chosen; }, 3000));
    tqc::testing::ReleaseAt(tabs, firstTab, Qt::RightButton);
    ASSERT_NE(shown, nullptr);
    EXPECT_NE(activeWhenShown.find("first_tab"), std::string::npos) << activeWhenShown;
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame.GetChildFrames().size() == windows - 1; }, 3000));
    EXPECT_LT(tabOf("first_tab"), 0);
    EXPECT_NE(titleOfActive().find("second_tab"), std::string::npos) << titleOfActive();

    // A third window; the second's tab is then not the current one.
    ASSERT_TRUE(program.app.GetDocuments()->OpenDocumentFile(CopyOfDemo("third_tab.qevx")) != nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tabOf("third_tab") >= 0 && titleOfActive().find("third_tab") != std::string::npos; }));
    frame.GetSizingBar(ID_CATALOG_BAR)->show();
    QApplication::processEvents();
    CCatalogBar& library = *frame.GetCatalogBar();
    const CatalogItem* displayItem = FindLibraryItem(library.Model().Roots(), [](const CatalogItem& entry) {
        return entry.kind == CatalogItemKind::BlockClass && std::string(entry.object->GetID()) == "Display" &&
               std::string(entry.object->GetCatalog()->GetID()) == "base";
    });
    ASSERT_NE(displayItem, nullptr);
    StartLibraryDrag(library, displayItem);
    ASSERT_EQ(library.DragItem(), displayItem);
    const QPoint secondTab = tabs->tabRect(tabOf("second_tab")).center();
    tqc::testing::MoveTo(tabs, secondTab);
    EXPECT_TRUE(QTest::qWaitFor([&] { return titleOfActive().find("second_tab") != std::string::npos; }, 2000))
        << titleOfActive();
    Shot(frame, "tab_drag_over");
    // Down onto the window that came forward, and dropped there.
    CChildFrame* second = frame.GetActiveChild();
    QWidget* canvas = second->GetViewWidget()->viewport();
    Qev::IPatch* patch = ViewOf(*second).GetPatch();
    const int blocks = patch->GetBlocks()->GetCount();
    const QPoint drop(300, 300);
    tqc::testing::MoveTo(canvas, drop);
    tqc::testing::ReleaseAt(canvas, drop);
    EXPECT_EQ(patch->GetBlocks()->GetCount(), blocks + 1);
    EXPECT_TRUE(frame.close());
}

// The subpatch block's Export and Import commands from its menu ask for the
// file with dialogs titled for what they do; Cancel leaves the patch as it was.
TEST_F(EditorProgramTest, TheSubpatchsExportAndImportCommandsAskInFileDialogsTitledForThem)
{
    DemoInTheWindow demo(s_folder->folder.Path(), s_folder->kernel, CopyOfDemo("titled_dialogs.qevx"));
    ASSERT_NE(demo.view, nullptr);
    CMainFrame& frame = *demo.frame;
    CPatchView& view = *demo.view;
    QWidget* canvas = demo.Viewport();
    auto* offset = dynamic_cast<CBlockView*>(view.FindObjectView(view.GetPatch()->GetBlock("offset")));
    ASSERT_NE(offset, nullptr);
    const QPoint onBlock = ClientCentre(view, offset->GetBodyRect());
    for (const auto& [command, title] : {std::pair<QString, QString>{"Export Subpatch", "Select the exported patch name"},
                                         std::pair<QString, QString>{"Import Subpatch", "Select a patch to import"}}) {
        QString seen;
        auto* timer = new QTimer;
        timer->setInterval(20);
        QObject::connect(timer, &QTimer::timeout, [timer, &seen] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible())
                return;
            timer->stop();
            timer->deleteLater();
            seen = dialog->windowTitle();
            Shot(*dialog, "subpatch_dialog");
            dialog->reject();
        });
        timer->start();
        bool chosen = false;
        ChooseFromNextPopup(command, &chosen);
        tqc::testing::MoveTo(canvas, onBlock);
        tqc::testing::PressAt(canvas, onBlock, Qt::RightButton);
        tqc::testing::ReleaseAt(canvas, onBlock, Qt::RightButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return chosen && !seen.isEmpty(); }, 5000)) << command.toStdString();
        EXPECT_EQ(seen, title);
    }
    EXPECT_EQ(dynamic_cast<CSubpatchBlockView&>(*offset).GetInnerPatch()->GetBlocks()->GetCount(), 3);
    EXPECT_TRUE(frame.close());
}

// The last patch window closing takes the description of its selection and
// the profiling page's rows with it.
TEST_F(EditorProgramTest, TheLastPatchWindowClosedLeavesNoDescriptionAndNoProfilingRows)
{
    DemoInTheWindow demo(s_folder->folder.Path(), s_folder->kernel, CopyOfDemo("last_window.qevx"));
    ASSERT_NE(demo.view, nullptr);
    CMainFrame& frame = *demo.frame;
    for (CChildFrame* other : frame.GetChildFrames()) {
        if (other != demo.child) {
            ASSERT_TRUE(other->close());
        }
    }
    ASSERT_EQ(frame.GetChildFrames().size(), 1u);
    CChildFrame* child = demo.child;
    CPatchView& view = *demo.view;
    CPropertyBar& bar = *frame.GetPropertyBar();
    frame.OnCommand(ID_PROFILING);
    ASSERT_TRUE(frame.GetCommandState(ID_PROFILING).checked);
    frame.OnCommand(ID_SYSTEM_START);
    QTest::qWait(300);
    frame.OnCommand(ID_SYSTEM_STOP);
    ASSERT_GT(bar.GetProfilingPage().GetTree()->topLevelItemCount(), 0);
    // A block clicked: its description.
    QWidget* canvas = child->GetViewWidget()->viewport();
    auto* scale = dynamic_cast<CBlockView*>(view.FindObjectView(view.GetPatch()->GetBlock("scale")));
    ASSERT_NE(scale, nullptr);
    const QPoint onScale = ClientCentre(view, scale->GetBodyRect());
    tqc::testing::MoveTo(canvas, onScale);
    tqc::testing::ClickAt(canvas, onScale);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !bar.GetDescrPage().GetTitleBox()->text().isEmpty(); }));

    ASSERT_TRUE(child->close());
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame.GetChildFrames().empty(); }));
    QApplication::processEvents();
    EXPECT_EQ(bar.GetProfilingPage().GetTree()->topLevelItemCount(), 0);
    EXPECT_TRUE(bar.GetDescrPage().GetTitleBox()->text().isEmpty()) << bar.GetDescrPage().GetTitleBox()->text().toStdString();
    EXPECT_TRUE(bar.GetDescrPage().GetTextBox()->toPlainText().isEmpty());
    EXPECT_TRUE(frame.close());
}

// The property bar's info divider dragged with the mouse: a band of its size
// follows the pointer showing what is under it inverted, and the release
// gives the info pane the height the band left.
TEST_F(EditorProgramTest, TheInfoDividerDraggedShowsAnInvertedBandWhereThePointerIsAndTheReleaseSetsTheHeight)
{
    DemoInTheWindow demo(s_folder->folder.Path(), s_folder->kernel, CopyOfDemo("divider.qevx"));
    ASSERT_NE(demo.view, nullptr);
    CMainFrame& frame = *demo.frame;
    frame.resizeDocks({frame.GetSizingBar(ID_PROPERTY_BAR)}, {420}, Qt::Vertical);
    QApplication::processEvents();
    CTQDrawPropTree& control = *frame.GetPropertyBar()->GetPropertyCtrl();
    CTQPropTreeInfoDivider* divider = control.DividerWindow();
    ASSERT_NE(divider, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return divider->isVisible() && control.height() > 150; }));
    const int height = control.GetInfoHeight();
    const QPoint start(divider->width() / 2, 1);
    tqc::testing::MoveTo(divider, start);
    tqc::testing::PressAt(divider, start);
    EXPECT_EQ(divider->DragBand(), nullptr) << "no band before the pointer moves";
    for (int step = 1; step <= 5; ++step) {
        tqc::testing::MoveTo(divider, start - QPoint(0, 8 * step));
        QApplication::processEvents();
    }
    QWidget* band = divider->DragBand();
    ASSERT_NE(band, nullptr);
    EXPECT_TRUE(band->isVisible());
    EXPECT_EQ(band->geometry(), divider->geometry().translated(0, -40));
    // Its pixels are the tree's there, inverted.
    const QImage shown = band->grab().toImage().convertToFormat(QImage::Format_RGB32);
    band->hide();
    const QImage under = control.grab(band->geometry()).toImage().convertToFormat(QImage::Format_RGB32);
    band->show();
    ASSERT_EQ(shown.size(), under.size());
    int inverted = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            inverted += shown.pixel(x, y) == (under.pixel(x, y) ^ 0x00FFFFFFu) ? 1 : 0;
    EXPECT_EQ(inverted, shown.width() * shown.height());
    Shot(frame, "info_divider_band");
    tqc::testing::ReleaseAt(divider, start - QPoint(0, 40));
    EXPECT_EQ(divider->DragBand(), nullptr);
    EXPECT_FALSE(band->isVisible());
    EXPECT_EQ(control.GetInfoHeight(), height + 40);
    EXPECT_TRUE(frame.close());
}

// The base catalog's scalar display docked on the canvas of a running patch:
// its label on the left and the generator's value whole on the right, the two
// apart (one row of text, a blank column between the label's ink and the value's).
TEST_F(EditorProgramTest, ADockedScalarDisplayShowsItsLabelAndItsValueApart)
{
    const std::string path = s_folder->folder / "docked_scalar.qevx";
    Program program(s_folder->folder.Path(), s_folder->kernel, {});
    ASSERT_TRUE(program.started);
    ASSERT_TRUE(program.backend);
    WriteBranchPatch(program, path);
    CMainFrame& frame = *program.frame;
    ASSERT_TRUE(program.app.GetDocuments()->OpenDocumentFile(path) != nullptr);
    CChildFrame* child = frame.GetActiveChild();
    ASSERT_NE(child, nullptr);
    CPatchView& view = ViewOf(*child);
    auto* display = dynamic_cast<CBlockView*>(view.FindObjectView(view.GetPatch()->GetBlock("display")));
    ASSERT_NE(display, nullptr);
    frame.OnCommand(ID_SYSTEM_START);
    ASSERT_TRUE(view.IsRunning());
    ASSERT_TRUE(display->HasDisplay());
    QTest::qWait(400);
    QWidget* canvas = child->GetViewWidget()->viewport();
    const CTQRect area = display->GetOwnerDrawnRect();
    const QRect shown = QRect(ClientPoint(view, CTQPointReal{double(area.left), double(area.top)}),
                              ClientPoint(view, CTQPointReal{double(area.right), double(area.bottom)}))
                            .adjusted(1, 1, -1, -1);
    Shot(frame, "docked_scalar_display");
    const QImage pixels = ScreenPixels(*canvas, shown);
    // The lines of the text row: those not dark from end to end.
    std::vector<int> textLines;
    for (int y = 0; y < pixels.height(); ++y) {
        int dark = 0;
        for (int x = 0; x < pixels.width(); ++x)
            dark += qGray(pixels.pixel(x, y)) < 128 ? 1 : 0;
        if (dark < pixels.width() * 9 / 10)
            textLines.push_back(y);
    }
    // Columns with dark ink in them, left to right, gathered in runs.
    std::vector<std::pair<int, int>> runs;
    for (int x = 0; x < pixels.width(); ++x) {
        bool ink = false;
        for (const int y : textLines)
            ink = ink || qGray(pixels.pixel(x, y)) < 128;
        if (!ink)
            continue;
        if (!runs.empty() && runs.back().second == x - 1)
            runs.back().second = x;
        else
            runs.push_back({x, x});
    }
    ASSERT_GE(runs.size(), 2u) << "a label and a value";
    // The widest blank between two runs: the space between the label and the value.
    int widest = 0;
    for (std::size_t i = 1; i < runs.size(); ++i)
        widest = std::max(widest, runs[i].first - runs[i - 1].second - 1);
    EXPECT_GE(widest, 2);
    EXPECT_GT(runs.back().second, pixels.width() * 2 / 3) << "the value on the right";
    EXPECT_LT(runs.front().first, pixels.width() / 3) << "the label on the left";
    frame.OnCommand(ID_SYSTEM_STOP);
    EXPECT_TRUE(frame.close());
}

}  // namespace
}  // namespace qev::editor
