#include "catalogs/imaging/geometry/image_mirror.h"

#include "catalogs/imaging/imaging_routines.h"

namespace Qev {

namespace {

constexpr const char* kInputID = "input_video_stream";
constexpr const char* kOutputID = "output_video_stream";
constexpr const char* kAxisID = "axis";
constexpr int IDS_IMAGE = 236;

}  // namespace

CImageMirror::CImageMirror(const OBJECT_CREATIONCTX* context) : CImagingBlock(context) { ActivateOn({kInputID}); }

void CImageMirror::InitSignature()
{
    pin_info input(kInputID);
    input.name(IDS_IMAGE).description(IDS_IMAGE);
    input.required_interfaces(true).add("base", image_interface_ids::kImageMirror);
    RegisterInput(input);
    RegisterKernelOutput(pin_info(kOutputID).name(IDS_IMAGE).description(IDS_IMAGE).inplace_id(kInputID),
                         "generic_datatype");
    RegisterParameter(MakeAxisParameterInfo(kAxisID));
    m_axis = GetParameterDatatype<IInt>(kAxisID);
}

void CImageMirror::DoneSignature() { m_axis = nullptr; }

void CImageMirror::CheckSignature()
{
    GetInputSignature(kInputID);
    GetInPlaceOutputSignature(kOutputID, kInputID);
    m_axis = GetParameterDatatype<IInt>(kAxisID);
}

bool CImageMirror::OnInit()
{
    m_mirror = interface_cast<IImageMirror>(GetInputDatatype<IDatatype>(kInputID));
    return true;
}

bool CImageMirror::OnExecute()
{
    try {
        const std::int32_t axis = m_axis->GetValue();
        if (axis >= 0 && axis < kAxisCount)
            m_mirror->MirrorInPlace(static_cast<EAxis>(axis));
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
    }
    return true;
}

void CImageMirror::OnDone() { m_mirror = nullptr; }

}  // namespace Qev
