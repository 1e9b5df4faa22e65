#pragma once
// ExtractChannel ("extract_channel"): takes one channel of a time series to a
// one-channel output, or in multi-output mode ("channels" true) the channels
// that the 1-row int matrix "channel_select" lists to as many one-channel
// outputs. Channels move by exchanging samples with the input; a channel that
// a later output takes too is copied instead. An index that is no channel of
// the input leaves its output untouched.
//
// Input:      input_audio_stream (any static time series, required,
//             read-write); activates the block
// Outputs:    output_audio_stream_00 ... (the input's class, one channel)
// Parameters: channels (bool, design time, default false), channel_select
//             (int, at least 0, default 0; in multi-output mode an int matrix
//             of 1 row, default [[0]], one column per output)
#include <cstdint>
#include <string>
#include <vector>

#include "catalogs/base_audio/processing/audio_block.h"

namespace Qev {

class CExtractChannel final : public CCatalogBlock {
public:
    explicit CExtractChannel(const OBJECT_CREATIONCTX* context);

    static std::string OutputID(std::int32_t index);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    bool OnChangingParameter(const std::string& id, IDatatype* value) override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    bool MultiOutput() const;
    void DeclareSelection();
    void DeclareOutput(std::int32_t index);
    // The channel an output takes.
    std::int32_t Selected(std::int32_t output) const;
    void Write(std::int32_t output, std::int32_t channel, bool copy);

    IBool* m_multi = nullptr;
    std::int32_t m_outputs = 1;  // m
    IDatatype* m_input = nullptr;
    IStaticTimeSeries* m_series = nullptr;
    std::int32_t m_channels = 0;  // C
    std::int32_t m_samples = 0;   // N
    std::vector<IDatatype*> m_outputDatatypes;
    std::vector<IStaticTimeSeries*> m_outputSeries;
    std::vector<std::int32_t> m_counters;  // per input channel
    bool m_initialised = false;
};

}  // namespace Qev
