// Centroids Calc made by the kernel library and driven through its Execute
// (Full Body, every point on, integer output: what a patch pays per frame)
// on a stick-figure silhouette whose mask covers a 640 x 480 or a 1920 x 1080
// frame, beside OpenCV's moments (8-bit, pixel values as weights) over the
// same sub-rectangles of the same hierarchy, on one thread
// (cv::setNumThreads(1)); the block runs on one thread.
// Names: centroids/<size>/<block|opencv>.
//
// Before timing, the block's fourteen points are compared with those that
// OpenCV's moments give; a case that differs is skipped with an error.
#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "bench/imaging/blob_input.h"
#include "qev/ILabelledSet.h"
#include "qev/IPoint2D.h"
#include "sdk/testing/catalog_kernel.h"

namespace body_bench {

using namespace Qev;
using namespace Qev::testing;

struct FrameSize {
    int width, height;
};
constexpr FrameSize kFrameSizes[] = {{640, 480}, {1920, 1080}};

// Head, trunk, the arms held out, the legs, scaled from a figure of 61 x 100
// to the frame's height and centred.
cv::Mat Silhouette(FrameSize size)
{
    cv::Mat mask = cv::Mat::zeros(size.height, size.width, CV_8UC1);
    const double s = size.height / 100.0;
    const int left = (size.width - int(61 * s)) / 2;
    const int parts[][4] = {{25, 0, 11, 12}, {20, 12, 21, 48}, {0, 15, 20, 6},
                            {41, 15, 20, 6}, {20, 60, 8, 40},  {33, 60, 8, 40}};
    for (const auto& p : parts)
        mask(cv::Rect(left + int(p[0] * s), int(p[1] * s), int(p[2] * s), int(p[3] * s))).setTo(255);
    return mask;
}

using Points = std::map<std::string, std::pair<int, int>>;

// The hierarchy of the block with OpenCV's moments for each rectangle.
Points OpenCvPoints(const cv::Mat& mask)
{
    Points points;
    const int W = mask.cols, H = mask.rows;
    auto centroid = [&](const char* label, int x, int y, int w, int h) -> const std::pair<int, int>* {
        if (w <= 0 || h <= 0)
            return nullptr;
        const cv::Moments m = cv::moments(mask(cv::Rect(x, y, w, h)), false);
        if (m.m00 == 0.0)
            return nullptr;
        return &(points[label] = {int(m.m10 / m.m00) + x, int(m.m01 / m.m00) + y});
    };
    const auto* cog = centroid("cog", 0, 0, W, H);
    if (!cog)
        return points;
    const int cx = cog->first, cy = cog->second;
    const auto* ls = centroid("left_shoulder", 0, 0, cx, cy);
    const auto* rs = centroid("right_shoulder", cx, 0, W - cx, cy);
    if (ls && rs)
        centroid("head", ls->first, 0, rs->first - ls->first, (ls->second + rs->second) / 2);
    if (ls)
        if (const auto* le = centroid("left_elbow", 0, 0, ls->first, cy))
            if (const auto* lf = centroid("left_forearm", 0, 0, le->first, cy))
                centroid("left_hand", 0, 0, lf->first, cy);
    if (rs)
        if (const auto* re = centroid("right_elbow", rs->first, 0, W - rs->first, cy))
            if (const auto* rf = centroid("right_forearm", re->first, 0, W - re->first, cy))
                centroid("right_hand", rf->first, 0, W - rf->first, cy);
    if (const auto* lk = centroid("left_knee", 0, cy, cx, H - cy))
        centroid("left_foot", 0, lk->second, cx, H - lk->second);
    if (const auto* rk = centroid("right_knee", cx, cy, W - cx, H - cy))
        centroid("right_foot", cx, rk->second, W - cx, H - rk->second);
    return points;
}

void BlockBench(benchmark::State& state, FrameSize size)
{
    cv::setNumThreads(1);
    const cv::Mat mask = Silhouette(size);
    const Points expected = OpenCvPoints(mask);
    DrivenBlock block("centroids_calc");
    block.SetInt("output_type", 1);
    Qev::bench::FeedMaskBlob(block, "input_blob", mask);
    if (!block.Start() || !block.Execute()) {
        state.SkipWithError("the block did not run");
        return;
    }
    Points found;
    auto& set = dynamic_cast<ILabelledSet&>(*block.Output("output_list"));
    Held<ILabelledSet::iterator_type> at(set.Begin());
    Held<ILabelledSet::iterator_type> end(set.End());
    for (; !at->IsEqual(end.get()); at->Next()) {
        auto& point = dynamic_cast<IPoint2DInt&>(*at->Get());
        found[at->GetLabel()] = {point.GetX(), point.GetY()};
    }
    if (found != expected || found.size() != 14) {
        state.SkipWithError("the block's points differ from OpenCV's");
        return;
    }
    for (auto _ : state)
        block.Execute();
    block.Finish();
    state.SetItemsProcessed(state.iterations() * size.width * size.height);
}

void OpenCvBench(benchmark::State& state, FrameSize size)
{
    cv::setNumThreads(1);
    const cv::Mat mask = Silhouette(size);
    for (auto _ : state) {
        Points points = OpenCvPoints(mask);
        benchmark::DoNotOptimize(points);
    }
    state.SetItemsProcessed(state.iterations() * size.width * size.height);
}

const bool kRegistered = [] {
    for (const FrameSize& size : kFrameSizes) {
        const std::string name = "centroids/" + std::to_string(size.width) + "x" + std::to_string(size.height);
        benchmark::RegisterBenchmark((name + "/block").c_str(), BlockBench, size)
            ->Unit(benchmark::kMicrosecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark((name + "/opencv").c_str(), OpenCvBench, size)
            ->Unit(benchmark::kMicrosecond)
            ->UseRealTime();
    }
    return true;
}();

}  // namespace body_bench
