// The convex hull and convexity defects of one 1000-point contour (a circle
// of radius 100 with seven lobes 20 deep) through the contour container,
// beside OpenCV's convexHull and convexityDefects called directly on the
// same points in thousandths, in the same run. Both sides give the hull's
// vertices and the deepest points of the defects at least 1 deep, on the
// same points in the same order: the container's hull is recomputed every
// time (its oldest point is moved to the front, which turns the same closed
// contour), and OpenCV's points are turned alike (on points in the same
// order at every call OpenCV took a third less time).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "catalogs/gesture/library/geometric_contour_2d.h"

namespace {

using Contour = KRLibs::CKRGeometricContour2D_T<KRLibs::CKRGeometricPoint2D<double>>;

constexpr int kPoints = 1000;
constexpr double kMinimumDepth = 1.0;

std::vector<std::pair<double, double>> Lobed()
{
    std::vector<std::pair<double, double>> points;
    for (int i = 0; i < kPoints; ++i) {
        const double a = 2.0 * std::numbers::pi * i / kPoints;
        const double r = 100.0 + 20.0 * std::sin(7.0 * a);
        points.emplace_back(r * std::cos(a), r * std::sin(a));
    }
    return points;
}

void BM_ContourContainerHullAndDefects(benchmark::State& state)
{
    Contour contour;
    for (const auto& [x, y] : Lobed())
        contour.AddPoint(KRLibs::CKRGeometricPoint2D<double>(x, y));
    for (auto _ : state) {
        const KRLibs::CKRGeometricPoint2D<double> oldest = contour.RemovePoint();
        contour.AddPoint(oldest);
        const auto hull = contour.GetConvexHull();
        const auto defects = contour.ConvexityDefects(kMinimumDepth);
        benchmark::DoNotOptimize(hull.GetListedVertexCount());
        benchmark::DoNotOptimize(defects.size());
    }
}
BENCHMARK(BM_ContourContainerHullAndDefects);

void BM_OpenCVHullAndDefects(benchmark::State& state)
{
    std::vector<cv::Point2f> stored;
    for (const auto& [x, y] : Lobed())
        stored.emplace_back(static_cast<float>(x), static_cast<float>(y));
    for (auto _ : state) {
        // The same closed contour turned by one point, as the container's.
        std::rotate(stored.begin(), stored.begin() + 1, stored.end());
        std::vector<cv::Point> points(stored.size());
        for (std::size_t i = 0; i < stored.size(); ++i)
            points[i] = cv::Point(static_cast<int>(stored[i].x * 1000.0f), static_cast<int>(stored[i].y * 1000.0f));
        std::vector<int> hull;
        cv::convexHull(points, hull, true, false);
        std::vector<cv::Vec4i> defects;
        cv::convexityDefects(points, hull, defects);
        std::vector<cv::Point2d> vertices;
        for (const int index : hull)
            vertices.emplace_back(points[static_cast<std::size_t>(index)].x / 1000.0,
                                  points[static_cast<std::size_t>(index)].y / 1000.0);
        std::vector<cv::Point2f> deepest;
        for (const cv::Vec4i& d : defects)
            if (d[3] / 256000.0 >= kMinimumDepth)
                deepest.push_back(stored[static_cast<std::size_t>(d[2])]);
        benchmark::DoNotOptimize(vertices.size());
        benchmark::DoNotOptimize(deepest.size());
    }
}
BENCHMARK(BM_OpenCVHullAndDefects);

}  // namespace

BENCHMARK_MAIN();
