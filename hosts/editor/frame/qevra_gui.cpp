// QevraGUI: the patch editor. The application object runs start-up and
// shut-down around the kernel; the program gives it the Qt platform and the
// main window's factory. Files named on the command line open at start; with
// the flag dde they go to an editor already running, when there is one.
#include <QApplication>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "common/files/module_resources.h"
#include "common/files/xml_settings.h"
#include "common/system/host_signals.h"
#include "hosts/editor/app/command_line.h"
#include "hosts/editor/app/shell_hand_over.h"
#include "hosts/editor/core/editor_strings.h"
#include "hosts/editor/frame/editor_main_frame.h"
#include "hosts/editor/frame/tq_menu.h"
#include "hosts/editor/widgets/draw_view_widget.h"
#include "hosts/qt_support/pooled_threads.h"
#ifdef QEV_DISPLAY_PROBE
#include "hosts/window_qt/x_display_probe.h"
#endif

namespace qev::editor {
namespace {

namespace fs = std::filesystem;

constexpr const char* kWindowBackend = "QevWindowQt.so";

// The program's version record (the About box shows its product version).
const tqc::VersionTranslation kProgramVersions[] = {{0x0409, 0x04B0, QEV_PRODUCT_VERSION}};
const tqc::ModuleResourceTable kProgramResources = {nullptr, 0, kProgramVersions, 1};

int Main(int argc, char** argv)
{
    // A write to a peer that has gone (the X display, a socket a block's
    // library writes to) or past the file-size limit fails for its writer,
    // where the signal would end the editor at once, its patches neither
    // stopped nor saved.
    tqc::IgnoreSignalsOfRefusedWrites();
    // The program's own options; the rest is the shell's command line.
    std::optional<std::string> kernelLibrary;
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--kernel" && i + 1 < argc) {
            kernelLibrary = argv[++i];
        } else if (argument == "--help") {
            std::cout << "Usage: QevraGUI [--kernel <library>] [-dde] [-AutoStart] [-AutoClose] [-CloseOnFail] "
                         "[patch.qevx | pattern ...]\n";
            return 0;
        } else {
            arguments.push_back(argument);
        }
    }
    ShellCommand shell = ParseCommandLine(arguments, fs::current_path().string());
    // A start with dde whose files an editor already running takes ends here.
    const std::string socket = HandOverSocketPath();
    if (shell.dde)
        if (const std::optional<int> handedOver = HandOverToRunningEditor(shell, socket, std::cerr)) {
            // The editor running takes the files; what it cannot open is said here.
            RegisterEditorStrings(nullptr);
            for (const RefusedPath& refused : shell.refused)
                std::cerr << "QevraGUI: could not open " << refused.path << ": " << RefusedPathReason(refused.kind)
                          << "\n";
            return *handedOver;
        }

#ifdef QEV_DISPLAY_PROBE
    std::string noDisplay;
    if (!tqc::windows::qt::DisplayAvailable(noDisplay)) {
        std::cerr << "QevraGUI: cannot open the display: " << noDisplay << "\n";
        return 1;
    }
#endif
    QApplication application(argc, argv);
    QApplication::setStyle(new CTQMenuStyle);
    // Texts on the canvas measure as its windows draw them, from the first patch opened on.
    InstallCanvasTextMeasurer();
    CQtAppPlatform platform;
    if (!kernelLibrary)
        kernelLibrary = (fs::path(platform.ProgramFolder()) / "QevKernel4.so").string();
    tqc::XmlInitialize();
    RegisterEditorStrings(nullptr);
    tqc::RegisterModuleResources(nullptr, &kProgramResources);
    std::string reason;
    if (!platform.LoadWindowBackend(kWindowBackend, &reason))
        std::cerr << "QevraGUI: the patches' display windows are not available: " << reason << "\n";
    int result = 1;
    {
        CEditorFrameFactory frames;
        CQevraGUIApp app(platform, frames);
        app.SetKernelLibraryPath(*kernelLibrary);
        CShellRequestServer server;
        TakeShellStart(app, server, std::move(shell), socket);
        const bool started = app.InitInstance();
        if (started)
            QApplication::exec();
        server.Stop();
        result = app.ExitInstance();
        // A start that ends at once (CloseOnFail, no kernel) is a failure, and
        // the files it could not open are said where the caller sees them.
        if (!started) {
            for (const std::string& file : app.GetFailedFiles())
                std::cerr << "QevraGUI: could not open " << file << "\n";
            result = 1;
        }
    }
    tqc::qt::EndPooledThreads();
    tqc::XmlTerminate();
    return result;
}

}  // namespace
}  // namespace qev::editor

int main(int argc, char** argv)
{
    return qev::editor::Main(argc, argv);
}
