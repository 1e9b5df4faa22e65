// The hand-over of a dde start to a running editor, between real processes:
// the stand-in editor program (hand_over_probe) plays both ends.
#include "hosts/editor/app/shell_hand_over.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <filesystem>
#include <fstream>
#include <sstream>

extern char** environ;

namespace qev::editor {
namespace shell_hand_over_test {

namespace fs = std::filesystem;

// A stand-in editor started with its arguments; its lines are read from a pipe.
class Probe {
 public:
    explicit Probe(const std::vector<std::string>& arguments, const fs::path& folder)
    {
        int in[2], out[2], err[2];
        // Not inherited by the other probes: each one's input closes when its test says so.
        EXPECT_EQ(::pipe2(in, O_CLOEXEC), 0);
        EXPECT_EQ(::pipe2(out, O_CLOEXEC), 0);
        EXPECT_EQ(::pipe2(err, O_CLOEXEC), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_adddup2(&actions, err[1], 2);
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
        std::vector<std::string> all{QEV_HAND_OVER_PROBE, "editor"};
        all.insert(all.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& argument : all)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        EXPECT_EQ(posix_spawn(&m_pid, QEV_HAND_OVER_PROBE, &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        ::close(err[1]);
        m_in = in[1];
        m_out = out[0];
        m_err = err[0];
    }
    ~Probe()
    {
        if (m_in >= 0)
            ::close(m_in);
        if (m_pid > 0)
            Wait();
        ::close(m_out);
        ::close(m_err);
    }

    // The next line of its output; empty when none comes within the time.
    std::string ReadLine(int timeoutMs = 10000)
    {
        for (;;) {
            const std::size_t end = m_buffer.find('\n');
            if (end != std::string::npos) {
                std::string line = m_buffer.substr(0, end);
                m_buffer.erase(0, end + 1);
                return line;
            }
            pollfd entry{m_out, POLLIN, 0};
            if (::poll(&entry, 1, timeoutMs) <= 0)
                return {};
            char chunk[4096];
            const ssize_t read = ::read(m_out, chunk, sizeof chunk);
            if (read <= 0)
                return {};
            m_buffer.append(chunk, static_cast<std::size_t>(read));
        }
    }
    // Its exit status once it has ended (its input is closed first).
    int Wait()
    {
        if (m_in >= 0) {
            ::close(m_in);
            m_in = -1;
        }
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string ErrorText()
    {
        std::string text;
        char chunk[4096];
        ssize_t read;
        while ((read = ::read(m_err, chunk, sizeof chunk)) > 0)
            text.append(chunk, static_cast<std::size_t>(read));
        return text;
    }

 private:
    pid_t m_pid = -1;
    int m_in = -1, m_out = -1, m_err = -1;
    std::string m_buffer;
};

class ShellHandOverTest : public ::testing::Test {
 protected:
    void SetUp() override
    {
        folder = fs::temp_directory_path() / ("qev_hand_over_" + std::to_string(::getpid()));
        runtime = folder / "runtime";
        fs::create_directories(runtime);
        fs::permissions(runtime, fs::perms::owner_all);
        const char* previous = std::getenv("XDG_RUNTIME_DIR");
        if (previous)
            m_previousRuntime = previous;
        ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        for (const char* name : {"a.qevx", "b.qevx", "c.qevx"})
            std::ofstream(folder / name) << "x";
    }
    void TearDown() override
    {
        if (m_previousRuntime)
            ::setenv("XDG_RUNTIME_DIR", m_previousRuntime->c_str(), 1);
        else
            ::unsetenv("XDG_RUNTIME_DIR");
        fs::remove_all(folder);
    }

    // A first editor that serves the socket.
    std::unique_ptr<Probe> StartEditor(const std::vector<std::string>& arguments = {})
    {
        auto editor = std::make_unique<Probe>(arguments, folder);
        EXPECT_EQ(editor->ReadLine(), "editor");
        EXPECT_EQ(editor->ReadLine(), "serving");
        return editor;
    }

    fs::path folder;
    fs::path runtime;

 private:
    std::optional<std::string> m_previousRuntime;
};

TEST_F(ShellHandOverTest, TheSocketIsTheRuntimeFoldersAndNoneWithoutOne)
{
    EXPECT_EQ(HandOverSocketPath(), (runtime / kHandOverSocketName).string());
    ::unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(HandOverSocketPath(), "");
    EXPECT_EQ(SendShellRequest(HandOverSocketPath(), ShellOpenRequest("/x")), HandOverResult::NoEditor);
}

TEST_F(ShellHandOverTest, ASecondStartWithDdeOpensItsFileInTheFirstOneWithoutDdeIsASecondEditor)
{
    auto first = StartEditor();
    {
        Probe second({"-DDE", "a.qevx"}, folder);
        EXPECT_EQ(second.Wait(), 0);
        EXPECT_EQ(second.ErrorText(), "");
    }
    EXPECT_EQ(first->ReadLine(), "open " + (folder / "a.qevx").string());

    Probe third({"b.qevx"}, folder);
    EXPECT_EQ(third.ReadLine(), "editor");
    // The first one serves on; the new instance opens its file itself.
    EXPECT_EQ(third.ReadLine(), "open " + (folder / "b.qevx").string());
    EXPECT_EQ(first->ReadLine(500), "");

    // A pattern of three files: three requests in the first editor.
    Probe fourth({"/dde", "*.qevx"}, folder);
    EXPECT_EQ(fourth.Wait(), 0);
    std::vector<std::string> opened;
    for (int i = 0; i < 3; ++i)
        opened.push_back(first->ReadLine());
    std::sort(opened.begin(), opened.end());
    EXPECT_EQ(opened, (std::vector<std::string>{"open " + (folder / "a.qevx").string(),
                                                "open " + (folder / "b.qevx").string(),
                                                "open " + (folder / "c.qevx").string()}));
    EXPECT_EQ(first->Wait(), 0);
    // The socket goes with its editor.
    EXPECT_FALSE(fs::exists(runtime / kHandOverSocketName));
}

TEST_F(ShellHandOverTest, WithNoEditorRunningADdeStartBecomesTheEditorAndTakesItsOwnFiles)
{
    // Left behind by an editor that did not end properly.
    {
        const int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, HandOverSocketPath().c_str());
        ASSERT_EQ(::bind(stale, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        ::close(stale);
        ASSERT_TRUE(fs::exists(runtime / kHandOverSocketName));
    }
    Probe editor({"-dde", "c.qevx"}, folder);
    EXPECT_EQ(editor.ReadLine(), "editor");
    EXPECT_EQ(editor.ReadLine(), "serving");
    EXPECT_EQ(editor.ReadLine(), "open " + (folder / "c.qevx").string());
    Probe second({"-dde", "a.qevx"}, folder);
    EXPECT_EQ(second.Wait(), 0);
    EXPECT_EQ(editor.ReadLine(), "open " + (folder / "a.qevx").string());
}

TEST_F(ShellHandOverTest, ARequestOf600CharactersOpensWholeOneBeyondTheBoundIsRefused)
{
    // A path of 600 characters and more: folders of 200.
    fs::path deep = folder;
    for (char c : {'p', 'q', 'r'})
        deep /= std::string(200, c);
    fs::create_directories(deep);
    const fs::path file = deep / "long.qevx";
    std::ofstream(file) << "x";
    ASSERT_GE(ShellOpenRequest(file.string()).size(), 600u);

    auto editor = StartEditor();
    Probe sender({"-dde", file.string()}, folder);
    EXPECT_EQ(sender.Wait(), 0);
    EXPECT_EQ(editor->ReadLine(), "open " + file.string());

    // At the bound, taken; one byte beyond, refused: one line, status 1, nothing opened.
    ShellCommand command;
    command.dde = true;
    const std::size_t wrapping = ShellOpenRequest("").size();
    command.files = {"/" + std::string(kMaxShellRequestBytes - wrapping - 1, 'x')};
    std::ostringstream err;
    EXPECT_EQ(HandOverToRunningEditor(command, HandOverSocketPath(), err), 0);
    EXPECT_EQ(editor->ReadLine(), "open " + command.files[0]);
    command.files = {"/" + std::string(kMaxShellRequestBytes - wrapping, 'x'), "/then.qevx"};
    EXPECT_EQ(HandOverToRunningEditor(command, HandOverSocketPath(), err), 1);
    const std::string said = err.str();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(err.str().find("65536"), std::string::npos) << err.str();
    EXPECT_EQ(SendShellRequest(HandOverSocketPath(), std::string(10 * kMaxShellRequestBytes, 'x')),
              HandOverResult::Refused);
    // A start whose argument is a path beyond the bound (too long for the system
    // to look at) is refused the same way, its line naming the path shortened
    // (was: nothing taken, status 0, silently).
    Probe longStart({"-dde", std::string(70 * 1024, 'a') + ".qevx"}, folder);
    EXPECT_EQ(longStart.Wait(), 1);
    const std::string longSaid = longStart.ErrorText();
    EXPECT_EQ(std::count(longSaid.begin(), longSaid.end(), '\n'), 1) << longSaid.size();
    EXPECT_LT(longSaid.size(), 300u);
    EXPECT_NE(longSaid.find("aaa...aaa"), std::string::npos);
    EXPECT_NE(longSaid.find(".qevx ("), std::string::npos);
    EXPECT_EQ(editor->ReadLine(500), "");
    // The editor serves on after a refusal.
    EXPECT_EQ(SendShellRequest(HandOverSocketPath(), ShellOpenRequest("/after")), HandOverResult::Delivered);
    EXPECT_EQ(editor->ReadLine(), "open /after");
}

TEST_F(ShellHandOverTest, OneEditorServesASocketAndAnEmptyRequestIsOne)
{
    std::vector<std::string> received;
    std::mutex mutex;
    CShellRequestServer server;
    ASSERT_TRUE(server.Listen(HandOverSocketPath(), [&](std::string request) {
        const std::lock_guard<std::mutex> guard(mutex);
        received.push_back(std::move(request));
    }));
    // A second server on the same socket serves nothing.
    CShellRequestServer second;
    EXPECT_FALSE(second.Listen(HandOverSocketPath(), [](std::string) {}));
    // A request of no length is delivered as such.
    EXPECT_EQ(SendShellRequest(HandOverSocketPath(), ""), HandOverResult::Delivered);
    server.Stop();
    EXPECT_EQ(received, std::vector<std::string>{""});
    EXPECT_EQ(SendShellRequest(HandOverSocketPath(), "x"), HandOverResult::NoEditor);

    // A file or a link of that name is not a socket left behind: it stays, nothing serves.
    const fs::path socket = HandOverSocketPath();
    std::ofstream(socket) << "kept";
    EXPECT_FALSE(server.Listen(socket.string(), [](std::string) {}));
    EXPECT_EQ(std::ifstream(socket).get(), 'k');
    fs::remove(socket);
    fs::create_symlink(folder / "a.qevx", socket);
    EXPECT_FALSE(server.Listen(socket.string(), [](std::string) {}));
    EXPECT_TRUE(fs::is_symlink(socket));
    EXPECT_EQ(std::ifstream(folder / "a.qevx").get(), 'x');
    fs::remove(socket);
    fs::create_directory(socket);
    EXPECT_FALSE(server.Listen(socket.string(), [](std::string) {}));
    EXPECT_TRUE(fs::is_directory(socket));
}

}  // namespace shell_hand_over_test
}  // namespace qev::editor
