// The histogram blocks of the imaging module, made by the kernel library and
// driven through their Execute (what a patch pays per frame), beside OpenCV's
// calls that give the same figures on the same random frames, at 640 x 480
// and 1920 x 1080, BGR of 8 bits and of floats:
//   - even: Image Histogram with 256 even bins (8 bits over [0, 256), floats
//     over [0, 1)) beside calcHist of each channel with uniform bins;
//   - ranges: Image Histogram with 16 bins of growing widths beside calcHist
//     of each channel with the same non-uniform ranges;
//   - backproject: Histogram Probability Distribution with 16 such bins
//     beside calcBackProject of each channel's row (8 bits: the truncated
//     bytes the block maps to).
// Names: histogram/<what>/<size>/<format>/<block|opencv>/threads:N; OpenCV
// runs on one (threads:1) or on all of its threads (threads:0). The module's
// primitives run on one thread (the kernel's modules keep the primitives'
// default).
//
// Before timing, the block's figures are compared with OpenCV's; a case that
// differs is skipped with an error.
#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "bench/imaging/frame_benches.h"
#include "qev/IImage.h"
#include "qev/IImageInitInfo.h"
#include "qev/IMatrix.h"
#include "sdk/testing/catalog_kernel.h"

namespace histogram_bench {

using namespace Qev;
using namespace Qev::testing;

struct FrameSize {
    int width, height;
};
constexpr FrameSize kFrameSizes[] = {{640, 480}, {1920, 1080}};
constexpr int kChannels = 3;
constexpr int kRangeBins = 16;

void UseThreads(int threads) { cv::setNumThreads(threads == 1 ? 1 : -1); }

IMatrix<double>& Cells(IDatatype* matrix) { return dynamic_cast<IMatrix<double>&>(*matrix); }

// A random BGR frame (8 bits in 0 .. 255, floats in 0 .. 1) on the block's
// image input; the frame's matrix over the image's buffer.
cv::Mat FeedFrame(DrivenBlock& block, const char* inputID, FrameSize size, bool real)
{
    IDatatype* input = block.Feed(inputID, "image", "base");
    Held<IDatatypeInitInfo> info(Services().CreateDatatypeInitInfo("base", "image"));
    auto& format = dynamic_cast<IImageInitInfo&>(*info.get());
    format.SetColorModel(COLOR_MODEL_BGR);
    format.SetPixelModel(real ? PIXEL_MODEL_32F : PIXEL_MODEL_8U);
    format.SetWidth(size.width);
    format.SetHeight(size.height);
    input->Init(info.get());
    auto& image = dynamic_cast<IImage&>(*input);
    cv::Mat frame(size.height, size.width, real ? CV_32FC3 : CV_8UC3, image.GetRoiData(),
                  std::size_t(image.GetStep()));
    if (real)
        cv::RNG(7).fill(frame, cv::RNG::UNIFORM, 0.0, 1.0);
    else
        cv::RNG(7).fill(frame, cv::RNG::UNIFORM, 0, 256);
    return frame;
}

// 16 bins of growing widths over most of the range (8-bit levels integers).
std::vector<float> RangeLevels(bool real)
{
    std::vector<float> levels;
    for (int k = 0; k <= kRangeBins; ++k)
        levels.push_back(real ? 0.05f + 0.9f * float(k * k) / 256.0f : float(2 + k + k * k * 15 / 16));
    return levels;
}

// ---- Image Histogram ------------------------------------------------------------------------

struct HistogramCase {
    bool real;
    bool even;  // 256 even bins, else the 16 ranges
};

std::vector<cv::Mat> OpenCvHistograms(const cv::Mat& frame, const HistogramCase& c, const std::vector<float>& levels)
{
    std::vector<cv::Mat> histograms(kChannels);
    const int bins = c.even ? 256 : kRangeBins;
    const float evenRange[] = {0.0f, c.real ? 1.0f : 256.0f};
    const float* ranges[] = {c.even ? evenRange : levels.data()};
    for (int channel = 0; channel < kChannels; ++channel)
        cv::calcHist(&frame, 1, &channel, cv::Mat(), histograms[std::size_t(channel)], 1, &bins, ranges, c.even,
                     false);
    return histograms;
}

void HistogramBlock(benchmark::State& state, FrameSize size, HistogramCase c)
{
    DrivenBlock block("image_histogram");
    const std::vector<float> levels = RangeLevels(c.real);
    block.SetBool("normalized", false);
    if (c.even) {
        block.SetDouble("upper_level", c.real ? 1.0 : 256.0);
    } else {
        block.SetInt("num_bins", kRangeBins);
        block.SetValue("levels", "double-matrix", MatrixInitInfo("double-matrix", 1, kRangeBins + 1).get(),
                       [&](IDatatype* value) {
                           for (int k = 0; k <= kRangeBins; ++k)
                               Cells(value).SetValue(0, k, levels[std::size_t(k)]);
                       });
    }
    const cv::Mat frame = FeedFrame(block, "input", size, c.real);
    if (!block.Start() || !block.Execute()) {
        state.SkipWithError("the block did not run");
        return;
    }
    const std::vector<cv::Mat> expected = OpenCvHistograms(frame, c, levels);
    IMatrix<double>& counts = Cells(block.Output("output_hist"));
    for (int channel = 0; channel < kChannels; ++channel)
        for (int k = 0; k < counts.GetCols(); ++k)
            if (counts.GetValue(channel, k) != double(expected[std::size_t(channel)].at<float>(k))) {
                state.SkipWithError("the block's counts differ from OpenCV's");
                return;
            }
    for (auto _ : state)
        block.Execute();
    block.Finish();
    state.SetItemsProcessed(state.iterations() * size.width * size.height);
}

void HistogramOpenCv(benchmark::State& state, FrameSize size, HistogramCase c)
{
    UseThreads(int(state.range(0)));
    DrivenBlock holder("image_histogram");
    const cv::Mat frame = FeedFrame(holder, "input", size, c.real);
    const std::vector<float> levels = RangeLevels(c.real);
    for (auto _ : state) {
        std::vector<cv::Mat> histograms = OpenCvHistograms(frame, c, levels);
        benchmark::DoNotOptimize(histograms.data());
    }
    UseThreads(1);
    state.SetItemsProcessed(state.iterations() * size.width * size.height);
}

// ---- Histogram Probability Distribution ----------------------------------------------------------

// Row c, bin k: a probability that differs by channel and bin.
double Probability(int c, int k) { return std::fmod(0.173 * (k + 1) + 0.31 * c, 1.0); }

void OpenCvBackProjection(const cv::Mat& frame, bool real, const std::vector<float>& levels, std::vector<cv::Mat>& out)
{
    const float* ranges[] = {levels.data()};
    for (int c = 0; c < kChannels; ++c) {
        // A column: OpenCV's one-dimensional histogram.
        cv::Mat row(kRangeBins, 1, CV_32F);
        for (int k = 0; k < kRangeBins; ++k)
            row.at<float>(k, 0) = real ? float(Probability(c, k)) : float(std::trunc(255 * Probability(c, k)));
        cv::calcBackProject(&frame, 1, &c, row, out[std::size_t(c)], ranges, 1.0, false);
    }
}

void BackProjectBlock(benchmark::State& state, FrameSize size, HistogramCase c)
{
    DrivenBlock block("image_probability_distribution");
    const cv::Mat frame = FeedFrame(block, "input_image", size, c.real);
    std::vector<float> levels = RangeLevels(c.real);
    if (c.real) {
        // Every sample inside the levels, where the two agree.
        levels.front() = 0.0f;
        levels.back() = 1.0f;
    } else {
        levels.front() = 0.0f;
        levels.back() = 256.0f;
    }
    IDatatype* histogram = block.FeedMatrix("input_hist", "double-matrix", kChannels, kRangeBins);
    for (int ch = 0; ch < kChannels; ++ch)
        for (int k = 0; k < kRangeBins; ++k)
            Cells(histogram).SetValue(ch, k, Probability(ch, k));
    IDatatype* levelsInput = block.FeedMatrix("input_hist_levels", "double-matrix", 1, kRangeBins + 1);
    for (int k = 0; k <= kRangeBins; ++k)
        Cells(levelsInput).SetValue(0, k, levels[std::size_t(k)]);
    if (!block.Start() || !block.Execute()) {
        state.SkipWithError("the block did not run");
        return;
    }
    std::vector<cv::Mat> expected(kChannels);
    OpenCvBackProjection(frame, c.real, levels, expected);
    auto& output = dynamic_cast<IImage&>(*block.Output("output_image"));
    const cv::Mat got(size.height, size.width, c.real ? CV_32FC3 : CV_8UC3, output.GetRoiData(),
                      std::size_t(output.GetStep()));
    for (int ch = 0; ch < kChannels; ++ch) {
        cv::Mat channel;
        cv::extractChannel(got, channel, ch);
        if (cv::norm(channel, expected[std::size_t(ch)], cv::NORM_INF) != 0.0) {
            state.SkipWithError("the block's back-projection differs from OpenCV's");
            return;
        }
    }
    for (auto _ : state)
        block.Execute();
    block.Finish();
    state.SetItemsProcessed(state.iterations() * size.width * size.height);
}

void BackProjectOpenCv(benchmark::State& state, FrameSize size, HistogramCase c)
{
    UseThreads(int(state.range(0)));
    DrivenBlock holder("image_probability_distribution");
    const cv::Mat frame = FeedFrame(holder, "input_image", size, c.real);
    std::vector<float> levels = RangeLevels(c.real);
    levels.front() = 0.0f;
    levels.back() = c.real ? 1.0f : 256.0f;
    std::vector<cv::Mat> out(kChannels);
    for (auto _ : state) {
        OpenCvBackProjection(frame, c.real, levels, out);
        benchmark::DoNotOptimize(out.data());
    }
    UseThreads(1);
    state.SetItemsProcessed(state.iterations() * size.width * size.height);
}

const bool kRegistered = [] {
    using Bench = void (*)(benchmark::State&, FrameSize, HistogramCase);
    const struct {
        const char* what;
        bool even;
        Bench block, opencv;
    } kinds[] = {{"even", true, HistogramBlock, HistogramOpenCv},
                 {"ranges", false, HistogramBlock, HistogramOpenCv},
                 {"backproject", false, BackProjectBlock, BackProjectOpenCv}};
    for (const auto& kind : kinds)
        for (const FrameSize& size : kFrameSizes)
            for (bool real : {false, true}) {
                const HistogramCase c{real, kind.even};
                const std::string name = std::string("histogram/") + kind.what + "/" + std::to_string(size.width) +
                                         "x" + std::to_string(size.height) + (real ? "/bgr32f" : "/bgr8u");
                bench::RegisterBlockBesideOpenCv(name, kind.block, kind.opencv, size, c);
            }
    return true;
}();

}  // namespace histogram_bench
