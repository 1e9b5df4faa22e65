// The geometry blocks of the imaging module, made by the kernel library and
// driven through their Execute (what a patch pays per frame), beside OpenCV's
// own call on the same frames, 8-bit BGR and BW, at 640 x 480 and 1920 x 1080:
//   resize:    Resize Image zooming by 2 about the centre, beside resize
//              (linear) of the central half into the whole frame;
//   rotate:    Image Rotate by 30 degrees about the centre, beside
//              warpAffine (linear, black border);
//   mirror:    Image Mirror about the vertical axis (in place), beside flip;
//   transpose: Image Transpose, beside transpose.
// Names: geometry/<operation>_<bgr|bw>/<size>/<threads>/<block|opencv>;
// threads "1" runs OpenCV on one thread (cv::setNumThreads(1)), "all" on all
// of them. The module's primitives keep their own default of one thread; where
// they call OpenCV (resize, flip, transpose) its setting holds for both sides.
//
// Before timing, the block's output is compared with OpenCV's: a case whose
// outputs differ by more than the operation allows is skipped with an error
// (mirror and transpose: nothing; resize: one step of 255; rotate: two steps,
// but for the rim of the turned frame, under 1 percent of the samples).
#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cstdint>
#include <memory>

#include "bench/imaging/frame_benches.h"
#include "catalogs/imaging/channels/testing/channel_images.h"
#include "qev/IPatch.h"
#include "qev/IPoint2DDouble.h"

namespace geometry_bench {

using namespace Qev;
using namespace Qev::testing;

enum class Op { Resize, Rotate, Mirror, Transpose };

struct OpInfo {
    Op op;
    const char* name;
    const char* classID;
    std::int32_t colorModel;
};

constexpr OpInfo kOps[] = {
    {Op::Resize, "resize_bgr", "resize_image", COLOR_MODEL_BGR},
    {Op::Resize, "resize_bw", "resize_image", COLOR_MODEL_BW},
    {Op::Rotate, "rotate_bgr", "image_rotate", COLOR_MODEL_BGR},
    {Op::Rotate, "rotate_bw", "image_rotate", COLOR_MODEL_BW},
    {Op::Mirror, "mirror_bgr", "image_mirror", COLOR_MODEL_BGR},
    {Op::Mirror, "mirror_bw", "image_mirror", COLOR_MODEL_BW},
    {Op::Transpose, "transpose_bgr", "image_transpose", COLOR_MODEL_BGR},
    {Op::Transpose, "transpose_bw", "image_transpose", COLOR_MODEL_BW},
};

constexpr double kAngle = 30.0;
constexpr double kZoom = 2.0;

using bench::FrameSize;

// The block on the kernel with its frame; the rotation's output read by an
// image converter in a patch, so that it is linked.
class GeometryRun {
public:
    GeometryRun(const OpInfo& info, FrameSize size) : block(info.classID), m_op(info.op), m_size(size)
    {
        const char* inputID = info.op == Op::Resize ? "input_image" : "input_video_stream";
        m_outputID = info.op == Op::Resize ? "output_image" : "output_video_stream";
        switch (info.op) {
        case Op::Resize: block.SetDouble("param_scale_factor", kZoom); break;
        case Op::Rotate:
            block.SetDouble("angle", kAngle);
            block.SetValue(
                "center_rotation", "point_2d_double", nullptr,
                [](IDatatype* d) { dynamic_cast<IPoint2DDouble&>(*d).SetPoint(0.5, 0.5); }, "base");
            m_patch = std::make_unique<RunningPatch>();
            m_patch->Patch().AddBlock(block.Block(), "rotate");
            m_patch->Link(block.Block(), m_outputID, m_patch->Add("base", "image_converter", "reader"), "input");
            break;
        case Op::Mirror: block.SetInt("axis", 1); break;
        case Op::Transpose: break;
        }
        input = block.Feed(inputID, "image", "base");
        InitRandom(input, info.colorModel, PIXEL_MODEL_8U, size.width, size.height, 1);
        // A smooth picture: the resamplings differ by rounding only.
        cv::Mat mat = MatOf(input);
        cv::GaussianBlur(mat, mat, cv::Size(0, 0), 6.0);
        started = block.Start();
    }
    void Run()
    {
        Renew(input);
        block.Execute();
    }
    IDatatype* Output() const { return block.Output(m_outputID); }
    // OpenCV's result on a copy of the input, into out.
    void OpenCv(const cv::Mat& in, cv::Mat& out) const
    {
        const cv::Point2f centre(float(m_size.width / 2), float(m_size.height / 2));
        switch (m_op) {
        case Op::Resize: {
            const cv::Rect middle(m_size.width / 4, m_size.height / 4, m_size.width / 2, m_size.height / 2);
            cv::resize(in(middle), out, in.size(), 0, 0, cv::INTER_LINEAR);
            break;
        }
        case Op::Rotate:
            cv::warpAffine(in, out, cv::getRotationMatrix2D(centre, kAngle, 1.0), in.size(), cv::INTER_LINEAR,
                           cv::BORDER_CONSTANT, cv::Scalar::all(0));
            break;
        case Op::Mirror: cv::flip(in, out, 1); break;
        case Op::Transpose: cv::transpose(in, out); break;
        }
    }
    // Whether the block's output matches OpenCV's within the operation's
    // tolerance.
    bool Matches(const cv::Mat& expected) const
    {
        cv::Mat difference;
        cv::absdiff(MatOf(Output()), expected, difference);
        const double tolerance = m_op == Op::Rotate ? 2.0 : m_op == Op::Resize ? 1.0 : 0.0;
        const int far = cv::countNonZero(difference.reshape(1) > tolerance);
        const double samples = double(difference.total()) * difference.channels();
        return m_op == Op::Rotate ? far * 100.0 < samples : far == 0;
    }

    DrivenBlock block;
    IDatatype* input = nullptr;
    bool started = false;

private:
    std::unique_ptr<RunningPatch> m_patch;
    Op m_op;
    FrameSize m_size;
    const char* m_outputID;
};

void BlockBench(benchmark::State& state, OpInfo info, FrameSize size, bool allThreads)
{
    bench::SetOpenCvThreads(allThreads);
    GeometryRun run(info, size);
    if (!run.started) {
        state.SkipWithError("the block did not start");
        return;
    }
    const cv::Mat in = MatOf(run.input).clone();
    run.Run();
    cv::Mat expected;
    run.OpenCv(in, expected);
    if (!run.Matches(expected)) {
        state.SkipWithError("the block's output differs from OpenCV's");
        return;
    }
    bench::TimeFrames(state, size, [&] { run.Run(); });
}

void OpenCvBench(benchmark::State& state, OpInfo info, FrameSize size, bool allThreads)
{
    bench::SetOpenCvThreads(allThreads);
    GeometryRun run(info, size);
    cv::Mat in = MatOf(run.input).clone();
    cv::Mat out;
    run.OpenCv(in, out);
    for (auto _ : state) {
        if (info.op == Op::Mirror) {
            // In place, as the block mirrors its input.
            cv::flip(in, in, 1);
            benchmark::DoNotOptimize(in.data);
        } else {
            run.OpenCv(in, out);
            benchmark::DoNotOptimize(out.data);
        }
    }
    state.SetItemsProcessed(state.iterations() * size.width * size.height);
}

const bool kRegistered = bench::RegisterFrameBenches<OpInfo>("geometry", kOps, BlockBench, OpenCvBench);

}  // namespace geometry_bench
