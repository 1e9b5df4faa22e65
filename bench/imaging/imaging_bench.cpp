// The image converter of the imaging module, made by the kernel library and
// driven through its Execute (what a patch pays per frame), beside OpenCV's
// own conversion of the same frame, at 640 x 480 and 1920 x 1080:
//   BGR -> YUV, YUYV -> BGR, I420 -> BGR, BGR -> HSV, and resizes by 0.5 and 2
//   with linear and cubic interpolation.
// Names: converter/<operation>/<size>/<threads>/<block|opencv>; threads "1"
// runs OpenCV on one thread (cv::setNumThreads(1)), "all" on all of them.
// The module's primitives run on one thread in both (the kernel's modules
// keep the primitives' default); the resizes run on OpenCV's threads.
//
// Before timing, the block's output is compared with OpenCV's output of the
// same formula: at most one level apart per sample for the colour models (the
// block's YUV is the analog one, so the YUYV and I420 frames are checked
// against OpenCV's YUV -> BGR of the frame's samples, each chroma sample
// repeated over its pixels; the block's BGR -> YUV is YCbCr with U before V),
// equal for the resizes. A case whose outputs differ is skipped with an error.
#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "qev/IImage.h"
#include "qev/IScalarDatatypes.h"
#include "qev/ISize2D.h"
#include "bench/imaging/frame_benches.h"
#include "sdk/testing/catalog_kernel.h"

namespace imaging_bench {

using namespace Qev;
using namespace Qev::testing;

enum class Op { BgrToYuv, YuyvToBgr, I420ToBgr, BgrToHsv, HalfLinear, HalfCubic, DoubleLinear, DoubleCubic };

struct OpInfo {
    Op op;
    const char* name;
    std::int32_t inputModel;
    std::int32_t colorModelValue;  // of the converter's combo (0: the input's)
    double scale;                  // of the size
    std::int32_t interpolation;
};

constexpr OpInfo kOps[] = {
    {Op::BgrToYuv, "bgr_to_yuv", COLOR_MODEL_BGR, 4, 1.0, 1},
    {Op::YuyvToBgr, "yuyv_to_bgr", COLOR_MODEL_YUYV, 3, 1.0, 1},
    {Op::I420ToBgr, "i420_to_bgr", COLOR_MODEL_I420, 3, 1.0, 1},
    {Op::BgrToHsv, "bgr_to_hsv", COLOR_MODEL_BGR, 9, 1.0, 1},
    {Op::HalfLinear, "resize_x0.5_linear", COLOR_MODEL_BGR, 0, 0.5, 1},
    {Op::HalfCubic, "resize_x0.5_cubic", COLOR_MODEL_BGR, 0, 0.5, 2},
    {Op::DoubleLinear, "resize_x2_linear", COLOR_MODEL_BGR, 0, 2.0, 1},
    {Op::DoubleCubic, "resize_x2_cubic", COLOR_MODEL_BGR, 0, 2.0, 2},
};

using bench::FrameSize;

// The converter on the kernel, its output read by a second converter in a
// patch that does not run; the frame on its input.
class ConverterRun {
public:
    ConverterRun(const OpInfo& info, FrameSize size)
    {
        m_patch.Patch().AddBlock(block.Block(), "converter");
        IBlock* reader = m_patch.Add("base", "image_converter", "reader");
        m_patch.Link(block.Block(), "output", reader, "input");
        block.SetInt("color_model", info.colorModelValue);
        block.SetInt("interpolation", info.interpolation);
        if (info.scale != 1.0) {
            Held<IDatatype> value(Services().CreateDatatype("base", "size2d_int"));
            dynamic_cast<ISize2DInt&>(*value.get())
                .SetValue(static_cast<std::int32_t>(size.width * info.scale),
                          static_cast<std::int32_t>(size.height * info.scale));
            block.Operations().SetParameterValue(Pins(block.Block()).GetParameters()->GetItem("size"), value.get());
        }
        input = block.Feed("input", "image", "base");
        Held<IDatatypeInitInfo> initInfo(Services().CreateDatatypeInitInfo("base", "image"));
        auto& image = dynamic_cast<IImageInitInfo&>(*initInfo.get());
        image.SetColorModel(info.inputModel);
        image.SetPixelModel(PIXEL_MODEL_8U);
        image.SetWidth(size.width);
        image.SetHeight(size.height);
        input->Init(initInfo.get());
        // A smooth picture with grain: neighbouring pixels alike, as in video.
        auto& memory = dynamic_cast<IMemoryBuffer&>(*input);
        auto* bytes = static_cast<std::uint8_t*>(memory.GetBuffer());
        std::mt19937 random(5);
        std::uniform_int_distribution<int> grain(-12, 12);
        for (std::uint32_t i = 0; i < memory.GetSize(); ++i)
            bytes[i] = static_cast<std::uint8_t>(std::clamp(static_cast<int>((i * 7 / 5) % 200) + 28 + grain(random), 0, 255));
        started = block.Start();
    }
    // One frame through the block.
    void Convert()
    {
        Renew(input);
        block.Execute();
    }
    IImage& Output() const { return dynamic_cast<IImage&>(*block.Output("output")); }

    DrivenBlock block{"image_converter"};
    IDatatype* input = nullptr;
    bool started = false;

private:
    RunningPatch m_patch;
};

cv::Mat MatOf(IImage& image, int rows, int columns, int type)
{
    return cv::Mat(rows, columns, type, dynamic_cast<IMemoryBuffer&>(image).GetBuffer(),
                   static_cast<std::size_t>(image.GetStep()));
}

// The input as OpenCV takes it for the operation.
cv::Mat InputMat(const OpInfo& info, ConverterRun& run, FrameSize size)
{
    IImage& image = dynamic_cast<IImage&>(*run.input);
    auto* bytes = static_cast<std::uint8_t*>(dynamic_cast<IMemoryBuffer&>(image).GetBuffer());
    switch (info.op) {
    case Op::YuyvToBgr: return MatOf(image, size.height, size.width, CV_8UC2);
    // The planes one after the other, each row of the luma plane the width.
    case Op::I420ToBgr: return cv::Mat(size.height * 3 / 2, size.width, CV_8UC1, bytes);
    default: return MatOf(image, size.height, size.width, CV_8UC3);
    }
}

// OpenCV's conversion of the operation, into out.
void OpenCvConvert(const OpInfo& info, const cv::Mat& in, cv::Mat& out, FrameSize size)
{
    switch (info.op) {
    case Op::BgrToYuv: cv::cvtColor(in, out, cv::COLOR_BGR2YCrCb); break;
    case Op::YuyvToBgr: cv::cvtColor(in, out, cv::COLOR_YUV2BGR_YUYV); break;
    case Op::I420ToBgr: cv::cvtColor(in, out, cv::COLOR_YUV2BGR_I420); break;
    case Op::BgrToHsv: cv::cvtColor(in, out, cv::COLOR_BGR2HSV_FULL); break;
    default:
        cv::resize(in, out,
                   cv::Size(static_cast<int>(size.width * info.scale), static_cast<int>(size.height * info.scale)), 0,
                   0, info.interpolation == 2 ? cv::INTER_CUBIC : cv::INTER_LINEAR);
    }
}

// What the block's output must equal, by OpenCV, with the tolerance.
cv::Mat Expected(const OpInfo& info, const cv::Mat& in, FrameSize size, int& tolerance)
{
    cv::Mat out;
    tolerance = 1;
    switch (info.op) {
    case Op::BgrToYuv: {
        cv::Mat ycrcb;
        cv::cvtColor(in, ycrcb, cv::COLOR_BGR2YCrCb);
        const int order[] = {0, 0, 2, 1, 1, 2};
        out.create(ycrcb.size(), CV_8UC3);
        cv::mixChannels(&ycrcb, 1, &out, 1, order, 3);
        return out;
    }
    case Op::YuyvToBgr:
    case Op::I420ToBgr: {
        // The samples of each pixel as three-channel YUV.
        cv::Mat yuv(size.height, size.width, CV_8UC3);
        for (int y = 0; y < size.height; ++y)
            for (int x = 0; x < size.width; ++x) {
                cv::Vec3b& p = yuv.at<cv::Vec3b>(y, x);
                if (info.op == Op::YuyvToBgr) {
                    const std::uint8_t* row = in.ptr<std::uint8_t>(y);
                    p = {row[2 * x], row[4 * (x / 2) + 1], row[4 * (x / 2) + 3]};
                } else {
                    const std::uint8_t* planes = in.ptr<std::uint8_t>(0);
                    const std::size_t luma = static_cast<std::size_t>(size.width) * size.height;
                    const std::size_t chroma = static_cast<std::size_t>(y / 2) * (size.width / 2) + x / 2;
                    p = {planes[static_cast<std::size_t>(y) * size.width + x], planes[luma + chroma],
                         planes[luma + luma / 4 + chroma]};
                }
            }
        cv::cvtColor(yuv, out, cv::COLOR_YUV2BGR);
        return out;
    }
    case Op::BgrToHsv: cv::cvtColor(in, out, cv::COLOR_BGR2HSV_FULL); return out;
    default: tolerance = 0; OpenCvConvert(info, in, out, size); return out;
    }
}

// The largest difference of the block's output from the expected one (hue
// compared round its circle), or -1 when their sizes differ.
int LargestDifference(const OpInfo& info, IImage& output, const cv::Mat& expected)
{
    if (output.GetWidth() != expected.cols || output.GetHeight() != expected.rows)
        return -1;
    const cv::Mat actual = MatOf(output, expected.rows, expected.cols, CV_8UC3);
    int largest = 0;
    for (int y = 0; y < expected.rows; ++y) {
        const std::uint8_t* a = actual.ptr<std::uint8_t>(y);
        const std::uint8_t* e = expected.ptr<std::uint8_t>(y);
        for (int i = 0; i < expected.cols * 3; ++i) {
            int d = std::abs(a[i] - e[i]);
            if (info.op == Op::BgrToHsv && i % 3 == 0)
                d = std::min(d, 256 - d);
            largest = std::max(largest, d);
        }
    }
    return largest;
}


void BlockBench(benchmark::State& state, OpInfo info, FrameSize size, bool allThreads)
{
    bench::SetOpenCvThreads(allThreads);
    ConverterRun run(info, size);
    if (!run.started) {
        state.SkipWithError("the converter did not start");
        return;
    }
    run.Convert();
    int tolerance = 0;
    const cv::Mat expected = Expected(info, InputMat(info, run, size), size, tolerance);
    const int difference = LargestDifference(info, run.Output(), expected);
    if (difference < 0 || difference > tolerance) {
        state.SkipWithError(("the block's output is " + std::to_string(difference) + " from OpenCV's").c_str());
        return;
    }
    for (auto _ : state)
        run.Convert();
    state.counters["max_difference"] = difference;
    state.SetItemsProcessed(state.iterations() * size.width * size.height);
}

void OpenCvBench(benchmark::State& state, OpInfo info, FrameSize size, bool allThreads)
{
    bench::SetOpenCvThreads(allThreads);
    ConverterRun run(info, size);
    const cv::Mat in = InputMat(info, run, size).clone();
    cv::Mat out;
    OpenCvConvert(info, in, out, size);
    for (auto _ : state) {
        OpenCvConvert(info, in, out, size);
        benchmark::DoNotOptimize(out.data);
    }
    state.SetItemsProcessed(state.iterations() * size.width * size.height);
}

const bool kRegistered = bench::RegisterFrameBenches<OpInfo>("converter", kOps, BlockBench, OpenCvBench);

}  // namespace imaging_bench

BENCHMARK_MAIN();
