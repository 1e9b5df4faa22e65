#include "catalogs/base/audio/wave_file.h"

#include "common/media/riff_wave.h"

namespace Qev::base {

namespace {

constexpr std::size_t kHeaderBytes = 44;
constexpr std::uint64_t kDataSizeOffset = 40;

}  // namespace

bool WaveFile::Fail(const std::string& reason)
{
    if (!m_failed) {
        m_failed = true;
        m_error = reason;
    }
    return false;
}

// The file refused a write: the frames that reached it are the recording.
bool WaveFile::FailWriting()
{
    const std::uint64_t kept = m_file.WholeOnDisk() > kHeaderBytes ? m_file.WholeOnDisk() - kHeaderBytes : 0;
    m_dataBytes = static_cast<std::uint32_t>(kept - kept % (m_blockAlign ? m_blockAlign : 1));
    return Fail(m_file.Reason());
}

bool WaveFile::PutSizes()
{
    const std::string riff = qev::wave::LittleEndian32(static_cast<std::uint32_t>(36 + m_dataBytes));
    const std::string data = qev::wave::LittleEndian32(m_dataBytes);
    return m_file.WriteAt(qev::wave::kRiffSizeOffset, riff.data(), riff.size()) &&
           m_file.WriteAt(kDataSizeOffset, data.data(), data.size());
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
    // A device or a FIFO (a reader's stream) is written as it is.
    if (!m_file.Open(path, tqc::RecordingFile::Target::AcceptDevices))
        return Fail(m_file.Reason());

    const std::string header =
        qev::wave::Preamble(36) + qev::wave::FormatChunk(qev::wave::MakeFormat(qev::wave::kPcm, channels, rate, bitsPerSample)) +
        qev::wave::ChunkHeader("data", 0);
    const bool written = m_file.Append(header.data(), header.size()) && (m_file.MarkHeader(), m_file.Flush());
    if (!written)
        FailWriting();
    return true;
}

bool WaveFile::Append(const void* bytes, std::size_t count)
{
    if (!m_file.IsOpen() || m_failed)
        return false;
    const std::uint64_t room = m_maxDataBytes - m_dataBytes;
    const bool fits = count <= room;
    if (!fits)
        count = static_cast<std::size_t>(room - room % (m_blockAlign ? m_blockAlign : 1));
    if (count && !m_file.Append(bytes, count))
        return FailWriting();
    m_file.MarkWhole();
    m_dataBytes += static_cast<std::uint32_t>(count);
    // The sizes follow the frames on disk while the recording runs; a pipe
    // has no header to go back to, and gets the frames as often.
    if (m_file.CheckpointDue() && !(m_file.IsSeekable() ? PutSizes() : m_file.Flush()))
        return FailWriting();
    if (!fits)
        return Fail("the file reached the 4 GiB size limit of the wave format");
    return true;
}

bool WaveFile::Close()
{
    if (!m_file.IsOpen())
        return !m_failed;
    // The sizes of what stayed are put in after a failure too.
    if (!PutSizes() && !m_failed)
        Fail(m_file.Reason());
    // A recording cut at the format's size bound is whole all the same.
    if (!m_file.Finish() && !m_failed)
        Fail(m_file.Reason());
    return !m_failed;
}

}  // namespace Qev::base
