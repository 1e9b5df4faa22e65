#include "catalogs/imaging/geometry/image_set_roi.h"

#include "catalogs/imaging/imaging_routines.h"

namespace Qev {

namespace {

constexpr const char* kInputID = "input_video_stream";
constexpr const char* kOutputID = "output_video_stream";
constexpr const char* kCoordinatesTypeID = "coordinates_type";
constexpr const char* kIntRoiID = "int_roi";
constexpr const char* kDoubleRoiID = "double_roi";
// The parameter of the older form.
constexpr const char* kNullRoiID = "null_roi";
constexpr const char* kTypeMismatch = "Coordinates type mismatch.\n";

enum : int {
    IDS_COORDINATES_TYPE_DESCRIPTION = 1535,
    IDS_COORDINATES_TYPE = 1536,
    IDS_INT_ROI = 1537,
    IDS_INT_ROI_DESCRIPTION = 1538,
    IDS_INPUT = 1539,
    IDS_INPUT_DESCRIPTION = 1545,
    IDS_OUTPUT = 1546,
    IDS_OUTPUT_DESCRIPTION = 1547,
    IDS_DOUBLE_ROI = 1624,
    IDS_DOUBLE_ROI_DESCRIPTION = 1625,
    IDS_INTEGER_COORDINATES = 1626,
    IDS_FLOATING_POINT_COORDINATES = 1627,
};

}  // namespace

CImageSetROI::CImageSetROI(const OBJECT_CREATIONCTX* context) : CImagingBlock(context) { ActivateOn({kInputID}); }

void CImageSetROI::DeclareRectangle()
{
    for (const char* id : {kIntRoiID, kDoubleRoiID})
        RemoveParameter(id);
    m_intRoi = nullptr;
    m_doubleRoi = nullptr;
    switch (m_coordinatesType->GetValue()) {
    case kIntegerCoordinates:
        RegisterParameter(pin_info(kIntRoiID).name(IDS_INT_ROI).description(IDS_INT_ROI_DESCRIPTION).roi2d_int_type());
        m_intRoi = GetParameterDatatype<IRoi2DInt>(kIntRoiID);
        break;
    case kFloatingPointCoordinates:
        RegisterParameter(
            pin_info(kDoubleRoiID).name(IDS_DOUBLE_ROI).description(IDS_DOUBLE_ROI_DESCRIPTION).roi2d_double_type());
        m_doubleRoi = GetParameterDatatype<IRoi2DDouble>(kDoubleRoiID);
        break;
    default:
        break;
    }
}

void CImageSetROI::InitSignature()
{
    pin_info input(kInputID);
    input.name(IDS_INPUT).description(IDS_INPUT_DESCRIPTION);
    input.required_interfaces(true).image_roi();
    RegisterInput(input);
    RegisterKernelOutput(
        pin_info(kOutputID).name(IDS_OUTPUT).description(IDS_OUTPUT_DESCRIPTION).inplace_id(kInputID),
        "generic_datatype");
    pin_info type(kCoordinatesTypeID);
    type.name(IDS_COORDINATES_TYPE).description(IDS_COORDINATES_TYPE_DESCRIPTION).run_time(false);
    type.combo(2, true, true).item(0, IDS_INTEGER_COORDINATES).item(1, IDS_FLOATING_POINT_COORDINATES);
    m_coordinatesType = RegisterIntParameter(type, m_keptCoordinatesType);
    DeclareRectangle();
}

void CImageSetROI::DoneSignature()
{
    m_coordinatesType = nullptr;
    m_intRoi = nullptr;
    m_doubleRoi = nullptr;
}

void CImageSetROI::CheckSignature()
{
    if (FindParameterDatatype<IBool>(kNullRoiID))
        throw CLogicExceptionImpl();
    m_keptCoordinatesType = kIntegerCoordinates;
    m_coordinatesType = GetParameterDatatype<IInt>(kCoordinatesTypeID);
    m_intRoi = nullptr;
    m_doubleRoi = nullptr;
    switch (m_coordinatesType->GetValue()) {
    case kIntegerCoordinates: m_intRoi = GetParameterDatatype<IRoi2DInt>(kIntRoiID); break;
    case kFloatingPointCoordinates: m_doubleRoi = GetParameterDatatype<IRoi2DDouble>(kDoubleRoiID); break;
    default: throw CLogicExceptionImpl(kTypeMismatch);
    }
    GetInputSignature(kInputID);
    GetInPlaceOutputSignature(kOutputID, kInputID);
}

void CImageSetROI::OnChangedParameter(const std::string& id)
{
    if (IsRunning() || id != kCoordinatesTypeID)
        return;
    DeclareRectangle();
    FireSignatureChanged();
}

bool CImageSetROI::OnInit()
{
    IDatatype* input = GetInputDatatype<IDatatype>(kInputID);
    m_input = interface_cast<IImageRoi>(input);
    const IBaseImageInitInfo* info = interface_cast<IBaseImageInitInfo>(input->GetInitInfo());
    m_width = info->GetWidth();
    m_height = info->GetHeight();
    // The rectangle that the run reads; a type without its rectangle (values
    // carried into a rebuilt signature) is a mismatch at each activation.
    m_intRoi = FindParameterDatatype<IRoi2DInt>(kIntRoiID);
    m_doubleRoi = FindParameterDatatype<IRoi2DDouble>(kDoubleRoiID);
    return true;
}

bool CImageSetROI::OnExecute()
{
    try {
        const std::int32_t type = m_coordinatesType->GetValue();
        if ((type == kIntegerCoordinates && !m_intRoi) || (type == kFloatingPointCoordinates && !m_doubleRoi)) {
            NotifyError("%s", kTypeMismatch);
            return true;
        }
        switch (type) {
        case kIntegerCoordinates:
            if (m_intRoi->IsNull())
                m_input->ResetRoi();
            else
                m_input->SetRoi(m_intRoi->GetRoi());
            break;
        case kFloatingPointCoordinates:
            if (m_doubleRoi->IsNull()) {
                m_input->ResetRoi();
            } else {
                const double* r = m_doubleRoi->GetValue();
                const PixelRect rect = DenormalizeRect({r[0], r[1], r[2], r[3]}, m_width, m_height);
                m_input->SetRoi({rect.x, rect.y, rect.width, rect.height});
            }
            break;
        default: NotifyError("%s", kTypeMismatch); break;
        }
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
    }
    return true;
}

void CImageSetROI::OnDone() { m_input = nullptr; }

}  // namespace Qev
