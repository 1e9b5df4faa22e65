#pragma once
// QevraGUI opening a patch on an X server of its own (Xvfb), over the kernel
// folder and settings stores of a PluginScanRuns: whether its window came up
// and the program stayed up a while after, with a picture of the screen in
// the runs' folder (and kept for a person to look at, see x_screen.h). Needs
// QEV_QEVRAGUI and XVFB_PROGRAM, and hosts/window_qt/testing/x_screen.cpp.
#include <chrono>
#include <string>
#include <thread>

#include "common/files/test_process.h"
#include "common/files/test_x_server.h"
#include "hosts/window_qt/testing/x_screen.h"
#include "sdk/testing/plugin_scan_runs.h"

namespace Qev::testing {

struct EditorRun {
    bool shown = false;     // a window of the program came up
    bool stayedUp = false;  // and the program had not ended `seconds` later
    int status = -1;        // how it ended, when it did
    std::string err;
};

inline EditorRun OpenInEditor(const PluginScanRuns& runs, const std::string& patch, const std::string& picture,
                              double seconds = 3.0)
{
    EditorRun run;
    const tqc::testing::TestXServer server(XVFB_PROGRAM, runs.Root());
    if (server.Name().empty())
        return run;
    std::vector<std::string> environment = runs.Environment();
    environment.insert(environment.end(), {"DISPLAY=" + server.Name(), "QT_QPA_PLATFORM=xcb", "LIBGL_ALWAYS_SOFTWARE=1",
                                           "DBUS_SESSION_BUS_ADDRESS=disabled:",
                                           "XDG_RUNTIME_DIR=" + runs / "editor-runtime"});
    std::filesystem::create_directories(runs / "editor-runtime");
    std::filesystem::permissions(runs / "editor-runtime", std::filesystem::perms::owner_all);
    tqc::testing::TestProcess editor({QEV_QEVRAGUI, "--kernel", ConsoleKernelLibrary(), patch}, runs / "editor.out",
                                     runs / "editor.err", environment);
    if (!editor.Started())
        return run;
    const qev_window_test::XScreen screen(server.Name());
    // A loaded machine takes its time to start the program and the kernel.
    constexpr std::chrono::seconds kShowWait{90};
    const auto showUntil = std::chrono::steady_clock::now() + kShowWait;
    while (!editor.HasEnded() && screen.Windows().empty() && std::chrono::steady_clock::now() < showUntil)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    run.shown = !editor.HasEnded() && !screen.Windows().empty();
    if (run.shown) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!editor.HasEnded() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        run.stayedUp = !editor.HasEnded();
        screen.SavePng(runs / picture);
        screen.Keep(picture);
    }
    if (editor.HasEnded())
        run.status = editor.Wait();
    editor.Signal(SIGKILL);
    editor.Wait();
    run.err = editor.Err();
    return run;
}

}  // namespace Qev::testing
