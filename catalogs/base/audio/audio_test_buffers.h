#pragma once
// Audio buffers for the tests of the audio blocks: made from channels of
// samples, and read back as channels.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "qev/IAudioBuffer.h"
#include "sdk/testing/catalog_kernel.h"
#include "sdk/typed_access.h"

namespace Qev::testing {

using Channels = std::vector<std::vector<double>>;

// The datatype (an audio buffer) initialised anew at that rate, holding the channels.
inline void Fill(IDatatype* datatype, double rate, const Channels& channels)
{
    auto info = CreateDatatypeInitInfoAs<IAudioBufferInitInfo>(&Services(), "base", "audio_buffer");
    info->SetChannels(static_cast<std::int32_t>(channels.size()));
    info->SetSamplesPerChannel(static_cast<std::int32_t>(channels[0].size()));
    info->SetSamplingRate(rate);
    datatype->Done();
    datatype->Init(info.get());
    auto& series = dynamic_cast<IStaticTimeSeries&>(*datatype);
    for (std::size_t c = 0; c < channels.size(); ++c)
        std::copy(channels[c].begin(), channels[c].end(), series.GetChannelData(static_cast<std::int32_t>(c)));
}

inline Channels Read(IDatatype* datatype)
{
    auto& series = dynamic_cast<IStaticTimeSeries&>(*datatype);
    Channels channels;
    for (std::int32_t c = 0; c < series.GetNumChannels(); ++c) {
        const double* data = series.GetChannelData(c);
        channels.emplace_back(data, data + series.GetNumSamples());
    }
    return channels;
}

}  // namespace Qev::testing
