// FitEllipse on 1000 points of a turned ellipse with a little noise, driven
// through its Execute (the points scaled to ten-thousandths, the fit, both
// outputs), beside a bare cv::fitEllipse on the same scaled points.
//   opencv/fit_ellipse1000/block, opencv/fit_ellipse1000/opencv
#include <benchmark/benchmark.h>

#include <opencv2/imgproc.hpp>

#include <cmath>
#include <cstdint>
#include <vector>

#include "qev/IMatrix.h"
#include "sdk/testing/image_mats.h"

namespace fit_ellipse_bench {

using namespace Qev;
using namespace Qev::testing;

constexpr std::int32_t kPoints = 1000;

std::vector<cv::Point2d> Ellipse()
{
    cv::RNG random(8);
    std::vector<cv::Point2d> points;
    for (std::int32_t i = 0; i < kPoints; ++i) {
        const double t = 2.0 * M_PI * i / kPoints;
        const double x = 0.6 * std::cos(t) + random.gaussian(0.002);
        const double y = 0.2 * std::sin(t) + random.gaussian(0.002);
        points.emplace_back(0.5 + x * 0.8 - y * 0.6, 0.4 + x * 0.6 + y * 0.8);
    }
    return points;
}

void BlockBench(benchmark::State& state)
{
    DrivenBlock block("FitEllipse");
    auto& matrix = dynamic_cast<IMatrix<double>&>(*block.FeedMatrix("FitEllipse_PointMatrix", "double-matrix", 2, kPoints));
    const std::vector<cv::Point2d> points = Ellipse();
    for (std::int32_t i = 0; i < kPoints; ++i) {
        matrix.SetValue(0, i, points[static_cast<std::size_t>(i)].x);
        matrix.SetValue(1, i, points[static_cast<std::size_t>(i)].y);
    }
    if (!block.Start() || !block.Execute()) {
        state.SkipWithError("the block did not run");
        return;
    }
    for (auto _ : state)
        block.Execute();
    state.SetItemsProcessed(state.iterations() * kPoints);
}

void OpenCVBench(benchmark::State& state)
{
    std::vector<cv::Point2f> scaled;
    for (const cv::Point2d& p : Ellipse())
        scaled.emplace_back(static_cast<float>(p.x * 10000.0), static_cast<float>(p.y * 10000.0));
    for (auto _ : state) {
        cv::RotatedRect box = cv::fitEllipse(scaled);
        benchmark::DoNotOptimize(box);
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}

BENCHMARK(BlockBench)->Name("opencv/fit_ellipse1000/block")->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(OpenCVBench)->Name("opencv/fit_ellipse1000/opencv")->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace fit_ellipse_bench
