#pragma once
// The reader of the impulse-response files of the block convolution: RIFF
// WAVE files of PCM samples, 8 or 16 bits, one or two channels. The header
// after the 12-byte RIFF preamble is parsed chunk by chunk (chunks before
// "fmt " and between it and "data" are skipped, each with the pad byte that
// follows an odd size), and the samples are read one block of frames at a
// time as interleaved signed 16-bit integers. A header that fails writes one
// line on the standard error stream.
#include <cstdint>
#include <cstdio>

namespace Qev::convolution {

// The rates a file may have.
inline constexpr int kWaveRates[] = {8000, 11025, 16000, 22050, 32000, 44100, 48000};

// From offset 12 on: 1 with the rate, the channels (1 or 2), the bits (8 or
// 16) and the data chunk's size filled in, the stream at the first sample;
// -1 after a line on the standard error stream.
int ReadWaveHeader(std::FILE* stream, int* rate, int* channels, int* bits, std::uint32_t* dataSize);

// One block of `frameSize` frames into `samples` (frameSize x channels
// values, a short block zero-padded): 8-bit samples b as (b - 128) x 256,
// 16-bit ones little-endian with `lsb`, byte-swapped without. With `preamble`
// its 12 bytes are the block's first. With `remaining` (the data bytes left,
// taken down by what is read) no byte past the data chunk is read. The
// frames read; 0 at the end, the samples then as they were.
int ReadSampleBlock(std::FILE* stream, int frameSize, int bits, int channels, bool lsb, std::int16_t* samples,
                    const std::uint8_t* preamble, std::int64_t* remaining);

}  // namespace Qev::convolution
