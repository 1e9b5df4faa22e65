#include "catalogs/gesture/library/plane_fit_curvature.h"

#include <vtkDoubleArray.h>
#include <vtkIdList.h>
#include <vtkKdTreePointLocator.h>
#include <vtkMath.h>
#include <vtkPlane.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

#include <cmath>
#include <vector>

#include "catalogs/gesture/library/vtk_messages.h"

namespace KRLibs {
namespace {

// The mean distance from their fitted plane of the neighbours named by `ids`,
// among the coordinates (x, y, z per point).
double LocalValue(const double* coordinates, vtkIdList* ids, std::vector<double>& neighbours)
{
    const vtkIdType m = ids->GetNumberOfIds();
    neighbours.resize(static_cast<std::size_t>(3 * m));
    double centroid[3] = {0.0, 0.0, 0.0};
    for (vtkIdType i = 0; i < m; ++i) {
        const double* q = coordinates + 3 * ids->GetId(i);
        for (int c = 0; c < 3; ++c) {
            neighbours[static_cast<std::size_t>(3 * i + c)] = q[c];
            centroid[c] += q[c];
        }
    }
    for (double& c : centroid)
        c /= static_cast<double>(m);

    double covariance[3][3] = {};
    for (vtkIdType i = 0; i < m; ++i) {
        const double* q = &neighbours[static_cast<std::size_t>(3 * i)];
        const double d[3] = {q[0] - centroid[0], q[1] - centroid[1], q[2] - centroid[2]};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                covariance[r][c] += d[r] * d[c];
    }
    const double divisor = static_cast<double>(m - 1);  // 0 for a point alone: 0 / 0 below
    for (auto& row : covariance)
        for (double& entry : row)
            entry /= divisor;

    double* rows[3] = {covariance[0], covariance[1], covariance[2]};
    double eigenvalues[3];
    double vectors[3][3];
    double* vectorRows[3] = {vectors[0], vectors[1], vectors[2]};
    // Eigenvalues in decreasing order, eigenvectors as columns; on failure the
    // columns stay the identity's.
    vtkMath::Jacobi(rows, eigenvalues, vectorRows);
    double normal[3] = {vectors[0][2], vectors[1][2], vectors[2][2]};

    double sum = 0.0;
    for (vtkIdType i = 0; i < m; ++i)
        sum += vtkPlane::DistanceToPlane(&neighbours[static_cast<std::size_t>(3 * i)], normal, centroid);
    return sum / static_cast<double>(m);
}

}  // namespace

struct CKRPlaneFitCurvature::State {
    vtkSmartPointer<vtkPoints> points = vtkSmartPointer<vtkPoints>::New();
    vtkSmartPointer<vtkPolyData> polyData = vtkSmartPointer<vtkPolyData>::New();
};

CKRPlaneFitCurvature::CKRPlaneFitCurvature()
{
    RouteVtkMessagesToModuleLog();
    m_state = std::make_unique<State>();
    m_state->points->SetDataTypeToDouble();
}

CKRPlaneFitCurvature::~CKRPlaneFitCurvature() = default;

void CKRPlaneFitCurvature::Reset(std::size_t count)
{
    m_state->points->Reset();
    m_state->polyData->Initialize();
    m_state->points->SetNumberOfPoints(static_cast<vtkIdType>(count));
}

void CKRPlaneFitCurvature::SetPoint(std::size_t index, double x, double y, double z)
{
    m_state->points->SetPoint(static_cast<vtkIdType>(index), x, y, z);
}

double CKRPlaneFitCurvature::Average(double radius, double nanFraction, double invalidValue)
{
    vtkPoints* points = m_state->points;
    vtkPolyData* polyData = m_state->polyData;
    polyData->SetPoints(points);
    const vtkIdType count = points->GetNumberOfPoints();

    double sum = 0.0;
    vtkIdType nanCount = 0;
    if (count > 0) {
        const auto locator = vtkSmartPointer<vtkKdTreePointLocator>::New();
        locator->SetDataSet(polyData);
        locator->BuildLocator();
        const auto ids = vtkSmartPointer<vtkIdList>::New();
        // The point set holds doubles (SetDataTypeToDouble), x, y, z a point.
        const double* coordinates = vtkDoubleArray::SafeDownCast(points->GetData())->GetPointer(0);
        std::vector<double> neighbours;
        for (vtkIdType i = 0; i < count; ++i) {
            locator->FindPointsWithinRadius(radius, coordinates + 3 * i, ids);
            const double value = LocalValue(coordinates, ids, neighbours);
            if (std::isnan(value))
                ++nanCount;
            else
                sum += value;
        }
    }
    // Nothing is kept between calls.
    polyData->Initialize();
    if (static_cast<double>(nanCount) > nanFraction * static_cast<double>(count))
        return invalidValue;
    return sum / static_cast<double>(count - nanCount);
}

}  // namespace KRLibs
