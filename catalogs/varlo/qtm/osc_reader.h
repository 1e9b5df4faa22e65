#pragma once
// The real-time stream of the motion-capture server as its UDP payloads
// carry it: OSC 1.0 packets (numbers big-endian; a string ends with a NUL and
// is padded with NULs to a multiple of 4 bytes), each one message or a bundle
// ("#bundle", a NUL and an 8-byte time tag, which is not read, then elements
// of an int32 size and that many bytes of one message).
//
// Messages of the stream:
//   "/qtm/data" ",hiiiii"      the capture time in microseconds, the packed
//                              SMPTE timecode, the frame number, three more
//                              (other type tags: passed over)
//   "/qtm/3d_no_labels" ",i" + 4 n tags: n, then n records of x, y, z (f)
//                              and the marker's id (i)
//   "/qtm/3d/<name>" ",fff"    the identified marker of that name
//   any other "/qtm..."        passed over ("/qtm/cmd_res", say)
//
// A packet is decoded whole or not at all: a message that is cut short,
// whose address does not begin with "/qtm" (a bundle inside a bundle), whose
// type tags do not match its address or its count, or a bundle element whose
// size is not a positive multiple of 4 within the bytes left, ends the
// decoding; a bad element size ends the bundle with what came before it
// kept.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace Qev::varlo::osc {

// Reads the items of a message in turn; a read that would need more bytes
// than are left fails and leaves the position where it was.
class Reader {
public:
    Reader(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

    // A string up to its NUL, the position past its padding (or at the end
    // when the padding is cut short); false when no NUL is left.
    bool String(std::string_view& text);
    bool Int32(std::int32_t& value);
    bool Int64(std::int64_t& value);
    bool Float32(float& value);
    std::size_t Left() const { return m_size - m_at; }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
};

}  // namespace Qev::varlo::osc

namespace Qev::varlo::qtm {

// What a packet brought, given as it is decoded.
class PacketSink {
public:
    virtual void OnData(std::int64_t microseconds, std::int32_t smpte, std::int32_t frame) = 0;
    // The unidentified markers' message, before its markers.
    virtual void OnUnidentified() = 0;
    virtual void OnUnidentifiedMarker(std::int32_t id, float x, float y, float z) = 0;
    virtual void OnIdentifiedMarker(std::string_view name, float x, float y, float z) = 0;

protected:
    ~PacketSink() = default;
};

// Decodes the payload; false when it is no packet of the stream (what the
// sink was given before then is to be dropped). An empty payload, or a
// message without an address or without bytes after it, brings nothing and
// is no fault.
bool DecodePacket(const std::uint8_t* data, std::size_t size, PacketSink& sink);

}  // namespace Qev::varlo::qtm
