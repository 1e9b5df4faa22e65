#include "common/files/programs.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>
#include <utility>

extern char** environ;

namespace tqc {

namespace {

std::string_view NameOf(std::string_view entry) { return entry.substr(0, entry.find('=')); }

// The caller's environment, less the names unset or given, and the given entries.
std::vector<std::string> ChildEnvironment(const ProgramOptions& options)
{
    std::vector<std::string> variables = options.environment;
    for (char** variable = environ; variable && *variable; ++variable) {
        const std::string_view name = NameOf(*variable);
        const auto named = [name](const std::string& entry) { return NameOf(entry) == name; };
        if (std::none_of(options.environment.begin(), options.environment.end(), named) &&
            std::find(options.unset.begin(), options.unset.end(), name) == options.unset.end())
            variables.emplace_back(*variable);
    }
    return variables;
}

// The file actions that set one of the child's streams; 0 or an errno value.
int SetStream(posix_spawn_file_actions_t& actions, int fd, ProgramStream stream, const std::string& file, int pipeEnd)
{
    switch (stream) {
    case ProgramStream::kInherit:
        return 0;
    case ProgramStream::kDiscard:
        return posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", O_WRONLY, 0);
    case ProgramStream::kFile:
        return posix_spawn_file_actions_addopen(&actions, fd, file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    case ProgramStream::kAppend:
        return posix_spawn_file_actions_addopen(&actions, fd, file.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    case ProgramStream::kPipe:
        return pipeEnd < 0 ? EINVAL : posix_spawn_file_actions_adddup2(&actions, pipeEnd, fd);
    case ProgramStream::kOut:
        return fd == STDERR_FILENO ? posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, fd) : EINVAL;
    }
    return EINVAL;
}

}  // namespace

ChildProgram::ChildProgram(std::vector<std::string> arguments, ProgramOptions options)
    : m_ownGroup(options.ownProcessGroup)
{
    if (arguments.empty() || arguments.front().empty()) {
        m_startError = EINVAL;
        return;
    }
    int pipeEnds[2] = {-1, -1};
    if (options.out == ProgramStream::kPipe && ::pipe2(pipeEnds, O_CLOEXEC) != 0) {
        m_startError = errno;
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    int error = options.folder.empty() ? 0 : posix_spawn_file_actions_addchdir_np(&actions, options.folder.c_str());
    const std::string input = options.inputFile.empty() ? std::string("/dev/null") : options.inputFile;
    if (error == 0)
        error = posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, input.c_str(), O_RDONLY, 0);
    if (error == 0)
        error = SetStream(actions, STDOUT_FILENO, options.out, options.outFile, pipeEnds[1]);
    if (error == 0)
        error = SetStream(actions, STDERR_FILENO, options.err, options.errFile, -1);
    if (error == 0 && !options.keepDescriptors)
        error = posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    if (m_ownGroup) {
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attributes, 0);
    }
    std::vector<std::string> variables = ChildEnvironment(options);
    std::vector<char*> argv, envp;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    for (std::string& variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    if (error == 0)
        error = posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (pipeEnds[1] >= 0)
        ::close(pipeEnds[1]);
    if (error != 0) {
        m_startError = error;
        if (pipeEnds[0] >= 0)
            ::close(pipeEnds[0]);
        return;
    }
    m_pid = pid;
    if (pipeEnds[0] >= 0)
        m_output = ::fdopen(pipeEnds[0], "r");
}

ChildProgram::~ChildProgram()
{
    if (m_output)
        std::fclose(m_output);
    if (Started() && !m_waited && m_ownGroup)
        ::kill(-m_pid, SIGKILL);
    Wait();
}

std::string ChildProgram::ReadAll()
{
    std::string text;
    if (!m_output)
        return text;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, m_output)) > 0;)
        text.append(buffer, n);
    return text;
}

void ChildProgram::Ended(int status)
{
    m_waited = true;
    if (WIFEXITED(status))
        m_status = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        m_status = 128 + WTERMSIG(status);
}

int ChildProgram::Wait()
{
    if (!Started() || m_waited)
        return m_status;
    int status = 0;
    pid_t ended;
    while ((ended = ::waitpid(m_pid, &status, 0)) < 0 && errno == EINTR) {
    }
    if (ended == m_pid)
        Ended(status);
    else
        m_waited = true;  // not ours to wait for any more
    return m_status;
}

bool ChildProgram::HasEnded()
{
    if (!Started() || m_waited)
        return true;
    int status = 0;
    if (::waitpid(m_pid, &status, WNOHANG) == m_pid)
        Ended(status);
    return m_waited;
}

int RunProgram(std::vector<std::string> arguments, ProgramOptions options)
{
    return ChildProgram(std::move(arguments), std::move(options)).Wait();
}

ProgramRun RunProgramForOutput(std::vector<std::string> arguments, ProgramOptions options)
{
    options.out = ProgramStream::kPipe;
    ChildProgram child(std::move(arguments), std::move(options));
    ProgramRun run;
    run.output = child.ReadAll();
    run.status = child.Wait();
    return run;
}

}  // namespace tqc
