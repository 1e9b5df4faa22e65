// The screen capture's conversion of the server's pixels into the block's
// BGRA rows, for a full-HD capture: the 32-bit BGRX path (alpha set), the
// generic mask path (a 16-bit 5-6-5 server), beside memcpy of the same rows
// and OpenCV's mixChannels that sets the alpha plane from a constant.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include <opencv2/core.hpp>

#include "catalogs/system_directx/capture/x_screen.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr std::size_t kStride = 4 * kWidth;

std::vector<std::uint8_t> Pattern(std::size_t bytes)
{
    std::vector<std::uint8_t> data(bytes);
    for (std::size_t i = 0; i < bytes; ++i)
        data[i] = static_cast<std::uint8_t>(i * 7 + 3);
    return data;
}

void Bgrx(benchmark::State& state)
{
    const std::vector<std::uint8_t> source = Pattern(kStride * kHeight);
    std::vector<std::uint8_t> rows(kStride * kHeight);
    for (auto _ : state) {
        Qev::directx::ConvertToBgra({}, source.data(), kStride, kWidth, kHeight, rows.data(), kStride);
        benchmark::DoNotOptimize(rows.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(rows.size()));
}
BENCHMARK(Bgrx)->Unit(benchmark::kMicrosecond);

void Rgb565(benchmark::State& state)
{
    const std::vector<std::uint8_t> source = Pattern(2 * kWidth * kHeight);
    std::vector<std::uint8_t> rows(kStride * kHeight);
    for (auto _ : state) {
        Qev::directx::ConvertToBgra({16, 0xF800, 0x07E0, 0x001F, false}, source.data(), 2 * kWidth, kWidth, kHeight,
                                    rows.data(), kStride);
        benchmark::DoNotOptimize(rows.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(rows.size()));
}
BENCHMARK(Rgb565)->Unit(benchmark::kMicrosecond);

void Memcpy(benchmark::State& state)
{
    const std::vector<std::uint8_t> source = Pattern(kStride * kHeight);
    std::vector<std::uint8_t> rows(kStride * kHeight);
    for (auto _ : state) {
        std::memcpy(rows.data(), source.data(), rows.size());
        benchmark::DoNotOptimize(rows.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(rows.size()));
}
BENCHMARK(Memcpy)->Unit(benchmark::kMicrosecond);

void OpenCvMixChannels(benchmark::State& state)
{
    std::vector<std::uint8_t> sourceBytes = Pattern(kStride * kHeight);
    const cv::Mat source(kHeight, kWidth, CV_8UC4, sourceBytes.data());
    const cv::Mat alpha(kHeight, kWidth, CV_8UC1, cv::Scalar(255));
    cv::Mat rows(kHeight, kWidth, CV_8UC4);
    const int pairs[] = {0, 0, 1, 1, 2, 2, 4, 3};
    for (auto _ : state) {
        const cv::Mat inputs[] = {source, alpha};
        cv::mixChannels(inputs, 2, &rows, 1, pairs, 4);
        benchmark::DoNotOptimize(rows.data);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kStride * kHeight));
}
BENCHMARK(OpenCvMixChannels)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
