#pragma once
// A file read front to back in small pieces, its position kept against its
// size so that the reader can ask for the end of the file after each read.
// Only existing regular files open (a mistyped name is not created; a FIFO is
// refused at once rather than waited on, like a folder or a device); the
// reason of a failed open is the system's text.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace KRLibs {

// What reads bytes in order: the file below, or memory.
class IByteReader {
public:
    virtual ~IByteReader() = default;
    // Up to `count` bytes into the destination; the number read (0 at the end
    // or on failure).
    virtual std::size_t Read(void* destination, std::size_t count) = 0;
};

class CBufferFile : public IByteReader {
public:
    enum MoveMethod : int { kFromBegin = 0, kFromCurrent = 1, kFromEnd = 2 };

    CBufferFile() = default;
    ~CBufferFile() override { Close(); }
    CBufferFile(const CBufferFile&) = delete;
    CBufferFile& operator=(const CBufferFile&) = delete;

    // Opens an existing file for reading, moved by the offset from the
    // beginning or the end (another method takes the offset as the position
    // without moving). False with the reason in Error() when it cannot.
    bool Open(const std::string& path, std::int64_t offset = 0, int moveMethod = kFromBegin);
    std::size_t Read(void* destination, std::size_t count) override;
    bool IsEndOfFile() const { return m_endOfFile; }
    void Close();

    std::int64_t Size() const { return m_size; }
    std::int64_t Position() const { return m_position; }
    const std::string& Error() const { return m_error; }

private:
    bool Fail(int error);

    std::FILE* m_file = nullptr;
    bool m_endOfFile = true;
    std::int64_t m_size = 0;
    std::int64_t m_position = 0;
    std::string m_error;
};

}  // namespace KRLibs
