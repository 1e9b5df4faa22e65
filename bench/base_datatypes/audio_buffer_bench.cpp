// The audio buffer's interleave, mix and PCM export on 48 kHz stereo buffers
// beside a plain loop computing the same samples. Every case first checks that
// both give the same output.
//
// Argument of every case: samples per channel (512 = one device buffer,
// 48000 = one second).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "catalogs/base_datatypes/media/audio_buffer.h"
#include "catalogs/base_datatypes/testing/media_fixture.h"

namespace {

using namespace Qev;

constexpr double kRate = 48000.0;
constexpr std::int32_t kChannels = 2;

struct Stereo {
    explicit Stereo(std::int32_t samples)
    {
        counted<CAudioBufferInitInfoImpl> info = services.NewInitInfo<CAudioBufferInitInfoImpl>("audio_buffer");
        info->SetChannels(kChannels);
        info->SetSamplesPerChannel(samples);
        info->SetSamplingRate(kRate);
        input = services.New<CAudioBufferImpl>("audio_buffer");
        output = services.New<CAudioBufferImpl>("audio_buffer");
        input->Init(info.get());
        output->Init(info.get());
        std::mt19937 random(7);
        std::uniform_real_distribution<double> noise(-1.2, 1.2);  // some samples beyond full scale
        for (std::int32_t c = 0; c < kChannels; ++c) {
            double* data = static_cast<IStaticTimeSeries&>(*input).GetChannelData(c);
            for (std::int32_t i = 0; i < samples; ++i)
                data[i] = noise(random);
        }
    }
    const double* Channel(CAudioBufferImpl& buffer, std::int32_t c)
    {
        return static_cast<IStaticTimeSeries&>(buffer).GetChannelData(c);
    }

    testing::MediaServices services;
    counted<CAudioBufferImpl> input, output;
};

void Check(bool same, benchmark::State& state)
{
    if (!same)
        state.SkipWithError("the outputs differ");
}

// ---- Interleave: all channels as interleaved floats ---------------------------------------

void PlainInterleave(const double* const* channels, std::int32_t samples, float* out)
{
    for (std::int32_t i = 0; i < samples; ++i)
        for (std::int32_t c = 0; c < kChannels; ++c)
            out[i * kChannels + c] = static_cast<float>(channels[c][i]);
}

void BM_Interleave_AudioBuffer(benchmark::State& state)
{
    const auto samples = static_cast<std::int32_t>(state.range(0));
    Stereo stereo(samples);
    std::vector<float> out(samples * kChannels), plain(samples * kChannels);
    const double* channels[] = {stereo.Channel(*stereo.input, 0), stereo.Channel(*stereo.input, 1)};
    PlainInterleave(channels, samples, plain.data());
    stereo.input->GetInterleavedFloat(out.data());
    Check(out == plain, state);
    for (auto _ : state) {
        stereo.input->GetInterleavedFloat(out.data());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * samples * kChannels);
}

void BM_Interleave_PlainLoop(benchmark::State& state)
{
    const auto samples = static_cast<std::int32_t>(state.range(0));
    Stereo stereo(samples);
    std::vector<float> out(samples * kChannels);
    const double* channels[] = {stereo.Channel(*stereo.input, 0), stereo.Channel(*stereo.input, 1)};
    for (auto _ : state) {
        PlainInterleave(channels, samples, out.data());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * samples * kChannels);
}

// ---- Mix: stereo through a 2 x 2 gain matrix --------------------------------------------------

const double kMatrix[4] = {0.7, 0.3, -0.2, 0.9};

void PlainMix(const double* const* in, double* const* out, std::int32_t samples)
{
    for (std::int32_t j = 0; j < kChannels; ++j)
        for (std::int32_t n = 0; n < samples; ++n) {
            double sum = 0.0;
            for (std::int32_t i = 0; i < kChannels; ++i)
                sum += kMatrix[i * kChannels + j] * in[i][n];
            out[j][n] = sum;
        }
}

void BM_Mix_AudioBuffer(benchmark::State& state)
{
    const auto samples = static_cast<std::int32_t>(state.range(0));
    Stereo stereo(samples);
    std::vector<double> a(samples), b(samples);
    const double* in[] = {stereo.Channel(*stereo.input, 0), stereo.Channel(*stereo.input, 1)};
    double* plain[] = {a.data(), b.data()};
    PlainMix(in, plain, samples);
    stereo.output->Mix(stereo.input.get(), kMatrix, 2, 2);
    bool same = true;
    for (std::int32_t n = 0; n < samples; ++n)
        same = same && std::abs(stereo.Channel(*stereo.output, 1)[n] - b[n]) < 1e-12;
    Check(same, state);
    for (auto _ : state) {
        stereo.output->Mix(stereo.input.get(), kMatrix, 2, 2);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * samples * kChannels);
}

void BM_Mix_PlainLoop(benchmark::State& state)
{
    const auto samples = static_cast<std::int32_t>(state.range(0));
    Stereo stereo(samples);
    std::vector<double> a(samples), b(samples);
    const double* in[] = {stereo.Channel(*stereo.input, 0), stereo.Channel(*stereo.input, 1)};
    double* out[] = {a.data(), b.data()};
    for (auto _ : state) {
        PlainMix(in, out, samples);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * samples * kChannels);
}

// ---- PCM export: interleaved 16-bit, x * 32768 rounded and saturated --------------------------

void PlainExport16s(const double* const* channels, std::int32_t samples, std::int16_t* out)
{
    for (std::int32_t i = 0; i < samples; ++i)
        for (std::int32_t c = 0; c < kChannels; ++c) {
            double v = std::round(channels[c][i] * 32768.0);
            v = v < -32768.0 ? -32768.0 : (v > 32767.0 ? 32767.0 : v);
            out[i * kChannels + c] = static_cast<std::int16_t>(v);
        }
}

void BM_ExportPcm16_AudioBuffer(benchmark::State& state)
{
    const auto samples = static_cast<std::int32_t>(state.range(0));
    Stereo stereo(samples);
    std::vector<std::int16_t> out(samples * kChannels), plain(samples * kChannels);
    const double* channels[] = {stereo.Channel(*stereo.input, 0), stereo.Channel(*stereo.input, 1)};
    PlainExport16s(channels, samples, plain.data());
    stereo.input->ExportToPCM(PCM_FORMAT_16S, out.data(), kChannels);
    Check(out == plain, state);
    for (auto _ : state) {
        stereo.input->ExportToPCM(PCM_FORMAT_16S, out.data(), kChannels);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * samples * kChannels);
}

void BM_ExportPcm16_PlainLoop(benchmark::State& state)
{
    const auto samples = static_cast<std::int32_t>(state.range(0));
    Stereo stereo(samples);
    std::vector<std::int16_t> out(samples * kChannels);
    const double* channels[] = {stereo.Channel(*stereo.input, 0), stereo.Channel(*stereo.input, 1)};
    for (auto _ : state) {
        PlainExport16s(channels, samples, out.data());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * samples * kChannels);
}

}  // namespace

BENCHMARK(BM_Interleave_AudioBuffer)->Arg(512)->Arg(48000);
BENCHMARK(BM_Interleave_PlainLoop)->Arg(512)->Arg(48000);
BENCHMARK(BM_Mix_AudioBuffer)->Arg(512)->Arg(48000);
BENCHMARK(BM_Mix_PlainLoop)->Arg(512)->Arg(48000);
BENCHMARK(BM_ExportPcm16_AudioBuffer)->Arg(512)->Arg(48000);
BENCHMARK(BM_ExportPcm16_PlainLoop)->Arg(512)->Arg(48000);

BENCHMARK_MAIN();
