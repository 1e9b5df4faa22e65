#pragma once
// WAVE files for the tests of the convolution module, built byte by byte:
// little-endian fields, chunks (with the pad byte after an odd size, unless
// asked not to), and the usual PCM file of some frames.
#include <cstdint>
#include <string>
#include <vector>

namespace Qev::testing {

inline std::string Le16(std::uint16_t v) { return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }
inline std::string Le32(std::uint32_t v)
{
    return Le16(static_cast<std::uint16_t>(v & 0xFFFF)) + Le16(static_cast<std::uint16_t>(v >> 16));
}

inline std::string Chunk(const std::string& id, const std::string& body, bool pad = true)
{
    const std::string padding = pad && body.size() % 2 ? std::string(1, '\0') : std::string();
    return id + Le32(static_cast<std::uint32_t>(body.size())) + body + padding;
}

// The fields of a "fmt " chunk, consistent unless changed.
struct Format {
    std::uint16_t tag = 1;
    std::uint16_t channels = 1;
    std::uint32_t rate = 16000;
    std::uint16_t bits = 16;
    std::uint32_t byteRate = 0;  // 0: channels x rate x bits / 8
    std::uint16_t align = 0;     // 0: channels x bits / 8
    std::string extra;           // after the 16 bytes
};

inline std::string FmtChunk(const Format& f)
{
    const std::uint32_t byteRate = f.byteRate ? f.byteRate : f.channels * f.rate * f.bits / 8u;
    const std::uint16_t align = f.align ? f.align : static_cast<std::uint16_t>(f.channels * f.bits / 8u);
    return Chunk("fmt ", Le16(f.tag) + Le16(f.channels) + Le32(f.rate) + Le32(byteRate) + Le16(align) + Le16(f.bits) +
                             f.extra);
}

inline std::string Riff(const std::string& chunks, const std::string& form = "WAVE")
{
    return "RIFF" + Le32(static_cast<std::uint32_t>(4 + chunks.size())) + form + chunks;
}

// The 16-bit samples, interleaved, as data bytes.
inline std::string Samples16(const std::vector<std::int16_t>& samples)
{
    std::string bytes;
    for (const std::int16_t s : samples)
        bytes += Le16(static_cast<std::uint16_t>(s));
    return bytes;
}

// A PCM file of 16-bit samples (interleaved) at the rate.
inline std::string WaveFile16(const std::vector<std::int16_t>& samples, std::uint16_t channels = 1,
                              std::uint32_t rate = 16000)
{
    Format format;
    format.channels = channels;
    format.rate = rate;
    return Riff(FmtChunk(format) + Chunk("data", Samples16(samples)));
}

}  // namespace Qev::testing
