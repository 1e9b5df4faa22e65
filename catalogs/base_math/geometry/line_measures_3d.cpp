#include "catalogs/base_math/geometry/line_measures_3d.h"

#include <cmath>

namespace Qev {

namespace math {

CLineMeasure3D::CLineMeasure3D(const OBJECT_CREATIONCTX* context, const Pins& pins)
    : CGeometryBlock(context), m_pins(pins)
{
    ActivateOn({});
}

void CLineMeasure3D::RegisterInputs(std::int32_t domain, const char* lineDescription)
{
    const bool integer = domain == kIntegerDomain;
    RegisterBaseInput(pin_info("Input_line").name(m_pins.lineName).description(lineDescription),
                      integer ? "base_geometric_line_3d_int" : "base_geometric_line_3d_double");
    const char* second = m_pins.secondIsLine
                             ? (integer ? "base_geometric_line_3d_int" : "base_geometric_line_3d_double")
                             : (integer ? "base_geometric_point_3d_int" : "base_geometric_point_3d_double");
    RegisterBaseInput(pin_info("Input_point").name(m_pins.secondName).description(m_pins.secondDescription), second);
}

void CLineMeasure3D::InitSignature()
{
    RegisterInputs(kDoubleDomain, m_pins.lineDescription);
    DeclareOutputs();
    m_domain = RegisterDomainParameter();
}

void CLineMeasure3D::CheckSignature()
{
    m_domain = GetParameterDatatype<IInt>("Domain");
    AcceptStoredInput("Input_line", {"base_geometric_line_3d_int", "base_geometric_line_3d_double"});
    if (m_pins.secondIsLine)
        AcceptStoredInput("Input_point", {"base_geometric_line_3d_int", "base_geometric_line_3d_double"});
    else
        AcceptStoredInput("Input_point", {"base_geometric_point_3d_int", "base_geometric_point_3d_double"});
    m_domain = GetParameterDatatype<IInt>("Domain");
    LookUpOutputs();
    SetActivatingInput("Input_line", true);
    SetActivatingInput("Input_point", true);
}

void CLineMeasure3D::OnChangedParameter(const std::string& id)
{
    if (id == "Domain") {
        RemoveInput("Input_line");
        RemoveInput("Input_point");
        RegisterInputs(m_domain->GetValue(), m_pins.redeclaredLineDescription);
    }
    if (id == "Domain" || FiresOnEveryParameter())
        FireSignatureChanged();
}

bool CLineMeasure3D::OnInit()
{
    try {
        TakeOutputs();
        m_bound = m_domain->GetValue() == kIntegerDomain ? kIntegerDomain : kDoubleDomain;
        if (m_bound == kIntegerDomain) {
            m_lineInt.bind(GetInputDatatype<IGeometricLine3DInt>("Input_line"));
            if (m_pins.secondIsLine)
                m_secondLineInt.bind(GetInputDatatype<IGeometricLine3DInt>("Input_point"));
            else
                m_pointInt.bind(GetInputDatatype<IGeometricPoint3DInt>("Input_point"));
        } else {
            m_lineDouble.bind(GetInputDatatype<IGeometricLine3DDouble>("Input_line"));
            if (m_pins.secondIsLine)
                m_secondLineDouble.bind(GetInputDatatype<IGeometricLine3DDouble>("Input_point"));
            else
                m_pointDouble.bind(GetInputDatatype<IGeometricPoint3DDouble>("Input_point"));
        }
        return true;
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
}

template <class Line, class Second>
void CLineMeasure3D::Compute(const Line& line, const Second& second)
{
    const Vector3 u = {Difference(line.GetX2(), line.GetX1()), Difference(line.GetY2(), line.GetY1()),
                       Difference(line.GetZ2(), line.GetZ1())};
    if constexpr (requires { second.GetX2(); })
        Measure(u, {Difference(second.GetX2(), second.GetX1()), Difference(second.GetY2(), second.GetY1()),
                    Difference(second.GetZ2(), second.GetZ1())});
    else
        Measure(u, {Difference(second.GetX(), line.GetX1()), Difference(second.GetY(), line.GetY1()),
                    Difference(second.GetZ(), line.GetZ1())});
}

// The domain bound at Init is the one computed in: a Domain changed while
// the patch runs takes effect at the next Init.
bool CLineMeasure3D::OnExecute()
{
    try {
        if (m_bound == kIntegerDomain) {
            if (m_pins.secondIsLine)
                Compute(*m_lineInt, *m_secondLineInt);
            else
                Compute(*m_lineInt, *m_pointInt);
        } else if (m_pins.secondIsLine) {
            Compute(*m_lineDouble, *m_secondLineDouble);
        } else {
            Compute(*m_lineDouble, *m_pointDouble);
        }
        return true;
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
}

}  // namespace math

using namespace math;

namespace {

constexpr double kPi = 3.14159265359;

double Length(const Vector3& v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

const CLineMeasure3D::Pins kAnglePins = {"3D line A", "The first 3D Line", "The first 3D Line", "3D Line B",
                                         "The second 3D Line", true};
const CLineMeasure3D::Pins kDistancePins = {"Line 3D", "3D Line", "Line 3D", "Point 3D", "3D Point", false};

}  // namespace

// ---- Angle -----------------------------------------------------------------------

CAngleBetweenLines_3D::CAngleBetweenLines_3D(const OBJECT_CREATIONCTX* context) : CLineMeasure3D(context, kAnglePins)
{
}

void CAngleBetweenLines_3D::DeclareOutputs()
{
    RegisterKernelOutput(pin_info("AngleBetweenLines").name("Angle").description("Angle between the two lines"),
                         "double");
    RegisterOutput(pin_info("Axis")
                       .name("Axis")
                       .description("The axis representing the bivector between the two lines")
                       .type_catalog_id(kBase)
                       .type_class_id("vector_3d_double"));
}

void CAngleBetweenLines_3D::LookUpOutputs()
{
    GetOutputSignature("AngleBetweenLines");
    GetOutputSignature("Axis");
}

void CAngleBetweenLines_3D::TakeOutputs()
{
    m_axis.bind(GetOutputDatatype<IVector3DDouble>("Axis"));
    m_angle = GetOutputDatatype<IDouble>("AngleBetweenLines");
}

Vector3 CAngleBetweenLines_3D::RotatedAboutY(const Vector3& d, double angle)
{
    counted<IGeometricPoint3DDouble> point =
        NewDatatype<IGeometricPoint3DDouble>(kBase, "base_geometric_point_3d_double");
    point->SetPoint(d[0], d[1], d[2]);
    interface_cast<I3DRotate>(point.get())->RotateY(angle);
    return {point->GetX(), point->GetY(), point->GetZ()};
}

void CAngleBetweenLines_3D::Measure(const Vector3& u, const Vector3& w)
{
    const double lu = Length(u);
    const double lw = Length(w);
    Vector3 d1 = {u[0] / lu, u[1] / lu, u[2] / lu};
    const Vector3 d2 = {w[0] / lw, w[1] / lw, w[2] / lw};
    const double theta = std::acos(d1[0] * d2[0] + d1[1] * d2[1] + d1[2] * d2[2]);
    m_angle->SetValue(theta * 180 / kPi);
    Stamp(m_angle);
    if (std::fabs(theta) < 0.0001) {
        m_axis->Set(0, 0, 1);
        Stamp(m_axis.get());
        return;
    }
    // Opposite directions: any perpendicular would do; the first direction
    // turned a little about Y gives one.
    if (std::fabs(theta - kPi) < 0.001)
        d1 = RotatedAboutY(d1, 0.5);
    const Vector3 axis = Cross(d1, d2);
    m_axis->Set(axis[0], axis[1], axis[2]);
    Stamp(m_axis.get());
}

void CAngleBetweenLines_3D::OnDone()
{
    m_angle = nullptr;
    m_axis.reset();
}

// ---- Point to line ----------------------------------------------------------------

CPointToLineDistance::CPointToLineDistance(const OBJECT_CREATIONCTX* context) : CLineMeasure3D(context, kDistancePins)
{
}

void CPointToLineDistance::DeclareOutputs()
{
    RegisterKernelOutput(
        pin_info("PointToLineDistance").name("Distance").description("Distance between the line and the point"),
        "double");
}

void CPointToLineDistance::LookUpOutputs() { GetOutputSignature("PointToLineDistance"); }

void CPointToLineDistance::TakeOutputs() { m_distance = GetOutputDatatype<IDouble>("PointToLineDistance"); }

void CPointToLineDistance::Measure(const Vector3& u, const Vector3& w)
{
    m_distance->SetValue(Length(Cross(u, w)) / Length(u));
    Stamp(m_distance);
}

}  // namespace Qev
