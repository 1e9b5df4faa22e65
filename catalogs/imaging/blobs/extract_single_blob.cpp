#include "catalogs/imaging/blobs/extract_single_blob.h"

#include "catalogs/imaging/blobs/blob_outputs.h"
#include "common/primitives/threshold.h"

namespace Qev {

namespace {

constexpr const char* kInputID = "input";
constexpr const char* kOutputID = "output";
constexpr const char* kThresholdID = "threshold";

}  // namespace

std::uint8_t CExtractSingleBlob::ThresholdByte(double value)
{
    const double scaled = value * 255.0;
    if (!(scaled > 0.0))
        return 0;
    if (scaled >= 255.0)
        return 255;
    return static_cast<std::uint8_t>(scaled);
}

CExtractSingleBlob::CExtractSingleBlob(const OBJECT_CREATIONCTX* context) : CImagingBlock(context)
{
    ActivateOn({kInputID});
}

void CExtractSingleBlob::InitSignature()
{
    RegisterInput(pin_info(kInputID)
                      .name("InputImage")
                      .description("The input image which will be converted to a single blob. It must be a BW image")
                      .image_type());
    RegisterOutput(pin_info(kOutputID)
                       .name("OutputBlob")
                       .description("The output blob. Note that if the image does not contain any pixel brighter "
                                    "than the threshold, the blob would be empty, thus, no output is given")
                       .blob2d_type());
    pin_info threshold(kThresholdID);
    threshold.name("Threshold")
        .description("The threshold to decide which pixels will belong to the output blob. All pixels brighter than "
                     "the given threshold will belong to the blob");
    threshold.double_domain(true).lower_bound(0.0, true).upper_bound(1.0, true);
    m_threshold = RegisterDoubleParameter(threshold, kDefaultThreshold);
}

void CExtractSingleBlob::CheckSignature()
{
    m_threshold = GetParameterDatatype<IDouble>(kThresholdID);
    GetInputSignature(kInputID);
    GetOutputSignature(kOutputID);
}

void CExtractSingleBlob::DoneSignature() { m_threshold = nullptr; }

bool CExtractSingleBlob::OnInit()
{
    m_input = GetInputDatatype<IImage>(kInputID);
    m_output = GetOutputDatatype<IBlob2D>(kOutputID);
    const counted<IBlob2DInitInfo> info = NewBlobInitInfo(GetKernelServices(), m_input);
    m_output->Done();
    m_output->Init(info.get());
    if (m_input->GetPixelModel() != PIXEL_MODEL_8U) {
        NotifyError("%s", "This block only supports the 8u pixel model\n");
        return false;
    }
    if (m_input->GetColorModel() != COLOR_MODEL_BW) {
        NotifyError("%s", "This block only supports BW images as input\n");
        return false;
    }
    return true;
}

bool CExtractSingleBlob::OnExecute()
{
    try {
        ROI_2D_INT roi{};
        m_input->GetRoi(&roi);
        const auto* pixels = static_cast<const std::uint8_t*>(m_input->GetRoiData());
        const std::int32_t step = m_input->GetStep();
        const std::int32_t width = roi.width, height = roi.height;
        const std::uint8_t t = ThresholdByte(m_threshold->GetValue());
        BrightBox box;
        if (!FindBrightBox(pixels, step, width, height, t, &box))
            return true;
        const auto [left, top, right, bottom] = box;
        const std::int32_t w = right - left + 1, h = bottom - top + 1;
        m_output->SetSize(w, h);
        m_output->SetPosition(roi.x + left, roi.y + top);
        // 255 above t, 0 elsewhere.
        const prim::Status status = prim::compare_c<prim::u8>({pixels + std::ptrdiff_t(top) * step + left, step}, t,
                                                              {m_output->GetData(), m_output->GetStep()}, {w, h},
                                                              prim::Cmp::Greater);
        m_output->CountPixels();
        Stamp(m_output);
        if (prim::is_error(status))
            throw CLogicExceptionImpl();
        return true;
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
}

void CExtractSingleBlob::OnDone()
{
    m_input = nullptr;
    m_output = nullptr;
}

}  // namespace Qev
