#include "catalogs/base/krlibs/buffer_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace KRLibs {

bool CBufferFile::Open(const std::string& path, std::int64_t offset, int moveMethod)
{
    Close();
    m_error.clear();
    m_file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat status {};
    if (m_file < 0 || ::fstat(m_file, &status) != 0 || S_ISDIR(status.st_mode))
        return Fail(m_file >= 0 && S_ISDIR(status.st_mode) ? EISDIR : errno);
    m_size = S_ISREG(status.st_mode) ? status.st_size : 0;
    m_position = 0;
    if (offset != 0) {
        if (moveMethod == kFromBegin || moveMethod == kFromEnd) {
            const off_t moved = ::lseek(m_file, offset, moveMethod == kFromBegin ? SEEK_SET : SEEK_END);
            if (moved < 0)
                return Fail(errno);
            m_position = moved;
        } else {
            m_position = offset;
        }
    }
    m_endOfFile = m_size == 0 || m_position >= m_size;
    return true;
}

bool CBufferFile::Fail(int error)
{
    m_error = std::strerror(error);
    Close();
    return false;
}

std::size_t CBufferFile::Read(void* destination, std::size_t count)
{
    if (m_file < 0 || count == 0)
        return 0;
    std::size_t total = 0;
    while (total < count) {
        const ssize_t n = ::read(m_file, static_cast<char*>(destination) + total, count - total);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        total += static_cast<std::size_t>(n);
    }
    m_position += static_cast<std::int64_t>(total);
    if (m_position >= m_size)
        m_endOfFile = true;
    return total;
}

void CBufferFile::Close()
{
    if (m_file >= 0)
        ::close(m_file);
    m_file = -1;
    m_endOfFile = true;
    m_size = 0;
    m_position = 0;
}

}  // namespace KRLibs
