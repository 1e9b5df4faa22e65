#pragma once
// AudioSwitch ("audioswitch"): silences the audio buffer, in place, while the
// switch value lies inside [minimum, maximum] (bounds included, and a switch
// that compares unordered, NaN, counts as inside), and lets it through
// unchanged outside the range; the picture shows which. A new switch value
// alone runs the block again on the last buffer. The texts that users see
// speak of copying inside the range; the block silences there, as patches
// made with it expect.
//
// Inputs:     "Input Sound Bbuffer" (base/audio_buffer, required),
//             "Switch" (double, required); both activate the block
// Output:     "Output Sound Buffer" (base/audio_buffer, in place of the input)
// Parameters: "minimum switching value", "maximum switching value"
//             (double, 0.0 each)
#include <cstdint>

#include "catalogs/base_audio/processing/audio_block.h"
#include "qev/IAudioBuffer.h"

namespace Qev {

class CAudioSwitch final : public CCatalogBlock {
public:
    static constexpr double kDefaultMinimum = 0.0;
    static constexpr double kDefaultMaximum = 0.0;
    static constexpr std::uint32_t kSilencingBitmap = 8220;
    static constexpr std::uint32_t kPassingBitmap = 8221;

    explicit CAudioSwitch(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    void Declare();

    IDouble* m_minimum = nullptr;
    IDouble* m_maximum = nullptr;
    IAudioBuffer* m_input = nullptr;
    IDouble* m_switch = nullptr;
    IAudioBuffer* m_output = nullptr;
};

}  // namespace Qev
