#include "catalogs/imaging/filters/image_median_filter.h"

#include "kernel/objects/datatype_helpers.h"
#include "kernel/objects/sdk_utilities.h"

namespace Qev {

namespace {

constexpr const char* kInputID = "input_video_stream";
constexpr const char* kOutputID = "output_video_stream";
constexpr const char* kMaskID = "mask";

// The module's texts of the block's pins and messages.
enum : int {
    IDS_INPUT_DESCRIPTION = 109,
    IDS_OUTPUT_DESCRIPTION = 115,
    IDS_MASK_DESCRIPTION = 116,
    IDS_INPUT = 1548,
    IDS_OUTPUT = 1550,
    IDS_MASK = 1552,
    IDS_INVALID_MASK = 1553,
    IDS_PIXEL_MODEL_NOT_SUPPORTED = 1609,
};

bool IsOddPositive(std::int32_t n) { return n > 0 && n % 2 == 1; }

}  // namespace

CImageMedianFilter::CImageMedianFilter(const OBJECT_CREATIONCTX* context) : CImagingBlock(context)
{
    ActivateOn({kInputID});
}

void CImageMedianFilter::InitSignature()
{
    RegisterInput(kInputID, IDS_INPUT, IDS_INPUT_DESCRIPTION, "base", "image");
    RegisterOutput(kOutputID, IDS_OUTPUT, IDS_OUTPUT_DESCRIPTION, "base", "image");
    RegisterParameter(pin_info(kMaskID).name(IDS_MASK).description(IDS_MASK_DESCRIPTION).size2d_int_type());
    m_mask = GetParameterDatatype<ISize2DInt>(kMaskID);
    m_mask->SetValue(kDefaultMaskWidth, kDefaultMaskHeight);
    OnChangedParameter(kMaskID);
}

void CImageMedianFilter::DoneSignature() { m_mask = nullptr; }

void CImageMedianFilter::CheckSignature()
{
    GetInputSignature(kInputID);
    GetOutputSignature(kOutputID);
    m_mask = GetParameterDatatype<ISize2DInt>(kMaskID);
    OnChangedParameter(kMaskID);
}

bool CImageMedianFilter::OnChangingParameter(const std::string& id, IDatatype* value)
{
    if (id != kMaskID || !IsRunning())
        return true;
    const auto* mask = dynamic_cast<const ISize2DInt*>(value);
    return mask && IsOddPositive(mask->GetWidth()) && IsOddPositive(mask->GetHeight());
}

void CImageMedianFilter::OnChangedParameter(const std::string& id)
{
    if (id == kMaskID && m_mask)
        m_anchor = {m_mask->GetWidth() / 2, m_mask->GetHeight() / 2};
}

bool CImageMedianFilter::OnInit()
{
    try {
        m_input = GetInputDatatype<IImage>(kInputID);
        m_output = GetOutputDatatype<IImage>(kOutputID);
        if (!IsOddPositive(m_mask->GetWidth()) || !IsOddPositive(m_mask->GetHeight()))
            throw CLogicExceptionImpl("%s", LoadResourceString(IDS_INVALID_MASK).c_str());
        auto* info = CheckCastResult(dynamic_cast<IImageInitInfo*>(m_input->GetInitInfo()));
        if (info->GetPixelModel() == PIXEL_MODEL_32F)
            throw CLogicExceptionImpl("%s", LoadResourceString(IDS_PIXEL_MODEL_NOT_SUPPORTED).c_str());
        m_output->Done();
        m_output->Init(info);
        m_outputRect = {0, 0, info->GetWidth(), info->GetHeight()};
        return true;
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
}

bool CImageMedianFilter::OnExecute()
{
    try {
        // The strip along the border that the median leaves out keeps the
        // input's pixels (not a black frame), and the filter leaves alpha as
        // the output holds it: the input's.
        m_output->ResetRoi();
        m_output->CopyFromBuffer(m_input->GetBuffer(), static_cast<std::uint32_t>(m_input->GetStep()));
        m_output->SetRoi(m_outputRect);
        const SIZE_2D_INT mask = m_mask->GetSize();
        m_output->FilterMedian(m_input, &mask, &m_anchor);
        CopyTimeAttributes(m_output, m_input);
        return true;
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
}

void CImageMedianFilter::OnDone()
{
    m_input = nullptr;
    m_output = nullptr;
}

}  // namespace Qev
