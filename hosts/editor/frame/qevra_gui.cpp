// QevraGUI: the patch editor. The application object runs start-up and
// shut-down around the kernel; the program gives it the Qt platform and the
// main window's factory. Files named on the command line open at start.
#include <QApplication>
#include <filesystem>
#include <iostream>

#include "common/files/xml_settings.h"
#include "hosts/editor/core/editor_strings.h"
#include "hosts/editor/frame/editor_main_frame.h"
#include "hosts/editor/frame/tq_menu.h"

namespace qev::editor {
namespace {

namespace fs = std::filesystem;

constexpr const char* kWindowBackend = "QevWindowQt.so";

int Main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setStyle(new CTQMenuStyle);
    CQtAppPlatform platform;
    ShellCommand shell;
    std::string kernelLibrary = (fs::path(platform.ProgramFolder()) / "QevKernel4.so").string();
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--kernel" && i + 1 < argc) {
            kernelLibrary = argv[++i];
        } else if (argument == "--help") {
            std::cout << "Usage: QevraGUI [--kernel <library>] [patch.qevx ...]\n";
            return 0;
        } else {
            shell.files.push_back(fs::absolute(argument).lexically_normal().string());
        }
    }
    tqc::XmlInitialize();
    RegisterEditorStrings(nullptr);
    std::string reason;
    if (!platform.LoadWindowBackend(kWindowBackend, &reason))
        std::cerr << "QevraGUI: the patches' display windows are not available: " << reason << "\n";
    int result = 1;
    {
        CEditorFrameFactory frames;
        CQevraGUIApp app(platform, frames);
        app.SetKernelLibraryPath(kernelLibrary);
        app.SetShellCommand(shell);
        if (app.InitInstance())
            QApplication::exec();
        result = app.ExitInstance();
    }
    tqc::XmlTerminate();
    return result;
}

}  // namespace
}  // namespace qev::editor

int main(int argc, char** argv)
{
    return qev::editor::Main(argc, argv);
}
