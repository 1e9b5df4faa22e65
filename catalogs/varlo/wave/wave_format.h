#pragma once
// The RIFF/WAVE file of the wave file writer, little-endian, its samples
// 32-bit IEEE floats (format tag 3):
//
//   "RIFF" size "WAVE" "fmt " 16 {3, channels, rate, rate x channels x 4,
//   channels x 4, 32} [LIST chunk] "data" size frames [iXML chunk]
//
// The RIFF size (file length - 8) and the data size are known only at the
// end: the header is written with 0 there and the sizes put in at their
// offsets when the file is closed. Both are 32 bits: a file ends at 4 GiB.
//
// LIST/INFO metadata goes before the data: one sub-chunk per non-empty tag in
// the order of the ids (ICMT comment, ICRD date, INAM title, ISMP timecode),
// each its id, its size n + 1, the text and a zero, and one zero more when
// n + 1 is odd. iXML metadata goes after the data: a BWF XML document of the
// title, date, comment and timecode, every text XML-escaped and as long as
// it is, padded with a zero to an even size.
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/media/riff_wave.h"

namespace Qev::varlo::wave {

inline constexpr std::size_t kHeaderSize = 36;
inline constexpr std::size_t kBytesPerSample = 4;

struct Tags {
    std::string title;     // INAM
    std::string datetime;  // ICRD
    std::string comment;   // ICMT
    std::string timecode;  // ISMP
};

// The 36 bytes before any LIST chunk, the RIFF size 0; the sample rate is
// the integer part of the clock's.
std::string Header(std::uint16_t channels, double sampleRate);
// The whole LIST chunk ("LIST", its size, "INFO" and the sub-chunks); empty
// when every tag is.
std::string InfoList(const Tags& tags);
// "data" and a size of 0.
std::string DataChunkHeader();
// The iXML chunk, padded to an even size.
std::string Ixml(const Tags& tags);
// The text with &, <, >, " and ' written as entities.
std::string XmlEscaped(const std::string& text);

// Appends `frames` sample frames, for each the channels in order, every
// sample as a 32-bit float.
void AppendFrames(std::string& bytes, const double* const* channels, std::uint16_t channelCount,
                  std::size_t frames);

// Where the two sizes go, and what they are, for a file of `frames` frames
// with a LIST chunk of `listSize` bytes and an iXML chunk of `ixmlSize`
// (both 0 when absent).
struct Sizes {
    std::size_t dataSizeOffset;
    std::uint32_t data;
    std::uint32_t riff;
};
Sizes SizesOf(std::uint16_t channels, std::uint64_t frames, std::size_t listSize, std::size_t ixmlSize);
// The RIFF size is 32 bits: a file holds at most this many bytes after its
// first 8, of which the iXML chunk written at the end may take kIxmlRoom.
inline constexpr std::uint64_t kMostRiffBytes = 0xFFFFFFFFULL;
inline constexpr std::uint64_t kIxmlRoom = 64 * 1024;
// How many of `wanted` frames more a file of `frames` frames (and a LIST
// chunk of `listSize` bytes) takes within kMostRiffBytes.
std::uint64_t FramesThatFit(std::uint16_t channels, std::uint64_t frames, std::size_t listSize, std::uint64_t wanted);
// The 4 little-endian bytes of a size.
using qev::wave::LittleEndian32;

}  // namespace Qev::varlo::wave
