#include "common/files/processes.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "common/text/text_conversions.h"
#include "common/threads/platform/win32_api.h"

extern char** environ;

namespace tqc {

namespace {

bool Fail(DWORD code)
{
    SetLastError(code);
    return false;
}

bool IsOverLong(const char* text) noexcept
{
    return text && std::strlen(text) > static_cast<std::size_t>(kMaxCommandLine);
}

// Starts argv[0] (searched in PATH) with the arguments; the child keeps only
// descriptors 0 to 2. Returns 0 or the errno value of the failure.
int Spawn(char* const* argv, pid_t& pid)
{
    posix_spawn_file_actions_t actions;
    int error = posix_spawn_file_actions_init(&actions);
    if (error != 0)
        return error;
    error = posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    if (error == 0)
        error = posix_spawnp(&pid, argv[0], &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    return error;
}

DWORD WaitForExit(pid_t pid)
{
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return STILL_ACTIVE;
    }
    if (WIFEXITED(status))
        return static_cast<DWORD>(WEXITSTATUS(status));
    if (WIFSIGNALED(status))
        return 128u + static_cast<DWORD>(WTERMSIG(status));
    return STILL_ACTIVE;
}

// Reaps a child that is not waited for when it ends, so it leaves no zombie.
void ReapLater(pid_t pid) noexcept
{
    try {
        std::thread([pid] { WaitForExit(pid); }).detach();
    } catch (const std::system_error&) {
        // no thread to spare: the child stays a zombie until this process ends
    }
}

// Starts the program, then waits for it or leaves it to a reaper thread.
bool Start(char* const* argv, bool wait, DWORD* exitCode)
{
    pid_t pid = 0;
    const int error = Spawn(argv, pid);
    if (error != 0)
        return Fail(qev::ErrorFromErrno(error));
    DWORD code = STILL_ACTIVE;
    if (wait)
        code = WaitForExit(pid);
    else
        ReapLater(pid);
    if (exitCode)
        *exitCode = code;
    SetLastError(NO_ERROR);
    return true;
}

}  // namespace

bool RunProcess(const char* commandLine, DWORD* exitCode, bool wait)
{
    if (IsOverLong(commandLine))
        return Fail(ERROR_FILENAME_EXCED_RANGE);
    CTQString::List arguments = SplitCommandLine(commandLine ? commandLine : "");
    if (arguments.empty())
        return Fail(ERROR_BAD_ARGUMENTS);
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (CTQString& argument : arguments)
        argv.push_back(const_cast<char*>(argument.GetString()));
    argv.push_back(nullptr);
    return Start(argv.data(), wait, exitCode);
}

bool RunShellCommand(const char* command, bool wait, bool /*close*/)
{
    if (IsOverLong(command))
        return Fail(ERROR_FILENAME_EXCED_RANGE);
    char shell[] = "/bin/sh";
    char option[] = "-c";
    std::string text(command ? command : "");
    char* argv[] = {shell, option, text.data(), nullptr};
    return Start(argv, wait, nullptr);
}

}  // namespace tqc
