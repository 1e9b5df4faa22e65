// QevConsole as a process, on the kernel library and the patch storage of the build.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <thread>
#include <utility>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <boost/filesystem/operations.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/base/sanitizer.h"
#include "common/files/programs.h"
#include "common/files/test_folder.h"
#include "common/files/test_process.h"
#include "hosts/console/test_support.h"
#include "kernel/remote/wire/testing/free_port.h"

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
    explicit ConsoleProcess(std::vector<std::string> arguments, const std::string& program = QEV_CONSOLE,
                            const std::vector<std::string>& environment = {})
        : m_process(WithProgram(std::move(arguments), program), m_folder / "out", m_folder / "err", environment)
    {
        EXPECT_TRUE(m_process.Started()) << program;
    }

    // The exit status as the shell sees it.
    int Wait() { return m_process.Wait(); }
    bool HasEnded() { return m_process.HasEnded(); }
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

// Server mode opens the remote-control port: a free one of the test's own.
std::string ServerPort() { return std::to_string(Qev::remote::testing::FreeTcpPort()); }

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
    // The grace period of a stop and the exit status when it runs out.
    EXPECT_THAT(english.Out(), HasSubstr("has not returned 3 s after the stop, the program logs the block and its "
                                         "method and ends with exit status 251."));

    ConsoleProcess italian({"--it", "-h"});
    EXPECT_EQ(italian.Wait(), 0);
    EXPECT_THAT(italian.Out(), HasSubstr("Opzioni generali:"));
    EXPECT_THAT(italian.Out(), HasSubstr("termina con lo stato di uscita 251."));

    // On a system without the Italian locale the messages are Italian all the
    // same, and the program says what is missing. (The C library keeps a few
    // bytes of a locale it failed to find: the leak checker of sanitizer
    // builds is not this test's subject.)
    const TestFolder noLocales;
    ConsoleProcess withoutLocale({"--it", "-h"}, QEV_CONSOLE,
                                 {"LOCPATH=" + noLocales.Path(), "LC_ALL=", "LANG=C", "ASAN_OPTIONS=detect_leaks=0"});
    EXPECT_EQ(withoutLocale.Wait(), 0);
    EXPECT_THAT(withoutLocale.Out(), HasSubstr("Opzioni generali:"));
    EXPECT_EQ(withoutLocale.Err(),
              "The locale it_IT.UTF-8 is not installed; the messages are shown in its language all the same\n");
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

// The reader of the console's output gone at once (a pipe into a program that
// ends): the console's writes fail, and the patch runs to its end all the
// same, where the broken pipe's signal ended the program (status 141).
TEST(ConsoleProcess, AnOutputWhoseReaderHasGoneLeavesThePatchRunningToItsEnd)
{
    if (!PatchStorageRegistered())
        GTEST_SKIP() << kNoPatchStorage;
    const TestFolder folder;
    tqc::testing::TestProcess run({"/bin/bash", "-c",
                                   "\"$1\" \"$2\" --nowindow --num-repetitions 2 --max-execution-time 0.5 --console-log "
                                   "| true; echo ${PIPESTATUS[0]} > \"$3\"",
                                   "bash", QEV_CONSOLE, kPatch, folder / "status"},
                                  folder / "run.out", folder / "run.err");
    ASSERT_TRUE(run.Started());
    EXPECT_EQ(run.Wait(), 0) << run.Err();
    EXPECT_EQ(ReadAll(folder / "status"), "0\n") << run.Err();
}

TEST(ConsoleProcess, TheDemoPatchRuns)
{
    if (!PatchStorageRegistered())
        GTEST_SKIP() << kNoPatchStorage;
    const std::string demo = std::string(QEV_EXAMPLES) + "/demo.qevx";
    const fs::path logFolder = fs::path(QEV_CONSOLE).parent_path() / "log";
    // Other tests' consoles write to the same log folder while this one runs.
    const auto before = tqc::testing::ReadLogFiles(logFolder.string());
    ConsoleProcess run({demo, "--nowindow", "--num-repetitions", "2", "--max-execution-time", "0.2"});
    EXPECT_EQ(run.Wait(), 0) << run.Err();
    EXPECT_THAT(run.Out(), testing::ContainsRegex("Patch " + demo + " loaded; assigned identifier [0-9]+\n"));
    EXPECT_THAT(run.Out(), HasSubstr("Repetition 2 of 2\n"));
    // Every block runs: the subpatch is not excluded, and its inner patch
    // starts on its own nested engine.
    const std::string log = tqc::testing::LoggedSince(logFolder.string(), before);
    EXPECT_THAT(log, HasSubstr("Starting patch \"" + demo + "\""));
    EXPECT_THAT(log, HasSubstr("Starting patch \"\""));
    EXPECT_THAT(log, Not(HasSubstr("offset (kernel, subpatch)")));
}

// The kernel log's lines in the console's output (--console-log): those
// that begin with a date and a time.
std::vector<std::string> LogLines(const std::string& out)
{
    std::vector<std::string> lines;
    std::istringstream text(out);
    static const std::regex stamp("^[0-9]{4}-[A-Z][a-z]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}");
    for (std::string line; std::getline(text, line);)
        if (std::regex_search(line, stamp))
            lines.push_back(line);
    return lines;
}

// A start of a one-block patch says what it does in a few lines: the
// records a catalog lacks are noted once, not for every class.
TEST(ConsoleProcess, AOneBlockPatchStartsInAFewLogLines)
{
    if (!PatchStorageRegistered())
        GTEST_SKIP() << kNoPatchStorage;
    ConsoleProcess run({kPatch, "--nowindow", "--max-execution-time", "0.2", "--console-log"});
    EXPECT_EQ(run.Wait(), 0) << run.Err();
    const std::vector<std::string> lines = LogLines(run.Out());
    EXPECT_LT(lines.size(), 20u) << run.Out();
    std::map<std::string, int> seen;
    for (const std::string& line : lines) {
        if (line.find("does not exist in the catalog") != std::string::npos) {
            EXPECT_EQ(++seen[line.substr(line.find(": ") + 2)], 1) << line;
        }
    }
}

// A stored value of 300 MB that the block refuses: the warning quotes a few
// hundred characters of it with its length, in a line of less than 1 KB, and
// the load holds little more than the value.
TEST(ConsoleProcess, AHugeRefusedValueIsQuotedShortAndLoadsInBoundedMemory)
{
    if (!PatchStorageRegistered())
        GTEST_SKIP() << kNoPatchStorage;
    TestFolder folder;
    const std::string patch = folder / "huge.qevx";
    constexpr std::size_t kValueSize = 300'000'000;
    {
        std::string text = ReadAll(kPatch);
        const std::size_t value = text.find("<Value>2.5</Value>");
        ASSERT_NE(value, std::string::npos);
        std::ofstream file(patch, std::ios::binary);
        file << text.substr(0, value) << "<Value>";
        const std::string chunk(1'000'000, '7');
        for (std::size_t written = 0; written < kValueSize; written += chunk.size())
            file << chunk;
        file << "</Value>" << text.substr(value + 18);
    }
    ConsoleProcess run({patch, "--nowindow", "--max-execution-time", "0.2", "--console-log"});
    EXPECT_EQ(run.Wait(), 0) << run.Err();
    // The largest peak of the children waited for: no other console of this
    // program comes near it.
    // (The address sanitizer's shadow and quarantine are memory of its own.)
    rusage usage{};
    ASSERT_EQ(::getrusage(RUSAGE_CHILDREN, &usage), 0);
    if (!QEV_ADDRESS_SANITIZER) {
        EXPECT_LT(static_cast<double>(usage.ru_maxrss) * 1024.0, static_cast<double>(kValueSize) + 100e6);
    }
    const std::string out = run.Out();
    std::size_t longest = 0;
    bool quoted = false;
    std::istringstream text(out);
    for (std::string line; std::getline(text, line);) {
        longest = std::max(longest, line.size());
        quoted = quoted || (line.find("was refused and is not kept") != std::string::npos &&
                            line.find("... (300000000 bytes in all)") != std::string::npos);
    }
    EXPECT_TRUE(quoted) << out.substr(0, 4000);
    EXPECT_LT(longest, 1024u);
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
    const TestFolder folder;
    const Case cases[] = {
        {{folder / "no/such/patch.qevx", "--nowindow"}, 254, "Error: "},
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

// Subpatches nested the given number of times around one generator.
std::string NestedPatch(int levels)
{
    std::string document = "<MainPatch version=\"6\"><Patch><Blocks>";
    for (int level = 0; level < levels; ++level)
        document += "<Block id=\"1\" catalog=\"kernel\" class-id=\"subpatch\" label=\"s\"><Patch><Blocks>";
    document += "<Block id=\"1\" catalog=\"kernel\" class-id=\"double_generator\" label=\"g\"/>";
    for (int level = 0; level < levels; ++level)
        document += "</Blocks></Patch></Block>";
    return document + "</Blocks></Patch></MainPatch>";
}

void WriteText(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

TEST(ConsoleProcess, APatchThatCannotBeLoadedIsNamedWithWhatIsWrong)
{
    if (!PatchStorageRegistered())
        GTEST_SKIP() << kNoPatchStorage;
    TestFolder folder;
    WriteText(folder / "empty.qevx", "");
    const std::string truncated = ReadAll(kPatch).substr(0, 300);
    WriteText(folder / "truncated.qevx", truncated);
    // The syntax error says where: a cut text ends past its last character.
    const std::string end = "line " + std::to_string(std::count(truncated.begin(), truncated.end(), '\n') + 1) +
                            ", column " + std::to_string(truncated.size() - truncated.rfind('\n'));
    // A byte that is no UTF-8 is told at its own line and column.
    std::string notUtf8 = ReadAll(kPatch);
    const std::size_t at = notUtf8.find('\n', notUtf8.size() / 2) + 1;
    notUtf8.insert(at, "\xff");
    WriteText(folder / "not_utf8.qevx", notUtf8);
    const std::string byte = "line " + std::to_string(std::count(notUtf8.begin(), notUtf8.begin() + at, '\n') + 1) +
                             ", column 1: the byte 0xFF is not UTF-8";
    WriteText(folder / "other.qevx", "<Settings version=\"6\"/>");
    WriteText(folder / "deep.qevx", NestedPatch(30000));
    fs::create_directories(folder / "folder.qevx");
    ASSERT_EQ(::mkfifo((folder / "fifo.qevx").c_str(), 0600), 0);
    const std::pair<std::string, std::string> cases[] = {
        {folder / "missing.qevx", "The specified patch file doesn't exist"},
        {folder / "empty.qevx", "The patch file has syntax errors: line 1, column 1: invalid document structure"},
        {folder / "truncated.qevx", "The patch file has syntax errors: " + end + ": unexpected end of input"},
        {folder / "not_utf8.qevx", "The patch file has syntax errors: " + byte},
        {folder / "other.qevx", "Unknown patch version."},
        {folder / "folder.qevx", "The specified patch file is not a regular file"},
        {folder / "fifo.qevx", "The specified patch file is not a regular file"},
        {"/dev/zero", "The specified patch file is not a regular file"},
        {folder / "deep.qevx",
         "The subpatch \"s\" nests deeper than 256 subpatch levels, more than a patch file may hold."},
    };
    for (const auto& [path, what] : cases) {
        ConsoleProcess run({path, "--nowindow"});
        EXPECT_EQ(run.Wait(), 254) << path;
        EXPECT_EQ(run.Err(), "Error: Cannot load the patch \"" + path + "\": " + what + "\n") << path;
    }
}

TEST(ConsoleProcess, RunTimesAndDelaysBeyondTheClockMeanNoLimitAndNaNIsRefused)
{
    if (!PatchStorageRegistered())
        GTEST_SKIP() << kNoPatchStorage;
    // Each refusal names the argument as it was typed.
    for (const char* option : {"--max-execution-time", "--repetition-delay"})
        for (const auto& [typed, why] : {std::pair{"nan", "is not a number of seconds"},
                                         {"-1", "is negative: a number of seconds is 0 or more"},
                                         {"-0.25e0", "is negative: a number of seconds is 0 or more"}}) {
            ConsoleProcess refused({kPatch, "--nowindow", option, typed});
            EXPECT_EQ(refused.Wait(), 254);
            EXPECT_EQ(refused.Err(), std::string("error: the argument ('") + typed + "') for option '" + option +
                                         "' " + why +
                                         "\nUsage: QevConsole [options] [patch files] (--help lists the options)\n");
        }
    const std::vector<std::vector<std::string>> unlimited = {
        {"--max-execution-time", "inf"},
        {"--max-execution-time", "1e300"},
        {"--num-repetitions", "2", "--max-execution-time", "0.05", "--repetition-delay", "inf"},
        {"--num-repetitions", "2", "--max-execution-time", "0.05", "--repetition-delay", "1e300"},
    };
    for (const std::vector<std::string>& options : unlimited) {
        std::vector<std::string> arguments = {kPatch, "--nowindow"};
        arguments.insert(arguments.end(), options.begin(), options.end());
        ConsoleProcess run(arguments);
        ASSERT_TRUE(run.WaitForOutput("initialized\n")) << run.Err();
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        EXPECT_FALSE(run.HasEnded()) << testing::PrintToString(options) << run.Out();
        // The hints of a second repetition come before its delay; its patch is not initialised.
        const std::string out = run.Out();
        EXPECT_EQ(out.find("initialized\n"), out.rfind("initialized\n")) << out;
        run.Signal(SIGINT);
        EXPECT_EQ(run.Wait(), 0) << run.Err();
    }
}

// The patch with its first block in place of itself `count` times, each
// copy with an id of its own (a patch refuses two blocks of one id).
std::string WithCopiesOfItsFirstBlock(const std::string& patch, int count)
{
    const std::size_t start = patch.find("<Block "), end = patch.find("</Block>") + 8;
    const std::string block = patch.substr(start, end - start);
    const std::size_t tag = block.find('>');
    static const std::regex id(" id=\"[0-9]+\"");
    std::string blocks;
    for (int i = 0; i < count; ++i)
        blocks += std::regex_replace(block.substr(0, tag), id, " id=\"" + std::to_string(100000 + i) + "\"",
                                     std::regex_constants::format_first_only) +
                  block.substr(tag);
    return patch.substr(0, start) + blocks + patch.substr(end);
}

TEST(ConsoleProcess, AStopSignalEndsTheProgramWhileAPatchLoads)
{
    if (!PatchStorageRegistered())
        GTEST_SKIP() << kNoPatchStorage;
    // Thousands of blocks take seconds to load.
    const std::string patch = ReadAll(kPatch);
    TestFolder folder;
    WriteText(folder / "large.qevx", WithCopiesOfItsFirstBlock(patch, 20000));
    ConsoleProcess run({folder / "large.qevx", "--nowindow"});
    ASSERT_TRUE(run.WaitForOutput("\n"));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const auto signalled = std::chrono::steady_clock::now();
    run.Signal(SIGINT);
    EXPECT_EQ(run.Wait(), 128 + SIGINT) << run.Out() << run.Err();
    EXPECT_LT(std::chrono::steady_clock::now() - signalled, std::chrono::seconds(2));
    EXPECT_THAT(run.Out(), Not(HasSubstr("loaded; assigned identifier")));
}

// A stop while the patches are loaded again before a repetition cancels the
// load in progress: the console ends within a second, as at any other stop,
// where it went on loading (a patch of thousands of blocks of one label takes
// seconds).
TEST(ConsoleProcess, AStopCancelsTheLoadOfARepetition)
{
    if (!PatchStorageRegistered())
        GTEST_SKIP() << kNoPatchStorage;
    const std::string patch = ReadAll(kPatch);
    TestFolder folder;
    const std::string path = folder / "reloaded.qevx";
    WriteText(path, patch);
    ConsoleProcess run({path, "--nowindow", "--disable-esc", "--destroy-patches", "--num-repetitions", "2",
                        "--max-execution-time", "0.5"});
    ASSERT_TRUE(run.WaitForOutput("initialized\n")) << run.Err();
    // The second repetition loads the large patch.
    WriteText(folder / "large.qevx", WithCopiesOfItsFirstBlock(patch, 8000));
    fs::rename(folder / "large.qevx", path);
    ASSERT_TRUE(run.WaitForOutput("Repetition 2 of 2\n")) << run.Err();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_FALSE(run.HasEnded());
    const auto signalled = std::chrono::steady_clock::now();
    run.Signal(SIGTERM);
    EXPECT_EQ(run.Wait(), 0) << run.Out() << run.Err();
    EXPECT_LT(std::chrono::steady_clock::now() - signalled, std::chrono::seconds(2));
    const std::string out = run.Out();
    EXPECT_EQ(out.find("loaded; assigned identifier"), out.rfind("loaded; assigned identifier")) << out;
    EXPECT_EQ(run.Err(), "");
}

TEST(ConsoleProcess, ADisplayThatCannotBeReachedRunsThePatchesWithoutWindows)
{
    if (!PatchStorageRegistered())
        GTEST_SKIP() << kNoPatchStorage;
    if (!fs::exists(fs::path(QEV_CONSOLE).parent_path() / "QevWindowQt.so"))
        GTEST_SKIP() << "the Qt window backend is not built";
    // A display number far beyond any server's, and no socket of that name.
    const std::string display = ":" + std::to_string(60000 + ::getpid() % 5000);
    ASSERT_FALSE(fs::exists("/tmp/.X11-unix/X" + display.substr(1)));
    ConsoleProcess run({kPatch, "--max-execution-time", "0.1"}, QEV_CONSOLE,
                       {"DISPLAY=" + display, "QT_QPA_PLATFORM=xcb", "WAYLAND_DISPLAY="});
    EXPECT_EQ(run.Wait(), 0) << run.Err();
    EXPECT_THAT(run.Out(), HasSubstr("cannot connect to the X display \"" + display +
                                     "\"; the patches run without display windows\n"));
    EXPECT_THAT(run.Out(), testing::ContainsRegex("Patch [0-9]+ initialized\n"));
}

// The program on a pseudo-terminal of the test's own, as a person at a terminal runs it.
class TerminalProcess {
public:
    explicit TerminalProcess(std::vector<std::string> arguments)
    {
        m_master = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0)
            return;
        const std::string slave = ::ptsname(m_master);
        std::vector<char*> argv;
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        m_pid = ::fork();
        if (m_pid == 0) {
            ::setsid();
            const int terminal = ::open(slave.c_str(), O_RDWR);
            ::dup2(terminal, STDIN_FILENO);
            ::dup2(terminal, STDOUT_FILENO);
            ::dup2(terminal, STDERR_FILENO);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
    }
    ~TerminalProcess()
    {
        if (m_pid > 0 && !m_status) {
            ::kill(m_pid, SIGKILL);
            Wait();
        }
        if (m_master >= 0)
            ::close(m_master);
    }
    TerminalProcess(const TerminalProcess&) = delete;
    TerminalProcess& operator=(const TerminalProcess&) = delete;

    bool Started() const { return m_pid > 0; }
    void Type(const std::string& keys) const { [[maybe_unused]] const auto written = ::write(m_master, keys.data(), keys.size()); }
    // Reads the screen until it shows the text (a minute at most).
    bool WaitForScreen(const std::string& text)
    {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (m_screen.find(text, m_seen) == std::string::npos) {
            if (std::chrono::steady_clock::now() > limit)
                return false;
            pollfd entry{m_master, POLLIN, 0};
            if (::poll(&entry, 1, 100) > 0) {
                char buffer[4096];
                const ssize_t got = ::read(m_master, buffer, sizeof buffer);
                if (got <= 0)
                    return false;
                m_screen.append(buffer, static_cast<std::size_t>(got));
            }
        }
        m_seen = m_screen.find(text, m_seen) + text.size();
        return true;
    }
    // The exit status; -1 when the program does not end within a minute.
    int Wait()
    {
        for (int i = 0; i < 600 && !m_status; ++i) {
            int status = 0;
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid)
                m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return m_status.value_or(-1);
    }
    // The terminal's line mode as the program left it.
    bool LineModeWithEcho() const
    {
        termios mode{};
        return ::tcgetattr(m_master, &mode) == 0 && (mode.c_lflag & ICANON) && (mode.c_lflag & ECHO);
    }
    const std::string& Screen() const { return m_screen; }

private:
    int m_master = -1;
    pid_t m_pid = -1;
    std::optional<int> m_status;
    std::string m_screen;
    std::size_t m_seen = 0;
};

TEST(ConsoleProcess, SpaceEndsAnUntimedRepetitionAndEscTheRunOnATerminal)
{
    if (!PatchStorageRegistered())
        GTEST_SKIP() << kNoPatchStorage;
    TerminalProcess run({QEV_CONSOLE, kPatch, "--nowindow", "--num-repetitions", "3"});
    ASSERT_TRUE(run.Started());
    ASSERT_TRUE(run.WaitForScreen("Repetition 1 of 3")) << run.Screen();
    ASSERT_TRUE(run.WaitForScreen("initialized")) << run.Screen();
    run.Type(" ");
    ASSERT_TRUE(run.WaitForScreen("Repetition 2 of 3")) << run.Screen();
    ASSERT_TRUE(run.WaitForScreen("initialized")) << run.Screen();
    // A cursor key sends ESC and more at once: no quitting.
    run.Type("\x1b[A");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(run.Screen().find("Repetition 3 of 3"), std::string::npos);
    run.Type("\x1b");
    EXPECT_EQ(run.Wait(), 0) << run.Screen();
    EXPECT_EQ(run.Screen().find("Repetition 3 of 3"), std::string::npos) << run.Screen();
    // The keys are not echoed, and the terminal is given back in line mode.
    EXPECT_EQ(run.Screen().find("[A"), std::string::npos) << run.Screen();
    EXPECT_TRUE(run.LineModeWithEcho());
}

TEST(ConsoleProcess, WithoutItsMessageCatalogTheProgramStops)
{
    TestFolder folder;
    const fs::path bin = fs::path(QEV_CONSOLE).parent_path();
    // (The standard library's copy: Boost's fails between two file systems,
    // the build's and a temporary folder on tmpfs.)
    std::filesystem::copy_file(QEV_CONSOLE, folder / "QevConsole");
    fs::permissions(folder / "QevConsole", fs::owner_all);
    if (fs::exists(bin / "qev_platform.so"))
        std::filesystem::copy_file((bin / "qev_platform.so").string(), folder / "qev_platform.so");
    ConsoleProcess run({"--help"}, folder / "QevConsole");
    EXPECT_EQ(run.Wait(), 252);
    EXPECT_EQ(run.Err(),
              "Cannot open string table \"qev_console_messages\". The returned catalog value is negative (-1)\n");
}

TEST(ConsoleProcess, StopSignalsEndAnUntimedRunCleanly)
{
    // Server mode runs the wait of a repetition without any patch.
    for (const int signal : {SIGINT, SIGTERM}) {
        ConsoleProcess run({"--rcf-server", "--server-port", ServerPort()});
        ASSERT_TRUE(run.WaitForOutput("Press <SPACE> to terminate this repetion\n")) << run.Out() << run.Err();
        run.Signal(signal);
        EXPECT_EQ(run.Wait(), 0) << run.Err();
    }
}

// The property options hold for a service as for a run: a properties file
// whose log folder is moved, saved where --save-properties names (a relative
// path in the working folder, not the kernel's) and loaded with --service,
// has the service's log written there.
TEST(ConsoleProcess, AServiceTakesThePropertyOptionsAndSavedPropertiesGoToTheWorkingFolder)
{
    TestFolder folder;
    const fs::path kernelFolder = fs::path(QEV_CONSOLE).parent_path();
    fs::remove(kernelFolder / "service.qevl");
    tqc::ProgramOptions inFolder;
    inFolder.folder = folder / "";
    inFolder.out = inFolder.err = tqc::ProgramStream::kDiscard;
    ASSERT_EQ(tqc::RunProgram({QEV_CONSOLE, "--save-properties", "service.qevl"}, inFolder), 0);
    ASSERT_TRUE(fs::exists(folder / "service.qevl"));
    EXPECT_FALSE(fs::exists(kernelFolder / "service.qevl"));
    std::string properties = ReadAll(folder / "service.qevl");
    const std::string log = "<name>log_foldername</name>\n\t<value>log</value>";
    const std::size_t at = properties.find(log);
    ASSERT_NE(at, std::string::npos) << properties;
    properties.replace(at, log.size(), "<name>log_foldername</name>\n\t<value>" + (folder / "service log") + "</value>");
    std::ofstream(folder / "service.qevl", std::ios::binary | std::ios::trunc) << properties;

    const NotifySocket manager(folder / "notify");
    ASSERT_TRUE(manager.IsBound());
    std::optional<ConsoleProcess> service;
    {
        const ScopedVariable socketVariable("NOTIFY_SOCKET", folder / "notify");
        service.emplace(std::vector<std::string>{"--service", "--load-properties", folder / "service.qevl",
                                                 "--rcf-server", "--server-port", ServerPort()});
    }
    EXPECT_EQ(manager.Receive(), "STATUS=Starting");
    EXPECT_EQ(manager.Receive(), "READY=1\nSTATUS=Running");
    service->Signal(SIGTERM);
    EXPECT_EQ(manager.Receive(), "STOPPING=1");
    EXPECT_EQ(service->Wait(), 0) << service->Err();
    EXPECT_TRUE(fs::is_directory(folder / "service log"));
    EXPECT_FALSE(fs::is_empty(folder / "service log"));
}

TEST(ConsoleProcess, AServiceReportsReadyAndStopsOnSigterm)
{
    TestFolder folder;
    const NotifySocket manager(folder / "notify");
    ASSERT_TRUE(manager.IsBound());
    std::optional<ConsoleProcess> service;
    {
        const ScopedVariable socketVariable("NOTIFY_SOCKET", folder / "notify");
        service.emplace(std::vector<std::string>{"--service", "--rcf-server", "--server-port", ServerPort()});
    }
    EXPECT_EQ(manager.Receive(), "STATUS=Starting");
    EXPECT_EQ(manager.Receive(), "READY=1\nSTATUS=Running");
    service->Signal(SIGTERM);
    EXPECT_EQ(manager.Receive(), "STOPPING=1");
    EXPECT_EQ(service->Wait(), 0) << service->Err();
}

}  // namespace

// With --rcf-server, serving is the run's job: a server that cannot serve
// ends the console at once with its own status, the reason on the error
// stream (also as a service), where it ran on serving nobody.
TEST(ConsoleProcess, AServerThatCannotServeEndsTheRunWithItsStatus)
{
    constexpr int kServerFailed = 248;
    TestFolder folder;
    // A port another socket listens on.
    const int taken = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(taken, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(taken, 1), 0);
    socklen_t size = sizeof address;
    ASSERT_EQ(::getsockname(taken, reinterpret_cast<sockaddr*>(&address), &size), 0);
    const std::string takenPort = std::to_string(ntohs(address.sin_port));
    const std::string openKey = folder.Write("open.key", "0123456789abcdef");
    ASSERT_EQ(::chmod(openKey.c_str(), 0644), 0);
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        std::string said;
    };
    const Case cases[] = {
        {"a port that is taken", {"--server-port", takenPort},
         "Cannot listen on interface 127.0.0.1, port " + takenPort + ": Address already in use"},
        {"a key file others may read", {"--server-port", ServerPort(), "--server-key-file", openKey},
         "The access key file \"" + openKey + "\" may be read or written by others than its owner; it must have "
         "mode 0600"},
        {"an interface refused without a key", {"--server-port", ServerPort(), "--server-interface", "0.0.0.0"},
         "Without an access key the server listens on the loopback interface only, not on \"0.0.0.0\""},
        {"the same, with a patch to run", {kPatch, "--server-port", takenPort},
         "Cannot listen on interface 127.0.0.1, port " + takenPort},
        {"a patches folder that is not there", {"--server-port", ServerPort(), "--server-path", "/nonexistent/folder"},
         "The patches folder \"/nonexistent/folder\" (--server-path, kernel property rcf_server_patches_folder) "
         "cannot be opened: No such file or directory"},
        {"a file for the patches folder", {"--server-port", ServerPort(), "--server-path", openKey},
         "The patches folder \"" + openKey + "\" (--server-path, kernel property rcf_server_patches_folder) is not a "
         "folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> arguments = {"--rcf-server", "--nowindow", "--disable-esc"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        ConsoleProcess run(arguments);
        EXPECT_EQ(run.Wait(), kServerFailed) << run.Out() << run.Err();
        EXPECT_THAT(run.Err(), StartsWith("The remote-control server cannot serve: " + c.said)) << run.Err();
        EXPECT_THAT(run.Out(), Not(HasSubstr("Press <SPACE>")));
    }
    ::close(taken);
    // The help lists the statuses.
    ConsoleProcess help({"--help"});
    EXPECT_EQ(help.Wait(), 0);
    EXPECT_THAT(help.Out(), HasSubstr("248  the remote-control server that --rcf-server asks for cannot serve"));
    EXPECT_THAT(help.Out(), HasSubstr("249  a patch ran, but one of its blocks reported an error while it ran"));
}

// Option values outside their meaning are refused before anything runs, with
// the usage line and the status of an error.
TEST(ConsoleProcess, OptionValuesOutsideTheirMeaningAreRefusedWithTheUsage)
{
    struct Case {
        std::vector<std::string> arguments;
        const char* said;
    };
    const Case cases[] = {
        {{kPatch, "--num-repetitions", "-1"}, "'--num-repetitions' is out of its range"},
        {{kPatch, "--max-execution-time", "-1"}, "'--max-execution-time' is negative"},
        {{"--rcf-server", "--server-port", "70000"}, "'--server-port' is out of its range: a TCP port, 1 to 65535"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        ConsoleProcess run(c.arguments);
        EXPECT_EQ(run.Wait(), 254);
        EXPECT_THAT(run.Err(), HasSubstr(c.said));
        EXPECT_THAT(run.Err(), HasSubstr("Usage: QevConsole [options] [patch files] (--help lists the options)\n"));
        EXPECT_THAT(run.Out(), Not(HasSubstr("loaded")));
    }
}
