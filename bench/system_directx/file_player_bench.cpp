// The file player's own work on every sample, per second of stereo 16-bit
// sound at 44100 Hz: the two channels' gains at -6 dB and at the volume law's
// 0.5 with a balance, beside a plain loop that scales the same samples by one
// gain and truncates (the render ring's way); and the unity gains, which
// leave the samples alone, beside memcpy of the same bytes. Each case is
// followed by its baseline; the ratio is baseline time / case time.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "catalogs/system_directx/player/player_engine.h"

namespace {

constexpr std::size_t kSamples = 2 * 44100;

std::vector<std::int16_t> Tone()
{
    std::vector<std::int16_t> samples(kSamples);
    for (std::size_t i = 0; i < kSamples; ++i)
        samples[i] = static_cast<std::int16_t>(16000.0 * std::sin(0.0627 * double(i / 2)));
    return samples;
}

void BM_ScaleStereoHalf(benchmark::State& state)
{
    std::vector<std::int16_t> samples = Tone();
    for (auto _ : state) {
        Qev::directx::ScaleStereo(samples.data(), samples.size(), 0.5, 0.3532);
        benchmark::DoNotOptimize(samples.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(kSamples * 2));
}
BENCHMARK(BM_ScaleStereoHalf);

void BM_PlainScaleLoop(benchmark::State& state)
{
    std::vector<std::int16_t> samples = Tone();
    const double gain = 0.5;
    for (auto _ : state) {
        for (std::int16_t& sample : samples)
            sample = static_cast<std::int16_t>(sample * gain);
        benchmark::DoNotOptimize(samples.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(kSamples * 2));
}
BENCHMARK(BM_PlainScaleLoop);

void BM_ScaleStereoUnity(benchmark::State& state)
{
    std::vector<std::int16_t> samples = Tone();
    for (auto _ : state) {
        Qev::directx::ScaleStereo(samples.data(), samples.size(), 1.0, 1.0);
        benchmark::DoNotOptimize(samples.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(kSamples * 2));
}
BENCHMARK(BM_ScaleStereoUnity);

void BM_Memcpy(benchmark::State& state)
{
    const std::vector<std::int16_t> samples = Tone();
    std::vector<std::int16_t> copy(kSamples);
    for (auto _ : state) {
        std::memcpy(copy.data(), samples.data(), kSamples * 2);
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(kSamples * 2));
}
BENCHMARK(BM_Memcpy);

}  // namespace

BENCHMARK_MAIN();
