#pragma once
// What the PCM blocks of the module share: the shape of a PCM buffer (rate,
// channels, frames, sample format) read from its init info, and the check
// that an input kept the shape it had at Init.
#include <cstdint>

#include "qev/IPCMAudioBuffer.h"
#include "sdk/catalog_block.h"

namespace Qev::base_audio {

struct PCMShape {
    std::int32_t rate = 0;
    std::int32_t channels = 0;
    std::int32_t frames = 0;  // -1 for a dynamic buffer: any length
    std::int32_t format = -1;

    bool operator==(const PCMShape&) const = default;
};

// The shape of a static PCM buffer; a cast exception when its init info is
// not a PCM one.
inline PCMShape ShapeOf(IPCMAudioBuffer& buffer)
{
    const auto* info = dynamic_cast<const IPCMAudioBufferInitInfo*>(buffer.GetInitInfo());
    if (!info)
        throw CCastExceptionImpl();
    return {info->GetSampleRate(), info->GetChannels(), info->GetNumberOfSamples(), info->GetSampleFormat()};
}

// The bytes one sample takes in memory: the storage bits of the format.
inline std::int32_t SampleBytes(std::int32_t format)
{
    return GetBitsPerSample(format) / 8;
}

// Whether the input still has the shape of Init; when not, a warning names
// both shapes and the block skips the buffer.
inline bool KeepsShape(CCatalogBlock& block, const PCMShape& now, const PCMShape& atInit)
{
    if (now == atInit)
        return true;
    block.NotifyWarning("Input buffer skipped: %d channels of %d frames in format %d at %d Hz, the block works on %d "
                        "channels of %d frames in format %d at %d Hz\n",
                        now.channels, now.frames, now.format, now.rate, atInit.channels, atInit.frames,
                        atInit.format, atInit.rate);
    return false;
}

}  // namespace Qev::base_audio
