// The measurement blocks made by the kernel library and driven through their
// Execute (what a patch pays per frame) beside OpenCV's calls that give the
// same figures on the same frames, at 640 x 480 and 1920 x 1080:
//   - statistics: Image Statistics with every measure on, over a random 8-bit
//     one-channel frame, beside minMaxLoc + meanStdDev + sum;
//   - barycentre: Image Barycentre of the same frame beside moments
//     (m00, m10, m01);
//   - moments: Image Moments giving the seven Hu invariants of a silhouette
//     mask beside moments + HuMoments;
//   - bounding: Image Bounding Rectangle of the silhouette beside
//     boundingRect of findNonZero.
// The blocks run on one thread; OpenCV on one (threads:1) or on all of its
// threads (threads:0). Names: measures/<what>/<size>/<block|opencv>/threads:N.
//
// Before timing, each block's figures are compared with OpenCV's; a case that
// differs is skipped with an error.
#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "bench/imaging/blob_input.h"
#include "bench/imaging/frame_benches.h"
#include "qev/IImage.h"
#include "qev/IImageInitInfo.h"
#include "qev/IMatrix.h"
#include "qev/IPoint2D.h"
#include "qev/IPoint2DDouble.h"
#include "qev/IRoi2D.h"
#include "qev/IScalarDatatypes.h"
#include "sdk/testing/catalog_kernel.h"

namespace measures_bench {

using namespace Qev;
using namespace Qev::testing;

struct FrameSize {
    int width, height;
};
constexpr FrameSize kFrameSizes[] = {{640, 480}, {1920, 1080}};

void UseThreads(int threads) { cv::setNumThreads(threads == 1 ? 1 : -1); }

// A random 8-bit frame on the block's image input; the frame's matrix over
// the image's buffer.
cv::Mat FeedFrame(DrivenBlock& block, const char* inputID, FrameSize size)
{
    IDatatype* input = block.Feed(inputID, "image", "base");
    Held<IDatatypeInitInfo> info(Services().CreateDatatypeInitInfo("base", "image"));
    auto& format = dynamic_cast<IImageInitInfo&>(*info.get());
    format.SetColorModel(COLOR_MODEL_BW);
    format.SetPixelModel(PIXEL_MODEL_8U);
    format.SetWidth(size.width);
    format.SetHeight(size.height);
    input->Init(info.get());
    auto& image = dynamic_cast<IImage&>(*input);
    cv::Mat frame(size.height, size.width, CV_8UC1, image.GetRoiData(), std::size_t(image.GetStep()));
    cv::RNG(7).fill(frame, cv::RNG::UNIFORM, 0, 256);
    return frame;
}

// An ellipse and a rectangle, white on black, filling the middle of the frame.
cv::Mat Silhouette(FrameSize size)
{
    cv::Mat mask = cv::Mat::zeros(size.height, size.width, CV_8UC1);
    const cv::Point centre(size.width / 2, size.height / 2);
    cv::ellipse(mask, centre, cv::Size(size.width / 4, size.height / 3), 20, 0, 360, cv::Scalar(255), cv::FILLED);
    cv::rectangle(mask, cv::Rect(size.width / 8, size.height / 8, size.width / 6, size.height / 5), cv::Scalar(255),
                  cv::FILLED);
    return mask;
}

bool Near(double a, double b) { return std::abs(a - b) <= 1e-9 * std::max(1.0, std::abs(b)); }

double Double(DrivenBlock& block, const char* id) { return dynamic_cast<IDouble&>(*block.Output(id)).GetValue(); }

// ---- Statistics ------------------------------------------------------------------------

struct StatisticsFigures {
    double low, high, mean, deviation, sum;
    cv::Point lowAt, highAt;
};
StatisticsFigures OpenCvStatistics(const cv::Mat& frame)
{
    StatisticsFigures f;
    cv::minMaxLoc(frame, &f.low, &f.high, &f.lowAt, &f.highAt);
    cv::Scalar mean, deviation;
    cv::meanStdDev(frame, mean, deviation);
    f.mean = mean[0];
    f.deviation = deviation[0];
    f.sum = cv::sum(frame)[0];
    return f;
}
// The image datatype gives 8-bit samples as fractions of 255.
constexpr double kByte = 255.0;

void StatisticsBlock(benchmark::State& state, FrameSize size)
{
    DrivenBlock block("image_statistics");
    const cv::Mat frame = FeedFrame(block, "input_video_stream", size);
    if (!block.Start() || !block.Execute()) {
        state.SkipWithError("the block did not run");
        return;
    }
    const StatisticsFigures f = OpenCvStatistics(frame);
    auto& lowAt = dynamic_cast<IPoint2DInt&>(*block.Output("output_minidx"));
    auto& highAt = dynamic_cast<IPoint2DInt&>(*block.Output("output_maxidx"));
    if (!Near(Double(block, "output_min"), f.low / kByte) || !Near(Double(block, "output_max"), f.high / kByte) ||
        !Near(Double(block, "output_mean"), f.mean / kByte) ||
        !Near(Double(block, "output_stddev"), f.deviation / kByte) || !Near(Double(block, "output_sum"), f.sum / kByte) || lowAt.GetX() != f.lowAt.x || lowAt.GetY() != f.lowAt.y ||
        highAt.GetX() != f.highAt.x || highAt.GetY() != f.highAt.y) {
        state.SkipWithError("the block's statistics differ from OpenCV's");
        return;
    }
    for (auto _ : state)
        block.Execute();
    block.Finish();
    state.SetItemsProcessed(state.iterations() * size.width * size.height);
}

void StatisticsOpenCv(benchmark::State& state, FrameSize size)
{
    UseThreads(int(state.range(0)));
    DrivenBlock holder("image_statistics");
    const cv::Mat frame = FeedFrame(holder, "input_video_stream", size);
    for (auto _ : state) {
        StatisticsFigures f = OpenCvStatistics(frame);
        benchmark::DoNotOptimize(f);
    }
    UseThreads(1);
    state.SetItemsProcessed(state.iterations() * size.width * size.height);
}

// ---- Barycentre ------------------------------------------------------------------------------

void BarycentreBlock(benchmark::State& state, FrameSize size)
{
    DrivenBlock block("image_baricenter");
    const cv::Mat frame = FeedFrame(block, "Input_0", size);
    if (!block.Start() || !block.Execute()) {
        state.SkipWithError("the block did not run");
        return;
    }
    const cv::Moments m = cv::moments(frame, false);
    auto& centre = dynamic_cast<IPoint2DDouble&>(*block.Output("baricenter_dbl"));
    if (!Near(centre.GetX(), m.m10 / m.m00 / size.width) || !Near(centre.GetY(), m.m01 / m.m00 / size.height) ||
        !Near(Double(block, "area"), m.m00 / (255.0 * size.width * size.height))) {
        state.SkipWithError("the block's barycentre differs from OpenCV's");
        return;
    }
    for (auto _ : state)
        block.Execute();
    block.Finish();
    state.SetItemsProcessed(state.iterations() * size.width * size.height);
}

void BarycentreOpenCv(benchmark::State& state, FrameSize size)
{
    UseThreads(int(state.range(0)));
    DrivenBlock holder("image_baricenter");
    const cv::Mat frame = FeedFrame(holder, "Input_0", size);
    for (auto _ : state) {
        const cv::Moments m = cv::moments(frame, false);
        double centre[3] = {m.m10 / m.m00, m.m01 / m.m00, m.m00};
        benchmark::DoNotOptimize(centre);
    }
    UseThreads(1);
    state.SetItemsProcessed(state.iterations() * size.width * size.height);
}

// ---- Moments (Hu) ---------------------------------------------------------------------------

void MomentsBlock(benchmark::State& state, FrameSize size)
{
    DrivenBlock block("image_moments");
    block.SetInt("par_type", 4);
    const cv::Mat mask = Silhouette(size);
    IBlob2D& blob = Qev::bench::FeedMaskBlob(block, "input_blob", mask);
    if (!block.Start() || !block.Execute()) {
        state.SkipWithError("the block did not run");
        return;
    }
    double hu[7];
    cv::HuMoments(cv::moments(mask, false), hu);
    auto& matrix = dynamic_cast<IMatrix<double>&>(*block.Output("output_moment"));
    for (int i = 0; i < 7; ++i)
        if (std::abs(matrix.GetValue(0, i) - hu[i]) > 1e-8 * std::max(1e-12, std::abs(hu[i]))) {
            state.SkipWithError("the block's invariants differ from OpenCV's");
            return;
        }
    for (auto _ : state) {
        Renew(&blob);
        block.Execute();
    }
    block.Finish();
    state.SetItemsProcessed(state.iterations() * size.width * size.height);
}

void MomentsOpenCv(benchmark::State& state, FrameSize size)
{
    UseThreads(int(state.range(0)));
    const cv::Mat mask = Silhouette(size);
    for (auto _ : state) {
        double hu[7];
        cv::HuMoments(cv::moments(mask, false), hu);
        benchmark::DoNotOptimize(hu);
    }
    UseThreads(1);
    state.SetItemsProcessed(state.iterations() * size.width * size.height);
}

// ---- Bounding rectangle -----------------------------------------------------------------------

void BoundingBlock(benchmark::State& state, FrameSize size)
{
    DrivenBlock block("image_boundingrect");
    block.SetInt("geometry-type", 1);
    const cv::Mat frame = FeedFrame(block, "image", size);
    Silhouette(size).copyTo(frame);
    if (!block.Start() || !block.Execute()) {
        state.SkipWithError("the block did not run");
        return;
    }
    std::vector<cv::Point> points;
    cv::findNonZero(frame, points);
    const cv::Rect r = cv::boundingRect(points);
    const std::int32_t* got = dynamic_cast<IRoi2DInt&>(*block.Output("bounding-rect-int")).GetValue();
    if (got[0] != r.x || got[1] != r.y || got[2] != r.width - 1 || got[3] != r.height - 1) {
        state.SkipWithError("the block's rectangle differs from OpenCV's");
        return;
    }
    for (auto _ : state)
        block.Execute();
    block.Finish();
    state.SetItemsProcessed(state.iterations() * size.width * size.height);
}

void BoundingOpenCv(benchmark::State& state, FrameSize size)
{
    UseThreads(int(state.range(0)));
    const cv::Mat mask = Silhouette(size);
    std::vector<cv::Point> points;
    for (auto _ : state) {
        cv::findNonZero(mask, points);
        cv::Rect r = cv::boundingRect(points);
        benchmark::DoNotOptimize(r);
    }
    UseThreads(1);
    state.SetItemsProcessed(state.iterations() * size.width * size.height);
}

const bool kRegistered = [] {
    using Bench = void (*)(benchmark::State&, FrameSize);
    const struct {
        const char* what;
        Bench block, opencv;
    } measures[] = {{"statistics", StatisticsBlock, StatisticsOpenCv},
                    {"barycentre", BarycentreBlock, BarycentreOpenCv},
                    {"moments_hu", MomentsBlock, MomentsOpenCv},
                    {"bounding", BoundingBlock, BoundingOpenCv}};
    for (const auto& measure : measures)
        for (const FrameSize& size : kFrameSizes) {
            const std::string name = std::string("measures/") + measure.what + "/" + std::to_string(size.width) +
                                     "x" + std::to_string(size.height);
            bench::RegisterBlockBesideOpenCv(name, measure.block, measure.opencv, size);
        }
    return true;
}();

}  // namespace measures_bench
