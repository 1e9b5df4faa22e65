#include "catalogs/imaging/measures/image_extremes.h"

#include "common/primitives/stats.h"

namespace Qev {

namespace {

constexpr const char* kInputID = "input_blob";
constexpr const char* kOutputID = "output_point";
constexpr const char* kPositionID = "parameter_position";
constexpr const char* kTypeID = "parameter_type";

}  // namespace

CImageExtremes::CImageExtremes(const OBJECT_CREATIONCTX* context) : CImagingBlock(context) { ActivateOn({kInputID}); }

void CImageExtremes::DeclareOutput(std::int32_t type)
{
    pin_info output(kOutputID);
    output.name("Output Point").description("Output point");
    if (type != kDouble)
        output.point_2d_int_type();
    else
        output.point_2d_double_type();
    RegisterOutput(output);
}

void CImageExtremes::InitSignature()
{
    RegisterInput(pin_info(kInputID).name("Input Blob").description("Input silhouette of the image.").blob2d_type());
    DeclareOutput(kDouble);
    pin_info position(kPositionID);
    position.name("Position").description("Position");
    position.combo({"Top", "Right", "Bottom", "Left"}, true, true);
    m_position = RegisterIntParameter(position, kTop);
    pin_info type(kTypeID);
    type.name("Type").description("Type").run_time(false);
    type.combo({"Double", "Int"}, true, true);
    m_type = RegisterIntParameter(type, kDouble);
}

void CImageExtremes::CheckSignature()
{
    GetInputSignature(kInputID);
    GetOutputSignature(kOutputID);
    m_position = GetParameterDatatype<IInt>(kPositionID);
    m_type = GetParameterDatatype<IInt>(kTypeID);
}

void CImageExtremes::OnChangedParameter(const std::string& id)
{
    if (id == kTypeID && !IsRunning()) {
        Signature().RemoveOutput(kOutputID);
        DeclareOutput(m_type->GetValue());
    }
    FireSignatureChanged();
}

bool CImageExtremes::OnInit()
{
    try {
        m_input = GetInputDatatype<IBlob2D>(kInputID);
        if (m_type->GetValue() != kDouble)
            m_intPoint = GetOutputDatatype<IPoint2DInt>(kOutputID);
        else
            m_doublePoint = GetOutputDatatype<IPoint2DDouble>(kOutputID);
        m_input->GetImageSize(&m_originWidth, &m_originHeight);
        m_lastInput = 0;
        m_seen = false;
        return true;
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
        return false;
    }
}

bool CImageExtremes::OnExecute()
{
    try {
        const TIME t = m_input->GetCreationTime();
        if (m_seen && t == m_lastInput)
            return true;
        m_seen = true;
        m_lastInput = t;
        const std::int32_t w = m_input->GetWidth(), h = m_input->GetHeight();
        if (w <= 0 || h <= 0 || !m_input->GetData())
            return true;
        const std::int32_t position = m_position->GetValue();
        const prim::Scan order = position == kTop      ? prim::Scan::Top
                                 : position == kRight  ? prim::Scan::Right
                                 : position == kBottom ? prim::Scan::Bottom
                                                       : prim::Scan::Left;
        prim::Point at;
        bool found = false;
        if (!prim::ok(prim::first_nonzero<prim::u8>({m_input->GetData(), m_input->GetStep()}, {w, h}, order, &at,
                                                   &found)) ||
            !found)
            return true;
        std::int32_t box[4];
        m_input->GetBoundingRect(box);
        if (m_type->GetValue() != kDouble) {
            m_intPoint->SetPoint(box[0] + at.x, box[1] + at.y);
            Stamp(m_intPoint);
        } else {
            const double W = m_originWidth, H = m_originHeight;
            m_doublePoint->SetPoint(box[0] / W + at.x / W, box[1] / H + at.y / H);
            Stamp(m_doublePoint);
        }
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    }
    return true;
}

void CImageExtremes::OnDone()
{
    m_input = nullptr;
    m_intPoint = nullptr;
    m_doublePoint = nullptr;
}

}  // namespace Qev
