// One callback's pixel work on a 1920 x 1080 BGRA frame: the copy of the
// card's frame into the staging image, as the input block makes it, beside
// one memcpy of the whole frame and cv::Mat::copyTo.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include <opencv2/core.hpp>

#include "common/primitives/copy.h"

namespace {

constexpr int kWidth = 1920, kHeight = 1080, kRowBytes = kWidth * 4;

struct Frames {
    Frames() : card(static_cast<std::size_t>(kRowBytes) * kHeight), image(card.size())
    {
        for (std::size_t i = 0; i < card.size(); ++i) card[i] = static_cast<unsigned char>(i * 7);
    }
    std::vector<unsigned char> card, image;
};

void CopyFrameAsTheBlock(benchmark::State& state)
{
    Frames f;
    for (auto _ : state) {
        prim::copy<prim::u8, prim::C1>({f.card.data(), kRowBytes}, {f.image.data(), kRowBytes}, {kRowBytes, kHeight});
        benchmark::DoNotOptimize(f.image.data());
    }
    state.SetBytesProcessed(state.iterations() * kRowBytes * kHeight);
}
BENCHMARK(CopyFrameAsTheBlock);

void CopyFrameMemcpy(benchmark::State& state)
{
    Frames f;
    for (auto _ : state) {
        std::memcpy(f.image.data(), f.card.data(), f.card.size());
        benchmark::DoNotOptimize(f.image.data());
    }
    state.SetBytesProcessed(state.iterations() * kRowBytes * kHeight);
}
BENCHMARK(CopyFrameMemcpy);

void CopyFrameOpenCV(benchmark::State& state)
{
    Frames f;
    const cv::Mat card(kHeight, kWidth, CV_8UC4, f.card.data(), kRowBytes);
    cv::Mat image(kHeight, kWidth, CV_8UC4, f.image.data(), kRowBytes);
    for (auto _ : state) {
        card.copyTo(image);
        benchmark::DoNotOptimize(image.data);
    }
    state.SetBytesProcessed(state.iterations() * kRowBytes * kHeight);
}
BENCHMARK(CopyFrameOpenCV);

}  // namespace

BENCHMARK_MAIN();
