#pragma once
// The audio buffer ("base", "audio_buffer"): channels x samples of 64-bit
// floats, one contiguous array per channel, nominal range -1.0 to 1.0. Its
// time-series face (IStaticTimeSeries) gives the shape and the channel arrays;
// the operations below copy, convert, resample and mix. Every integer export
// saturates, and a NaN sample becomes silence (0, or 128 in unsigned 8-bit).
// The order of the operations is fixed, since modules call them by position.
#include <cstdint>

#include "qev/IAudioBufferInitInfo.h"
#include "qev/IDatatype.h"
#include "qev/ITimeSeries.h"

namespace Qev {

// PCM sample-format codes: labels and storage of the PCM audio buffers.
enum EPCMSampleFormat : std::int32_t {
    PCM_FORMAT_8U = 0,
    PCM_FORMAT_8S = 1,
    PCM_FORMAT_16U = 2,
    PCM_FORMAT_16S = 3,
    PCM_FORMAT_24U = 4,   // unpacked, 32-bit storage
    PCM_FORMAT_24S = 5,   // unpacked, 32-bit storage, the sample in the upper three bytes
    PCM_FORMAT_24PU = 6,  // packed, 3 bytes
    PCM_FORMAT_24PS = 7,  // packed, 3 bytes, low byte first
    PCM_FORMAT_32U = 8,
    PCM_FORMAT_32S = 9,
    PCM_FORMAT_32F = 10,
};

// Storage bits of a sample-format code; 0 for a code outside 0 to 10.
constexpr std::int32_t GetBitsPerSample(std::int32_t format)
{
    switch (format) {
    case 0: case 1: return 8;
    case 2: case 3: return 16;
    case 4: case 5: return 32;
    case 6: case 7: return 24;
    case 8: case 9: case 10: return 32;
    default: return 0;
    }
}

class QEV_EXPORT IAudioBuffer : public IDatatype {
public:
    // One whole channel copied out to (in from) the caller's samples.
    virtual void GetChannelData(std::int32_t channel, double* destination) const = 0;
    virtual void SetChannelData(std::int32_t channel, const double* source) = 0;
    virtual void GetChannelDataFloat(std::int32_t channel, float* destination) const = 0;
    virtual void SetChannelDataFloat(std::int32_t channel, const float* source) = 0;

    // Interleaved frames of `channels` samples. 8-bit: trunc(x * 127.5 + 128),
    // 128 for channels beyond the buffer's; 16-bit: trunc(x * 32767), 0 beyond.
    // A one-channel buffer to one channel rounds halves away from zero:
    // (x + 1) * 128, x * 32768.
    virtual void GetInterleaved8u(std::uint8_t* destination, std::int32_t channels) const = 0;
    virtual void GetInterleaved16s(std::int16_t* destination, std::int32_t channels) const = 0;
    // Frames of samples first to end - 1: sample by sample (x * 32767,
    // truncated) when `frames` is end - first, otherwise frame j takes sample
    // first + trunc((end - first) / frames * j). Destination channels beyond
    // the buffer's are 0; buffer channels beyond the destination's are left out.
    virtual void GetInterleavedInt16(std::int16_t* destination, std::int32_t first, std::int32_t end,
                                     std::int32_t frames, std::int32_t channels) const = 0;
    // Samples first to end - 1 from frames of `channels` values x * 2^-15;
    // buffer channels beyond the source's become 0.
    virtual void SetFromInterleavedInt16(const std::int16_t* source, std::int32_t first, std::int32_t end,
                                         std::int32_t channels) = 0;
    // All channels as interleaved 32-bit floats, and back (buffer channels
    // beyond the source's become 0).
    virtual void GetInterleavedFloat(float* destination) const = 0;
    virtual void SetFromInterleavedFloat(const float* source, std::int32_t channels) = 0;

    // Interleaved PCM of a sample-format code (8u, 16s, 24s, 24ps, 32s, 32f;
    // the others are refused) with `channels` per frame. Export writes samples
    // first to end - 1: 8u (x + 1) * 128, 16s x * 32768, 24s and 32s x * 2^31,
    // 24ps x * 2^23, rounded halves away from zero and saturated; 32f as it
    // is. Import divides by the same factors.
    virtual void ExportToPCM(std::int32_t format, void* destination, std::int32_t channels, std::int32_t first,
                             std::int32_t end) const = 0;
    virtual void ImportFromPCM(std::int32_t format, const void* source, std::int32_t channels) = 0;

    // This buffer's channels from the source's, resampled (linear
    // interpolation) to this buffer's rate and length; channels beyond the
    // source's become silent.
    virtual void ResampleFrom(IAudioBuffer* source) = 0;
    // This buffer (the output) mixed from the input through a rows x columns
    // gain matrix M, row-major: out j = sum over i of M[i][j] x in i, for i
    // below min(input channels, rows) and j below min(output channels,
    // columns); the other output channels become 0.
    virtual void Mix(IAudioBuffer* input, const double* matrix, std::int32_t rows, std::int32_t columns) = 0;
    // The same with the current matrix, whose coefficients move per sample
    // toward the target by at most upStep or downStep and keep where they got.
    virtual void MixSmoothed(IAudioBuffer* input, const double* target, double* current, std::int32_t rows,
                             std::int32_t columns, double upStep, double downStep) = 0;

    // The whole buffer in `samples` frames of its own channel count.
    void GetInterleavedInt16(std::int16_t* destination, std::int32_t samples) const;
    void SetFromInterleavedInt16(const std::int16_t* source, std::int32_t channels);
    void ExportToPCM(std::int32_t format, void* destination, std::int32_t channels) const;

protected:
    ~IAudioBuffer() = default;

private:
    const ITimeSeries& Series() const { return dynamic_cast<const ITimeSeries&>(*this); }
};

inline void IAudioBuffer::GetInterleavedInt16(std::int16_t* destination, std::int32_t samples) const
{
    GetInterleavedInt16(destination, 0, Series().GetNumSamples(), samples, Series().GetNumChannels());
}
inline void IAudioBuffer::SetFromInterleavedInt16(const std::int16_t* source, std::int32_t channels)
{
    SetFromInterleavedInt16(source, 0, Series().GetNumSamples(), channels);
}
inline void IAudioBuffer::ExportToPCM(std::int32_t format, void* destination, std::int32_t channels) const
{
    ExportToPCM(format, destination, channels, 0, Series().GetNumSamples());
}

}  // namespace Qev
