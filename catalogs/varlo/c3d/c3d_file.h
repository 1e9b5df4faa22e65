#pragma once
// The part of the C3D motion-capture format that the C3D reader plays: the
// header, the parameter section (kept whole, POINT:SCALE and POINT:LABELS
// used) and the 3D points of each frame; the analog values are skipped.
//
// A file is a sequence of 512-byte blocks numbered from 1, read as
// little-endian integers and IEEE single floats (the processor type of the
// parameter section is not examined). The header names the block of the
// parameter section (byte 0), carries the key 0x50 (byte 1), the points and
// analog values of a frame (words 2 and 3), the first and last frame numbers
// (words 4 and 5), the block of the data section (word 9) and the frame rate
// (float at byte 20). A frame holds its points (X, Y, Z and a fourth word,
// four floats or four 16-bit integers) and then its analog values; the fourth
// word is not examined and integer coordinates are given as stored.
//
// What comes from the file is bounded by what the file holds: a parameter
// record is read only when it fits in the bytes left of its section (the
// section's own block count, or the file's end when that count is 0) and a
// record that does not fit ends the section with the records before it kept;
// the frames are those that the file holds whole, at most the header's count.
// A block number of 0 for either section makes the file no C3D file.
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "qev/types.h"

namespace Qev::varlo {

inline constexpr std::size_t kC3DBlockSize = 512;
inline constexpr std::uint8_t kC3DKey = 0x50;

struct C3DHeader {
    std::uint8_t parameterBlock = 0;
    std::uint8_t key = 0;
    std::uint16_t points = 0;
    std::uint16_t analogs = 0;
    std::uint16_t firstFrame = 0;
    std::uint16_t lastFrame = 0;
    float scale = 0.0f;
    std::uint16_t dataBlock = 0;
    float frameRate = 0.0f;

    // The header's frame count, last - first + 1 (0 when the last frame is
    // below the first).
    std::int64_t FrameCount() const;
};

// The header from the first 512 bytes of a file.
C3DHeader ReadC3DHeader(const std::uint8_t* bytes);

// One parameter record: its data in the form of its type, first dimension
// varying fastest: character data (-1) as strings of the first dimension's
// length, blanks kept; bytes (1), 16-bit integers (2) and floats (4) as rows
// of the first dimension's length. Data of another type is skipped.
struct C3DParameter {
    std::string name;
    std::string description;
    std::int8_t type = 0;
    bool locked = false;
    std::vector<std::uint8_t> dimensions;
    std::vector<std::string> strings;
    std::vector<std::vector<double>> rows;
};

struct C3DGroup {
    std::string name;
    std::string description;
    bool locked = false;
    std::map<std::string, C3DParameter> parameters;
};

// The parameter section: groups by number (the first of a number stays),
// each with its parameters by name (the first of a name stays); a parameter
// whose group has not appeared yet is dropped.
struct C3DParameters {
    std::map<int, C3DGroup> groups;
    // The number of the group named "POINT", 0 when there is none.
    int pointGroup = 0;

    const C3DParameter* Find(const std::string& group, const std::string& name) const;
};

// Reads the records that follow the 4-byte section header, in sequence, to
// the record whose id or offset word is 0, or to the first that does not fit
// in the bytes given.
C3DParameters ParseC3DParameters(std::span<const std::uint8_t> records);

// The time key of frame k at the frame rate: trunc(((1 / rate) * k) * 10^7)
// with each step rounded to a single float (frame 5 at 100 frames per second
// is 499999). Nothing when the rate is not a positive number or the key
// would not fit in a TIME.
std::optional<TIME> C3DFrameTimeKey(float rate, std::int64_t k);

// Where a file's bytes come from: a file, or memory (the fuzz target).
class C3DSource {
public:
    virtual ~C3DSource() = default;
    virtual std::uint64_t Size() const = 0;
    // Copies up to `size` bytes from `offset`; the number copied.
    virtual std::size_t ReadAt(std::uint64_t offset, void* into, std::size_t size) = 0;
};
std::unique_ptr<C3DSource> MemoryC3DSource(std::vector<std::uint8_t> bytes);

enum class C3DOpenResult { kOpened, kCannotOpen, kNotC3D };

class C3DFile {
public:
    C3DFile() = default;
    ~C3DFile();
    C3DFile(const C3DFile&) = delete;
    C3DFile& operator=(const C3DFile&) = delete;

    // The file at the path (a regular file only, refused without waiting
    // when it is a FIFO), or the bytes of a source.
    C3DOpenResult Open(const std::string& path);
    C3DOpenResult Open(std::unique_ptr<C3DSource> source);
    void Close();
    bool IsOpen() const { return m_source != nullptr; }

    const C3DHeader& Header() const { return m_header; }
    const C3DParameters& Parameters() const { return m_parameters; }
    // POINT:SCALE below 0: the points are floats; else 16-bit integers.
    bool FloatForm() const { return m_floatForm; }
    int PointCount() const { return m_header.points; }
    std::size_t FrameSize() const { return m_frameSize; }
    // The frames the file holds whole (at most the header's count).
    std::int64_t FrameCount() const { return m_frames; }
    std::uint64_t FrameOffset(std::int64_t k) const { return m_dataStart + static_cast<std::uint64_t>(k) * m_frameSize; }
    // Point i's label with every blank removed; "" for a point without one
    // (an empty label, or none in POINT:LABELS).
    const std::vector<std::string>& PointLabels() const { return m_labels; }

    // Decodes the points of frame k (0 <= k < FrameCount()) into xyz, three
    // doubles per point; false when its bytes cannot be read.
    bool ReadFrame(std::int64_t k, double* xyz);

private:
    C3DOpenResult Load();
    const std::uint8_t* FrameBytes(std::uint64_t offset);

    std::unique_ptr<C3DSource> m_source;
    C3DHeader m_header;
    C3DParameters m_parameters;
    bool m_floatForm = false;
    std::size_t m_frameSize = 0;
    std::uint64_t m_dataStart = 0;
    std::int64_t m_frames = 0;
    std::vector<std::string> m_labels;
    // The bytes read ahead: [m_windowStart, m_windowStart + m_window.size()).
    std::vector<std::uint8_t> m_window;
    std::uint64_t m_windowStart = 0;
    std::size_t m_windowFill = 0;
};

}  // namespace Qev::varlo
