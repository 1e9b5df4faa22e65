// MouseClickDisplay in QevConsole on an X server: two displays of the image
// generator's colour bars in windows of their own on the console's window
// backend, one clicked (Click Mouse), one dragged across (Select Mouse) with
// the pointer and button moved as the user moves them (XTest); the outputs
// read through the remote test client. Skips without an X server; the
// program runs on one of its own (qev_system_mouse_display_xvfb_test).
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/files/programs.h"
#include "common/files/test_folder.h"
#include "common/files/test_process.h"
#include "kernel/remote/wire/testing/free_port.h"
#include "sdk/testing/catalog_kernel.h"

// Last: Xlib's macros would rename the test library's names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace mouse_display_console_test {

using namespace Qev;
using namespace Qev::testing;
using tqc::testing::ReadAll;

// Where the windows open (no window manager: their client areas start there).
constexpr int kClickX = 100;
constexpr int kSelectX = 500;
constexpr int kTop = 100;
constexpr int kColourBars = 1;
// The window's size in a patch that was loaded: its parameters' defaults.
constexpr int kDefaultSize = 400;

// The pointer and the left button moved as the user moves them.
class FakeMouse {
public:
    FakeMouse() : m_display(::XOpenDisplay(nullptr)) {}
    ~FakeMouse()
    {
        if (m_display)
            ::XCloseDisplay(m_display);
    }
    bool Usable()
    {
        int event = 0, error = 0, major = 0, minor = 0;
        return m_display && ::XTestQueryExtension(m_display, &event, &error, &major, &minor);
    }
    void MoveTo(int x, int y)
    {
        ::XTestFakeMotionEvent(m_display, -1, x, y, 0);
        Settle();
    }
    void Button(bool down)
    {
        ::XTestFakeButtonEvent(m_display, 1, down ? True : False, 0);
        Settle();
    }
    // The top-level window under the point, none but the root.
    ::Window WindowAt(int x, int y)
    {
        ::Window root = DefaultRootWindow(m_display), child = 0;
        int wx = 0, wy = 0;
        return ::XTranslateCoordinates(m_display, root, root, x, y, &wx, &wy, &child) ? child : 0;
    }
    // Its width (no window manager: its client area's) and its title.
    int WidthAt(int x, int y)
    {
        XWindowAttributes attributes{};
        const ::Window window = WindowAt(x, y);
        return window && ::XGetWindowAttributes(m_display, window, &attributes) ? attributes.width : 0;
    }
    std::string TitleAt(int x, int y)
    {
        const ::Window window = WindowAt(x, y);
        char* name = nullptr;
        std::string title;
        if (window && ::XFetchName(m_display, window, &name) && name)
            title = name;
        if (name)
            ::XFree(name);
        return title;
    }

private:
    void Settle()
    {
        ::XSync(m_display, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }
    ::Display* m_display;
};

// The value the "output" command printed last for the output.
std::string Printed(const std::string& out, const std::string& output)
{
    std::string value;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with(output + " = ") && line.find(" at ") == std::string::npos)
            value = line.substr(output.size() + 3);
    return value;
}

TEST(MouseClickDisplayInTheConsole, AClickAndADragInItsWindowsGiveThePointAndTheRectangle)
{
    FakeMouse mouse;
    if (!mouse.Usable())
        GTEST_SKIP() << "no X server with XTest (qev_system_mouse_display_xvfb_test runs the case on one)";
    const tqc::testing::TestFolder folder;
    const std::string patchName = "mouse_displays.qevx";
    {
        RunningPatch patch;
        IBlock* bars = patch.Add("base", "image_generator", "bars");
        ASSERT_TRUE(SetInt(bars, "source_type", kColourBars));
        IBlock* clicks = patch.Add("system", "mouse_display_gdi", "clicks");
        ASSERT_TRUE(SetInt(clicks, "Mode", 1));
        ASSERT_TRUE(SetInt(clicks, "prm_posx", kClickX));
        ASSERT_TRUE(SetInt(clicks, "prm_posy", kTop));
        IBlock* select = patch.Add("system", "mouse_display_gdi", "select");
        ASSERT_TRUE(SetInt(select, "Mode", 2));
        ASSERT_TRUE(SetInt(select, "prm_posx", kSelectX));
        ASSERT_TRUE(SetInt(select, "prm_posy", kTop));
        // The client reads texts and numbers: the rectangle as its text.
        IBlock* text = patch.Add("base", "format_generic_as_string", "rectangle");
        patch.Link(bars, "output_video_stream", clicks, "input_image");
        patch.Link(bars, "output_video_stream", select, "input_image");
        patch.Link(select, "OutputRect", text, "input");
        SavedAndLoaded(patch.Patch(), folder / patchName);
    }
    const std::string port = std::to_string(Qev::remote::testing::FreeTcpPort());
    tqc::testing::TestProcess server({QEV_CONSOLE, "--rcf-server", "--console-log", "--server-port", port,
                                      "--server-path", folder.Path()},
                                     folder / "server.out", folder / "server.err");
    ASSERT_TRUE(server.Started());
    // The client starts the patch, waits while the mouse plays, then reads.
    const std::vector<std::string> command = {QEV_REMOTE_CLIENT, "--port", port, "connect", patchName, "start",
                                              "watch", "clicks", "OutputX", "6",
                                              "output", "clicks", "OutputX", "output", "clicks", "OutputY",
                                              "output", "rectangle", "output",
                                              // While running: a new width and caption, then a pause to see them.
                                              "set", "clicks", "prm_sizex", "300", "set", "clicks", "caption", "Clicks",
                                              "watch", "clicks", "OutputX", "4", "stop"};
    std::unique_ptr<tqc::testing::TestProcess> client;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    bool opened = false;
    while (!opened && std::chrono::steady_clock::now() < limit) {
        client = std::make_unique<tqc::testing::TestProcess>(command, folder / "client.out", folder / "client.err");
        // Both windows open once the patch runs (the client retries until the server listens).
        for (int i = 0; i < 30 && !opened; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            opened = mouse.WindowAt(kClickX + 5, kTop + 5) && mouse.WindowAt(kSelectX + 5, kTop + 5);
        }
        if (!opened)
            client->Wait();
    }
    ASSERT_TRUE(opened) << ReadAll(folder / "server.out") << ReadAll(folder / "client.err");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // A click at (30, 40) of the first window's client area.
    mouse.MoveTo(kClickX + 30, kTop + 40);
    mouse.Button(true);
    mouse.Button(false);
    // A drag from (10, 20) to (60, 70) in the second.
    mouse.MoveTo(kSelectX + 10, kTop + 20);
    mouse.Button(true);
    mouse.MoveTo(kSelectX + 35, kTop + 45);
    mouse.MoveTo(kSelectX + 60, kTop + 70);
    mouse.Button(false);
    // The first window opened at its parameters' size and caption; a new
    // width while running resizes its client area, a new caption retitles it.
    EXPECT_EQ(mouse.WidthAt(kClickX + 5, kTop + 5), kDefaultSize);
    EXPECT_EQ(mouse.TitleAt(kClickX + 5, kTop + 5), "Click Display");
    // The client sets the width, then the caption: under load the second can
    // come a while after the first is seen.
    const auto resized = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while ((mouse.WidthAt(kClickX + 5, kTop + 5) != 300 || mouse.TitleAt(kClickX + 5, kTop + 5) != "Clicks") &&
           std::chrono::steady_clock::now() < resized)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(mouse.WidthAt(kClickX + 5, kTop + 5), 300);
    EXPECT_EQ(mouse.TitleAt(kClickX + 5, kTop + 5), "Clicks");
    if (const char* shot = std::getenv("QEV_MOUSE_DISPLAY_SHOT")) {
        EXPECT_EQ(tqc::RunProgram({"ffmpeg", "-loglevel", "error", "-y", "-f", "x11grab", "-video_size", "1024x768", "-i",
                                   std::getenv("DISPLAY"), "-frames:v", "1", shot}),
                  0);
    }
    EXPECT_EQ(client->Wait(), 0) << ReadAll(folder / "client.err");
    const std::string out = ReadAll(folder / "client.out");
    server.Signal(SIGTERM);
    EXPECT_EQ(server.Wait(), 0) << ReadAll(folder / "server.err");
    EXPECT_EQ(Printed(out, "clicks.OutputX"), "30") << out;
    EXPECT_EQ(Printed(out, "clicks.OutputY"), "40") << out;
    // The rectangle's text runs over several lines: its corners on the second.
    EXPECT_NE(out.find("rectangle.output = \"Geometric Rectangle 2D\n( 10.00; 20.00)-( 60.00; 70.00)"),
              std::string::npos)
        << out;
}

}  // namespace mouse_display_console_test
