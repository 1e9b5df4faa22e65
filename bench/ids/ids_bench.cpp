// One capture step's pixel work on a 1280 x 1024 8-bit frame: the copy out
// of the camera memory (rows the format width apart) into the back image,
// and the in-place mirror of both axes, beside memcpy and cv::flip.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include <opencv2/core.hpp>

#include "common/primitives/copy.h"
#include "common/primitives/geometry.h"

namespace {

constexpr int kWidth = 1280, kHeight = 1024;

struct Frames {
    Frames() : camera(static_cast<std::size_t>(kWidth) * kHeight), image(camera.size())
    {
        for (std::size_t i = 0; i < camera.size(); ++i) camera[i] = static_cast<unsigned char>(i * 7);
    }
    std::vector<unsigned char> camera, image;
};

void CopyPrimitives(benchmark::State& state)
{
    Frames f;
    for (auto _ : state) {
        prim::copy<prim::u8, prim::C1>({f.camera.data(), kWidth}, {f.image.data(), kWidth}, {kWidth, kHeight});
        benchmark::DoNotOptimize(f.image.data());
    }
    state.SetBytesProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(CopyPrimitives);

void CopyMemcpy(benchmark::State& state)
{
    Frames f;
    for (auto _ : state) {
        std::memcpy(f.image.data(), f.camera.data(), f.camera.size());
        benchmark::DoNotOptimize(f.image.data());
    }
    state.SetBytesProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(CopyMemcpy);

void MirrorBothPrimitives(benchmark::State& state)
{
    Frames f;
    for (auto _ : state) {
        prim::mirror<prim::u8, 1>({f.image.data(), kWidth}, {kWidth, kHeight}, prim::Axis::Both);
        benchmark::DoNotOptimize(f.image.data());
    }
    state.SetBytesProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(MirrorBothPrimitives);

void MirrorBothOpenCV(benchmark::State& state)
{
    Frames f;
    cv::Mat image(kHeight, kWidth, CV_8UC1, f.image.data());
    for (auto _ : state) {
        cv::flip(image, image, -1);
        benchmark::DoNotOptimize(f.image.data());
    }
    state.SetBytesProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(MirrorBothOpenCV);

void MirrorRowsPrimitives(benchmark::State& state)
{
    Frames f;
    for (auto _ : state) {
        prim::mirror<prim::u8, 1>({f.image.data(), kWidth}, {kWidth, kHeight}, prim::Axis::Horizontal);
        benchmark::DoNotOptimize(f.image.data());
    }
    state.SetBytesProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(MirrorRowsPrimitives);

void MirrorRowsOpenCV(benchmark::State& state)
{
    Frames f;
    cv::Mat image(kHeight, kWidth, CV_8UC1, f.image.data());
    for (auto _ : state) {
        cv::flip(image, image, 0);
        benchmark::DoNotOptimize(f.image.data());
    }
    state.SetBytesProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(MirrorRowsOpenCV);

}  // namespace

BENCHMARK_MAIN();
