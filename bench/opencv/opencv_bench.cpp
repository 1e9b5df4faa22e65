// The OpenCV module's filter blocks, made by the kernel library and driven
// through their Execute (what a patch pays per frame), beside the bare
// OpenCV call on the same 640 x 480 frame:
//   blur3: ImageBlur, 3 x 3, grey (cv::blur with the edges repeated);
//   erode3: ImageMorphologicOperatorOpenCV, erosion by the 3 x 3 rectangle,
//     grey (cv::erode);
//   bayer_bg: OpenCVBayerToRGB, type 0 (cv::cvtColor, COLOR_BayerBG2BGR).
// Names: opencv/<operation>/<1|all>/<block|opencv>: OpenCV on one thread
// (cv::setNumThreads(1)) or on all, for the block's calls and the bare ones
// alike. The blur and the erosion work in place, on both sides, each call on
// the last one's result. Before timing, the block's output is compared with
// OpenCV's on the same frame: a case that differs is skipped with an error.
#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cstdint>
#include <functional>
#include <string>

#include "qev/ISize2D.h"
#include "sdk/testing/image_mats.h"

namespace opencv_bench {

using namespace Qev;
using namespace Qev::testing;

constexpr std::int32_t kWidth = 640;
constexpr std::int32_t kHeight = 480;

struct Operation {
    const char* name;
    const char* classID;
    const char* input;
    const char* output;
    // The bare call: from the frame into the result (which may be the frame).
    std::function<void(const cv::Mat&, cv::Mat&)> opencv;
    bool inPlace;
};

const Operation kOperations[] = {
    {"blur3", "opencv_image_blur", "InputImage", "OutputImage",
     [](const cv::Mat& in, cv::Mat& out) { cv::blur(in, out, {3, 3}, {-1, -1}, cv::BORDER_REPLICATE); }, true},
    {"erode3", "opencv_image_morphologic", "video_stream", "video_stream",
     [](const cv::Mat& in, cv::Mat& out) {
         static const cv::Mat element = cv::getStructuringElement(cv::MORPH_RECT, {3, 3});
         cv::erode(in, out, element);
     },
     true},
    {"bayer_bg", "opencv_bayer_to_rgb", "input_image", "input_image",
     [](const cv::Mat& in, cv::Mat& out) { cv::cvtColor(in, out, cv::COLOR_BayerBG2BGR); }, false},
};

void SetThreads(bool all) { cv::setNumThreads(all ? cv::getNumberOfCPUs() : 1); }

// A smooth grey frame with edges: a blurred random frame.
void FillFrame(IDatatype* image)
{
    InitRandom(image, COLOR_MODEL_BW, PIXEL_MODEL_8U, kWidth, kHeight, 7);
    cv::Mat pixels = MatOf(image);
    cv::GaussianBlur(pixels, pixels, {5, 5}, 1.5);
}

void Count(benchmark::State& state) { state.SetItemsProcessed(state.iterations() * kWidth * kHeight); }

void BlockBench(benchmark::State& state, const Operation* op, bool all)
{
    SetThreads(all);
    DrivenBlock block(op->classID);
    IDatatype* input = block.Feed(op->input, "image", "base");
    FillFrame(input);
    const cv::Mat frame = MatOf(input).clone();
    if (!block.Start() || !block.Execute()) {
        state.SkipWithError("the block did not run");
        return;
    }
    cv::Mat expected;
    op->opencv(frame, expected);
    if (!SameSamples(MatOf(block.Output(op->output)), expected)) {
        state.SkipWithError("the block's output differs from OpenCV's");
        return;
    }
    for (auto _ : state)
        block.Execute();
    Count(state);
}

void OpenCVBench(benchmark::State& state, const Operation* op, bool all)
{
    SetThreads(all);
    Held<IDatatype> image(Services().CreateDatatype("base", "image"));
    FillFrame(image.get());
    cv::Mat frame = MatOf(image.get());
    cv::Mat result;
    op->opencv(frame, result);
    for (auto _ : state) {
        if (op->inPlace)
            op->opencv(frame, frame);
        else
            op->opencv(frame, result);
        benchmark::DoNotOptimize(frame.data);
        benchmark::DoNotOptimize(result.data);
    }
    Count(state);
}

bool Register()
{
    for (const bool all : {false, true})
        for (const Operation& op : kOperations) {
            const std::string name = std::string("opencv/") + op.name + "/" + (all ? "all" : "1");
            benchmark::RegisterBenchmark((name + "/block").c_str(), BlockBench, &op, all)
                ->Unit(benchmark::kMicrosecond)
                ->UseRealTime();
            benchmark::RegisterBenchmark((name + "/opencv").c_str(), OpenCVBench, &op, all)
                ->Unit(benchmark::kMicrosecond)
                ->UseRealTime();
        }
    return true;
}

const bool kRegistered = Register();

}  // namespace opencv_bench
BENCHMARK_MAIN();
