#include "catalogs/base_math/geometry/move_around_point.h"

#include <cmath>

#include "catalogs/base_math/matrix/matrix_block.h"

namespace Qev {

using namespace math;

namespace {

// The corners and edge midpoints of the unit square, x in row 0, y in row 1.
constexpr double kDefaultPoints[16] = {0, 0.5, 1, 0, 1, 0, 0.5, 1,  //
                                       0, 0, 0, 0.5, 0.5, 1, 1, 1};

}  // namespace

CMoveAroundPoint::CMoveAroundPoint(const OBJECT_CREATIONCTX* context) : CGeometryBlock(context) { ActivateOn({}); }

void CMoveAroundPoint::InitSignature()
{
    RegisterBaseInput(pin_info("input_point").name("InputPoint").description("Input Point"), "point_2d_double");
    RegisterOutput(pin_info("output_point").name("OutputPoint").description("Output Point").type_catalog_id(kBase).type_class_id(
        "point_2d_double"));
    m_radius = RegisterDoubleParameter(
        pin_info("radius").name("Radius").description("Radius of the circle around input point."), kDefaultRadius);
    m_angle = RegisterDoubleParameter(pin_info("angle").name("ResetAngle").description(
                                          "Try to reset the angle between input point and output point to a given "
                                          "value. (in degrees)"),
                                      kDefaultAngle);
    m_range = RegisterDoubleParameter(
        pin_info("range").name("RangeAngle").description("Angle where block search maximum distance form points."),
        kDefaultRange);
    pin_info step("step");
    step.name("Step").description(
        "The algorithm searches maximum distance from given point in RangeAngle every 'step' value degree");
    step.double_domain(true).lower_bound(0.0, false);
    m_step = RegisterDoubleParameter(step, kDefaultStep);
    counted<IMatrixInitInfo> size = NewInitInfo<IMatrixInitInfo>(kKernel, kDoubleMatrix);
    size->rows = 2;
    size->columns = 8;
    RegisterParameter(pin_info("matrix")
                          .name("PointsMatrix")
                          .description("Matrix of points that pushed off output point.")
                          .double_matrix_type()
                          .init_info(size.get())
                          .run_time_init_info(false));
    m_points = GetParameterDatatype<IDoubleMatrix>("matrix");
    MatrixView<double>(m_points).SetData(kDefaultPoints);
    RegisterParameter(
        pin_info("reset").name("Reset").description("Reset to custom angle in degrees").trigger_type());
    m_reset = GetParameterDatatype<ITrigger>("reset");
}

void CMoveAroundPoint::CheckSignature()
{
    GetInputSignature("input_point");
    GetOutputSignature("output_point");
    TakeParameters();
    SetActivatingInput("input_point", true);
}

void CMoveAroundPoint::TakeParameters()
{
    m_radius = GetParameterDatatype<IDouble>("radius");
    m_angle = GetParameterDatatype<IDouble>("angle");
    m_range = GetParameterDatatype<IDouble>("range");
    m_step = GetParameterDatatype<IDouble>("step");
    m_points = GetParameterDatatype<IDoubleMatrix>("matrix");
    m_reset = GetParameterDatatype<ITrigger>("reset");
}

void CMoveAroundPoint::OnChangedParameter(const std::string& id)
{
    if (id == "reset") {
        const std::lock_guard lock(m_angleMutex);
        m_currentAngle = AngleOf(m_angle->GetValue());
    }
}

bool CMoveAroundPoint::OnInit()
{
    m_output.bind(GetOutputDatatype<IPoint2DDouble>("output_point"));
    m_input.bind(GetInputDatatype<IPoint2DDouble>("input_point"));
    const std::lock_guard lock(m_angleMutex);
    m_currentAngle = AngleOf(m_angle->GetValue());
    // Before any candidate has won, the output goes opposite the current angle.
    if (!m_bestAngleSet) {
        m_bestAngle = m_currentAngle;
        m_bestAngleSet = true;
    }
    return true;
}

// The summed distance of (x, y) to the reference points (none when the
// matrix has fewer than two rows).
double CMoveAroundPoint::Score(const IMatrix<double>& points, double x, double y)
{
    const std::int32_t count = points.GetRows() >= 2 ? points.GetCols() : 0;
    m_xTerms.clear();
    m_yTerms.clear();
    for (std::int32_t i = 0; i < count; ++i) {
        const double dx = points.GetValue(0, i) - x;
        const double dy = points.GetValue(1, i) - y;
        m_xTerms.push_back(dx * dx);
        m_yTerms.push_back(dy * dy);
    }
    double score = 0.0;
    for (std::size_t i = 0; i < m_xTerms.size(); ++i)
        score += std::sqrt(m_xTerms[i] + m_yTerms[i]);
    return score;
}

bool CMoveAroundPoint::OnExecute()
{
    const double centreX = m_input->GetX();
    const double centreY = m_input->GetY();
    double bestScore = 0.0;
    const double halfWindow = HalfWindowOf(m_range->GetValue());
    const double radius = m_radius->GetValue();
    const double step = HalfWindowOf(m_step->GetValue());
    const IMatrix<double>& points = MatrixView<double>(m_points);
    const std::lock_guard lock(m_angleMutex);
    const double end = m_currentAngle + halfWindow;
    double theta = m_currentAngle - halfWindow;
    for (std::int64_t candidate = 0; end > theta && candidate < kMaxCandidates; ++candidate) {
        const double score = Score(points, std::cos(theta) * radius + centreX, std::sin(theta) * radius + centreY);
        if (score > bestScore) {
            bestScore = score;
            m_bestAngle = theta;
        }
        const double next = theta + step;
        if (!(next > theta))
            break;  // a step that no longer moves the direction
        theta = next;
    }
    m_currentAngle = m_bestAngle;
    m_output->SetXY(centreX - std::cos(m_bestAngle) * radius, centreY - std::sin(m_bestAngle) * radius);
    Stamp(m_output.get());
    return true;
}

void CMoveAroundPoint::OnDone()
{
    m_output.reset();
    m_input.reset();
}

}  // namespace Qev
