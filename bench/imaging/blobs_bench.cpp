// The blob extraction blocks of the imaging module, made by the kernel library
// and driven through their Execute with every output linked (what a patch pays
// per frame, the list's blob values included), beside OpenCV's threshold +
// connectedComponentsWithStats (8-connectivity) on the same 8-bit masks, at
// 640 x 480 and 1920 x 1080: "few" (six large discs) and "many" (small 3 x 3
// squares on a grid).
// Names: blobs/<frame>/<size>/<threads>/<extract_blobs|extract_blobs_ipp|opencv>;
// threads "1" runs OpenCV on one thread (cv::setNumThreads(1)), "all" on all.
// The blocks run on one thread in both.
//
// Before timing, the block's blob count and boxes are compared with OpenCV's;
// a case that differs is skipped with an error. The marker-labelling block
// labels at most 254 groups, so it runs on the frames with fewer.
//
// colour_blobs/<size>/<threads>/<block|opencv>: Extract Colour Blobs with three
// targets (red, green, blue) on an RGB frame of three coloured rectangles,
// beside cvtColor (RGB to HSV, full hue range) + inRange + boundingRect of
// findNonZero per target; boxes checked equal first.
// resize_blob/<size>/<threads>/<block|opencv>: Resize Blob by 0.5 of a blob
// over the whole frame (a disc), beside resize with INTER_NEAREST_EXACT;
// masks checked equal first.
#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "bench/imaging/blob_input.h"
#include "qev/IBlob2D.h"
#include "qev/IScalarDatatypes.h"
#include "qev/IUserInterfaceDatatypes.h"
#include "qev/IImage.h"
#include "qev/IImageInitInfo.h"
#include "qev/IList.h"
#include "qev/IPatch.h"
#include "sdk/testing/catalog_kernel.h"

namespace blobs_bench {

using namespace Qev;
using namespace Qev::testing;

struct BlobFrame {
    const char* name;
    bool many;
};
constexpr BlobFrame kFrames[] = {{"few", false}, {"many", true}};
struct BlobSize {
    int width, height;
};
constexpr BlobSize kBlobSizes[] = {{640, 480}, {1920, 1080}};

cv::Mat MaskFrame(const BlobFrame& frame, BlobSize size)
{
    cv::Mat mask = cv::Mat::zeros(size.height, size.width, CV_8UC1);
    if (frame.many) {
        for (int y = 2; y + 3 < size.height; y += 8)
            for (int x = 2; x + 3 < size.width; x += 8)
                mask(cv::Rect(x, y, 3, 3)).setTo(255);
    } else {
        const int r = size.height / 6;
        for (int i = 0; i < 6; ++i)
            cv::circle(mask, {(i % 3) * size.width / 3 + size.width / 6, (i / 3) * size.height / 2 + size.height / 4},
                       r, cv::Scalar(255), cv::FILLED);
    }
    return mask;
}

using Boxes = std::vector<std::array<int, 5>>;  // x, y, width, height, pixels

Boxes OpenCvBoxes(const cv::Mat& stats)
{
    Boxes boxes;
    for (int i = 1; i < stats.rows; ++i)
        boxes.push_back({stats.at<int>(i, cv::CC_STAT_LEFT), stats.at<int>(i, cv::CC_STAT_TOP),
                         stats.at<int>(i, cv::CC_STAT_WIDTH), stats.at<int>(i, cv::CC_STAT_HEIGHT),
                         stats.at<int>(i, cv::CC_STAT_AREA)});
    std::sort(boxes.begin(), boxes.end());
    return boxes;
}

void OpenCvExtract(const cv::Mat& in, cv::Mat& mask, cv::Mat& labels, cv::Mat& stats, cv::Mat& centroids)
{
    cv::threshold(in, mask, 0, 255, cv::THRESH_BINARY);
    cv::connectedComponentsWithStats(mask, labels, stats, centroids, 8, CV_32S);
}

// The block on the kernel, each output read by a kernel block of a patch that
// does not run; the frame on its input.
class BlobRun {
public:
    BlobRun(const char* classID, const cv::Mat& frame) : block(classID)
    {
        const bool markers = std::string(classID) == "extract_blobs_ipp";
        const char* input = markers ? "input_video_streaming" : "input_video_stream";
        std::vector<const char*> outputs = {"output_blob_list"};
        outputs.push_back(markers ? "output_num_blob" : "OutputCountBlobs");
        if (!markers) {
            outputs.push_back("OutputImgBlobs");
            outputs.push_back("OutputImgThreshold");
        }
        m_patch.Patch().AddBlock(block.Block(), "blobs");
        int n = 0;
        for (const char* output : outputs) {
            IBlock* reader = m_patch.Add("kernel", "extract_time", ("reader" + std::to_string(n++)).c_str());
            m_patch.Link(block.Block(), output, reader, "input");
        }
        IDatatype* image = block.Feed(input, "image", "base");
        Held<IDatatypeInitInfo> info(Services().CreateDatatypeInitInfo("base", "image"));
        auto& imageInfo = dynamic_cast<IImageInitInfo&>(*info.get());
        imageInfo.SetColorModel(COLOR_MODEL_BW);
        imageInfo.SetPixelModel(PIXEL_MODEL_8U);
        imageInfo.SetWidth(frame.cols);
        imageInfo.SetHeight(frame.rows);
        image->Init(info.get());
        auto* bytes = static_cast<std::uint8_t*>(dynamic_cast<IMemoryBuffer&>(*image).GetBuffer());
        const int step = dynamic_cast<IImage&>(*image).GetStep();
        for (int y = 0; y < frame.rows; ++y)
            std::copy(frame.ptr<std::uint8_t>(y), frame.ptr<std::uint8_t>(y) + frame.cols, bytes + std::ptrdiff_t(y) * step);
        started = block.Start();
    }
    ~BlobRun() { block.Finish(); }
    Boxes Found()
    {
        Boxes boxes;
        auto& list = dynamic_cast<IList&>(*block.Output("output_blob_list"));
        Held<IList::iterator> at(list.Begin());
        Held<IList::iterator> end(list.End());
        for (; !at->IsEqual(end.get()); at->Next()) {
            auto& blob = dynamic_cast<IBlob2D&>(*at->Get());
            std::int32_t rect[4];
            blob.GetBoundingRect(rect);
            boxes.push_back({rect[0], rect[1], rect[2], rect[3], blob.GetPixelCount()});
        }
        std::sort(boxes.begin(), boxes.end());
        return boxes;
    }

    DrivenBlock block;
    bool started = false;

private:
    RunningPatch m_patch;
};

void SetBlobThreads(bool all) { cv::setNumThreads(all ? cv::getNumberOfCPUs() : 1); }

void BlobBlockBench(benchmark::State& state, const char* classID, BlobFrame frame, BlobSize size, bool all)
{
    SetBlobThreads(all);
    const cv::Mat in = MaskFrame(frame, size);
    cv::Mat mask, labels, stats, centroids;
    OpenCvExtract(in, mask, labels, stats, centroids);
    const Boxes expected = OpenCvBoxes(stats);
    BlobRun run(classID, in);
    if (!run.started || !run.block.Execute()) {
        state.SkipWithError("the block did not run");
        return;
    }
    if (run.Found() != expected) {
        state.SkipWithError("the block's blobs differ from OpenCV's");
        return;
    }
    for (auto _ : state)
        run.block.Execute();
    state.counters["blobs"] = static_cast<double>(expected.size());
    state.SetItemsProcessed(state.iterations() * size.width * size.height);
}

void BlobOpenCvBench(benchmark::State& state, BlobFrame frame, BlobSize size, bool all)
{
    SetBlobThreads(all);
    const cv::Mat in = MaskFrame(frame, size);
    cv::Mat mask, labels, stats, centroids;
    for (auto _ : state) {
        OpenCvExtract(in, mask, labels, stats, centroids);
        benchmark::DoNotOptimize(stats.data);
    }
    state.counters["blobs"] = stats.rows - 1;
    state.SetItemsProcessed(state.iterations() * size.width * size.height);
}

const bool kBlobsRegistered = [] {
    for (const bool all : {false, true})
        for (const BlobFrame& frame : kFrames)
            for (const BlobSize& size : kBlobSizes) {
                const std::string name = std::string("blobs/") + frame.name + "/" + std::to_string(size.width) + "x" +
                                         std::to_string(size.height) + "/" + (all ? "all" : "1");
                benchmark::RegisterBenchmark((name + "/extract_blobs").c_str(), BlobBlockBench, "extract_blobs",
                                             frame, size, all)
                    ->Unit(benchmark::kMicrosecond)
                    ->UseRealTime();
                if (!frame.many)
                    benchmark::RegisterBenchmark((name + "/extract_blobs_ipp").c_str(), BlobBlockBench,
                                                 "extract_blobs_ipp", frame, size, all)
                        ->Unit(benchmark::kMicrosecond)
                        ->UseRealTime();
                benchmark::RegisterBenchmark((name + "/opencv").c_str(), BlobOpenCvBench, frame, size, all)
                    ->Unit(benchmark::kMicrosecond)
                    ->UseRealTime();
            }
    return true;
}();

// ---- Colour blobs and blob resize ---------------------------------------------------

struct Target {
    double r, g, b;
    cv::Scalar rgb;
};
const Target kTargets[] = {{1, 0, 0, {255, 0, 0}}, {0, 1, 0, {0, 255, 0}}, {0, 0, 1, {0, 0, 255}}};

cv::Mat ColourFrame(BlobSize size)
{
    cv::Mat frame = cv::Mat::zeros(size.height, size.width, CV_8UC3);
    for (int i = 0; i < 3; ++i)
        frame(cv::Rect(size.width / 8 + i * size.width / 4, size.height / 4, size.width / 6, size.height / 2))
            .setTo(kTargets[i].rgb);
    return frame;
}

// The targets' boxes by OpenCV: hue within 25 and saturation within 25 of
// the target's (the block's defaults, 0.1 of 255).
std::vector<cv::Rect> OpenCvColourBoxes(const cv::Mat& frame, cv::Mat& hsv, cv::Mat& mask, std::vector<cv::Point>& on)
{
    cv::cvtColor(frame, hsv, cv::COLOR_RGB2HSV_FULL);
    std::vector<cv::Rect> boxes;
    for (const Target& t : kTargets) {
        cv::Mat one(1, 1, CV_8UC3, t.rgb), oneHsv;
        cv::cvtColor(one, oneHsv, cv::COLOR_RGB2HSV_FULL);
        const cv::Vec3b c = oneHsv.at<cv::Vec3b>(0, 0);
        cv::inRange(hsv, cv::Scalar(std::max(0, c[0] - 25), std::max(0, c[1] - 25), 0),
                    cv::Scalar(std::min(255, c[0] + 25), std::min(255, c[1] + 25), 255), mask);
        cv::findNonZero(mask, on);
        if (!on.empty())
            boxes.push_back(cv::boundingRect(on));
    }
    return boxes;
}

void ColourBlockBench(benchmark::State& state, BlobSize size, bool all)
{
    SetBlobThreads(all);
    const cv::Mat frame = ColourFrame(size);
    cv::Mat hsv, mask;
    std::vector<cv::Point> on;
    const std::vector<cv::Rect> expected = OpenCvColourBoxes(frame, hsv, mask, on);
    DrivenBlock block("extract_color_blobs");
    block.SetInt("output_type", 1);
    block.SetInt("num_blobs", 3);
    for (int i = 0; i < 3; ++i)
        block.SetValue(("rgb_color_" + std::to_string(i + 1)).c_str(), "rgbcolor", nullptr, [&](IDatatype* d) {
            const RGB_COLOR_VALUE value{kTargets[i].r, kTargets[i].g, kTargets[i].b};
            dynamic_cast<IRGBColor&>(*d).SetValue(&value);
        });
    IDatatype* image = block.Feed("input", "image", "base");
    Held<IDatatypeInitInfo> info(Services().CreateDatatypeInitInfo("base", "image"));
    auto& imageInfo = dynamic_cast<IImageInitInfo&>(*info.get());
    imageInfo.SetColorModel(COLOR_MODEL_RGB);
    imageInfo.SetPixelModel(PIXEL_MODEL_8U);
    imageInfo.SetWidth(size.width);
    imageInfo.SetHeight(size.height);
    image->Init(info.get());
    auto* bytes = static_cast<std::uint8_t*>(dynamic_cast<IMemoryBuffer&>(*image).GetBuffer());
    const int step = dynamic_cast<IImage&>(*image).GetStep();
    for (int y = 0; y < frame.rows; ++y)
        std::copy(frame.ptr<std::uint8_t>(y), frame.ptr<std::uint8_t>(y) + frame.cols * 3, bytes + std::ptrdiff_t(y) * step);
    if (!block.Start() || !block.Execute()) {
        state.SkipWithError("the block did not run");
        return;
    }
    std::vector<cv::Rect> found;
    auto& list = dynamic_cast<IList&>(*block.Output("output"));
    Held<IList::iterator> at(list.Begin());
    Held<IList::iterator> end(list.End());
    for (; !at->IsEqual(end.get()); at->Next()) {
        std::int32_t rect[4];
        dynamic_cast<IBlob2D&>(*at->Get()).GetBoundingRect(rect);
        found.emplace_back(rect[0], rect[1], rect[2], rect[3]);
    }
    if (found != expected) {
        state.SkipWithError("the block's blobs differ from OpenCV's");
        return;
    }
    for (auto _ : state)
        block.Execute();
    block.Finish();
    state.SetItemsProcessed(state.iterations() * size.width * size.height);
}

void ColourOpenCvBench(benchmark::State& state, BlobSize size, bool all)
{
    SetBlobThreads(all);
    const cv::Mat frame = ColourFrame(size);
    cv::Mat hsv, mask;
    std::vector<cv::Point> on;
    for (auto _ : state) {
        std::vector<cv::Rect> boxes = OpenCvColourBoxes(frame, hsv, mask, on);
        benchmark::DoNotOptimize(boxes.data());
    }
    state.SetItemsProcessed(state.iterations() * size.width * size.height);
}

cv::Mat DiscMask(BlobSize size)
{
    cv::Mat mask = cv::Mat::zeros(size.height, size.width, CV_8UC1);
    cv::circle(mask, {size.width / 2, size.height / 2}, size.height / 2 - 1, cv::Scalar(255), cv::FILLED);
    return mask;
}

void ResizeBlockBench(benchmark::State& state, BlobSize size, bool all)
{
    SetBlobThreads(all);
    const cv::Mat mask = DiscMask(size);
    cv::Mat expected;
    cv::resize(mask, expected, cv::Size(size.width / 2, size.height / 2), 0, 0, cv::INTER_NEAREST_EXACT);
    DrivenBlock block("resize_blob");
    block.SetDouble("param_scale_factor", 0.5);
    block.SetInt("param_blob_placement", 2);
    Qev::bench::FeedMaskBlob(block, "input_blob", mask);
    if (!block.Start() || !block.Execute()) {
        state.SkipWithError("the block did not run");
        return;
    }
    auto& out = dynamic_cast<IBlob2D&>(*block.Output("output_blob"));
    bool same = out.GetWidth() == expected.cols && out.GetHeight() == expected.rows;
    for (int y = 0; same && y < expected.rows; ++y)
        same = std::equal(expected.ptr<std::uint8_t>(y), expected.ptr<std::uint8_t>(y) + expected.cols,
                          out.GetData() + std::ptrdiff_t(y) * out.GetStep());
    if (!same) {
        state.SkipWithError("the block's mask differs from OpenCV's");
        return;
    }
    for (auto _ : state)
        block.Execute();
    block.Finish();
    state.SetItemsProcessed(state.iterations() * size.width * size.height);
}

void ResizeOpenCvBench(benchmark::State& state, BlobSize size, bool all)
{
    SetBlobThreads(all);
    const cv::Mat mask = DiscMask(size);
    cv::Mat out;
    for (auto _ : state) {
        cv::resize(mask, out, cv::Size(size.width / 2, size.height / 2), 0, 0, cv::INTER_NEAREST_EXACT);
        benchmark::DoNotOptimize(out.data);
    }
    state.SetItemsProcessed(state.iterations() * size.width * size.height);
}

const bool kShapingRegistered = [] {
    for (const bool all : {false, true})
        for (const BlobSize& size : kBlobSizes) {
            const std::string suffix =
                "/" + std::to_string(size.width) + "x" + std::to_string(size.height) + "/" + (all ? "all" : "1");
            benchmark::RegisterBenchmark(("colour_blobs" + suffix + "/block").c_str(), ColourBlockBench, size, all)
                ->Unit(benchmark::kMicrosecond)
                ->UseRealTime();
            benchmark::RegisterBenchmark(("colour_blobs" + suffix + "/opencv").c_str(), ColourOpenCvBench, size, all)
                ->Unit(benchmark::kMicrosecond)
                ->UseRealTime();
            benchmark::RegisterBenchmark(("resize_blob" + suffix + "/block").c_str(), ResizeBlockBench, size, all)
                ->Unit(benchmark::kMicrosecond)
                ->UseRealTime();
            benchmark::RegisterBenchmark(("resize_blob" + suffix + "/opencv").c_str(), ResizeOpenCvBench, size, all)
                ->Unit(benchmark::kMicrosecond)
                ->UseRealTime();
        }
    return true;
}();

}  // namespace blobs_bench
