// OpticalFlow with Lucas and Kanade, 15 x 15 window, in stereo mode on a
// 640 x 480 grey pair (a smooth texture and the same moved by one pixel),
// driven through its Execute (the two exchanges, the derivatives, the window
// sums and the solve), beside OpenCV's dense flow cv::calcOpticalFlowFarneback
// on one level with a window of 15 on the same pair. OpenCV on one thread
// for both.
//   opencv/flow_lk15/block, opencv/flow_lk15/farneback
#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/video/tracking.hpp>

#include <cstdint>

#include "qev/ISize2D.h"
#include "sdk/testing/image_mats.h"

namespace optical_flow_bench {

using namespace Qev;
using namespace Qev::testing;

constexpr std::int32_t kWidth = 640;
constexpr std::int32_t kHeight = 480;

struct Pair {
    cv::Mat a, b;
};

Pair MovedTexture()
{
    cv::Mat noise(kHeight + 2, kWidth + 2, CV_32F);
    cv::RNG random(9);
    random.fill(noise, cv::RNG::UNIFORM, 0.0, 1.0);
    cv::GaussianBlur(noise, noise, {0, 0}, 3.0);
    cv::normalize(noise, noise, 0.0, 255.0, cv::NORM_MINMAX);
    cv::Mat texture;
    noise.convertTo(texture, CV_8U);
    return {texture(cv::Rect(1, 1, kWidth, kHeight)).clone(), texture(cv::Rect(0, 1, kWidth, kHeight)).clone()};
}

void Load(IDatatype* image, const cv::Mat& picture)
{
    image->Init(ImageInfo(COLOR_MODEL_BW, PIXEL_MODEL_8U, kWidth, kHeight).get());
    picture.copyTo(MatOf(image));
}

void BlockBench(benchmark::State& state)
{
    cv::setNumThreads(1);
    const Pair pair = MovedTexture();
    DrivenBlock block("image_optical_flow");
    if (!block.SetInt("of_type", 1) || !block.SetInt("algorithm", 2) ||
        !block.SetValue("win_size", "size2d_int", nullptr,
                        [](IDatatype* d) { dynamic_cast<ISize2DInt&>(*d).SetValue(15, 15); }, "base")) {
        state.SkipWithError("the block refused its parameters");
        return;
    }
    IDatatype* first = block.Feed("input_video_stream1", "image", "base");
    IDatatype* second = block.Feed("input_video_stream2", "image", "base");
    Load(first, pair.b);
    Load(second, pair.a);
    if (!block.Start() || !block.Execute()) {
        state.SkipWithError("the block did not run");
        return;
    }
    const double mean = cv::mean(MatOf(block.Output("output_video_stream_dx"))(cv::Rect(20, 20, 600, 440)))[0];
    if (mean < 0.75 || mean > 1.25) {
        state.SkipWithError("the block's flow is not the shift");
        return;
    }
    // Each run takes the pictures by exchange: the pair is given again,
    // untimed, before each run.
    for (auto _ : state) {
        state.PauseTiming();
        pair.b.copyTo(MatOf(first));
        pair.a.copyTo(MatOf(second));
        state.ResumeTiming();
        block.Execute();
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

void FarnebackBench(benchmark::State& state)
{
    cv::setNumThreads(1);
    const Pair pair = MovedTexture();
    cv::Mat flow;
    for (auto _ : state) {
        cv::calcOpticalFlowFarneback(pair.a, pair.b, flow, 0.5, 1, 15, 3, 5, 1.1, 0);
        benchmark::DoNotOptimize(flow.data);
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

BENCHMARK(BlockBench)->Name("opencv/flow_lk15/block")->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(FarnebackBench)->Name("opencv/flow_lk15/farneback")->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace optical_flow_bench
