// The per-frame work of two image blocks of the base blocks module on 640 x 480
// frames (the Bayer block also on 1920 x 1080 frames, and on one thread and
// eight: the width, height and thread count as the benchmark's arguments),
// beside OpenCV doing the same job on the same frames (the Bayer block's bands
// on the primitives' worker pool, OpenCV on its own), the histograms on one
// thread:
//   bayer_bggr/demosaicing  the Bayer block's table-driven bilinear demosaicing
//   bayer_bggr/opencv       cv::cvtColor with the bilinear Bayer conversion
//   histogram_bgr/block     the histogram block's counting (three channels,
//                           256 unit bins) and conversion to double rows
//   histogram_bgr/opencv    cv::calcHist per channel
// Each case first checks its output (a flat mosaic gives a flat grey inside,
// a noise mosaic the same on any thread count; the histograms of both agree)
// and skips with an error otherwise.
#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>

#include <array>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "catalogs/base/krlibs/demosaicing.h"
#include "common/primitives/core.h"
#include "common/primitives/stats.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

cv::Mat RandomFrame(int type, int width = kWidth, int height = kHeight)
{
    cv::Mat frame(height, width, type);
    std::mt19937 random(11);
    for (int y = 0; y < frame.rows; ++y)
        for (std::size_t i = 0; i < frame.cols * frame.elemSize(); ++i)
            frame.ptr<std::uint8_t>(y)[i] = static_cast<std::uint8_t>(random());
    return frame;
}

bool FlatInside(const cv::Mat& bgr, int value)
{
    for (int y = 2; y < bgr.rows - 2; ++y)
        for (int x = 2 * 3; x < (bgr.cols - 2) * 3; ++x)
            if (bgr.ptr<std::uint8_t>(y)[x] != value)
                return false;
    return true;
}

// The thread count of a case, on both sides.
void SetThreads(const benchmark::State& state)
{
    const int threads = static_cast<int>(state.range(2));
    cv::setNumThreads(threads);
    prim::set_num_threads(threads);
}

// Both frame sizes on one thread and on eight, in real time.
void BayerCases(benchmark::internal::Benchmark* b)
{
    for (const auto& [width, height] : {std::pair{640, 480}, std::pair{1920, 1080}})
        for (const int threads : {1, 8})
            b->Args({width, height, threads});
    b->Unit(benchmark::kMicrosecond)->UseRealTime();
}

void BayerDemosaicing(benchmark::State& state)
{
    SetThreads(state);
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    cv::Mat mosaic(height, width, CV_8UC1, cv::Scalar(100));
    cv::Mat bgr(height, width, CV_8UC3);
    KRLibs::KRDemosaicingBilinearInterpolationBGGR demosaicing;
    demosaicing.SetSize(width, height);
    demosaicing.SetSourceStep(static_cast<int>(mosaic.step));
    demosaicing.SetDestinationStep(static_cast<int>(bgr.step));
    demosaicing.Prepare();
    demosaicing.SetBuffers(mosaic.data, bgr.data);
    demosaicing.Process();
    if (!FlatInside(bgr, 100))
        state.SkipWithError("a flat mosaic is not flat inside");
    // A noise mosaic: the bands on several threads give what one thread gives.
    mosaic = RandomFrame(CV_8UC1, width, height);
    cv::Mat single(height, width, CV_8UC3);
    demosaicing.SetBuffers(mosaic.data, single.data);
    prim::set_num_threads(1);
    demosaicing.Process();
    SetThreads(state);
    demosaicing.SetBuffers(mosaic.data, bgr.data);
    demosaicing.Process();
    if (cv::norm(single, bgr, cv::NORM_INF) != 0)
        state.SkipWithError("the bands differ from one thread's result");
    for (auto _ : state) {
        demosaicing.Process();
        benchmark::DoNotOptimize(bgr.data);
    }
}
BENCHMARK(BayerDemosaicing)
    ->Name("bayer_bggr/demosaicing")
    ->Apply(BayerCases);

void BayerOpenCV(benchmark::State& state)
{
    SetThreads(state);
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    cv::Mat mosaic(height, width, CV_8UC1, cv::Scalar(100));
    cv::Mat bgr;
    cv::cvtColor(mosaic, bgr, cv::COLOR_BayerRG2BGR);
    if (!FlatInside(bgr, 100))
        state.SkipWithError("a flat mosaic is not flat inside");
    mosaic = RandomFrame(CV_8UC1, width, height);
    for (auto _ : state) {
        cv::cvtColor(mosaic, bgr, cv::COLOR_BayerRG2BGR);
        benchmark::DoNotOptimize(bgr.data);
    }
}
BENCHMARK(BayerOpenCV)
    ->Name("bayer_bggr/opencv")
    ->Apply(BayerCases);

// The block's histogram of a BGR frame: counts, then double rows.
void BlockHistogram(const cv::Mat& frame, std::array<std::array<std::int32_t, 256>, 3>& counts,
                    std::array<std::array<double, 256>, 3>& rows)
{
    std::int32_t* bins[3] = {counts[0].data(), counts[1].data(), counts[2].data()};
    constexpr int kLevels[3] = {257, 257, 257};
    constexpr int kLower[3] = {0, 0, 0};
    constexpr int kUpper[3] = {256, 256, 256};
    prim::histogram_even<prim::C3>({frame.data, static_cast<int>(frame.step)}, {frame.cols, frame.rows}, bins,
                                   kLevels, kLower, kUpper);
    for (int c = 0; c < 3; ++c)
        for (int k = 0; k < 256; ++k)
            rows[c][k] = counts[c][k];
}

void OpenCVHistogram(const cv::Mat& frame, std::array<cv::Mat, 3>& hist)
{
    const int size = 256;
    const float range[] = {0, 256};
    const float* ranges[] = {range};
    for (int c = 0; c < 3; ++c)
        cv::calcHist(&frame, 1, &c, cv::Mat(), hist[c], 1, &size, ranges, true, false);
}

void HistogramBlock(benchmark::State& state)
{
    prim::set_num_threads(1);
    const cv::Mat frame = RandomFrame(CV_8UC3);
    std::array<std::array<std::int32_t, 256>, 3> counts{};
    std::array<std::array<double, 256>, 3> rows{};
    std::array<cv::Mat, 3> hist;
    BlockHistogram(frame, counts, rows);
    OpenCVHistogram(frame, hist);
    for (int c = 0; c < 3; ++c)
        for (int k = 0; k < 256; ++k)
            if (rows[c][k] != hist[c].at<float>(k))
                state.SkipWithError("the histograms differ");
    for (auto _ : state) {
        BlockHistogram(frame, counts, rows);
        benchmark::DoNotOptimize(rows.data());
    }
}
BENCHMARK(HistogramBlock)->Name("histogram_bgr/block")->Unit(benchmark::kMicrosecond);

void HistogramOpenCV(benchmark::State& state)
{
    cv::setNumThreads(1);
    const cv::Mat frame = RandomFrame(CV_8UC3);
    std::array<cv::Mat, 3> hist;
    for (auto _ : state) {
        OpenCVHistogram(frame, hist);
        benchmark::DoNotOptimize(hist[0].data);
    }
}
BENCHMARK(HistogramOpenCV)->Name("histogram_bgr/opencv")->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
