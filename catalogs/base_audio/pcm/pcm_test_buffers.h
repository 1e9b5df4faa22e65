#pragma once
// What the tests of the PCM blocks share: PCM buffers the kernel makes, fed
// to a driven block, and their samples.
#include <cstdint>
#include <cstring>
#include <vector>

#include "qev/IPCMAudioBuffer.h"
#include "sdk/testing/catalog_kernel.h"
#include "sdk/typed_access.h"

namespace Qev::testing::pcm {

using Bytes = std::vector<std::uint8_t>;

inline counted<IPCMAudioBufferInitInfo> PCMInfo(std::int32_t rate, std::int32_t channels, std::int32_t frames,
                                                std::int32_t format)
{
    auto info = CreateDatatypeInitInfoAs<IPCMAudioBufferInitInfo>(&Services(), "base", "pcm_audio_buffer");
    info->SetSampleRate(rate);
    info->SetChannels(static_cast<std::uint16_t>(channels));
    info->SetNumberOfSamples(frames);
    info->SetSampleFormat(format);
    return info;
}

// A PCM buffer of the shape on the input, its memory starting with the bytes given.
inline IPCMAudioBuffer* FeedPCM(DrivenBlock& block, const char* input, std::int32_t rate, std::int32_t channels,
                                std::int32_t frames, std::int32_t format, const Bytes& bytes = {})
{
    IDatatype* datatype = block.Feed(input, "pcm_audio_buffer", "base");
    datatype->Done();
    datatype->Init(PCMInfo(rate, channels, frames, format).get());
    auto* buffer = dynamic_cast<IPCMAudioBuffer*>(datatype);
    if (!bytes.empty())
        std::memcpy(buffer->GetBuffer(), bytes.data(), bytes.size());
    return buffer;
}

inline IPCMAudioBufferInitInfo& InfoOf(IDatatype* buffer)
{
    return dynamic_cast<IPCMAudioBufferInitInfo&>(*buffer->GetInitInfo());
}

// Frame after frame, channel after channel, as normalised doubles.
inline std::vector<double> Samples(IDatatype* datatype)
{
    auto& buffer = dynamic_cast<IPCMAudioBuffer&>(*datatype);
    const IPCMAudioBufferInitInfo& info = InfoOf(datatype);
    std::vector<double> samples;
    for (std::int32_t f = 0; f < info.GetNumberOfSamples(); ++f)
        for (std::int32_t c = 0; c < info.GetChannels(); ++c)
            samples.push_back(buffer.GetSample(f, c, info.GetChannels()));
    return samples;
}

inline void SetSamples(IPCMAudioBuffer& buffer, const std::vector<double>& samples)
{
    const IPCMAudioBufferInitInfo& info = InfoOf(&buffer);
    const std::int32_t channels = info.GetChannels();
    for (std::size_t i = 0; i < samples.size(); ++i)
        buffer.SetSample(static_cast<std::int32_t>(i) / channels, static_cast<std::int32_t>(i) % channels, samples[i],
                         channels);
}

}  // namespace Qev::testing::pcm
