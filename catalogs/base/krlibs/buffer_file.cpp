#include "catalogs/base/krlibs/buffer_file.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <cerrno>
#include <cstring>

#include "common/files/files.h"

namespace KRLibs {

bool CBufferFile::Open(const std::string& path, std::int64_t offset, int moveMethod)
{
    Close();
    m_error.clear();
    m_file = tqc::OpenRegularFileStream(path.c_str());
    if (!m_file) {
        const int error = errno;
        m_error = error != 0 ? std::strerror(error) : "Not a regular file";
        return false;
    }
    struct stat status {};
    if (::fstat(::fileno(m_file), &status) != 0)
        return Fail(errno);
    m_size = status.st_size;
    m_position = 0;
    if (offset != 0) {
        if (moveMethod == kFromBegin || moveMethod == kFromEnd) {
            if (::fseeko(m_file, static_cast<off_t>(offset), moveMethod == kFromBegin ? SEEK_SET : SEEK_END) != 0)
                return Fail(errno);
            m_position = ::ftello(m_file);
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
    if (!m_file || count == 0)
        return 0;
    const std::size_t total = std::fread(destination, 1, count, m_file);
    m_position += static_cast<std::int64_t>(total);
    if (m_position >= m_size)
        m_endOfFile = true;
    return total;
}

void CBufferFile::Close()
{
    if (m_file)
        std::fclose(m_file);
    m_file = nullptr;
    m_endOfFile = true;
    m_size = 0;
    m_position = 0;
}

}  // namespace KRLibs
