// The PCM buffers' conversions of 10^7 samples (5 000 000 stereo frames)
// beside the primitives' vector conversion of the same arrays: 16s -> 32f,
// 32f -> 16s and 24ps -> 32f (the per-sample path through the normalised
// double, whose mapping the vector calls do not share: they scale by 2^15 and
// take the 24-bit values as they are), and the two shifts 16s -> 32s and
// 24ps -> 32s (the same vector calls inside the buffer). Each buffer case is
// followed by its baseline; the ratio is baseline time / buffer time.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "catalogs/pcm_audio_buffer/testing/pcm_fixture.h"
#include "common/primitives/arith.h"
#include "common/primitives/signal.h"

namespace {

using namespace Qev;

constexpr std::int32_t kChannels = 2;
constexpr std::int32_t kFrames = 5'000'000;
constexpr int kSamples = kChannels * kFrames;

struct Data {
    Data()
        : s16(services.Buffer(PCM_FORMAT_16S, kChannels, kFrames)),
          p24(services.Buffer(PCM_FORMAT_24PS, kChannels, kFrames)),
          floats(kSamples),
          wide(kSamples)
    {
        std::mt19937 random(11);
        std::uniform_real_distribution<double> noise(-1.0, 1.0);
        for (std::int32_t f = 0; f < kFrames; ++f)
            for (std::int32_t c = 0; c < kChannels; ++c) {
                s16->SetSample(f, c, noise(random), kChannels);
                p24->SetSample(f, c, noise(random), kChannels);
            }
        for (float& x : floats)
            x = static_cast<float>(noise(random));
    }
    const prim::s16* S16() const { return static_cast<const prim::s16*>(s16->GetBuffer()); }
    const prim::u8* P24() const { return static_cast<const prim::u8*>(p24->GetBuffer()); }

    testing::PCMServices services;
    counted<CPCMAudioBufferImpl> s16, p24;
    std::vector<float> floats;
    std::vector<std::int32_t> wide;
};

Data& Shared()
{
    static Data data;
    return data;
}

void Report(benchmark::State& state)
{
    state.SetItemsProcessed(state.iterations() * kSamples);
}

void BM_Buffer_16s_to_32f(benchmark::State& state)
{
    Data& d = Shared();
    for (auto _ : state) {
        d.s16->ConvertTo32f(d.floats.data(), kChannels);
        benchmark::ClobberMemory();
    }
    Report(state);
}
void BM_Vconvert_16s_to_32f(benchmark::State& state)
{
    Data& d = Shared();
    for (auto _ : state) {
        prim::vconvert<prim::s16, prim::f32>(d.S16(), d.floats.data(), kSamples, 15);
        benchmark::ClobberMemory();
    }
    Report(state);
}

void BM_Buffer_32f_to_16s(benchmark::State& state)
{
    Data& d = Shared();
    for (auto _ : state) {
        d.s16->ConvertFrom32f(d.floats.data(), kChannels);
        benchmark::ClobberMemory();
    }
    Report(state);
}
void BM_Vconvert_32f_to_16s(benchmark::State& state)
{
    Data& d = Shared();
    auto* out = static_cast<prim::s16*>(d.s16->GetBuffer());
    for (auto _ : state) {
        prim::vconvert<prim::f32, prim::s16>(d.floats.data(), out, kSamples, -15, prim::Round::Zero);
        benchmark::ClobberMemory();
    }
    Report(state);
}

void BM_Buffer_24ps_to_32f(benchmark::State& state)
{
    Data& d = Shared();
    for (auto _ : state) {
        d.p24->ConvertTo32f(d.floats.data(), kChannels);
        benchmark::ClobberMemory();
    }
    Report(state);
}
void BM_Vconvert_24ps_to_32f(benchmark::State& state)
{
    Data& d = Shared();
    for (auto _ : state) {
        prim::vconvert_24s_to_32f(d.P24(), d.floats.data(), kSamples);
        benchmark::ClobberMemory();
    }
    Report(state);
}

void BM_Buffer_16s_to_32s_shift(benchmark::State& state)
{
    Data& d = Shared();
    for (auto _ : state) {
        d.s16->ConvertTo32s(d.wide.data(), kChannels);
        benchmark::ClobberMemory();
    }
    Report(state);
}
void BM_Vconvert_16s_to_32s_shift(benchmark::State& state)
{
    Data& d = Shared();
    for (auto _ : state) {
        prim::vconvert<prim::s16, prim::s32>(d.S16(), d.wide.data(), kSamples);
        prim::vlshift_c<prim::s32>(d.wide.data(), 16, d.wide.data(), kSamples);
        benchmark::ClobberMemory();
    }
    Report(state);
}

void BM_Buffer_24ps_to_32s_shift(benchmark::State& state)
{
    Data& d = Shared();
    for (auto _ : state) {
        d.p24->ConvertTo32s(d.wide.data(), kChannels);
        benchmark::ClobberMemory();
    }
    Report(state);
}
void BM_Vconvert_24ps_to_32s_shift(benchmark::State& state)
{
    Data& d = Shared();
    for (auto _ : state) {
        prim::vconvert_24s_to_32s(d.P24(), d.wide.data(), kSamples);
        prim::vlshift_c<prim::s32>(d.wide.data(), 8, d.wide.data(), kSamples);
        benchmark::ClobberMemory();
    }
    Report(state);
}

BENCHMARK(BM_Buffer_16s_to_32f)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Vconvert_16s_to_32f)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Buffer_32f_to_16s)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Vconvert_32f_to_16s)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Buffer_24ps_to_32f)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Vconvert_24ps_to_32f)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Buffer_16s_to_32s_shift)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Vconvert_16s_to_32s_shift)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Buffer_24ps_to_32s_shift)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Vconvert_24ps_to_32s_shift)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
