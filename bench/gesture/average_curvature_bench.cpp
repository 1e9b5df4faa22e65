// Cost of the 3D trajectory's average curvature on a 2000-point helix with a
// search radius of 100, beside VTK's own point-cloud curvature filter
// (vtkPCACurvatureEstimation) over the same points, with as many nearest
// neighbours per point as the radius holds on average.
#include <benchmark/benchmark.h>

#include <vtkDataArray.h>
#include <vtkIdList.h>
#include <vtkKdTreePointLocator.h>
#include <vtkPCACurvatureEstimation.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "bench/gesture/vtk_threads.h"
#include "catalogs/gesture/library/geometric_trajectory_3d.h"

namespace {

constexpr int kPoints = 2000;
constexpr double kSearchRadius = 100.0;

// Four turns of radius 300 rising 150 a turn: about 3.8 between samples.
std::vector<std::array<double, 3>> Helix()
{
    std::vector<std::array<double, 3>> points;
    for (int i = 0; i < kPoints; ++i) {
        const double a = 2.0 * std::numbers::pi * 4.0 * i / kPoints;
        points.push_back({300.0 * std::cos(a), 300.0 * std::sin(a), 150.0 * a / (2.0 * std::numbers::pi)});
    }
    return points;
}

vtkSmartPointer<vtkPolyData> CloudOf(const std::vector<std::array<double, 3>>& helix)
{
    const auto points = vtkSmartPointer<vtkPoints>::New();
    points->SetDataTypeToDouble();
    for (const auto& p : helix)
        points->InsertNextPoint(p.data());
    const auto cloud = vtkSmartPointer<vtkPolyData>::New();
    cloud->SetPoints(points);
    return cloud;
}

// The average number of points within the search radius.
int NeighboursWithinRadius(vtkPolyData* cloud)
{
    const auto locator = vtkSmartPointer<vtkKdTreePointLocator>::New();
    locator->SetDataSet(cloud);
    locator->BuildLocator();
    const auto ids = vtkSmartPointer<vtkIdList>::New();
    vtkIdType total = 0;
    for (vtkIdType i = 0; i < cloud->GetNumberOfPoints(); ++i) {
        locator->FindPointsWithinRadius(kSearchRadius, cloud->GetPoint(i), ids);
        total += ids->GetNumberOfIds();
    }
    return static_cast<int>(total / cloud->GetNumberOfPoints());
}

void TrajectoryAverageCurvature(benchmark::State& state)
{
    KRLibs::CKRGeometricTrajectory3D_T<double> trajectory("helix", 100.0);
    trajectory.Set3DCurvatureSearchRadius(kSearchRadius);
    for (const auto& p : Helix())
        trajectory.AddPoint(KRLibs::CKRGeometricPoint3D<double>(p[0], p[1], p[2]));
    for (auto _ : state)
        benchmark::DoNotOptimize(trajectory.AverageCurvature());
}
BENCHMARK(TrajectoryAverageCurvature)->Unit(benchmark::kMillisecond);

// The filter as it runs, on VTK's threads (argument 0), or on one thread as
// the trajectory does (argument 1).
void VtkPCACurvatureEstimation(benchmark::State& state)
{
    const vtkSmartPointer<vtkPolyData> cloud = CloudOf(Helix());
    const int neighbours = NeighboursWithinRadius(cloud);
    state.counters["neighbours"] = neighbours;
    UseVtkThreads(state.range(0) == 1 ? 1 : 0);
    for (auto _ : state) {
        const auto filter = vtkSmartPointer<vtkPCACurvatureEstimation>::New();
        filter->SetInputData(cloud);
        filter->SetSampleSize(neighbours);
        filter->Update();
        vtkDataArray* curvature = filter->GetOutput()->GetPointData()->GetArray("PCACurvature");
        double sum = 0.0;
        for (vtkIdType i = 0; i < curvature->GetNumberOfTuples(); ++i)
            sum += curvature->GetComponent(i, 0);
        benchmark::DoNotOptimize(sum / static_cast<double>(curvature->GetNumberOfTuples()));
    }
    UseVtkThreads(0);
}
BENCHMARK(VtkPCACurvatureEstimation)->ArgName("one_thread")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
