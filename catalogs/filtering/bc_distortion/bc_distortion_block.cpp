#include "catalogs/filtering/bc_distortion/bc_distortion_block.h"

#include "catalogs/filtering/bc_distortion/statistics_folder.h"
#include "catalogs/filtering/filtering_messages.h"
#include "kernel/objects/exception_impl.h"
#include "kernel/objects/sdk_utilities.h"
#include "qev/IImageInitInfo.h"
#include "sdk/block_limits.h"

namespace Qev {

using filtering::BrightnessChromaticityModel;

namespace {

constexpr const char* kWorkingMode = "working_mode";
constexpr const char* kStatus = "status";
constexpr const char* kTrainingSetSize = "training_set_size";
constexpr const char* kDetectionRate = "detection_rate";
constexpr const char* kAutoTuning = "auto_tuning";
constexpr const char* kTauCD = "tau_cd";
constexpr const char* kTauAlpha1 = "tau_alpha_1";
constexpr const char* kTauAlpha2 = "tau_alpha_2";
constexpr const char* kTauAlphaLow = "tau_alpha_low";
constexpr const char* kDarkColor = "dark_color";
constexpr const char* kDarkColorDetectionRate = "dark_color_detection_rate";
constexpr const char* kUseTauCDCorrection = "use_tau_cd_correction";
constexpr const char* kTauCDCorrectionPercentage = "tau_cd_correction_percentage";
constexpr const char* kFolderName = "folder_name";
constexpr const char* kLoadTrainingData = "load_training_data";
constexpr const char* kSaveTrainingData = "save_training_data";
constexpr const char* kDiscardTrainingData = "discard_training_data";
constexpr const char* kDiscardTrainingDataOnDone = "discard_training_data_on_done";
constexpr const char* kApplySuggestedSettings = "apply_suggested_settings";
constexpr const char* kInput = "video_stream";
constexpr const char* kForeground = "foreground";
constexpr const char* kShadedBackground = "shaded_background";
constexpr const char* kHighlightedBackground = "highlighted_background";
constexpr const char* kTriggers[] = {kLoadTrainingData, kSaveTrainingData, kDiscardTrainingData,
                                     kApplySuggestedSettings};
constexpr const char* kMaskOutputs[] = {kForeground, kShadedBackground, kHighlightedBackground};

// The unit interval as a double domain, both bounds inclusive.
pin_info UnitInterval(pin_info info)
{
    return info.double_domain(true).lower_bound(0.0, true).upper_bound(1.0, true);
}

}  // namespace

CBGBrightnessChromaticityDistorsion::CBGBrightnessChromaticityDistorsion(const OBJECT_CREATIONCTX* context)
    : CCatalogBlock(context),
      m_model([this](int level, const std::string& text) { NotifyMessage(level, text.c_str()); })
{
    ActivateOn({kInput});
}

CBGBrightnessChromaticityDistorsion::~CBGBrightnessChromaticityDistorsion() = default;

void CBGBrightnessChromaticityDistorsion::InitSignature()
{
    m_workingMode = RegisterIntParameter(pin_info(kWorkingMode)
                                             .name(filtering::IDS_BC_WORKING_MODE)
                                             .description(filtering::IDS_BC_WORKING_MODE_DESCRIPTION)
                                             .combo(3, true, true)
                                             .item(kTraining, filtering::IDS_BC_TRAINING)
                                             .item(kRunning, filtering::IDS_BC_RUNNING)
                                             .item(kAuto, "Auto"),
                                         kDefaultMode);
    m_status = RegisterIntParameter(pin_info(kStatus)
                                        .name("Status")
                                        .description("Readonly parameter to show the current status of the block.")
                                        .design_time(false)
                                        .run_time(false)
                                        .enabled(false)
                                        .combo({"To be trained yet", "Currently training", "Trained"}, true, true),
                                    m_model.Status());
    m_trainingSetSize = RegisterIntParameter(
        pin_info(kTrainingSetSize)
            .name("Trainig set size")
            .description("Maximum size of the training set. During the training phase the block stores in memory the "
                         "images corresponding to the given size. If more images are provided as input, the oldest "
                         "one are replaced with the newsest ones")
            .bounds(BOUNDED_HISTORY, limits::kMaxQueuedBuffers)
            .int_domain(true)
            .lower_bound(1, true),
        kDefaultTrainingSetSize);
    m_detectionRate = RegisterDoubleParameter(
        UnitInterval(pin_info(kDetectionRate)
                         .name("Detection rate")
                         .description("Specified the detection rate of the algorithm. The auto-computed parameters "
                                      "(TauCD, TauAlpha1, TauAlpha2, TauAlphaLow) are choosen such that the algorithm "
                                      "applied to the training set matches this detection rate.")),
        kDefaultDetectionRate);
    m_autoTuning = RegisterBoolParameter(
        pin_info(kAutoTuning)
            .name("Automatic parameters selection")
            .description("If set to true the auto-computed parameters for TauCD, TauAlpha1, TauAlpha2, and "
                         "TauAlphaLow are used. If set to false, the user-specified values are used."),
        kDefaultAutoTuning);
    m_tauCD = RegisterDoubleParameter(
        pin_info(kTauCD).name("Tau CD").description(
            "Tau CD (where CD stands for Chromaticity Distortion) is the threshold of the normalized chromaticity. "
            "Pixels over this threshold are classified as foreground."),
        kDefaultTauCD);
    m_tauAlpha1 = RegisterDoubleParameter(
        pin_info(kTauAlpha1).name("Tau Alpha 1").description(
            "Tau Alpha 1 is the lower threshold of the normalized brightness. Pixels below this threshold are "
            "classified as not background (i.e., foreground or shadow)."),
        kDefaultTauAlpha1);
    m_tauAlpha2 = RegisterDoubleParameter(
        pin_info(kTauAlpha2).name("Tau Alpha 2").description(
            "Tau Alpha 2 is the upper threshold of the normalized brightness. Pixels over this threshold are "
            "classified as not background (i.e., foreground or hightlited pixels)."),
        kDefaultTauAlpha2);
    m_tauAlphaLow = RegisterDoubleParameter(
        pin_info(kTauAlphaLow).name("Tau alpha low").description(
            "Lower threshold for brightness distortion. If brightness distortion is below this threshold then the "
            "pixel is assumed to be a foreground one, regardless of the chromaticity distortion."),
        kDefaultTauAlphaLow);
    const RGB_COLOR_VALUE dark{kDefaultDarkColour, kDefaultDarkColour, kDefaultDarkColour};
    m_darkColor = RegisterKernelParameter<IRGBColor>(
        pin_info(kDarkColor).name("DarkColor").description(
            "This is the value of a color which is considered dark and worth applying TauAlphaLow. To automatically "
            "compute TauAlphaLow, which stems from euristic considerations, an image with such value is applied as "
            "an input. The threshold TauAlphaLow is choosen such that a given percentage of pixels are below the "
            "threshold."),
        "rgbcolor", &dark);
    m_darkColorDetectionRate = RegisterDoubleParameter(
        UnitInterval(pin_info(kDarkColorDetectionRate)
                         .name("Dark color detection rate")
                         .description("Specifies the detection rate to be used to compute TauAlphaLow. TauAlphaLow is "
                                      "choosen such that the given percentage of pixels from the dark image are "
                                      "classified as foreground regardless of the chromaticity distortion.")),
        kDefaultDarkColorDetectionRate);
    m_useTauCDCorrection = RegisterBoolParameter(
        pin_info(kUseTauCDCorrection)
            .name("Use TauCD correction")
            .description("If set to true, TauCD is linearly decreased while brightness moves from TauAlpha1 to "
                         "TauAlphaLow. The result is a detection of dark foreground objects. However, the performance "
                         "of shadow removal decreases."),
        m_useTauCDCorrectionDefault);
    m_tauCDCorrectionPercentage = RegisterDoubleParameter(
        UnitInterval(pin_info(kTauCDCorrectionPercentage)
                         .name("TauCD correction percentage")
                         .description("Specifies the amount of correction applied to TauCD. If 1.0 is specified, TauCD "
                                      "is decreased up to zero, otherwise, it is decreased up to the given percentage "
                                      "of its initial value.")),
        kDefaultTauCDCorrectionPercentage);
    m_folderName = RegisterStringParameter(
        pin_info(kFolderName)
            .name("Folder Name")
            .description("Specifies the folder where to load/save training data. This value is optional and can be "
                         "used to avoid recomputing statistics when a previous setup is being reused.")
            .foldername(true),
        "");
    RegisterParameter(
        pin_info(kLoadTrainingData)
            .name("Load Training Data")
            .description("Loads statistics from a previous training. For this to work, the Folder Name needs to be "
                         "specified. If valid data is found, the working mode is automatically set to running (unless "
                         "it was Auto, in such case the mode is not changed but the block starts performing "
                         "background subtraction.")
            .trigger_type());
    RegisterParameter(pin_info(kSaveTrainingData)
                          .name("Save Training Data")
                          .description("Save statistics from training. For this to work, the traing must have been "
                                       "performed. Previous files in the same folder will be overwritten with the new "
                                       "data.")
                          .trigger_type());
    RegisterParameter(pin_info(kDiscardTrainingData)
                          .name("Discard Training Data")
                          .description("Discards statistics from training.")
                          .trigger_type());
    m_discardTrainingDataOnDone = RegisterBoolParameter(
        pin_info(kDiscardTrainingDataOnDone)
            .name("Discard training data on done")
            .description("Specifies whether training data is discarded when the patch is initialized. By default "
                         "training data is discarded in order to minimize the risk to reuse old (wrong) statistics "
                         "when the patch is restarted. However, if you are sure that lighting conditions will not "
                         "change, you can disable this option to speed up startup"),
        kDefaultDiscardTrainingDataOnDone);
    RegisterParameter(pin_info(kApplySuggestedSettings)
                          .name("ApplySuggestedSettings")
                          .description("Applies the computed settings as the user-specified settings\n.")
                          .trigger_type());

    RegisterInput(pin_info(kInput)
                      .name(filtering::IDS_BC_INPUT)
                      .description(filtering::IDS_BC_INPUT_DESCRIPTION)
                      .image_type());
    RegisterOutput(pin_info(kForeground)
                       .name(filtering::IDS_BC_FOREGROUND)
                       .description(filtering::IDS_BC_FOREGROUND_DESCRIPTION)
                       .image_type());
    RegisterOutput(pin_info(kShadedBackground)
                       .name("Shaded background")
                       .description("This is the image classified as background even if subject to a lower "
                                    "illumination with respect to the training data")
                       .image_type());
    RegisterOutput(pin_info(kHighlightedBackground)
                       .name("Highlighted background")
                       .description("This is the image classified as background even if subject to a stronger "
                                    "illumination with respect to the training data")
                       .image_type());
    RegisterKernelOutput(
        pin_info(kTrainingSetSize).name("Current training set size").description("Current size of the training set"),
        "int");
}

void CBGBrightnessChromaticityDistorsion::BindParameters()
{
    m_workingMode = GetParameterDatatype<IInt>(kWorkingMode);
    m_status = GetParameterDatatype<IInt>(kStatus);
    m_trainingSetSize = GetParameterDatatype<IInt>(kTrainingSetSize);
    m_detectionRate = GetParameterDatatype<IDouble>(kDetectionRate);
    m_autoTuning = GetParameterDatatype<IBool>(kAutoTuning);
    m_tauCD = GetParameterDatatype<IDouble>(kTauCD);
    m_tauAlpha1 = GetParameterDatatype<IDouble>(kTauAlpha1);
    m_tauAlpha2 = GetParameterDatatype<IDouble>(kTauAlpha2);
    m_tauAlphaLow = GetParameterDatatype<IDouble>(kTauAlphaLow);
    m_useTauCDCorrection = GetParameterDatatype<IBool>(kUseTauCDCorrection);
    m_tauCDCorrectionPercentage = GetParameterDatatype<IDouble>(kTauCDCorrectionPercentage);
    m_darkColor = GetParameterDatatype<IRGBColor>(kDarkColor);
    m_darkColorDetectionRate = GetParameterDatatype<IDouble>(kDarkColorDetectionRate);
    m_folderName = GetParameterDatatype<IString>(kFolderName);
    m_discardTrainingDataOnDone = GetParameterDatatype<IBool>(kDiscardTrainingDataOnDone);
}

void CBGBrightnessChromaticityDistorsion::CheckSignature()
{
    const bool older = !FindParameterDatatype<IBool>(kUseTauCDCorrection);
    if (older)
        m_useTauCDCorrectionDefault = false;
    BindParameters();
    for (const char* trigger : kTriggers)
        GetParameterSignature(trigger);
    GetInputSignature(kInput);
    for (const char* output : kMaskOutputs)
        GetOutputSignature(output);
    GetOutputSignature(kTrainingSetSize);
    UpdateStatus();
    // A block stored before the correction existed takes the current pins
    // and parameters: the block base declares a fresh signature and copies
    // the stored values into it. The current form is taken as saved.
    if (older)
        throw CLogicExceptionImpl();
}

void CBGBrightnessChromaticityDistorsion::DoneSignature()
{
    m_workingMode = m_status = m_trainingSetSize = nullptr;
    m_detectionRate = m_tauCD = m_tauAlpha1 = m_tauAlpha2 = m_tauAlphaLow = nullptr;
    m_darkColorDetectionRate = m_tauCDCorrectionPercentage = nullptr;
    m_autoTuning = m_useTauCDCorrection = m_discardTrainingDataOnDone = nullptr;
    m_darkColor = nullptr;
    m_folderName = nullptr;
}

void CBGBrightnessChromaticityDistorsion::UpdateStatus()
{
    if (!m_status)
        return;
    m_status->SetValue(m_model.Status());
    NotifyParameterValueChanged(kStatus, m_status);
}

void CBGBrightnessChromaticityDistorsion::SetMode(std::int32_t mode)
{
    m_workingMode->SetValue(mode);
    NotifyParameterValueChanged(kWorkingMode, m_workingMode);
}

filtering::TuningSettings CBGBrightnessChromaticityDistorsion::Tuning() const
{
    const RGB_COLOR_VALUE* dark = m_darkColor->GetValue();
    return {m_detectionRate->GetValue(), {dark->red, dark->green, dark->blue}, m_darkColorDetectionRate->GetValue()};
}

void CBGBrightnessChromaticityDistorsion::OnChangedParameter(const std::string& id)
{
    try {
        if (id == kApplySuggestedSettings) {
            if (!m_model.IsTrained()) {
                NotifyWarning("Not trained yet; retry after training has been completed\n");
                return;
            }
            const filtering::Thresholds& suggested = m_model.SuggestedThresholds();
            m_tauCD->SetValue(suggested.tauCD);
            m_tauAlpha1->SetValue(suggested.tauAlpha1);
            m_tauAlpha2->SetValue(suggested.tauAlpha2);
            m_tauAlphaLow->SetValue(suggested.tauAlphaLow);
            NotifyParameterValueChanged(kTauAlpha1, m_tauAlpha1);
            NotifyParameterValueChanged(kTauAlpha2, m_tauAlpha2);
            NotifyParameterValueChanged(kTauAlphaLow, m_tauAlphaLow);
            NotifyParameterValueChanged(kTauCD, m_tauCD);
        } else if (id == kLoadTrainingData) {
            LoadTrainingData();
        } else if (id == kSaveTrainingData) {
            SaveTrainingData();
        } else if (id == kDiscardTrainingData) {
            if (!m_model.IsTrained()) {
                NotifyWarning("Model not trained yet, training data cannot be discarded\n");
                return;
            }
            m_model.Untrain();
            UpdateStatus();
            if (m_workingMode->GetValue() == kRunning)
                SetMode(kTraining);
        }
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
    }
}

void CBGBrightnessChromaticityDistorsion::SaveTrainingData()
{
    if (!m_model.IsTrained()) {
        NotifyWarning("Model not trained yet, cannot be saved to disk\n");
        return;
    }
    try {
        filtering::SaveTrainingData(m_model, m_colorModel, filtering::StatisticsFolderOf(m_folderName->GetValue()));
    } catch (const std::exception& e) {
        NotifyError("%s", e.what());
    }
}

void CBGBrightnessChromaticityDistorsion::LoadTrainingData()
{
    const std::string folder = filtering::StatisticsFolderOf(m_folderName->GetValue());
    try {
        const filtering::TrainingData archive = filtering::LoadArchive(folder);
        if (m_input && (archive.record.width != m_input->GetWidth() || archive.record.height != m_input->GetHeight())) {
            NotifyWarning("The training data is of images of %d x %d pixels, the input image of %d x %d: the "
                          "current model is kept\n",
                          archive.record.width, archive.record.height, m_input->GetWidth(), m_input->GetHeight());
            return;
        }
        filtering::TrainingData data = filtering::LoadTrainingData(folder);
        const filtering::CStatisticsSerializationInfo& r = data.record;
        m_model.InstallStatistics(std::move(data.statistics), {r.tauCD, r.tauAlpha1, r.tauAlpha2, r.tauAlphaLow});
        m_colorModel = data.colorModel;
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
        return;
    } catch (const std::exception& e) {
        NotifyError("%s", e.what());
        return;
    }
    UpdateStatus();
    if (m_workingMode->GetValue() == kTraining)
        SetMode(kRunning);
}

bool CBGBrightnessChromaticityDistorsion::OnInit()
{
    try {
        m_input = GetInputDatatype<IImage>(kInput);
        auto* inputInfo = dynamic_cast<IImageInitInfo*>(m_input->GetInitInfo());
        if (!inputInfo)
            throw CCastExceptionImpl();
        m_trainingSetSizeOutput = GetOutputDatatype<IInt>(kTrainingSetSize);
        const std::int32_t colorModel = m_input->GetColorModel();
        m_colorModel = colorModel;
        if (IsColorModelWithAlpha(colorModel))
            throw CLogicExceptionImpl("Alpha channel is not supported\n");
        const int width = m_input->GetWidth();
        const int height = m_input->GetHeight();
        if (m_model.IsTrained() && (width != m_model.Width() || height != m_model.Height())) {
            NotifyWarning(
                "The current training data has to be discarded has the size is not compatible with the input data\n");
            m_model.DiscardStatistics();
            UpdateStatus();
        }
        if (colorModel != COLOR_MODEL_RGB && colorModel != COLOR_MODEL_BGR)
            throw CLogicExceptionImpl(LoadResourceString(filtering::IDS_BC_COLOR_MODEL));
        if (m_input->GetPixelModel() != PIXEL_MODEL_8U)
            throw CLogicExceptionImpl("Only images of 8-bit samples can be classified\n");
        if (!m_model.IsTrained()) {
            // A phase kept from a run on images of another size starts again.
            if (m_model.IsCollecting() && (width != m_model.Width() || height != m_model.Height()))
                m_model.AbandonTraining();
            m_model.StartTraining(width, height);
            UpdateStatus();
        }
        for (const char* id : kMaskOutputs) {
            IImage* output = GetOutputDatatype<IImage>(id);
            counted<IImageInitInfo> mask = NewInitInfo<IImageInitInfo>("base", "image");
            mask->SetColorModel(COLOR_MODEL_BW);
            mask->SetPixelModel(inputInfo->GetPixelModel());
            mask->SetWidth(width);
            mask->SetHeight(height);
            mask->SetClear(true);
            output->Done();
            output->Init(mask.get());
        }
        return true;
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
}

bool CBGBrightnessChromaticityDistorsion::OnExecute()
{
    try {
        const std::int32_t mode = m_workingMode->GetValue();
        const bool filling = m_model.TrainingSetSize() < static_cast<std::size_t>(m_trainingSetSize->GetValue());
        if (mode == kTraining || (mode == kAuto && !m_model.IsTrained() && filling)) {
            CollectTrainingImage();
            return true;
        }
        // A full set that could not be trained on (a scene without noise)
        // slides by one image before the next attempt.
        if (mode == kAuto && !m_model.IsTrained() && m_trainingFailed)
            CollectTrainingImage();
        SubtractBackground();
        return true;
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
}

void CBGBrightnessChromaticityDistorsion::CollectTrainingImage()
{
    const int status = m_model.Status();
    m_model.StartTraining(m_input->GetWidth(), m_input->GetHeight());
    m_model.AddTrainingImage({static_cast<const std::uint8_t*>(m_input->GetRoiData()), m_input->GetStep()},
                             {m_input->GetWidth(), m_input->GetHeight()}, m_trainingSetSize->GetValue());
    if (m_model.Status() != status)
        UpdateStatus();
    m_trainingSetSizeOutput->SetValue(static_cast<std::int32_t>(m_model.TrainingSetSize()));
    m_trainingSetSizeOutput->SetCreationTime(GetClock()->GetTime());
}

IImage* CBGBrightnessChromaticityDistorsion::LinkedOutput(const char* id) const
{
    IOutputPinSignature* signature = GetOutputSignature(id);
    auto* pin = dynamic_cast<IOutputPin*>(signature->GetPin());
    if (!pin || !pin->IsLinked())
        return nullptr;
    return dynamic_cast<IImage*>(signature->GetDatatype());
}

void CBGBrightnessChromaticityDistorsion::SubtractBackground()
{
    if (m_model.IsCollecting()) {
        m_trainingFailed = true;
        m_model.ComputeStatistics(Tuning());
        m_trainingFailed = false;
        UpdateStatus();
    }
    if (!m_model.IsTrained())
        return;
    IImage* outputs[3] = {LinkedOutput(kForeground), LinkedOutput(kShadedBackground),
                          LinkedOutput(kHighlightedBackground)};
    if (!outputs[0] && !outputs[1] && !outputs[2])
        return;
    filtering::ClassifySettings settings;
    if (m_autoTuning->GetValue())
        settings.thresholds = m_model.SuggestedThresholds();
    else
        settings.thresholds = {m_tauCD->GetValue(), m_tauAlpha1->GetValue(), m_tauAlpha2->GetValue(),
                               m_tauAlphaLow->GetValue()};
    settings.useCorrection = m_useTauCDCorrection->GetValue();
    settings.correctionPercentage = m_tauCDCorrectionPercentage->GetValue();
    const auto mask = [](IImage* image) -> prim::View<std::uint8_t> {
        if (!image)
            return {};
        return {static_cast<std::uint8_t*>(image->GetRoiData()), image->GetStep()};
    };
    m_model.SubtractBackground({static_cast<const std::uint8_t*>(m_input->GetRoiData()), m_input->GetStep()},
                               {m_input->GetWidth(), m_input->GetHeight()},
                               {mask(outputs[0]), mask(outputs[1]), mask(outputs[2])}, settings);
    const TIME now = GetClock()->GetTime();
    for (IImage* output : outputs)
        if (output)
            output->SetCreationTime(now);
}

void CBGBrightnessChromaticityDistorsion::OnDone()
{
    m_input = nullptr;
    m_trainingSetSizeOutput = nullptr;
    if (m_discardTrainingDataOnDone && m_discardTrainingDataOnDone->GetValue()) {
        m_model.DiscardStatistics();
        UpdateStatus();
    }
}

}  // namespace Qev
