// The composition blocks of the imaging module, made by the kernel library
// and driven through their Execute (what a patch pays per frame), beside
// OpenCV's own calls on the same frames, on 640 x 480 and 1920 x 1080 8-bit
// BGR canvases:
//   pip_copy:    a 320 x 240 picture resized linearly into the upper left
//                quarter of the canvas (cv::resize, then copyTo the ROI);
//   pip_mix:     the same mixed in with weight 0.5 (cv::resize, then
//                cv::addWeighted on the ROI);
//   merge:       a 320 x 240 image pasted at (100, 50) (copyTo the ROI);
//   concatenate: two canvases side by side (cv::hconcat).
// Names: composition/<operation>/<size>/<threads>/<block|opencv>; threads
// "1" runs OpenCV on one thread (cv::setNumThreads(1)), "all" on all of
// them. The module's primitives run on one thread in both.
//
// Both sides of a case work on the same images (one block and its inputs
// per operation and size, kept for the program's life): a copy of hot
// frames costs what the placement of their pages in the cache gives, which
// differs from one allocation to the next by more than the sides differ.
//
// Before timing, the block's output is compared with OpenCV's: a case whose
// outputs differ by more than the rounding of the 8-bit weights (2) is
// skipped with an error.
#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "bench/imaging/frame_benches.h"
#include "catalogs/imaging/channels/testing/channel_images.h"
#include "qev/IPoint2D.h"
#include "qev/IRoi2D.h"

namespace composition_bench {

using namespace Qev;
using namespace Qev::testing;

enum class Op { PipCopy, PipMix, Merge, Concatenate };

struct OpInfo {
    Op op;
    const char* name;
    const char* classID;
};

constexpr OpInfo kOps[] = {
    {Op::PipCopy, "pip_copy", "image_pip"},
    {Op::PipMix, "pip_mix", "image_pip"},
    {Op::Merge, "merge", "image_merge"},
    {Op::Concatenate, "concatenate", "ImageConcatenate"},
};

constexpr int kPictureWidth = 320;
constexpr int kPictureHeight = 240;
constexpr int kMergeX = 100;
constexpr int kMergeY = 50;

using bench::FrameSize;

// The block on the kernel with its frames: the canvas (or first image) and
// the picture (or second image).
class CompositionRun {
public:
    CompositionRun(const OpInfo& info, FrameSize size) : block(info.classID), m_op(info.op)
    {
        const char* first = "input_video_stream_1";
        const char* second = "input_video_stream_2";
        int secondWidth = kPictureWidth, secondHeight = kPictureHeight;
        switch (info.op) {
        case Op::PipCopy:
        case Op::PipMix:
            block.SetInt("interpolation", 1);
            if (info.op == Op::PipMix) {
                block.SetInt("parameter_mode", 1);
                block.SetDouble("mixing", 0.5);
            }
            m_outputID = "output_video_stream";
            break;
        case Op::Merge:
            block.SetInt("coordinates_type", 0);
            block.SetValue("int_position", "point_2d_int", nullptr,
                           [](IDatatype* d) { dynamic_cast<IPoint2DInt&>(*d).SetPoint(kMergeX, kMergeY); },
                           "base");
            m_outputID = "output_video_stream";
            break;
        case Op::Concatenate:
            first = "video_stream_1";
            second = "video_stream_2";
            secondWidth = size.width;
            secondHeight = size.height;
            m_outputID = "video_stream";
            break;
        }
        inputs.push_back(block.Feed(first, "image", "base"));
        InitRandom(inputs[0], COLOR_MODEL_BGR, PIXEL_MODEL_8U, size.width, size.height, 1);
        inputs.push_back(block.Feed(second, "image", "base"));
        InitRandom(inputs[1], COLOR_MODEL_BGR, PIXEL_MODEL_8U, secondWidth, secondHeight, 2);
        started = block.Start();
    }
    void Run()
    {
        Renew(inputs[0]);
        block.Execute();
    }
    IDatatype* Output() const { return block.Output(m_outputID); }
    // OpenCV's result on the inputs, into canvas (in place) or out.
    void OpenCv(cv::Mat& canvas, const cv::Mat& picture, cv::Mat& resized, cv::Mat& out) const
    {
        const cv::Rect quarter(0, 0, canvas.cols / 2, canvas.rows / 2);
        switch (m_op) {
        case Op::PipCopy:
            cv::resize(picture, resized, quarter.size(), 0, 0, cv::INTER_LINEAR);
            resized.copyTo(canvas(quarter));
            break;
        case Op::PipMix: {
            cv::resize(picture, resized, quarter.size(), 0, 0, cv::INTER_LINEAR);
            cv::Mat roi = canvas(quarter);
            cv::addWeighted(roi, 0.5, resized, 0.5, 0.0, roi);
            break;
        }
        case Op::Merge: picture.copyTo(canvas(cv::Rect(cv::Point(kMergeX, kMergeY), picture.size()))); break;
        case Op::Concatenate: cv::hconcat(canvas, picture, out); break;
        }
    }
    // OpenCV's result, from copies of the inputs as they are now.
    cv::Mat Expected() const
    {
        cv::Mat canvas = MatOf(inputs[0]).clone(), resized, out;
        OpenCv(canvas, MatOf(inputs[1]).clone(), resized, out);
        return m_op == Op::Concatenate ? out : canvas;
    }

    DrivenBlock block;
    std::vector<IDatatype*> inputs;
    bool started = false;

private:
    Op m_op;
    const char* m_outputID = "";
};

// The run of an operation and size, made at its first case; never freed, so
// that it outlives every case.
CompositionRun& SharedRun(const OpInfo& info, FrameSize size)
{
    static std::map<std::tuple<Op, int, int>, CompositionRun*> runs;
    CompositionRun*& run = runs[{info.op, size.width, size.height}];
    if (!run)
        run = new CompositionRun(info, size);
    return *run;
}

double LargestDifference(const cv::Mat& a, const cv::Mat& b)
{
    if (a.size() != b.size() || a.type() != b.type())
        return 1e9;
    return cv::norm(a, b, cv::NORM_INF);
}

void BlockBench(benchmark::State& state, OpInfo info, FrameSize size, bool allThreads)
{
    bench::SetOpenCvThreads(allThreads);
    CompositionRun& run = SharedRun(info, size);
    if (!run.started) {
        state.SkipWithError("the block did not start");
        return;
    }
    const cv::Mat expected = run.Expected();
    run.Run();
    if (LargestDifference(MatOf(run.Output()), expected) > 2.0) {
        state.SkipWithError("the block's output differs from OpenCV's");
        return;
    }
    bench::TimeFrames(state, size, [&] { run.Run(); });
}

void OpenCvBench(benchmark::State& state, OpInfo info, FrameSize size, bool allThreads)
{
    bench::SetOpenCvThreads(allThreads);
    CompositionRun& run = SharedRun(info, size);
    cv::Mat canvas = MatOf(run.inputs[0]);
    const cv::Mat picture = MatOf(run.inputs[1]);
    cv::Mat resized, out;
    run.OpenCv(canvas, picture, resized, out);
    for (auto _ : state) {
        run.OpenCv(canvas, picture, resized, out);
        benchmark::DoNotOptimize(canvas.data);
        benchmark::DoNotOptimize(out.data);
    }
    state.SetItemsProcessed(state.iterations() * size.width * size.height);
}

const bool kRegistered = bench::RegisterFrameBenches<OpInfo>("composition", kOps, BlockBench, OpenCvBench);

}  // namespace composition_bench
