#include "catalogs/base_math/geometry/line_measures.h"

#include <cmath>

namespace Qev {

namespace math {

template <class Lines>
CLineMeasure<Lines>::CLineMeasure(const OBJECT_CREATIONCTX* context, const Pins& pins)
    : CGeometryBlock(context), m_pins(pins)
{
    ActivateOn({});
}

template <class Lines>
void CLineMeasure<Lines>::RegisterInputs(std::int32_t domain, const char* lineDescription)
{
    const int type = domain == kIntegerDomain ? 0 : 1;
    RegisterBaseInput(pin_info("Input_line").name(m_pins.lineName).description(lineDescription),
                      Lines::kLineClasses[type]);
    RegisterBaseInput(pin_info("Input_point").name(m_pins.secondName).description(m_pins.secondDescription),
                      m_pins.secondIsLine ? Lines::kLineClasses[type] : Lines::kPointClasses[type]);
}

template <class Lines>
void CLineMeasure<Lines>::InitSignature()
{
    RegisterInputs(kDoubleDomain, m_pins.lineDescription);
    DeclareOutputs();
    m_domain = RegisterDomainParameter();
}

template <class Lines>
void CLineMeasure<Lines>::CheckSignature()
{
    m_domain = GetParameterDatatype<IInt>("Domain");
    AcceptStoredInput("Input_line", {Lines::kLineClasses[0], Lines::kLineClasses[1]});
    const auto& second = m_pins.secondIsLine ? Lines::kLineClasses : Lines::kPointClasses;
    AcceptStoredInput("Input_point", {second[0], second[1]});
    m_domain = GetParameterDatatype<IInt>("Domain");
    LookUpOutputs();
    SetActivatingInput("Input_line", true);
    SetActivatingInput("Input_point", true);
}

template <class Lines>
void CLineMeasure<Lines>::OnChangedParameter(const std::string& id)
{
    if (id == "Domain") {
        RemoveInput("Input_line");
        RemoveInput("Input_point");
        RegisterInputs(m_domain->GetValue(), m_pins.redeclaredLineDescription);
    }
    if (id == "Domain" || FiresOnEveryParameter())
        FireSignatureChanged();
}

template <class Lines>
bool CLineMeasure<Lines>::OnInit()
{
    try {
        TakeOutputs();
        m_bound = m_domain->GetValue() == kIntegerDomain ? kIntegerDomain : kDoubleDomain;
        if (m_bound == kIntegerDomain) {
            m_lineInt.bind(GetInputDatatype<typename Lines::LineInt>("Input_line"));
            if (m_pins.secondIsLine)
                m_secondLineInt.bind(GetInputDatatype<typename Lines::LineInt>("Input_point"));
            else
                m_pointInt.bind(GetInputDatatype<typename Lines::PointInt>("Input_point"));
        } else {
            m_lineDouble.bind(GetInputDatatype<typename Lines::LineDouble>("Input_line"));
            if (m_pins.secondIsLine)
                m_secondLineDouble.bind(GetInputDatatype<typename Lines::LineDouble>("Input_point"));
            else
                m_pointDouble.bind(GetInputDatatype<typename Lines::PointDouble>("Input_point"));
        }
        return true;
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
}

template <class Lines>
template <class Line, class Second>
void CLineMeasure<Lines>::Compute(const Line& line, const Second& second)
{
    if constexpr (requires { second.GetX2(); })
        Measure(Lines::Direction(line), Lines::Direction(second));
    else
        Measure(Lines::Direction(line), Lines::FromStart(line, second));
}

// The domain bound at Init is the one computed in: a Domain changed while
// the patch runs takes effect at the next Init.
template <class Lines>
bool CLineMeasure<Lines>::OnExecute()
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

template class CLineMeasure<Lines2D>;
template class CLineMeasure<Lines3D>;

}  // namespace math

using namespace math;

namespace {

constexpr double kPi = 3.14159265359;

double Length(const Lines3D::Vector& v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

Lines3D::Vector Cross(const Lines3D::Vector& a, const Lines3D::Vector& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

const CLineMeasure<Lines2D>::Pins kAngle2DPins = {"2D line A", "The first 2D Line", "The first 2D Line",
                                                  "2D line B", "The second 2D Line", true};
const CLineMeasure<Lines2D>::Pins kDistance2DPins = {"Line 2D", "Line 2D", "Line 2D", "Point 2D", "2D Point", false};
const CLineMeasure<Lines3D>::Pins kAngle3DPins = {"3D line A", "The first 3D Line", "The first 3D Line",
                                                  "3D Line B", "The second 3D Line", true};
const CLineMeasure<Lines3D>::Pins kDistance3DPins = {"Line 3D", "3D Line", "Line 3D", "Point 3D", "3D Point", false};

constexpr const char* kDistanceOutput = "PointToLineDistance";
constexpr const char* kDistanceDescription = "Distance between the line and the point";

}  // namespace

// ---- 2D ------------------------------------------------------------------------------------

CAngleBetweenLines_2D::CAngleBetweenLines_2D(const OBJECT_CREATIONCTX* context)
    : CScalarLineMeasure(context, kAngle2DPins, "AngleBetweenLines", "Angle", "Angle between the two lines")
{
}

double CAngleBetweenLines_2D::Angle(double ax, double ay, double bx, double by)
{
    return (std::atan2(by, bx) - std::atan2(ay, ax)) * 180.0 / kPi;
}

CPointToLineDistance2D::CPointToLineDistance2D(const OBJECT_CREATIONCTX* context)
    : CScalarLineMeasure(context, kDistance2DPins, kDistanceOutput, "Distance", kDistanceDescription)
{
}

void CPointToLineDistance2D::Measure(const Vector& u, const Vector& w)
{
    Write(std::fabs(u[0] * w[1] - u[1] * w[0]) / std::sqrt(u[0] * u[0] + u[1] * u[1]));
}

// ---- 3D ------------------------------------------------------------------------------------

CAngleBetweenLines_3D::CAngleBetweenLines_3D(const OBJECT_CREATIONCTX* context) : CLineMeasure(context, kAngle3DPins)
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

Lines3D::Vector CAngleBetweenLines_3D::RotatedAboutY(const Vector& d, double angle)
{
    counted<IGeometricPoint3DDouble> point =
        NewDatatype<IGeometricPoint3DDouble>(kBase, "base_geometric_point_3d_double");
    point->SetPoint(d[0], d[1], d[2]);
    interface_cast<I3DRotate>(point.get())->RotateY(angle);
    return {point->GetX(), point->GetY(), point->GetZ()};
}

void CAngleBetweenLines_3D::Measure(const Vector& u, const Vector& w)
{
    const double lu = Length(u);
    const double lw = Length(w);
    Vector d1 = {u[0] / lu, u[1] / lu, u[2] / lu};
    const Vector d2 = {w[0] / lw, w[1] / lw, w[2] / lw};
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
    const Vector axis = Cross(d1, d2);
    m_axis->Set(axis[0], axis[1], axis[2]);
    Stamp(m_axis.get());
}

void CAngleBetweenLines_3D::OnDone()
{
    m_angle = nullptr;
    m_axis.reset();
}

CPointToLineDistance::CPointToLineDistance(const OBJECT_CREATIONCTX* context)
    : CScalarLineMeasure(context, kDistance3DPins, kDistanceOutput, "Distance", kDistanceDescription)
{
}

void CPointToLineDistance::Measure(const Vector& u, const Vector& w) { Write(Length(Cross(u, w)) / Length(u)); }

}  // namespace Qev
