#include "hosts/editor/tools/external_tools.h"

#include <string_view>

#include "hosts/editor/app/qevra_gui_app.h"
#include "hosts/editor/core/console.h"
#include "hosts/editor/core/gui_lock.h"

namespace qev::editor {

namespace {

constexpr unsigned IDS_TOOL_NEEDS_PATCH = 30158;
constexpr unsigned IDS_TOOL_START_FAILED = 30160;
constexpr unsigned IDS_RESTART_ADVISED = 30050;

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool Contains(const CTQString& text, const char* macro)
{
    return std::string(text.GetString()).find(macro) != std::string::npos;
}

}  // namespace

ToolMacroValues MakeToolMacroValues(const std::string& patchPath, const std::string& kernelFolder)
{
    const std::size_t separator = patchPath.find_last_of("\\/");
    const std::string folder = separator == std::string::npos ? std::string() : patchPath.substr(0, separator + 1);
    const std::string name = separator == std::string::npos ? patchPath : patchPath.substr(separator + 1);
    return ToolMacroValues{{patchPath, name, folder, kernelFolder}};
}

bool ToolNeedsPatch(const ExternalTool& tool)
{
    for (std::size_t i = 0; i < 3; ++i)
        if (Contains(tool.arguments, kToolMacros[i]) || Contains(tool.workingDirectory, kToolMacros[i]))
            return true;
    return false;
}

std::vector<std::string> SplitToolArguments(const std::string& text)
{
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    bool quoted = false;
    for (const char c : text) {
        if (c == '"') {
            quoted = !quoted;
            inWord = true;
        } else if (IsBlank(c) && !quoted) {
            if (inWord)
                words.push_back(std::move(word));
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord)
        words.push_back(std::move(word));
    return words;
}

std::string ExpandToolMacros(const std::string& text, const ToolMacroValues& values)
{
    // One pass: a value is never searched for macros, so a path that holds a
    // macro's text stays as it is.
    std::string expanded;
    std::size_t at = 0;
    while (at < text.size()) {
        bool replaced = false;
        for (std::size_t i = 0; i < kToolMacros.size() && !replaced; ++i) {
            const std::string_view macro = kToolMacros[i];
            if (text.compare(at, macro.size(), macro) == 0) {
                expanded += values.values[i];
                at += macro.size();
                replaced = true;
            }
        }
        if (!replaced)
            expanded += text[at++];
    }
    return expanded;
}

std::string ToolLaunch::CommandLineText() const
{
    std::string text = "\"" + program + "\"";
    for (const std::string& argument : arguments) {
        const bool quote = argument.empty() || argument.find_first_of(" \t\"") != std::string::npos;
        text += quote ? " \"" + argument + "\"" : " " + argument;
    }
    return text;
}

ToolLaunch MakeToolLaunch(const ExternalTool& tool, const ToolMacroValues& values)
{
    ToolLaunch launch;
    launch.program = tool.command.GetString();
    for (const std::string& word : SplitToolArguments(tool.arguments.GetString()))
        launch.arguments.push_back(ExpandToolMacros(word, values));
    launch.workingDirectory = ExpandToolMacros(tool.workingDirectory.GetString(), values);
    return launch;
}

bool RunExternalTool(const ExternalTool& tool, const ExternalToolContext& context)
{
    std::string path;
    if (context.hasActiveView) {
        if (tool.autoSave && context.saveAll)
            context.saveAll();
        path = context.activePath;
    }
    if (path.empty() && ToolNeedsPatch(tool)) {
        if (context.console)
            context.console->ErrorBox(IDS_TOOL_NEEDS_PATCH);
        return false;
    }
    const ToolLaunch launch = MakeToolLaunch(tool, MakeToolMacroValues(path, context.kernelFolder));
    if (!context.launcher || !context.launcher->Start(launch, tool.waitTermination)) {
        if (context.console)
            context.console->ErrorBox(IDS_TOOL_START_FAILED, launch.CommandLineText().c_str());
        return false;
    }
    if (tool.waitTermination) {
        if (context.lock) {
            CAutoLockGUI lock(*context.lock);
            context.launcher->WaitForEnd();
        } else {
            context.launcher->WaitForEnd();
        }
        if (tool.warnRestart && context.console)
            context.console->WarningBox(IDS_RESTART_ADVISED);
    }
    return true;
}

ExternalToolContext MakeExternalToolContext(CQevraGUIApp& app, const CPatchDocument* activeDocument,
                                            IToolLauncher& launcher)
{
    ExternalToolContext context;
    context.hasActiveView = activeDocument != nullptr;
    if (activeDocument)
        context.activePath = activeDocument->GetPathName();
    if (app.GetKernel() && app.GetKernel()->GetKernel())
        context.kernelFolder = app.GetKernel()->GetKernel()->GetKernelFolder();
    context.saveAll = [&app] {
        if (app.GetDocuments())
            app.GetDocuments()->SaveAllDocuments();
    };
    context.lock = app.GetLock();
    context.console = &app.GetConsole();
    context.launcher = &launcher;
    return context;
}

}  // namespace qev::editor
