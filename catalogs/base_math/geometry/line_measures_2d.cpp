#include "catalogs/base_math/geometry/line_measures_2d.h"

#include <cmath>

namespace Qev {

namespace math {

CLineMeasure2D::CLineMeasure2D(const OBJECT_CREATIONCTX* context, const Pins& pins)
    : CGeometryBlock(context), m_pins(pins)
{
    ActivateOn({});
}

void CLineMeasure2D::RegisterInputs(std::int32_t domain)
{
    const bool integer = domain == kIntegerDomain;
    RegisterBaseInput(pin_info("Input_line").name(m_pins.lineName).description(m_pins.lineDescription),
                      integer ? "line_2d_int" : "line_2d_double");
    const char* second = m_pins.secondIsLine ? (integer ? "line_2d_int" : "line_2d_double")
                                             : (integer ? "point_2d_int" : "point_2d_double");
    RegisterBaseInput(pin_info("Input_point").name(m_pins.secondName).description(m_pins.secondDescription), second);
}

void CLineMeasure2D::InitSignature()
{
    RegisterInputs(kDoubleDomain);
    RegisterKernelOutput(pin_info(m_pins.output).name(m_pins.secondIsLine ? "Angle" : "Distance")
                             .description(m_pins.outputDescription),
                         "double");
    m_domain = RegisterDomainParameter();
}

void CLineMeasure2D::CheckSignature()
{
    m_domain = GetParameterDatatype<IInt>("Domain");
    AcceptStoredInput("Input_line", {"line_2d_int", "line_2d_double"});
    if (m_pins.secondIsLine)
        AcceptStoredInput("Input_point", {"line_2d_int", "line_2d_double"});
    else
        AcceptStoredInput("Input_point", {"point_2d_int", "point_2d_double"});
    m_domain = GetParameterDatatype<IInt>("Domain");
    GetOutputSignature(m_pins.output);
    SetActivatingInput("Input_line", true);
    SetActivatingInput("Input_point", true);
}

void CLineMeasure2D::OnChangedParameter(const std::string& id)
{
    if (id == "Domain") {
        RemoveInput("Input_line");
        RemoveInput("Input_point");
        RegisterInputs(m_domain->GetValue());
    }
    if (id == "Domain" || FiresOnEveryParameter())
        FireSignatureChanged();
}

bool CLineMeasure2D::OnInit()
{
    try {
        m_bound = m_domain->GetValue() == kIntegerDomain ? kIntegerDomain : kDoubleDomain;
        if (m_bound == kIntegerDomain) {
            m_lineInt.bind(GetInputDatatype<ILine2DInt>("Input_line"));
            if (m_pins.secondIsLine)
                m_secondLineInt.bind(GetInputDatatype<ILine2DInt>("Input_point"));
            else
                m_pointInt.bind(GetInputDatatype<IPoint2DInt>("Input_point"));
        } else {
            m_lineDouble.bind(GetInputDatatype<ILine2DDouble>("Input_line"));
            if (m_pins.secondIsLine)
                m_secondLineDouble.bind(GetInputDatatype<ILine2DDouble>("Input_point"));
            else
                m_pointDouble.bind(GetInputDatatype<IPoint2DDouble>("Input_point"));
        }
        m_result = GetOutputDatatype<IDouble>(m_pins.output);
        return true;
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
}

template <class Line, class Second>
double CLineMeasure2D::Compute(Line& line, Second& second) const
{
    const double ux = Difference(line.GetX2(), line.GetX1());
    const double uy = Difference(line.GetY2(), line.GetY1());
    if constexpr (requires { second.GetX2(); })
        return Measure(ux, uy, Difference(second.GetX2(), second.GetX1()), Difference(second.GetY2(), second.GetY1()));
    else
        return Measure(ux, uy, Difference(second.GetX(), line.GetX1()), Difference(second.GetY(), line.GetY1()));
}

// The domain bound at Init is the one computed in: a Domain changed while
// the patch runs takes effect at the next Init.
bool CLineMeasure2D::OnExecute()
{
    try {
        double result;
        if (m_bound == kIntegerDomain)
            result = m_pins.secondIsLine ? Compute(*m_lineInt, *m_secondLineInt) : Compute(*m_lineInt, *m_pointInt);
        else
            result = m_pins.secondIsLine ? Compute(*m_lineDouble, *m_secondLineDouble)
                                         : Compute(*m_lineDouble, *m_pointDouble);
        m_result->SetValue(result);
        Stamp(m_result);
        return true;
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
}

}  // namespace math

namespace {

constexpr double kPi = 3.14159265359;

const math::CLineMeasure2D::Pins kAnglePins = {
    "2D line A", "The first 2D Line", "2D line B", "The second 2D Line", true, "AngleBetweenLines",
    "Angle between the two lines"};
const math::CLineMeasure2D::Pins kDistancePins = {
    "Line 2D", "Line 2D", "Point 2D", "2D Point", false, "PointToLineDistance",
    "Distance between the line and the point"};

}  // namespace

CAngleBetweenLines_2D::CAngleBetweenLines_2D(const OBJECT_CREATIONCTX* context) : CLineMeasure2D(context, kAnglePins)
{
}

double CAngleBetweenLines_2D::Angle(double ax, double ay, double bx, double by)
{
    return (std::atan2(by, bx) - std::atan2(ay, ax)) * 180.0 / kPi;
}

CPointToLineDistance2D::CPointToLineDistance2D(const OBJECT_CREATIONCTX* context)
    : CLineMeasure2D(context, kDistancePins)
{
}

double CPointToLineDistance2D::Measure(double ux, double uy, double wx, double wy) const
{
    return std::fabs(ux * wy - uy * wx) / std::sqrt(ux * ux + uy * uy);
}

}  // namespace Qev
