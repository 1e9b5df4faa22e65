#include "catalogs/imaging/motion/pfinder.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "common/primitives/core.h"
#include "kernel/objects/sdk_utilities.h"
#include "sdk/color_models.h"

namespace Qev {

namespace {

constexpr const char* kInputID = "input";
constexpr const char* kOutputID = "output";
constexpr const char* kResetID = "reset";
constexpr const char* kOutputModelID = "output_background_model";
constexpr const char* kOutputVarianceID = "output_background_variance";
constexpr const char* kThresholdID = "threshold";
constexpr const char* kAdaptiveModelID = "adaptive_background_model";
constexpr const char* kAdaptiveVarianceID = "adaptive_background_variance";
constexpr const char* kUpdateModeID = "update_mode";
constexpr const char* kAlphaID = "alpha";
constexpr const char* kAlphaForegroundID = "alpha_foreground";
constexpr const char* kMinimumVarianceID = "minimum_variance";
constexpr const char* kBackgroundOutputID = "output_background";
constexpr const char* kVarianceOutputID = "output_variance";

constexpr const char* kMonochromeOnly = "The PFinder block only works with monochromatic images\n";

constexpr EInterpolation kNoInterpolation = INTERPOLATION_NEAREST;
constexpr EAlgorithm kAutomatic = ALGORITHM_AUTOMATIC;

// A dynamic output and the switch that shows it.
struct DynamicOutput {
    const char* switchID;
    const char* id;
    const char* name;
    const char* description;
};
constexpr DynamicOutput kDynamicOutputs[] = {
    {kOutputModelID, kBackgroundOutputID, "Background Model", "Export the current internal background model"},
    {kOutputVarianceID, kVarianceOutputID, "Background Variance", "Export the current internal background variance"},
};

const DynamicOutput& DynamicOutputOf(const char* switchID)
{
    return std::strcmp(switchID, kOutputModelID) == 0 ? kDynamicOutputs[0] : kDynamicOutputs[1];
}

void ConvertInto(IImageConversion* target, IDatatype* source)
{
    target->ConvertFrom(source, kNoInterpolation, kAutomatic, 0);
}

// ---- The update in one pass ------------------------------------------------------------------
// Per pixel, the float operations of the image operations' sequence in their
// order: T = sqrt(V) k; mask = |p - B| > T; w from the mask; P = p w;
// Q = (p - B)^2 w; B = B (1 - w) + P; V = V (1 - w) + Q, raised to the
// minimum where below it. A float "below t" of the image holds under
// t + the smallest normal float.

constexpr float kBelowMargin = std::numeric_limits<float>::min();

// The frame's constants as the image operations take them (floats).
struct FusedFrame {
    float k;
    float a, f, aBelow;
    float minimum, minimumBelow;
    float* d;
    float* b;
    float* v;
    std::ptrdiff_t dStep, bStep, vStep;  // in floats
    std::int32_t width, height;
};

// The weight of a pixel from its mask (0 or 1), one per update mode.
struct BlindWeight {
    float operator()(const FusedFrame& c, float) const { return c.a; }
};
struct BackgroundWeight {
    float operator()(const FusedFrame& c, float mask) const { return (1.f - mask) * c.a; }
};
struct BothWeights {
    float operator()(const FusedFrame& c, float mask) const
    {
        const float w = (1.f - mask) * c.a;
        return w < c.aBelow ? c.f : w;
    }
};
struct ForegroundWeight {
    float operator()(const FusedFrame& c, float mask) const { return mask * c.f; }
};
struct MaskWeight {
    float operator()(const FusedFrame&, float mask) const { return mask; }
};

template <bool Model, bool Variance, class Weight>
void FuseRows(const FusedFrame& c, std::int32_t y0, std::int32_t y1)
{
    const Weight weight;
    for (std::int32_t y = y0; y < y1; ++y) {
        float* d = c.d + y * c.dStep;
        float* b = c.b + y * c.bStep;
        float* v = c.v + y * c.vStep;
        for (std::int32_t x = 0; x < c.width; ++x) {
            const float p = d[x];
            const float model = b[x];
            const float variance = v[x];
            const float threshold = std::sqrt(variance) * c.k;
            const float mask = std::fabs(p - model) > threshold ? 1.f : 0.f;
            d[x] = mask;
            if constexpr (Model || Variance) {
                const float w = weight(c, mask);
                const float keep = 1.f - w;
                if constexpr (Model)
                    b[x] = model * keep + p * w;
                if constexpr (Variance) {
                    const float deviation = p - model;
                    const float updated = variance * keep + deviation * deviation * w;
                    v[x] = updated < c.minimumBelow ? c.minimum : updated;
                }
            }
        }
    }
}

using FusedRows = void (*)(const FusedFrame&, std::int32_t, std::int32_t);

template <class Weight>
FusedRows FusedRowsFor(bool model, bool variance)
{
    if (model && variance)
        return FuseRows<true, true, Weight>;
    if (model)
        return FuseRows<true, false, Weight>;
    if (variance)
        return FuseRows<false, true, Weight>;
    return FuseRows<false, false, Weight>;
}

FusedRows FusedRowsFor(std::int32_t mode, double a, bool model, bool variance)
{
    if (!model && !variance)
        return FuseRows<false, false, MaskWeight>;
    switch (mode) {
    case CPFinderImpl::kBlindUpdate: return FusedRowsFor<BlindWeight>(model, variance);
    case CPFinderImpl::kBackground: return FusedRowsFor<BackgroundWeight>(model, variance);
    case CPFinderImpl::kBackgroundAndForeground:
        return a != 0 ? FusedRowsFor<BothWeights>(model, variance) : FusedRowsFor<ForegroundWeight>(model, variance);
    default: return FusedRowsFor<MaskWeight>(model, variance);
    }
}

// A whole one-channel float image's samples, or null.
float* WholeFloatSamples(IImage* image, std::ptrdiff_t& step)
{
    if (!image || image->GetPixelModel() != PIXEL_MODEL_32F || image->GetChannelCount() != 1 || image->IsSubsampled())
        return nullptr;
    ROI_2D_INT roi{};
    image->GetRoi(&roi);
    if (roi.x != 0 || roi.y != 0 || roi.width != image->GetWidth() || roi.height != image->GetHeight() ||
        image->GetStep() % static_cast<std::int32_t>(sizeof(float)) != 0)
        return nullptr;
    step = image->GetStep() / static_cast<std::ptrdiff_t>(sizeof(float));
    return static_cast<float*>(image->GetRoiData());
}

}  // namespace

// ---- Work images ---------------------------------------------------------------------------

void CPFinderImpl::WorkImage::Create(IKernelServices* services, IDatatype* source)
{
    Reset();
    image = CreateDatatypeLike<IDatatype>(services, source);
    if (!image)
        throw CCastExceptionImpl();
    initInfo = CloneDatatypeInitInfo<IBaseImageInitInfo>(services, source->GetInitInfo());
    if (!initInfo)
        throw CCastExceptionImpl();
    initInfo->SetPixelModel(PIXEL_MODEL_32F);
    image->Init(initInfo.get());
    IDatatype* d = image.get();
    conversion = interface_cast<IImageConversion>(d);
    arith = interface_cast<IArithOp>(d);
    scalarArith = interface_cast<IScalarArithOpDouble>(d);
    scalarThreshold = interface_cast<IScalarThresholdOpDouble>(d);
    monadicArith = interface_cast<IMonadicArithOp>(d);
    comparison = interface_cast<IPixelwiseComparisonOp>(d);
    samples = dynamic_cast<IImage*>(d);
}

void CPFinderImpl::WorkImage::Reset()
{
    conversion = nullptr;
    arith = nullptr;
    scalarArith = nullptr;
    scalarThreshold = nullptr;
    comparison = nullptr;
    monadicArith = nullptr;
    samples = nullptr;
    image.reset();
    initInfo.reset();
}

// ---- The block -------------------------------------------------------------------------------

CPFinderImpl::CPFinderImpl(const OBJECT_CREATIONCTX* context) : CImagingBlock(context)
{
    ResetWorkImages();
    m_q.Reset();
    ActivateOn({kInputID});
}

void CPFinderImpl::ResetWorkImages()
{
    m_d.Reset();
    m_b.Reset();
    m_v.Reset();
    m_t.Reset();
    m_p.Reset();
}

void CPFinderImpl::InitSignature()
{
    pin_info input(kInputID);
    input.name("Input").description("Input image stream on which to perform background subtraction");
    input.required_interfaces(true)
        .image_conversion()
        .add("kernel", "arith_op")
        .scalar_arith_op_double()
        .add("kernel", "thresholdop_double")
        .add("kernel", "monadic_arith_op")
        .pixelwise_comparison_op();
    RegisterInput(input);
    RegisterKernelOutput(
        pin_info(kOutputID).name("Output").description("Output foreground image stream").inherited_id(kInputID),
        "generic_datatype");
    RegisterParameter(pin_info(kResetID)
                          .name("Reset Background")
                          .description("Reset the current background model")
                          .design_time(false)
                          .trigger_type());
    m_outputModel = RegisterBoolParameter(
        pin_info(kOutputModelID)
            .name("Output Background Model")
            .description("If set to true, an output is added which export the current internal background model")
            .run_time(false),
        false);
    SynchroniseOutput(kOutputModelID);
    m_outputVariance = RegisterBoolParameter(
        pin_info(kOutputVarianceID)
            .name("Output Background Variance")
            .description("If set to true, an output is added which export the current internal background model")
            .run_time(false),
        false);
    SynchroniseOutput(kOutputVarianceID);
    pin_info threshold(kThresholdID);
    threshold.name("Threshold")
        .description("Specifies the multiplication to be applied to the stanrd deviation before being used as the "
                     "distance threshold between the input image and the background model to classify a pixel as "
                     "foreground or background");
    threshold.double_domain(true).lower_bound(0.0, true);
    m_threshold = RegisterDoubleParameter(threshold, kDefaultThreshold);
    m_adaptiveModel = RegisterBoolParameter(
        pin_info(kAdaptiveModelID)
            .name("Adaptive background model")
            .description("If true the background model (roughly, the mean background) is continuosly adapted "
                         "according to the alpha parameter. If false, the background model is static."),
        true);
    m_adaptiveVariance = RegisterBoolParameter(
        pin_info(kAdaptiveVarianceID)
            .name("Adaptive background variance")
            .description("If true the background variance (roughly, the mean background) is continuosly adapted "
                         "according to the alpha parameter. If false, the background variance is static."),
        true);
    pin_info mode(kUpdateModeID);
    mode.name("Update mode")
        .description("Specifies how the model is updated:\r\nBlind: update the entire model with the same speed "
                     "(alpha)\r\nBackground: only update pixels classified as background\r\nBackgroundAndForeground: "
                     "update both background and forground with different speeds (alpha and alpha foregound)\r\n");
    mode.combo(3, true, true).item(0, "Blind update").item(1, "Background").item(2, "BackgroundAndForeground");
    m_updateMode = RegisterIntParameter(mode, kDefaultUpdateMode);
    pin_info alpha(kAlphaID);
    alpha.name("Alpha").description(
        "Costant which determines the update speed of the internal background model (0.0, no update occurs; 1.0, "
        "the internal model is replaced by the input.");
    alpha.double_domain(true).lower_bound(0.0, true).upper_bound(1.0, true);
    m_alpha = RegisterDoubleParameter(alpha, kDefaultAlpha);
    pin_info foreground(kAlphaForegroundID);
    foreground.name("Alpha Foreground")
        .description("Costant which determines the update speed of the internal background model for foreground "
                     "pixels (0.0, no update occurs; 1.0, the internal model is replaced by the input. This value is "
                     "used only if update mode is set to BackgroundAndForground; otherwise the Alpha parameter is "
                     "used");
    foreground.double_domain(true).lower_bound(0.0, true).upper_bound(1.0, true);
    m_alphaForeground = RegisterDoubleParameter(foreground, kDefaultAlphaForeground);
    pin_info minimum(kMinimumVarianceID);
    minimum.name("Minimum variance").description("The minimum value of the variance.");
    minimum.double_domain(true).lower_bound(0.0, true);
    m_minimumVariance = RegisterDoubleParameter(minimum, kDefaultMinimumVariance);
    m_reset = GetParameterSignature(kResetID);
}

void CPFinderImpl::BindParameters()
{
    m_reset = GetParameterSignature(kResetID);
    m_outputModel = GetParameterDatatype<IBool>(kOutputModelID);
    m_outputVariance = GetParameterDatatype<IBool>(kOutputVarianceID);
    m_threshold = GetParameterDatatype<IDouble>(kThresholdID);
    m_adaptiveModel = GetParameterDatatype<IBool>(kAdaptiveModelID);
    m_adaptiveVariance = GetParameterDatatype<IBool>(kAdaptiveVarianceID);
    m_updateMode = GetParameterDatatype<IInt>(kUpdateModeID);
    m_alpha = GetParameterDatatype<IDouble>(kAlphaID);
    m_alphaForeground = GetParameterDatatype<IDouble>(kAlphaForegroundID);
    m_minimumVariance = GetParameterDatatype<IDouble>(kMinimumVarianceID);
}

void CPFinderImpl::DoneSignature()
{
    m_threshold = m_alpha = m_alphaForeground = m_minimumVariance = nullptr;
    m_adaptiveModel = m_adaptiveVariance = m_outputModel = m_outputVariance = nullptr;
    m_updateMode = nullptr;
    m_reset = nullptr;
}

void CPFinderImpl::CheckSignature()
{
    GetInputSignature(kInputID);
    GetOutputSignature(kOutputID);
    BindParameters();
    CheckOutput(kOutputModelID);
    CheckOutput(kOutputVarianceID);
}

void CPFinderImpl::SynchroniseOutput(const char* switchID)
{
    const DynamicOutput& output = DynamicOutputOf(switchID);
    if (GetParameterDatatype<IBool>(switchID)->GetValue()) {
        RegisterKernelOutput(pin_info(output.id).name(output.name).description(output.description).inherited_id(kInputID),
                             "generic_datatype");
    } else if (FindOutputSignature(output.id)) {
        Signature().RemoveOutput(output.id);
    }
}

void CPFinderImpl::CheckOutput(const char* switchID)
{
    const DynamicOutput& output = DynamicOutputOf(switchID);
    if (GetParameterDatatype<IBool>(switchID)->GetValue())
        GetOutputSignature(output.id);
    else if (FindOutputSignature(output.id))
        throw CLogicExceptionImpl("Unexpected output");
}

void CPFinderImpl::OnChangedParameter(IParameterPinSignature* parameter)
{
    const char* id = parameter->GetID();
    if (IsRunning()) {
        // A reset waits for the next frame; a later change of another
        // parameter drops it, but not the first frame of the run, which
        // always makes the model.
        if (std::strcmp(id, kResetID) == 0)
            m_firstFrame = true;
        else if (m_hadFrame)
            m_firstFrame = false;
        return;
    }
    if (std::strcmp(id, kOutputModelID) == 0 || std::strcmp(id, kOutputVarianceID) == 0) {
        SynchroniseOutput(id);
        FireSignatureChanged();
    }
}

bool CPFinderImpl::OnInit()
{
    try {
        m_input = GetInputDatatype<IDatatype>(kInputID);
        IKernelServices* services = GetKernelServices();
        m_b.Create(services, m_input);
        if (GetColorModelChannels(m_b.initInfo->GetColorModel()) != 1) {
            NotifyError("%s", kMonochromeOnly);
            return false;
        }
        m_v.Create(services, m_input);
        m_t.Create(services, m_input);
        IDatatypeInitInfo* info = CheckCastResult(m_input->GetInitInfo());
        m_output = TakeInputClass(kOutputID, m_input);
        m_output->Done();
        m_output->Init(info);
        m_outputConversion = interface_cast<IImageConversion>(m_output);
        m_background = nullptr;
        m_backgroundConversion = nullptr;
        m_variance = nullptr;
        m_varianceConversion = nullptr;
        if (m_outputModel->GetValue()) {
            m_background = TakeInputClass(kBackgroundOutputID, m_input);
            m_background->Done();
            m_background->Init(info);
            m_backgroundConversion = interface_cast<IImageConversion>(m_background);
        }
        if (m_outputVariance->GetValue()) {
            m_variance = TakeInputClass(kVarianceOutputID, m_input);
            m_variance->Done();
            m_variance->Init(info);
            m_varianceConversion = interface_cast<IImageConversion>(m_variance);
        }
        m_d.Create(services, m_input);
        m_p.Create(services, m_input);
        m_q.Create(services, m_input);
        m_firstFrame = true;
        m_hadFrame = false;
        return true;
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
        return false;
    }
}

bool CPFinderImpl::CanFuse() const
{
    std::ptrdiff_t step = 0;
    return WholeFloatSamples(m_d.samples, step) && WholeFloatSamples(m_b.samples, step) &&
           WholeFloatSamples(m_v.samples, step) && m_b.samples->GetWidth() == m_d.samples->GetWidth() &&
           m_b.samples->GetHeight() == m_d.samples->GetHeight() &&
           m_v.samples->GetWidth() == m_d.samples->GetWidth() && m_v.samples->GetHeight() == m_d.samples->GetHeight();
}

void CPFinderImpl::MaskThroughOperations(double k, bool updateModel, bool updateVariance)
{
    // The decision threshold k sigma.
    m_t.image->CopyFrom(m_v.image.get());
    m_t.monadicArith->Sqrt();
    m_t.scalarArith->MultiplyDouble(k);
    if (updateModel)
        m_p.image->CopyFrom(m_d.image.get());
    if (updateVariance) {
        m_q.image->CopyFrom(m_d.image.get());
        m_q.arith->Subtract(m_b.image.get());
        m_q.monadicArith->Sqr();
    }
    // The mask: 1 where |p - B| > k sigma, 0 elsewhere.
    m_d.arith->SubtractAbsolute(m_b.image.get());
    m_d.comparison->CompareGreater(m_t.image.get());
}

void CPFinderImpl::UpdateThroughOperations(std::int32_t mode, double a, double f, double minimum, bool updateModel,
                                           bool updateVariance)
{
    // D becomes the weight w of every pixel.
    switch (mode) {
    case kBlindUpdate: m_d.scalarArith->SetDouble(a); break;
    case kBackground:
        m_d.scalarArith->SubtractInverseDouble(1.0);
        m_d.scalarArith->MultiplyDouble(a);
        break;
    case kBackgroundAndForeground:
        if (a != 0) {
            m_d.scalarArith->SubtractInverseDouble(1.0);
            m_d.scalarArith->MultiplyDouble(a);
            m_d.scalarThreshold->ThresholdBelowDouble(a, f);
        } else {
            m_d.scalarArith->MultiplyDouble(f);
        }
        break;
    default: break;
    }
    if (updateModel)
        m_p.arith->Multiply(m_d.image.get());
    if (updateVariance)
        m_q.arith->Multiply(m_d.image.get());
    m_d.scalarArith->SubtractInverseDouble(1.0);
    if (updateModel) {
        m_b.arith->Multiply(m_d.image.get());
        m_b.arith->Add(m_p.image.get());
    }
    if (updateVariance) {
        m_v.arith->Multiply(m_d.image.get());
        m_v.arith->Add(m_q.image.get());
        m_v.scalarThreshold->ThresholdBelowDouble(minimum, minimum);
    }
}

bool CPFinderImpl::OnExecute()
{
    try {
        const double a = m_alpha->GetValue();
        const double f = m_alphaForeground->GetValue();
        const double k = m_threshold->GetValue();
        const std::int32_t mode = m_updateMode->GetValue();
        const double minimum = m_minimumVariance->GetValue();
        const TIME now = Now();
        const bool learning = (a > 0 || f > 0) && !m_firstFrame;
        const bool updateModel = learning && m_adaptiveModel->GetValue();
        const bool updateVariance = learning && m_adaptiveVariance->GetValue();

        if (m_firstFrame) {
            ConvertInto(m_b.conversion, m_input);
            m_v.scalarArith->SetDouble(minimum);
            m_firstFrame = false;
        }
        m_hadFrame = true;
        ConvertInto(m_d.conversion, m_input);
        // The scalar operations take negative factors otherwise than a
        // product: those go through the operations.
        const bool fused = k >= 0 && a >= 0 && f >= 0 && CanFuse();
        if (fused) {
            FusedFrame frame{};
            frame.k = static_cast<float>(k);
            frame.a = static_cast<float>(a);
            frame.f = static_cast<float>(f);
            frame.aBelow = static_cast<float>(a) + kBelowMargin;
            frame.minimum = static_cast<float>(minimum);
            frame.minimumBelow = static_cast<float>(minimum) + kBelowMargin;
            frame.d = WholeFloatSamples(m_d.samples, frame.dStep);
            frame.b = WholeFloatSamples(m_b.samples, frame.bStep);
            frame.v = WholeFloatSamples(m_v.samples, frame.vStep);
            frame.width = m_d.samples->GetWidth();
            frame.height = m_d.samples->GetHeight();
            const FusedRows rows = FusedRowsFor(mode, a, updateModel, updateVariance);
            prim::for_rows(
                frame.height, 1, [&](int y0, int y1) { rows(frame, y0, y1); }, frame.width);
        } else {
            MaskThroughOperations(k, updateModel, updateVariance);
        }
        ConvertInto(m_outputConversion, m_d.image.get());
        m_output->SetCreationTime(now);
        if (!fused && (updateModel || updateVariance))
            UpdateThroughOperations(mode, a, f, minimum, updateModel, updateVariance);
        if (m_backgroundConversion) {
            ConvertInto(m_backgroundConversion, m_b.image.get());
            m_background->SetCreationTime(now);
        }
        if (m_varianceConversion) {
            ConvertInto(m_varianceConversion, m_v.image.get());
            m_variance->SetCreationTime(now);
        }
        return true;
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
        return false;
    }
}

void CPFinderImpl::OnDone()
{
    m_input = nullptr;
    m_output = nullptr;
    m_outputConversion = nullptr;
    m_background = nullptr;
    m_backgroundConversion = nullptr;
    m_variance = nullptr;
    m_varianceConversion = nullptr;
    ResetWorkImages();
}

}  // namespace Qev
