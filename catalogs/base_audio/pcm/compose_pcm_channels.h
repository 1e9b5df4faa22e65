#pragma once
// ComposePCMchannels ("compose_pcm_channels"): one multichannel PCM buffer of
// the channels of input 0, then those of input 1, and so on, interleaved
// frame by frame. All inputs must share the sampling rate, the number of
// frames and the sample format of input 0. An input whose shape changed after
// Init is skipped (its channels silent) with a warning naming both shapes.
//
// Inputs:    input_0, input_1, ... (base/pcm_audio_buffer, required,
//            read-write); each activates the block
// Output:    output (base/pcm_audio_buffer)
// Parameter: num_inputs (int, at least 2, design time, default 2)
#include <cstdint>
#include <string>
#include <vector>

#include "catalogs/base_audio/pcm/pcm_shape.h"
#include "sdk/catalog_block.h"

namespace Qev {

class CComposePCMChannels final : public CCatalogBlock {
public:
    static constexpr std::int32_t kDefaultInputs = 2;

    explicit CComposePCMChannels(const OBJECT_CREATIONCTX* context);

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
    void Compose();

    IInt* m_count = nullptr;
    std::int32_t m_inputs = kDefaultInputs;  // n
    struct Input {
        IPCMAudioBuffer* buffer;
        base_audio::PCMShape shape;  // as at Init
        std::int32_t offset;         // bytes before its channels in an output frame
    };
    std::vector<Input> m_views;
    IPCMAudioBuffer* m_output = nullptr;
    std::int32_t m_frames = 0;        // N
    std::int32_t m_sampleBytes = 0;   // B
    std::int32_t m_channels = 0;      // T
    bool m_mono = false;
    std::vector<const void*> m_sources;  // the inputs' samples for the mono routines
};

}  // namespace Qev
