#include "catalogs/imaging/geometry/image_transpose.h"

#include "kernel/objects/datatype_helpers.h"

namespace Qev {

namespace {

constexpr const char* kInputID = "input_video_stream";
constexpr const char* kOutputID = "output_video_stream";

}  // namespace

CImageTranspose::CImageTranspose(const OBJECT_CREATIONCTX* context) : CImagingBlock(context)
{
    ActivateOn({kInputID});
}

void CImageTranspose::InitSignature()
{
    pin_info input(kInputID);
    input.name("InputStream").description("Input video stream");
    input.required_interfaces(true).add("base", image_interface_ids::kImageTranspose);
    RegisterInput(input);
    RegisterKernelOutput(
        pin_info(kOutputID).name("OutputStream").description("Output video stream").inherited_id(kInputID),
        "generic_datatype");
}

void CImageTranspose::CheckSignature()
{
    GetInputSignature(kInputID);
    GetOutputSignature(kOutputID);
}

bool CImageTranspose::OnInit()
{
    try {
        m_input = GetInputDatatype<IDatatype>(kInputID);
        m_output = GetOutputDatatype<IDatatype>(kOutputID);
        interface_cast<IImageTranspose>(m_input);
        m_outputTranspose = interface_cast<IImageTranspose>(m_output);
        m_inputRoi = interface_cast<IImageRoi>(m_input);
        m_outputRoi = interface_cast<IImageRoi>(m_output);
        IBaseImageInitInfo* inputInfo = interface_cast<IBaseImageInitInfo>(m_input->GetInitInfo());
        const counted<IBaseImageInitInfo> info =
            CloneDatatypeInitInfo<IBaseImageInitInfo>(GetKernelServices(), m_input->GetInitInfo());
        CheckCastResult(info.get());
        info->SetWidth(inputInfo->GetHeight());
        info->SetHeight(inputInfo->GetWidth());
        // The row step follows the exchanged width.
        info->SetStepSize(0);
        m_output->Done();
        m_output->Init(info.get());
        return true;
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
}

bool CImageTranspose::OnExecute()
{
    try {
        ROI_2D_INT roi{};
        m_inputRoi->GetRoi(&roi);
        if (roi.width < 1 || roi.height < 1)
            m_outputRoi->ResetRoi();
        else
            m_outputRoi->SetRoi({roi.y, roi.x, roi.height, roi.width});
        m_outputTranspose->TransposeFrom(m_input);
        CopyTimeAttributes(m_output, m_input);
        return true;
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
}

void CImageTranspose::OnDone()
{
    m_outputTranspose = nullptr;
    m_inputRoi = m_outputRoi = nullptr;
}

}  // namespace Qev
