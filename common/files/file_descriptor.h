#pragma once
// An open file descriptor owned by a scope: closed at its end. Closing keeps
// errno, so a failure being reported is not overwritten by the close.
#include <unistd.h>

#include <cerrno>

namespace tqc::detail {

class FileDescriptor {
 public:
    explicit FileDescriptor(int fd) noexcept : m_fd(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor()
    {
        if (m_fd >= 0) {
            const int saved = errno;
            ::close(m_fd);
            errno = saved;
        }
    }

    int Get() const noexcept { return m_fd; }
    bool IsOpen() const noexcept { return m_fd >= 0; }

    // Closes now, so that a failure to flush counts; false (errno set) when it failed.
    bool Close() noexcept
    {
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0;
    }

 private:
    int m_fd;
};

}  // namespace tqc::detail
