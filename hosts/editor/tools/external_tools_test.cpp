// External tools and their dialog's model, without the toolkit: the macros,
// the argument vector, the run's refusals, waits and reports, and what each
// control of the dialog does to the working list.
#include "hosts/editor/tools/external_tools.h"

#include <gtest/gtest.h>

#include "hosts/editor/core/console.h"
#include "hosts/editor/core/editor_strings.h"
#include "hosts/editor/core/gui_lock.h"
#include "hosts/editor/tools/external_tools_model.h"

namespace qev::editor {
namespace {

ExternalTool Tool(const char* command, const char* arguments, const char* folder = "")
{
    ExternalTool tool;
    tool.title = "Tool";
    tool.command = command;
    tool.arguments = arguments;
    tool.workingDirectory = folder;
    return tool;
}

struct Boxes final : IMessagePresenter {
    int ShowMessageBox(const std::string& text, const std::string& title, unsigned type) override
    {
        shown.push_back(title + "|" + text);
        return IDOK;
    }
    std::vector<std::string> shown;
};

struct Launcher final : IToolLauncher {
    bool Start(const ToolLaunch& launch, bool) override
    {
        started.push_back(launch);
        return starts;
    }
    void WaitForEnd() override { waitedLocked.push_back(lock && lock->IsLocked()); }
    bool starts = true;
    CGuiLock* lock = nullptr;
    std::vector<ToolLaunch> started;
    std::vector<bool> waitedLocked;
};

struct QuietLockHost final : IGuiLockHost {
    void BeginLock() override {}
    void EndLock() override {}
    void ShowWaitDialog() override {}
    void HideWaitDialog() override {}
};

class ExternalToolsTest : public ::testing::Test {
 protected:
    ExternalToolsTest() : lock(host, [] { return 0u; })
    {
        RegisterEditorStrings(nullptr);
        launcher.lock = &lock;
        context.kernelFolder = "/k/";
        context.saveAll = [this] { ++saves; };
        context.lock = &lock;
        context.console = &console;
        context.launcher = &launcher;
    }
    void ActivePatch(const char* path)
    {
        context.hasActiveView = true;
        context.activePath = path;
    }

    Boxes boxes;
    CConsole console{nullptr, nullptr, &boxes};
    QuietLockHost host;
    CGuiLock lock;
    Launcher launcher;
    ExternalToolContext context;
    int saves = 0;
};

TEST(ToolMacros, TheValuesAreThePathItsNameItsFolderWithTheSeparatorAndTheKernelFolder)
{
    struct Case {
        const char* path;
        std::array<std::string, 4> values;
    };
    for (const Case& c : std::vector<Case>{
             {"/p/a.qevx", {"/p/a.qevx", "a.qevx", "/p/", "/k/"}},
             {"a.qevx", {"a.qevx", "a.qevx", "", "/k/"}},
             {"/a b/q\"$x/p.qevx", {"/a b/q\"$x/p.qevx", "p.qevx", "/a b/q\"$x/", "/k/"}},
             {"", {"", "", "", "/k/"}},
         })
        EXPECT_EQ(MakeToolMacroValues(c.path, "/k/").values, c.values) << c.path;
}

TEST(ToolMacros, ArgumentsAreSplitIntoWordsBeforeTheMacrosGetTheirPlainValues)
{
    struct Case {
        const char* arguments;
        std::vector<std::string> words;
    };
    const ToolMacroValues values = MakeToolMacroValues("/a b/q\"$HOME/${kernel_folder}.qevx", "/k/");
    for (const Case& c : std::vector<Case>{
             {"-i ${patch_name} -d ${patch_folder}", {"-i", "${kernel_folder}.qevx", "-d", "/a b/q\"$HOME/"}},
             {"\"${patch_path}\"", {"/a b/q\"$HOME/${kernel_folder}.qevx"}},
             {"  --in=${patch_path}\t", {"--in=/a b/q\"$HOME/${kernel_folder}.qevx"}},
             {"\"two words\" \"\" x\"y z\"", {"two words", "", "xy z"}},
             {"${kernel_folder}${kernel_folder} ${PATCH_PATH}", {"/k//k/", "${PATCH_PATH}"}},
             {"", {}},
         }) {
        std::vector<std::string> expanded;
        for (const std::string& word : SplitToolArguments(c.arguments))
            expanded.push_back(ExpandToolMacros(word, values));
        EXPECT_EQ(expanded, c.words) << c.arguments;
    }
}

// The runs of the tool's table of cases, on this system's paths.
TEST_F(ExternalToolsTest, TheRunsOfTheTable)
{
    // An unsaved active patch and the path macro: 30158, nothing started.
    ActivePatch("");
    EXPECT_FALSE(RunExternalTool(Tool("/t/tool", "${patch_path}"), context));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0], "Qevra Error|The selected external tool depends on the active patch and currently "
                              "there isn't one, or it's not saved.");
    // In the working folder as well.
    EXPECT_FALSE(RunExternalTool(Tool("/t/tool", "", "${patch_folder}"), context));
    EXPECT_TRUE(launcher.started.empty());

    // The kernel folder needs no patch.
    context.hasActiveView = false;
    EXPECT_TRUE(RunExternalTool(Tool("/t/tool", "${kernel_folder}"), context));
    ASSERT_EQ(launcher.started.size(), 1u);
    EXPECT_EQ(launcher.started[0].arguments, std::vector<std::string>{"/k/"});
    EXPECT_EQ(launcher.started[0].workingDirectory, "");

    // The name and the folder, the folder with its separator; the working folder plain.
    ActivePatch("/p/a.qevx");
    EXPECT_TRUE(RunExternalTool(Tool("/t/tool", "-i ${patch_name} -d ${patch_folder}", "${patch_folder}"), context));
    EXPECT_EQ(launcher.started[1].program, "/t/tool");
    EXPECT_EQ(launcher.started[1].arguments, (std::vector<std::string>{"-i", "a.qevx", "-d", "/p/"}));
    EXPECT_EQ(launcher.started[1].workingDirectory, "/p/");

    // AutoSave with no active view saves nothing; with one it saves.
    ExternalTool saving = Tool("/t/tool", "");
    saving.autoSave = true;
    context.hasActiveView = false;
    RunExternalTool(saving, context);
    EXPECT_EQ(saves, 0);
    ActivePatch("/p/a.qevx");
    RunExternalTool(saving, context);
    EXPECT_EQ(saves, 1);

    // A command that does not start: 30160 with the quoted command and the arguments.
    boxes.shown.clear();
    launcher.starts = false;
    EXPECT_FALSE(RunExternalTool(Tool("/no/such tool", "-x ${patch_folder}"), context));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0], "Qevra Error|Error executing the following command line:\n\"/no/such tool\" -x /p/");
    EXPECT_TRUE(launcher.waitedLocked.empty());
}

TEST_F(ExternalToolsTest, AWaitIsUnderTheLockAndTheRestartWarningComesAfterIt)
{
    struct Case {
        bool wait, warn;
        std::vector<bool> waits;
        std::size_t boxes;
    };
    for (const Case& c : std::vector<Case>{{false, false, {}, 0}, {true, false, {true}, 0}, {true, true, {true}, 1}}) {
        launcher.waitedLocked.clear();
        boxes.shown.clear();
        ExternalTool tool = Tool("/t/tool", "");
        tool.waitTermination = c.wait;
        tool.warnRestart = c.warn;
        EXPECT_TRUE(RunExternalTool(tool, context));
        EXPECT_EQ(launcher.waitedLocked, c.waits);
        EXPECT_FALSE(lock.IsLocked());
        ASSERT_EQ(boxes.shown.size(), c.boxes);
        if (c.boxes) {
            EXPECT_EQ(boxes.shown[0],
                      "Qevra Warning|To apply all the modified settings, the program must be restarted.");
        }
    }
}

std::vector<ExternalTool> ThreeTools()
{
    std::vector<ExternalTool> tools(3, Tool("/t/tool", ""));
    tools[0].title = "one";
    tools[1].title = "two";
    tools[2].title = "three";
    return tools;
}

// The dialog's table of cases.
TEST(ExternalToolsModelTest, TheCasesOfTheDialog)
{
    CExternalToolsModel model(ThreeTools());
    // Opening with three tools selects the third.
    model.Open();
    EXPECT_EQ(model.GetSelection(), 2);
    // Move Down on the last beeps and changes nothing; Move Up on the first beeps.
    EXPECT_FALSE(model.MoveDown());
    EXPECT_EQ(model.GetTools()[2].title, "three");
    model.Select(0);
    EXPECT_FALSE(model.MoveUp());
    EXPECT_TRUE(model.MoveDown());
    EXPECT_EQ(model.GetSelection(), 1);
    EXPECT_EQ(model.GetTools()[1].title, "one");
    EXPECT_TRUE(model.MoveUp());
    EXPECT_EQ(model.GetTools()[0].title, "one");
    // Clearing the wait clears the warning; setting the warning sets the wait.
    model.SetWarnRestart(true);
    EXPECT_TRUE(model.GetCurrent()->waitTermination);
    model.SetWaitTermination(false);
    EXPECT_FALSE(model.GetCurrent()->warnRestart);
    // A title renames the entry.
    model.SetTitle("renamed");
    EXPECT_EQ(model.GetTools()[0].title, "renamed");
    // ">" then the kernel folder appends to the arguments there.
    model.SetArguments("-v ");
    model.AppendArgumentsMacro(3);
    EXPECT_EQ(model.GetCurrent()->arguments, "-v ${kernel_folder}");
    model.AppendWorkingDirectoryMacro(2);
    EXPECT_EQ(model.GetCurrent()->workingDirectory, "${patch_folder}");
    // A new tool without a command: OK selects it and stays.
    EXPECT_TRUE(model.Add());
    EXPECT_EQ(model.GetSelection(), 3);
    EXPECT_EQ(model.GetCurrent()->title, "New Tool");
    EXPECT_TRUE(model.GetCurrent()->autoSave);
    EXPECT_FALSE(model.GetCurrent()->waitTermination);
    model.Select(0);
    EXPECT_EQ(model.CheckForOk(), 3);
    EXPECT_EQ(model.GetSelection(), 3);
    model.SetCommand("/t/new");
    EXPECT_EQ(model.CheckForOk(), -1);
    // Delete leaves nothing selected; then it, the moves and browsing beep.
    EXPECT_TRUE(model.Delete());
    EXPECT_EQ(model.GetSelection(), -1);
    EXPECT_EQ(model.GetTools().size(), 3u);
    EXPECT_FALSE(model.Delete());
    EXPECT_FALSE(model.MoveUp());
    EXPECT_FALSE(model.MoveDown());
    EXPECT_FALSE(model.CanBrowse());
    // Without a selection the edits change nothing.
    model.SetCommand("");
    EXPECT_EQ(model.CheckForOk(), -1);
}

TEST(ExternalToolsModelTest, AnEmptyListOpensWithoutSelectionAndTakesSixteenTools)
{
    CExternalToolsModel model({});
    model.Open();
    EXPECT_EQ(model.GetSelection(), -1);
    EXPECT_EQ(model.GetCurrent(), nullptr);
    for (int i = 0; i < kMaxExternalTools; ++i)
        EXPECT_TRUE(model.Add());
    EXPECT_FALSE(model.Add());
    EXPECT_EQ(model.GetTools().size(), 16u);
}

}  // namespace
}  // namespace qev::editor
