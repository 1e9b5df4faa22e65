#pragma once
// BufferSizeMultiplier ("buffer_size_multiplier"): joins "param_times"
// consecutive input buffers into one output buffer that many times longer,
// in arrival order. The buffers are gathered in an accumulator whose storage
// is then exchanged with the output's, so the output changes once every
// "param_times" inputs and the assembled buffer is never copied.
//
// Input:     input_audio_stream (base/audio_buffer, required); activates the block
// Output:    output_audio_stream (base/audio_buffer)
// Parameter: param_times (int, at least 1, default 2)
#include <cstdint>

#include "catalogs/base_audio/processing/audio_block.h"
#include "qev/IAudioBuffer.h"

namespace Qev {

class CBufferSizeMultiplier final : public CCatalogBlock {
public:
    static constexpr std::int32_t kDefaultTimes = 2;

    explicit CBufferSizeMultiplier(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    bool OnInit() override;
    bool OnExecute() override;

private:
    IInt* m_times = nullptr;
    IDatatype* m_input = nullptr;
    IDatatype* m_output = nullptr;
    counted<IDatatype> m_accumulator;  // the output's class and format
    const ITimeSeries* m_inputSeries = nullptr;  // views taken at Init
    ITimeSeries* m_accumulatorSeries = nullptr;
    base_audio::SeriesFormat m_format;  // the input's
    std::int32_t m_outputSamples = 0;
    std::int32_t m_write = 0;  // samples gathered in the accumulator
};

}  // namespace Qev
