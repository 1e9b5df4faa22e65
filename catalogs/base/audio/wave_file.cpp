#include "catalogs/base/audio/wave_file.h"

#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "common/base/system_error.h"
#include "common/files/files.h"

namespace Qev::base {

namespace {

constexpr std::size_t kHeaderBytes = 44;
constexpr long kRiffSizeOffset = 4;
constexpr long kDataSizeOffset = 40;

void Put16(std::uint8_t* at, std::uint16_t value)
{
    at[0] = static_cast<std::uint8_t>(value);
    at[1] = static_cast<std::uint8_t>(value >> 8);
}
void Put32(std::uint8_t* at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::string Reason() { return std::strerror(errno); }

}  // namespace

bool WaveFile::Fail(const std::string& reason)
{
    if (!m_failed) {
        m_failed = true;
        m_error = reason;
    }
    return false;
}

bool WaveFile::Open(const std::string& path, std::uint16_t channels, std::uint32_t rate,
                    std::uint16_t bitsPerSample)
{
    Close();
    m_path = path;
    m_failed = false;
    m_error.clear();
    m_dataBytes = 0;
    m_blockAlign = static_cast<std::uint16_t>(bitsPerSample / 8 * channels);
    errno = 0;
    struct stat target {};
    const bool special = ::stat(path.c_str(), &target) == 0 && !S_ISREG(target.st_mode) && !S_ISDIR(target.st_mode);
    if (special) {
        // A device or a FIFO (a reader's stream) is written as it is.
        m_file = std::fopen(path.c_str(), "w+b");
    } else {
        // A file is recorded beside the one named and takes its place once
        // the recording is whole: a recording that fails leaves the old file.
        m_replacement = std::make_unique<tqc::ReplacingFile>();
        if (m_replacement->Open(path.c_str(), false))
            m_file = m_replacement->Stream();
    }
    if (!m_file) {
        m_replacement.reset();
        return Fail(Reason());
    }
    std::setvbuf(m_file, nullptr, _IONBF, 0);

    std::array<std::uint8_t, kHeaderBytes> header{};
    std::memcpy(&header[0], "RIFF", 4);
    std::memcpy(&header[8], "WAVE", 4);
    std::memcpy(&header[12], "fmt ", 4);
    Put32(&header[16], 16);
    Put16(&header[20], 1);  // PCM
    Put16(&header[22], channels);
    Put32(&header[24], rate);
    Put32(&header[28], static_cast<std::uint32_t>(m_blockAlign) * rate);
    Put16(&header[32], m_blockAlign);
    Put16(&header[34], bitsPerSample);
    std::memcpy(&header[36], "data", 4);
    if (std::fwrite(header.data(), 1, header.size(), m_file) != header.size())
        Fail(Reason());
    return true;
}

bool WaveFile::Append(const void* bytes, std::size_t count)
{
    if (!m_file || m_failed)
        return false;
    const std::uint64_t room = m_maxDataBytes - m_dataBytes;
    bool fits = count <= room;
    if (!fits)
        count = static_cast<std::size_t>(room - room % (m_blockAlign ? m_blockAlign : 1));
    errno = 0;
    const std::size_t written = count ? std::fwrite(bytes, 1, count, m_file) : 0;
    m_dataBytes += static_cast<std::uint32_t>(written);
    if (written != count)
        return Fail(errno ? Reason() : "short write");
    if (!fits) {
        m_bounded = true;
        return Fail("the file reached the 4 GiB size limit of the wave format");
    }
    return true;
}

bool WaveFile::Close()
{
    if (!m_file)
        return !m_failed;
    std::array<std::uint8_t, 4> size{};
    const auto patch = [&](long offset, std::uint32_t value) {
        Put32(size.data(), value);
        errno = 0;
        return std::fseek(m_file, offset, SEEK_SET) == 0 && std::fwrite(size.data(), 1, 4, m_file) == 4;
    };
    const bool failedBefore = m_failed;
    if (!patch(kRiffSizeOffset, 36 + m_dataBytes) || !patch(kDataSizeOffset, m_dataBytes))
        Fail(Reason());
    errno = 0;
    if (m_replacement) {
        // A recording cut at the format's size bound is whole all the same.
        if (m_failed && !(m_bounded && failedBefore && m_error.find("4 GiB") != std::string::npos)) {
            m_replacement->Abandon();
        } else if (!m_replacement->Commit()) {
            Fail(tqc::GetSystemErrorText());
        }
        m_replacement.reset();
    } else if (std::fclose(m_file) != 0) {
        Fail(Reason());
    }
    m_file = nullptr;
    m_bounded = false;
    return !m_failed;
}

}  // namespace Qev::base
