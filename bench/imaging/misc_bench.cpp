// The comparison blocks of the imaging module, made by the kernel library and
// driven through their Execute (what a patch pays per frame), beside OpenCV's
// own calls on the same 8-bit BW frames, at 640 x 480 and 1920 x 1080:
//   compare: Pixelwise Comparison "less than", in place on its first input
//            (cv::compare with CMP_LT, in place on its first matrix too);
//   hamming: Hamming Distance (cv::bitwise_xor, then cv::LUT with a table of
//            the bit counts of the 256 bytes).
// Names: misc/<operation>/<size>/<threads>/<block|opencv>; threads "1" runs
// OpenCV on one thread (cv::setNumThreads(1)), "all" on all of them. The
// module's primitives run on one thread in both (the kernel's modules keep
// the primitives' default).
//
// Before timing, the block's output is compared with OpenCV's: a case whose
// outputs differ in any sample is skipped with an error. The comparison's
// mask replaces its first input (in both), which the next frames compare
// again: the work of a frame does not depend on the samples.
#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>

#include <bit>
#include <cstdint>

#include "bench/imaging/frame_benches.h"
#include "catalogs/imaging/channels/testing/channel_images.h"

namespace misc_bench {

using namespace Qev;
using namespace Qev::testing;

enum class Op { Compare, Hamming };

struct OpInfo {
    Op op;
    const char* name;
    const char* classID;
    const char* first;
    const char* second;
    const char* output;
};

constexpr OpInfo kOps[] = {
    {Op::Compare, "compare", "pixelwise_comparison", "input_1", "input_2", "output"},
    {Op::Hamming, "hamming", "hamming_distance", "input_0", "input_1", "output"},
};

using bench::FrameSize;

cv::Mat BitCounts()
{
    cv::Mat table(1, 256, CV_8U);
    for (int b = 0; b < 256; ++b)
        table.at<std::uint8_t>(b) = static_cast<std::uint8_t>(std::popcount(static_cast<unsigned>(b)));
    return table;
}

// OpenCV's result of the operation, into out (scratch for the xor).
void OpenCv(Op op, const cv::Mat& a, const cv::Mat& b, const cv::Mat& counts, cv::Mat& scratch, cv::Mat& out)
{
    if (op == Op::Compare) {
        cv::compare(a, b, out, cv::CMP_LT);
    } else {
        cv::bitwise_xor(a, b, scratch);
        cv::LUT(scratch, counts, out);
    }
}

// The block on the kernel with its two frames.
struct Run {
    Run(const OpInfo& info, FrameSize size) : block(info.classID)
    {
        first = block.Feed(info.first, "image", "base");
        InitRandom(first, COLOR_MODEL_BW, PIXEL_MODEL_8U, size.width, size.height, 1);
        second = block.Feed(info.second, "image", "base");
        InitRandom(second, COLOR_MODEL_BW, PIXEL_MODEL_8U, size.width, size.height, 2);
        if (info.op == Op::Compare)
            block.SetInt("comparison_type", 0);
        started = block.Start();
    }
    bool Execute()
    {
        Renew(first);
        return block.Execute();
    }

    DrivenBlock block;
    IDatatype* first = nullptr;
    IDatatype* second = nullptr;
    bool started = false;
};

void BlockBench(benchmark::State& state, OpInfo info, FrameSize size, bool allThreads)
{
    bench::SetOpenCvThreads(allThreads);
    Run run(info, size);
    if (!run.started) {
        state.SkipWithError("the block did not start");
        return;
    }
    const cv::Mat a = MatOf(run.first).clone(), b = MatOf(run.second).clone(), counts = BitCounts();
    cv::Mat scratch, expected;
    OpenCv(info.op, a, b, counts, scratch, expected);
    if (!run.Execute() || !SameSamples(MatOf(run.block.Output(info.output)), expected)) {
        state.SkipWithError("the block's output differs from OpenCV's");
        return;
    }
    bench::TimeFrames(state, size, [&] { run.Execute(); });
}

void OpenCvBench(benchmark::State& state, OpInfo info, FrameSize size, bool allThreads)
{
    bench::SetOpenCvThreads(allThreads);
    Run run(info, size);
    const cv::Mat a = MatOf(run.first).clone(), b = MatOf(run.second).clone(), counts = BitCounts();
    cv::Mat scratch, out = a.clone();
    // The comparison's first operand is its result, as in the block.
    const cv::Mat& first = info.op == Op::Compare ? out : a;
    OpenCv(info.op, first, b, counts, scratch, out);
    for (auto _ : state) {
        OpenCv(info.op, first, b, counts, scratch, out);
        benchmark::DoNotOptimize(out.data);
    }
    state.SetItemsProcessed(state.iterations() * size.width * size.height);
}

const bool kRegistered = bench::RegisterFrameBenches<OpInfo>("misc", kOps, BlockBench, OpenCvBench);

}  // namespace misc_bench
