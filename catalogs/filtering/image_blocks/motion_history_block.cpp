#include "catalogs/filtering/image_blocks/motion_history_block.h"

#include <utility>

#include "catalogs/filtering/filtering_messages.h"
#include "catalogs/filtering/image_blocks/image_pixels.h"
#include "common/primitives/vision.h"
#include "kernel/objects/datatype_helpers.h"
#include "kernel/objects/exception_impl.h"
#include "sdk/block_limits.h"
#include "sdk/typed_access.h"

namespace Qev {

namespace {

constexpr const char* kRealtimeMode = "realtime-mode";
constexpr const char* kDuration = "duration";
constexpr const char* kFrameHistory = "frame-history";
constexpr const char* kKeepColorModel = "keep-colormodel";
constexpr const char* kDiffMode = "diff-mode";
constexpr const char* kIntegrationMode = "integration-mode";
constexpr const char* kWindowSize = "wnd-size";
constexpr const char* kApplyMedian = "apply-median";
constexpr const char* kInput = "input_video_stream";
constexpr const char* kOutputMHI = "output_mhi";
constexpr const char* kOutputMotion = "output_motion";

constexpr TIME kTicksPerMillisecond = 10000;
// The conversions between the history and the images: linear, the automatic
// pixel conversion, letterbox mode 0.
constexpr EInterpolation kConversionInterpolation = INTERPOLATION_LINEAR;
constexpr EAlgorithm kConversionAlgorithm = ALGORITHM_AUTOMATIC;
constexpr ELetterboxMode kConversionLetterbox = 0;
constexpr SIZE_2D_INT kMedianMask{5, 5};
constexpr POINT_2D_INT kMedianAnchor{2, 2};

void SetRoi(IImage& image, const ROI_2D_INT& roi)
{
    dynamic_cast<IImageRoi&>(image).SetRoi(roi);
}

}  // namespace

CMHI::CMHI(const OBJECT_CREATIONCTX* context) : CCatalogBlock(context)
{
    ActivateOn({kInput});
}

CMHI::~CMHI() = default;

void CMHI::InitSignature()
{
    m_realtimeMode = RegisterBoolParameter(
        pin_info(kRealtimeMode)
            .name("Realtime mode")
            .description("Use presentation time (i.e., the duration parameter) to compute the length of the update "
                         "history; otherwise use frame history."),
        kDefaultRealtimeMode);
    m_duration = RegisterKernelParameter<ITime>(
        pin_info(kDuration).name(filtering::IDS_DURATION).description(filtering::IDS_DURATION), "time",
        kDefaultDuration);
    m_frameHistory = RegisterIntParameter(
        pin_info(kFrameHistory).bounds(BOUNDED_HISTORY, limits::kMaxQueuedBuffers)
            .name("Frame to keep")
            .description("Frame to keep in the motion history. Valid only for NO realtime mode"),
        kDefaultFrameHistory);
    m_keepColorModel = RegisterBoolParameter(
        pin_info(kKeepColorModel)
            .name("Keep color model")
            .description("If set to true, the color model of the output is the same of the input. In such case a "
                         "conversion is introduced because the internal computation is always performed with BW "
                         "floating point images.")
            .run_time(false),
        kDefaultKeepColorModel);
    m_diffMode = RegisterBoolParameter(
        pin_info(kDiffMode)
            .name("Difference mode")
            .description("If set to true, the input silhouette is subtracted from the result before providing it as "
                         "the output of the block."),
        kDefaultDiffMode);
    m_integrationMode = RegisterBoolParameter(
        pin_info(kIntegrationMode).name("Integration mode").description("Integration mode").run_time(false),
        kDefaultIntegrationMode);
    // The silhouettes the integration keeps and sums.
    m_windowSize = RegisterIntParameter(pin_info(kWindowSize)
                                            .name("Window Size ")
                                            .description("Currently ignored.")
                                            .bounds(BOUNDED_HISTORY, limits::kMaxQueuedBuffers),
                                        kDefaultWindowSize);
    m_applyMedian = RegisterBoolParameter(
        pin_info(kApplyMedian)
            .name("Apply median")
            .description("If set, medial filter is applied to the difference image.")
            .run_time(false),
        kDefaultApplyMedian);
    RegisterInput(pin_info(kInput).name(filtering::IDS_INPUT_STREAM).description(filtering::IDS_INPUT_STREAM).image_type());
    m_mhiPin = RegisterOutput(
        pin_info(kOutputMHI).name(filtering::IDS_OUTPUT_STREAM).description(filtering::IDS_OUTPUT_STREAM).image_type());
    m_motionPin = RegisterKernelOutput(pin_info(kOutputMotion).name("Quantity of motion").description("Quantity of motion"),
                                       "double");
}

void CMHI::BindParameters()
{
    m_realtimeMode = GetParameterDatatype<IBool>(kRealtimeMode);
    m_duration = GetParameterDatatype<ITime>(kDuration);
    m_frameHistory = GetParameterDatatype<IInt>(kFrameHistory);
    m_keepColorModel = GetParameterDatatype<IBool>(kKeepColorModel);
    m_diffMode = GetParameterDatatype<IBool>(kDiffMode);
    m_integrationMode = GetParameterDatatype<IBool>(kIntegrationMode);
    m_windowSize = GetParameterDatatype<IInt>(kWindowSize);
    m_applyMedian = GetParameterDatatype<IBool>(kApplyMedian);
}

void CMHI::CheckSignature()
{
    BindParameters();
    GetInputSignature(kInput);
    m_mhiPin = GetOutputSignature(kOutputMHI);
    m_motionPin = GetOutputSignature(kOutputMotion);
}

bool CMHI::OnInit()
{
    try {
        m_input = GetInputDatatype<IImage>(kInput);
        m_output = GetOutputDatatype<IImage>(kOutputMHI);
        m_motion = GetOutputDatatype<IDouble>(kOutputMotion);
        m_mhiPin = GetOutputSignature(kOutputMHI);
        m_motionPin = GetOutputSignature(kOutputMotion);
        m_history = NewDatatype<IImage>("base", "image");
        m_conversion = NewDatatype<IImage>("base", "image");
        m_sum = NewDatatype<IImage>("base", "image");
        IImageInitInfo* inputInfo = &filtering::ImageInfoOf(*m_input);
        if (inputInfo->GetPixelModel() == PIXEL_MODEL_16S) {
            NotifyError("16s Pixel model is not supported.\n");
            return false;
        }
        if (IsColorModelWithAlpha(inputInfo->GetColorModel())) {
            NotifyError("Image with alpha channel is not supported\n");
            return false;
        }
        if (inputInfo->GetColorModel() != COLOR_MODEL_BW) {
            NotifyError("The current color model is not supported\n");
            return false;
        }
        counted<IImageInitInfo> derived = NewInitInfo<IImageInitInfo>("base", "image");
        derived->CopyFrom(inputInfo);
        if (!m_keepColorModel->GetValue()) {
            derived->SetColorModel(COLOR_MODEL_BW);
            derived->SetPixelModel(PIXEL_MODEL_32F);
        }
        m_output->Done();
        m_output->Init(m_integrationMode->GetValue() ? inputInfo : derived.get());
        m_conversion->Init(derived.get());
        m_sum->Init(inputInfo);
        derived->SetColorModel(COLOR_MODEL_BW);
        derived->SetPixelModel(PIXEL_MODEL_32F);
        derived->SetClear(true);
        m_history->Init(derived.get());
        m_frame = 1.0;
        m_firstCreation.reset();
        return true;
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
}

bool CMHI::OnExecute()
{
    try {
        const ROI_2D_INT roi = filtering::RoiOf(*m_input);
        SetRoi(*m_output, roi);
        SetRoi(*m_history, roi);
        double factor = 1.0;
        if (m_integrationMode->GetValue())
            Integrate();
        else
            factor = UpdateHistory();
        if (filtering::IsLinked(m_motionPin))
            WriteQuantityOfMotion(factor);
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
    }
    return true;
}

void CMHI::Integrate()
{
    m_window.push_back(CloneDatatypeCounted(GetKernelServices(), m_input));
    const std::ptrdiff_t excess = static_cast<std::ptrdiff_t>(m_window.size()) - m_windowSize->GetValue();
    for (std::ptrdiff_t i = 0; i < excess && !m_window.empty(); ++i)
        m_window.pop_front();
    m_sum->SetInt(0);
    for (const counted<IDatatype>& silhouette : m_window)
        m_sum->Add(silhouette.get());
    if (!filtering::IsLinked(m_mhiPin) && !filtering::IsLinked(m_motionPin))
        return;
    m_output->CopyFrom(m_sum.get());
    if (m_diffMode->GetValue())
        m_output->Subtract(m_input);
    if (m_applyMedian->GetValue()) {
        counted<IImage> filtered = CreateDatatypeLike<IImage>(GetKernelServices(), m_output);
        if (!filtered)
            throw CLogicExceptionImpl("Catalog error: failed to instantiate datatype.\n");
        filtered->Init(m_output->GetInitInfo());
        filtered->FilterMedian(m_output, &kMedianMask, &kMedianAnchor);
        m_output->Swap(filtered.get());
    }
    CopyTimeAttributes(m_output, m_input, Now());
}

double CMHI::UpdateHistory()
{
    double timestamp = 0.0;
    double length = 0.0;
    if (m_realtimeMode->GetValue()) {
        const TIME created = m_input->GetCreationTime();
        if (!m_firstCreation)
            m_firstCreation = created;
        timestamp = 1.0 + static_cast<double>(created - *m_firstCreation) / kTicksPerMillisecond;
        length = static_cast<double>(m_duration->GetValue()) / kTicksPerMillisecond;
    } else {
        timestamp = m_frame;
        m_frame += 1.0;
        length = m_frameHistory->GetValue();
    }
    const prim::Size size = filtering::RoiSizeOf(*m_input);
    const prim::View<float> history = filtering::RoiView<float>(*m_history);
    const auto update = [&]<class T>(T) {
        return prim::update_motion_history<T>(filtering::RoiView<T>(std::as_const(*m_input)), history, size,
                                              static_cast<float>(timestamp), static_cast<float>(length));
    };
    switch (m_input->GetPixelModel()) {
    case PIXEL_MODEL_8U:
        update(std::uint8_t{});
        break;
    case PIXEL_MODEL_16U:
        update(std::uint16_t{});
        break;
    default:
        update(float{});
        break;
    }
    if (!filtering::IsLinked(m_mhiPin) && !filtering::IsLinked(m_motionPin))
        return 1.0;
    double factor = 1.0;
    const bool keep = m_keepColorModel->GetValue();
    m_output->Convert(m_history.get(), kConversionInterpolation, kConversionAlgorithm, kConversionLetterbox);
    if (!keep) {
        m_output->DivideDouble(timestamp);
        factor = timestamp;
    }
    if (m_diffMode->GetValue()) {
        if (!keep) {
            m_conversion->Convert(m_input, kConversionInterpolation, kConversionAlgorithm, kConversionLetterbox);
            m_output->Subtract(m_conversion.get());
        } else {
            m_output->Subtract(m_input);
        }
    }
    CopyTimeAttributes(m_output, m_input, Now());
    return factor;
}

void CMHI::WriteQuantityOfMotion(double factor)
{
    const std::int32_t moving = filtering::CountInNormalisedRange(*m_output, kMotionLower, kMotionUpper);
    const std::int32_t silhouette = filtering::CountInNormalisedRange(*m_input, kMotionLower, kMotionUpper);
    m_motion->SetValue(silhouette == 0 ? 0.0 : moving / factor / silhouette);
    CopyTimeAttributes(m_motion, m_output);
}

void CMHI::OnDone()
{
    m_input = nullptr;
    m_output = nullptr;
    m_motion = nullptr;
    m_history = {};
    m_conversion = {};
    m_sum = {};
}

}  // namespace Qev
