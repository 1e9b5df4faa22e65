#pragma once
// NonParametricBackgroundSubtraction ("background_subtraction_korvale"):
// separates moving foreground from a static background in a stream of 8-bit
// images by the kernel density model of kde_model.h. The block first
// estimates the kernel widths from frames of the empty scene (compute kernel
// width on, the default), then, once that is switched off while the patch
// runs, keeps background samples and writes a foreground mask per new frame.
// Widths and samples live in memory from Init to Done only: every run that
// subtracts estimates first.
//
// Inputs:     input (image, 8-bit; RGB or BGR with shadow removal),
//             input_mask (optional BW image of the input's size: adaptation
//             only where it marks background), input_background_probability
//             (optional double: the hint of which frames to keep as samples)
// Output:     output_foreground_mask (BW image of the input's size)
// Parameters: remove_shadows (true; not while running), save_kernel_width
//             (true) and save_background_model (false), stored only,
//             compute_kernel_width (true), background_model_window (1000),
//             background_model_samples (10, at most 127), normalize_output
//             (true: density tables), shadow_alpha (0.8), shadow_beta (1.2),
//             probability_threshold (0.5, [0, 1]), white_foreground_mask
//             (true), the trigger reset_model (clears a complete model).
#include <cstdint>

#include "catalogs/filtering/kde_background/kde_model.h"
#include "qev/IImage.h"
#include "qev/IScalarDatatypes.h"
#include "sdk/catalog_block.h"
#include "sdk/input_watch.h"

namespace Qev {

class CBackgroundSubtraction_Korvale final : public CCatalogBlock {
public:
    explicit CBackgroundSubtraction_Korvale(const OBJECT_CREATIONCTX* context);
    ~CBackgroundSubtraction_Korvale() override;

    static constexpr bool kDefaultRemoveShadows = true;
    static constexpr bool kDefaultSaveKernelWidth = true;
    static constexpr bool kDefaultSaveBackgroundModel = false;
    static constexpr bool kDefaultComputeKernelWidth = true;
    static constexpr std::int32_t kDefaultWindow = 1000;
    static constexpr std::int32_t kDefaultSamples = 10;
    static constexpr bool kDefaultNormalizeOutput = true;
    static constexpr double kDefaultShadowAlpha = 0.8;
    static constexpr double kDefaultShadowBeta = 1.2;
    static constexpr double kDefaultProbabilityThreshold = 0.5;
    static constexpr bool kDefaultWhiteForeground = true;

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnCheck() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    void BindParameters();
    // The input still has the format of Init; an error posted when not.
    bool InputKeepsFormat();
    // The mask of this activation, or null (none, not new, or of another format).
    const IImage* FreshMask();
    // The settings of this activation; an error posted when one is unusable.
    bool ReadSettings(filtering::KdeSettings& settings);

    filtering::KernelDensityModel m_model;

    IBool* m_removeShadows = nullptr;
    IBool* m_saveKernelWidth = nullptr;
    IBool* m_saveBackgroundModel = nullptr;
    IBool* m_computeKernelWidth = nullptr;
    IInt* m_window = nullptr;
    IInt* m_samples = nullptr;
    IBool* m_normalizeOutput = nullptr;
    IDouble* m_shadowAlpha = nullptr;
    IDouble* m_shadowBeta = nullptr;
    IDouble* m_probabilityThreshold = nullptr;
    IBool* m_whiteForeground = nullptr;

    IImage* m_input = nullptr;
    IImage* m_output = nullptr;
    IImage* m_mask = nullptr;
    IDouble* m_hint = nullptr;
    InputWatch m_inputWatch;
    InputWatch m_maskWatch;
    std::int32_t m_width = 0;
    std::int32_t m_height = 0;
    std::int32_t m_colorModel = 0;
    std::int32_t m_pixelModel = 0;
};

}  // namespace Qev
