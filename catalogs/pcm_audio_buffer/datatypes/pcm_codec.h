#pragma once
// The sample-format codecs of the PCM buffers: one per supported format (8u,
// 16s, 24s, 24ps, 32s, 32f), chosen when a buffer is initialised. A codec reads
// and writes single samples as normalised doubles and converts runs of
// interleaved frames between its own format and any other supported one.
//
// Normalisation (s the stored value, x the double; trunc toward zero):
//   8u    read s x 2/255 - 1             write trunc((x + 1) x 0.5 x 255), x clamped to -1..1
//   16s   read (s + 32768) x 2/65535 - 1 write trunc(x x 32767 - 32768 + 32768)
//   24s   read (v + 2^31) x 2/(2^32 - 1) - 1, v the 32-bit container
//         write trunc((x + 1) x 0.5 x (2^32 - 1) - 2^31)
//   24ps  read the three bytes x 256, then as 24s
//         write trunc((x + 1) x 0.5 x (2^24 - 1) - 2^23), its low three bytes
//   32s   read (v + 2^31) x 2^-31 - 1     write as 24s
//   32f   the float
// Every integer writer saturates to its format's range; a NaN is written as
// 0.0 would be.
//
// Conversions: channels 0 to min(S, D) - 1 are carried over, destination
// channels beyond the source's are written from 0.0, source channels beyond
// the destination's are dropped. Equal formats copy the stored samples
// unchanged. 16s to 32s is s x 65536 and 24ps to 32s is v x 256 (the stored
// values shifted), every other pair goes through the normalised double.
// Conversions with 8s, 16u, 24u, 24pu or 32u raise "Unimplemented".
#include <cstdint>
#include <memory>

namespace Qev::PCMAudioBuffer {

inline constexpr const char* kUnimplemented = "Unimplemented";
inline constexpr const char* kFormatNotSupported =
    "PCM format not supported yet (only 8u, 16s, 24s, 24ps, 32s and 32f are currently supported)";

// True for the six formats a codec exists for.
bool IsSupportedFormat(std::int32_t format);

// Converts `frames` frames of `sourceChannels` samples in `sourceFormat` into
// frames of `destinationChannels` samples in `destinationFormat`. Nothing
// happens for frames <= 0 once both formats are known to be supported.
void ConvertFrames(std::int32_t sourceFormat, const void* source, std::int32_t sourceChannels, std::int32_t frames,
                   std::int32_t destinationFormat, void* destination, std::int32_t destinationChannels);

// The per-sample generic path (through the normalised double) for any pair of
// supported formats, also where a shift or a copy would be taken.
void ConvertFramesGeneric(std::int32_t sourceFormat, const void* source, std::int32_t sourceChannels,
                          std::int32_t frames, std::int32_t destinationFormat, void* destination,
                          std::int32_t destinationChannels);

class LLPF {
public:
    virtual ~LLPF() = default;
    virtual std::int32_t GetFormat() const = 0;
    virtual void WriteSample(void* samples, std::int32_t frame, std::int32_t channel, double x,
                             std::int32_t channels) const = 0;
    virtual double ReadSample(const void* samples, std::int32_t frame, std::int32_t channel,
                              std::int32_t channels) const = 0;
    // Own format to `format`, and `format` to own format.
    void Export(std::int32_t format, const void* source, std::int32_t sourceChannels, std::int32_t frames,
                void* destination, std::int32_t destinationChannels) const
    {
        ConvertFrames(GetFormat(), source, sourceChannels, frames, format, destination, destinationChannels);
    }
    void Import(std::int32_t format, const void* source, std::int32_t sourceChannels, std::int32_t frames,
                void* destination, std::int32_t destinationChannels) const
    {
        ConvertFrames(format, source, sourceChannels, frames, GetFormat(), destination, destinationChannels);
    }
};

// The codec of a format; kFormatNotSupported for any other code.
std::unique_ptr<LLPF> CreateCodec(std::int32_t format);

}  // namespace Qev::PCMAudioBuffer
