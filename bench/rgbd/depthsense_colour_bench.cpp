// The DepthSense extractor's colour conversion: packed YUV 4:2:2 frames of
// 640 x 480 (the simulated camera's synthetic scene) to 24-bit RGB with the
// primitive the block calls, beside OpenCV's cvtColor(COLOR_YUV2RGB_YUYV) on
// the same frame in the same run.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>

#include "catalogs/rgbd_common/synthetic_scene.h"
#include "common/primitives/color.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

std::vector<std::uint8_t> Frame()
{
    std::vector<std::uint8_t> yuyv(2 * std::size_t{kWidth} * kHeight);
    Qev::rgbd::SyntheticYuyv(kWidth, kHeight, 7, yuyv.data(), 2 * kWidth);
    return yuyv;
}

void BM_DepthSenseYuv422ToRgb(benchmark::State& state)
{
    const std::vector<std::uint8_t> yuyv = Frame();
    std::vector<std::uint8_t> rgb(3 * std::size_t{kWidth} * kHeight);
    for (auto _ : state) {
        prim::yuv422_to_rgb(prim::CView<prim::u8>{yuyv.data(), 2 * kWidth},
                            prim::View<prim::u8>{rgb.data(), 3 * kWidth}, prim::Size{kWidth, kHeight});
        benchmark::DoNotOptimize(rgb.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_DepthSenseYuv422ToRgb);

// Argument: OpenCV's threads (0: its default pool).
void BM_OpenCVYuyvToRgb(benchmark::State& state)
{
    const int threads = cv::getNumThreads();
    if (state.range(0) > 0)
        cv::setNumThreads(static_cast<int>(state.range(0)));
    std::vector<std::uint8_t> yuyv = Frame();
    const cv::Mat source(kHeight, kWidth, CV_8UC2, yuyv.data());
    cv::Mat rgb(kHeight, kWidth, CV_8UC3);
    for (auto _ : state) {
        cv::cvtColor(source, rgb, cv::COLOR_YUV2RGB_YUYV);
        benchmark::DoNotOptimize(rgb.data);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
    cv::setNumThreads(threads);
}
BENCHMARK(BM_OpenCVYuyvToRgb)->Arg(0)->Arg(1);

}  // namespace
BENCHMARK_MAIN();
