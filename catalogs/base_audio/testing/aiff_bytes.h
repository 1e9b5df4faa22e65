#pragma once
// AIFF files built byte by byte for the tests, the fuzz seeds and the
// benchmark: chunks in any order and layout, sizes that lie, pad bytes or
// none, sample frames in big-endian order.
#include <array>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace Qev::testing::aiff {

inline std::string BigEndian(std::uint64_t value, int bytes)
{
    std::string text;
    for (int i = bytes - 1; i >= 0; --i)
        text.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    return text;
}
inline std::string U16(std::uint32_t value) { return BigEndian(value, 2); }
inline std::string U32(std::uint32_t value) { return BigEndian(value, 4); }

// A chunk: its id, the size written (the data's by default) and the data,
// with the pad byte after an odd size unless told otherwise.
inline std::string Chunk(const std::string& id, const std::string& data, bool pad = true)
{
    std::string bytes = id + U32(static_cast<std::uint32_t>(data.size())) + data;
    if (pad && data.size() % 2)
        bytes.push_back('\0');
    return bytes;
}
inline std::string ChunkWithSize(const std::string& id, std::uint32_t size, const std::string& data)
{
    return id + U32(size) + data;
}

// The form around the chunks: "FORM", the form's length, the type.
inline std::string Form(const std::string& chunks, const std::string& type = "AIFF")
{
    return "FORM" + U32(static_cast<std::uint32_t>(chunks.size() + 4)) + type + chunks;
}

// A rate as an 80-bit IEEE 754 extended number (positive rates; 0 gives
// ten zero bytes).
inline std::string Extended(double rate)
{
    if (rate <= 0.0)
        return std::string(10, '\0');
    int exponent = 0;
    const double fraction = std::frexp(rate, &exponent);  // rate = fraction x 2^exponent
    const auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 64));
    return BigEndian(static_cast<std::uint64_t>(16383 + exponent - 1), 2) + BigEndian(mantissa, 8);
}

inline std::string CommonData(std::int32_t channels, std::uint32_t frames, std::int32_t bits, double rate)
{
    return U16(static_cast<std::uint32_t>(channels)) + U32(frames) + U16(static_cast<std::uint32_t>(bits)) +
           Extended(rate);
}
inline std::string Common(std::int32_t channels, std::uint32_t frames, std::int32_t bits, double rate)
{
    return Chunk("COMM", CommonData(channels, frames, bits, rate));
}

// A pascal string with its pad byte: count and characters take an even number.
inline std::string PString(const std::string& text)
{
    std::string bytes = std::string(1, static_cast<char>(text.size())) + text;
    if (bytes.size() % 2)
        bytes.push_back('\0');
    return bytes;
}

struct Marker {
    std::uint16_t id;
    std::uint32_t position;
    std::string name;
};
inline std::string Markers(const std::vector<Marker>& markers)
{
    std::string data = U16(static_cast<std::uint32_t>(markers.size()));
    for (const Marker& marker : markers)
        data += U16(marker.id) + U32(marker.position) + PString(marker.name);
    return Chunk("MARK", data);
}

struct Comment {
    std::uint32_t timeStamp;
    std::uint16_t marker;
    std::string text;
};
inline std::string Comments(const std::vector<Comment>& comments)
{
    std::string data = U16(static_cast<std::uint32_t>(comments.size()));
    for (const Comment& comment : comments) {
        data += U32(comment.timeStamp) + U16(comment.marker) + U16(static_cast<std::uint32_t>(comment.text.size())) +
                comment.text;
        if (comment.text.size() % 2)
            data.push_back('\0');
    }
    return Chunk("COMT", data);
}

// The sound data chunk: offset, block size, `offset` bytes to skip, samples.
inline std::string Sound(const std::string& samples, std::uint32_t offset = 0)
{
    return Chunk("SSND", U32(offset) + U32(0) + std::string(offset, '\x55') + samples);
}

// Interleaved frames of `bits`-bit big-endian samples, the values given
// frame after frame (channel values consecutive).
inline std::string Samples(const std::vector<std::int32_t>& values, std::int32_t bits)
{
    std::string bytes;
    for (const std::int32_t value : values)
        bytes += BigEndian(static_cast<std::uint32_t>(value), bits / 8);
    return bytes;
}

inline void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace Qev::testing::aiff
