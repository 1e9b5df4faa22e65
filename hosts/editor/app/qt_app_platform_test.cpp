// The application on Qt: a start-up over a widget frame on the real kernel
// (the lock disables the frame and holds the queues), the held timers, the file
// dialog's filter and the message boxes' buttons.
#include "hosts/editor/app/qt_app_platform.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/base/exceptions.h"
#include "hosts/controls/model/compound_properties.h"
#include "hosts/editor/app/shell_hand_over.h"
#include "hosts/editor/core/testing_kernel.h"

namespace qev::editor {
namespace {

using namespace testing;

class WidgetFrame final : public IQtMainFrame, public IDocumentFrames {
 public:
    QWidget* Widget() override { return &widget; }
    IConsoleView* GetConsoleView() override { return &console; }
    IDocumentFrames* GetDocumentFrames() override { return this; }
    void ShowFrame() override
    {
        widget.resize(400, 300);
        widget.show();
    }
    void OpenFrame(CPatchDocument& document) override { titles.push_back(document.GetTitle()); }
    void CloseFrame(CPatchDocument&) override {}
    void ActivateFrame(CPatchDocument&) override {}
    QWidget widget;
    TranscriptView console;
    std::vector<std::string> titles;
};

class WidgetFrameFactory final : public IMainFrameFactory {
 public:
    std::unique_ptr<IMainFrame> CreateMainFrame(CQevraGUIApp&) override
    {
        auto made = std::make_unique<WidgetFrame>();
        frame = made.get();
        return made;
    }
    WidgetFrame* frame = nullptr;
};

void ProcessEventsFor(int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < milliseconds)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
}

class QtAppPlatformTest : public EditorKernelTest {};

TEST_F(QtAppPlatformTest, AStartUpOverAWidgetFrameLocksItAndHoldsTheQueues)
{
    AnsweringPresenter boxes;
    CQtAppPlatform platform(&boxes);
    std::vector<bool> holds;
    WidgetFrameFactory factory;
    platform.SetQueueHold([&](bool held) {
        holds.push_back(held);
        if (held) {
            EXPECT_FALSE(factory.frame->widget.isEnabled());
        }
    });
    CTQXmlSettings store;
    store.Open(std::string(s_folder->folder / "qt_settings.xml").c_str(), true);
    CQevraGUIApp app(platform, factory, &store);
    app.SetKernelLibraryPath(s_folder->kernel);
    ASSERT_TRUE(app.InitInstance()) << factory.frame->console.text;
    EXPECT_TRUE(factory.frame->widget.isVisible());
    EXPECT_TRUE(factory.frame->widget.isEnabled());
    ASSERT_GE(holds.size(), 2u);
    EXPECT_TRUE(holds.front());
    EXPECT_FALSE(holds.back());
    EXPECT_FALSE(CHeldTimer::IsHeld());
    EXPECT_EQ(factory.frame->titles, (std::vector<std::string>{"QevPatch"}));
    const int depth = QGuiApplication::primaryScreen()->depth();
    EXPECT_EQ(app.IsTrueColour(), depth >= 24) << depth;
    EXPECT_EQ(factory.frame->console.text.find("non-truecolor") != std::string::npos, depth < 24);
    EXPECT_EQ(app.GetProgramFolder(), QCoreApplication::applicationDirPath().toStdString());
    EXPECT_TRUE(app.OnMainFrameClosing());
    app.ExitInstance();
}

// A dde start while the editor shows a message box: its file opens under the box.
TEST_F(QtAppPlatformTest, ARequestSentWhileAMessageBoxIsOpenIsExecuted)
{
    CQtMessagePresenter boxes;
    CQtAppPlatform platform(&boxes);
    WidgetFrameFactory factory;
    CTQXmlSettings store;
    store.Open(std::string(s_folder->folder / "box_settings.xml").c_str(), true);
    CQevraGUIApp app(platform, factory, &store);
    app.SetKernelLibraryPath(s_folder->kernel);
    ASSERT_TRUE(app.InitInstance()) << factory.frame->console.text;
    const std::string runtime = s_folder->folder / "runtime";
    std::filesystem::create_directories(runtime);
    const std::string socket = runtime + "/" + kHandOverSocketName;
    CShellRequestServer server;
    ASSERT_TRUE(server.Listen(socket, DeliverToApplication(app)));
    const std::string path = s_folder->folder / "under the box.qevx";
    std::filesystem::copy_file(std::string(QEV_EXAMPLES) + "/demo.qevx", path, std::filesystem::copy_options::overwrite_existing);

    QProcess sender;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime));
    sender.setProcessEnvironment(environment);
    bool modal = false;
    QTimer::singleShot(100, [&] {
        QWidget* box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr);
        // The box keeps the frame from its input until it closes.
        modal = box->isModal() && factory.frame->widget.isVisible();
        sender.start(QEV_HAND_OVER_PROBE, {"editor", "-dde", QString::fromStdString(path)});
    });
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (factory.frame->titles.size() == 2 && QApplication::activeModalWidget())
            QApplication::activeModalWidget()->close();
    });
    poll.start(20);
    QTimer::singleShot(10000, [] {
        if (QApplication::activeModalWidget())
            QApplication::activeModalWidget()->close();
    });
    boxes.ShowMessageBox("A box that waits", "Qevra", MB_OK);
    poll.stop();
    sender.waitForFinished(5000);
    EXPECT_TRUE(modal);
    EXPECT_EQ(sender.exitCode(), 0) << sender.readAllStandardError().toStdString();
    ASSERT_EQ(factory.frame->titles.size(), 2u) << factory.frame->console.text;
    EXPECT_EQ(factory.frame->titles.back(), "under the box.qevx");
    server.Stop();
    EXPECT_TRUE(app.OnMainFrameClosing());
    app.ExitInstance();
}

#ifdef QEV_QT_BACKEND
TEST_F(QtAppPlatformTest, TheFileWatchersReportReachesTheDocumentThroughTheDrainAfterTheUnlock)
{
    AnsweringPresenter boxes;
    CQtAppPlatform platform(&boxes);
    std::string error;
    ASSERT_TRUE(platform.LoadWindowBackend(QEV_QT_BACKEND, &error)) << error;
    ASSERT_NE(platform.GetWindowBackend(), nullptr);
    EXPECT_TRUE(platform.GetWindowBackend()->IsUserInterfaceThread());
    EXPECT_FALSE(platform.LoadWindowBackend(QEV_QT_BACKEND, &error));

    WidgetFrameFactory factory;
    CTQXmlSettings store;
    store.Open(std::string(s_folder->folder / "drain_settings.xml").c_str(), true);
    CQevraGUIApp app(platform, factory, &store);
    app.SetKernelLibraryPath(s_folder->kernel);
    ASSERT_TRUE(app.InitInstance()) << factory.frame->console.text;
    app.GetSettings().autoReloadPatch = 1;
    const std::string path = s_folder->folder / "drained.qevx";
    std::filesystem::copy_file(std::string(QEV_EXAMPLES) + "/demo.qevx", path, std::filesystem::copy_options::overwrite_existing);
    ASSERT_NE(app.GetDocuments()->OpenDocumentFile(path), nullptr) << factory.frame->console.text;
    std::string& console = factory.frame->console.text;

    // Under the lock the report waits in the queue.
    app.GetLock()->Lock();
    std::filesystem::copy_file(std::string(QEV_EXAMPLES) + "/demo.qevx", path, std::filesystem::copy_options::overwrite_existing);
    ProcessEventsFor(300);
    EXPECT_EQ(console.find("Detected external"), std::string::npos) << console;
    app.GetLock()->Unlock();
    QElapsedTimer clock;
    clock.start();
    while (console.find("Detected external") == std::string::npos && clock.elapsed() < 3000)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_NE(console.find("Detected external"), std::string::npos) << console;
    // Reloaded at once (AutoReloadPatch): the file opened a second time.
    ProcessEventsFor(50);
    const std::string loading = "Loading Patch \"" + path;
    EXPECT_NE(console.find(loading, console.find("Detected external")), std::string::npos) << console;
    app.ExitInstance();
}
#endif

// The platform gives the property controls their question and test: a matrix
// growing to 4096 elements or more asks with Yes and No under "Warning" (No
// keeps the old size), a font of a face the font database has not is refused
// unless the editor writes that face itself or the font configuration has a
// substitute of its own for it;
// once the platform is gone there is no question (No) and every face goes.
TEST(QtAppPlatformControls, AMatrixOf4096ElementsAsksAndAFaceTheSystemLacksIsRefused)
{
    AnsweringPresenter boxes;
    LOGFONTA plain{}, missing{};
    std::snprintf(missing.lfFaceName, sizeof missing.lfFaceName, "%s", "No Such Face At All");
    CTQProperty_Font font("Font", "", "", nullptr, CTQValue(&plain), nullptr);
    {
        CQtAppPlatform platform(&boxes);
        EXPECT_TRUE(CTQProperty_MatrixInt::ConfirmSize(64, 63));
        EXPECT_TRUE(boxes.boxes.empty());
        boxes.answer = IDNO;
        EXPECT_FALSE(CTQProperty_MatrixInt::ConfirmSize(64, 64));
        boxes.answer = IDYES;
        EXPECT_TRUE(CTQProperty_MatrixInt::ConfirmSize(1, 5000));
        ASSERT_EQ(boxes.boxes.size(), 2u);
        EXPECT_EQ(boxes.boxes[0],
                  "Warning|The matrix will hold 4096 elements or more, which can make editing slow.\nDo you want to go on?");
        EXPECT_EQ(boxes.types[0], MB_YESNO | MB_ICONWARNING);
        EXPECT_THROW(font.SetValue(CTQValue(&missing), nullptr), CTQLogicException);
        // The faces the editor's own views write are taken whether the system has them or not.
        for (const char* face : {"Tahoma", "MS Sans Serif"}) {
            LOGFONTA own{};
            std::snprintf(own.lfFaceName, sizeof own.lfFaceName, "%s", face);
            EXPECT_NO_THROW(font.SetValue(CTQValue(&own), nullptr)) << face;
        }
        // Faces the system lacks but its font configuration substitutes with a
        // family of its own (the example patches' "Times New Roman") are taken.
        for (const char* face : {"Times New Roman", "Arial", "Courier New"}) {
            LOGFONTA substituted{};
            std::snprintf(substituted.lfFaceName, sizeof substituted.lfFaceName, "%s", face);
            EXPECT_NO_THROW(font.SetValue(CTQValue(&substituted), nullptr)) << face;
        }
        const QString family = QFontDatabase::families().value(0);
        if (!family.isEmpty()) {
            LOGFONTA known{};
            std::snprintf(known.lfFaceName, sizeof known.lfFaceName, "%s", family.toUtf8().constData());
            EXPECT_NO_THROW(font.SetValue(CTQValue(&known), nullptr)) << family.toStdString();
        }
    }
    boxes.boxes.clear();
    EXPECT_FALSE(CTQProperty_MatrixInt::ConfirmSize(64, 64));
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_NO_THROW(font.SetValue(CTQValue(&missing), nullptr));
}

TEST(HeldTimer, ATimeoutThatFallsInALockComesOnceAfterIt)
{
    int timeouts = 0;
    CHeldTimer timer([&] { ++timeouts; });
    timer.start(5);
    ProcessEventsFor(30);
    EXPECT_GT(timeouts, 0);
    CHeldTimer::HoldAll(true);
    timeouts = 0;
    ProcessEventsFor(40);
    EXPECT_EQ(timeouts, 0);
    timer.stop();
    CHeldTimer::HoldAll(false);
    EXPECT_EQ(timeouts, 0);
    ProcessEventsFor(20);
    EXPECT_EQ(timeouts, 1);
}

TEST(QtFileDialogFilter, TheStoragesFilterReadsAsQtsFilterList)
{
    struct Case {
        const char* filter;
        const char* qt;
    };
    for (const Case& c : std::vector<Case>{
             {"Qevra XML (*.qevx)|*.qevx|All Files (*.*)|*.*||", "Qevra XML (*.qevx);;All Files (*.*)"},
             {"Two (*.a; *.b)|*.a; *.b|All Files (*.*)|*.*||", "Two (*.a *.b);;All Files (*.*)"},
             {"All Files (*.*)|*.*||", "All Files (*.*)"},
         })
        EXPECT_EQ(QtFileDialogFilter(c.filter).toStdString(), c.qt) << c.filter;
}

TEST(QtMessagePresenter, TheTypesButtonsAndDefaultAreOffered)
{
    struct Case {
        unsigned type;
        int buttons;
        QMessageBox::StandardButton defaultButton;
        QMessageBox::StandardButton press;
        int answer;
    };
    for (const Case& c : std::vector<Case>{
             {MB_OK | MB_ICONERROR, 1, QMessageBox::Ok, QMessageBox::Ok, IDOK},
             {MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, 2, QMessageBox::No, QMessageBox::Yes, IDYES},
             {MB_YESNOCANCEL | MB_ICONWARNING, 3, QMessageBox::Yes, QMessageBox::Cancel, IDCANCEL},
         }) {
        int buttons = 0;
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
        QTimer::singleShot(50, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            buttons = static_cast<int>(box->buttons().size());
            defaultButton = box->standardButton(box->defaultButton());
            box->button(c.press)->click();
        });
        CQtMessagePresenter presenter;
        EXPECT_EQ(presenter.ShowMessageBox("text", "title", c.type), c.answer) << c.type;
        EXPECT_EQ(buttons, c.buttons) << c.type;
        EXPECT_EQ(defaultButton, c.defaultButton) << c.type;
    }
}

}  // namespace
}  // namespace qev::editor
