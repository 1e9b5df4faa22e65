// A locked Start and Stop of a patch with a display block, on the real kernel
// in a kernel folder of the test's own (patch storage and the display test
// catalog registered): the long kernel calls run on a worker under the GUI
// lock, and the display's window is made through the hosted window backend by
// a stand-in for the patch view.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>
#include <dlfcn.h>

#include <atomic>
#include <optional>
#include <string>

#include "common/windows/window_backend.h"
#include "hosts/editor/core/patch_document.h"
#include "hosts/editor/core/testing_kernel.h"
#include "hosts/editor/widgets/gui_lock_widgets.h"
#include "kernel/core/display/block_display_manager.h"
#include "qev/IBlockOperations.h"

namespace qev::editor {
namespace {

using namespace testing;

// The window backend of this process's application object, counting the calls
// it is given from other threads than the GUI thread.
class CountingBackend final : public tqc::windows::IWindowBackend {
 public:
    explicit CountingBackend(tqc::windows::IWindowBackend& inner) : m_inner(inner) {}
    std::unique_ptr<tqc::windows::INativeWindow> CreateNativeWindow(const tqc::windows::WindowSpec& spec,
                                                                     tqc::windows::IWindowEvents& events) override
    {
        ++windows;
        return m_inner.CreateNativeWindow(spec, events);
    }
    std::vector<tqc::windows::MonitorInfo> Monitors() override { return m_inner.Monitors(); }
    int MonitorNearest(const tqc::windows::RectI& rect) override { return m_inner.MonitorNearest(rect); }
    bool MenuDropsRightAligned() override { return m_inner.MenuDropsRightAligned(); }
    void Invoke(const std::function<void()>& call) override
    {
        if (!m_inner.IsUserInterfaceThread())
            ++foreignInvokes;
        m_inner.Invoke(call);
    }
    void Post(std::function<void()> call) override { m_inner.Post(std::move(call)); }
    bool IsUserInterfaceThread() const override { return m_inner.IsUserInterfaceThread(); }
    std::vector<std::string> ChooseFiles(const tqc::windows::FileDialogSpec& spec) override
    {
        return m_inner.ChooseFiles(spec);
    }
    std::atomic<int> windows{0};
    std::atomic<int> foreignInvokes{0};

 private:
    tqc::windows::IWindowBackend& m_inner;
};

// What the patch view does for the run: the block displays, through the backend.
class DisplayView final : public IPatchDocumentView {
 public:
    DisplayView(CPatchDocument& document, tqc::windows::IWindowBackend& backend,
                CEditorKernel::LongCallRunner runLong)
        : m_document(document), m_backend(backend), m_runLong(std::move(runLong))
    {
    }
    void StoreViewState() override {}
    void MarkSaved() override {}
    void MarkModified() override {}
    Qev::ERunLevel GetRunLevel() const override { return Qev::RUN_LEVEL_PRODUCTION; }
    void CreateBlockDisplays() override
    {
        m_displays.emplace();
        // Made as a long call: from the worker the manager invokes the window
        // making on the GUI thread, which the waiting loop serves.
        m_runLong([&] { m_displays->Init(m_document.GetPatch(), m_document.GetEngine(), &m_backend, nullptr, true); });
    }
    void CloseBlockDisplays() override
    {
        if (m_displays)
            m_displays->Done();
        m_displays.reset();
    }
    void RefreshRunState() override {}
    bool IsEmpty() const override { return false; }

 private:
    CPatchDocument& m_document;
    tqc::windows::IWindowBackend& m_backend;
    CEditorKernel::LongCallRunner m_runLong;
    std::optional<Qev::block_display_manager> m_displays;
};

class LockedRunTest : public EditorKernelTest {
 protected:
    static void SetUpTestSuite()
    {
        EditorKernelTest::SetUpTestSuite();
        s_folder->Register(QEV_FIXTURE_MODULE);
    }
};

TEST_F(LockedRunTest, StartAndStopOfADisplayPatchReturnWithTheBackendsCallsServed)
{
    void* module = ::dlopen(QEV_QT_BACKEND, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    ASSERT_NE(module, nullptr) << ::dlerror();
    auto create = reinterpret_cast<QevWindows_CreateHostedBackendFunction>(
        ::dlsym(module, "QevWindows_CreateHostedBackend"));
    auto destroy = reinterpret_cast<QevWindows_DestroyBackendFunction>(::dlsym(module, "QevWindows_DestroyBackend"));
    ASSERT_NE(create, nullptr);
    std::string error;
    tqc::windows::IWindowBackend* hosted = create(&error);
    ASSERT_NE(hosted, nullptr) << error;
    CountingBackend backend(*hosted);

    QWidget mainWindow;
    mainWindow.resize(400, 300);
    mainWindow.show();
    QElapsedTimer clock;
    clock.start();
    CQtGuiLockHost host(&mainWindow);
    CGuiLock lock(host, [&] { return static_cast<std::uint32_t>(clock.elapsed()) + 100000u; });

    CEditorKernel kernel(console, nullptr, [&](const std::function<void()>& call) { RunLongCall(lock, call); });
    kernel.AttachMessageSink();
    ASSERT_TRUE(kernel.Start(s_folder->kernel, settings)) << view.text;

    // A patch of two display blocks of the test catalog, saved and opened.
    const std::string path = s_folder->folder / "displays.qevx";
    {
        Qev::counted_ref<Qev::IPatch> patch(kernel.GetKernel()->CreatePatch());
        for (const char* classID : {"solid_display", "solid_opengl_display"}) {
            Qev::IBlock* block = kernel.GetServices()->CreateBlock("window_fixture", classID);
            ASSERT_NE(block, nullptr) << classID;
            dynamic_cast<Qev::IBlockOperations&>(*block).InitInstance(nullptr, nullptr, nullptr);
            patch->AddBlock(block, classID);
        }
        patch->SavePatch(path.c_str(), "", "");
    }
    DocumentServices services{kernel, console, settings, lock,
                              [&](const std::function<void()>& call) { RunLongCall(lock, call); }, nullptr};
    settings.autoSaveOnLock = 0;
    {
        CPatchDocument document(services);
        DisplayView displays(document, backend, services.runLong);
        document.SetView(&displays);
        ASSERT_TRUE(document.Open(path)) << view.text;

        document.OnSystemStart();
        EXPECT_TRUE(document.IsRunning()) << view.text;
        EXPECT_FALSE(document.IsReadyToRun());
        EXPECT_GE(backend.windows.load(), 2);
        EXPECT_GE(backend.foreignInvokes.load(), 1);
        EXPECT_TRUE(mainWindow.isEnabled());
        document.OnSystemStop();
        EXPECT_FALSE(document.IsRunning());
        EXPECT_FALSE(lock.IsLocked());
        EXPECT_EQ(view.text.find("ERR> "), std::string::npos) << view.text;
    }
    // The documents close before the kernel goes.
    kernel.Shutdown();
    destroy(hosted);
}

}  // namespace
}  // namespace qev::editor
