#pragma once
// MagicMirror ("MagicMirror"): deforms the image as a curved mirror would.
// The displacement fields of four remap effects (krlibs/remap_video_effects.h:
// neutral, diablo, fish-eye, vortex) are mixed with the normalised weights
// into a table of source byte offsets, once per Init or weight change; each
// activation gathers the pixels of the input's region of interest through it
// (one- and three-channel 8-bit images; other images are not written).
//
// Input:      input_image "Image" (image; required)
// Output:     input_image "Image" (image): the input's format
// Parameters: neutral (double, default 1), diablo, fish, vortex (double,
//             default 0); changeable while running
// Weights: s = n, or max(n, 0.01) when the other three are 0; t = 1 - s;
// Z = s + t (d + f + v); the shares are s / Z, t d / Z, t f / Z, t v / Z.
// Weights whose Z is 0 or not finite are refused with an error message: at
// Init the block does not start, while running the previous mix is kept.
#include <array>
#include <cstdint>
#include <vector>

#include "catalogs/base/image/image_block.h"
#include "catalogs/base/krlibs/remap_video_effects.h"

namespace Qev {

class CMagicMirror final : public base::CImageBlock {
public:
    explicit CMagicMirror(const OBJECT_CREATIONCTX* context);

    static constexpr float kDefaultNeutral = 1.0F;
    static constexpr float kDefaultOthers = 0.0F;
    static constexpr float kSmallestNeutral = 0.01F;
    // The shares of neutral, diablo, fish and vortex; false when the weights
    // give no mix (their sum Z is 0 or not finite).
    static bool Normalise(const std::array<float, 4>& weights, std::array<float, 4>* shares);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override { m_parameters = {}; }
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    void TakeParameters();
    // Reads the weights; false (with an error message) when they give no mix.
    bool TakeWeights();
    void Prepare();
    void Mix();

    std::array<IDouble*, 4> m_parameters{};
    IImage* m_input = nullptr;
    IImage* m_output = nullptr;
    base::ImageLayout m_layout;
    int m_channels = 0;
    std::array<float, 4> m_shares{1.0F, 0.0F, 0.0F, 0.0F};
    KRLibs::CKRRemapVideoEffectNeutralImpl m_neutral;
    KRLibs::CKRRemapVideoEffectDiabloImpl m_diablo;
    KRLibs::CKRRemapVideoEffectFishEyeImpl m_fish;
    KRLibs::CKRRemapVideoEffectVortexImpl m_vortex;
    std::vector<float> m_mix;
    std::vector<std::int32_t> m_positions;
    std::vector<std::int32_t> m_offsets;
    bool m_mixPending = false;
    bool m_prepared = false;
};

}  // namespace Qev
