#include "catalogs/base_math/geometry/distance_3d.h"

#include <cmath>

namespace Qev {

using namespace math;

namespace {

constexpr const char* kOutputs[4] = {"Distance", "X Distance", "Y Distance", "Z Distance"};
constexpr const char* kPointClasses[2] = {"base_geometric_point_3d_int", "base_geometric_point_3d_double"};

}  // namespace

CDistance3D::CDistance3D(const OBJECT_CREATIONCTX* context) : CGeometryBlock(context) { ActivateOn({}); }

void CDistance3D::InitSignature()
{
    RegisterBaseInput(pin_info("Input X").name("Point 3D A").description("A Point 3D Coordinates"),
                      "base_geometric_point_3d_double");
    RegisterBaseInput(pin_info("Input Y").name("Point 3D B").description("B Point 3D Coordinates"),
                      "base_geometric_point_3d_double");
    RegisterKernelOutput(pin_info("Distance").name("Distance").description("Distance between a and b"), "double");
    RegisterKernelOutput(pin_info("X Distance").name("X Axis Distance").description("X axis distance between A and B"),
                         "double");
    RegisterKernelOutput(pin_info("Y Distance").name("Y Axis Distance").description("Y axis distance between A and B"),
                         "double");
    RegisterKernelOutput(pin_info("Z Distance").name("Z Axis Distance").description("Z axis distance between A and B"),
                         "double");
    pin_info type("Type");
    type.name("Distance Type")
        .description("Signed distance or absolute distance.")
        .run_time(true)
        .combo({"Signed distance", "Absolute distance"}, true, true);
    m_type = RegisterIntParameter(type, kDefaultType);
}

void CDistance3D::CheckSignature()
{
    AcceptStoredInput("Input X", {kPointClasses[0], kPointClasses[1]});
    AcceptStoredInput("Input Y", {kPointClasses[0], kPointClasses[1]});
    m_type = GetParameterDatatype<IInt>("Type");
    for (const char* output : kOutputs)
        GetOutputSignature(output);
    SetActivatingInput("Input X", true);
    SetActivatingInput("Input Y", true);
}

bool CDistance3D::OnInit()
{
    try {
        for (int i = 0; i < 4; ++i)
            m_outputs[i] = GetOutputDatatype<IDouble>(kOutputs[i]);
        m_a.bind(GetInputDatatype<IGeometricPoint3DDouble>("Input X"));
        m_b.bind(GetInputDatatype<IGeometricPoint3DDouble>("Input Y"));
        return true;
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
}

bool CDistance3D::OnExecute()
{
    try {
        const double d[3] = {m_a->GetX() - m_b->GetX(), m_a->GetY() - m_b->GetY(), m_a->GetZ() - m_b->GetZ()};
        const std::int32_t type = m_type->GetValue();
        if (type == kSigned || type == kAbsolute) {
            m_outputs[0]->SetValue(std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]));
            for (int i = 0; i < 3; ++i)
                m_outputs[i + 1]->SetValue(type == kSigned ? d[i] : std::fabs(d[i]));
        }
        for (IDouble* output : m_outputs)
            Stamp(output);
        return true;
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
}

}  // namespace Qev
