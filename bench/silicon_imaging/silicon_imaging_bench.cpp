// The conversion of one full 1280 x 1024 frame of 12-bit samples (two bytes
// each, most significant first) into 16-bit samples, beside memcpy of the
// same 2.5 MB and a plain loop that shifts and ors each pair.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "catalogs/silicon_imaging/sample_order.h"

namespace {

constexpr std::size_t kPixels = 1280 * 1024;

struct Frames {
    Frames() : camera(2 * kPixels), samples(kPixels)
    {
        for (std::size_t i = 0; i < camera.size(); ++i)
            camera[i] = static_cast<std::uint8_t>(i * 7);
    }
    std::vector<std::uint8_t> camera;
    std::vector<std::uint16_t> samples;
};

void BigEndianToSamples(benchmark::State& state)
{
    Frames f;
    for (auto _ : state) {
        Qev::silicon_imaging::BigEndianToSamples(f.camera.data(), f.samples.data(), kPixels);
        benchmark::DoNotOptimize(f.samples.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * 2 * kPixels));
}
BENCHMARK(BigEndianToSamples);

void ShiftAndOrLoop(benchmark::State& state)
{
    Frames f;
    for (auto _ : state) {
        const std::uint8_t* source = f.camera.data();
        std::uint16_t* samples = f.samples.data();
        for (std::size_t i = 0; i < kPixels; ++i)
            samples[i] = static_cast<std::uint16_t>((source[2 * i] << 8) | source[2 * i + 1]);
        benchmark::DoNotOptimize(f.samples.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * 2 * kPixels));
}
BENCHMARK(ShiftAndOrLoop);

void Memcpy(benchmark::State& state)
{
    Frames f;
    for (auto _ : state) {
        std::memcpy(f.samples.data(), f.camera.data(), 2 * kPixels);
        benchmark::DoNotOptimize(f.samples.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * 2 * kPixels));
}
BENCHMARK(Memcpy);

}  // namespace

BENCHMARK_MAIN();
