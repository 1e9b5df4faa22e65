// The PCM buffers' mixes and the converter blocks' sample-format conversion,
// each beside a plain C++ loop computing the same values on the same arrays,
// and beside FFmpeg's libswresample where it does the same work:
//  - MixRamped stereo -> mono over 10^7 frames, 16s and 32f, the gains
//    ramping from 0 to 0.5 by 10^-4 a frame (5000 frames), then steady;
//  - Mix stereo -> mono of 0.5 and 0.5, 16s and 32f; libswresample's
//    rematrix with the same matrix (it rounds where the buffer truncates);
//  - 16s -> 32f of 10^7 stereo frames through the buffer's conversion (as
//    convert_pcm runs it); libswresample's s16 -> flt (which scales by
//    2^-15 where the buffer maps -32768..32767 onto -1..1).
// Each buffer case comes first, its baselines after it; a ratio is the
// baseline's time over the buffer's.
#include <benchmark/benchmark.h>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cstdint>
#include <random>
#include <stdexcept>
#include <vector>

#include "catalogs/pcm_audio_buffer/testing/pcm_fixture.h"

namespace {

using namespace Qev;

constexpr std::int32_t kFrames = 10'000'000;
constexpr double kTarget = 0.5;
constexpr double kStep = 1e-4;

struct Format {
    counted<CPCMAudioBufferImpl> stereo, mono, stereoOut;
};

struct Data {
    Data()
    {
        std::mt19937 random(7);
        std::uniform_real_distribution<double> noise(-1.0, 1.0);
        for (std::int32_t format : {PCM_FORMAT_16S, PCM_FORMAT_32F}) {
            Format& f = format == PCM_FORMAT_16S ? s16 : f32;
            f.stereo = services.Buffer(format, 2, kFrames);
            f.mono = services.Buffer(format, 1, kFrames);
            for (std::int32_t i = 0; i < kFrames; ++i) {
                f.stereo->SetSample(i, 0, noise(random), 2);
                f.stereo->SetSample(i, 1, noise(random), 2);
            }
        }
        s16.stereoOut = services.Buffer(PCM_FORMAT_32F, 2, kFrames);
        target = services.Gains(2, 1, {kTarget, kTarget});
        current = services.Gains(2, 1, {0.0, 0.0});
        gains = services.Gains(2, 1, {kTarget, kTarget});
    }
    void ResetRamp() { dynamic_cast<IMatrix<double>&>(*current).SetData(kZero); }

    static constexpr double kZero[2] = {0.0, 0.0};
    testing::PCMServices services;
    Format s16, f32;
    counted<IDoubleMatrix> target, current, gains;
};

Data& Shared()
{
    static Data data;
    return data;
}

void Report(benchmark::State& state) { state.SetItemsProcessed(state.iterations() * kFrames); }

template <class T>
const T* Samples(CPCMAudioBufferImpl& buffer)
{
    return static_cast<const T*>(buffer.GetBuffer());
}
template <class T>
T* Writable(CPCMAudioBufferImpl& buffer)
{
    return static_cast<T*>(buffer.GetBuffer());
}

// ---- MixRamped ------------------------------------------------------------------------------

void MixRampedBuffer(benchmark::State& state, Format& f)
{
    Data& d = Shared();
    for (auto _ : state) {
        d.ResetRamp();
        f.mono->MixRamped(f.stereo.get(), d.target.get(), d.current.get(), kStep, kStep);
        benchmark::ClobberMemory();
    }
    Report(state);
}

// The same gains in a plain loop: each frame moves both gains toward their
// targets, then sums, clamps and stores.
template <class T>
void MixRampedLoop(benchmark::State& state, Format& f, double lo, double hi)
{
    const T* s = Samples<T>(*f.stereo);
    T* out = Writable<T>(*f.mono);
    for (auto _ : state) {
        double g[2] = {0.0, 0.0};
        for (std::int32_t i = 0; i < kFrames; ++i) {
            for (double& gain : g) {
                if (gain < kTarget)
                    gain = kTarget <= gain + kStep ? kTarget : gain + kStep;
                else if (gain > kTarget)
                    gain = kTarget >= gain - kStep ? kTarget : gain - kStep;
            }
            const double sum = static_cast<double>(s[2 * i]) * g[0] + static_cast<double>(s[2 * i + 1]) * g[1];
            out[i] = static_cast<T>(std::max(lo, std::min(sum, hi)));
        }
        benchmark::ClobberMemory();
    }
    Report(state);
}

void BM_MixRamped_16s_Buffer(benchmark::State& state) { MixRampedBuffer(state, Shared().s16); }
void BM_MixRamped_16s_PlainLoop(benchmark::State& state)
{
    MixRampedLoop<std::int16_t>(state, Shared().s16, -32768.0, 32767.0);
}
void BM_MixRamped_32f_Buffer(benchmark::State& state) { MixRampedBuffer(state, Shared().f32); }
void BM_MixRamped_32f_PlainLoop(benchmark::State& state)
{
    MixRampedLoop<float>(state, Shared().f32, -3.4028234663852886e38, 3.4028234663852886e38);
}

// ---- Mix --------------------------------------------------------------------------------------

void MixBuffer(benchmark::State& state, Format& f)
{
    Data& d = Shared();
    for (auto _ : state) {
        f.mono->Mix(f.stereo.get(), d.gains.get());
        benchmark::ClobberMemory();
    }
    Report(state);
}

template <class T>
void MixLoop(benchmark::State& state, Format& f, double lo, double hi)
{
    const T* s = Samples<T>(*f.stereo);
    T* out = Writable<T>(*f.mono);
    for (auto _ : state) {
        for (std::int32_t i = 0; i < kFrames; ++i) {
            const double sum = static_cast<double>(s[2 * i]) * kTarget + static_cast<double>(s[2 * i + 1]) * kTarget;
            out[i] = static_cast<T>(std::max(lo, std::min(sum, hi)));
        }
        benchmark::ClobberMemory();
    }
    Report(state);
}

// A libswresample context between the layouts and formats, at one rate (no
// resampling), with a custom matrix when one is given.
SwrContext* Context(const AVChannelLayout& out, AVSampleFormat outFormat, const AVChannelLayout& in,
                    AVSampleFormat inFormat, const double* matrix)
{
    SwrContext* context = nullptr;
    // The library takes the layouts by pointers to non-const, but reads them.
    if (swr_alloc_set_opts2(&context, const_cast<AVChannelLayout*>(&out), outFormat, 48000,
                            const_cast<AVChannelLayout*>(&in), inFormat, 48000, 0, nullptr) < 0)
        throw std::runtime_error("swr_alloc_set_opts2");
    if (matrix && swr_set_matrix(context, matrix, in.nb_channels) < 0)
        throw std::runtime_error("swr_set_matrix");
    if (swr_init(context) < 0)
        throw std::runtime_error("swr_init");
    return context;
}

void Swresample(benchmark::State& state, SwrContext* context, const void* in, void* out)
{
    const auto* input = static_cast<const std::uint8_t*>(in);
    auto* output = static_cast<std::uint8_t*>(out);
    for (auto _ : state) {
        if (swr_convert(context, &output, kFrames, &input, kFrames) != kFrames)
            state.SkipWithError("swr_convert gave another frame count");
        benchmark::ClobberMemory();
    }
    swr_free(&context);
    Report(state);
}

void SwresampleMix(benchmark::State& state, Format& f, AVSampleFormat format)
{
    const AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO, mono = AV_CHANNEL_LAYOUT_MONO;
    const double matrix[2] = {kTarget, kTarget};
    Swresample(state, Context(mono, format, stereo, format, matrix), f.stereo->GetBuffer(), f.mono->GetBuffer());
}

void BM_Mix_16s_Buffer(benchmark::State& state) { MixBuffer(state, Shared().s16); }
void BM_Mix_16s_PlainLoop(benchmark::State& state) { MixLoop<std::int16_t>(state, Shared().s16, -32768.0, 32767.0); }
void BM_Mix_16s_Swresample(benchmark::State& state) { SwresampleMix(state, Shared().s16, AV_SAMPLE_FMT_S16); }
void BM_Mix_32f_Buffer(benchmark::State& state) { MixBuffer(state, Shared().f32); }
void BM_Mix_32f_PlainLoop(benchmark::State& state)
{
    MixLoop<float>(state, Shared().f32, -3.4028234663852886e38, 3.4028234663852886e38);
}
void BM_Mix_32f_Swresample(benchmark::State& state) { SwresampleMix(state, Shared().f32, AV_SAMPLE_FMT_FLT); }

// ---- 16s -> 32f, as convert_pcm runs it -------------------------------------------------------

void BM_Convert_16s_to_32f_Buffer(benchmark::State& state)
{
    Data& d = Shared();
    for (auto _ : state) {
        d.s16.stereo->ConvertTo32f(d.s16.stereoOut->GetBuffer(), 2);
        benchmark::ClobberMemory();
    }
    Report(state);
}
void BM_Convert_16s_to_32f_PlainLoop(benchmark::State& state)
{
    Data& d = Shared();
    const auto* s = Samples<std::int16_t>(*d.s16.stereo);
    auto* out = Writable<float>(*d.s16.stereoOut);
    for (auto _ : state) {
        for (std::int32_t i = 0; i < 2 * kFrames; ++i)
            out[i] = static_cast<float>((s[i] + 32768) * (2.0 / 65535.0) - 1.0);
        benchmark::ClobberMemory();
    }
    Report(state);
}
void BM_Convert_16s_to_32f_Swresample(benchmark::State& state)
{
    Data& d = Shared();
    const AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    Swresample(state, Context(stereo, AV_SAMPLE_FMT_FLT, stereo, AV_SAMPLE_FMT_S16, nullptr),
               d.s16.stereo->GetBuffer(), d.s16.stereoOut->GetBuffer());
}

BENCHMARK(BM_MixRamped_16s_Buffer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MixRamped_16s_PlainLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MixRamped_32f_Buffer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MixRamped_32f_PlainLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mix_16s_Buffer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mix_16s_PlainLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mix_16s_Swresample)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mix_32f_Buffer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mix_32f_PlainLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mix_32f_Swresample)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Convert_16s_to_32f_Buffer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Convert_16s_to_32f_PlainLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Convert_16s_to_32f_Swresample)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
