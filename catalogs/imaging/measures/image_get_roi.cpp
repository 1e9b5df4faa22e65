#include "catalogs/imaging/measures/image_get_roi.h"

namespace Qev {

namespace {

constexpr const char* kInputID = "input_video_stream";
constexpr const char* kOutputID = "output_video_roi";

}  // namespace

CImageGetROI::CImageGetROI(const OBJECT_CREATIONCTX* context) : CImagingBlock(context) { ActivateOn({kInputID}); }

void CImageGetROI::InitSignature()
{
    RegisterInput(kInputID, 144, 145, "base", "image");
    RegisterOutput(kOutputID, 230, 231, "base", "roi2d_int");
}

void CImageGetROI::CheckSignature()
{
    GetInputSignature(kInputID);
    GetOutputSignature(kOutputID);
}

bool CImageGetROI::OnInit()
{
    m_input = interface_cast<IImageRoi>(GetInputDatatype<IImage>(kInputID));
    m_output = GetOutputDatatype<IRoi2DInt>(kOutputID);
    return true;
}

bool CImageGetROI::OnExecute()
{
    try {
        ROI_2D_INT roi{};
        m_input->GetRoi(&roi);
        m_output->SetValue(roi);
        Stamp(m_output);
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
    }
    return true;
}

void CImageGetROI::OnDone() { m_input = nullptr; }

}  // namespace Qev
