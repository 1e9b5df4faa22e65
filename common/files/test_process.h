#pragma once
// A program that a test runs: standard input from /dev/null, standard output
// and error in two files, in a process group of its own so that what it forks
// goes with it. A process still running at the end is killed with its group.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/files/test_folder.h"

extern char** environ;

namespace tqc::testing {

class TestProcess {
 public:
    // arguments[0] is the program's path. `environment` ("NAME=value")
    // replaces the test's own variables of the same names.
    TestProcess(std::vector<std::string> arguments, std::string outPath, std::string errPath,
                const std::vector<std::string>& environment = {})
        : m_out(std::move(outPath)), m_err(std::move(errPath))
    {
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, m_out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&files, STDERR_FILENO, m_err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attributes, 0);
        // A name twice would be read as either, whichever the program's
        // reader takes (the sanitizers' and the plug-in scanner's take the last).
        std::vector<std::string> variables = environment;
        for (char** variable = environ; *variable; ++variable) {
            const std::string_view text(*variable);
            const std::string_view name = text.substr(0, text.find('=') + 1);
            const bool given = std::any_of(environment.begin(), environment.end(), [name](const std::string& own) {
                return std::string_view(own).substr(0, own.find('=') + 1) == name;
            });
            if (!given)
                variables.emplace_back(*variable);
        }
        std::vector<char*> argv, envp;
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        for (std::string& variable : variables)
            envp.push_back(variable.data());
        envp.push_back(nullptr);
        m_started = !arguments.empty() &&
                    posix_spawn(&m_pid, argv[0], &files, &attributes, argv.data(), envp.data()) == 0;
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&files);
    }
    ~TestProcess()
    {
        if (m_started && !m_code) {
            kill(-m_pid, SIGKILL);
            Wait();
        }
    }
    TestProcess(const TestProcess&) = delete;
    TestProcess& operator=(const TestProcess&) = delete;

    bool Started() const noexcept { return m_started; }
    pid_t Pid() const noexcept { return m_pid; }
    void Signal(int signal) const { kill(m_pid, signal); }
    // The exit status as the shell sees it (128 + the signal that ended it).
    int Wait()
    {
        if (!m_code) {
            int status = 0;
            waitpid(m_pid, &status, 0);
            m_code = ExitCode(status);
        }
        return *m_code;
    }
    // True once the process has ended (its status is then kept).
    bool HasEnded()
    {
        int status = 0;
        if (m_code || waitpid(m_pid, &status, WNOHANG) != m_pid)
            return m_code.has_value();
        m_code = ExitCode(status);
        return true;
    }
    std::string Out() const { return ReadAll(m_out); }
    std::string Err() const { return ReadAll(m_err); }

 private:
    static int ExitCode(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status); }

    std::string m_out;
    std::string m_err;
    pid_t m_pid = 0;
    bool m_started = false;
    std::optional<int> m_code;
};

// A program run to its end: its status and what it wrote.
struct Ended {
    int status;
    std::string out;
    std::string err;
};

inline Ended RunToItsEnd(std::vector<std::string> arguments, const std::string& outPath, const std::string& errPath,
                         const std::vector<std::string>& environment = {})
{
    TestProcess process(std::move(arguments), outPath, errPath, environment);
    const int status = process.Wait();
    return {status, process.Out(), process.Err()};
}

}  // namespace tqc::testing
