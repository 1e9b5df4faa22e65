#include "catalogs/base_math/matrix/points_distance.h"

#include <cmath>

namespace Qev::math {

namespace {

constexpr std::int32_t kDefaultNorm = static_cast<std::int32_t>(Norm::Euclidean);
constexpr double kDefaultExponent = 3.0;
// The vertices of the unit cube, the default reference points.
constexpr Shape kCubeShape = {8, 3};
constexpr double kUnitCube[] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0, 0, 0, 1, 1, 0, 1, 0, 1, 1, 1, 1, 1};

}  // namespace

double Distance(const double* a, const double* b, std::int32_t d, std::int32_t norm, double p)
{
    double result = 0;
    switch (static_cast<Norm>(norm)) {
    case Norm::Taxicab:
        for (std::int32_t k = 0; k < d; ++k)
            result += std::fabs(a[k] - b[k]);
        return result;
    case Norm::Euclidean:
        for (std::int32_t k = 0; k < d; ++k)
            result += (a[k] - b[k]) * (a[k] - b[k]);
        return std::sqrt(result);
    case Norm::Maximum:
        for (std::int32_t k = 0; k < d; ++k)
            if (const double difference = std::fabs(a[k] - b[k]); difference > result)
                result = difference;
        return result;
    case Norm::P:
        for (std::int32_t k = 0; k < d; ++k)
            result += std::pow(std::fabs(a[k] - b[k]), p);
        return std::pow(result, 1.0 / p);
    }
    return 0;
}

}  // namespace Qev::math

using namespace Qev;
using namespace Qev::math;

CPointsDistance::CPointsDistance(const OBJECT_CREATIONCTX* context) : CMatrixBlock(context)
{
    ActivateOn({"input_points"});
}

void CPointsDistance::InitSignature()
{
    counted<IMatrixInitInfo> cube = NewInitInfo<IMatrixInitInfo>(kKernel, kDoubleMatrix);
    cube->rows = kCubeShape.rows;
    cube->columns = kCubeShape.columns;
    RegisterParameter(pin_info("reference_points")
                          .name("Reference points")
                          .description("The reference points when computing distances. The distance of each input "
                                       "point to these points will be computed by the block")
                          .type_catalog_id(kKernel)
                          .type_class_id(kDoubleMatrix)
                          .init_info(cube.get())
                          .run_time_init_info(false));
    m_reference = GetParameterDatatype<IDoubleMatrix>("reference_points");
    MatrixView<double>(m_reference).SetData(kUnitCube);

    pin_info norm("norm_type");
    norm.name("Norm type")
        .description("Specifies which norm to use when computing the distance. Allowed values are:\r\n"
                     "1-norm (a.k.a. Taxicab norm or Manhattan norm)\r\n"
                     "2-norm (a.k.a. Euclidean norm)\r\n"
                     "Infinity-norm (a.k.a. Maximum norm)\r\n"
                     "P-norm (in this case the addition parameter p is used)")
        .combo({"1-norm", "2-norm", "Infinity-norm", "P-norm"}, true, true);
    m_norm = RegisterIntParameter(norm, kDefaultNorm);

    pin_info exponent("p_norm_exponent");
    exponent.name("P-Norm exponent").description("The p norm is defines as ( sum( abs( Xi )^p ) )^(1/p)");
    exponent.double_domain(true).lower_bound(1.0, true);
    m_exponent = RegisterDoubleParameter(exponent, kDefaultExponent);

    RegisterKernelInput(pin_info("input_points")
                            .name("Input points")
                            .description("Input points whom distance from reference points will be computed"),
                        kDoubleMatrix);
    RegisterKernelOutput(pin_info("output_distances").name("Output distances").description("Distances"),
                         kDoubleMatrix);
}

void CPointsDistance::TakeParameters()
{
    m_reference = GetParameterDatatype<IDoubleMatrix>("reference_points");
    m_norm = GetParameterDatatype<IInt>("norm_type");
    m_exponent = GetParameterDatatype<IDouble>("p_norm_exponent");
}

void CPointsDistance::CheckSignature()
{
    TakeParameters();
    GetInputSignature("input_points");
    GetOutputSignature("output_distances");
}

void CPointsDistance::DoneSignature()
{
    m_exponent = nullptr;
    m_norm = nullptr;
    m_reference = nullptr;
}

bool CPointsDistance::OnInit()
{
    m_referenceShape = ShapeOf(MatrixView<double>(m_reference));
    m_input = GetInputDatatype<IDoubleMatrix>("input_points");
    m_output = GetOutputDatatype<IDoubleMatrix>("output_distances");
    const Shape input = InitShapeOf(m_input);
    if (input.columns != m_referenceShape.columns) {
        NotifyError("The number of columns of the input matrix is %d, whereas it should be equal to %d, i.e., the "
                    "number of columns of the matrix of the reference points\n",
                    input.columns, m_referenceShape.columns);
        return false;
    }
    m_inputShape = input;
    InitMatrix(m_output, kDoubleMatrix, {m_referenceShape.rows, input.rows});
    return true;
}

bool CPointsDistance::OnExecute()
{
    const IMatrix<double>& input = MatrixView<double>(m_input);
    const IMatrix<double>& reference = MatrixView<double>(m_reference);
    if (!KeepsShape("PointsDistance", m_inputShape, ShapeOf(input)) ||
        !KeepsShape("PointsDistance", m_referenceShape, ShapeOf(reference)))
        return false;
    double* distances = MatrixView<double>(m_output).GetData();
    const std::int32_t d = m_referenceShape.columns;
    const std::int32_t norm = m_norm->GetValue();
    const double exponent = m_exponent->GetValue();
    const std::size_t points = static_cast<std::size_t>(m_inputShape.rows);
    for (std::size_t i = 0; i < points; ++i)
        for (std::size_t j = 0; j < static_cast<std::size_t>(m_referenceShape.rows); ++j)
            distances[j * points + i] = Distance(input.GetData() + i * d, reference.GetData() + j * d, d, norm, exponent);
    Stamp(m_output);
    return true;
}

void CPointsDistance::OnDone()
{
    m_input = nullptr;
    m_output = nullptr;
}
