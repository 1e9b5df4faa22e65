// A 640 x 480 YUYV frame converted to BGR24 (and to I420) as the capture
// device converts a node's format that no candidate matched, beside OpenCV's
// conversion of the same frame to BGR24 and a plain copy of its bytes.
#include <benchmark/benchmark.h>
#include <linux/videodev2.h>

#include <cstring>
#include <vector>

#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>

#include "catalogs/system_directx/video/frame_converter.h"
#include "catalogs/system_directx/video/frame_layout.h"

namespace {

constexpr std::uint32_t kWidth = 640, kHeight = 480;

std::vector<std::uint8_t> Frame()
{
    std::vector<std::uint8_t> frame(kWidth * kHeight * 2);
    for (std::size_t i = 0; i < frame.size(); ++i)
        frame[i] = static_cast<std::uint8_t>(i * 7 + i / 1280);
    return frame;
}

void Convert(benchmark::State& state, std::uint32_t fourcc)
{
    const std::vector<std::uint8_t> frame = Frame();
    const Qev::v4l2::FrameLayout layout = Qev::v4l2::LayoutOf(V4L2_PIX_FMT_YUYV, kWidth, kHeight);
    Qev::v4l2::FrameConverter converter;
    if (!converter.Prepare(nullptr, -1, {V4L2_PIX_FMT_YUYV, kWidth, kHeight, layout.bytesPerLine, layout.imageBytes},
                           fourcc, kWidth, kHeight)) {
        state.SkipWithError("no converter");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(converter.Convert(frame.data(), static_cast<std::uint32_t>(frame.size())));
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

void YuyvToBgrConverter(benchmark::State& state) { Convert(state, V4L2_PIX_FMT_BGR24); }
BENCHMARK(YuyvToBgrConverter);

void YuyvToBgrOpenCV(benchmark::State& state)
{
    std::vector<std::uint8_t> frame = Frame();
    cv::Mat yuyv(kHeight, kWidth, CV_8UC2, frame.data());
    cv::Mat bgr(kHeight, kWidth, CV_8UC3);
    cv::setNumThreads(1);  // one thread, as the device's manager thread converts
    for (auto _ : state) {
        cv::cvtColor(yuyv, bgr, cv::COLOR_YUV2BGR_YUYV);
        benchmark::DoNotOptimize(bgr.data);
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(YuyvToBgrOpenCV);

void YuyvToI420Converter(benchmark::State& state) { Convert(state, V4L2_PIX_FMT_YUV420); }
BENCHMARK(YuyvToI420Converter);

void FrameMemcpy(benchmark::State& state)
{
    const std::vector<std::uint8_t> frame = Frame();
    std::vector<std::uint8_t> copy(frame.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), frame.data(), frame.size());
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(FrameMemcpy);

}  // namespace

BENCHMARK_MAIN();
