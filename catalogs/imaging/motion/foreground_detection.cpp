#include "catalogs/imaging/motion/foreground_detection.h"

#include "kernel/objects/sdk_utilities.h"
#include "sdk/block_limits.h"

namespace Qev {

namespace {

constexpr const char* kInputID = "input_image";
constexpr const char* kMaskID = "output_image";
constexpr const char* kBackgroundID = "bg_image";
constexpr const char* kMethodID = "method";
constexpr const char* kValueQuantID = "value_quant";
constexpr const char* kChangeQuantID = "change_quant";
constexpr const char* kValueUseID = "value_use";
constexpr const char* kValueAllID = "value_all";
constexpr const char* kChangeUseID = "change_use";
constexpr const char* kChangeAllID = "change_all";
constexpr const char* kUpdBGPropID = "UpdBGProp";
constexpr const char* kUpdBGRefID = "UpdBGRef";
constexpr const char* kFrameID = "Frame";
constexpr const char* kDetectionID = "Detection";
constexpr const char* kDistortionID = "distortion";
constexpr const char* kShadowID = "shadow";
constexpr const char* kGaussID = "Gauss";
constexpr const char* kPriorID = "Prior";
constexpr const char* kWindowID = "Window";

constexpr const char* kMethodDescription =
    "Specifies the model used to extract foreground image. \nBoth foreground/background segmentation algorithm "
    "processes the sequence of images and trains statistical models for foreground and background pixels for this "
    "sequence. The algorithm applies the model to each image, classifies its pixels as belonging to the foreground "
    "or background of the scene, and then updates the model with the image data.\n- Histogram- \nThis method applies "
    "the histogram statistical model to the input image, and sets pixels of foreground image corresponding to the "
    "background pixels of the input image to zero, and foreground pixels - to non-zero value.- Gaussian -\nThe "
    "algorithm applies the Gaussian mixture statistical model to the input image, and sets pixels of output image "
    "corresponding to the background pixels of the input image to zero, and foreground pixels - to non-zero value.";

constexpr const char* kUnsupportedFormat =
    "The block works on images of 8 bits unsigned with one or three channels only: the input has %d channels of "
    "%d bits\n";
constexpr const char* kCreationFailed = "The foreground model could not be created (status %d: %s)\n";
constexpr const char* kGaussianFailed = "Gaussian : %d (%s)\n";
constexpr const char* kFrameChanged =
    "The input image is %d x %d pixels with rows of %d bytes instead of %d x %d with rows of %d bytes as at the "
    "start: the frame is ignored\n";

// The parameters each model drops when the other one is chosen, in order.
constexpr const char* kHistogramOnly[] = {kValueQuantID, kChangeQuantID, kValueUseID, kValueAllID,
                                          kChangeUseID,  kChangeAllID,   kUpdBGRefID, kUpdBGPropID,
                                          kFrameID,      kDetectionID,   kDistortionID, kShadowID};
constexpr const char* kGaussianOnly[] = {kGaussID,  kPriorID,     kWindowID,     kUpdBGPropID,
                                         kFrameID,  kDetectionID, kDistortionID, kShadowID};

pin_info DesignTime(const char* id, const char* name, const char* description)
{
    return pin_info(id).name(name).description(description).run_time(false);
}

// Counts of levels and of a pixel's components, which every pixel keeps: up
// to the 256 levels of an 8-bit sample. Counts of frames: up to the longest
// window a block keeps.
constexpr std::int32_t kMaxLevels = 256;

pin_info AtLeast(pin_info info, std::int32_t minimum, std::int32_t maximum = kMaxLevels)
{
    info.int_domain(true).lower_bound(minimum, true).upper_bound(maximum, true);
    return info;
}

pin_info Between(pin_info info, double minimum, double maximum)
{
    info.double_domain(true).lower_bound(minimum, true).upper_bound(maximum, true);
    return info;
}

prim::CView<prim::u8> ReadView(IImage* image, std::int32_t step)
{
    return {static_cast<const prim::u8*>(dynamic_cast<IMemoryBuffer&>(*image).GetBuffer()), step};
}

prim::View<prim::u8> WriteView(IImage* image, std::int32_t step)
{
    return {static_cast<prim::u8*>(dynamic_cast<IMemoryBuffer&>(*image).GetBuffer()), step};
}

}  // namespace

CForegroundDetection::CForegroundDetection(const OBJECT_CREATIONCTX* context) : CImagingBlock(context)
{
    ActivateOn({kInputID});
}

CForegroundDetection::~CForegroundDetection() = default;

void CForegroundDetection::InitSignature()
{
    RegisterInput(pin_info(kInputID).name("Input Image").description("The input image").image_type());
    RegisterOutput(pin_info(kMaskID).name("Foreground Image").description("Foreground image").image_type());
    RegisterOutput(pin_info(kBackgroundID).name("Background Image").description("BackGround image").image_type());
    pin_info method = DesignTime(kMethodID, "Model", kMethodDescription);
    method.combo(2, true, true).item(0, "Histogram").item(1, "Gaussian");
    m_method = RegisterIntParameter(method, kHistogram);
    DeclareHistogramSet();
}

void CForegroundDetection::DeclareHistogramSet()
{
    m_valueQuant = RegisterIntParameter(
        AtLeast(DesignTime(kValueQuantID, "ValueQuantization", "Number of quantization levels for pixel values"), 2),
        kDefaultQuant);
    m_changeQuant = RegisterIntParameter(
        AtLeast(DesignTime(kChangeQuantID, "ChangeQuantization",
                           "Number of quantization levels for the speed of pixel value change"),
                2),
        kDefaultQuant);
    m_valueUse = RegisterIntParameter(
        AtLeast(DesignTime(kValueUseID, "ValueUse", "Number of most frequent pixel value levels used for classification"),
                1),
        kDefaultUse);
    m_valueAll = RegisterIntParameter(
        AtLeast(DesignTime(kValueAllID, "Value All", "Number of all pixel value levels monitored by the model"), 1),
        kDefaultAll);
    m_changeUse = RegisterIntParameter(
        AtLeast(DesignTime(kChangeUseID, "ChangeUse", "Number of most frequent speed levels used for classification"),
                1),
        kDefaultUse);
    m_changeAll = RegisterIntParameter(
        AtLeast(DesignTime(kChangeAllID, "ChangeAll", "Number of all speed levels monitored by the model"), 1),
        kDefaultAll);
    m_updBGProp = RegisterDoubleParameter(
        Between(DesignTime(kUpdBGPropID, "UpdBGPropId", "Speed of updating of the background probability"), 0.0, 0.5),
        kDefaultRate);
    m_updBGRef = RegisterDoubleParameter(
        Between(DesignTime(kUpdBGRefID, "UpdBGRefId", "Speed of updating of the reference background image"), 0.0, 0.5),
        kDefaultRate);
    DeclareSharedTail();
}

void CForegroundDetection::DeclareGaussianSet()
{
    m_gauss = RegisterIntParameter(
        AtLeast(pin_info(kGaussID).name("Num Gauss").description("Number of Gaussian components of each pixel's model"),
                0),
        kDefaultGauss);
    pin_info prior(kPriorID);
    prior.name("PriorBack").description(
        "Share of the weight of a pixel's model that its heaviest components, taken as background, make up");
    prior.double_domain(true).lower_bound(0.0, true);
    m_prior = RegisterDoubleParameter(prior, kDefaultPrior);
    m_updBGProp = RegisterDoubleParameter(
        Between(DesignTime(kUpdBGPropID, "UpdBGPropId", "Speed of updating of the background probability"), 0.0, 0.5),
        kDefaultRate);
    m_window = RegisterIntParameter(
        AtLeast(pin_info(kWindowID).name("Win").description("Number of recent frames the model learns from"), 0,
                limits::kMaxWindowLength),
        kDefaultWindow);
    DeclareSharedTail();
}

void CForegroundDetection::DeclareSharedTail()
{
    m_frame = RegisterIntParameter(
        AtLeast(DesignTime(kFrameID, "NumberFrame",
                           "Number of background frames for adjustment of shadows searching. Only for 3-channels "
                           "images."),
                0, limits::kMaxWindowLength),
        kDefaultFrame);
    m_detection = RegisterDoubleParameter(
        Between(DesignTime(kDetectionID, "DetectionRate", "Speed of shadows searching. Only for 3-channels images"), 0.0,
                1.0),
        kDefaultRate);
    m_distortion = RegisterDoubleParameter(
        Between(DesignTime(kDistortionID, "BrightnessDistortion",
                           "Lower bound of the normalized brightness distortion for shadows. Only for 3-channels "
                           "images"),
                0.0, 1.0),
        kDefaultRate);
    m_shadow = RegisterBoolParameter(
        DesignTime(kShadowID, "ShadowBG",
                   "Flag of shadows searching. If shadowBG is 1, then pixels belonging to colored shadows are marked "
                   "as background, otherwise they may be included in foreground areas. Only for 3-channels images"),
        false);
}

void CForegroundDetection::BindShared()
{
    m_updBGProp = GetParameterDatatype<IDouble>(kUpdBGPropID);
    m_frame = GetParameterDatatype<IInt>(kFrameID);
    m_detection = GetParameterDatatype<IDouble>(kDetectionID);
    m_distortion = GetParameterDatatype<IDouble>(kDistortionID);
    m_shadow = GetParameterDatatype<IBool>(kShadowID);
}

void CForegroundDetection::CheckSignature()
{
    GetInputSignature(kInputID);
    GetOutputSignature(kMaskID);
    GetOutputSignature(kBackgroundID);
    m_method = GetParameterDatatype<IInt>(kMethodID);
    if (m_method->GetValue() != kHistogram) {
        m_gauss = GetParameterDatatype<IInt>(kGaussID);
        m_prior = GetParameterDatatype<IDouble>(kPriorID);
        m_window = GetParameterDatatype<IInt>(kWindowID);
    } else {
        m_valueQuant = GetParameterDatatype<IInt>(kValueQuantID);
        m_changeQuant = GetParameterDatatype<IInt>(kChangeQuantID);
        m_valueUse = GetParameterDatatype<IInt>(kValueUseID);
        m_valueAll = GetParameterDatatype<IInt>(kValueAllID);
        m_changeUse = GetParameterDatatype<IInt>(kChangeUseID);
        m_changeAll = GetParameterDatatype<IInt>(kChangeAllID);
        m_updBGRef = GetParameterDatatype<IDouble>(kUpdBGRefID);
    }
    BindShared();
}

void CForegroundDetection::OnChangedParameter(const std::string& id)
{
    if (id != kMethodID || !m_method)
        return;
    if (m_method->GetValue() != kHistogram) {
        for (const char* removed : kHistogramOnly)
            RemoveParameter(removed);
        DeclareGaussianSet();
    } else {
        for (const char* removed : kGaussianOnly)
            RemoveParameter(removed);
        DeclareHistogramSet();
    }
    FireSignatureChanged();
}

bool CForegroundDetection::OnInit()
{
    m_histogram.reset();
    m_gaussian.reset();
    m_input = GetInputDatatype<IImage>(kInputID);
    m_mask = GetOutputDatatype<IImage>(kMaskID);
    m_background = GetOutputDatatype<IImage>(kBackgroundID);
    m_channels = m_input->GetChannelCount();
    if (m_input->GetPixelModel() != PIXEL_MODEL_8U || (m_channels != 1 && m_channels != 3)) {
        NotifyError(kUnsupportedFormat, m_channels, m_input->GetBitsPerChannel());
        return false;
    }
    counted<IImageInitInfo> info = NewInitInfo<IImageInitInfo>("base", "image");
    info->CopyFrom(m_input->GetInitInfo());
    m_background->Done();
    m_background->Init(info.get());
    if (m_channels == 3)
        info->SetColorModel(COLOR_MODEL_BW);
    m_mask->Done();
    m_mask->Init(info.get());
    m_inputStep = m_input->GetStep();
    m_maskStep = m_mask->GetStep();
    m_backgroundStep = m_background->GetStep();
    m_width = m_input->GetWidth();
    m_height = m_input->GetHeight();
    m_kind = m_method->GetValue();
    const prim::Ch layout = m_channels == 1 ? prim::C1 : prim::C3;
    const prim::Size roi{m_width, m_height};
    prim::Status status = prim::Status::Ok;
    if (m_kind == kHistogram) {
        prim::HistogramModelParams& p = m_histogramParams;
        p.value_quant = m_valueQuant->GetValue();
        p.change_quant = m_changeQuant->GetValue();
        p.value_use = m_valueUse->GetValue();
        p.value_all = m_valueAll->GetValue();
        p.change_use = m_changeUse->GetValue();
        p.change_all = m_changeAll->GetValue();
        p.upd_bg_change = static_cast<float>(m_updBGProp->GetValue());
        p.upd_bg_ref = static_cast<float>(m_updBGRef->GetValue());
        p.num_frame = m_frame->GetValue();
        p.detection_rate = static_cast<float>(m_detection->GetValue());
        p.brightness_distortion = static_cast<float>(m_distortion->GetValue());
        p.shadow_bg = m_shadow->GetValue() ? 1 : 0;
        status = prim::ForegroundHistogram::create(layout, ReadView(m_input, m_inputStep), roi, p, &m_histogram);
    } else {
        prim::GaussianModelParams& p = m_gaussianParams;
        p.num_gauss = m_gauss->GetValue();
        p.prior_back = static_cast<float>(m_prior->GetValue());
        p.upd_bg_prob = static_cast<float>(m_updBGProp->GetValue());
        p.win_size = m_window->GetValue();
        p.num_frame = m_frame->GetValue();
        p.detection_rate = static_cast<float>(m_detection->GetValue());
        p.brightness_distortion = static_cast<float>(m_distortion->GetValue());
        p.shadow_bg = m_shadow->GetValue() ? 1 : 0;
        status = prim::ForegroundGaussian::create(layout, ReadView(m_input, m_inputStep), roi, p, &m_gaussian);
    }
    if (status != prim::Status::Ok) {
        // No model exists: the run must not start.
        m_histogram.reset();
        m_gaussian.reset();
        NotifyError(kCreationFailed, static_cast<int>(status), prim::status_text(status));
        return false;
    }
    return true;
}

bool CForegroundDetection::OnExecute()
{
    if (!m_histogram && !m_gaussian)
        return false;
    if (m_input->GetWidth() != m_width || m_input->GetHeight() != m_height || m_input->GetStep() != m_inputStep ||
        m_input->GetChannelCount() != m_channels || m_input->GetPixelModel() != PIXEL_MODEL_8U) {
        NotifyWarning(kFrameChanged, m_input->GetWidth(), m_input->GetHeight(), m_input->GetStep(), m_width, m_height,
                      m_inputStep);
        return false;
    }
    const prim::Size roi{m_width, m_height};
    const prim::CView<prim::u8> input = ReadView(m_input, m_inputStep);
    const prim::View<prim::u8> mask = WriteView(m_mask, m_maskStep);
    const prim::View<prim::u8> background = WriteView(m_background, m_backgroundStep);
    if (m_histogram) {
        const prim::Status a = m_histogram->classify(input, mask, roi);
        const prim::Status b = m_histogram->update(input, prim::CView<prim::u8>(mask), background, roi);
        if (a != prim::Status::Ok || b != prim::Status::Ok)
            NotifyError("Histogram :%d\n Update %d", static_cast<int>(a), static_cast<int>(b));
    } else {
        const prim::Status status = m_gaussian->process(input, background, mask, roi);
        if (status != prim::Status::Ok)
            NotifyError(kGaussianFailed, static_cast<int>(status), prim::status_text(status));
    }
    m_mask->SetCreationTime(Now());
    m_background->SetCreationTime(Now());
    return true;
}

void CForegroundDetection::OnDone()
{
    m_histogram.reset();
    m_gaussian.reset();
}

}  // namespace Qev
