#pragma once
// AudioFeatures ("audio_feature"): one feature of one channel of every
// incoming time series (an audio buffer, temporal data or any static time
// series): the volume (root mean square, L2 / sqrt(N)), the energy (the L2
// norm itself, not its square), or the positive, negative or absolute peak
// with the index of its sample in the buffer (the first where it occurs; a
// tie of the absolute peak goes to the positive one). Nothing is kept from
// one buffer to the next; a channel the input lacks gives no output.
//
// Input:      input_audio_stream (any datatype with the static time series
//             interface, required); activates the block
// Outputs:    output_value (double), output_samplendx (int, peaks only)
// Parameters: channel (int >= 0, 0), feature (combo Volume, Energy,
//             Positive peak, Negative peak, Absolute peak; 0)
#include <cstdint>

#include "catalogs/base_audio/processing/audio_block.h"

namespace Qev {

class CAudioFeatures final : public CCatalogBlock {
public:
    enum Feature : std::int32_t {
        kVolume = 0,
        kEnergy = 1,
        kPositivePeak = 2,
        kNegativePeak = 3,
        kAbsolutePeak = 4,
        kFeatureCount = 5
    };

    static constexpr std::int32_t kDefaultChannel = 0;
    static constexpr std::int32_t kDefaultFeature = kVolume;

    explicit CAudioFeatures(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    IInt* m_channel = nullptr;
    IInt* m_feature = nullptr;
    const ITimeSeries* m_input = nullptr;
    IDouble* m_value = nullptr;
    IInt* m_index = nullptr;
};

}  // namespace Qev
