// The settings file with the real secret store, in processes of their own:
// through gnome-keyring on a private session bus, and with no bus at all.
#include "hosts/mobile/core/settings/runtime_settings.h"
#include "hosts/mobile/testing/test_support.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace Qev::mobile {
namespace {

using testing::fileBytes;
using testing::TemporaryFolder;

struct Run {
    int status = -1;  // exit status; -1 when killed or not started
    std::string output;
};

// The processes whose parent is this one and that still run (zombies do not).
std::vector<int> liveChildren()
{
    std::vector<int> children;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const int pid = std::atoi(entry.path().filename().c_str());
        if (pid <= 0)
            continue;
        // "pid (name) state ppid ...": the fields after the name's last ')'.
        // A process that ends while its file is read fails the read (ESRCH),
        // which the stream throws: it is no longer running.
        std::string stat;
        try {
            std::ifstream statFile(entry.path() / "stat");
            stat.assign(std::istreambuf_iterator<char>(statFile), std::istreambuf_iterator<char>());
        } catch (const std::ios_base::failure&) {
            continue;
        }
        const auto nameEnd = stat.rfind(')');
        if (nameEnd == std::string::npos)
            continue;
        std::istringstream fields(stat.substr(nameEnd + 1));
        std::string state;
        int parent = 0;
        if (fields >> state >> parent && state != "Z" && parent == ::getpid())
            children.push_back(pid);
    }
    return children;
}

// Runs `argv` in a process group of its own with the environment changed by
// `environment`, its output and errors into `log`. Past `timeout` the whole
// group is killed. This process takes in the orphans of what it started (even
// those that left the group): any of them still running shortly after `argv`
// ended is a failure, and is killed.
Run runInGroup(const std::vector<std::string>& argv, const std::map<std::string, std::string>& environment,
               const juce::File& log, std::chrono::seconds timeout)
{
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    std::vector<std::string> envStrings;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        if (!environment.contains(entry.substr(0, entry.find('='))))
            envStrings.push_back(entry);
    }
    for (const auto& [name, value] : environment)
        envStrings.push_back(name + "=" + value);
    std::vector<char*> envp, args;
    for (auto& e : envStrings)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    auto argStrings = argv;
    for (auto& a : argStrings)
        args.push_back(a.data());
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, log.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    Run run;
    if (spawned != 0)
        return run;

    // Wait without reaping: while the leader is not reaped its group id cannot
    // be taken by another process, so killing the group stays with ours.
    const auto waitUntil = [](auto deadline, auto&& done) {
        while (!done() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return done();
    };
    const bool exited = waitUntil(std::chrono::steady_clock::now() + timeout, [pid] {
        siginfo_t info{};
        return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
    });
    if (!exited)
        ADD_FAILURE() << argv[0] << " did not end within " << timeout.count() << " s";
    if (exited && !waitUntil(std::chrono::steady_clock::now() + std::chrono::seconds(3),
                             [] { return liveChildren().empty(); })) {
        const auto leftovers = liveChildren();
        ADD_FAILURE() << "processes started by " << argv[0] << " outlived it: " << ::testing::PrintToString(leftovers);
        for (const int leftover : leftovers)
            ::kill(leftover, SIGKILL);
    }
    ::killpg(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    while (waitpid(-1, nullptr, 0) > 0) {
    }
    if (exited && WIFEXITED(status))
        run.status = WEXITSTATUS(status);
    run.output = log.loadFileAsString().toStdString();
    return run;
}

bool onPath(const char* program)
{
    return juce::File::createFileWithoutCheckingPath("/usr/bin").getChildFile(program).existsAsFile() ||
           juce::File::createFileWithoutCheckingPath("/bin").getChildFile(program).existsAsFile();
}

constexpr const char* kPassword = "db pass; with \"quotes\" & \xc3\xa9";

// A session bus of the test's own, in its folder, that starts no service by itself.
juce::String busConfig(const juce::File& folder)
{
    return "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
           "<busconfig>\n"
           "  <type>session</type>\n"
           "  <listen>unix:dir=" + folder.getFullPathName() + "</listen>\n"
           "  <auth>EXTERNAL</auth>\n"
           "  <policy context=\"default\">\n"
           "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
           "    <allow eavesdrop=\"true\"/>\n"
           "    <allow own=\"*\"/>\n"
           "  </policy>\n"
           "</busconfig>\n";
}

bool containsBytes(const juce::MemoryBlock& data, const char* text)
{
    const std::string haystack(static_cast<const char*>(data.getData()), data.getSize());
    return haystack.find(text) != std::string::npos;
}

TEST(SecretStoreProcess, APasswordSavedInOneProcessIsLoadedInTheNextThroughGnomeKeyring)
{
    for (const auto* program : {"dbus-run-session", "dbus-send", "gnome-keyring-daemon"})
        if (!onPath(program))
            GTEST_SKIP() << program << " is not installed: the keyring cannot start here";

    TemporaryFolder work;
    const auto config = work / "bus.conf";
    ASSERT_TRUE(config.replaceWithText(busConfig(work.folder())));
    const auto project = work / "show.qevrad";
    const auto run = runInGroup({"dbus-run-session", "--config-file=" + config.getFullPathName().toStdString(), "--",
                                 "sh", QEV_KEYRING_SESSION, QEV_SETTINGS_PROBE, work.folder().getFullPathName().toStdString(),
                                 project.getFullPathName().toStdString(), kPassword},
                                {}, work / "session.log", std::chrono::seconds(60));
    if (run.status == 77)
        GTEST_SKIP() << run.output;
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("lookup found"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("checked"), std::string::npos) << run.output;

    const auto written = fileBytes(getSettingsFile(project));
    EXPECT_TRUE(containsBytes(written, "log_database_password=\"\""));
    EXPECT_FALSE(containsBytes(written, "db pass"));
    EXPECT_FALSE(containsBytes(written, "quotes"));
}

TEST(SecretStoreProcess, WithNoSessionBusTheFileIsWrittenWithoutThePassword)
{
    TemporaryFolder work;
    const auto project = work / "show.qevrad";
    const std::map<std::string, std::string> noBus{
        {"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (work / "no-bus").getFullPathName().toStdString()},
        {"HOME", work.folder().getFullPathName().toStdString()},
        {"XDG_RUNTIME_DIR", work.folder().getFullPathName().toStdString()},
    };
    const auto password = work / "password";
    ASSERT_TRUE(password.replaceWithText(juce::String::fromUTF8(kPassword)));
    const auto save = runInGroup({"sh", "-c", std::string("exec \"$0\" save \"$1\" < \"$2\""), QEV_SETTINGS_PROBE,
                                  project.getFullPathName().toStdString(), password.getFullPathName().toStdString()},
                                 noBus, work / "save.log", std::chrono::seconds(30));
    ASSERT_EQ(save.status, 0) << save.output;
    const auto written = fileBytes(getSettingsFile(project));
    EXPECT_TRUE(containsBytes(written, "database_logging_enabled=\"1\""));
    EXPECT_TRUE(containsBytes(written, "log_database_password=\"\""));
    EXPECT_FALSE(containsBytes(written, "db pass"));

    const auto lookup = runInGroup({QEV_SETTINGS_PROBE, "lookup", project.getFullPathName().toStdString()}, noBus,
                                   work / "lookup.log", std::chrono::seconds(30));
    EXPECT_EQ(lookup.status, 0);
    // (A debug build of the toolkit prints its version first.)
    EXPECT_TRUE(juce::String(lookup.output).trimEnd().endsWith("\nunreachable") ||
                lookup.output == "unreachable\n")
        << lookup.output;
}

}  // namespace
}  // namespace Qev::mobile
