#include "catalogs/filtering/kde_background/kde_background_block.h"

#include <cmath>
#include <new>

#include "catalogs/filtering/image_blocks/image_pixels.h"
#include "kernel/objects/datatype_helpers.h"
#include "kernel/objects/exception_impl.h"
#include "qev/IImageInitInfo.h"
#include "sdk/block_limits.h"

namespace Qev {

namespace {

constexpr const char* kRemoveShadows = "remove_shadows";
constexpr const char* kSaveKernelWidth = "save_kernel_width";
constexpr const char* kSaveBackgroundModel = "save_background_model";
constexpr const char* kComputeKernelWidth = "compute_kernel_width";
constexpr const char* kWindow = "background_model_window";
constexpr const char* kSamples = "background_model_samples";
constexpr const char* kNormalizeOutput = "normalize_output";
constexpr const char* kShadowAlpha = "shadow_alpha";
constexpr const char* kShadowBeta = "shadow_beta";
constexpr const char* kProbabilityThreshold = "probability_threshold";
constexpr const char* kWhiteForeground = "white_foreground_mask";
constexpr const char* kResetModel = "reset_model";
constexpr const char* kInput = "input";
constexpr const char* kInputMask = "input_mask";
constexpr const char* kInputProbability = "input_background_probability";
constexpr const char* kOutput = "output_foreground_mask";

// The image's pixels as the model reads them.
filtering::KernelDensityModel::Image PixelsOf(const IImage& image)
{
    return {static_cast<const std::uint8_t*>(image.GetRoiData()), image.GetStep()};
}

}  // namespace

CBackgroundSubtraction_Korvale::CBackgroundSubtraction_Korvale(const OBJECT_CREATIONCTX* context)
    : CCatalogBlock(context)
{
    ActivateOn({kInput, kInputMask});
}

CBackgroundSubtraction_Korvale::~CBackgroundSubtraction_Korvale() = default;

void CBackgroundSubtraction_Korvale::InitSignature()
{
    RegisterInput(pin_info(kInput)
                      .name("input")
                      .description("Input full image (background + foregorund")
                      .image_type());
    RegisterInput(pin_info(kInputMask)
                      .name("input mask")
                      .description("Input mask for background adaptation")
                      .image_type()
                      .required(false));
    RegisterKernelInput(pin_info(kInputProbability)
                            .name("input background probability")
                            .description("Probability of the input image to fully represent the background. Provides "
                                         "an hint on which images to add to the background")
                            .required(false),
                        "double");
    RegisterOutput(pin_info(kOutput)
                       .name("Foreground mask")
                       .description("Mask of the detected foreground; i.e., white pixels correspond to the position "
                                    "of foreground pixels")
                       .image_type());

    m_removeShadows = RegisterBoolParameter(
        pin_info(kRemoveShadows)
            .name("Remove shadows")
            .description("Specifies whether to apply the algorithm to remove the shadows (internally uses YUV input "
                         "images, thus, an YUV input is preferable)")
            .run_time(false),
        kDefaultRemoveShadows);
    m_saveKernelWidth = RegisterBoolParameter(
        pin_info(kSaveKernelWidth)
            .name("Save kernel width")
            .description("Specifies whether to save the kernel width together with the block private data. Saving "
                         "kernel width may cause patches to be huge and slow to load. However, it makes the "
                         "algorithm faster to startup."),
        kDefaultSaveKernelWidth);
    m_saveBackgroundModel = RegisterBoolParameter(
        pin_info(kSaveBackgroundModel)
            .name("Save background model")
            .description("Specifies whether to save the background model together with the block private data. "
                         "Saving the backgound model may cause patches to become *very huge* and *very slow* to load "
                         "(many images have to be serialized/saved). However, it makes the algorithm immediately "
                         "ready to work at startup."),
        kDefaultSaveBackgroundModel);
    m_computeKernelWidth = RegisterBoolParameter(
        pin_info(kComputeKernelWidth)
            .name("Compute kernel width")
            .description("If true, the block computes the kernel width instead of performing background "
                         "subtraction. Note that the background subtraction cannot be performed if kernel width has "
                         "not been computed. Kernel width should be computed using many consecutive frames from the "
                         "background."),
        kDefaultComputeKernelWidth);
    pin_info window = pin_info(kWindow).bounds(BOUNDED_HISTORY, limits::kMaxQueuedBuffers).name("Background model window").description(
        "Specifies the number of past samples that are used when selecting the actual samples composing the "
        "background model.");
    window.int_domain(true).lower_bound(1, true);
    m_window = RegisterIntParameter(window, kDefaultWindow);
    pin_info samples = pin_info(kSamples).bounds(BOUNDED_HISTORY, limits::kMaxQueuedBuffers).name("Background model samples").description(
        "Specifies the number samples that make up the background model.");
    samples.int_domain(true).lower_bound(1, true);
    m_samples = RegisterIntParameter(samples, kDefaultSamples);
    m_normalizeOutput = RegisterBoolParameter(
        pin_info(kNormalizeOutput).name("Normalize output").description("Normalize output probability."),
        kDefaultNormalizeOutput);
    m_shadowAlpha = RegisterDoubleParameter(
        pin_info(kShadowAlpha).name("Alpha threshold").description("Alpha threshold for shadow removal."),
        kDefaultShadowAlpha);
    m_shadowBeta = RegisterDoubleParameter(
        pin_info(kShadowBeta).name("Beta threshold").description("Beta threshold for shadow removal."),
        kDefaultShadowBeta);
    pin_info threshold = pin_info(kProbabilityThreshold)
                             .name("Probability threshold")
                             .description("Probability threshold of the background");
    threshold.double_domain(true).lower_bound(0.0, true).upper_bound(1.0, true);
    m_probabilityThreshold = RegisterDoubleParameter(threshold, kDefaultProbabilityThreshold);
    m_whiteForeground = RegisterBoolParameter(
        pin_info(kWhiteForeground)
            .name("White foreground mask")
            .description("If true the foreground mask is white, otherwise the foreground mask is black."),
        kDefaultWhiteForeground);
    RegisterParameter(pin_info(kResetModel)
                          .name("Reset")
                          .description("Reset the stored model. Does not work if model is not complete yet")
                          .trigger_type()
                          .design_time(false));
}

void CBackgroundSubtraction_Korvale::BindParameters()
{
    m_removeShadows = GetParameterDatatype<IBool>(kRemoveShadows);
    m_saveKernelWidth = GetParameterDatatype<IBool>(kSaveKernelWidth);
    m_saveBackgroundModel = GetParameterDatatype<IBool>(kSaveBackgroundModel);
    m_computeKernelWidth = GetParameterDatatype<IBool>(kComputeKernelWidth);
    m_window = GetParameterDatatype<IInt>(kWindow);
    m_samples = GetParameterDatatype<IInt>(kSamples);
    m_normalizeOutput = GetParameterDatatype<IBool>(kNormalizeOutput);
    m_shadowAlpha = GetParameterDatatype<IDouble>(kShadowAlpha);
    m_shadowBeta = GetParameterDatatype<IDouble>(kShadowBeta);
    m_probabilityThreshold = GetParameterDatatype<IDouble>(kProbabilityThreshold);
    m_whiteForeground = GetParameterDatatype<IBool>(kWhiteForeground);
}

void CBackgroundSubtraction_Korvale::CheckSignature()
{
    BindParameters();
    GetParameterDatatype<ITrigger>(kResetModel);
    GetInputSignature(kInput);
    GetInputSignature(kInputMask);
    GetInputSignature(kInputProbability);
    GetOutputSignature(kOutput);
}

void CBackgroundSubtraction_Korvale::DoneSignature()
{
    m_removeShadows = m_saveKernelWidth = m_saveBackgroundModel = m_computeKernelWidth = nullptr;
    m_normalizeOutput = m_whiteForeground = nullptr;
    m_window = m_samples = nullptr;
    m_shadowAlpha = m_shadowBeta = m_probabilityThreshold = nullptr;
}

void CBackgroundSubtraction_Korvale::OnChangedParameter(const std::string& id)
{
    if (id == kResetModel && m_samples && m_samples->GetValue() == m_model.ModelSize())
        m_model.ClearSamples();
}

bool CBackgroundSubtraction_Korvale::OnInit()
{
    try {
        m_input = GetInputDatatype<IImage>(kInput);
        m_output = GetOutputDatatype<IImage>(kOutput);
        IImageInitInfo& info = filtering::ImageInfoOf(*m_input);
        m_width = info.GetWidth();
        m_height = info.GetHeight();
        m_colorModel = info.GetColorModel();
        m_pixelModel = info.GetPixelModel();
        if (m_pixelModel != PIXEL_MODEL_8U)
            throw CLogicExceptionImpl("Only 8u format is supported\n");
        const bool removeShadows = m_removeShadows->GetValue();
        if (removeShadows && m_colorModel != COLOR_MODEL_RGB && m_colorModel != COLOR_MODEL_BGR)
            throw CLogicExceptionImpl("RGB or BGR color model is needed to remove shadows\n");
        if (m_samples->GetValue() > filtering::KernelDensityModel::kMaxSamples)
            throw CLogicExceptionImpl("Max value for background model samples is currently limited to 127\n");
        if (m_width <= 0 || m_height <= 0)
            throw CLogicExceptionImpl("The input image is empty (%d x %d pixels)\n", m_width, m_height);
        try {
            m_model.Configure(m_width, m_height, m_input->GetChannelCount(), removeShadows, false);
        } catch (const std::bad_alloc&) {
            m_model.Release();
            NotifyError("Not enough memory for the background model of %d x %d pixels and %d channels\n", m_width,
                        m_height, m_input->GetChannelCount());
            return false;
        }
        counted<IImageInitInfo> mask = NewInitInfo<IImageInitInfo>("base", "image");
        mask->SetColorModel(COLOR_MODEL_BW);
        mask->SetPixelModel(m_pixelModel);
        mask->SetWidth(m_width);
        mask->SetHeight(m_height);
        mask->SetClear(true);
        m_output->Done();
        m_output->Init(mask.get());
        m_inputWatch.Bind(GetInputSignature(kInput));
        return true;
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
}

bool CBackgroundSubtraction_Korvale::OnCheck()
{
    try {
        IInputPinSignature* maskInput = GetInputSignature(kInputMask);
        m_mask = dynamic_cast<IImage*>(maskInput->GetDatatype());
        if (m_mask) {
            IImageInitInfo& info = filtering::ImageInfoOf(*m_mask);
            if (info.GetWidth() != m_width || info.GetHeight() != m_height || info.GetColorModel() != COLOR_MODEL_BW) {
                NotifyWarning("Mask must have same dimensions as the input image, and it must be BW\n");
                return false;
            }
            if (info.GetPixelModel() != m_pixelModel) {
                NotifyWarning("Mask must have the same pixel model as the input\n");
                return false;
            }
        }
        m_maskWatch.Bind(m_mask ? maskInput : nullptr);
        m_model.SetMasked(m_mask != nullptr);
        m_hint = dynamic_cast<IDouble*>(GetInputSignature(kInputProbability)->GetDatatype());
        return true;
    } catch (const IException&) {
        return false;
    }
}

bool CBackgroundSubtraction_Korvale::InputKeepsFormat()
{
    const IImageInitInfo* info = dynamic_cast<const IImageInitInfo*>(m_input->GetInitInfo());
    if (info && info->GetWidth() == m_width && info->GetHeight() == m_height &&
        info->GetColorModel() == m_colorModel && info->GetPixelModel() == m_pixelModel)
        return true;
    if (!info) {
        NotifyError("The input image lost its format while running: the frame is skipped\n");
        return false;
    }
    NotifyError("The input image changed its size or format while running (%d x %d pixels of colour model %d and "
                "pixel model %d, at start %d x %d, %d and %d): the frame is skipped\n",
                info->GetWidth(), info->GetHeight(), info->GetColorModel(), info->GetPixelModel(), m_width, m_height,
                m_colorModel, m_pixelModel);
    return false;
}

const IImage* CBackgroundSubtraction_Korvale::FreshMask()
{
    if (!m_mask || !m_maskWatch.Fresh())
        return nullptr;
    const IImageInitInfo* info = dynamic_cast<const IImageInitInfo*>(m_mask->GetInitInfo());
    if (info && info->GetWidth() == m_width && info->GetHeight() == m_height &&
        info->GetColorModel() == COLOR_MODEL_BW && info->GetPixelModel() == m_pixelModel)
        return m_mask;
    NotifyWarning("Mask must have same dimensions as the input image, and it must be BW\n");
    return nullptr;
}

bool CBackgroundSubtraction_Korvale::ReadSettings(filtering::KdeSettings& settings)
{
    settings.threshold = m_probabilityThreshold->GetValue();
    settings.samples = m_samples->GetValue();
    settings.window = m_window->GetValue();
    settings.normalize = m_normalizeOutput->GetValue();
    settings.alpha = m_shadowAlpha->GetValue();
    settings.beta = m_shadowBeta->GetValue();
    settings.whiteForeground = m_whiteForeground->GetValue();
    if (!(settings.threshold >= 0.0 && settings.threshold <= 1.0)) {
        NotifyError("The probability threshold must lie between 0 and 1\n");
        return false;
    }
    if (m_model.RemovesShadows() && (!std::isfinite(settings.alpha) || !std::isfinite(settings.beta))) {
        NotifyError("The alpha and beta thresholds for shadow removal must be numbers\n");
        return false;
    }
    return true;
}

bool CBackgroundSubtraction_Korvale::OnExecute()
{
    try {
        if (!InputKeepsFormat())
            return false;
        const bool inputIsNew = m_inputWatch.Fresh();
        const IImage* mask = FreshMask();
        const bool estimate = m_computeKernelWidth->GetValue();
        if (estimate) {
            if (!m_model.Estimating())
                m_model.StartEstimation();
            m_model.AccumulateFrame(PixelsOf(*m_input));
            return true;
        }
        if (m_model.Estimating())
            m_model.FinishEstimation();
        filtering::KdeSettings settings;
        if (!ReadSettings(settings))
            return false;
        const filtering::KernelDensityModel::Image frame = PixelsOf(*m_input);
        filtering::KernelDensityModel::Image maskPixels{};
        if (mask)
            maskPixels = PixelsOf(*mask);
        std::optional<double> hint;
        if (m_hint)
            hint = m_hint->GetValue();
        if (m_model.Subtract(inputIsNew ? &frame : nullptr, mask ? &maskPixels : nullptr, hint, settings,
                             static_cast<std::uint8_t*>(m_output->GetRoiData()), m_output->GetStep())) {
            CopyTimeAttributes(m_output, m_input);
            m_output->SetCreationTime(GetClock()->GetTime());
        }
        return true;
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    } catch (const std::bad_alloc&) {
        NotifyError("Not enough memory for the background model of %d x %d pixels\n", m_width, m_height);
        return false;
    }
}

void CBackgroundSubtraction_Korvale::OnDone()
{
    // Widths and samples do not outlive the run: an estimation under way is
    // dropped with the rest.
    m_model.Release();
    m_input = m_output = m_mask = nullptr;
    m_hint = nullptr;
    m_inputWatch.Release();
    m_maskWatch.Release();
}

}  // namespace Qev
