// Cost of the smoothness index block's 3D step on one frame of 250 points
// (a noisy arc of a sphere of radius 50, search radius 10): the plane-fit
// curvature the block runs, beside a brute-force neighbourhood search and a
// principal-component plane per point with Eigen, in the same run.
#include <benchmark/benchmark.h>

#include <Eigen/Dense>

#include <array>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <random>
#include <vector>

#include "catalogs/gesture/library/plane_fit_curvature.h"

namespace {

constexpr int kPoints = 250;
constexpr double kSphere = 50.0;
constexpr double kSearchRadius = 10.0;

std::vector<Eigen::Vector3d> Frame()
{
    std::mt19937 random(7);
    std::normal_distribution<double> noise(0.0, 0.2);
    std::vector<Eigen::Vector3d> points;
    for (int i = 0; i < kPoints; ++i) {
        const double a = std::numbers::pi * 0.5 * i / kPoints;
        const double b = 0.3 * std::sin(0.37 * i);
        points.emplace_back(kSphere * std::cos(a) * std::cos(b) + noise(random),
                            kSphere * std::sin(a) * std::cos(b) + noise(random), kSphere * std::sin(b) + noise(random));
    }
    return points;
}

void BlockPlaneFitCurvature(benchmark::State& state)
{
    const std::vector<Eigen::Vector3d> points = Frame();
    KRLibs::CKRPlaneFitCurvature planes;
    for (auto _ : state) {
        planes.Reset(points.size());
        for (std::size_t i = 0; i < points.size(); ++i)
            planes.SetPoint(i, points[i].x(), points[i].y(), points[i].z());
        benchmark::DoNotOptimize(planes.Average(kSearchRadius, 0.5, 999.0));
    }
}
BENCHMARK(BlockPlaneFitCurvature)->Unit(benchmark::kMicrosecond);

// Every pair's distance, then per point the covariance of its neighbours and
// the eigenvector of the smallest eigenvalue.
double EigenCurvature(const std::vector<Eigen::Vector3d>& points)
{
    double sum = 0.0;
    std::size_t valid = 0;
    std::vector<const Eigen::Vector3d*> near;
    for (const Eigen::Vector3d& p : points) {
        near.clear();
        for (const Eigen::Vector3d& q : points)
            if ((q - p).squaredNorm() <= kSearchRadius * kSearchRadius)
                near.push_back(&q);
        Eigen::Vector3d centroid = Eigen::Vector3d::Zero();
        for (const Eigen::Vector3d* q : near)
            centroid += *q;
        centroid /= static_cast<double>(near.size());
        Eigen::Matrix3d covariance = Eigen::Matrix3d::Zero();
        for (const Eigen::Vector3d* q : near)
            covariance += (*q - centroid) * (*q - centroid).transpose();
        const Eigen::SelfAdjointEigenSolver<Eigen::Matrix3d> solver(covariance);
        const Eigen::Vector3d normal = solver.eigenvectors().col(0);
        double distance = 0.0;
        for (const Eigen::Vector3d* q : near)
            distance += std::fabs((*q - centroid).dot(normal));
        const double local = distance / static_cast<double>(near.size());
        if (!std::isnan(local)) {
            sum += local;
            ++valid;
        }
    }
    return sum / static_cast<double>(valid);
}

void EigenBruteForcePlanes(benchmark::State& state)
{
    const std::vector<Eigen::Vector3d> points = Frame();
    for (auto _ : state)
        benchmark::DoNotOptimize(EigenCurvature(points));
}
BENCHMARK(EigenBruteForcePlanes)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
