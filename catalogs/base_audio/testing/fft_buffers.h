#pragma once
// FFT buffers for the tests of the spectral blocks: packed spectra, one per
// channel, on a block's input.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "qev/IFftBuffer.h"
#include "sdk/testing/catalog_kernel.h"
#include "sdk/typed_access.h"

namespace Qev::testing {

// A new FFT buffer of 2^order points a channel, at the rate, on the block's
// input, holding the channels' packed spectra.
inline IDatatype* FeedFft(DrivenBlock& block, const char* inputID, std::int32_t order, double rate,
                          const std::vector<std::vector<double>>& channels)
{
    IDatatype* input = block.Feed(inputID, "audio_fftbuffer", "base");
    auto info = CreateDatatypeInitInfoAs<IFftBufferInitInfo>(&Services(), "base", "audio_fftbuffer");
    info->SetSamplingRate(rate);
    info->SetOrder(order);
    info->SetFftSize(std::int32_t{1} << order);
    info->SetHopSize(std::int32_t{1} << order);
    info->SetNumChannels(static_cast<std::int32_t>(channels.size()));
    input->Done();
    input->Init(info.get());
    auto& fft = dynamic_cast<IFftBuffer&>(*input);
    for (std::size_t c = 0; c < channels.size(); ++c)
        std::copy(channels[c].begin(), channels[c].end(), fft.GetChannelData(static_cast<std::int32_t>(c)));
    return input;
}

}  // namespace Qev::testing
