// The Kinect SDK 2 extractor's colour conversion of a 1920 x 1080 YUY2
// frame into RGB (the tree's studio-range 4:2:2 primitive), beside OpenCV's
// cvtColor(COLOR_YUV2RGB_YUY2) on the same frame, on one thread and on
// OpenCV's pool. Before timing, the extractor's frame must agree with
// OpenCV's within one level, or the case is skipped with an error.
// Names: kinect2_yuy2_rgb/1920x1080/<extractor|opencv_1_thread|opencv_threads>.
#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cstdint>
#include <vector>

#include "catalogs/rgbd_kinectsdkv2/yuy2_rgb.h"

namespace kinect2_yuy2_bench {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

std::vector<std::uint8_t> Frame()
{
    std::vector<std::uint8_t> yuy2(static_cast<std::size_t>(kWidth) * kHeight * 2);
    for (std::size_t i = 0; i < yuy2.size(); ++i)
        yuy2[i] = static_cast<std::uint8_t>(i % 2 == 0 ? 16 + (i / 2) % 220 : 64 + (i * 7) % 128);
    return yuy2;
}

// Whether the extractor's frame is OpenCV's within one level.
bool AgreesWithOpenCv(const std::vector<std::uint8_t>& yuy2)
{
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(kWidth) * kHeight * 3);
    Qev::kinect2::Yuy2ToRgb(yuy2.data(), kWidth * 2, rgb.data(), kWidth * 3, kWidth, kHeight);
    const cv::Mat source(kHeight, kWidth, CV_8UC2, const_cast<std::uint8_t*>(yuy2.data()));
    cv::Mat theirs;
    cv::cvtColor(source, theirs, cv::COLOR_YUV2RGB_YUY2);
    return cv::norm(cv::Mat(kHeight, kWidth, CV_8UC3, rgb.data()), theirs, cv::NORM_INF) <= 1.0;
}

void BM_Extractor(benchmark::State& state)
{
    const std::vector<std::uint8_t> yuy2 = Frame();
    if (!AgreesWithOpenCv(yuy2)) {
        state.SkipWithError("the extractor's frame differs from OpenCV's by more than one level");
        return;
    }
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(kWidth) * kHeight * 3);
    for (auto _ : state) {
        Qev::kinect2::Yuy2ToRgb(yuy2.data(), kWidth * 2, rgb.data(), kWidth * 3, kWidth, kHeight);
        benchmark::DoNotOptimize(rgb.data());
        benchmark::ClobberMemory();
    }
}

void BM_OpenCV(benchmark::State& state)
{
    cv::setNumThreads(static_cast<int>(state.range(0)));
    std::vector<std::uint8_t> yuy2 = Frame();
    const cv::Mat source(kHeight, kWidth, CV_8UC2, yuy2.data());
    cv::Mat rgb(kHeight, kWidth, CV_8UC3);
    for (auto _ : state) {
        cv::cvtColor(source, rgb, cv::COLOR_YUV2RGB_YUY2);
        benchmark::DoNotOptimize(rgb.data);
        benchmark::ClobberMemory();
    }
}

BENCHMARK(BM_Extractor)->Name("kinect2_yuy2_rgb/1920x1080/extractor")->Unit(benchmark::kMicrosecond);
// OpenCV on one thread, as the extractor converts, and on its default pool.
BENCHMARK(BM_OpenCV)->Name("kinect2_yuy2_rgb/1920x1080/opencv_1_thread")->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenCV)->Name("kinect2_yuy2_rgb/1920x1080/opencv_threads")->Arg(-1)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace kinect2_yuy2_bench

BENCHMARK_MAIN();
