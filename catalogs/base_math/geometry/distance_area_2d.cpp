#include "catalogs/base_math/geometry/distance_area_2d.h"

#include <cmath>

namespace Qev {

using namespace math;

CDistance::CDistance(const OBJECT_CREATIONCTX* context) : CGeometryBlock(context) { ActivateOn({}); }

void CDistance::InitSignature()
{
    RegisterBaseInput(pin_info("Input X").name("Point 2D A").description("A Point 2D Coordinates"), "point_2d_double");
    RegisterBaseInput(pin_info("Input Y").name("Point 2D B").description("B Point 2D Coordinates"), "point_2d_double");
    RegisterKernelOutput(pin_info("Distance").name("Distance").description("Distance between a and b"), "double");
    RegisterKernelOutput(pin_info("X Distance").name("X Axis Distance").description("X axis distance between A and B"),
                         "double");
    RegisterKernelOutput(pin_info("Y Distance").name("Y Axis Distance").description("Y axis distance between A and B"),
                         "double");
    pin_info type("Type");
    type.name("Distance Type")
        .description("Signed distance or absolute distance.")
        .run_time(true)
        .combo({"Signed distance", "Absolute distance"}, true, true);
    m_type = RegisterIntParameter(type, kDefaultType);
}

void CDistance::CheckSignature()
{
    AcceptStoredInput("Input X", {"point_2d_int", "point_2d_double"});
    AcceptStoredInput("Input Y", {"point_2d_int", "point_2d_double"});
    m_type = GetParameterDatatype<IInt>("Type");
    GetOutputSignature("Distance");
    GetOutputSignature("X Distance");
    GetOutputSignature("Y Distance");
    SetActivatingInput("Input X", true);
    SetActivatingInput("Input Y", true);
}

bool CDistance::OnInit()
{
    try {
        m_distance = GetOutputDatatype<IDouble>("Distance");
        m_xDistance = GetOutputDatatype<IDouble>("X Distance");
        m_yDistance = GetOutputDatatype<IDouble>("Y Distance");
        m_a.bind(GetInputDatatype<IPoint2DDouble>("Input X"));
        m_b.bind(GetInputDatatype<IPoint2DDouble>("Input Y"));
        return true;
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
}

bool CDistance::OnExecute()
{
    try {
        const double dx = m_a->GetX() - m_b->GetX();
        const double dy = m_a->GetY() - m_b->GetY();
        const double d = std::sqrt(dy * dy + dx * dx);
        switch (m_type->GetValue()) {
        case kSigned:
            m_distance->SetValue(d);
            m_xDistance->SetValue(dx);
            m_yDistance->SetValue(dy);
            break;
        case kAbsolute:
            m_distance->SetValue(d);
            m_xDistance->SetValue(std::fabs(dx));
            m_yDistance->SetValue(std::fabs(dy));
            break;
        default: break;
        }
        Stamp(m_distance);
        Stamp(m_xDistance);
        Stamp(m_yDistance);
        return true;
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
}

// ---- Area ------------------------------------------------------------------------

CArea::CArea(const OBJECT_CREATIONCTX* context) : CGeometryBlock(context) { ActivateOn({}); }

void CArea::InitSignature()
{
    RegisterBaseInput(pin_info("Input").name("InputROI").description("Input ROI."), "roi2d_double");
    RegisterKernelOutput(pin_info("Output").name("Area").description("Area of Input ROI"), "double");
}

void CArea::CheckSignature()
{
    GetInputSignature("Input");
    GetOutputSignature("Output");
    SetActivatingInput("Input", true);
}

bool CArea::OnInit()
{
    try {
        m_area = GetOutputDatatype<IDouble>("Output");
        m_region.bind(GetInputDatatype<IRoi2DDouble>("Input"));
        return true;
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
}

bool CArea::OnExecute()
{
    try {
        double rect[4];
        m_region->GetRect(rect);
        m_area->SetValue(rect[3] * rect[2]);
        Stamp(m_area);
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
    }
    return true;
}

}  // namespace Qev
