// The channel blocks of the imaging module, made by the kernel library and
// driven through their Execute (what a patch pays per frame), beside
// OpenCV's own call on the same frames, at 640 x 480 and 1920 x 1080:
//   extract: channel 1 of an 8-bit BGR frame (cv::extractChannel);
//   compose: three 8-bit BW frames into BGR (cv::merge);
//   alpha:   an 8-bit RGB frame and a BW frame into RGBA (cv::mixChannels).
// Names: channels/<operation>/<size>/<threads>/<block|opencv>; threads "1"
// runs OpenCV on one thread (cv::setNumThreads(1)), "all" on all of them.
// The module's primitives run on one thread in both (the kernel's modules
// keep the primitives' default).
//
// Before timing, the block's output is compared with OpenCV's: a case whose
// outputs differ in any sample is skipped with an error.
#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>

#include <cstdint>
#include <string>
#include <vector>

#include "bench/imaging/frame_benches.h"
#include "catalogs/imaging/channels/testing/channel_images.h"

namespace channels_bench {

using namespace Qev;
using namespace Qev::testing;

enum class Op { Extract, Compose, Alpha };

struct OpInfo {
    Op op;
    const char* name;
    const char* classID;
};

constexpr OpInfo kOps[] = {
    {Op::Extract, "extract", "image_extract_channel"},
    {Op::Compose, "compose", "image_compose_channels"},
    {Op::Alpha, "alpha", "ImageAddAlpha"},
};

using bench::FrameSize;

// The block on the kernel with its frames.
class ChannelRun {
public:
    ChannelRun(const OpInfo& info, FrameSize size) : block(info.classID), m_op(info.op)
    {
        switch (info.op) {
        case Op::Extract:
            block.SetInt("index", 1);
            inputs.push_back(block.Feed("input_video_stream", "image", "base"));
            InitRandom(inputs[0], COLOR_MODEL_BGR, PIXEL_MODEL_8U, size.width, size.height, 1);
            m_outputID = "output_video_stream";
            break;
        case Op::Compose:
            block.SetInt("color_model", 1);
            for (int k = 1; k <= 3; ++k) {
                const std::string id = "input_video_stream_" + std::to_string(k);
                inputs.push_back(block.Feed(id.c_str(), "image", "base"));
                InitRandom(inputs.back(), COLOR_MODEL_BW, PIXEL_MODEL_8U, size.width, size.height,
                           static_cast<unsigned>(k));
            }
            m_outputID = "output_video_stream";
            break;
        case Op::Alpha:
            inputs.push_back(block.Feed("InputImage", "image", "base"));
            InitRandom(inputs[0], COLOR_MODEL_RGB, PIXEL_MODEL_8U, size.width, size.height, 1);
            inputs.push_back(block.Feed("InputAlphaChannel", "image", "base"));
            InitRandom(inputs[1], COLOR_MODEL_BW, PIXEL_MODEL_8U, size.width, size.height, 2);
            m_outputID = "OutputImage";
            break;
        }
        started = block.Start();
    }
    void Run()
    {
        Renew(inputs[0]);
        block.Execute();
    }
    IDatatype* Output() const { return block.Output(m_outputID); }
    // OpenCV's result on copies of the inputs, into out.
    void OpenCv(const std::vector<cv::Mat>& in, cv::Mat& out) const
    {
        switch (m_op) {
        case Op::Extract: cv::extractChannel(in[0], out, 1); break;
        case Op::Compose: cv::merge(in, out); break;
        case Op::Alpha: {
            out.create(in[0].size(), CV_8UC4);
            const int order[] = {0, 0, 1, 1, 2, 2, 3, 3};
            cv::mixChannels(in.data(), in.size(), &out, 1, order, 4);
            break;
        }
        }
    }
    std::vector<cv::Mat> InputMats() const
    {
        std::vector<cv::Mat> mats;
        for (IDatatype* input : inputs)
            mats.push_back(MatOf(input).clone());
        return mats;
    }

    DrivenBlock block;
    std::vector<IDatatype*> inputs;
    bool started = false;

private:
    Op m_op;
    const char* m_outputID = "";
};


void BlockBench(benchmark::State& state, OpInfo info, FrameSize size, bool allThreads)
{
    bench::SetOpenCvThreads(allThreads);
    ChannelRun run(info, size);
    if (!run.started) {
        state.SkipWithError("the block did not start");
        return;
    }
    const std::vector<cv::Mat> in = run.InputMats();
    run.Run();
    cv::Mat expected;
    run.OpenCv(in, expected);
    if (!SameSamples(MatOf(run.Output()), expected)) {
        state.SkipWithError("the block's output differs from OpenCV's");
        return;
    }
    bench::TimeFrames(state, size, [&] { run.Run(); });
}

void OpenCvBench(benchmark::State& state, OpInfo info, FrameSize size, bool allThreads)
{
    bench::SetOpenCvThreads(allThreads);
    ChannelRun run(info, size);
    const std::vector<cv::Mat> in = run.InputMats();
    cv::Mat out;
    run.OpenCv(in, out);
    for (auto _ : state) {
        run.OpenCv(in, out);
        benchmark::DoNotOptimize(out.data);
    }
    state.SetItemsProcessed(state.iterations() * size.width * size.height);
}

const bool kRegistered = bench::RegisterFrameBenches<OpInfo>("channels", kOps, BlockBench, OpenCvBench);

}  // namespace channels_bench
