#pragma once
// ComposeChannels ("compose_channel"): joins several time series into one
// whose channels are all the channels of all inputs, in input order. The
// channels move by exchanging channel samples with the inputs (which take
// the output's former samples); an input without a link gives silent
// channels, but when no input has a link (the block driven directly, not by
// a patch) all inputs take part.
// All inputs must share the sampling rate and the buffer length of input 0;
// the output's range spans the inputs' ranges.
//
// Inputs:    input_audio_stream_00 ... (any static time series, required,
//            read-write); each activates the block
// Output:    output_audio_stream (the class of input 00)
// Parameter: channels (int, at least 2, design time, default 2): the number
//            of inputs
#include <cstdint>
#include <string>
#include <vector>

#include "catalogs/base_audio/processing/audio_block.h"

namespace Qev {

class CComposeChannel final : public CCatalogBlock {
public:
    static constexpr std::int32_t kDefaultInputs = 2;

    explicit CComposeChannel(const OBJECT_CREATIONCTX* context);

    static std::string InputID(std::int32_t index);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    void DeclareInput(std::int32_t index);

    IInt* m_count = nullptr;
    std::int32_t m_inputs = kDefaultInputs;  // n
    struct Input {
        IBlockPin* pin;
        IStaticTimeSeries* series;
    };
    std::vector<Input> m_views;
    IDatatype* m_output = nullptr;
    IStaticTimeSeries* m_outputSeries = nullptr;
    bool m_initialised = false;
    bool m_driven = false;  // no input has a link
};

}  // namespace Qev
