// CircularHoughTransform with the gradient method on a 640 x 480 grey frame
// of five rings, driven through its Execute (the grey copy of the input, the
// 3 x 3 Gaussian, the search, the matrix and the drawing), beside the bare
// cv::GaussianBlur + cv::HoughCircles on a copy of the same frame with the
// same parameters. OpenCV on one thread for both.
//   opencv/hough_gradient/block, opencv/hough_gradient/opencv
// Before timing, the block's circles are compared with the bare call's: a
// case that differs is skipped with an error.
#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cstdint>
#include <vector>

#include "qev/IMatrix.h"
#include "sdk/testing/image_mats.h"

namespace circular_hough_bench {

using namespace Qev;
using namespace Qev::testing;

constexpr std::int32_t kWidth = 640;
constexpr std::int32_t kHeight = 480;
constexpr double kResolution = 1.0;
constexpr std::int32_t kMinDistance = 40;
constexpr std::int32_t kCanny = 100;
constexpr std::int32_t kAccumulator = 30;
constexpr std::int32_t kMinimumRadius = 10;
constexpr std::int32_t kMaximumRadius = 80;

void DrawFrame(IDatatype* image)
{
    image->Init(ImageInfo(COLOR_MODEL_BW, PIXEL_MODEL_8U, kWidth, kHeight).get());
    cv::Mat pixels = MatOf(image);
    cv::RNG random(5);
    random.fill(pixels, cv::RNG::UNIFORM, 0, 40);
    const cv::Vec3i rings[] = {{100, 100, 30}, {300, 120, 60}, {520, 200, 45}, {200, 350, 70}, {450, 380, 25}};
    for (const cv::Vec3i& r : rings)
        cv::circle(pixels, {r[0], r[1]}, r[2], cv::Scalar(230), 2, cv::LINE_8);
}

std::vector<cv::Vec3f> Bare(const cv::Mat& frame, cv::Mat& work)
{
    frame.copyTo(work);
    cv::GaussianBlur(work, work, {3, 3}, 0.0, 0.0, cv::BORDER_REPLICATE);
    std::vector<cv::Vec3f> circles;
    cv::HoughCircles(work, circles, cv::HOUGH_GRADIENT, kResolution, kMinDistance, kCanny, kAccumulator,
                     kMinimumRadius, kMaximumRadius);
    return circles;
}

void BlockBench(benchmark::State& state)
{
    cv::setNumThreads(1);
    DrivenBlock block("circular_hough_transform");
    IDatatype* input = block.Feed("input_image", "image", "base");
    DrawFrame(input);
    const bool set = block.SetInt("param_method", 1) && block.SetInt("min_distance", kMinDistance) &&
                     block.SetInt("accumulator_threshold", kAccumulator) &&
                     block.SetInt("maximum_radius", kMaximumRadius) && block.SetInt("minimum_radius", kMinimumRadius);
    if (!set || !block.Start() || !block.Execute()) {
        state.SkipWithError("the block did not run");
        return;
    }
    cv::Mat work;
    const std::vector<cv::Vec3f> expected = Bare(MatOf(input), work);
    auto& rows = dynamic_cast<IMatrix<std::int32_t>&>(*block.Output("output_matrix"));
    for (std::size_t i = 0; i < expected.size() && i < 10; ++i)
        if (rows.GetValue(static_cast<std::int32_t>(i), 0) != static_cast<std::int32_t>(expected[i][0])) {
            state.SkipWithError("the block's circles differ from OpenCV's");
            return;
        }
    for (auto _ : state)
        block.Execute();
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

void OpenCVBench(benchmark::State& state)
{
    cv::setNumThreads(1);
    Held<IDatatype> image(Services().CreateDatatype("base", "image"));
    DrawFrame(image.get());
    const cv::Mat frame = MatOf(image.get());
    cv::Mat work;
    for (auto _ : state) {
        std::vector<cv::Vec3f> circles = Bare(frame, work);
        benchmark::DoNotOptimize(circles.data());
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

BENCHMARK(BlockBench)->Name("opencv/hough_gradient/block")->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(OpenCVBench)->Name("opencv/hough_gradient/opencv")->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace circular_hough_bench
