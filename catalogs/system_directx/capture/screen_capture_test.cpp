// The screen capture block on an X server of the test's own (Xvfb on a
// display it picks itself, started by the program and ended with it): two RandR monitors side by side on
// its 1024 x 768 screen, known rectangles drawn on the root window, and the
// block's output probed there with both methods; the area outside the
// screen, a missing monitor and a missing display; the frame rates, also in
// a patch that QevConsole runs as a server, its captures watched by
// qev_remote_client.
#include <gtest/gtest.h>
#include <csignal>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <regex>
#include <thread>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <vector>

#include "catalogs/system_directx/capture/screen_capture.h"
#include "catalogs/system_directx/capture/x_screen.h"
#include "common/files/test_folder.h"
#include "common/files/test_process.h"
#include "kernel/remote/wire/testing/free_port.h"
#include "qev/IBlockSchedulingInfo.h"
#include "qev/IImage.h"
#include "qev/IMemoryBuffer.h"
#include "qev/IRoi2D.h"
#include "sdk/testing/catalog_kernel.h"
#include "sdk/testing/parameter_events.h"

// Last: Xlib's macros (None, Bool, Status) would rename the names above.
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#undef None

namespace screen_capture_test {

using namespace Qev;
using namespace Qev::testing;

struct Colour {
    std::uint8_t red, green, blue;
};
constexpr Colour kRed = {255, 0, 0};
constexpr Colour kGreen = {0, 255, 0};
constexpr Colour kBlack = {0, 0, 0};
// On the left monitor (0, 0, 512 x 768) and on the right one (512, 0, 512 x 768).
constexpr ROI_2D_INT kRedRect = {100, 100, 50, 40};
constexpr ROI_2D_INT kGreenRect = {600, 200, 60, 30};

extern "C" char** environ;

// The test's X server, its root window painted black with the two
// rectangles, and the two monitors set.
class Screen : public ::testing::Environment {
public:
    void SetUp() override
    {
        StartServer();
        display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr) << "the test runs on an X server of its own";
        const Window root = DefaultRootWindow(display);
        const int screen = DefaultScreen(display);
        ASSERT_EQ(DisplayWidth(display, screen), 1024);
        ASSERT_EQ(DisplayHeight(display, screen), 768);
        for (const auto& [name, x] : {std::pair{"left", 0}, std::pair{"right", 512}}) {
            XRRMonitorInfo* monitor = XRRAllocateMonitor(display, 0);
            monitor->name = XInternAtom(display, name, False);
            monitor->x = x;
            monitor->y = 0;
            monitor->width = 512;
            monitor->height = 768;
            monitor->mwidth = 135;
            monitor->mheight = 203;
            XRRSetMonitor(display, root, monitor);
            XRRFreeMonitors(monitor);
        }
        GC gc = XCreateGC(display, root, 0, nullptr);
        const auto fill = [&](Colour c, const ROI_2D_INT& r) {
            XSetForeground(display, gc, (std::uint32_t{c.red} << 16) | (std::uint32_t{c.green} << 8) | c.blue);
            XFillRectangle(display, root, gc, r.x, r.y, static_cast<unsigned>(r.width), static_cast<unsigned>(r.height));
        };
        fill(kBlack, {0, 0, 1024, 768});
        fill(kRed, kRedRect);
        fill(kGreen, kGreenRect);
        XFreeGC(display, gc);
        XSync(display, False);
        int count = 0;
        XRRMonitorInfo* monitors = XRRGetMonitors(display, root, True, &count);
        ASSERT_GE(count, 2);
        EXPECT_EQ(monitors[0].x, 0);
        EXPECT_EQ(monitors[1].x, 512);
        XRRFreeMonitors(monitors);
    }
    void TearDown() override
    {
        if (display)
            XCloseDisplay(display);
        if (m_server > 0) {
            ::kill(m_server, SIGTERM);
            int status = 0;
            ::waitpid(m_server, &status, 0);
        }
    }
    Display* display = nullptr;

private:
    // Xvfb tells the display it took on a pipe once it accepts clients.
    void StartServer()
    {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const std::string fd = std::to_string(fds[1]);
        std::vector<std::string> words = {"Xvfb", "-displayfd", fd, "-screen", "0", "1024x768x24", "-nolisten", "tcp"};
        std::vector<char*> argv;
        for (std::string& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const int spawned = ::posix_spawnp(&m_server, "Xvfb", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        ASSERT_EQ(spawned, 0) << "no Xvfb (package xvfb)";
        std::string number;
        pollfd wait = {fds[0], POLLIN, 0};
        while (::poll(&wait, 1, 30000) == 1) {
            char c = 0;
            if (::read(fds[0], &c, 1) != 1 || c == '\n')
                break;
            number += c;
        }
        ::close(fds[0]);
        ASSERT_FALSE(number.empty()) << "Xvfb did not come up within 30 s";
        ::setenv("DISPLAY", (":" + number).c_str(), 1);
    }
    pid_t m_server = -1;
};

const auto* g_screen = ::testing::AddGlobalTestEnvironment(new Screen);

IImage& Output(DrivenBlock& block)
{
    return dynamic_cast<IImage&>(*block.Output("output_video_stream"));
}

// The area, a value of catalog "base".
bool SetRect(DrivenBlock& block, const ROI_2D_INT& area)
{
    return block.SetValue("rect", "roi2d_int", nullptr, [&](IDatatype* value) {
        dynamic_cast<IRoi2DInt&>(*value).SetValue(area.x, area.y, area.width, area.height);
    }, "base");
}

::testing::AssertionResult PixelIs(IImage& image, int x, int y, Colour c)
{
    // The bytes of the pixel (GetPixel gives a channel of 8 bits as 0 to 1).
    const std::uint8_t* pixel = static_cast<const std::uint8_t*>(image.GetBuffer()) +
                                static_cast<std::size_t>(y) * static_cast<std::size_t>(image.GetStep()) + 4 * x;
    const int b = pixel[0], g = pixel[1], r = pixel[2], a = pixel[3];
    if (b == c.blue && g == c.green && r == c.red && a == 255)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is BGRA " << b << " " << g << " " << r
                                         << " " << a;
}

struct CaptureCase {
    const char* what;
    bool useMonitor;
    std::int32_t monitor;
    ROI_2D_INT area;
    std::int32_t width, height;
    struct Probe {
        int x, y;
        Colour colour;
    };
    std::vector<Probe> probes;
};

TEST(ScreenCapture, TheOutputHoldsTheDrawnRectanglesWithBothMethodsOnBothMonitors)
{
    const CaptureCase cases[] = {
        {"whole virtual screen", false, 0, {0, 0, 0, 0}, 1024, 768,
         {{120, 110, kRed}, {630, 210, kGreen}, {10, 10, kBlack}, {1000, 700, kBlack}}},
        {"area of the virtual screen", false, 0, {90, 90, 80, 60}, 80, 60,
         {{30, 20, kRed}, {5, 5, kBlack}, {79, 59, kBlack}}},
        {"monitor 0 whole", true, 0, {0, 0, 0, 0}, 512, 768, {{120, 110, kRed}, {511, 210, kBlack}}},
        {"monitor 1 whole", true, 1, {0, 0, 0, 0}, 512, 768, {{630 - 512, 210, kGreen}, {120, 110, kBlack}}},
        {"area of monitor 1", true, 1, {80, 190, 40, 20}, 40, 20, {{20, 15, kGreen}, {2, 2, kBlack}}},
    };
    for (const CaptureCase& c : cases) {
        SCOPED_TRACE(c.what);
        DrivenBlock block("screen_capture", "system");
        ASSERT_TRUE(block.SetBool("use_dx", c.useMonitor));
        ASSERT_TRUE(block.SetInt("screen_device", c.monitor));
        ASSERT_TRUE(SetRect(block, c.area));
        ASSERT_TRUE(block.Start()) << (block.messages.empty() ? "" : block.messages[0]);
        ASSERT_TRUE(block.Execute());
        IImage& image = Output(block);
        EXPECT_EQ(image.GetWidth(), c.width);
        EXPECT_EQ(image.GetHeight(), c.height);
        EXPECT_EQ(image.GetColorModel(), COLOR_MODEL_BGRA);
        EXPECT_EQ(image.GetPixelModel(), PIXEL_MODEL_8U);
        EXPECT_TRUE(block.Renewed("output_video_stream"));
        for (const auto& probe : c.probes)
            EXPECT_TRUE(PixelIs(image, probe.x, probe.y, probe.colour));
        block.Finish();
    }
}

TEST(ScreenCapture, AnAreaReachingOutsideTheScreenLeavesTheOutputAsItWas)
{
    for (const bool useMonitor : {false, true}) {
        SCOPED_TRACE(useMonitor);
        DrivenBlock block("screen_capture", "system");
        ASSERT_TRUE(block.SetBool("use_dx", useMonitor));
        ASSERT_TRUE(SetRect(block, {1000, 700, 100, 100}));
        ASSERT_TRUE(block.Start());
        IImage& image = Output(block);
        const auto* bytes = static_cast<const std::uint8_t*>(image.GetBuffer());
        const std::vector<std::uint8_t> before(bytes, bytes + image.GetImageSize());
        ASSERT_TRUE(block.Execute());
        EXPECT_EQ(image.GetWidth(), 100);
        const std::vector<std::uint8_t> after(bytes, bytes + image.GetImageSize());
        EXPECT_EQ(after, before);
        EXPECT_TRUE(block.messages.empty());
        block.Finish();
    }
}

TEST(ScreenCapture, AMissingMonitorOrDisplayFailsInitWithTheDirectXText)
{
    {
        DrivenBlock block("screen_capture", "system");
        ASSERT_TRUE(block.SetBool("use_dx", true));
        ASSERT_TRUE(block.SetInt("screen_device", 7));
        EXPECT_FALSE(block.Start());
        ASSERT_FALSE(block.messages.empty());
        EXPECT_EQ(block.messages[0], "3: DirectX initialization failed.\n");
        block.Finish();
    }
    const std::string display = std::getenv("DISPLAY");
    ::unsetenv("DISPLAY");
    for (const bool useMonitor : {false, true}) {
        SCOPED_TRACE(useMonitor);
        DrivenBlock block("screen_capture", "system");
        ASSERT_TRUE(block.SetBool("use_dx", useMonitor));
        EXPECT_FALSE(block.Start());
        ASSERT_FALSE(block.messages.empty());
        EXPECT_EQ(block.messages[0], "3: DirectX initialization failed.\n");
        block.Finish();
    }
    ::setenv("DISPLAY", display.c_str(), 1);
}

TEST(ScreenCapture, TheFrameRateGivesThePeriodAndOneBelowZeroBecomesZeroWithTheEditorTold)
{
    struct Case {
        double fps;
        bool periodic;
        TIME period;
        double fpsAfter;
        int told;
    };
    const Case cases[] = {{0.0, false, 0, 0.0, 0},
                          {25.0, true, 400000, 25.0, 0},
                          {-3.0, false, 0, 0.0, 1},
                          {0.5, true, 20000000, 0.5, 0},
                          {30.0, true, 333333, 30.0, 0},
                          // Above a clock's rate: raised to its shortest period, told.
                          {5000.0, true, 10000, 1000.0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fps);
        DrivenBlock block("screen_capture", "system");
        ASSERT_TRUE(block.SetDouble("fps", c.fps));
        ParameterEvents events(block.Block());
        ASSERT_TRUE(block.Start());
        ITimeBasedActivationInfo* timing = block.Operations().GetSchedulingInfo()->GetTimeBasedActivationInfo();
        EXPECT_EQ(timing->IsPeriodic(), c.periodic);
        if (c.periodic) {
            EXPECT_EQ(timing->GetPeriod(), c.period);
        }
        EXPECT_EQ(events.Count("fps"), c.told);
        if (c.periodic) {
            EXPECT_EQ(dynamic_cast<IDouble*>(Pins(block.Block()).GetParameters()->GetItem("fps")->GetDatatype())
                          ->GetValue(),
                      c.fpsAfter);
        }
        block.Finish();
    }
    EXPECT_EQ(CScreenCapture::PeriodOf(1e300), std::nullopt) << "shorter than a tick";
    EXPECT_EQ(CScreenCapture::PeriodOf(1e-300), std::nullopt) << "beyond TIME";
}

// The step times at which the client saw the capture's output change while
// the console ran the patch of one capture block at that rate for two
// seconds (a 64 x 48 area of it).
std::vector<long long> WatchedCaptures(double fps)
{
    using namespace std::chrono_literals;
    const tqc::testing::TestFolder folder;
    const std::string patch = folder / "capture.qevx";
    {
        RunningPatch running;
        IBlock* capture = running.Add("system", "screen_capture", "capture");
        EXPECT_TRUE(SetDouble(capture, "fps", fps));
        // A small area, so that the period sets the pace and not the time a
        // capture of the whole screen takes on a loaded machine (in the
        // sanitizer build, more than the period).
        Held<IDatatype> area(Services().CreateDatatype("base", "roi2d_int"));
        dynamic_cast<IRoi2DInt&>(*area.get()).SetValue(0, 0, 64, 48);
        EXPECT_TRUE(dynamic_cast<IBlockOperations&>(*capture).SetParameterValue(
            Pins(capture).GetParameters()->GetItem("rect"), area.get()));
        running.Patch().SavePatch(patch.c_str(), "base", "qevx");
    }
    const std::uint16_t port = Qev::remote::testing::FreeTcpPort();
    tqc::testing::TestProcess console({QEV_CONSOLE, "--rcf-server", "--nowindow", "--server-port",
                                       std::to_string(port), "--server-path", folder.Path(),
                                       "--kernel=" + ConsoleKernelLibrary(), patch},
                                      folder / "console.out", folder / "console.err");
    const auto client = [&](std::vector<std::string> commands) {
        std::vector<std::string> arguments = {QEV_REMOTE_CLIENT, "--port", std::to_string(port), "--timeout", "20000"};
        arguments.insert(arguments.end(), commands.begin(), commands.end());
        tqc::testing::TestProcess run(arguments, folder / "client.out", folder / "client.err");
        run.Wait();
        return tqc::testing::ReadAll(folder / "client.out");
    };
    const auto limit = std::chrono::steady_clock::now() + 60s;
    while (client({"list"}).find("capture.qevx") == std::string::npos && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(100ms);
    const std::string out = client({"connect", "capture.qevx", "start", "watch", "capture", "output_video_stream", "2", "stop"});
    console.Signal(SIGTERM);
    EXPECT_EQ(console.Wait(), 0) << tqc::testing::ReadAll(folder / "console.err");
    EXPECT_NE(out.find("started\n"), std::string::npos) << out;
    std::vector<long long> times;
    const std::regex seen("capture\\.output_video_stream = .* at ([0-9]+) us");
    for (auto it = std::sregex_iterator(out.begin(), out.end(), seen); it != std::sregex_iterator(); ++it)
        times.push_back(std::stoll((*it)[1]));
    return times;
}

TEST(ScreenCapture, InARunningPatchTwentyFiveFramesASecondCaptureEvery400000TicksAndZeroOnceAtTheStart)
{
    const std::vector<long long> periodic = WatchedCaptures(25.0);
    ASSERT_GE(periodic.size(), 5u) << "two seconds at 25 frames a second";
    // The times are those of the passes, which a loaded machine delays now
    // and then: the middle gap is the period.
    std::vector<long long> gaps;
    for (std::size_t i = 1; i < periodic.size(); ++i)
        gaps.push_back(periodic[i] - periodic[i - 1]);
    std::sort(gaps.begin(), gaps.end());
    EXPECT_NEAR(static_cast<double>(gaps[gaps.size() / 2]), 40000.0, 2000.0) << "400000 ticks of 100 ns";
    // A watch is told an output's value made before it began: the capture
    // at the start, and no other.
    const std::vector<long long> once = WatchedCaptures(0.0);
    EXPECT_LE(once.size(), 1u) << "no capture after the one at the start";
    for (const long long time : once)
        EXPECT_LT(time, 40000) << "the capture at the start, within the first period of 25 frames a second";
}

TEST(ScreenCapture, ThePixelsOfOtherServerLayoutsBecomeBgra)
{
    // A 16-bit 5-6-5 pixel, bytes least significant first: pure red and a mid grey.
    const std::uint8_t rgb565[] = {0x00, 0xF8, 0xEF, 0x7B};
    std::uint8_t out[8] = {};
    directx::ConvertToBgra({16, 0xF800, 0x07E0, 0x001F, false}, rgb565, 4, 2, 1, out, 8);
    EXPECT_EQ(std::vector<int>(out, out + 4), (std::vector<int>{0, 0, 255, 255}));
    EXPECT_EQ(std::vector<int>(out + 4, out + 8), (std::vector<int>{123, 125, 123, 255}));
    // 32-bit BGRX gets alpha 255 whatever the padding byte holds.
    const std::uint8_t bgrx[] = {1, 2, 3, 0, 4, 5, 6, 77};
    directx::ConvertToBgra({}, bgrx, 8, 2, 1, out, 8);
    EXPECT_EQ(std::vector<int>(out, out + 8), (std::vector<int>{1, 2, 3, 255, 4, 5, 6, 255}));
}

}  // namespace screen_capture_test
