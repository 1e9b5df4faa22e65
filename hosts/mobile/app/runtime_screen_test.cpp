// The panel program's start-up, main window and shut-down on an X server of
// the test's own, with examples/demo.qevrad driving examples/demo.qevx on
// QevConsole in server mode over loopback. QEV_SCREENSHOT_DIR keeps the
// screens for a person to look at.
#include "hosts/mobile/testing/console_kernel_test_support.h"
#include "hosts/mobile/app/runtime_app.h"
#include "hosts/mobile/testing/runtime_screen_support.h"
#include "hosts/mobile/testing/test_support.h"
#include "common/files/test_process.h"
#include "kernel/remote/wire/testing/free_port.h"
#include "common/files/test_x_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <set>
#include <thread>
#include <vector>

// Last: the X headers define macros (None, Bool) the others use as names.
#include <X11/Xlib.h>

namespace Qev::mobile {
namespace {

using testing::ConsoleKernel;
using testing::deliverMessagesUntil;
using testing::keepScreen;
using testing::widgetOf;
using testing::writeDemoProject;

const char* const kDemo = "demo.qevx";

// The test's X server runs no window manager, so the window manager's
// protocol atoms do not exist and the toolkit would set its windows'
// protocols under atom 0 (a fatal X error). A client of the test's own makes
// them, as a window manager would, before the toolkit opens the display, and
// stays connected so that the server keeps them.
class WindowManagerAtoms final : public ::testing::Environment {
public:
    void SetUp() override
    {
        if (std::getenv("DISPLAY") == nullptr || (display_ = XOpenDisplay(nullptr)) == nullptr)
            return;
        for (const char* name : {"WM_PROTOCOLS", "WM_DELETE_WINDOW", "WM_TAKE_FOCUS", "WM_STATE", "WM_CHANGE_STATE"})
            XInternAtom(display_, name, False);
        XSync(display_, False);
    }
    void TearDown() override
    {
        if (display_ != nullptr)
            XCloseDisplay(display_);
    }

private:
    Display* display_ = nullptr;
};

[[maybe_unused]] auto* const windowManagerAtoms = ::testing::AddGlobalTestEnvironment(new WindowManagerAtoms);

TEST(RuntimeCommandLine, NamesTheProjectFile)
{
    const juce::File folder("/tmp/panel");
    struct Case {
        const char* commandLine;
        const char* file;  // nullptr: the chooser; "": an invalid path
    };
    const Case cases[] = {
        {"", nullptr},
        {"   \t ", nullptr},
        {"/data/demo.qevrad", "/data/demo.qevrad"},
        {"\"/data/my demo.qevrad\"", "/data/my demo.qevrad"},
        {"\"\"/data/a\"b.qevrad\"", "/data/a\"b.qevrad"},
        {"demo.qevrad", "/tmp/panel/demo.qevrad"},
        {"sub/demo.qevrad", "/tmp/panel/sub/demo.qevrad"},
        {"\"\"", ""},
    };
    for (const auto& c : cases) {
        const auto named = projectFromCommandLine(c.commandLine, folder);
        if (c.file == nullptr) {
            EXPECT_FALSE(named.has_value()) << c.commandLine;
            continue;
        }
        ASSERT_TRUE(named.has_value()) << c.commandLine;
        if (*c.file == 0) {
            EXPECT_TRUE(named->error.isNotEmpty()) << c.commandLine;
        } else {
            EXPECT_TRUE(named->error.isEmpty()) << c.commandLine;
            EXPECT_EQ(named->file.getFullPathName(), juce::String(c.file)) << c.commandLine;
        }
    }
}

TEST(RuntimeStartup, AProjectThatCannotBeOpenedIsWarnedOfAndOpensNoWindow)
{
    testing::TemporaryFolder folder;
    const auto noOutline = folder.folder().getChildFile("outline");
    ASSERT_TRUE(noOutline.createDirectory());
    {
        juce::String text = juce::File(QEV_EXAMPLES).getChildFile("demo.qevrad").loadFileAsString();
        text = text.replaceSection(text.indexOf("<PatchOutline"),
                                   text.indexOf("</PatchOutline>") + 15 - text.indexOf("<PatchOutline"), "");
        ASSERT_TRUE(noOutline.getChildFile("demo.qevrad").replaceWithText(text));
    }
    const auto broken = folder.folder().getChildFile("broken.qevrad");
    ASSERT_TRUE(broken.replaceWithText("<QevRADproject version=\"2\"><Properties"));
    struct Case {
        juce::File file;
        const char* message;
        const char* reason = "";
    };
    const Case cases[] = {
        {folder.folder().getChildFile("missing.qevrad"), "The specified file was not found: "},
        {folder.folder(), "The specified file was not found: "},
        {broken, "An error occurred loading the specified project: ", "\nthe file cannot be read as a project's XML"},
        {noOutline.getChildFile("demo.qevrad"), "The selected project has no patch outline imported: "},
    };
    for (const auto& c : cases) {
        testing::RecordingReporter reporter;
        testing::MemorySecretStore secrets;
        RuntimePanel panel(reporter, secrets);
        EXPECT_FALSE(panel.open(c.file));
        EXPECT_EQ(panel.getMainWindow(), nullptr);
        ASSERT_EQ(reporter.warnings.size(), 1u) << c.message;
        EXPECT_EQ(reporter.warnings[0],
                  (Warning{"QevVelmar Runtime", c.message + ("\"" + c.file.getFullPathName() + "\"") + c.reason,
                           "Abort"}));
        panel.close();
        EXPECT_FALSE(getSettingsFile(c.file).exists());
    }
}

// The peak resident memory of a running process in KiB (VmHWM), or -1.
long peakResidentKiB(pid_t pid)
{
    const juce::StringArray lines =
        juce::StringArray::fromLines(juce::File("/proc/" + juce::String(pid) + "/status").loadFileAsString());
    for (const auto& line : lines)
        if (line.startsWith("VmHWM:"))
            return line.fromFirstOccurrenceOf(":", false, false).trim().getLargeIntValue();
    return -1;
}

TEST(RuntimeStartup, TheProgramRefusesSizesBeyondTheirBoundsNamingTheItemWithoutASignal)
{
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr)
        GTEST_SKIP() << "no X display (the test runs under xvfb-run)";
    struct Case {
        const char* what;
        std::vector<std::pair<juce::String, juce::String>> edits;
        const char* named;
    };
    const juce::String graph = "type=\"3001\" tooltip_text=\"The offset's output against time\" rectangle=\"";
    const Case cases[] = {
        {"window 100000", {{"dialog_rect=\"0 0 720 520\"", "dialog_rect=\"0 0 100000 100000\""}},
         "Properties: dialog_rect \"0 0 100000 100000\" (its width 100000 is not within 1 and 2048)"},
        {"window 2^31 - 1", {{"dialog_rect=\"0 0 720 520\"", "dialog_rect=\"0 0 2147483647 2147483647\""}},
         "Properties: dialog_rect \"0 0 2147483647 2147483647\" (its width 2147483647"},
        {"graph rectangle 100000", {{graph + "10 10 340 200\"", graph + "10 10 100000 100000\""}},
         "sheet 2 \"Outputs\", item 1 (type 3001): rectangle \"10 10 100000 100000\" (its width 100000 is not within 0 "
         "and 720)"},
        {"ticks 2e9", {{"num_horz_ticks=\"10\"", "num_horz_ticks=\"2000000000\""}},
         "sheet 2 \"Outputs\", item 1 (type 3001): num_horz_ticks 2000000000 is not within 0 and 520"},
        {"ticks -5", {{"num_vert_ticks=\"10\"", "num_vert_ticks=\"-5\""}},
         "sheet 2 \"Outputs\", item 1 (type 3001): num_vert_ticks -5 is not within 0 and 720"},
        {"port 99999", {{"port=\"7834\"", "port=\"99999\""}},
         "ConnectionParams: port 99999 is not within 1 and 65535 (a TCP port)"},
        {"time-out -7", {{"connection_timeout=\"10\"", "connection_timeout=\"-7\""}},
         "Properties: connection_timeout -7 is not within 1 and 86400"},
    };
    qev_window_test::XScreen screen(display);
    ASSERT_TRUE(screen.IsOpen());
    ASSERT_EQ(screen.Width(), 1024);  // the bounds above are twice this screen's
    bool kept = false;
    for (const auto& c : cases) {
        testing::TemporaryFolder folder;
        const auto project = writeDemoProject(folder.folder(), c.edits);
        const std::string out = (folder / "out").getFullPathName().toStdString();
        const std::string err = (folder / "err").getFullPathName().toStdString();
        tqc::testing::TestProcess panel({QEV_MOBILE_RUNTIME, project.getFullPathName().toStdString()}, out, err);
        ASSERT_TRUE(panel.Started()) << c.what;
        // The warning is on the standard error and in its box on the screen
        // (the program's only window: the main window is never made).
        std::optional<qev_window_test::WindowOnScreen> box;
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < limit && !panel.HasEnded()) {
            // The box is the program's one window (the toolkit leaves it untitled).
            if (const auto windows = screen.Windows();
                juce::String(panel.Err()).contains("An error occurred") && windows.size() == 1) {
                box = windows.front();
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ASSERT_FALSE(panel.HasEnded()) << c.what << ": ended with " << panel.Wait() << "\n" << panel.Err();
        ASSERT_TRUE(box.has_value()) << c.what << "\n" << panel.Err();
        const juce::String said = juce::String::fromUTF8(panel.Err().c_str());
        EXPECT_TRUE(said.contains("An error occurred loading the specified project: \"" + project.getFullPathName()
                                  + "\"\n" + c.named))
            << c.what << ": " << said;
        const long peak = peakResidentKiB(panel.Pid());
        EXPECT_GT(peak, 0) << c.what;
        EXPECT_LT(peak, 200 * 1024) << c.what;
        std::printf("%s: refused, peak resident memory %ld KiB\n", c.what, peak);
        if (!kept) {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));  // painted
            EXPECT_TRUE(screen.Keep("runtime_project_refused.png"));
            kept = true;
        }
        // Return on the box ends the program as a user would: no signal, no
        // window. A key that a loaded server gives the box before its focus
        // is pressed again, as a user would press it again.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        auto pressAgain = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() < end && !panel.HasEnded()) {
            if (std::chrono::steady_clock::now() >= pressAgain) {
                screen.Focus(&*box);
                screen.Key("Return");
                pressAgain = std::chrono::steady_clock::now() + std::chrono::seconds(3);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ASSERT_TRUE(panel.HasEnded()) << c.what << ": the box did not close";
        EXPECT_EQ(panel.Wait(), 0) << c.what;
        EXPECT_FALSE(getSettingsFile(project).exists()) << c.what;
    }
}

// The program's own box for a connect the kernel refused, then its window.
TEST(RuntimeStartup, TheProgramShowsWhyItsConnectFailedInABox)
{
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr)
        GTEST_SKIP() << "no X display (the test runs under xvfb-run)";
    testing::TemporaryFolder folder;
    const juce::String port(remote::testing::FreeTcpPort());
    const auto project = writeDemoProject(folder.folder(), {{"port=\"7834\"", "port=\"" + port + "\""}});
    qev_window_test::XScreen screen(display);
    ASSERT_TRUE(screen.IsOpen());
    tqc::testing::TestProcess panel({QEV_MOBILE_RUNTIME, project.getFullPathName().toStdString()},
                                    (folder / "out").getFullPathName().toStdString(),
                                    (folder / "err").getFullPathName().toStdString());
    ASSERT_TRUE(panel.Started());
    const auto waitFor = [&](const std::function<bool()>& done) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < limit && !panel.HasEnded() && !done())
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return done();
    };
    // The box comes before the main window: the start-up connects first.
    std::optional<qev_window_test::WindowOnScreen> box;
    ASSERT_TRUE(waitFor([&] {
        const auto windows = screen.Windows();
        if (windows.size() == 1 && juce::String(panel.Err()).contains("Error connecting"))
            box = windows.front();
        return box.has_value();
    })) << panel.Err();
    const juce::String said = juce::String::fromUTF8(panel.Err().c_str());
    EXPECT_TRUE(said.contains("Error connecting to the remote patch \"demo.qevx\" at localhost:" + port
                              + ":\nCannot connect to localhost:" + port + ": Connection refused"))
        << said;
    EXPECT_EQ(said.indexOf("Error connecting"), said.lastIndexOf("Error connecting"));  // once
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(screen.Keep("runtime_connect_refused_box.png"));
    // Then the main window (the box gone), not connected; Return pressed
    // again while the box stays, as a user would press it again.
    auto pressAgain = std::chrono::steady_clock::now();
    ASSERT_TRUE(waitFor([&] {
        const auto windows = screen.Windows();
        const bool boxShown = std::any_of(windows.begin(), windows.end(),
                                          [&](const auto& window) { return window.id == box->id; });
        if (boxShown && std::chrono::steady_clock::now() >= pressAgain) {
            screen.Focus(&*box);
            screen.Key("Return");
            pressAgain = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        }
        return windows.size() == 1 && !boxShown;
    }));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(screen.Keep("runtime_connect_refused_window.png"));
    EXPECT_FALSE(panel.HasEnded());
    panel.Signal(SIGTERM);
    panel.Wait();
}

// Asks the window to close, as a window manager does for its close button.
void askToClose(const char* displayName, unsigned long window)
{
    Display* display = XOpenDisplay(displayName);
    if (display == nullptr)
        return;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
    XCloseDisplay(display);
}

// The program's text log, its rows (the header line left out).
std::vector<std::string> logRows(const juce::File& file)
{
    juce::StringArray lines;
    lines.addLines(file.loadFileAsString());
    lines.removeEmptyStrings();
    std::vector<std::string> rows;
    for (int i = 1; i < lines.size(); ++i)
        rows.push_back(lines[i].toStdString());
    return rows;
}

// The program logs the demo's outputs to its text file while the patch runs:
// the rows hold the first pass (the scale's 10 of 2.5 x 4) and, however the
// program ends (its window closed, a stop signal), the last change before it
// ends (28 of 7 x 4, set by another client), written as the program goes.
TEST(RuntimeOnScreen, TheProgramsTextLogHoldsTheFirstPassAndTheLastRowAfterACloseOrAStopSignal)
{
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr)
        GTEST_SKIP() << "no X display (the test runs under xvfb-run)";
    for (const bool closed : {true, false}) {
        SCOPED_TRACE(closed ? "closed" : "stop signal");
        ConsoleKernel kernel;
        ASSERT_TRUE(kernel.WaitListening("127.0.0.1")) << kernel.Log();
        testing::TemporaryFolder folder;
        const juce::File log = folder.folder().getChildFile("demo log.txt");
        const auto project = writeDemoProject(
            folder.folder(), {{"port=\"7834\"", "port=\"" + juce::String(kernel.port) + "\""},
                              {"file_logging_enabled=\"0\" log_filename=\"demo_log.txt\"",
                               "file_logging_enabled=\"1\" log_filename=\"" + log.getFullPathName() + "\""}});
        qev_window_test::XScreen screen(display);
        ASSERT_TRUE(screen.IsOpen());
        tqc::testing::TestProcess panel({QEV_MOBILE_RUNTIME, project.getFullPathName().toStdString()},
                                        (folder / "out").getFullPathName().toStdString(),
                                        (folder / "err").getFullPathName().toStdString());
        ASSERT_TRUE(panel.Started());
        const auto waitFor = [&](const std::function<bool()>& done) {
            const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (std::chrono::steady_clock::now() < limit && !panel.HasEnded() && !done())
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            return done();
        };
        // Running (its window shown, the patch it started giving 2.5 x 4).
        remote::ClientConnection other("127.0.0.1", kernel.port, {}, 20000);
        remote::KernelServicesClient services(other);
        std::optional<remote::PatchControlChannelClient> channel;
        const auto scaleIs = [&](double value) {
            try {
                return boost::get<double>(channel->GetBlockOutputValue("scale", "output")) == value;
            } catch (const std::exception&) {
                return false;
            }
        };
        ASSERT_TRUE(waitFor([&] {
            if (screen.Windows().size() != 1 || !log.existsAsFile())
                return false;
            const std::set<std::uint64_t> open = services.GetOpenPatches();
            if (open.size() != 1)
                return false;
            if (!channel)
                channel.emplace(other, services.ConnectPatch("", *open.begin()));
            return !channel->IsStopped() && scaleIs(10.0);
        })) << panel.Err();
        std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the panel hears its first pass
        // Another client sets the generator: 7 x 4 is the last value.
        channel->set_block_parameter_value("generator", "value", 7.0);
        ASSERT_TRUE(waitFor([&] { return scaleIs(28.0); }));
        std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the panel hears it
        EXPECT_TRUE(screen.Keep(closed ? "runtime_logging_before_close.png" : "runtime_logging_before_sigterm.png"));
        if (closed)
            askToClose(display, screen.Windows().front().id);
        else
            panel.Signal(SIGTERM);
        const auto endedAt = std::chrono::steady_clock::now();
        while (!panel.HasEnded() && std::chrono::steady_clock::now() - endedAt < std::chrono::seconds(20))
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ASSERT_TRUE(panel.HasEnded());
        EXPECT_EQ(panel.Wait(), 0) << panel.Err();
        const auto rows = logRows(log);
        ASSERT_GE(rows.size(), 2u) << log.loadFileAsString();
        // The columns after the time: the demo's outputs, the scale's among them.
        const auto fields = [](const std::string& row) {
            juce::StringArray parts;
            parts.addTokens(juce::String(row), ";", "");
            parts.trim();
            return parts;
        };
        EXPECT_TRUE(fields(rows.front()).contains("10")) << rows.front() << "\n" << log.loadFileAsString();
        EXPECT_TRUE(fields(rows.back()).contains("28")) << rows.back() << "\n" << log.loadFileAsString();
        std::printf("%s: %zu rows, the first \"%s\", the last \"%s\"\n", closed ? "closed" : "stop signal",
                    rows.size(), rows.front().c_str(), rows.back().c_str());
    }
}

TEST(RuntimeStartup, SheetsOnTheLoopbackAddressGetTheLocalhostManager)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "no X display (the test runs under xvfb-run)";
    testing::TemporaryFolder folder;
    const auto file = writeDemoProject(
        folder.folder(), {{"autoconnect=\"1\"", "autoconnect=\"0\""},
                        {"<ConnectionParams host=\"localhost\"", "<ConnectionParams host=\"127.0.0.1\""}});
    testing::RecordingReporter reporter;
    testing::MemorySecretStore secrets;
    RuntimePanel panel(reporter, secrets);
    ASSERT_TRUE(panel.open(file));
    // The project's own connection keeps its key; the sheets take its host
    // and turn it into localhost. Nothing is connected with autoconnect off.
    std::vector<juce::String> keys;
    for (const auto& [key, manager] : panel.getKernelManagers()) {
        keys.push_back(key);
        EXPECT_EQ(manager->getPatchState(kDemo), kNotConnected);
    }
    EXPECT_EQ(keys, (std::vector<juce::String>{"127.0.0.1:7834", "localhost:7834"}));
    EXPECT_EQ(panel.getMainWindow()->getTabs().getNumTabs(), 0);
    EXPECT_EQ(panel.getMainWindow()->getName(), "Qevra demo panel");
    EXPECT_TRUE(reporter.warnings.empty());
}

TEST(RuntimeOnScreen, TheDemoProjectConnectsRunsAndStopsThroughItsWindow)
{
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr)
        GTEST_SKIP() << "no X display (the test runs under xvfb-run)";
    ConsoleKernel kernel;
    ASSERT_TRUE(kernel.WaitListening("127.0.0.1")) << kernel.Log();
    testing::TemporaryFolder folder;
    const juce::String port(kernel.port);
    const auto file = writeDemoProject(folder.folder(), {{"port=\"7834\"", "port=\"" + port + "\""}});
    testing::RecordingReporter reporter;
    testing::MemorySecretStore secrets;
    auto panel = std::make_unique<RuntimePanel>(reporter, secrets);
    ASSERT_TRUE(panel->open(file));
    ASSERT_EQ(panel->getKernelManagers().size(), 1u);
    QevKernelManager& manager = *panel->getKernelManagers().begin()->second;
    MainWindow& window = *panel->getMainWindow();
    Project& project = *panel->getProject();

    // Autoconnect and autostart: both sheets are shown on the running patch.
    EXPECT_EQ(manager.getPatchState(kDemo), kRunning);
    ASSERT_EQ(window.getTabs().getNumTabs(), 2);
    EXPECT_EQ(window.getTabs().getTabNames(), juce::StringArray({"Controls", "Outputs"}));
    const juce::String running = "Qevra demo panel [localhost:" + port + "] <RUNNING> [localhost:" + port + "] <RUNNING>";
    EXPECT_TRUE(deliverMessagesUntil([&] { return window.getName() == running; }, 5000)) << window.getName();
    EXPECT_TRUE(window.isOnDesktop());

    Sheet& controls = *project.sheets[0];
    auto* slider = widgetOf<juce::Slider>(*window.handlerOf(controls), ItemType::kSliderControl);
    auto* product = widgetOf<juce::TextEditor>(*window.handlerOf(controls), ItemType::kTextOutput);
    ASSERT_NE(slider, nullptr);
    ASSERT_NE(product, nullptr);
    deliverMessagesUntil([] { return false; }, 500);
    slider->setValue(3.0, juce::sendNotificationSync);
    EXPECT_TRUE(deliverMessagesUntil([&] { return product->getText() == "12"; }, 20000))
        << product->getText() << "\n" << window.getLocalMessages().joinIntoString("\n");
    deliverMessagesUntil([] { return false; }, 300);  // painted
    keepScreen(display, "runtime_running.png");

    // A sheet hidden while running stops and disconnects its patch; shown
    // again, it connects and starts it once more through one channel.
    window.hideSheet(controls);
    EXPECT_EQ(window.getTabs().getNumTabs(), 1);
    EXPECT_EQ(window.handlerOf(controls), nullptr);
    EXPECT_EQ(manager.getPatchState(kDemo), kNotConnected);
    EXPECT_TRUE(deliverMessagesUntil([&] { return window.getName() == "Qevra demo panel"; }, 5000))
        << window.getName();
    window.showSheet(controls);
    window.showSheet(controls);
    EXPECT_EQ(window.getTabs().getNumTabs(), 2);
    EXPECT_EQ(window.getTabs().getCurrentTabName(), "Controls");
    EXPECT_EQ(manager.getPatchState(kDemo), kRunning);
    slider = widgetOf<juce::Slider>(*window.handlerOf(controls), ItemType::kSliderControl);
    product = widgetOf<juce::TextEditor>(*window.handlerOf(controls), ItemType::kTextOutput);
    deliverMessagesUntil([] { return false; }, 500);
    slider->setValue(4.0, juce::sendNotificationSync);
    EXPECT_TRUE(deliverMessagesUntil([&] { return product->getText() == "16"; }, 20000)) << product->getText();
    EXPECT_TRUE(deliverMessagesUntil([&] { return window.getName() == running; }, 5000)) << window.getName();

    // Stop, then disconnect.
    manager.stopPatch(kDemo);
    EXPECT_EQ(manager.getPatchState(kDemo), kConnectedStopped);
    manager.disconnectPatch(kDemo);
    EXPECT_EQ(manager.getPatchState(kDemo), kNotConnected);
    EXPECT_TRUE(deliverMessagesUntil([&] { return window.getName() == "Qevra demo panel"; }, 5000))
        << window.getName();
    deliverMessagesUntil([] { return false; }, 300);
    keepScreen(display, "runtime_disconnected.png");
    EXPECT_TRUE(reporter.warnings.empty()) << reporter.warnings[0].message;

    // The window's position is kept (save_dialog_pos), so the settings file
    // is written at shut-down with it.
    const int x = window.getX();
    panel->close();
    const auto settings = juce::parseXML(getSettingsFile(file));
    ASSERT_NE(settings, nullptr);
    ASSERT_NE(settings->getChildByName("DialogPos"), nullptr);
    EXPECT_EQ(settings->getChildByName("DialogPos")->getIntAttribute("x"), x);
    EXPECT_EQ(settings->getChildByName("ConnectionParams")->getStringAttribute("port"), port);
}

}  // namespace
}  // namespace Qev::mobile
