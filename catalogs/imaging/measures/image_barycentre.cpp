#include "catalogs/imaging/measures/image_barycentre.h"

#include "catalogs/imaging/imaging_routines.h"

namespace Qev {

namespace {

constexpr const char* kInputID = "Input_0";
constexpr int kInputText = 102;
constexpr const char* kDoubleCentreID = "baricenter_dbl";
constexpr const char* kIntCentreID = "baricenter_int";
constexpr const char* kAreaID = "area";

template <class T, prim::Ch L>
bool MomentsOf(prim::Moments& moments, const void* data, std::int32_t step, const ROI_2D_INT& roi)
{
    return prim::ok(moments.compute<T, L>({static_cast<const T*>(data), step}, {roi.width, roi.height}, 1));
}

}  // namespace

CImageBaricenter::CImageBaricenter(const OBJECT_CREATIONCTX* context) : CImagingBlock(context)
{
    ActivateOn({kInputID});
}

void CImageBaricenter::DeclareOutputs()
{
    for (const char* id : {kDoubleCentreID, kIntCentreID, kAreaID})
        if (Signature().GetOutputs()->Contains(id))
            Signature().RemoveOutput(id);
    switch (m_geometry->GetValue()) {
    case egtFloatingPoint:
        RegisterOutput(pin_info(kDoubleCentreID).name("Baricenter").description("Baricenter").point_2d_double_type());
        RegisterOutput(pin_info(kAreaID).name("Area").description("Area").double_type());
        break;
    case egtInteger:
        RegisterOutput(pin_info(kIntCentreID).name("Baricenter").description("Baricenter").point_2d_int_type());
        RegisterOutput(pin_info(kAreaID).name("Area").description("Area").int_type());
        break;
    default:
        break;
    }
    FireSignatureChanged();
}

void CImageBaricenter::InitSignature()
{
    RegisterInput(kInputID, kInputText, kInputText, "base", "image");
    m_geometry = RegisterIntParameter(MakeGeometryTypeParameterInfo(), kDefaultGeometry);
    DeclareOutputs();
}

void CImageBaricenter::CheckSignature()
{
    GetInputSignature(kInputID);
    m_geometry = GetParameterDatatype<IInt>(kGeometryTypeParameterID);
    DeclareOutputs();
}

void CImageBaricenter::OnChangedParameter(const std::string& id)
{
    if (id == kGeometryTypeParameterID && !IsRunning())
        DeclareOutputs();
}

bool CImageBaricenter::OnInit()
{
    try {
        m_input = GetInputDatatype<IImage>(kInputID);
        m_inputRoi = interface_cast<IImageRoi>(m_input);
        switch (m_geometry->GetValue()) {
        case egtFloatingPoint:
            m_doubleCentre = GetOutputDatatype<IPoint2DDouble>(kDoubleCentreID);
            m_doubleArea = GetOutputDatatype<IDouble>(kAreaID);
            break;
        case egtInteger:
            m_intCentre = GetOutputDatatype<IPoint2DInt>(kIntCentreID);
            m_intArea = GetOutputDatatype<IInt>(kAreaID);
            break;
        default:
            throw CLogicExceptionImpl("ILogicException");
        }
        m_width = m_input->GetWidth();
        m_height = m_input->GetHeight();
        const std::int32_t pixelModel = m_input->GetPixelModel();
        if (pixelModel == PIXEL_MODEL_16U || pixelModel == PIXEL_MODEL_16S) {
            NotifyError("%s", "Invalid pixel model");
            return false;
        }
        m_fullScale = pixelModel == PIXEL_MODEL_32F ? 1.0 : 255.0;
        m_warned = false;
        return true;
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
}

bool CImageBaricenter::Measure(prim::Moments& moments, const void* roiData, std::int32_t step,
                               std::int32_t pixelModel, std::int32_t channels, const ROI_2D_INT& roi,
                               Weights* weights)
{
    *weights = {};
    if (channels != 1 && channels != 3 && channels != 4)
        return false;
    if (roi.width <= 0 || roi.height <= 0)
        return true;
    const bool real = pixelModel == PIXEL_MODEL_32F;
    bool computed = false;
    switch (channels) {
    case 1:
        computed = real ? MomentsOf<prim::f32, prim::C1>(moments, roiData, step, roi)
                        : MomentsOf<prim::u8, prim::C1>(moments, roiData, step, roi);
        break;
    case 3:
        computed = real ? MomentsOf<prim::f32, prim::C3>(moments, roiData, step, roi)
                        : MomentsOf<prim::u8, prim::C3>(moments, roiData, step, roi);
        break;
    default:
        computed = real ? MomentsOf<prim::f32, prim::AC4>(moments, roiData, step, roi)
                        : MomentsOf<prim::u8, prim::AC4>(moments, roiData, step, roi);
        break;
    }
    if (!computed)
        throw CLogicExceptionImpl("ILogicException");
    const prim::Point offset{roi.x, roi.y};
    const int used = channels == 1 ? 1 : 3;
    for (int c = 0; c < used; ++c) {
        double m00 = 0, m10 = 0, m01 = 0;
        moments.spatial(0, 0, c, offset, &m00);
        moments.spatial(1, 0, c, offset, &m10);
        moments.spatial(0, 1, c, offset, &m01);
        weights->m00 += m00;
        weights->m10 += m10;
        weights->m01 += m01;
    }
    weights->m00 /= used;
    weights->m10 /= used;
    weights->m01 /= used;
    return true;
}

bool CImageBaricenter::OnExecute()
{
    try {
        ROI_2D_INT roi{};
        m_inputRoi->GetRoi(&roi);
        Weights w;
        if (!Measure(m_moments, m_input->GetRoiData(), m_input->GetStep(), m_input->GetPixelModel(),
                     m_input->GetChannelCount(), roi, &w)) {
            if (!m_warned)
                NotifyWarning("The barycentre of an image of %d channels is not computed\n",
                              static_cast<int>(m_input->GetChannelCount()));
            m_warned = true;
            return true;
        }
        const double x = w.m00 == 0.0 ? 0.0 : w.m10 / w.m00;
        const double y = w.m00 == 0.0 ? 0.0 : w.m01 / w.m00;
        if (m_geometry->GetValue() == egtInteger) {
            m_intCentre->SetPoint(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y));
            Stamp(m_intCentre);
            m_intArea->SetValue(static_cast<std::int32_t>(w.m00 / m_fullScale));
            Stamp(m_intArea);
        } else {
            m_doubleCentre->SetPoint(x / m_width, y / m_height);
            Stamp(m_doubleCentre);
            m_doubleArea->SetValue(w.m00 / (double(m_width) * m_height * m_fullScale));
            Stamp(m_doubleArea);
        }
        return true;
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
}

void CImageBaricenter::OnDone()
{
    m_input = nullptr;
    m_inputRoi = nullptr;
    m_doubleCentre = nullptr;
    m_doubleArea = nullptr;
    m_intCentre = nullptr;
    m_intArea = nullptr;
}

}  // namespace Qev
