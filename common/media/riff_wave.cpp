#include "common/media/riff_wave.h"

#include <sys/types.h>

#include <cstring>

namespace qev::wave {

Format MakeFormat(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits)
{
    Format format;
    format.tag = tag;
    format.channels = channels;
    format.rate = rate;
    format.bits = bits;
    format.blockAlign = static_cast<std::uint16_t>(bits / 8 * channels);
    format.byteRate = static_cast<std::uint32_t>(std::uint64_t{rate} * format.blockAlign);
    return format;
}

std::string LittleEndian16(std::uint16_t value)
{
    return {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
}

std::string LittleEndian32(std::uint32_t value)
{
    return {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF),
            static_cast<char>((value >> 16) & 0xFF), static_cast<char>(value >> 24)};
}

std::string Preamble(std::uint32_t riffSize) { return "RIFF" + LittleEndian32(riffSize) + "WAVE"; }

std::string ChunkHeader(const char* id, std::uint32_t size) { return std::string(id, 4) + LittleEndian32(size); }

std::string FormatChunk(const Format& format)
{
    return ChunkHeader("fmt ", kFormatFieldBytes) + LittleEndian16(format.tag) + LittleEndian16(format.channels) +
           LittleEndian32(format.rate) + LittleEndian32(format.byteRate) + LittleEndian16(format.blockAlign) +
           LittleEndian16(format.bits);
}

namespace {

bool Read(std::FILE* stream, void* into, std::size_t size) { return std::fread(into, 1, size, stream) == size; }

}  // namespace

bool ReadU16(std::FILE* stream, std::uint16_t* value)
{
    std::uint8_t b[2];
    if (!Read(stream, b, 2))
        return false;
    *value = static_cast<std::uint16_t>(b[0] | (b[1] << 8));
    return true;
}

bool ReadU32(std::FILE* stream, std::uint32_t* value)
{
    std::uint8_t b[4];
    if (!Read(stream, b, 4))
        return false;
    *value = static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
             (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
    return true;
}

bool SkipChunk(std::FILE* stream, std::uint32_t size)
{
    const off_t padded = static_cast<off_t>(size) + (size & 1u);
    return fseeko(stream, padded, SEEK_CUR) == 0;
}

bool FindChunk(std::FILE* stream, const char* id)
{
    char name[4];
    if (!Read(stream, name, 4))
        return false;
    while (std::memcmp(name, id, 4) != 0) {
        std::uint32_t size = 0;
        if (!ReadU32(stream, &size) || !SkipChunk(stream, size) || !Read(stream, name, 4))
            return false;
    }
    return true;
}

}  // namespace qev::wave
