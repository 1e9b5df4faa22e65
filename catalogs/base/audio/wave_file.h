#pragma once
// A PCM wave file written front to back as a recording (recording_file.h):
// the 44-byte header at Open, the sample bytes appended, the RIFF and data
// sizes put in at least twice a second while buffers come and at Close, so
// that the file reads whole up to its last checkpoint when the process dies.
// A refused write, or a block that would take the data past what the 32-bit
// sizes can hold, is an error that stops the writing for good: the header is
// then made to match the frames that stayed, Error() says what happened, and
// what was written stays readable; a file over an existing one is written as
// "<name>.partial" and replaces it only when whole (see Open).
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/files/recording_file.h"

namespace Qev::base {

class WaveFile {
public:
    // The most sample bytes a file holds: its RIFF size, 36 + data, is 32 bits.
    static constexpr std::uint64_t kMaxDataBytes = 0xFFFFFFFFULL - 36;

    explicit WaveFile(std::uint64_t maxDataBytes = kMaxDataBytes) : m_maxDataBytes(maxDataBytes) {}
    ~WaveFile() { Close(); }
    WaveFile(const WaveFile&) = delete;
    WaveFile& operator=(const WaveFile&) = delete;

    // Creates the file and writes the header; false with the reason in
    // Error() when the file cannot be created. Over an existing file the
    // recording is made beside it, which it replaces at Close once whole (a
    // recording that failed leaves the old file; one cut at the size bound is
    // whole); a device or a FIFO is written as it is. A header that cannot be
    // written fails the writing (Failed()) of a file that is open.
    bool Open(const std::string& path, std::uint16_t channels, std::uint32_t rate, std::uint16_t bitsPerSample);
    // Appends sample bytes, whole frames. At the size bound the frames that
    // still fit are written and the answer is false; after a false answer
    // nothing more is written.
    bool Append(const void* bytes, std::size_t count);
    // Patches the sizes and closes the file; false when that failed (or the
    // writing had failed before). Nothing happens when no file is open.
    bool Close();

    bool IsOpen() const { return m_file.IsOpen(); }
    bool Failed() const { return m_failed; }
    // That a take an earlier recording left was moved aside, or that a take
    // without a frame was removed, once.
    std::string TakeNotice() { return m_file.TakeNotice(); }
    // The block whose recordings the files are (recording_file.h).
    void SetOwner(const void* id, const std::string& name) { m_file.SetOwner(id, name); }
    const std::string& Error() const { return m_error; }
    std::uint32_t DataBytes() const { return m_dataBytes; }
    std::uint16_t BlockAlign() const { return m_blockAlign; }

private:
    bool Fail(const std::string& reason);
    bool FailWriting();
    bool PutSizes();

    tqc::RecordingFile m_file;
    std::string m_path;
    std::uint64_t m_maxDataBytes;
    std::uint32_t m_dataBytes = 0;
    std::uint16_t m_blockAlign = 1;
    bool m_failed = false;
    std::string m_error;
};

}  // namespace Qev::base
