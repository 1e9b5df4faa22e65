#include "catalogs/imaging/geometry/image_rotate.h"

#include <string>

#include "kernel/objects/datatype_helpers.h"
#include "kernel/patch/patch_model_support.h"

namespace Qev {

namespace {

constexpr const char* kInputID = "input_video_stream";
constexpr const char* kOutputID = "output_video_stream";
constexpr const char* kAngleID = "angle";
constexpr const char* kCenterID = "center_rotation";

enum : int {
    IDS_IMAGE = 1565,
    IDS_ANGLE = 1700,
    IDS_ANGLE_DESCRIPTION = 1701,
    IDS_CENTER = 1702,
    IDS_CENTER_DESCRIPTION = 1703,
};

// Rotation turns pictures of one, three or four samples a pixel of 8 bits or
// float; of the colour models, those whose samples interpolate as they are.
bool IsRotatedColorModel(std::int32_t model)
{
    return model == COLOR_MODEL_BW || model == COLOR_MODEL_RGB || model == COLOR_MODEL_BGR ||
           model == COLOR_MODEL_YUV;
}

}  // namespace

CImageRotate::CImageRotate(const OBJECT_CREATIONCTX* context) : CImagingBlock(context) { ActivateOn({kInputID}); }

void CImageRotate::InitSignature()
{
    RegisterParameter(pin_info(kAngleID).name(IDS_ANGLE).description(IDS_ANGLE_DESCRIPTION).double_type());
    RegisterParameter(
        pin_info(kCenterID).name(IDS_CENTER).description(IDS_CENTER_DESCRIPTION).point_2d_double_type());
    m_angle = GetParameterDatatype<IDouble>(kAngleID);
    m_center = GetParameterDatatype<IPoint2DDouble>(kCenterID);
    pin_info input(kInputID);
    input.name(IDS_IMAGE).description(IDS_IMAGE);
    input.required_interfaces(true).add("base", image_interface_ids::kRotate);
    RegisterInput(input);
    RegisterKernelOutput(pin_info(kOutputID).name(IDS_IMAGE).description(IDS_IMAGE), "generic_datatype");
}

void CImageRotate::DoneSignature()
{
    m_angle = nullptr;
    m_center = nullptr;
}

void CImageRotate::CheckSignature()
{
    GetInputSignature(kInputID);
    GetOutputSignature(kOutputID);
    m_angle = GetParameterDatatype<IDouble>(kAngleID);
    m_center = GetParameterDatatype<IPoint2DDouble>(kCenterID);
}

bool CImageRotate::OnInit()
{
    try {
        m_input = GetInputDatatype<IDatatype>(kInputID);
        m_output = TakeInputClass(kOutputID, m_input);
        IDatatypeInitInfo* info = m_input->GetInitInfo();
        if (info) {
            m_output->Done();
            m_output->Init(info);
        }
        if (auto* image = dynamic_cast<IImage*>(m_input)) {
            if (!IsRotatedColorModel(image->GetColorModel()))
                throw CLogicExceptionImpl("Color model Not Supported");
            const std::int32_t pixelModel = image->GetPixelModel();
            if (pixelModel == PIXEL_MODEL_16U || pixelModel == PIXEL_MODEL_16S)
                throw CLogicExceptionImpl("Pixel model Not Supported");
        }
        m_outputPin = interface_cast<IOutputPin>(GetOutputSignature(kOutputID)->GetPin());
        return true;
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
}

bool CImageRotate::OnExecute()
{
    try {
        if (!m_outputPin->IsLinked())
            return true;
        double center[2];
        m_center->GetPointAsDoubles(center);
        IRotate* rotate = interface_cast<IRotate>(m_output);
        rotate->RotateNormalized(m_input, m_angle->GetValue(), center[0], center[1]);
        if (m_input->GetInitInfo())
            CopyTimeAttributes(m_output, m_input);
        return true;
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
}

void CImageRotate::OnDone()
{
    m_output = nullptr;
    m_outputPin = nullptr;
    m_input = nullptr;
}

}  // namespace Qev
