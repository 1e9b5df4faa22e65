// The editor of the test plug-in that draws a coloured child window, in a
// window of the Qt backend the test process runs (a screen of its own under
// Xvfb, or Qt's off-screen platform, which has no windows a plug-in can make
// its own in): docked on the host's window at the plug-in's rectangle, the
// plug-in's window mapped in it, effEditIdle every 100 ms while it is open
// (counted against the ticks that fit in the time it was open) and never
// after effEditClose; the same through the block's custom-window hooks; and
// the plug-in's file selector as the backend's file dialog, answered and
// cancelled as a person does. The picture goes to QEV_SCREENSHOT_DIR.
#include "catalogs/steinberg/vst/vst_editor.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>
#include <QTimer>

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "catalogs/steinberg/testing/held_plugin.h"
#include "catalogs/steinberg/testing/vst_plugin_folder.h"
#include "catalogs/steinberg/vst/vst_file_selector.h"
#include "common/files/test_folder.h"
#include "hosts/window_qt/testing/block_windows.h"
#include "qev/IBlockOperations.h"
#include "sdk/testing/catalog_kernel.h"

// Last: its macros (None, Bool, Status) would change the names above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace vst_editor_test {

using namespace Qev::steinberg::vst;
using namespace Qev::steinberg::testing;
using Clock = std::chrono::steady_clock;

// Waits up to 20 s for the condition.
template <typename Condition>
bool WaitFor(Condition condition)
{
    const auto until = Clock::now() + std::chrono::seconds(20);
    while (!condition()) {
        if (Clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

class VstEditor : public tqc::windows::testing::BlockWindowTest {
protected:
    void SetUp() override
    {
        BlockWindowTest::SetUp();
        if (IsSkipped())
            return;
        backend->Invoke([&] { xcb = QGuiApplication::platformName() == QLatin1String("xcb"); });
        if (xcb)
            display = XOpenDisplay(nullptr);
    }
    void TearDown() override
    {
        if (display)
            XCloseDisplay(display);
        BlockWindowTest::TearDown();
    }
    bool Viewable(unsigned long window) const
    {
        XWindowAttributes attributes{};
        return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
    }
    // The host's window as the screen shows it (the plug-in's own window
    // with it), kept under the name when pictures are asked for.
    QImage Screenshot(const std::string& name) const
    {
        QImage picture;
        backend->Invoke([&] {
            auto* top = static_cast<QWidget*>(host->Handle());
            picture = QGuiApplication::primaryScreen()->grabWindow(top->winId()).toImage();
        });
        if (const std::string path = tqc::testing::ScreenshotPath(name); !path.empty())
            picture.save(QString::fromStdString(path));
        return picture;
    }

    bool xcb = false;
    Display* display = nullptr;
};

TEST_F(VstEditor, OpensAtThePluginsRectangleIdlesEvery100MsAndClosesCleanly)
{
    HeldPlugin held("editor");
    OwnerForTest owner;
    VstPlugin plugin(held.path, owner);
    ASSERT_TRUE(plugin.HasEditor());

    const int before = held.Mark();
    const auto opened = Clock::now();
    auto editor = VstEditorWindow::Open(plugin, *backend, host->Handle());
    if (!xcb) {
        // No window of the system to give: the plug-in is asked for its
        // rectangle only.
        EXPECT_EQ(editor, nullptr);
        EXPECT_EQ(held.OpcodesSince(before), std::vector<std::int32_t>{effEditGetRect});
        return;
    }
    ASSERT_NE(editor, nullptr);
    ASSERT_NE(display, nullptr);
    ASSERT_TRUE(held.log->editorOpen);
    EXPECT_EQ(held.log->parentWindow, editor->SystemWindowId());

    // The window: docked on the host's at the plug-in's rectangle, the
    // plug-in's window its only child.
    QRect place;
    backend->Invoke([&] { place = static_cast<QWidget*>(editor->Handle())->geometry(); });
    EXPECT_EQ(place, QRect(kEditorLeft, kEditorTop, kEditorWidth, kEditorHeight));
    XWindowAttributes frame{};
    ASSERT_TRUE(XGetWindowAttributes(display, editor->SystemWindowId(), &frame));
    EXPECT_EQ(frame.width, kEditorWidth);
    EXPECT_EQ(frame.height, kEditorHeight);
    Window root = 0, frameParent = 0, *children = nullptr;
    unsigned count = 0;
    ASSERT_TRUE(XQueryTree(display, editor->SystemWindowId(), &root, &frameParent, &children, &count));
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(children[0], held.log->editorWindow);
    XFree(children);
    EXPECT_TRUE(WaitFor([&] { return Viewable(held.log->editorWindow); }));

    // The plug-in's colour shows where the host's window has the editor.
    XImage* image = XGetImage(display, held.log->editorWindow, 10, 10, 1, 1, AllPlanes, ZPixmap);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(XGetPixel(image, 0, 0) & 0xffffff, 0x20a050u);
    XDestroyImage(image);
    const QImage shown = Screenshot("vst_editor.png");
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(shown.pixel(kEditorLeft + 20, kEditorTop + 20) & 0xffffff, 0x20a050u);
    EXPECT_NE(shown.pixel(kEditorLeft + kEditorWidth + 20, kEditorTop + 20) & 0xffffff, 0x20a050u);

    ASSERT_TRUE(WaitFor([&] { return held.log->idles.load() >= 5; }));
    const int mark = held.Mark();
    editor.reset();
    const double openMs = std::chrono::duration<double, std::milli>(Clock::now() - opened).count();
    const int idles = held.log->idles.load();
    // Never more ticks than 100 ms periods fit in the time it was open.
    EXPECT_LE(idles, static_cast<int>(openMs / kEditorIdleMilliseconds) + 1) << openMs << " ms";
    EXPECT_FALSE(held.log->editorOpen);
    EXPECT_EQ(held.OpcodesSince(mark).back(), effEditClose);
    std::this_thread::sleep_for(std::chrono::milliseconds(2 * kEditorIdleMilliseconds));
    backend->Invoke([] {});
    EXPECT_EQ(held.log->idlesAfterClose.load(), 0);
    EXPECT_EQ(held.log->idles.load(), idles);
}

TEST_F(VstEditor, NoEditorOrNoParentGivesNoWindowAndNoCall)
{
    const struct {
        const char* variant;
        bool parent;
        bool hasEditor;
    } rows[] = {{"gain", true, false}, {"editor", false, true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.variant);
        HeldPlugin held(row.variant);
        OwnerForTest owner;
        VstPlugin plugin(held.path, owner);
        EXPECT_EQ(plugin.HasEditor(), row.hasEditor);
        const int mark = held.Mark();
        EXPECT_EQ(VstEditorWindow::Open(plugin, *backend, row.parent ? host->Handle() : nullptr), nullptr);
        EXPECT_EQ(held.Mark(), mark);
    }
}

// Answers the next file dialog as its user does: the file typed into its
// name box, then accepted, or cancelled when there is none; what the dialog
// offered is kept. The answer is given again at every tick until the dialog
// is gone (a dialog still settling, its name box taking the focus, may not
// take the first).
struct DialogAnswer {
    QStringList filters;
    bool modal = false;
    bool came = false;
};

std::shared_ptr<DialogAnswer> AnswerFileDialog(tqc::windows::IWindowBackend& backend, const QString& file)
{
    auto answer = std::make_shared<DialogAnswer>();
    backend.Post([answer, file] {
        auto* timer = new QTimer;
        timer->setInterval(20);
        auto target = std::make_shared<QPointer<QFileDialog>>();
        QObject::connect(timer, &QTimer::timeout, [timer, answer, file, target] {
            if (!answer->came) {
                auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                if (!dialog || !dialog->isVisible())
                    return;
                *target = dialog;
                answer->came = true;
                answer->modal = dialog->isModal();
                answer->filters = dialog->nameFilters();
            }
            QFileDialog* dialog = target->data();
            if (!dialog || !dialog->isVisible()) {
                timer->stop();
                timer->deleteLater();
                return;
            }
            if (file.isEmpty()) {
                dialog->reject();
                return;
            }
            if (auto* name = dialog->findChild<QLineEdit*>("fileNameEdit"))
                name->setText(file);
            static_cast<QDialog*>(dialog)->accept();
        });
        timer->start();
    });
    return answer;
}

TEST_F(VstEditor, TheFileSelectorIsTheBackendsDialogWhileTheEditorIsOpen)
{
    if (!xcb)
        GTEST_SKIP() << "no editor without a screen";
    HeldPlugin held("editor");
    OwnerForTest owner;
    VstPlugin plugin(held.path, owner);
    auto editor = VstEditorWindow::Open(plugin, *backend, host->Handle());
    ASSERT_NE(editor, nullptr);
    tqc::testing::TestFolder folder;
    const std::string wave = folder.Write("take.wav", "RIFF");

    VstFileType types[2] = {};
    std::strcpy(types[0].name, "Wave");
    std::strcpy(types[0].dosType, "wav");
    std::strcpy(types[1].name, "Aiff");
    std::strcpy(types[1].dosType, "aif");
    const struct {
        const char* name;
        QString file;
        bool chosen;
    } rows[] = {{"chosen", QString::fromStdString(wave), true}, {"cancelled", {}, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        VstFileSelect select{};
        select.command = kVstFileLoad;
        std::strcpy(select.title, "Load a take");
        select.nbFileTypes = 2;
        select.fileTypes = types;
        select.initialPath = const_cast<char*>(folder.Path().c_str());
        const std::shared_ptr<DialogAnswer> answer = AnswerFileDialog(*backend, row.file);
        std::intptr_t result = 0;
        // As a plug-in asks from its editor: on the window's thread.
        backend->Invoke([&] { result = OpenFileSelector(&select); });
        EXPECT_EQ(result, 1);
        ASSERT_TRUE(answer->came);
        EXPECT_TRUE(answer->modal);
        EXPECT_EQ(answer->filters, (QStringList{"Wave (*.wav)", "Aiff (*.aif)", "All Files (*)"}));
        if (row.chosen) {
            ASSERT_NE(select.returnPath, nullptr);
            EXPECT_EQ(std::string(select.returnPath), wave);
        } else {
            EXPECT_EQ(select.returnPath, nullptr);
        }
        EXPECT_EQ(CloseFileSelector(&select), 0);
        EXPECT_EQ(select.returnPath, nullptr);
    }

    // Closed, the editor leaves the selector headless again: no dialog.
    editor.reset();
    VstFileSelect select{};
    select.command = kVstFileLoad;
    EXPECT_EQ(OpenFileSelector(&select), 1);
    EXPECT_EQ(select.returnPath, nullptr);
}

// The block's custom-window hooks: the editor docked on the host's window,
// made once, gone at the destroy; a plug-in without editor has none.
TEST_F(VstEditor, TheBlocksCustomWindowIsThePluginsEditor)
{
    if (!xcb)
        GTEST_SKIP() << "no editor without a screen";
    WithPlugins({"editor", "gain"}, [&] {
        Qev::testing::DrivenBlock gain("gain", "Steinberg");
        EXPECT_FALSE(gain.Operations().HasCustomWindow());
        HWND none = reinterpret_cast<HWND>(1);
        backend->Invoke([&] { none = gain.Operations().CreateCustomWindow(Parent()); });
        EXPECT_EQ(none, nullptr);

        Qev::testing::DrivenBlock block("editor", "Steinberg");
        Qev::IBlockOperations& operations = block.Operations();
        ASSERT_TRUE(operations.HasCustomWindow());
        HWND window = nullptr, again = nullptr;
        backend->Invoke([&] {
            window = operations.CreateCustomWindow(Parent());
            again = operations.CreateCustomWindow(Parent());
        });
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(again, window);
        QWidget* parent = nullptr;
        backend->Invoke([&] { parent = static_cast<QWidget*>(static_cast<void*>(window))->parentWidget(); });
        EXPECT_EQ(static_cast<void*>(parent), host->Handle());
        const QImage shown = Screenshot("vst_block_editor.png");
        EXPECT_TRUE(WaitFor([&] {
            return (Screenshot("vst_block_editor.png").pixel(kEditorLeft + 20, kEditorTop + 20) & 0xffffff) ==
                   0x20a050u;
        }));
        // A program chosen in the patch: the open editor idles to show it
        // (the call posted to the window's thread has run once a later
        // call there has).
        void* library = ::dlopen((g_pluginFolder + "/editor.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
        ASSERT_NE(library, nullptr);
        TestPluginLog& log = *reinterpret_cast<LogAccess>(::dlsym(library, kLogAccessName))();
        ::dlclose(library);
        const int mark = log.count.load();
        ASSERT_TRUE(block.SetInt("program", 1));
        backend->Invoke([] {});
        std::vector<std::int32_t> opcodes;
        for (int i = mark; i < std::min(log.count.load(), TestPluginLog::kMaxCalls); ++i)
            opcodes.push_back(log.calls[i].opcode);
        const auto chosen = std::find(opcodes.begin(), opcodes.end(), effSetProgram);
        ASSERT_NE(chosen, opcodes.end());
        EXPECT_NE(std::find(chosen, opcodes.end(), effEditIdle), opcodes.end());

        backend->Invoke([&] { operations.DestroyCustomWindow(); });
        backend->Invoke([&] { window = operations.CreateCustomWindow(Parent()); });
        EXPECT_NE(window, nullptr);
        backend->Invoke([&] { operations.DestroyCustomWindow(); });
        block.Finish();
        gain.Finish();
    });
}

}  // namespace vst_editor_test
