// The camera correction and the proximity of the filtering catalog, on the
// primitives the blocks call, beside OpenCV in the same run, both on one
// thread:
//   - the undistortion maps of a 640 x 480 camera beside
//     initUndistortRectifyMap (no rectification, float maps);
//   - a 640 x 480 RGB frame remapped through them (linear) beside cv::remap;
//   - the maps and one frame together, as the block's Init and first image;
//   - the valid normalised squared distance and cross-correlation of a
//     320 x 240 grey image with a 20 x 10 template beside cv::matchTemplate
//     (TM_SQDIFF_NORMED, TM_CCORR_NORMED), 8-bit and float.
#include <benchmark/benchmark.h>
#include <opencv2/calib3d.hpp>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cstdint>
#include <random>
#include <vector>

#include "common/primitives/geometry.h"
#include "common/primitives/vision.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

struct Camera {
    double fx = 612.5, fy = 598.25, cx = 318, cy = 247, k1 = -0.28, k2 = 0.09, p1 = 0.0012, p2 = -0.0021;
    cv::Matx33d Matrix() const { return {fx, 0, cx, 0, fy, cy, 0, 0, 1}; }
    cv::Vec4d Distortion() const { return {k1, k2, p1, p2}; }
};

cv::Mat Noise(int rows, int columns, int type, unsigned seed)
{
    cv::Mat image(rows, columns, type);
    cv::RNG random(seed);
    random.fill(image, cv::RNG::UNIFORM, 0, 256);
    if (image.depth() == CV_32F)
        image /= 255.0;
    return image;
}

void OurMaps(const Camera& c, cv::Mat& x, cv::Mat& y)
{
    prim::undistort_map({x.ptr<float>(), static_cast<int>(x.step)}, {y.ptr<float>(), static_cast<int>(y.step)},
                        {kWidth, kHeight}, c.fx, c.fy, c.cx, c.cy, c.k1, c.k2, c.p1, c.p2);
}

void OurRemap(const cv::Mat& frame, const cv::Mat& x, const cv::Mat& y, cv::Mat& out)
{
    prim::remap<std::uint8_t, 3>({frame.ptr<std::uint8_t>(), static_cast<int>(frame.step)}, {kWidth, kHeight},
                                 {0, 0, kWidth, kHeight}, {x.ptr<float>(), static_cast<int>(x.step)},
                                 {y.ptr<float>(), static_cast<int>(y.step)},
                                 {out.ptr<std::uint8_t>(), static_cast<int>(out.step)}, {kWidth, kHeight},
                                 prim::Interp::Linear);
}

void BM_UndistortMap_Ours(benchmark::State& state)
{
    const Camera camera;
    cv::Mat x(kHeight, kWidth, CV_32F), y(kHeight, kWidth, CV_32F);
    for (auto _ : state) {
        OurMaps(camera, x, y);
        benchmark::DoNotOptimize(x.data);
    }
}
BENCHMARK(BM_UndistortMap_Ours)->Unit(benchmark::kMicrosecond);

void BM_UndistortMap_OpenCV(benchmark::State& state)
{
    cv::setNumThreads(1);
    const Camera camera;
    cv::Mat x, y;
    for (auto _ : state) {
        cv::initUndistortRectifyMap(camera.Matrix(), camera.Distortion(), cv::Mat(), camera.Matrix(),
                                    cv::Size(kWidth, kHeight), CV_32FC1, x, y);
        benchmark::DoNotOptimize(x.data);
    }
}
BENCHMARK(BM_UndistortMap_OpenCV)->Unit(benchmark::kMicrosecond);

void BM_CorrectFrame_Ours(benchmark::State& state)
{
    const Camera camera;
    cv::Mat x(kHeight, kWidth, CV_32F), y(kHeight, kWidth, CV_32F);
    OurMaps(camera, x, y);
    const cv::Mat frame = Noise(kHeight, kWidth, CV_8UC3, 1);
    cv::Mat out(kHeight, kWidth, CV_8UC3, cv::Scalar::all(0));
    for (auto _ : state) {
        OurRemap(frame, x, y, out);
        benchmark::DoNotOptimize(out.data);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CorrectFrame_Ours)->Unit(benchmark::kMicrosecond);

void BM_CorrectFrame_OpenCV(benchmark::State& state)
{
    cv::setNumThreads(1);
    const Camera camera;
    cv::Mat x, y;
    cv::initUndistortRectifyMap(camera.Matrix(), camera.Distortion(), cv::Mat(), camera.Matrix(),
                                cv::Size(kWidth, kHeight), CV_32FC1, x, y);
    const cv::Mat frame = Noise(kHeight, kWidth, CV_8UC3, 1);
    cv::Mat out(kHeight, kWidth, CV_8UC3, cv::Scalar::all(0));
    for (auto _ : state) {
        cv::remap(frame, out, x, y, cv::INTER_LINEAR, cv::BORDER_TRANSPARENT);
        benchmark::DoNotOptimize(out.data);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CorrectFrame_OpenCV)->Unit(benchmark::kMicrosecond);

void BM_MapsAndFrame_Ours(benchmark::State& state)
{
    const Camera camera;
    cv::Mat x(kHeight, kWidth, CV_32F), y(kHeight, kWidth, CV_32F);
    const cv::Mat frame = Noise(kHeight, kWidth, CV_8UC3, 1);
    cv::Mat out(kHeight, kWidth, CV_8UC3, cv::Scalar::all(0));
    for (auto _ : state) {
        OurMaps(camera, x, y);
        OurRemap(frame, x, y, out);
        benchmark::DoNotOptimize(out.data);
    }
}
BENCHMARK(BM_MapsAndFrame_Ours)->Unit(benchmark::kMicrosecond);

void BM_MapsAndFrame_OpenCV(benchmark::State& state)
{
    cv::setNumThreads(1);
    const Camera camera;
    cv::Mat x, y;
    const cv::Mat frame = Noise(kHeight, kWidth, CV_8UC3, 1);
    cv::Mat out(kHeight, kWidth, CV_8UC3, cv::Scalar::all(0));
    for (auto _ : state) {
        cv::initUndistortRectifyMap(camera.Matrix(), camera.Distortion(), cv::Mat(), camera.Matrix(),
                                    cv::Size(kWidth, kHeight), CV_32FC1, x, y);
        cv::remap(frame, out, x, y, cv::INTER_LINEAR, cv::BORDER_TRANSPARENT);
        benchmark::DoNotOptimize(out.data);
    }
}
BENCHMARK(BM_MapsAndFrame_OpenCV)->Unit(benchmark::kMicrosecond);

// ---- Proximity -------------------------------------------------------------------------

constexpr int kImageWidth = 320, kImageHeight = 240, kTemplateWidth = 20, kTemplateHeight = 10;

// range(0): 0 squared distance, 1 cross-correlation; range(1): 0 8-bit, 1 float.
void BM_Proximity_Ours(benchmark::State& state)
{
    const bool distance = state.range(0) == 0;
    const bool floats = state.range(1) == 1;
    const int type = floats ? CV_32F : CV_8U;
    const cv::Mat image = Noise(kImageHeight, kImageWidth, type, 2);
    const cv::Mat pattern = Noise(kTemplateHeight, kTemplateWidth, type, 3);
    const prim::Size imageSize{kImageWidth, kImageHeight}, patternSize{kTemplateWidth, kTemplateHeight};
    const prim::Size result = prim::match_result_size(imageSize, patternSize, prim::MatchShape::Valid);
    cv::Mat out(result.height, result.width, CV_32F);
    const prim::View<float> to{out.ptr<float>(), static_cast<int>(out.step)};
    const auto run = [&]<class T>(T) {
        const prim::CView<T> i{image.ptr<T>(), static_cast<int>(image.step)};
        const prim::CView<T> p{pattern.ptr<T>(), static_cast<int>(pattern.step)};
        return distance ? prim::sqr_distance_norm<T, prim::C1>(i, imageSize, p, patternSize, to, prim::MatchShape::Valid)
                        : prim::cross_corr_norm<T, prim::C1>(i, imageSize, p, patternSize, to, prim::MatchShape::Valid);
    };
    for (auto _ : state) {
        if (floats)
            run(float{});
        else
            run(std::uint8_t{});
        benchmark::DoNotOptimize(out.data);
    }
}
BENCHMARK(BM_Proximity_Ours)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMicrosecond);

void BM_Proximity_OpenCV(benchmark::State& state)
{
    cv::setNumThreads(1);
    const bool distance = state.range(0) == 0;
    const int type = state.range(1) == 1 ? CV_32F : CV_8U;
    const cv::Mat image = Noise(kImageHeight, kImageWidth, type, 2);
    const cv::Mat pattern = Noise(kTemplateHeight, kTemplateWidth, type, 3);
    cv::Mat out;
    for (auto _ : state) {
        cv::matchTemplate(image, pattern, out, distance ? cv::TM_SQDIFF_NORMED : cv::TM_CCORR_NORMED);
        benchmark::DoNotOptimize(out.data);
    }
}
BENCHMARK(BM_Proximity_OpenCV)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
