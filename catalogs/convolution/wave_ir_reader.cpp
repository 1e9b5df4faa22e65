#include "catalogs/convolution/wave_ir_reader.h"

#include <sys/types.h>

#include <algorithm>
#include <cstring>
#include <iterator>

#include "common/media/riff_wave.h"

namespace Qev::convolution {

namespace {

using qev::wave::FindChunk;
using qev::wave::ReadU16;
using qev::wave::ReadU32;

int Fail(const char* message)
{
    std::fputs(message, stderr);
    return -1;
}

constexpr std::uint32_t kPlainFields = qev::wave::kFormatFieldBytes;

}  // namespace

int ReadWaveHeader(std::FILE* stream, int* rate, int* channels, int* bits, std::uint32_t* dataSize)
{
    std::uint32_t fmtSize = 0;
    if (!FindChunk(stream, "fmt ") || !ReadU32(stream, &fmtSize) || fmtSize < kPlainFields)
        return Fail("Corrupted WAVE file: no \"fmt \"\n");
    std::uint16_t tag = 0, count = 0, align = 0, width = 0;
    std::uint32_t samplesPerSecond = 0, byteRate = 0;
    if (!ReadU16(stream, &tag) || tag != qev::wave::kPcm)
        return Fail("Only PCM encoding is supported\n");
    if (!ReadU16(stream, &count))
        return Fail("Only mono and (intensity) stereo supported\n");
    const auto signedCount = static_cast<std::int16_t>(count);
    *channels = signedCount;
    // No channel, or a negative count, would leave no frame to read.
    if (signedCount >= 3 || signedCount < 1)
        return Fail("Only mono and (intensity) stereo supported\n");
    const bool known = ReadU32(stream, &samplesPerSecond) &&
                       std::find(std::begin(kWaveRates), std::end(kWaveRates),
                                 static_cast<int>(samplesPerSecond)) != std::end(kWaveRates);
    *rate = static_cast<int>(samplesPerSecond);
    if (!known)
        return Fail("Only 8 kHz (narrowband) and 16 kHz (wideband) supported (plus 11.025 kHz and 22.05 kHz, but "
                    "your mileage may vary)\n");
    if (!ReadU32(stream, &byteRate) || !ReadU16(stream, &align) || !ReadU16(stream, &width) ||
        (width != 8 && width != 16))
        return Fail("Only 8/16-bit linear supported\n");
    *bits = width;
    if (byteRate != static_cast<std::uint32_t>(signedCount) * samplesPerSecond * width / 8)
        return Fail("Corrupted header: ByteRate mismatch\n");
    if (static_cast<std::int16_t>(align) != signedCount * width / 8)
        return Fail("Corrupted header: BlockAlign mismatch\n");
    for (std::uint32_t i = kPlainFields; i < fmtSize; ++i)
        if (std::fgetc(stream) == EOF)
            return Fail("Corrupted WAVE file: no \"data\"\n");
    // An odd fmt chunk is padded too.
    if ((fmtSize & 1u) != 0 && std::fgetc(stream) == EOF)
        return Fail("Corrupted WAVE file: no \"data\"\n");
    if (!FindChunk(stream, "data") || !ReadU32(stream, dataSize))
        return Fail("Corrupted WAVE file: no \"data\"\n");
    return 1;
}

int ReadSampleBlock(std::FILE* stream, int frameSize, int bits, int channels, bool lsb, std::int16_t* samples,
                    const std::uint8_t* preamble, std::int64_t* remaining)
{
    const int bytesPerSample = bits / 8;
    const int frameBytes = channels * bytesPerSample;
    if (frameSize <= 0 || frameBytes <= 0)
        return 0;
    const std::int64_t block = static_cast<std::int64_t>(frameSize) * frameBytes;
    std::int64_t wanted = block;
    if (remaining) {
        if (*remaining <= 0)
            return 0;
        // The last block stops at the data chunk's end.
        wanted = std::min(block, *remaining);
        *remaining -= wanted;
    }
    auto* bytes = reinterpret_cast<std::uint8_t*>(samples);
    std::size_t got = 0;
    if (preamble) {
        const std::size_t first = static_cast<std::size_t>(std::min<std::int64_t>(12, wanted));
        std::memcpy(bytes, preamble, first);
        got = first + std::fread(bytes + first, 1, static_cast<std::size_t>(wanted) - first, stream);
        if (remaining)
            *remaining += 12;
    } else {
        got = std::fread(bytes, 1, static_cast<std::size_t>(wanted), stream);
    }
    const int frames = static_cast<int>(got / static_cast<std::size_t>(frameBytes));
    if (frames == 0)
        return 0;
    const std::size_t count = static_cast<std::size_t>(frames) * static_cast<std::size_t>(channels);
    if (bits == 8) {
        // In place, from the last sample down: each byte becomes two.
        for (std::size_t i = count; i-- > 0;)
            samples[i] = static_cast<std::int16_t>(static_cast<std::uint16_t>(bytes[i] ^ 0x80u) << 8);
    } else {
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint8_t lo = bytes[2 * i], hi = bytes[2 * i + 1];
            samples[i] = lsb ? static_cast<std::int16_t>(lo | (hi << 8)) : static_cast<std::int16_t>(hi | (lo << 8));
        }
    }
    std::fill(samples + count, samples + static_cast<std::size_t>(frameSize) * static_cast<std::size_t>(channels),
              std::int16_t{0});
    return frames;
}

}  // namespace Qev::convolution
