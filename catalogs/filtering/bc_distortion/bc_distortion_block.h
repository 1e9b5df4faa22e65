#pragma once
// BrightnessChromaticityDistortion ("bg_brightness_cromaticity_distortion"):
// background subtraction of a colour video stream by the brightness and
// chromaticity distortion model (bc_model.h). The block learns the background
// from its own input, then classifies every pixel of each image as
// foreground, shaded background or highlighted background.
//
// Input:      video_stream "Input image" (image, 8-bit RGB or BGR)
// Outputs:    foreground, shaded_background, highlighted_background (images of
//             one channel, 255 in the class; written only when linked);
//             training_set_size (int, the images stored while training)
// Parameters: working_mode (combo Training, Running, Auto; Auto collects
//             training_set_size images, trains once and runs), status (read
//             only: to be trained yet, currently training, trained),
//             training_set_size (100), detection_rate (0.9999), auto_tuning
//             (true: the suggested thresholds), tau_cd (-3), tau_alpha_1 (-1),
//             tau_alpha_2 (1), tau_alpha_low (-30), dark_color (0.1, 0.1, 0.1),
//             dark_color_detection_rate (0.9), use_tau_cd_correction (true; false
//             for a block stored without it), tau_cd_correction_percentage (1),
//             folder_name (empty: the patch's folder), the triggers
//             load_training_data, save_training_data, discard_training_data and
//             apply_suggested_settings, discard_training_data_on_done (true).
#include <cstdint>
#include <string>

#include "catalogs/filtering/bc_distortion/bc_model.h"
#include "qev/IImage.h"
#include "qev/IImageInitInfo.h"
#include "qev/IPins.h"
#include "qev/IScalarDatatypes.h"
#include "qev/IStringDatatypes.h"
#include "qev/IUserInterfaceDatatypes.h"
#include "sdk/catalog_block.h"

namespace Qev {

class CBGBrightnessChromaticityDistorsion final : public CCatalogBlock {
public:
    explicit CBGBrightnessChromaticityDistorsion(const OBJECT_CREATIONCTX* context);
    ~CBGBrightnessChromaticityDistorsion() override;

    // Working modes.
    static constexpr std::int32_t kTraining = 0;
    static constexpr std::int32_t kRunning = 1;
    static constexpr std::int32_t kAuto = 2;

    static constexpr std::int32_t kDefaultMode = kAuto;
    static constexpr std::int32_t kDefaultTrainingSetSize = 100;
    static constexpr double kDefaultDetectionRate = 0.9999;
    static constexpr bool kDefaultAutoTuning = true;
    static constexpr double kDefaultTauCD = -3.0;
    static constexpr double kDefaultTauAlpha1 = -1.0;
    static constexpr double kDefaultTauAlpha2 = 1.0;
    static constexpr double kDefaultTauAlphaLow = -30.0;
    static constexpr double kDefaultDarkColour = 0.1;
    static constexpr double kDefaultDarkColorDetectionRate = 0.9;
    static constexpr double kDefaultTauCDCorrectionPercentage = 1.0;
    static constexpr bool kDefaultDiscardTrainingDataOnDone = true;

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    void BindParameters();
    void UpdateStatus();
    void CollectTrainingImage();
    void SubtractBackground();
    filtering::TuningSettings Tuning() const;
    void SetMode(std::int32_t mode);
    // The statistics folder of "folder_name": written from a trained model,
    // and read back (all five images or nothing, the model kept on failure).
    void SaveTrainingData();
    void LoadTrainingData();
    // The image of an output pin with at least one link, or null.
    IImage* LinkedOutput(const char* id) const;

    filtering::BrightnessChromaticityModel m_model;
    bool m_useTauCDCorrectionDefault = true;
    // The colour model of the images the model describes (RGB or BGR).
    std::int32_t m_colorModel = COLOR_MODEL_RGB;
    // The last attempt to train on the training set failed.
    bool m_trainingFailed = false;

    IInt* m_workingMode = nullptr;
    IInt* m_status = nullptr;
    IInt* m_trainingSetSize = nullptr;
    IDouble* m_detectionRate = nullptr;
    IBool* m_autoTuning = nullptr;
    IDouble* m_tauCD = nullptr;
    IDouble* m_tauAlpha1 = nullptr;
    IDouble* m_tauAlpha2 = nullptr;
    IDouble* m_tauAlphaLow = nullptr;
    IBool* m_useTauCDCorrection = nullptr;
    IDouble* m_tauCDCorrectionPercentage = nullptr;
    IRGBColor* m_darkColor = nullptr;
    IDouble* m_darkColorDetectionRate = nullptr;
    IString* m_folderName = nullptr;
    IBool* m_discardTrainingDataOnDone = nullptr;

    IImage* m_input = nullptr;
    IInt* m_trainingSetSizeOutput = nullptr;
};

}  // namespace Qev
