#pragma once
// External tools: programs of the Tools menu started with arguments and a
// working folder in which macros stand for the active patch's path, name and
// folder and for the kernel folder.
//
// A tool is started from an argument vector, never through a shell: its
// Arguments text is split into words first (white space separates, double
// quotes group and are dropped), then each macro is replaced by its plain
// value, so a quote or a "$" in a patch's path stays text. The working folder
// takes the plain values too.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "hosts/editor/core/editor_settings.h"

namespace qev::editor {

class CConsole;
class CGuiLock;
class CPatchDocument;
class CQevraGUIApp;

// "${patch_path}", "${patch_name}", "${patch_folder}", "${kernel_folder}", in this order.
inline constexpr std::array<const char*, 4> kToolMacros = {"${patch_path}", "${patch_name}", "${patch_folder}",
                                                           "${kernel_folder}"};

// The macros' plain values, in the table's order.
struct ToolMacroValues {
    std::array<std::string, 4> values;
};
// The folder keeps its final separator; a path without one is all name.
ToolMacroValues MakeToolMacroValues(const std::string& patchPath, const std::string& kernelFolder);

// True when the tool's arguments or working folder name the active patch.
bool ToolNeedsPatch(const ExternalTool& tool);

// The words of an argument text.
std::vector<std::string> SplitToolArguments(const std::string& text);
// Every occurrence of each macro replaced by its value, macros in table order.
std::string ExpandToolMacros(const std::string& text, const ToolMacroValues& values);

// What is started.
struct ToolLaunch {
    std::string program;
    std::vector<std::string> arguments;
    // Empty: the editor's current folder.
    std::string workingDirectory;
    // The command line as the error box shows it: the program in quotes, then
    // the arguments, each in quotes when it holds a blank or a quote.
    std::string CommandLineText() const;
};
ToolLaunch MakeToolLaunch(const ExternalTool& tool, const ToolMacroValues& values);

// Starts the tool's process; waits for it when asked.
class IToolLauncher {
 public:
    virtual ~IToolLauncher() = default;
    // False when the process did not start; `willWait`: WaitForEnd follows.
    virtual bool Start(const ToolLaunch& launch, bool willWait) = 0;
    // Waits without a limit for the process Start began.
    virtual void WaitForEnd() = 0;
};

// What a tool's run needs of the editor.
struct ExternalToolContext {
    // A patch view is active; its document's path is empty when it was never saved.
    bool hasActiveView = false;
    std::string activePath;
    std::string kernelFolder;
    // Saves the open documents that are modified, neither running nor empty.
    std::function<void()> saveAll;
    CGuiLock* lock = nullptr;
    CConsole* console = nullptr;
    IToolLauncher* launcher = nullptr;
};

// Runs a tool: saves first when asked and a view is active, refuses (30158)
// when a macro needs a saved active patch and there is none, starts it, waits
// under the GUI lock when asked (then advises a restart, 30050), reports a
// start that failed (30160). Gives whether the process started.
bool RunExternalTool(const ExternalTool& tool, const ExternalToolContext& context);

// The context of the application: its kernel folder, documents, lock and
// console; the active view's document (null when no view is active).
ExternalToolContext MakeExternalToolContext(CQevraGUIApp& app, const CPatchDocument* activeDocument,
                                            IToolLauncher& launcher);

}  // namespace qev::editor
