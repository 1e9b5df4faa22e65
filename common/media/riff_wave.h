#pragma once
// The RIFF/WAVE file, little-endian, as the tree writes and reads it:
//
//   "RIFF" size "WAVE"   the preamble; size = the file's length - 8
//   "fmt " 16 {tag, channels, rate, byte rate, block align, bits}
//   ... other chunks, each its id, its size and its bytes, padded to an even
//   "data" size frames   length
//
// The writers make the preamble, the format chunk and chunk headers and put
// the sizes in at their offsets; the readers walk the chunks of a C stream
// after the preamble. Each writer keeps its own layout (which chunks, where).
#include <cstdint>
#include <cstdio>
#include <string>

namespace qev::wave {

inline constexpr std::uint16_t kPcm = 1;
inline constexpr std::uint16_t kFloat = 3;
inline constexpr std::size_t kPreambleBytes = 12;
inline constexpr std::size_t kFormatFieldBytes = 16;
// Where the preamble's size is.
inline constexpr std::uint64_t kRiffSizeOffset = 4;

struct Format {
    std::uint16_t tag = kPcm;
    std::uint16_t channels = 0;
    std::uint32_t rate = 0;
    std::uint32_t byteRate = 0;
    std::uint16_t blockAlign = 0;
    std::uint16_t bits = 0;
};

// The format of `channels` samples of `bits` a frame at `rate`, its byte rate
// and block align made of them.
Format MakeFormat(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits);

// ---- writing ----
std::string LittleEndian16(std::uint16_t value);
std::string LittleEndian32(std::uint32_t value);
// "RIFF", the size, "WAVE".
std::string Preamble(std::uint32_t riffSize);
// "fmt ", 16 and the fields.
std::string FormatChunk(const Format& format);
// A chunk's id and size.
std::string ChunkHeader(const char* id, std::uint32_t size);

// ---- reading ----
bool ReadU16(std::FILE* stream, std::uint16_t* value);
bool ReadU32(std::FILE* stream, std::uint32_t* value);
// Skips a chunk's body and its pad byte after an odd size.
bool SkipChunk(std::FILE* stream, std::uint32_t size);
// Reads chunk ids, skipping the chunks before the one named (its size not
// read); false at the end of the stream.
bool FindChunk(std::FILE* stream, const char* id);

}  // namespace qev::wave
