// Contour extraction made by the kernel library and driven through its
// Execute (the outer contour as integer frame pixels, the end points of its
// runs: what a patch pays per frame) on a 320 x 240 silhouette, beside
// OpenCV's cv::findContours called directly on a copy of the same mask
// (external boundaries, the same approximation), on one thread. The block's
// cost beyond OpenCV's is the copy of the points into the contour datatype.
// Names: contour_extraction/320x240/<block|opencv>.
//
// Before timing, the block's outer contour is compared with OpenCV's
// longest one as point sets; a difference skips the case with an error.
#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "catalogs/gesture/datatypes/contour_datatype_interfaces.h"
#include "catalogs/gesture/testing/blob_masks.h"
#include "sdk/testing/catalog_kernel.h"

namespace contour_extraction_bench {

using namespace Qev;
using namespace Qev::testing;

constexpr int kWidth = 320, kHeight = 240;

// A standing figure: head, trunk, arms spread and legs apart.
cv::Mat Silhouette()
{
    cv::Mat frame = cv::Mat::zeros(kHeight, kWidth, CV_8UC1);
    cv::circle(frame, {160, 40}, 18, 255, cv::FILLED);
    cv::rectangle(frame, cv::Rect(135, 60, 50, 90), 255, cv::FILLED);
    cv::line(frame, {140, 70}, {70, 120}, 255, 12);
    cv::line(frame, {180, 70}, {250, 110}, 255, 12);
    cv::line(frame, {145, 145}, {120, 225}, 255, 16);
    cv::line(frame, {175, 145}, {200, 225}, 255, 16);
    return frame;
}

// The mask's rectangle with one clear pixel all round.
cv::Rect BlobRect(const cv::Mat& frame)
{
    const cv::Rect r = cv::boundingRect(frame);
    return {r.x - 1, r.y - 1, r.width + 2, r.height + 2};
}

std::vector<std::string> Rows(const cv::Mat& mask)
{
    std::vector<std::string> rows;
    for (int j = 0; j < mask.rows; ++j) {
        std::string row;
        for (int i = 0; i < mask.cols; ++i)
            row += mask.at<std::uint8_t>(j, i) ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

std::vector<cv::Point> OpenCvOuter(const cv::Mat& mask)
{
    std::vector<std::vector<cv::Point>> found;
    cv::Mat copy = mask.clone();
    cv::findContours(copy, found, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);
    std::vector<cv::Point> longest;
    for (auto& contour : found)
        if (contour.size() >= longest.size())
            longest = std::move(contour);
    return longest;
}

void BM_Block(benchmark::State& state)
{
    const cv::Mat frame = Silhouette();
    const cv::Rect rect = BlobRect(frame);
    const cv::Mat mask = frame(rect);
    DrivenBlock block("ExtractContours", "QevGP");
    FeedBlobMask(block, "InputBlob", Rows(mask), rect.x, rect.y, kWidth, kHeight);
    if (!block.Start() || !block.Execute()) {
        state.SkipWithError("the block did not run");
        return;
    }
    auto& outer = dynamic_cast<IIntGeometricContour2D&>(*block.Output("OuterContour"));
    Held<IDatatype> held(Services().CreateDatatype("base", "point_2d_int"));
    held->Init(nullptr);
    auto& point = dynamic_cast<IPoint2DInt&>(*held.get());
    std::set<std::pair<int, int>> got, expected;
    for (std::int32_t i = 0; i < outer.GetNumberOfPoints(); ++i) {
        outer.GetPoint(std::uint32_t(i), &point);
        got.insert({point.GetX(), point.GetY()});
    }
    for (const cv::Point& p : OpenCvOuter(mask))
        expected.insert({p.x + rect.x, p.y + rect.y});
    if (got != expected || got.empty()) {
        state.SkipWithError("the outer contours differ");
        return;
    }
    state.counters["points"] = double(got.size());
    for (auto _ : state)
        block.Execute();
}

void BM_OpenCv(benchmark::State& state)
{
    cv::setNumThreads(1);
    const cv::Mat frame = Silhouette();
    const cv::Mat mask = frame(BlobRect(frame)).clone();
    for (auto _ : state)
        benchmark::DoNotOptimize(OpenCvOuter(mask));
}

BENCHMARK(BM_Block)->Name("contour_extraction/320x240/block")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenCv)->Name("contour_extraction/320x240/opencv")->Unit(benchmark::kMicrosecond);

}  // namespace contour_extraction_bench

BENCHMARK_MAIN();
