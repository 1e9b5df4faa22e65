// StereoCorrespondence on a 320 x 240 random-dot pair (a raised square
// shifted 8 pixels over a background shifted 2), 16 disparities and 2
// rounds, driven through its Execute (both pictures' graph-cut labellings
// and the left-right check), beside OpenCV's semi-global block matching
// (cv::StereoSGBM, 16 disparities, 5 x 5 blocks) on the same pair. Graph
// cuts do far more work; the figure guards against regressions. OpenCV on
// one thread for both.
//   opencv/stereo16/block, opencv/stereo16/sgbm
#include <benchmark/benchmark.h>

#include <opencv2/calib3d.hpp>
#include <opencv2/core.hpp>

#include <cstdint>

#include "sdk/testing/image_mats.h"

namespace stereo_bench {

using namespace Qev;
using namespace Qev::testing;

constexpr std::int32_t kWidth = 320;
constexpr std::int32_t kHeight = 240;

struct Pair {
    cv::Mat left, right;
};

Pair Stereogram()
{
    cv::RNG random(21);
    Pair pair{cv::Mat(kHeight, kWidth, CV_8UC1), cv::Mat(kHeight, kWidth, CV_8UC1)};
    random.fill(pair.left, cv::RNG::UNIFORM, 0, 256);
    random.fill(pair.right, cv::RNG::UNIFORM, 0, 256);
    const cv::Rect square(120, 80, 80, 80);
    for (int pass = 0; pass < 2; ++pass)
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const bool inside = square.contains({x, y});
                if (inside != (pass == 1))
                    continue;
                const int target = x - (inside ? 8 : 2);
                if (target >= 0)
                    pair.right.at<std::uint8_t>(y, target) = pair.left.at<std::uint8_t>(y, x);
            }
    return pair;
}

void BlockBench(benchmark::State& state)
{
    cv::setNumThreads(1);
    const Pair pair = Stereogram();
    DrivenBlock block("stereocorrespondence");
    for (const auto& [id, picture] : {std::pair{"sc_input1", &pair.left}, std::pair{"sc_input2", &pair.right}}) {
        IDatatype* image = block.Feed(id, "image", "base");
        image->Init(ImageInfo(COLOR_MODEL_BW, PIXEL_MODEL_8U, kWidth, kHeight).get());
        picture->copyTo(MatOf(image));
    }
    if (!block.Start() || !block.Execute()) {
        state.SkipWithError("the block did not run");
        return;
    }
    const cv::Mat depth = MatOf(block.Output("sc_output"));
    if (cv::countNonZero(depth(cv::Rect(130, 90, 60, 60)) == 128) < 60 * 60 * 8 / 10) {
        state.SkipWithError("the block did not find the square");
        return;
    }
    for (auto _ : state)
        block.Execute();
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

void SGBMBench(benchmark::State& state)
{
    cv::setNumThreads(1);
    const Pair pair = Stereogram();
    const cv::Ptr<cv::StereoSGBM> matcher = cv::StereoSGBM::create(0, 16, 5);
    cv::Mat disparity;
    for (auto _ : state) {
        matcher->compute(pair.left, pair.right, disparity);
        benchmark::DoNotOptimize(disparity.data);
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

BENCHMARK(BlockBench)->Name("opencv/stereo16/block")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(SGBMBench)->Name("opencv/stereo16/sgbm")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace stereo_bench
