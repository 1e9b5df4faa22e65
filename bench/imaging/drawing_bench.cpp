// The drawing blocks of the imaging module, made by the kernel library and
// driven through their Execute (what a patch pays per frame), beside
// OpenCV's own drawing on the same 8-bit BGR frames, at 640 x 480 and
// 1920 x 1080:
//   filled:    a filled rectangle over the middle quarter (fractions (0.25,
//              0.25, 0.5, 0.5)) at alpha 1 (cv::rectangle, cv::FILLED);
//   half:      the same at alpha 0.5, which the image writes as it writes
//              alpha 1 (no mixing), beside OpenCV's half-transparent one
//              (cv::addWeighted of the rectangle's region with a plane of
//              the colour);
//   framed:    a frame of 1 pixel around the outside of that rectangle
//              (cv::rectangle of the rectangle grown by one, thickness 1);
//   blob:      Draw Blob in Custom mode, a filled ellipse (half the frame's
//              width and height) painted on a constant background of the
//              frame's size (cv::Mat::setTo of the background, then of the
//              blob colour through the blob's mask).
// Names: drawing/<operation>/<size>/<threads>/<block|opencv>; threads "1"
// runs OpenCV on one thread (cv::setNumThreads(1)), "all" on all of them.
//
// Before timing, the block's frame is compared with OpenCV's: a case whose
// frames differ in any sample is skipped with an error ("half" excepted,
// whose results differ by design).
#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cstdint>
#include <string>
#include <vector>

#include "bench/imaging/frame_benches.h"
#include "catalogs/imaging/channels/testing/channel_images.h"
#include "qev/IBlob2D.h"
#include "qev/IRoi2D.h"
#include "qev/ISize2D.h"
#include "qev/IUserInterfaceDatatypes.h"

namespace drawing_bench {

using namespace Qev;
using namespace Qev::testing;
using bench::FrameSize;

enum class Op { Filled, Half, Framed, Blob };

struct OpInfo {
    Op op;
    const char* name;
};

constexpr OpInfo kOps[] = {
    {Op::Filled, "filled"},
    {Op::Half, "half"},
    {Op::Framed, "framed"},
    {Op::Blob, "blob"},
};

constexpr RGB_COLOR_VALUE kColor = {1.0, 0.5, 0.25};
// The colour as OpenCV's BGR scalar: the image's samples, v × 255 truncated.
const cv::Scalar kBgr(63, 127, 255);
const cv::Scalar kBackground(80, 40, 20);  // blue, green, red levels of Draw Blob's background
const cv::Scalar kBlobColor(0, 200, 255);

cv::Rect QuarterOf(FrameSize size)
{
    const int x = static_cast<int>(0.25 * size.width), y = static_cast<int>(0.25 * size.height);
    return {x, y, static_cast<int>(0.5 * size.width), static_cast<int>(0.5 * size.height)};
}

// The blob's mask over the frame: a filled ellipse in the middle.
cv::Mat EllipseMask(FrameSize size)
{
    cv::Mat mask = cv::Mat::zeros(size.height, size.width, CV_8UC1);
    cv::ellipse(mask, cv::Point(size.width / 2, size.height / 2), cv::Size(size.width / 4, size.height / 4), 0, 0, 360,
                cv::Scalar(255), cv::FILLED);
    return mask;
}

// The block on the kernel with its frame or blob.
class DrawingRun {
public:
    DrawingRun(const OpInfo& info, FrameSize size)
        : block(info.op == Op::Blob ? "DrawBlob" : "draw_filled_shapes"), m_op(info.op), m_size(size)
    {
        if (info.op == Op::Blob) {
            block.SetInt("Background", 1);
            block.SetValue("Size", "size2d_int", nullptr,
                           [&](IDatatype* d) { dynamic_cast<ISize2DInt&>(*d).SetValue(size.width, size.height); },
                           "base");
            block.SetInt("ColorModel", 2);
            block.SetInt("Red", 20);
            block.SetInt("Green", 40);
            block.SetInt("Blue", 80);
            block.SetInt("RedFill", 255);
            block.SetInt("GreenFill", 200);
            block.SetInt("BlueFill", 0);
            input = block.Feed("Input_blob", "blob2d", "base");
            InitBlob(EllipseMask(size));
            m_outputID = "Output_Image";
        } else {
            block.SetInt("operation_type", info.op == Op::Framed ? 1 : 0);
            block.SetDouble("alpha", info.op == Op::Half ? 0.5 : 1.0);
            block.SetValue("color", "rgbcolor", nullptr,
                           [](IDatatype* d) { dynamic_cast<IRGBColor&>(*d).SetValue(&kColor); });
            block.SetValue("rect", "roi2d_double", nullptr,
                           [](IDatatype* d) { dynamic_cast<IRoi2DDouble&>(*d).SetValue(0.25, 0.25, 0.5, 0.5); },
                           "base");
            input = block.Feed("input", "image", "base");
            InitRandom(input, COLOR_MODEL_BGR, PIXEL_MODEL_8U, size.width, size.height, 1);
            m_outputID = "output";
        }
        started = block.Start();
    }
    void Run()
    {
        Renew(input);
        block.Execute();
    }
    IDatatype* Output() const { return block.Output(m_outputID); }
    // The frame the block starts from (a background of its own for the blob).
    cv::Mat InputFrame() const
    {
        if (m_op == Op::Blob)
            return cv::Mat(m_size.height, m_size.width, CV_8UC3, kBackground);
        return MatOf(input).clone();
    }
    // OpenCV's drawing into the frame.
    void OpenCv(cv::Mat& frame, const cv::Mat& mask, const cv::Mat& plane) const
    {
        const cv::Rect quarter = QuarterOf(m_size);
        switch (m_op) {
        case Op::Filled: cv::rectangle(frame, quarter, kBgr, cv::FILLED); break;
        case Op::Half: {
            cv::Mat region = frame(quarter);
            cv::addWeighted(region, 0.5, plane, 0.5, 0.0, region);
            break;
        }
        case Op::Framed:
            cv::rectangle(frame, cv::Point(quarter.x - 1, quarter.y - 1),
                          cv::Point(quarter.x + quarter.width, quarter.y + quarter.height), kBgr, 1);
            break;
        case Op::Blob:
            frame.setTo(kBackground);
            frame.setTo(kBlobColor, mask);
            break;
        }
    }
    cv::Mat Plane() const
    {
        const cv::Rect quarter = QuarterOf(m_size);
        return cv::Mat(quarter.height, quarter.width, CV_8UC3, kBgr);
    }

    DrivenBlock block;
    IDatatype* input = nullptr;
    bool started = false;

private:
    void InitBlob(const cv::Mat& mask)
    {
        Held<IDatatypeInitInfo> info(Services().CreateDatatypeInitInfo("base", "blob2d"));
        auto& origin = dynamic_cast<IBlob2DInitInfo&>(*info.get());
        origin.SetImageWidth(m_size.width);
        origin.SetImageHeight(m_size.height);
        input->Init(info.get());
        const cv::Rect box = cv::boundingRect(mask);
        auto& blob = dynamic_cast<IBlob2D&>(*input);
        blob.SetPosition(box.x, box.y);
        blob.SetSize(box.width, box.height);
        for (int r = 0; r < box.height; ++r)
            blob.SetRow(0, r, box.width, mask.ptr<std::uint8_t>(box.y + r) + box.x);
    }

    Op m_op;
    FrameSize m_size;
    const char* m_outputID = "";
};

void BlockBench(benchmark::State& state, OpInfo info, FrameSize size, bool allThreads)
{
    bench::SetOpenCvThreads(allThreads);
    DrawingRun run(info, size);
    if (!run.started) {
        state.SkipWithError("the block did not start");
        return;
    }
    cv::Mat expected = run.InputFrame();
    run.Run();
    if (info.op != Op::Half) {
        run.OpenCv(expected, EllipseMask(size), run.Plane());
        if (!SameSamples(MatOf(run.Output()), expected)) {
            state.SkipWithError("the block's frame differs from OpenCV's");
            return;
        }
    }
    bench::TimeFrames(state, size, [&] { run.Run(); });
}

void OpenCvBench(benchmark::State& state, OpInfo info, FrameSize size, bool allThreads)
{
    bench::SetOpenCvThreads(allThreads);
    DrawingRun run(info, size);
    cv::Mat frame = run.InputFrame();
    const cv::Mat mask = EllipseMask(size);
    const cv::Mat plane = run.Plane();
    for (auto _ : state) {
        run.OpenCv(frame, mask, plane);
        benchmark::DoNotOptimize(frame.data);
    }
    state.SetItemsProcessed(state.iterations() * size.width * size.height);
}

const bool kRegistered = bench::RegisterFrameBenches<OpInfo>("drawing", kOps, BlockBench, OpenCvBench);

}  // namespace drawing_bench

BENCHMARK_MAIN();
