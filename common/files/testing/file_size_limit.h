#pragma once
// Writes fail beyond a file-size limit (as on a full disk) while the guard
// lives: the process's RLIMIT_FSIZE lowered, SIGXFSZ ignored so that a write
// past it fails with EFBIG instead of ending the process.
#include <sys/resource.h>

#include <csignal>

namespace tqc::testing {

class FileSizeLimit {
 public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        m_signal = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit limited = m_old;
        limited.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_signal);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
    rlimit m_old{};
    void (*m_signal)(int) = nullptr;
};

}  // namespace tqc::testing
