#include "catalogs/imaging/measures/image_bounding_rect.h"

#include <algorithm>

#include "catalogs/imaging/imaging_routines.h"
#include "common/primitives/stats.h"

namespace Qev {

namespace {

constexpr const char* kInputID = "image";
constexpr const char* kIntRectID = "bounding-rect-int";
constexpr const char* kDoubleRectID = "bounding-rect-dbl";

template <class T>
prim::Rect BoundsOf(IImage& image, std::int32_t channels, const ROI_2D_INT& roi)
{
    prim::Rect bounds;
    const prim::Status status =
        prim::nonzero_bounds<T>({static_cast<const T*>(image.GetRoiData()), image.GetStep()}, channels,
                                std::min(channels, 3), {roi.width, roi.height}, &bounds);
    if (!prim::ok(status))
        throw CLogicExceptionImpl("ILogicException");
    return bounds;
}

}  // namespace

CImageBoundingRect::CImageBoundingRect(const OBJECT_CREATIONCTX* context) : CImagingBlock(context)
{
    ActivateOn({kInputID});
}

void CImageBoundingRect::DeclareOutput()
{
    for (const char* id : {kIntRectID, kDoubleRectID})
        if (Signature().GetOutputs()->Contains(id))
            Signature().RemoveOutput(id);
    switch (m_geometry->GetValue()) {
    case egtFloatingPoint:
        RegisterOutput(kDoubleRectID, 1606, 1607, "base", "roi2d_double");
        break;
    case egtInteger:
        RegisterOutput(kIntRectID, 1606, 1607, "base", "roi2d_int");
        break;
    default:
        break;
    }
    FireSignatureChanged();
}

void CImageBoundingRect::InitSignature()
{
    RegisterInput(pin_info(kInputID).name(1668).description(1638).image_type());
    m_geometry = RegisterIntParameter(MakeGeometryTypeParameterInfo(), kDefaultGeometry);
    DeclareOutput();
}

void CImageBoundingRect::CheckSignature()
{
    GetInputSignature(kInputID);
    m_geometry = GetParameterDatatype<IInt>(kGeometryTypeParameterID);
    DeclareOutput();
}

void CImageBoundingRect::OnChangedParameter(const std::string& id)
{
    if (id == kGeometryTypeParameterID && !IsRunning())
        DeclareOutput();
}

bool CImageBoundingRect::OnInit()
{
    try {
        m_input = GetInputDatatype<IImage>(kInputID);
        m_inputRoi = interface_cast<IImageRoi>(m_input);
        switch (m_geometry->GetValue()) {
        case egtFloatingPoint:
            m_doubleRect = GetOutputDatatype<IRoi2DDouble>(kDoubleRectID);
            break;
        case egtInteger:
            m_intRect = GetOutputDatatype<IRoi2DInt>(kIntRectID);
            break;
        default:
            throw CLogicExceptionImpl("ILogicException");
        }
        NotifyDebug("%s", "+++ IMAGE BOUNDING RECT NOT OPTIMIZED +++\n");
        m_width = m_input->GetWidth();
        m_height = m_input->GetHeight();
        return true;
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
}

ROI_2D_INT CImageBoundingRect::Bounds(IImage& image, const ROI_2D_INT& roi)
{
    if (roi.width <= 0 || roi.height <= 0)
        return {roi.x, roi.y, 0, 0};
    const std::int32_t channels = image.GetChannelCount();
    prim::Rect bounds;
    switch (image.GetPixelModel()) {
    case PIXEL_MODEL_8U:
        bounds = BoundsOf<prim::u8>(image, channels, roi);
        break;
    case PIXEL_MODEL_16U:
        bounds = BoundsOf<prim::u16>(image, channels, roi);
        break;
    case PIXEL_MODEL_16S:
        bounds = BoundsOf<prim::s16>(image, channels, roi);
        break;
    case PIXEL_MODEL_32F:
        bounds = BoundsOf<prim::f32>(image, channels, roi);
        break;
    default:
        throw CLogicExceptionImpl("ILogicException");
    }
    if (bounds.width == 0)
        return {roi.x, roi.y, 0, 0};
    return {roi.x + bounds.x, roi.y + bounds.y, bounds.width - 1, bounds.height - 1};
}

bool CImageBoundingRect::OnExecute()
{
    try {
        ROI_2D_INT roi{};
        m_inputRoi->GetRoi(&roi);
        const ROI_2D_INT r = Bounds(*m_input, roi);
        if (m_geometry->GetValue() == egtInteger) {
            m_intRect->SetValue(r);
            Stamp(m_intRect);
        } else {
            const double W = m_width, H = m_height;
            m_doubleRect->SetValue(r.x / W, r.y / H, r.width / W, r.height / H);
            Stamp(m_doubleRect);
        }
        return true;
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
}

void CImageBoundingRect::OnDone()
{
    m_input = nullptr;
    m_inputRoi = nullptr;
    m_intRect = nullptr;
    m_doubleRect = nullptr;
}

}  // namespace Qev
