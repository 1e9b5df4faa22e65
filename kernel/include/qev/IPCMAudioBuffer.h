#pragma once
// The PCM audio buffers ("base", "pcm_audio_buffer" and "base",
// "pcm_audio_dynamic_buffer"): interleaved samples (frame f, channel c at
// element f x channels + c) in one block of memory, in one of the
// sample-format codes of EPCMSampleFormat (qev/IAudioBuffer.h), of which
// 8u, 16s, 24s, 24ps, 32s and 32f are supported. "Number of samples" counts
// frames. The order of the operations is fixed, since modules call them by
// position.
#include <cstdint>

#include "qev/IAudioBuffer.h"
#include "qev/IDatatype.h"
#include "qev/IMatrix.h"
#include "qev/IMemoryBuffer.h"
#include "qev/IOperators.h"

namespace Qev {

// Valid bits (resolution) of a sample-format code; 0 for a code outside 0 to 10.
constexpr std::int32_t GetValidBitsPerSample(std::int32_t format)
{
    return format == PCM_FORMAT_24U || format == PCM_FORMAT_24S ? 24 : GetBitsPerSample(format);
}

// The label of a sample-format code as offered to users; null outside 0 to 10.
constexpr const char* GetPCMSampleFormatLabel(std::int32_t format)
{
    constexpr const char* kLabels[] = {
        "8 bits unsigned",
        "8 bits signed",
        "16 bits unsigned",
        "16 bits signed",
        "24 bits unsigned (unpacked, 32bits storage)",
        "24 bits signed (unpacked, 32bits storage)",
        "24 bits unsigned (packed, 24bits storage)",
        "24 bits signed (packed, 24bits storage)",
        "32 bits unsigned",
        "32 bits signed",
        "32 bits float",
    };
    return format >= 0 && format <= PCM_FORMAT_32F ? kLabels[format] : nullptr;
}

// Sample rate (default 44100), channels (2), sample-format code (3, 16s) and
// the clear flag (false; true zeroes new sample memory at Init).
class QEV_EXPORT IBasePCMAudioBufferInitInfo : public IDatatypeInitInfo {
public:
    virtual void SetSampleRate(std::int32_t rate) = 0;
    virtual std::int32_t GetSampleRate() const = 0;
    virtual void SetChannels(std::uint16_t channels) = 0;
    virtual std::uint16_t GetChannels() const = 0;
    // Not checked here: Init refuses an unsupported code.
    virtual void SetSampleFormat(std::int32_t format) = 0;
    virtual std::int32_t GetSampleFormat() const = 0;
    // Storage (valid) bits of the code; "Unsupported PCM format" outside 0 to 10.
    virtual std::int32_t GetBitsPerSample() const = 0;
    virtual std::int32_t GetValidBitsPerSample() const = 0;
    virtual void SetClearBuffer(bool clear) = 0;
    virtual bool GetClearBuffer() const = 0;

protected:
    ~IBasePCMAudioBufferInitInfo() = default;
};

// Adds the number of samples (default 44100).
class QEV_EXPORT IPCMAudioBufferInitInfo : public IBasePCMAudioBufferInitInfo {
public:
    virtual void SetNumberOfSamples(std::int32_t samples) = 0;
    virtual std::int32_t GetNumberOfSamples() const = 0;

protected:
    ~IPCMAudioBufferInitInfo() = default;
};

class QEV_EXPORT IPCMAudioDynamicBufferInitInfo : public IBasePCMAudioBufferInitInfo {
protected:
    ~IPCMAudioDynamicBufferInitInfo() = default;
};

// A conversion between two datatypes of one class ("kernel", "conversion").
// A secondary base without reference counting of its own.
class QEV_EXPORT IConversion {
public:
    virtual void ConvertFrom(IDatatype* source) = 0;
    // The destination (of this class) converts from this one.
    virtual void ConvertTo(IDatatype* destination) = 0;

protected:
    ~IConversion() = default;
};

// Conversions of a PCM buffer to and from interleaved memory of any
// sample-format code ("base", "pcm_conversion"). Channel counts may differ:
// channels beyond the destination's are dropped, destination channels beyond
// the source's get silence. The range forms take frames start to end - 1 of
// this buffer (ConvertTo) or write this buffer from frame start on
// (ConvertFrom); the whole forms take every frame of this buffer. A code
// other than the six supported ones raises "Unimplemented".
#define QEV_PCM_CONVERSION_PAIR(F)                                                                          \
    virtual void ConvertTo##F(void* destination, std::int32_t start, std::int32_t end,                      \
                              std::int32_t destinationChannels) = 0;                                        \
    virtual void ConvertTo##F(void* destination, std::int32_t destinationChannels) = 0;                     \
    virtual void ConvertFrom##F(const void* source, std::int32_t start, std::int32_t end,                   \
                                std::int32_t sourceChannels) = 0;                                           \
    virtual void ConvertFrom##F(const void* source, std::int32_t sourceChannels) = 0;

class QEV_EXPORT IPCMConversion {
public:
    // A whole buffer of another format (as many frames as this one holds).
    virtual void ConvertFromPCMBuffer(const void* source, std::int32_t sourceFormat,
                                      std::int32_t sourceChannels) = 0;
    QEV_PCM_CONVERSION_PAIR(8u)
    QEV_PCM_CONVERSION_PAIR(8s)
    QEV_PCM_CONVERSION_PAIR(16u)
    QEV_PCM_CONVERSION_PAIR(16s)
    QEV_PCM_CONVERSION_PAIR(24u)
    QEV_PCM_CONVERSION_PAIR(24s)
    QEV_PCM_CONVERSION_PAIR(24pu)
    QEV_PCM_CONVERSION_PAIR(24ps)
    QEV_PCM_CONVERSION_PAIR(32u)
    QEV_PCM_CONVERSION_PAIR(32s)
    QEV_PCM_CONVERSION_PAIR(32f)

protected:
    ~IPCMConversion() = default;
};

#undef QEV_PCM_CONVERSION_PAIR

// The buffer of fixed length. Samples are read and written as normalised
// doubles (-1.0 to 1.0 full scale) by frame and channel, without bounds
// checks; GetChannel and SetChannel copy one channel's raw samples (a channel
// outside the buffer reads as zeros and writes nothing; a null source
// silences the channel).
class QEV_EXPORT IPCMAudioBuffer : public IDatatype,
                                   public IArithOp,
                                   public IScalarArithOpInt,
                                   public IScalarArithOpDouble,
                                   public IPCMConversion,
                                   public IConversion,
                                   public IMemoryBuffer {
public:
    virtual const void* GetBuffer() const = 0;
    virtual void* GetBuffer() = 0;
    virtual void SetSample(std::int32_t frame, std::int32_t channel, double value, std::int32_t channelCount) = 0;
    virtual double GetSample(std::int32_t frame, std::int32_t channel, std::int32_t channelCount) const = 0;
    virtual void MixRamped(const IPCMAudioBuffer* source, const IDoubleMatrix* targetGains,
                           IDoubleMatrix* currentGains, double maxIncrease, double maxDecrease) = 0;
    virtual void Mix(const IPCMAudioBuffer* source, const IDoubleMatrix* gains) = 0;
    virtual void GetChannel(std::int32_t channel, void* destination, std::int32_t startFrame,
                            std::int32_t endFrame) = 0;
    virtual void GetChannel(std::int32_t channel, void* destination) = 0;
    virtual void SetChannel(std::int32_t channel, const void* source, std::int32_t startFrame,
                            std::int32_t endFrame) = 0;
    virtual void SetChannel(std::int32_t channel, const void* source) = 0;


protected:
    ~IPCMAudioBuffer() = default;
};

// The buffer whose number of samples is set at run time (0 after Init), with
// lead-in and lead-out counts it only carries.
class QEV_EXPORT IPCMAudioDynamicBuffer : public IDatatype,
                                          public IScalarArithOpInt,
                                          public IScalarArithOpDouble,
                                          public IPCMConversion,
                                          public IConversion,
                                          public IMemoryBuffer {
public:
    virtual const void* GetBuffer() const = 0;
    virtual void* GetBuffer() = 0;
    virtual void SetSample(std::int32_t frame, std::int32_t channel, double value, std::int32_t channelCount) = 0;
    virtual double GetSample(std::int32_t frame, std::int32_t channel, std::int32_t channelCount) const = 0;
    virtual void SetNumberOfSamples(std::int32_t samples) = 0;
    virtual std::int32_t GetNumberOfSamples() const = 0;
    virtual void SetLeadInSamples(std::int32_t samples) = 0;
    virtual std::int32_t GetLeadInSamples() const = 0;
    virtual void SetLeadOutSamples(std::int32_t samples) = 0;
    virtual std::int32_t GetLeadOutSamples() const = 0;


protected:
    ~IPCMAudioDynamicBuffer() = default;
};

// Datatype-interface ids of the PCM buffers.
namespace pcm_interface_ids {
inline constexpr const char* kPCMConversion = "pcm_conversion";  // catalog "base"
inline constexpr const char* kMemoryBuffer = "memory_buffer";    // catalog "base"
inline constexpr const char* kConversion = "conversion";         // catalog "kernel"
}  // namespace pcm_interface_ids

}  // namespace Qev
