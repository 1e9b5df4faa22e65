// The base audio catalog's processing blocks, made by the kernel library and
// driven through their hooks, beside plain C++ loops doing the same copies and
// sums, per input buffer, in the same run:
//   rebuffer/block     RebufferAudio, stereo 48 kHz buffers of 512 samples cut
//                      into output buffers of 1764 samples
//   rebuffer/loop      the same: each input's samples copied into the output
//                      buffer at the write position, a full buffer started
//                      again at 0
//   smoothed_mix/block AudioMixer, Smoothed mode with a 2 x 2 matrix, on stereo
//                      48 kHz buffers of 1024 samples; the target changes every
//                      buffer, so the gains ramp all along
//   smoothed_mix/loop  the same ramp and weighted sums in a plain loop
//   features_rms/block AudioFeatures, Volume of channel 0 of stereo 48 kHz
//                      buffers of 1024 samples
//   features_rms/loop  the root mean square in a plain loop
//   features_peak/block AudioFeatures, absolute peak and its index, same buffers
//   features_peak/loop the largest and smallest sample and their first
//                      indexes in one plain loop
//   threshold_scan/block ThresholdCrossingDetector scanning the same buffers
//                      for an upward crossing that never comes (every sample
//                      compared)
//   threshold_scan/loop the same comparisons in a plain loop
//   magnitude_phase/block MagnitudePhaseFft, linear magnitude and phase of a
//                      1024-point stereo spectrum in the packed layout, both
//                      outputs linked
//   magnitude_phase/loop the same bins unpacked, hypot and atan2 in a plain loop
//   pcm_smoothed_mix/block PCMAudioMixer, Smoothed mode with a 2 x 2 matrix, on
//                      16-bit stereo PCM buffers of 1024 frames; the target
//                      changes every buffer, so the gains ramp all along
//   pcm_smoothed_mix/loop the same ramp and weighted sums on the 16-bit
//                      samples, limited to their range, in a plain loop
//   compose_pcm/block  ComposePCMchannels, two mono 16-bit PCM buffers of 1024
//                      frames into one stereo buffer
//   compose_pcm/loop   the same interleave in a plain loop
// Before timing, each block's output is checked against its loop's; a
// mismatch skips the case with an error. The timed loops call the block's
// Execute as the engine does, on one clock time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "catalogs/base/audio/audio_test_buffers.h"
#include "catalogs/base_audio/testing/fft_buffers.h"
#include "qev/IMatrix.h"
#include "qev/IPCMAudioBuffer.h"
#include "qev/IScalarDatatypes.h"
#include "sdk/typed_access.h"

namespace {

using namespace Qev;
using namespace Qev::testing;

constexpr double kRate = 48000.0;
constexpr int kChannels = 2;
constexpr int kInputSamples = 512;
constexpr int kOutputSamples = 1764;
constexpr int kMixSamples = 1024;

Channels Signal(int samples, int index)
{
    Channels channels(kChannels, std::vector<double>(static_cast<std::size_t>(samples)));
    for (int c = 0; c < kChannels; ++c)
        for (int n = 0; n < samples; ++n)
            channels[static_cast<std::size_t>(c)][static_cast<std::size_t>(n)] =
                0.001 * static_cast<double>((index * samples + n) % 997) - 0.5 * c;
    return channels;
}

// ---- Rebuffering ------------------------------------------------------------------------

// The plain loop: the output buffer being filled and its write position.
struct LoopRebuffer {
    Channels output = Channels(kChannels, std::vector<double>(kOutputSamples, 0.0));
    int write = 0;
    int completed = 0;

    void Feed(const Channels& input)
    {
        int read = 0;
        while (read < kInputSamples) {
            const int count = std::min(kInputSamples - read, kOutputSamples - write);
            for (int c = 0; c < kChannels; ++c)
                std::copy_n(input[c].data() + read, count, output[c].data() + write);
            read += count;
            write += count;
            if (write == kOutputSamples) {
                ++completed;
                benchmark::DoNotOptimize(output[0].data());
                write = 0;
            }
        }
    }
};

struct BlockRebuffer {
    BlockRebuffer()
    {
        block.SetInt("bufferinf type", 1);
        block.SetInt("number_of_samples", kOutputSamples);
        input = block.Feed("input_audio_stream", "audio_buffer", "base");
        Fill(input, kRate, Signal(kInputSamples, 0));
        started = block.Start();
    }
    ~BlockRebuffer() { block.Finish(); }

    DrivenBlock block{"rebufferaudio"};
    IDatatype* input = nullptr;
    bool started = false;
};

void BM_RebufferBlock(benchmark::State& state)
{
    BlockRebuffer rebuffer;
    if (!rebuffer.started) {
        state.SkipWithError("the block does not start");
        return;
    }
    // Check: 7 inputs complete 2 buffers, which hold the loop's.
    LoopRebuffer loop;
    Channels completed;
    rebuffer.block.Renewed("output_audio_stream");
    for (int k = 0; k < 7; ++k) {
        const Channels input = Signal(kInputSamples, k);
        Fill(rebuffer.input, kRate, input);
        rebuffer.block.Execute();
        const int before = loop.completed;
        loop.Feed(input);
        if (loop.completed != before && Read(rebuffer.block.Output("output_audio_stream")) != loop.output) {
            state.SkipWithError("the block's output differs from the loop's");
            return;
        }
    }
    auto& series = dynamic_cast<IStaticTimeSeries&>(*rebuffer.input);
    const Channels input = Signal(kInputSamples, 1);
    for (int c = 0; c < kChannels; ++c)
        std::copy(input[c].begin(), input[c].end(), series.GetChannelData(c));
    IBlockOperations& block = rebuffer.block.Operations();
    for (auto _ : state)
        block.Execute();
    state.SetItemsProcessed(state.iterations() * kInputSamples * kChannels);
}

void BM_RebufferLoop(benchmark::State& state)
{
    LoopRebuffer loop;
    const Channels input = Signal(kInputSamples, 1);
    for (auto _ : state) {
        loop.Feed(input);
        benchmark::DoNotOptimize(loop.write);
    }
    state.SetItemsProcessed(state.iterations() * kInputSamples * kChannels);
}

// ---- Smoothed mixing -------------------------------------------------------------------------

constexpr std::array<std::array<double, 4>, 2> kTargets = {{{0.25, 0.75, 0.5, 1.0}, {1.0, 0.0, 0.125, 0.5}}};
constexpr double kStep = 0.0005;

// The plain loop: per output channel and sample, each gain of the column
// moved toward the target by at most the step, then the weighted sum.
struct LoopMix {
    std::array<double, 4> gains = {1.0, 0.0, 0.0, 1.0};
    Channels output = Channels(kChannels, std::vector<double>(kMixSamples, 0.0));

    void Mix(const Channels& input, const std::array<double, 4>& target)
    {
        for (int j = 0; j < kChannels; ++j) {
            double* out = output[j].data();
            for (int n = 0; n < kMixSamples; ++n) {
                double sum = 0.0;
                for (int i = 0; i < kChannels; ++i) {
                    double& g = gains[static_cast<std::size_t>(i * kChannels + j)];
                    const double t = target[static_cast<std::size_t>(i * kChannels + j)];
                    g = g < t ? std::min(g + kStep, t) : std::max(g - kStep, t);
                    sum += g * input[i][static_cast<std::size_t>(n)];
                }
                out[n] = sum;
            }
        }
    }
};

struct BlockMix {
    BlockMix()
    {
        block.SetInt("mode", 1);
        block.SetDouble("up_step", kStep);
        block.SetDouble("down_step", kStep);
        input = block.Feed("input_audio_stream", "audio_buffer", "base");
        Fill(input, kRate, Signal(kMixSamples, 0));
        started = block.Start();
        matrix = &dynamic_cast<IMatrix<double>&>(
            *Pins(block.Block()).GetParameters()->GetItem("matrix-mixing")->GetDatatype());
    }
    ~BlockMix() { block.Finish(); }
    // The target of buffer k, as a user's change at run time sets it.
    void Target(int k)
    {
        const auto& target = kTargets[static_cast<std::size_t>(k % 2)];
        block.SetValue("matrix-mixing", "double-matrix", MatrixInitInfo("double-matrix", 2, 2).get(),
                       [&](IDatatype* d) { dynamic_cast<IMatrix<double>&>(*d).SetData(target.data()); });
    }

    DrivenBlock block{"mixing_channel"};
    IDatatype* input = nullptr;
    IMatrix<double>* matrix = nullptr;
    bool started = false;
};

void BM_SmoothedMixBlock(benchmark::State& state)
{
    BlockMix mix;
    if (!mix.started) {
        state.SkipWithError("the block does not start");
        return;
    }
    LoopMix loop;
    const Channels input = Signal(kMixSamples, 1);
    Fill(mix.input, kRate, input);
    for (int k = 0; k < 3; ++k) {
        mix.Target(k);
        mix.block.Execute();
        loop.Mix(input, kTargets[static_cast<std::size_t>(k % 2)]);
        if (Read(mix.block.Output("output_sample")) != loop.output) {
            state.SkipWithError("the block's output differs from the loop's");
            return;
        }
    }
    // The target changes every buffer, in place, as the parameter's object.
    IBlockOperations& block = mix.block.Operations();
    int k = 3;
    for (auto _ : state) {
        mix.matrix->SetData(kTargets[static_cast<std::size_t>(k++ % 2)].data());
        block.Execute();
    }
    state.SetItemsProcessed(state.iterations() * kMixSamples * kChannels);
}

void BM_SmoothedMixLoop(benchmark::State& state)
{
    LoopMix loop;
    const Channels input = Signal(kMixSamples, 1);
    int k = 3;
    for (auto _ : state) {
        loop.Mix(input, kTargets[static_cast<std::size_t>(k++ % 2)]);
        benchmark::DoNotOptimize(loop.output[0].data());
    }
    state.SetItemsProcessed(state.iterations() * kMixSamples * kChannels);
}

// ---- Features and the threshold scan ----------------------------------------------------------

constexpr int kFeatureSamples = 1024;
constexpr int kVolume = 0;
constexpr int kAbsolutePeak = 4;

double LoopRms(const std::vector<double>& x)
{
    double sum = 0.0;
    for (const double v : x)
        sum += v * v;
    return std::sqrt(sum) / std::sqrt(static_cast<double>(x.size()));
}

// The absolute peak, a tie to the positive one, and its index.
std::pair<double, int> LoopPeak(const std::vector<double>& x)
{
    int high = 0;
    int low = 0;
    for (int i = 1; i < static_cast<int>(x.size()); ++i) {
        if (x[static_cast<std::size_t>(i)] > x[static_cast<std::size_t>(high)])
            high = i;
        if (x[static_cast<std::size_t>(i)] < x[static_cast<std::size_t>(low)])
            low = i;
    }
    const double h = x[static_cast<std::size_t>(high)];
    const double l = x[static_cast<std::size_t>(low)];
    return std::fabs(l) > std::fabs(h) ? std::pair{std::fabs(l), low} : std::pair{std::fabs(h), high};
}

struct BlockFeature {
    explicit BlockFeature(int feature)
    {
        block.SetInt("feature", feature);
        input = block.Feed("input_audio_stream", "audio_buffer", "base");
        Fill(input, kRate, Signal(kFeatureSamples, 1));
        started = block.Start();
    }
    ~BlockFeature() { block.Finish(); }
    double Value() const { return dynamic_cast<IDouble&>(*block.Output("output_value")).GetValue(); }
    int Index() const { return dynamic_cast<IInt&>(*block.Output("output_samplendx")).GetValue(); }

    DrivenBlock block{"audio_feature"};
    IDatatype* input = nullptr;
    bool started = false;
};

// The block on the buffer, first checked against the loop's answer.
template <class Check>
void RunFeatureBlock(benchmark::State& state, int which, Check matchesLoop)
{
    BlockFeature feature(which);
    if (!feature.started || !feature.block.Execute() || !matchesLoop(feature)) {
        state.SkipWithError("the block does not start or differs from the loop");
        return;
    }
    IBlockOperations& block = feature.block.Operations();
    for (auto _ : state)
        block.Execute();
    state.SetItemsProcessed(state.iterations() * kFeatureSamples);
}

// The loop on the same buffer.
template <class Loop>
void RunFeatureLoop(benchmark::State& state, Loop loop)
{
    const std::vector<double> x = Signal(kFeatureSamples, 1)[0];
    for (auto _ : state) {
        benchmark::DoNotOptimize(x.data());
        benchmark::DoNotOptimize(loop(x));
    }
    state.SetItemsProcessed(state.iterations() * kFeatureSamples);
}

void BM_FeatureRmsBlock(benchmark::State& state)
{
    RunFeatureBlock(state, kVolume, [](const BlockFeature& feature) {
        return std::fabs(feature.Value() - LoopRms(Signal(kFeatureSamples, 1)[0])) <= 1e-12;
    });
}

void BM_FeatureRmsLoop(benchmark::State& state) { RunFeatureLoop(state, &LoopRms); }

void BM_FeaturePeakBlock(benchmark::State& state)
{
    RunFeatureBlock(state, kAbsolutePeak, [](const BlockFeature& feature) {
        const auto [value, index] = LoopPeak(Signal(kFeatureSamples, 1)[0]);
        return feature.Value() == value && feature.Index() == index;
    });
}

void BM_FeaturePeakLoop(benchmark::State& state) { RunFeatureLoop(state, &LoopPeak); }

// Samples below the threshold: 0.3 sin, nothing reaches 0.5.
Channels Quiet()
{
    Channels channels(kChannels, std::vector<double>(kFeatureSamples));
    for (int c = 0; c < kChannels; ++c)
        for (int n = 0; n < kFeatureSamples; ++n)
            channels[static_cast<std::size_t>(c)][static_cast<std::size_t>(n)] =
                0.3 * std::sin(0.01 * static_cast<double>(n) + c);
    return channels;
}

// Upward crossings of 0.5 on the signed signal, as the block looks for them.
int LoopScan(const std::vector<double>& x, double& previous)
{
    int i = 0;
    for (; i < static_cast<int>(x.size()); ++i) {
        const double v = x[static_cast<std::size_t>(i)];
        if (previous < 0.5 && v >= 0.5)
            break;
        previous = v;
    }
    return i;
}

void BM_ThresholdScanBlock(benchmark::State& state)
{
    DrivenBlock threshold("audio_threshold");
    threshold.SetInt("direction", 1);
    threshold.SetInt("signmode", 1);
    IDatatype* input = threshold.Feed("input_audio_stream", "audio_buffer", "base");
    Fill(input, kRate, Quiet());
    if (!threshold.Start() || !threshold.Execute() || !threshold.Execute() || threshold.Renewed("output_samplendx")) {
        state.SkipWithError("the block does not start or finds a crossing");
        return;
    }
    IBlockOperations& block = threshold.Operations();
    for (auto _ : state)
        block.Execute();
    state.SetItemsProcessed(state.iterations() * kFeatureSamples);
    threshold.Finish();
}

void BM_ThresholdScanLoop(benchmark::State& state)
{
    const std::vector<double> x = Quiet()[0];
    double previous = 0.0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(x.data());
        benchmark::DoNotOptimize(LoopScan(x, previous));
    }
    state.SetItemsProcessed(state.iterations() * kFeatureSamples);
}

// ---- Magnitude and phase of a spectrum ---------------------------------------------------------

constexpr int kFftOrder = 10;
constexpr int kFftSize = 1 << kFftOrder;

// A packed spectrum per channel: R0, R1, I1, ..., R(N/2).
Channels Packed()
{
    Channels channels(kChannels, std::vector<double>(kFftSize));
    for (int c = 0; c < kChannels; ++c)
        for (int i = 0; i < kFftSize; ++i)
            channels[static_cast<std::size_t>(c)][static_cast<std::size_t>(i)] =
                std::cos(0.37 * i + c) * (1.0 + 0.01 * (i % 17));
    return channels;
}

// Column k of the magnitude and phase rows, per channel.
struct LoopSpectrum {
    Channels module = Channels(kChannels, std::vector<double>(kFftSize / 2));
    Channels phase = Channels(kChannels, std::vector<double>(kFftSize / 2));

    void Compute(const Channels& packed)
    {
        for (int c = 0; c < kChannels; ++c) {
            const double* p = packed[static_cast<std::size_t>(c)].data();
            double* m = module[static_cast<std::size_t>(c)].data();
            double* a = phase[static_cast<std::size_t>(c)].data();
            m[0] = std::hypot(p[0], 0.0);
            a[0] = std::atan2(0.0, p[0]);
            for (int k = 1; k < kFftSize / 2; ++k) {
                m[k] = std::hypot(p[2 * k - 1], p[2 * k]);
                a[k] = std::atan2(p[2 * k], p[2 * k - 1]);
            }
        }
    }
};

Channels Rows(IDatatype* matrix)
{
    auto& cells = dynamic_cast<IMatrix<double>&>(*matrix);
    Channels rows;
    for (std::int32_t r = 0; r < cells.GetRows(); ++r)
        rows.emplace_back(cells.GetData() + r * cells.GetCols(), cells.GetData() + (r + 1) * cells.GetCols());
    return rows;
}

void BM_MagnitudePhaseBlock(benchmark::State& state)
{
    DrivenBlock spectra("magnitude_phase_fft");
    spectra.SetInt("magnitude_scale", 0);
    const Channels packed = Packed();
    FeedFft(spectra, "input_fft", kFftOrder, kRate, packed);
    // Both outputs read by matrix file writers of a patch that does not run.
    RunningPatch patch;
    patch.Patch().AddBlock(spectra.Block(), "spectra");
    for (const char* output : {"output_module", "output_phase"})
        patch.Link(spectra.Block(), output, patch.Add("base", "doublematrix_to_file", output), "value");
    LoopSpectrum loop;
    loop.Compute(packed);
    if (!spectra.Start() || !spectra.Execute() || Rows(spectra.Output("output_module")) != loop.module ||
        Rows(spectra.Output("output_phase")) != loop.phase) {
        state.SkipWithError("the block does not start or differs from the loop");
        return;
    }
    IBlockOperations& block = spectra.Operations();
    for (auto _ : state)
        block.Execute();
    state.SetItemsProcessed(state.iterations() * kFftSize / 2 * kChannels);
    spectra.Finish();
}

void BM_MagnitudePhaseLoop(benchmark::State& state)
{
    const Channels packed = Packed();
    LoopSpectrum loop;
    for (auto _ : state) {
        loop.Compute(packed);
        benchmark::DoNotOptimize(loop.module[0].data());
        benchmark::DoNotOptimize(loop.phase[0].data());
    }
    state.SetItemsProcessed(state.iterations() * kFftSize / 2 * kChannels);
}

// ---- PCM blocks ------------------------------------------------------------------------------

constexpr int kPCMFrames = 1024;

using Samples16 = std::vector<std::int16_t>;

Samples16 Signal16(int count, int index)
{
    Samples16 samples(static_cast<std::size_t>(count));
    for (int n = 0; n < count; ++n)
        samples[static_cast<std::size_t>(n)] = static_cast<std::int16_t>(((index * count + n) * 97) % 60000 - 30000);
    return samples;
}

IPCMAudioBuffer* FeedPCM16(DrivenBlock& block, const char* input, int channels, const Samples16& samples)
{
    IDatatype* datatype = block.Feed(input, "pcm_audio_buffer", "base");
    auto info = CreateDatatypeInitInfoAs<IPCMAudioBufferInitInfo>(&Services(), "base", "pcm_audio_buffer");
    info->SetSampleRate(static_cast<std::int32_t>(kRate));
    info->SetChannels(static_cast<std::uint16_t>(channels));
    info->SetNumberOfSamples(kPCMFrames);
    info->SetSampleFormat(PCM_FORMAT_16S);
    datatype->Done();
    datatype->Init(info.get());
    auto* buffer = dynamic_cast<IPCMAudioBuffer*>(datatype);
    std::copy(samples.begin(), samples.end(), static_cast<std::int16_t*>(buffer->GetBuffer()));
    return buffer;
}

const std::int16_t* Output16(const DrivenBlock& block)
{
    return static_cast<const std::int16_t*>(dynamic_cast<IPCMAudioBuffer&>(*block.Output("output")).GetBuffer());
}

// The plain loop: per frame, each gain moved toward its target by at most the
// step, then per output channel the weighted sum, limited and rounded.
struct LoopPCMMix {
    std::array<double, 4> gains = {0.0, 0.0, 0.0, 0.0};
    Samples16 output = Samples16(kPCMFrames * kChannels);

    void Mix(const Samples16& input, const std::array<double, 4>& target)
    {
        for (int f = 0; f < kPCMFrames; ++f) {
            for (std::size_t i = 0; i < gains.size(); ++i) {
                double& g = gains[i];
                g = g < target[i] ? std::min(g + kStep, target[i]) : std::max(g - kStep, target[i]);
            }
            const double left = input[static_cast<std::size_t>(2 * f)];
            const double right = input[static_cast<std::size_t>(2 * f + 1)];
            for (int j = 0; j < kChannels; ++j) {
                const double sum = gains[static_cast<std::size_t>(j)] * left + gains[static_cast<std::size_t>(2 + j)] * right;
                output[static_cast<std::size_t>(2 * f + j)] =
                    static_cast<std::int16_t>(std::lrint(std::clamp(sum, -32768.0, 32767.0)));
            }
        }
    }
};

void BM_PCMSmoothedMixBlock(benchmark::State& state)
{
    DrivenBlock block("pcm_mixer");
    block.SetInt("mode", 1);
    block.SetDouble("up_step", kStep);
    block.SetDouble("down_step", kStep);
    const Samples16 input = Signal16(kPCMFrames * kChannels, 1);
    FeedPCM16(block, "input", kChannels, input);
    if (!block.Start()) {
        state.SkipWithError("the block does not start");
        return;
    }
    auto& matrix = dynamic_cast<IMatrix<double>&>(
        *Pins(block.Block()).GetParameters()->GetItem("pan_pot_matrix")->GetDatatype());
    LoopPCMMix loop;
    for (int k = 0; k < 3; ++k) {
        matrix.SetData(kTargets[static_cast<std::size_t>(k % 2)].data());
        block.Execute();
        loop.Mix(input, kTargets[static_cast<std::size_t>(k % 2)]);
        const std::int16_t* out = Output16(block);
        for (std::size_t n = 0; n < loop.output.size(); ++n)
            if (std::abs(out[n] - loop.output[n]) > 1) {
                state.SkipWithError("the block's output differs from the loop's");
                return;
            }
    }
    IBlockOperations& operations = block.Operations();
    int k = 3;
    for (auto _ : state) {
        matrix.SetData(kTargets[static_cast<std::size_t>(k++ % 2)].data());
        operations.Execute();
    }
    state.SetItemsProcessed(state.iterations() * kPCMFrames * kChannels);
    block.Finish();
}

void BM_PCMSmoothedMixLoop(benchmark::State& state)
{
    LoopPCMMix loop;
    const Samples16 input = Signal16(kPCMFrames * kChannels, 1);
    int k = 3;
    for (auto _ : state) {
        loop.Mix(input, kTargets[static_cast<std::size_t>(k++ % 2)]);
        benchmark::DoNotOptimize(loop.output.data());
    }
    state.SetItemsProcessed(state.iterations() * kPCMFrames * kChannels);
}

void InterleaveLoop(const Samples16& left, const Samples16& right, Samples16& output)
{
    for (std::size_t f = 0; f < left.size(); ++f) {
        output[2 * f] = left[f];
        output[2 * f + 1] = right[f];
    }
}

void BM_ComposePCMBlock(benchmark::State& state)
{
    DrivenBlock block("compose_pcm_channels");
    const Samples16 left = Signal16(kPCMFrames, 1);
    const Samples16 right = Signal16(kPCMFrames, 2);
    FeedPCM16(block, "input_0", 1, left);
    FeedPCM16(block, "input_1", 1, right);
    if (!block.Start() || !block.Execute()) {
        state.SkipWithError("the block does not start");
        return;
    }
    Samples16 expected(kPCMFrames * 2);
    InterleaveLoop(left, right, expected);
    if (!std::equal(expected.begin(), expected.end(), Output16(block))) {
        state.SkipWithError("the block's output differs from the loop's");
        return;
    }
    IBlockOperations& operations = block.Operations();
    for (auto _ : state)
        operations.Execute();
    state.SetItemsProcessed(state.iterations() * kPCMFrames * 2);
    block.Finish();
}

void BM_ComposePCMLoop(benchmark::State& state)
{
    const Samples16 left = Signal16(kPCMFrames, 1);
    const Samples16 right = Signal16(kPCMFrames, 2);
    Samples16 output(kPCMFrames * 2);
    for (auto _ : state) {
        InterleaveLoop(left, right, output);
        benchmark::DoNotOptimize(output.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPCMFrames * 2);
}

}  // namespace

BENCHMARK(BM_RebufferBlock)->Name("rebuffer/block");
BENCHMARK(BM_RebufferLoop)->Name("rebuffer/loop");
BENCHMARK(BM_SmoothedMixBlock)->Name("smoothed_mix/block");
BENCHMARK(BM_SmoothedMixLoop)->Name("smoothed_mix/loop");
BENCHMARK(BM_FeatureRmsBlock)->Name("features_rms/block");
BENCHMARK(BM_FeatureRmsLoop)->Name("features_rms/loop");
BENCHMARK(BM_FeaturePeakBlock)->Name("features_peak/block");
BENCHMARK(BM_FeaturePeakLoop)->Name("features_peak/loop");
BENCHMARK(BM_ThresholdScanBlock)->Name("threshold_scan/block");
BENCHMARK(BM_ThresholdScanLoop)->Name("threshold_scan/loop");
BENCHMARK(BM_MagnitudePhaseBlock)->Name("magnitude_phase/block");
BENCHMARK(BM_MagnitudePhaseLoop)->Name("magnitude_phase/loop");
BENCHMARK(BM_PCMSmoothedMixBlock)->Name("pcm_smoothed_mix/block");
BENCHMARK(BM_PCMSmoothedMixLoop)->Name("pcm_smoothed_mix/loop");
BENCHMARK(BM_ComposePCMBlock)->Name("compose_pcm/block");
BENCHMARK(BM_ComposePCMLoop)->Name("compose_pcm/loop");
BENCHMARK_MAIN();
