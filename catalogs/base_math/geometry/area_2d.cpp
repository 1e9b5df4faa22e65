#include "catalogs/base_math/geometry/area_2d.h"

namespace Qev {

using namespace math;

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
