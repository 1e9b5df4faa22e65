#include "catalogs/filtering/image_blocks/proximity_block.h"

#include "catalogs/filtering/filtering_messages.h"
#include "catalogs/filtering/image_blocks/image_pixels.h"
#include "common/primitives/vision.h"
#include "kernel/objects/exception_impl.h"
#include "qev/IImageInitInfo.h"

namespace Qev {

namespace {

constexpr const char* kAlgorithm = "algo";
constexpr const char* kInput = "input_video_stream";
constexpr const char* kTemplate = "input_video_stream_template";
constexpr const char* kOutput = "output_video_stream";

// The combo's items: their string ids in combo order.
constexpr int kItems[] = {
    filtering::IDS_SQR_DISTANCE_FULL,     filtering::IDS_SQR_DISTANCE_SAME,     filtering::IDS_SQR_DISTANCE_VALID,
    filtering::IDS_CROSS_CORR_FULL,       filtering::IDS_CROSS_CORR_SAME,       filtering::IDS_CROSS_CORR_VALID,
    filtering::IDS_CROSS_CORR_FULL_LEVEL, filtering::IDS_CROSS_CORR_SAME_LEVEL, filtering::IDS_CROSS_CORR_VALID_LEVEL,
};

// Full, same and valid follow one another in each group of three items.
prim::MatchShape ShapeOf(std::int32_t algorithm)
{
    switch (algorithm % 3) {
    case 0:
        return prim::MatchShape::Full;
    case 1:
        return prim::MatchShape::Same;
    default:
        return prim::MatchShape::Valid;
    }
}

bool IsLevel(std::int32_t algorithm) { return algorithm >= CProximity::kCrossCorrFullLevel; }

}  // namespace

CProximity::CProximity(const OBJECT_CREATIONCTX* context) : CCatalogBlock(context)
{
    ActivateOn({kInput, kTemplate});
}

CProximity::~CProximity() = default;

void CProximity::InitSignature()
{
    pin_info algorithm = pin_info(kAlgorithm).name(filtering::IDS_ALGORITHMS).description(filtering::IDS_ALGORITHMS);
    auto& combo = algorithm.combo(kAlgorithmCount, true, true);
    for (int i = 0; i < kAlgorithmCount; ++i)
        combo.item(i, kItems[i]);
    m_algorithm = RegisterIntParameter(algorithm, kDefaultAlgorithm);
    RegisterInput(pin_info(kInput).name(filtering::IDS_INPUT_STREAM).description(filtering::IDS_INPUT_STREAM).image_type());
    RegisterInput(pin_info(kTemplate).name(filtering::IDS_TEMPLATE).description(filtering::IDS_TEMPLATE).image_type());
    RegisterOutput(
        pin_info(kOutput).name(filtering::IDS_OUTPUT_STREAM).description(filtering::IDS_OUTPUT_STREAM).image_type());
}

void CProximity::CheckSignature()
{
    GetInputSignature(kInput);
    GetInputSignature(kTemplate);
    GetOutputSignature(kOutput);
    m_algorithm = GetParameterDatatype<IInt>(kAlgorithm);
}

bool CProximity::SizeOutput(std::int32_t algorithm)
{
    const prim::Size size =
        prim::match_result_size(filtering::RoiSizeOf(*m_input), filtering::RoiSizeOf(*m_template), ShapeOf(algorithm));
    if (size.width < 1 || size.height < 1) {
        NotifyError("The template is larger than the image\n");
        return false;
    }
    if (m_outputSized && m_output->GetWidth() == size.width && m_output->GetHeight() == size.height &&
        m_output->GetColorModel() == m_input->GetColorModel())
        return true;
    counted<IImageInitInfo> info = NewInitInfo<IImageInitInfo>("base", "image");
    info->SetColorModel(m_input->GetColorModel());
    info->SetPixelModel(PIXEL_MODEL_32F);
    info->SetWidth(size.width);
    info->SetHeight(size.height);
    info->SetClear(true);
    m_output->Done();
    m_output->Init(info.get());
    m_outputSized = true;
    return true;
}

bool CProximity::OnInit()
{
    try {
        m_input = GetInputDatatype<IImage>(kInput);
        m_template = GetInputDatatype<IImage>(kTemplate);
        m_output = GetOutputDatatype<IImage>(kOutput);
        const IImageInitInfo& inputInfo = filtering::ImageInfoOf(*m_input);
        const IImageInitInfo& templateInfo = filtering::ImageInfoOf(*m_template);
        const std::int32_t colorModel = inputInfo.GetColorModel();
        if (colorModel != COLOR_MODEL_BW && colorModel != COLOR_MODEL_RGB && colorModel != COLOR_MODEL_BGR &&
            colorModel != COLOR_MODEL_YUV) {
            NotifyError("Color Model not supported\n");
            return false;
        }
        const std::int32_t pixelModel = inputInfo.GetPixelModel();
        if (pixelModel != PIXEL_MODEL_8U && pixelModel != PIXEL_MODEL_32F) {
            NotifyError("Pixel Model not supported\n");
            return false;
        }
        if (templateInfo.GetColorModel() != colorModel) {
            NotifyError("The template's color model differs from the input's\n");
            return false;
        }
        if (templateInfo.GetPixelModel() != pixelModel) {
            NotifyError("The template's pixel model differs from the input's\n");
            return false;
        }
        const std::int32_t algorithm = m_algorithm->GetValue();
        if (algorithm < 0 || algorithm >= kAlgorithmCount)
            return false;
        if (IsLevel(algorithm) && pixelModel == PIXEL_MODEL_8U) {
            NotifyError("The \"Level\" algorithms are not available for 8-bit images\n");
            return false;
        }
        m_refused = -1;
        m_outputSized = false;
        return SizeOutput(algorithm);
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
}

bool CProximity::OnExecute()
{
    try {
        const std::int32_t algorithm = m_algorithm->GetValue();
        if (algorithm < 0 || algorithm >= kAlgorithmCount)
            return true;
        // The "Level" items compute nothing: the output is not renewed.
        if (IsLevel(algorithm)) {
            if (m_input->GetPixelModel() == PIXEL_MODEL_8U && m_refused != algorithm)
                NotifyWarning("The \"Level\" algorithms are not available for 8-bit images\n");
            m_refused = algorithm;
            return true;
        }
        m_refused = -1;
        if (!SizeOutput(algorithm))
            return true;
        // The whole map is computed and shown.
        dynamic_cast<IImageRoi&>(*m_output).ResetRoi();
        switch (algorithm) {
        case kSqrDistanceFull:
            m_output->SqrDistanceFull(m_input, m_template);
            break;
        case kSqrDistanceSame:
            m_output->SqrDistanceSame(m_input, m_template);
            break;
        case kSqrDistanceValid:
            m_output->SqrDistanceValid(m_input, m_template);
            break;
        case kCrossCorrFull:
            m_output->CrossCorrFull(m_input, m_template);
            break;
        case kCrossCorrSame:
            m_output->CrossCorrSame(m_input, m_template);
            break;
        default:
            m_output->CrossCorrValid(m_input, m_template);
            break;
        }
        m_output->SetCreationTime(Now());
        return true;
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
}

void CProximity::OnDone()
{
    m_input = m_template = m_output = nullptr;
}

}  // namespace Qev
