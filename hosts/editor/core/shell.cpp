#include "hosts/editor/core/shell.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "common/base/exceptions.h"
#include "common/base/win32.h"

extern char** environ;

namespace {

// xdg-open's exit statuses that have a shell-open code of their own.
constexpr int kXdgNoSuchFile = 2;
constexpr int kXdgNoProgram = 3;

int CodeOfStatus(int status)
{
    if (WIFEXITED(status)) {
        const int code = WEXITSTATUS(status);
        if (code == 0)
            return kShellOpenSucceeded;
        if (code == kXdgNoSuchFile)
            return SE_ERR_FNF;
        return code == kXdgNoProgram ? SE_ERR_NOASSOC : code;
    }
    return 128 + WTERMSIG(status);  // as a shell reports a program that a signal ended
}

}  // namespace

bool ShellOpen(const char* file, int /*showCmd*/, int* instance)
{
    int code = SE_ERR_FNF;
    if (file && file[0]) {
        // A name that begins with '-' is a file, never an option of xdg-open.
        const std::string argument = file[0] == '-' ? std::string("./") + file : std::string(file);
        char program[] = "xdg-open";
        char* const argv[] = {program, const_cast<char*>(argument.c_str()), nullptr};
        pid_t child = 0;
        if (posix_spawnp(&child, program, nullptr, nullptr, argv, environ) != 0) {
            code = SE_ERR_NOASSOC;
        } else {
            int status = 0;
            while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
            }
            code = CodeOfStatus(status);
        }
    }
    if (instance)
        *instance = code;
    return code == kShellOpenSucceeded;
}

CTQAppSyncMutex::~CTQAppSyncMutex()
{
    if (m_fd >= 0)
        ::close(m_fd);  // closing lets the lock go
}

void CTQAppSyncMutex::Create(const char* name)
{
    std::string fileName = std::string("TQAppSync::") + (name ? name : "");
    for (char& c : fileName)
        if (c == '/')
            c = '_';
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::string folder = runtime && runtime[0] == '/' ? runtime : "/tmp";
    std::string path = folder + '/' + fileName + ".lock";
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        throw CTQWin32Exception(qev::ErrorFromErrno(errno));
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = fd;
    m_path = std::move(path);
    m_firstInstance = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
}
