// The filter blocks of the imaging module, made by the kernel library and
// driven through their Execute (what a patch pays per frame), beside
// OpenCV's own calls on the same 8-bit grey frames, at 640 x 480 and
// 1920 x 1080:
//   sobel, gauss3, box3, user5: Fixed Filter's Sobel Horizontal, Gauss 3x3,
//     Low pass 3x3 and a generic 5 x 5 kernel (cv::Sobel to 8 bits,
//     cv::GaussianBlur, cv::blur, cv::filter2D with the kernel turned);
//   median3, median5: Median Filter (cv::medianBlur);
//   erode1/3, dilate1/3, open1/3, gradient1/3: Morphological Operation with
//     1 and 3 iterations (cv::erode, cv::dilate, cv::morphologyEx, 3 x 3
//     cross);
//   canny: Canny Edge Detector at 50 and 150 (cv::Sobel twice, edge pixels
//     repeated, and cv::Canny on those derivatives, Euclidean norm).
// Names: filters/<operation>/<size>/<threads>/<block|opencv>; threads "1"
// runs OpenCV on one thread (cv::setNumThreads(1)), "all" on all of them.
// The module's filters run on one thread in both; its Canny stage is
// OpenCV's and follows the setting.
//
// Before timing, the block's output is compared with OpenCV's inside the
// rectangle the block filters (away from the border rules, which differ): a
// case that differs by more than the filter's rounding is skipped with an
// error. The morphology block works in place: each activation works on the
// last one's result, as it does in a patch that feeds it the same image.
#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cstdint>
#include <functional>

#include "bench/imaging/frame_benches.h"
#include "catalogs/imaging/channels/testing/channel_images.h"
#include "qev/IMatrix.h"
#include "qev/ISize2D.h"

namespace filters_bench {

using namespace Qev;
using namespace Qev::testing;
using bench::FrameSize;

enum class Kind { Fixed, Generic, Median, Morphology, Canny };

struct OpInfo {
    const char* name;
    Kind kind;
    std::int32_t value;       // filter, mask side or op-type
    int iterations;           // morphology
    int margin;               // pixels of the border left out of the comparison
    double tolerance;         // of the comparison
    std::function<void(const cv::Mat&, cv::Mat&)> opencv;
};

const cv::Mat& Cross()
{
    static const cv::Mat cross = cv::getStructuringElement(cv::MORPH_CROSS, {3, 3});
    return cross;
}

// The generic 5 x 5 kernel, its divisor, and OpenCV's correlation kernel.
const cv::Mat& UserKernel()
{
    static const cv::Mat kernel = (cv::Mat_<double>(5, 5) << 1, 2, 3, 2, 1, 2, 4, 6, 4, 2, 3, 6, -9, 6, 3, 2, 4, 6,
                                   4, 2, 1, 2, 3, 2, 0);
    return kernel;
}
constexpr int kUserDivisor = 64;
const cv::Mat& UserCorrelation()
{
    static const cv::Mat turned = [] {
        cv::Mat t;
        cv::flip(UserKernel(), t, -1);
        t.convertTo(t, CV_32F, 1.0 / kUserDivisor);
        return t;
    }();
    return turned;
}

void OpenCvCanny(const cv::Mat& in, cv::Mat& out)
{
    static thread_local cv::Mat dx, dy;
    cv::Sobel(in, dx, CV_16S, 1, 0, 3, 1, 0, cv::BORDER_REPLICATE);
    cv::Sobel(in, dy, CV_16S, 0, 1, 3, 1, 0, cv::BORDER_REPLICATE);
    cv::Canny(dx, dy, out, 50, 150, true);
}

std::function<void(const cv::Mat&, cv::Mat&)> Morph(int op, int n)
{
    return [op, n](const cv::Mat& in, cv::Mat& out) {
        cv::morphologyEx(in, out, op, Cross(), {-1, -1}, n, cv::BORDER_REPLICATE);
    };
}

const OpInfo kOps[] = {
    {"sobel", Kind::Fixed, 2, 0, 1, 0, [](const cv::Mat& in, cv::Mat& out) { cv::Sobel(in, out, CV_8U, 0, 1, 3); }},
    {"gauss3", Kind::Fixed, 8, 0, 1, 1, [](const cv::Mat& in, cv::Mat& out) { cv::GaussianBlur(in, out, {3, 3}, 0); }},
    {"box3", Kind::Fixed, 12, 0, 1, 1, [](const cv::Mat& in, cv::Mat& out) { cv::blur(in, out, {3, 3}); }},
    {"user5", Kind::Generic, 15, 0, 2, 1,
     [](const cv::Mat& in, cv::Mat& out) { cv::filter2D(in, out, -1, UserCorrelation()); }},
    {"median3", Kind::Median, 3, 0, 2, 0, [](const cv::Mat& in, cv::Mat& out) { cv::medianBlur(in, out, 3); }},
    {"median5", Kind::Median, 5, 0, 3, 0, [](const cv::Mat& in, cv::Mat& out) { cv::medianBlur(in, out, 5); }},
    {"erode1", Kind::Morphology, 0, 1, 2, 0, Morph(cv::MORPH_ERODE, 1)},
    {"erode3", Kind::Morphology, 0, 3, 4, 0, Morph(cv::MORPH_ERODE, 3)},
    {"dilate1", Kind::Morphology, 1, 1, 2, 0, Morph(cv::MORPH_DILATE, 1)},
    {"dilate3", Kind::Morphology, 1, 3, 4, 0, Morph(cv::MORPH_DILATE, 3)},
    {"open1", Kind::Morphology, 2, 1, 3, 0, Morph(cv::MORPH_OPEN, 1)},
    {"open3", Kind::Morphology, 2, 3, 7, 0, Morph(cv::MORPH_OPEN, 3)},
    {"gradient1", Kind::Morphology, 4, 1, 3, 0, Morph(cv::MORPH_GRADIENT, 1)},
    {"gradient3", Kind::Morphology, 4, 3, 7, 0, Morph(cv::MORPH_GRADIENT, 3)},
    {"canny", Kind::Canny, 0, 0, 0, 0, OpenCvCanny},
};

const char* ClassOf(Kind kind)
{
    switch (kind) {
    case Kind::Fixed:
    case Kind::Generic: return "image_fixed_filter";
    case Kind::Median: return "image_median_filter";
    case Kind::Morphology: return "image-morphological-op";
    default: return "canny_edge_detector";
    }
}

// A smooth picture with edges: a blurred random frame.
void FillFrame(IDatatype* image, FrameSize size)
{
    InitRandom(image, COLOR_MODEL_BW, PIXEL_MODEL_8U, size.width, size.height, 7);
    cv::Mat mat = MatOf(image);
    cv::GaussianBlur(mat, mat, {5, 5}, 1.5);
}

class FilterRun {
public:
    FilterRun(const OpInfo& info, FrameSize size) : block(ClassOf(info.kind))
    {
        const bool canny = info.kind == Kind::Canny;
        input = block.Feed(canny ? "input_image" : "input_video_stream", "image", "base");
        FillFrame(input, size);
        m_outputID = canny ? "output_image" : "output_video_stream";
        switch (info.kind) {
        case Kind::Generic:
            block.SetValue("filter_kernel", "double-matrix", MatrixInitInfo("double-matrix", 5, 5).get(),
                           [](IDatatype* d) { dynamic_cast<IMatrix<double>&>(*d).SetData(UserKernel().ptr<double>()); });
            block.SetInt("divisor", kUserDivisor);
            [[fallthrough]];
        case Kind::Fixed: block.SetInt("filter", info.value); break;
        case Kind::Median:
            block.SetValue("mask", "size2d_int", nullptr,
                           [&](IDatatype* d) { dynamic_cast<ISize2DInt&>(*d).SetValue(info.value, info.value); },
                           "base");
            break;
        case Kind::Morphology:
            block.SetInt("op-type", info.value);
            block.SetInt("iteractions", info.iterations);
            break;
        case Kind::Canny:
            block.SetInt("Low", 50);
            block.SetInt("High", 150);
            break;
        }
        started = block.Start();
    }
    void Run()
    {
        Renew(input);
        block.Execute();
    }
    IDatatype* Output() const { return block.Output(m_outputID); }

    DrivenBlock block;
    IDatatype* input = nullptr;
    bool started = false;

private:
    const char* m_outputID = "";
};

void BlockBench(benchmark::State& state, OpInfo info, FrameSize size, bool allThreads)
{
    bench::SetOpenCvThreads(allThreads);
    FilterRun run(info, size);
    if (!run.started) {
        state.SkipWithError("the block did not start");
        return;
    }
    const cv::Mat in = MatOf(run.input).clone();
    run.Run();
    cv::Mat expected, difference;
    info.opencv(in, expected);
    const cv::Rect inside(info.margin, info.margin, size.width - 2 * info.margin, size.height - 2 * info.margin);
    cv::absdiff(MatOf(run.Output())(inside), expected(inside), difference);
    double largest = 0;
    cv::minMaxLoc(difference, nullptr, &largest);
    if (largest > info.tolerance) {
        state.SkipWithError("the block's output differs from OpenCV's");
        return;
    }
    bench::TimeFrames(state, size, [&] { run.Run(); });
}

void OpenCvBench(benchmark::State& state, OpInfo info, FrameSize size, bool allThreads)
{
    bench::SetOpenCvThreads(allThreads);
    FilterRun run(info, size);
    const cv::Mat in = MatOf(run.input).clone();
    cv::Mat out;
    info.opencv(in, out);
    bench::TimeFrames(state, size, [&] {
        info.opencv(in, out);
        benchmark::DoNotOptimize(out.data);
    });
}

const bool kRegistered = bench::RegisterFrameBenches<OpInfo>("filters", kOps, BlockBench, OpenCvBench);

}  // namespace filters_bench
