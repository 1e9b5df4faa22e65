// QevConsole as a process, on the kernel library and the patch storage of the build.
#include <chrono>
#include <cstdlib>
#include <csignal>
#include <fstream>
#include <sstream>
#include <thread>

#include <boost/filesystem/operations.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/files/test_folder.h"
#include "common/files/test_process.h"
#include "hosts/console/test_support.h"

namespace {

namespace fs = boost::filesystem;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;
using Qev::console::testing::NotifySocket;
using Qev::console::testing::ScopedVariable;
using tqc::testing::TestFolder;
using tqc::testing::ReadAll;
using tqc::testing::TestProcess;

// One run of the program, its output going to files of a test folder.
class ConsoleProcess {
public:
    explicit ConsoleProcess(std::vector<std::string> arguments, const std::string& program = QEV_CONSOLE)
        : m_process(WithProgram(std::move(arguments), program), m_folder / "out", m_folder / "err")
    {
        EXPECT_TRUE(m_process.Started()) << program;
    }

    // The exit status as the shell sees it.
    int Wait() { return m_process.Wait(); }
    void Signal(int signal) const { m_process.Signal(signal); }
    std::string Out() const { return m_process.Out(); }
    std::string Err() const { return m_process.Err(); }
    // Waits (with a generous limit) until the output holds a text; false
    // when the process ends first.
    bool WaitForOutput(const std::string& text)
    {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (Out().find(text) == std::string::npos) {
            if (std::chrono::steady_clock::now() > limit || m_process.HasEnded())
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }

private:
    static std::vector<std::string> WithProgram(std::vector<std::string> arguments, const std::string& program)
    {
        arguments.insert(arguments.begin(), program);
        return arguments;
    }

    TestFolder m_folder;
    TestProcess m_process;
};

const std::string kPatch = std::string(QEV_CONSOLE_TEST_DATA) + "/generator.qevx";

// Patches load only through the patch storage registered in the build's
// kernel folder; a build whose registration of it failed runs no patch.
bool PatchStorageRegistered()
{
    const fs::path catalogs = fs::path(QEV_CONSOLE).parent_path() / "Catalogs" / "catalogs.qevl";
    // The storage's catalog is "base".
    return ReadAll(catalogs.string()).find("<first>base</first>") != std::string::npos;
}

const char* const kNoPatchStorage = "QevPatchStorageQevx is not registered in the build's kernel folder";

TEST(ConsoleProcess, HelpInBothLanguages)
{
    ConsoleProcess english({"--help"});
    EXPECT_EQ(english.Wait(), 0);
    EXPECT_THAT(english.Out(), HasSubstr("General options:"));
    EXPECT_THAT(english.Out(), HasSubstr("--max-execution-time arg"));

    ConsoleProcess italian({"--it", "-h"});
    EXPECT_EQ(italian.Wait(), 0);
    EXPECT_THAT(italian.Out(), HasSubstr("Opzioni generali:"));
}

TEST(ConsoleProcess, VersionAndPropertiesOfTheKernel)
{
    ConsoleProcess version({"--version"});
    EXPECT_EQ(version.Wait(), 0);
    EXPECT_THAT(version.Out(), HasSubstr(std::string(QEV_CONSOLE) + ": kernel version 5.5.0, revision 0\n"));

    TestFolder folder;
    ConsoleProcess save({"--save-properties", folder / "kernel_properties.qevl"});
    EXPECT_EQ(save.Wait(), 0) << save.Err();
    EXPECT_TRUE(fs::exists(folder / "kernel_properties.qevl"));
}

TEST(ConsoleProcess, RepetitionsWithARunTime)
{
    if (!PatchStorageRegistered())
        GTEST_SKIP() << kNoPatchStorage;
    ConsoleProcess run({kPatch, "--nowindow", "--num-repetitions", "2", "--max-execution-time", "0.2"});
    EXPECT_EQ(run.Wait(), 0) << run.Err();
    const std::string out = run.Out();
    EXPECT_THAT(out, testing::ContainsRegex("Patch " + kPatch + " loaded; assigned identifier [0-9]+\n"));
    EXPECT_THAT(out, HasSubstr("Repetition 1 of 2\nPress <ESC> to quit\nPress <SPACE> to terminate this repetion\n"));
    EXPECT_THAT(out, HasSubstr("Repetition 2 of 2\n"));
    EXPECT_THAT(out, testing::ContainsRegex("Patch [0-9]+ initialized\n(.|\n)*Patch [0-9]+ initialized\n"));
}

TEST(ConsoleProcess, TheDemoPatchRuns)
{
    if (!PatchStorageRegistered())
        GTEST_SKIP() << kNoPatchStorage;
    const std::string demo = std::string(QEV_EXAMPLES) + "/demo.qevx";
    const fs::path logFolder = fs::path(QEV_CONSOLE).parent_path() / "log";
    const auto logText = [&] {
        std::string text;
        if (fs::is_directory(logFolder))
            for (const auto& entry : fs::directory_iterator(logFolder))
                text += ReadAll(entry.path().string());
        return text;
    };
    const std::size_t logged = logText().size();
    ConsoleProcess run({demo, "--nowindow", "--num-repetitions", "2", "--max-execution-time", "0.2"});
    EXPECT_EQ(run.Wait(), 0) << run.Err();
    EXPECT_THAT(run.Out(), testing::ContainsRegex("Patch " + demo + " loaded; assigned identifier [0-9]+\n"));
    EXPECT_THAT(run.Out(), HasSubstr("Repetition 2 of 2\n"));
    // Every block runs: the subpatch is not excluded, and its inner patch
    // starts on its own nested engine.
    const std::string log = logText().substr(logged);
    EXPECT_THAT(log, HasSubstr("Starting patch \"" + demo + "\""));
    EXPECT_THAT(log, HasSubstr("Starting patch \"\""));
    EXPECT_THAT(log, Not(HasSubstr("offset (kernel, subpatch)")));
}

// Without --nowindow the console starts the window backend (here on Qt's
// off-screen platform) and shows the display blocks' windows while it runs.
TEST(ConsoleProcess, ARunWithWindowsStartsTheWindowBackend)
{
    if (!PatchStorageRegistered())
        GTEST_SKIP() << kNoPatchStorage;
    if (!fs::exists(fs::path(QEV_CONSOLE).parent_path() / "QevWindowQt.so"))
        GTEST_SKIP() << "the Qt window backend is not built";
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // The backend's user-interface thread stays parked until the process ends,
    // and the leak checker of sanitizer builds cannot stop it to scan it.
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    ::setenv("ASAN_OPTIONS", (std::string(sanitizer ? sanitizer : "") + ":detect_leaks=0").c_str(), 1);
    const std::string demo = std::string(QEV_EXAMPLES) + "/demo.qevx";
    ConsoleProcess run({demo, "--max-execution-time", "0.2"});
    EXPECT_EQ(run.Wait(), 0) << run.Err();
    EXPECT_THAT(run.Out(), testing::ContainsRegex("Patch [0-9]+ initialized\n"));
    EXPECT_THAT(run.Out(), Not(HasSubstr("without display windows")));
}

TEST(ConsoleProcess, FailuresAndTheirExitCodes)
{
    struct Case {
        std::vector<std::string> arguments;
        int code;
        std::string errStart;
    };
    const Case cases[] = {
        {{"/no/such/patch.qevx", "--nowindow"}, 254, "Error: "},
        {{std::string(QEV_CONSOLE_TEST_DATA) + "/broken.qevx", "--nowindow"}, 254, "Error: "},
        {{"--bogus"}, 254, "error: unrecognised option '--bogus'\n"},
        {{"--install", "--uninstall"}, 255, "The options --install and --uninstall cannot be used together.\n"},
    };
    for (const Case& c : cases) {
        ConsoleProcess run(c.arguments);
        EXPECT_EQ(run.Wait(), c.code) << testing::PrintToString(c.arguments) << run.Err();
        EXPECT_THAT(run.Err(), StartsWith(c.errStart)) << testing::PrintToString(c.arguments);
    }
}

TEST(ConsoleProcess, WithoutItsMessageCatalogTheProgramStops)
{
    TestFolder folder;
    const fs::path bin = fs::path(QEV_CONSOLE).parent_path();
    fs::copy_file(QEV_CONSOLE, folder / "QevConsole");
    fs::permissions(folder / "QevConsole", fs::owner_all);
    if (fs::exists(bin / "qev_platform.so"))
        fs::copy_file(bin / "qev_platform.so", folder / "qev_platform.so");
    ConsoleProcess run({"--help"}, folder / "QevConsole");
    EXPECT_EQ(run.Wait(), 252);
    EXPECT_EQ(run.Err(),
              "Cannot open string table \"qev_console_messages\". The returned catalog value is negative (-1)\n");
}

TEST(ConsoleProcess, StopSignalsEndAnUntimedRunCleanly)
{
    // Server mode runs the wait of a repetition without any patch.
    for (const int signal : {SIGINT, SIGTERM}) {
        ConsoleProcess run({"--rcf-server"});
        ASSERT_TRUE(run.WaitForOutput("Press <SPACE> to terminate this repetion\n")) << run.Out() << run.Err();
        run.Signal(signal);
        EXPECT_EQ(run.Wait(), 0) << run.Err();
    }
}

TEST(ConsoleProcess, AServiceReportsReadyAndStopsOnSigterm)
{
    TestFolder folder;
    const NotifySocket manager(folder / "notify");
    ASSERT_TRUE(manager.IsBound());
    std::optional<ConsoleProcess> service;
    {
        const ScopedVariable socketVariable("NOTIFY_SOCKET", folder / "notify");
        service.emplace(std::vector<std::string>{"--service", "--rcf-server"});
    }
    EXPECT_EQ(manager.Receive(), "STATUS=Starting");
    EXPECT_EQ(manager.Receive(), "READY=1\nSTATUS=Running");
    service->Signal(SIGTERM);
    EXPECT_EQ(manager.Receive(), "STOPPING=1");
    EXPECT_EQ(service->Wait(), 0) << service->Err();
}

}  // namespace
