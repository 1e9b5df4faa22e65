// QevConsole as a process on an X server of the test's own: it runs a patch of
// display blocks that show known colours, and the test checks from outside,
// through the X server, that their windows open, draw those colours, follow a
// resize and go full screen and back through their context menu.
#include <dlfcn.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "common/files/test_folder.h"
#include "common/files/test_process.h"
#include "hosts/loader/kernel_loader.h"
#include "hosts/window_qt/test_fixtures/solid_display_frame.h"
#include "hosts/window_qt/testing/x_screen.h"
#include "qev/IBlockOperations.h"
#include "qev/IException.h"
#include "qev/IKernel.h"
#include "qev/IInitInfos.h"
#include "qev/IMatrix.h"
#include "qev/IPatch.h"
#include "qev/IPins.h"
#include "qev/IScalarDatatypes.h"
#include "qev/ISize2D.h"
#include "qev/IStringDatatypes.h"
#include "qev/IUserInterfaceDatatypes.h"

namespace {

namespace fs = std::filesystem;
using qev_window_test::AreaOnScreen;
using qev_window_test::WindowOnScreen;
using qev_window_test::XScreen;
using tqc::testing::TestFolder;

// In a sanitizer build the programs run without leak detection: they unload the
// kernel library before they end (what it leaves behind can no longer be traced
// to its code), and under X11 the D-Bus and Mesa libraries keep allocations to
// the end of the process.
const std::string kNoLeakCheck = "ASAN_OPTIONS=detect_leaks=0";
// Without a session bus address, the D-Bus library Qt loads starts one by
// forking the multi-threaded program; under the sanitizers the forked child
// can hang on the allocator's lock, and the program with it. The tests need
// no bus.
const std::string kNoSessionBus = "DBUS_SESSION_BUS_ADDRESS=disabled:";

constexpr auto kPatience = std::chrono::seconds(60);
constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;

// Polls a condition until it holds or the patience runs out.
bool WaitFor(const std::function<bool()>& condition)
{
    const auto limit = std::chrono::steady_clock::now() + kPatience;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > limit) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// A program run with its output in the files "<name>.out" and "<name>.err" of
// the test folder.
class Process : public tqc::testing::TestProcess {
public:
    Process(std::vector<std::string> arguments, const std::vector<std::string>& environment, const TestFolder& folder,
            const std::string& name)
        : TestProcess(std::move(arguments), folder / (name + ".out"), folder / (name + ".err"), environment)
    {
    }
    std::string Output() const { return Out() + Err(); }
};

// An X server of the test's own, on the first free display number.
class XServer {
public:
    explicit XServer(const TestFolder& folder)
    {
        int pipe[2];
        if (::pipe(pipe) != 0) return;
        m_server.emplace(std::vector<std::string>{XVFB_PROGRAM, "-displayfd", std::to_string(pipe[1]), "-screen", "0",
                                                  std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight) + "x24",
                                                  "-nolisten", "tcp"},
                         std::vector<std::string>{}, folder, "xvfb");
        ::close(pipe[1]);
        std::string number;
        char c = 0;
        while (::read(pipe[0], &c, 1) == 1 && c != '\n') number += c;
        ::close(pipe[0]);
        if (!number.empty()) m_name = ":" + number;
    }
    const std::string& Name() const { return m_name; }

private:
    std::optional<Process> m_server;
    std::string m_name;
};

// A kernel folder of the test's own: the build's kernel library (with the
// process hub, the system-wide key library and the XML part beside it) with
// the patch storage and the display blocks' module registered in it.
class KernelFolder {
public:
    explicit KernelFolder(const TestFolder& folder) : m_folder(folder)
    {
        const fs::path kernel(QEV_KERNEL_LIBRARY);
        fs::copy_file(kernel, folder / kernel.filename().string());
        for (const char* module : {"qev_platform.so", "QevKeyboardHook.so", "QevXml.so"})
            if (fs::exists(kernel.parent_path() / module)) fs::copy_file(kernel.parent_path() / module, folder / module);
        m_kernel = folder / kernel.filename().string();
    }
    const std::string& Kernel() const { return m_kernel; }

    // Registers a module with the registration program; its output on failure.
    std::string Register(const std::string& module) const
    {
        Process registration({QEV_REGDLL, module, "/E", "/K:" + m_kernel}, {kNoLeakCheck}, m_folder, "register");
        if (!registration.Started()) return "the registration program did not start";
        return registration.Wait() == 0 ? "" : registration.Output();
    }

private:
    const TestFolder& m_folder;
    std::string m_kernel;
};

// A block of the kernel's services, with a fresh signature, added to the patch.
Qev::IBlockOperations& AddBlock(Qev::IKernel& kernel, Qev::IPatch& patch, const char* catalogID, const char* classID,
                                const char* label)
{
    Qev::IBlock* block = kernel.GetKernelServices()->CreateBlock(catalogID, classID);
    if (!block) throw std::runtime_error(std::string("no block ") + classID);
    auto& operations = dynamic_cast<Qev::IBlockOperations&>(*block);
    operations.InitInstance(nullptr, nullptr, nullptr);
    patch.AddBlock(block, label);
    return operations;
}

Qev::IDatatype* ParameterOf(Qev::IBlockOperations& block, const char* id)
{
    return dynamic_cast<Qev::IBlockSignatureOperations&>(*block.GetSignature()).GetParameters()->GetItem(id)->GetDatatype();
}

// Builds a patch through the kernel (the build step adds its blocks) and saves it.
void WritePatch(const std::string& kernelLibrary, const std::string& path,
                const std::function<void(Qev::IKernel&, Qev::IPatch&)>& build)
{
    // The library stays mapped after the loader lets it go: what it still holds
    // at the end of the process is not this test's subject.
    ASSERT_NE(dlopen(kernelLibrary.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE), nullptr) << dlerror();
    Qev::CKernelLoader loader(kernelLibrary, false);
    Qev::counted_ref<Qev::IKernel> kernel = loader.CreateKernel(false);
    kernel->Initialize(nullptr, Qev::KERNEL_INIT_CATALOG_LIST | Qev::KERNEL_INIT_KEEP_DEVICE_MAP |
                                    Qev::KERNEL_INIT_NO_REMOTE_SERVER);
    {
        Qev::counted_ref<Qev::IPatch> patch(kernel->CreatePatch());
        try {
            build(*kernel.get(), *patch.get());
            patch->SavePatch(path.c_str(), "base", "qevx");
        } catch (const Qev::IException& e) {
            ADD_FAILURE() << e.GetDescription();
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
    }
    kernel->Deinitialize();
}

// The two solid display blocks.
void SolidDisplays(Qev::IKernel& kernel, Qev::IPatch& patch)
{
    for (const char* classID : {"solid_display", "solid_opengl_display"}) AddBlock(kernel, patch, "window_fixture", classID, classID);
}

// A bang generator that listens to a key, typed into the host's windows or
// (system) anywhere, feeding a bang display; the display classes are named for
// the two cases, and so are their windows.
void KeyBangs(Qev::IKernel& kernel, Qev::IPatch& patch, const char* label, std::uint16_t virtualKey, bool system)
{
    Qev::IBlockOperations& generator = AddBlock(kernel, patch, "kernel", "bang_generator", label);
    auto* key = dynamic_cast<Qev::IAcceleratorKey*>(ParameterOf(generator, system ? "systemkey" : "key"));
    key->SetVirtKey(true);
    key->SetKey(virtualKey);
    dynamic_cast<Qev::IBool*>(ParameterOf(generator, system ? "system-key_press" : "key_press"))->SetValue(true);
    const char* classID = system ? "system_key_bang_display" : "key_bang_display";
    Qev::IBlockOperations& display = AddBlock(kernel, patch, "window_fixture", classID, classID);
    auto pin = [](Qev::IBlockOperations& block, bool output, const char* id) {
        auto& signature = dynamic_cast<Qev::IBlockSignatureOperations&>(*block.GetSignature());
        return output ? signature.GetOutputs()->GetItem(id)->GetPin() : signature.GetInputs()->GetItem(id)->GetPin();
    };
    if (!patch.Link(pin(generator, true, "bang"), pin(display, false, "bang")))
        throw std::runtime_error("the bang does not link");
}

class ConsoleDisplays : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!fs::exists(XVFB_PROGRAM)) GTEST_SKIP() << "no Xvfb";
        if (std::string(QEV_REGDLL).empty()) GTEST_SKIP() << "no registration program in this build";
        m_server.emplace(m_folder);
        ASSERT_FALSE(m_server->Name().empty()) << "Xvfb did not start";
        m_screen.emplace(m_server->Name());
        ASSERT_TRUE(m_screen->IsOpen());

        m_kernelFolder.emplace(m_folder);
        m_kernel = m_kernelFolder->Kernel();
        ASSERT_EQ(m_kernelFolder->Register(QEV_PATCH_STORAGE_MODULE), "");
        ASSERT_EQ(m_kernelFolder->Register(QEV_FIXTURE_MODULE), "");
    }
    // The patch that the build step makes, saved in the test folder.
    void Patch(const std::function<void(Qev::IKernel&, Qev::IPatch&)>& build)
    {
        m_patch = m_folder / "displays.qevx";
        ASSERT_NO_FATAL_FAILURE(WritePatch(m_kernel, m_patch, build));
        ASSERT_TRUE(fs::exists(m_patch));
    }
    // Waits until the window of that title is on the screen at that size,
    // moving it to the top left corner; false when the console ended first.
    bool AtTopLeft(Process& console, const char* title, int width, int height) const
    {
        const XScreen& screen = *m_screen;
        return WaitFor([&] {
            const std::optional<WindowOnScreen> window = screen.Find(title);
            if (!window) return console.HasEnded();
            if (window->x != 0 || window->y != 0) screen.Move(window->id, 0, 0);
            return (window->x == 0 && window->y == 0 && window->width == width && window->height == height) ||
                   console.HasEnded();
        }) && !console.HasEnded();
    }
    Process Console()
    {
        return Process({QEV_CONSOLE, "--kernel=" + m_kernel, m_patch, "--max-execution-time", "600"},
                       {"DISPLAY=" + m_server->Name(), "QT_QPA_PLATFORM=xcb", "LIBGL_ALWAYS_SOFTWARE=1", kNoLeakCheck,
                        kNoSessionBus},
                       m_folder, "console");
    }

    TestFolder m_folder;
    std::optional<XServer> m_server;
    std::optional<XScreen> m_screen;
    std::optional<KernelFolder> m_kernelFolder;
    std::string m_kernel;
    std::string m_patch;
};

// The whole window, or the part of the given size in its middle.
AreaOnScreen All(const WindowOnScreen& window) { return {window.x, window.y, window.width, window.height}; }
AreaOnScreen Middle(const WindowOnScreen& window, int width, int height)
{
    return {window.x + (window.width - width) / 2, window.y + (window.height - height) / 2, width, height};
}

// QevConsole under Xvfb runs a patch of a canvas and an OpenGL display block:
// both windows show their block's frame, follow a resize, go full screen from
// the context menu and back, and the run ends cleanly.
TEST_F(ConsoleDisplays, WindowsShowTheBlocksFramesAndFollowTheUser)
{
    using window_fixture::kCanvasColor;
    using window_fixture::kDocumentHeight;
    using window_fixture::kDocumentWidth;
    using window_fixture::kOpenGLColor;
    ASSERT_NO_FATAL_FAILURE(Patch(&SolidDisplays));
    Process console = Console();
    ASSERT_TRUE(console.Started());
    const XScreen& screen = *m_screen;
    // A window by its title (the block's name), once it is on the screen and
    // has taken its size (a loaded machine can show it mapped before that).
    const auto window = [&](const char* title) {
        std::optional<WindowOnScreen> found;
        WaitFor([&] {
            found = screen.Find(title);
            return (found && (found->width > 1 || found->height > 1)) || console.HasEnded();
        });
        return found;
    };
    // Waits until the window with that title passes the check.
    const auto becomes = [&](const char* title, const std::function<bool(const WindowOnScreen&)>& check) {
        return WaitFor([&] {
            const std::optional<WindowOnScreen> now = screen.Find(title);
            return (now && check(*now)) || console.HasEnded();
        }) && !console.HasEnded();
    };

    // Both windows open at the size of the document; placed apart (there is
    // no window manager), each shows its block's frame all over.
    const std::optional<WindowOnScreen> canvas = window("Solid display");
    const std::optional<WindowOnScreen> openGL = window("Solid OpenGL display");
    ASSERT_TRUE(canvas && openGL) << console.Output();
    EXPECT_EQ(canvas->width, kDocumentWidth);
    EXPECT_EQ(canvas->height, kDocumentHeight);
    // The program may still be placing a window it has just shown, so a move
    // is made again until the window stays where it was put; the canvas is
    // looked at once both are in place, as one may cover the other where they
    // opened.
    const auto placed = [&](const WindowOnScreen& w, int x, int y) {
        if (w.x == x && w.y == y) return true;
        screen.Move(w.id, x, y);
        return false;
    };
    const int openGLx = screen.Width() - openGL->width, openGLy = screen.Height() - openGL->height;
    EXPECT_TRUE(becomes("Solid display", [&](const WindowOnScreen& w) {
        const std::optional<WindowOnScreen> other = screen.Find("Solid OpenGL display");
        const bool otherPlaced = other && placed(*other, openGLx, openGLy);
        return placed(w, 0, 0) && otherPlaced && screen.Shows(All(w), kCanvasColor);
    })) << console.Output();
    EXPECT_TRUE(becomes("Solid OpenGL display", [&](const WindowOnScreen& w) {
        return placed(w, openGLx, openGLy) && screen.Shows(All(w), kOpenGLColor);
    })) << console.Output();

    // The user makes the window larger: the frame is drawn again in its middle.
    screen.Resize(canvas->id, 2 * kDocumentWidth, 2 * kDocumentHeight);
    EXPECT_TRUE(becomes("Solid display", [&](const WindowOnScreen& w) {
        return w.width == 2 * kDocumentWidth && w.height == 2 * kDocumentHeight &&
               screen.Shows(Middle(w, kDocumentWidth, kDocumentHeight), kCanvasColor);
    })) << console.Output();

    // "Full Screen" (the menu's second item) from the context menu, and back.
    const auto pickFullScreen = [&] {
        const std::optional<WindowOnScreen> now = screen.Find("Solid display");
        ASSERT_TRUE(now);
        screen.RightClick(*now);
        ASSERT_TRUE(WaitFor([&] { return screen.MenuOpen() || console.HasEnded(); })) << console.Output();
        for (const char* key : {"Down", "Down", "Return"}) screen.Key(key);
        ASSERT_TRUE(WaitFor([&] { return !screen.MenuOpen() || console.HasEnded(); }));
    };
    ASSERT_NO_FATAL_FAILURE(pickFullScreen());
    EXPECT_TRUE(becomes("Solid display", [&](const WindowOnScreen& w) {
        return w.x == 0 && w.y == 0 && w.width == screen.Width() && w.height == screen.Height() &&
               screen.Shows(Middle(w, kDocumentWidth, kDocumentHeight), kCanvasColor);
    })) << console.Output();
    ASSERT_NO_FATAL_FAILURE(pickFullScreen());
    EXPECT_TRUE(becomes("Solid display", [&](const WindowOnScreen& w) {
        return w.width < screen.Width() && screen.Shows(Middle(w, kDocumentWidth, kDocumentHeight), kCanvasColor);
    })) << console.Output();

    // A zoom picked from the menu ("Zoom", the third item, then "200%", its
    // eighth) keeps the default fit mode: the scroll bars it brings are no
    // resize of the user's, which would fit the document to the window again.
    // In a window three documents wide the doubled document leaves margins.
    // Full screen made the window anew: it is found again.
    const std::optional<WindowOnScreen> back = screen.Find("Solid display");
    ASSERT_TRUE(back);
    screen.Resize(back->id, 3 * kDocumentWidth, kDocumentHeight);
    ASSERT_TRUE(becomes("Solid display", [&](const WindowOnScreen& w) {
        return w.width == 3 * kDocumentWidth && w.height == kDocumentHeight &&
               !screen.Shows(Middle(w, 2 * kDocumentWidth - 40, kDocumentHeight / 2), kCanvasColor);
    })) << console.Output();
    const std::optional<WindowOnScreen> wide = screen.Find("Solid display");
    ASSERT_TRUE(wide);
    screen.RightClick(*wide);
    ASSERT_TRUE(WaitFor([&] { return screen.MenuOpen() || console.HasEnded(); })) << console.Output();
    for (const char* key : {"Down", "Down", "Down", "Right", "Down", "Down", "Down", "Down", "Down", "Return"})
        screen.Key(key);
    ASSERT_TRUE(WaitFor([&] { return !screen.MenuOpen() || console.HasEnded(); }));
    EXPECT_TRUE(becomes("Solid display", [&](const WindowOnScreen& w) {
        return w.width == 3 * kDocumentWidth && screen.Shows(Middle(w, 2 * kDocumentWidth - 40, kDocumentHeight - 40),
                                                             kCanvasColor);
    })) << console.Output();
    // The zoom stays: a moment later the doubled document is still there.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const std::optional<WindowOnScreen> zoomed = screen.Find("Solid display");
    ASSERT_TRUE(zoomed);
    EXPECT_TRUE(screen.Shows(Middle(*zoomed, 2 * kDocumentWidth - 40, kDocumentHeight - 40), kCanvasColor));
    // For a person to look at: QEV_SCREENSHOT_DIR keeps the screen as it is now.
    EXPECT_TRUE(screen.Keep("zoom_from_menu.png"));

    // A stop request ends the run cleanly.
    console.Signal(SIGINT);
    EXPECT_EQ(console.Wait(), 0) << console.Output();
}

// The key sources of the bang generator in QevConsole under Xvfb: a key typed
// into a display window of the patch fires the bang generator that listens to
// application keys, the same key typed elsewhere does not; a system key fires
// its bang generator wherever the keyboard focus is.
TEST_F(ConsoleDisplays, KeysFireTheBangGenerators)
{
    using window_fixture::kBangColor;
    using window_fixture::kIdleColor;
    ASSERT_NO_FATAL_FAILURE(Patch([](Qev::IKernel& kernel, Qev::IPatch& patch) {
        KeyBangs(kernel, patch, "Key", 0x4B, false);    // K
        KeyBangs(kernel, patch, "System key", 0x53, true);  // S
    }));
    Process console = Console();
    ASSERT_TRUE(console.Started());
    const XScreen& screen = *m_screen;
    // Both windows side by side at the top, each showing its colour all over.
    const auto shows = [&](const char* title, int x, tqc::draw::Rgba8 color) {
        return WaitFor([&] {
            const std::optional<WindowOnScreen> w = screen.Find(title);
            if (!w) return console.HasEnded();
            if (w->x != x || w->y != 0) {
                screen.Move(w->id, x, 0);
                return false;
            }
            return screen.Shows(All(*w), color) || console.HasEnded();
        }) && !console.HasEnded();
    };
    ASSERT_TRUE(shows("Key bangs", 0, kIdleColor)) << console.Output();
    ASSERT_TRUE(shows("System key bangs", window_fixture::kDocumentWidth + 20, kIdleColor)) << console.Output();
    const int systemX = window_fixture::kDocumentWidth + 20;

    // Outside the program's windows: the system key fires, the application key does not.
    screen.Focus(nullptr);
    screen.Key("k");
    screen.Key("s");
    EXPECT_TRUE(shows("System key bangs", systemX, kBangColor)) << console.Output();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_TRUE(shows("Key bangs", 0, kIdleColor)) << console.Output();

    // Into the focused display window: the application key fires.
    const std::optional<WindowOnScreen> keyWindow = screen.Find("Key bangs");
    ASSERT_TRUE(keyWindow);
    screen.Focus(&*keyWindow);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    screen.Key("k");
    EXPECT_TRUE(shows("Key bangs", 0, kBangColor)) << console.Output();
    // The system key still fires with the focus in the program (its second bang).
    screen.Key("s");
    EXPECT_TRUE(shows("System key bangs", systemX, kIdleColor)) << console.Output();

    console.Signal(SIGINT);
    EXPECT_EQ(console.Wait(), 0) << console.Output();
}

// The scalar display example in QevConsole under Xvfb: its window shows the
// counter's and the dice's rows, and the rows change as the patch runs. The
// window is made larger (the document is 99 x 15, two rows of it would be too
// small to read) and the screen kept in QEV_SCREENSHOT_DIR when set, for a
// person to look at.
TEST_F(ConsoleDisplays, TheScalarDisplayExampleShowsTheCountAndTheThrows)
{
    ASSERT_EQ(m_kernelFolder->Register(QEV_BASE_DATATYPES_MODULE), "");
    ASSERT_EQ(m_kernelFolder->Register(QEV_BASE_MODULE), "");
    m_patch = std::string(QEV_EXAMPLES) + "/display_demo.qevx";
    Process console = Console();
    ASSERT_TRUE(console.Started());
    const XScreen& screen = *m_screen;
    // Four times the document's size: the document fills the window.
    constexpr int kWidth = 4 * 99, kHeight = 4 * 15;
    std::optional<WindowOnScreen> display;
    ASSERT_TRUE(WaitFor([&] {
        display = screen.Find("ScalarDisplay");
        if (!display) return console.HasEnded();
        if (display->x != 0 || display->y != 0) screen.Move(display->id, 0, 0);
        if (display->width != kWidth || display->height != kHeight) screen.Resize(display->id, kWidth, kHeight);
        return (display->x == 0 && display->y == 0 && display->width == kWidth && display->height == kHeight) ||
               console.HasEnded();
    }) && !console.HasEnded()) << console.Output();
    // The rows' texts, black on white: the labels on the left, the values on
    // the right, and the middle of the window between them white.
    const AreaOnScreen labels{0, 0, kWidth / 3, kHeight}, values{2 * kWidth / 3, 0, kWidth / 3, kHeight};
    const auto blank = [&](const AreaOnScreen& area) { return screen.Shows(area, {255, 255, 255, 255}); };
    EXPECT_TRUE(WaitFor([&] { return blank({kWidth / 3, 0, kWidth / 3, kHeight}) || console.HasEnded(); }));
    EXPECT_TRUE(WaitFor([&] { return (!blank(labels) && !blank(values)) || console.HasEnded(); })) << console.Output();
    // The values change from tick to tick: two pictures of the screen differ.
    const std::string first = m_folder / "first.png", later = m_folder / "later.png";
    ASSERT_TRUE(screen.SavePng(first));
    EXPECT_TRUE(WaitFor([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        return (screen.SavePng(later) && tqc::testing::ReadAll(later) != tqc::testing::ReadAll(first)) ||
               console.HasEnded();
    }) && !console.HasEnded()) << console.Output();
    EXPECT_TRUE(screen.Keep("scalar_display_example.png", {0, 0, kWidth, kHeight}));
    console.Signal(SIGINT);
    EXPECT_EQ(console.Wait(), 0) << console.Output();
}

// DisplayGDI-Interact in QevConsole under Xvfb: a generated frame (a matrix
// of four black and white quarters made a grey picture) is shown in the
// block's window, the window's pixels those of the frame.
TEST_F(ConsoleDisplays, TheImageDisplayShowsAGeneratedFrame)
{
    constexpr int kWidth = 160, kHeight = 120;
    for (const char* module : {QEV_BASE_DATATYPES_MODULE, QEV_BASE_MODULE, QEV_SYSTEM_MODULE})
        ASSERT_EQ(m_kernelFolder->Register(module), "") << module;
    // White where the row and the column lie in different halves.
    const auto white = [](int row, int column) { return (row < kHeight / 2) != (column < kWidth / 2); };
    ASSERT_NO_FATAL_FAILURE(Patch([&](Qev::IKernel& kernel, Qev::IPatch& patch) {
        Qev::IBlockOperations& ramp = AddBlock(kernel, patch, "kernel", "doublematrix_generator", "quarters");
        Qev::IKernelServices& services = *kernel.GetKernelServices();
        Qev::counted_ref<Qev::IDatatypeInitInfo> info(services.CreateDatatypeInitInfo("kernel", "double-matrix"));
        auto& shape = dynamic_cast<Qev::IMatrixInitInfo&>(*info.get());
        shape.rows = kHeight;
        shape.columns = kWidth;
        Qev::counted_ref<Qev::IDatatype> matrix(services.CreateDatatype("kernel", "double-matrix"));
        matrix->Init(info.get());
        for (int r = 0; r < kHeight; ++r)
            for (int c = 0; c < kWidth; ++c)
                dynamic_cast<Qev::IMatrix<double>&>(*matrix.get()).SetValue(r, c, white(r, c) ? 1.0 : 0.0);
        if (!patch.SetBlockParameterValue(&ramp, "value", matrix.get())) throw std::runtime_error("value refused");
        Qev::IBlockOperations& picture = AddBlock(kernel, patch, "base", "MatrixDisplay", "picture");
        const auto setInt = [&](const char* id, std::int32_t value) {
            dynamic_cast<Qev::IInt*>(ParameterOf(picture, id))->SetValue(value);
        };
        setInt("color_model", 0);  // BW
        setInt("Mode", 2);         // the items on the value channel
        dynamic_cast<Qev::IDouble*>(ParameterOf(picture, "S"))->SetValue(0.0);
        setInt("Width", kWidth);
        setInt("Height", kHeight);
        Qev::IBlockOperations& show = AddBlock(kernel, patch, "system", "display_gdi", "show");
        auto pin = [](Qev::IBlockOperations& block, bool output, const char* id) {
            auto& signature = dynamic_cast<Qev::IBlockSignatureOperations&>(*block.GetSignature());
            return output ? signature.GetOutputs()->GetItem(id)->GetPin() : signature.GetInputs()->GetItem(id)->GetPin();
        };
        if (!patch.Link(pin(ramp, true, "output"), pin(picture, false, "InputMatrix")) ||
            !patch.Link(pin(picture, true, "OutputImage"), pin(show, false, "input_image")))
            throw std::runtime_error("the frame does not link");
    }));
    Process console = Console();
    ASSERT_TRUE(console.Started());
    const XScreen& screen = *m_screen;
    // The window at the top left, at the frame's size.
    std::optional<WindowOnScreen> display;
    ASSERT_TRUE(WaitFor([&] {
        display = screen.Find("DisplayGDI-Interact");
        if (!display) return console.HasEnded();
        if (display->x != 0 || display->y != 0) screen.Move(display->id, 0, 0);
        if (display->width != kWidth || display->height != kHeight) screen.Resize(display->id, kWidth, kHeight);
        return (display->x == 0 && display->y == 0 && display->width == kWidth && display->height == kHeight) ||
               console.HasEnded();
    }) && !console.HasEnded()) << console.Output();
    // Each quarter in its colour to its edges.
    const tqc::draw::Rgba8 black{0, 0, 0, 255}, whiteColour{255, 255, 255, 255};
    const int halfWidth = kWidth / 2, halfHeight = kHeight / 2;
    const auto shown = [&] {
        return screen.Shows({0, 0, halfWidth, halfHeight}, black) &&
               screen.Shows({halfWidth, 0, halfWidth, halfHeight}, whiteColour) &&
               screen.Shows({0, halfHeight, halfWidth, halfHeight}, whiteColour) &&
               screen.Shows({halfWidth, halfHeight, halfWidth, halfHeight}, black);
    };
    EXPECT_TRUE(WaitFor([&] { return shown() || console.HasEnded(); }) && !console.HasEnded()) << console.Output();
    EXPECT_TRUE(screen.Keep("image_display_frame.png"));
    console.Signal(SIGINT);
    EXPECT_EQ(console.Wait(), 0) << console.Output();
}

// QevConsole under Xvfb runs a space of one background colour shown by the
// 3D catalog's display with its axes on: the window, drawn through the
// display window's OpenGL context, shows the background at its corners and
// the axes, not the background, where they cross in its middle.
TEST_F(ConsoleDisplays, TheThreeDDisplayShowsItsSpaceInItsWindow)
{
    constexpr int kWidth = 160, kHeight = 120;
    ASSERT_EQ(m_kernelFolder->Register(QEV_BASE_DATATYPES_MODULE), "");
    ASSERT_EQ(m_kernelFolder->Register(QEV_3D_MODULE), "");
    ASSERT_NO_FATAL_FAILURE(Patch([](Qev::IKernel& kernel, Qev::IPatch& patch) {
        Qev::IBlockOperations& space = AddBlock(kernel, patch, "3D", "SpaceGenerator", "space");
        const Qev::RGB_COLOR_VALUE background{0.2f, 0.4f, 0.6f};
        dynamic_cast<Qev::IRGBColor*>(ParameterOf(space, "BgColor"))->SetValue(&background);
        Qev::IBlockOperations& display = AddBlock(kernel, patch, "3D", "GlDisplay", "display");
        dynamic_cast<Qev::IInt*>(ParameterOf(display, "CanvasWidth"))->SetValue(kWidth);
        dynamic_cast<Qev::IInt*>(ParameterOf(display, "CanvasHeight"))->SetValue(kHeight);
        dynamic_cast<Qev::IBool*>(ParameterOf(display, "axisGrid"))->SetValue(true);
        auto pin = [](Qev::IBlockOperations& block, bool output, const char* id) {
            auto& signature = dynamic_cast<Qev::IBlockSignatureOperations&>(*block.GetSignature());
            return output ? signature.GetOutputs()->GetItem(id)->GetPin() : signature.GetInputs()->GetItem(id)->GetPin();
        };
        if (!patch.Link(pin(space, true, "OutputSpace"), pin(display, false, "InputSpace")))
            throw std::runtime_error("the space does not link");
    }));
    Process console = Console();
    ASSERT_TRUE(console.Started());
    const XScreen& screen = *m_screen;
    ASSERT_TRUE(AtTopLeft(console, "Display3D", kWidth, kHeight)) << console.Output();
    const tqc::draw::Rgba8 background{51, 102, 153, 255};
    const auto shown = [&] {
        return screen.Shows({0, 0, 8, 8}, background) && screen.Shows({kWidth - 8, kHeight - 8, 8, 8}, background) &&
               !screen.Shows({kWidth / 2 - 4, kHeight / 2 - 4, 9, 9}, background);
    };
    EXPECT_TRUE(WaitFor([&] { return shown() || console.HasEnded(); }) && !console.HasEnded()) << console.Output();
    EXPECT_TRUE(screen.Keep("three_d_display.png", {0, 0, kWidth, kHeight}));
    console.Signal(SIGINT);
    EXPECT_EQ(console.Wait(), 0) << console.Output();
}

// QevConsole under Xvfb runs four displays of the 3D catalog, one for each
// colour order (BGRA, RGBA, BGR, RGB): a picture file of four quadrants (red
// top left, green top right, blue bottom left, white bottom right) read by
// read_image in that order is the background texture of the space and,
// turned over both ways, the texture of a rectangle over the middle half of
// the view. Every window shows both pictures with each quadrant in its
// colour. The windows share their title; each is known by its width.
TEST_F(ConsoleDisplays, TexturesOfEveryColourOrderShowTheirQuadrantsInTheDisplayWindows)
{
    constexpr int kHeight = 120;
    constexpr int kSide = 8;
    const struct {
        const char* name;
        std::int32_t model;
    } orders[] = {{"BGRA", 9}, {"RGBA", 10}, {"BGR", 2}, {"RGB", 1}};
    const auto width = [](int i) { return 160 + 4 * i; };
    for (const char* module : {QEV_BASE_DATATYPES_MODULE, QEV_3D_MODULE, QEV_IMAGING_MODULE})
        ASSERT_EQ(m_kernelFolder->Register(module), "") << module;
    // The picture, as a binary PPM file.
    const std::string picture = m_folder / "quadrants.ppm";
    {
        std::string bytes = "P6\n" + std::to_string(kSide) + " " + std::to_string(kSide) + "\n255\n";
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                const bool right = x >= kSide / 2, bottom = y >= kSide / 2;
                const bool white = right && bottom;
                bytes += char(white || (!right && !bottom) ? 255 : 0);
                bytes += char(white || (right && !bottom) ? 255 : 0);
                bytes += char(white || (!right && bottom) ? 255 : 0);
            }
        std::ofstream(picture, std::ios::binary) << bytes;
    }
    ASSERT_NO_FATAL_FAILURE(Patch([&](Qev::IKernel& kernel, Qev::IPatch& patch) {
        Qev::IKernelServices& services = *kernel.GetKernelServices();
        auto pin = [](Qev::IBlockOperations& block, bool output, const char* id) {
            auto& signature = dynamic_cast<Qev::IBlockSignatureOperations&>(*block.GetSignature());
            return output ? signature.GetOutputs()->GetItem(id)->GetPin() : signature.GetInputs()->GetItem(id)->GetPin();
        };
        const auto link = [&](Qev::IBlockOperations& from, const char* output, Qev::IBlockOperations& to,
                              const char* input) {
            if (!patch.Link(pin(from, true, output), pin(to, false, input)))
                throw std::runtime_error(std::string("no link to ") + input);
        };
        const auto set = [&](Qev::IBlockOperations& block, const char* id, const char* catalog, const char* classID,
                             const std::function<void(Qev::IDatatype*)>& fill) {
            Qev::counted_ref<Qev::IDatatype> value(services.CreateDatatype(catalog, classID));
            fill(value.get());
            if (!patch.SetBlockParameterValue(&block, id, value.get()))
                throw std::runtime_error(std::string("refused ") + id);
        };
        for (int i = 0; i < 4; ++i) {
            const std::string n = std::to_string(i);
            Qev::IBlockOperations& path = AddBlock(kernel, patch, "kernel", "string_generator", ("path" + n).c_str());
            dynamic_cast<Qev::IString*>(ParameterOf(path, "value"))->SetValue(picture.c_str());
            Qev::IBlockOperations& reader = AddBlock(kernel, patch, "base", "read_image", ("picture" + n).c_str());
            set(reader, "size", "base", "size2d_int",
                [&](Qev::IDatatype* d) { dynamic_cast<Qev::ISize2DInt*>(d)->SetValue(kSide, kSide); });
            set(reader, "color_model", "kernel", "int",
                [&](Qev::IDatatype* d) { dynamic_cast<Qev::IInt*>(d)->SetValue(orders[i].model); });
            link(path, "output", reader, "path");
            Qev::IBlockOperations& space = AddBlock(kernel, patch, "3D", "SpaceGenerator", ("space" + n).c_str());
            set(space, "EnableImage", "kernel", "bool", [](Qev::IDatatype* d) { dynamic_cast<Qev::IBool*>(d)->SetValue(true); });
            set(space, "BgLight", "kernel", "bool", [](Qev::IDatatype* d) { dynamic_cast<Qev::IBool*>(d)->SetValue(false); });
            link(reader, "output", space, "InputBgImage");
            Qev::IBlockOperations& rectangle = AddBlock(kernel, patch, "3D", "Obj3DGenerator", ("rectangle" + n).c_str());
            set(rectangle, "ObjSize", "base", "size2d_double",
                [](Qev::IDatatype* d) { dynamic_cast<Qev::ISize2DDouble*>(d)->SetValue(2, 1.5); });
            set(rectangle, "ObjColor", "kernel", "rgbcolor", [](Qev::IDatatype* d) {
                const Qev::RGB_COLOR_VALUE white{1, 1, 1};
                dynamic_cast<Qev::IRGBColor*>(d)->SetValue(&white);
            });
            // Turned over both ways: its quadrants stand apart from the
            // background's behind it.
            set(rectangle, "ObjTextureFlip", "kernel", "int", [](Qev::IDatatype* d) { dynamic_cast<Qev::IInt*>(d)->SetValue(3); });
            link(reader, "output", rectangle, "InputImage");
            Qev::IBlockOperations& scene = AddBlock(kernel, patch, "3D", "SpaceAddObjs", ("scene" + n).c_str());
            link(space, "OutputSpace", scene, "InputSpace");
            link(rectangle, "OutputObject", scene, "InputObject0");
            Qev::IBlockOperations& display = AddBlock(kernel, patch, "3D", "GlDisplay", ("display" + n).c_str());
            dynamic_cast<Qev::IInt*>(ParameterOf(display, "CanvasWidth"))->SetValue(width(i));
            dynamic_cast<Qev::IInt*>(ParameterOf(display, "CanvasHeight"))->SetValue(kHeight);
            // The orthographic projection of the view from -2 to 2 and -1.5 to 1.5.
            set(display, "ProjectionType", "kernel", "int", [](Qev::IDatatype* d) { dynamic_cast<Qev::IInt*>(d)->SetValue(0); });
            for (const auto& [id, value] : {std::pair{"ClipLeft", -2.0}, std::pair{"ClipRight", 2.0},
                                            std::pair{"ClipBottom", -1.5}, std::pair{"ClipTop", 1.5}})
                set(display, id, "kernel", "double",
                    [value = value](Qev::IDatatype* d) { dynamic_cast<Qev::IDouble*>(d)->SetValue(value); });
            link(scene, "OutputSpace", display, "InputSpace");
        }
    }));
    Process console = Console();
    ASSERT_TRUE(console.Started());
    const XScreen& screen = *m_screen;
    // The four windows side by side on the top row, window i at 180 i.
    std::vector<WindowOnScreen> placed(4);
    ASSERT_TRUE(WaitFor([&] {
        if (console.HasEnded()) return true;
        int ready = 0;
        for (const WindowOnScreen& window : screen.Windows()) {
            if (window.title != "Display3D") continue;
            for (int i = 0; i < 4; ++i)
                if (window.width == width(i) && window.height == kHeight) {
                    if (window.x != 180 * i || window.y != 0) {
                        screen.Move(window.id, 180 * i, 0);
                    } else {
                        placed[std::size_t(i)] = window;
                        ++ready;
                    }
                }
        }
        return ready == 4;
    }) && !console.HasEnded()) << console.Output();
    const tqc::draw::Rgba8 colours[4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};
    // Each quadrant of the background (outside the rectangle) and of the
    // rectangle, as a small square about the middle of its part.
    const auto shows = [&](int i) {
        const int x0 = 180 * i, w = width(i);
        for (int q = 0; q < 4; ++q) {
            const int right = q % 2, bottom = q / 2;
            const int bx = x0 + (right ? 7 * w / 8 : w / 8), by = bottom ? 7 * kHeight / 8 : kHeight / 8;
            const int rx = x0 + (right ? 5 * w / 8 : 3 * w / 8), ry = bottom ? 5 * kHeight / 8 : 3 * kHeight / 8;
            if (!screen.Shows({bx - 2, by - 2, 5, 5}, colours[q]) || !screen.Shows({rx - 2, ry - 2, 5, 5}, colours[3 - q]))
                return false;
        }
        return true;
    };
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(WaitFor([&] { return shows(i) || console.HasEnded(); }) && !console.HasEnded())
            << orders[i].name << "\n" << console.Output();
    EXPECT_TRUE(screen.Keep("three_d_texture_orders.png", {0, 0, 180 * 3 + width(3), kHeight}));
    console.Signal(SIGINT);
    EXPECT_EQ(console.Wait(), 0) << console.Output();
}

// QevConsole under Xvfb runs the 3D example, whose display shows the space
// lit by the lamp in front of its middle: the four corners of its window of
// one grey, the orange rectangle in the middle lit, its red more than 60
// levels above the corners' grey.
TEST_F(ConsoleDisplays, TheThreeDExampleShowsItsLitSpaceInTheDisplayWindow)
{
    constexpr int kWidth = 160, kHeight = 120;
    // The example's points come from the skeleton block of the RGB-D catalog.
    for (const char* module : {QEV_BASE_DATATYPES_MODULE, QEV_BASE_MODULE, QEV_3D_MODULE, QEV_RGBD_COMMON_MODULE})
        ASSERT_EQ(m_kernelFolder->Register(module), "");
    m_patch = m_folder / "3d_demo.qevx";
    fs::copy_file(std::string(QEV_EXAMPLES) + "/3d_demo.qevx", m_patch);
    Process console = Console();
    ASSERT_TRUE(console.Started());
    const XScreen& screen = *m_screen;
    ASSERT_TRUE(AtTopLeft(console, "Display3D", kWidth, kHeight)) << console.Output();
    const auto grey = [&](int x, int y) {
        const std::optional<tqc::draw::Rgba8> pixel = screen.PixelAt(x, y);
        return pixel ? (pixel->r + pixel->g + pixel->b) / 3 : -1;
    };
    // The light falls off alike towards the four corners (within the
    // rounding of the software rasteriser).
    const auto shown = [&] {
        const int corner = grey(0, 0);
        if (corner <= 0) return false;
        for (const auto& [x, y] : {std::pair{kWidth - 1, 0}, std::pair{0, kHeight - 1}, std::pair{kWidth - 1, kHeight - 1}})
            if (std::abs(grey(x, y) - corner) > 3) return false;
        // The middle shows the example's orange rectangle, lit.
        const std::optional<tqc::draw::Rgba8> middle = screen.PixelAt(kWidth / 2, kHeight / 2);
        return middle && middle->r > corner + 60 && middle->b < middle->r / 2;
    };
    EXPECT_TRUE(WaitFor([&] { return shown() || console.HasEnded(); }) && !console.HasEnded())
        << console.Output() << " corner " << grey(0, 0) << " middle " << grey(kWidth / 2, kHeight / 2);
    RecordProperty("corner", grey(0, 0));
    RecordProperty("middle", grey(kWidth / 2, kHeight / 2));
    EXPECT_TRUE(screen.Keep("three_d_example_display.png", {0, 0, kWidth, kHeight}));
    console.Signal(SIGINT);
    EXPECT_EQ(console.Wait(), 0) << console.Output();
}

}  // namespace
