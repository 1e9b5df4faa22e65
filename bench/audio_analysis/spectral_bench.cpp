// The audio analysis module's FFT block, made by the kernel library and driven
// through its hooks, beside a direct FFTW plan doing the same work, in frames
// per second (a frame is one channel's spectrum), in the same run:
//   fft/block/N        FFTTransform, Hann window, "Accurate" (a measured FFTW
//                      plan), stereo 44100 Hz buffers of N/4 samples: each
//                      Execute slides both channels' windows on by N/4 and
//                      makes their spectra
//   fft/block_fast/N   the same with "Fast" (an estimated plan)
//   fft/fftw/N         per channel the same window slid on, multiplied by the
//                      Hann window into a measured r2c plan's input, the plan
//                      run, and the magnitudes of its N/2 + 1 bins
//   fft/numpy/N        numpy.fft.rfft of the same windowed frames, one call a
//                      frame, timed by python3 (/usr/bin/python3 with numpy;
//                      skipped without them), with the magnitudes
// N is 1024 and 4096. Before timing, the block's spectra are checked against
// the plan's bins; a mismatch skips the case with an error.
#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "catalogs/base/audio/audio_test_buffers.h"
#include "common/files/programs.h"
#include "common/files/test_folder.h"
#include "qev/IFftBuffer.h"

namespace spectral_bench {

using namespace Qev;
using namespace Qev::testing;

constexpr double kRate = 44100.0;
constexpr int kChannels = 2;
constexpr int kHann = 4;
// Size items of 1024 and 4096 points.
std::int32_t SizeItem(int n) { return n == 1024 ? 3 : 5; }

// A stream of `buffers` buffers of `hop` samples per channel.
Channels Signal(int hop, int buffers)
{
    Channels channels(kChannels, std::vector<double>(static_cast<std::size_t>(hop) * buffers));
    for (int c = 0; c < kChannels; ++c)
        for (std::size_t i = 0; i < channels[static_cast<std::size_t>(c)].size(); ++i)
            channels[static_cast<std::size_t>(c)][i] =
                std::sin(0.01 * static_cast<double>(i) * (c + 1)) + 0.001 * static_cast<double>(i % 97);
    return channels;
}

Channels Buffer(const Channels& stream, int hop, int k)
{
    Channels buffer;
    for (const auto& channel : stream)
        buffer.emplace_back(channel.begin() + static_cast<std::ptrdiff_t>(k) * hop,
                            channel.begin() + static_cast<std::ptrdiff_t>(k + 1) * hop);
    return buffer;
}

std::vector<double> HannTable(int n)
{
    std::vector<double> w(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k)
        w[static_cast<std::size_t>(k)] = 0.5 - 0.5 * std::cos(2.0 * M_PI * k / (n - 1));
    return w;
}

// The direct plan with its window and per-channel histories.
struct DirectFft {
    explicit DirectFft(int size) : n(size), hop(size / 4), window(HannTable(size))
    {
        in = fftw_alloc_real(static_cast<std::size_t>(n));
        out = fftw_alloc_complex(static_cast<std::size_t>(n / 2 + 1));
        plan = fftw_plan_dft_r2c_1d(n, in, out, FFTW_MEASURE);
        history.assign(kChannels, std::vector<double>(static_cast<std::size_t>(n), 0.0));
        magnitudes.assign(static_cast<std::size_t>(n / 2 + 1), 0.0);
    }
    ~DirectFft()
    {
        fftw_destroy_plan(plan);
        fftw_free(in);
        fftw_free(out);
    }
    // One buffer: per channel the window slid on, the spectrum, the
    // magnitudes; the callback sees each channel's bins.
    template <class F>
    void Feed(const Channels& buffer, F&& seen, bool magnitude = true)
    {
        const std::size_t size = static_cast<std::size_t>(n), step = static_cast<std::size_t>(hop);
        for (int c = 0; c < kChannels; ++c) {
            double* h = history[static_cast<std::size_t>(c)].data();
            std::memmove(h, h + step, (size - step) * sizeof(double));
            std::memcpy(h + (size - step), buffer[static_cast<std::size_t>(c)].data(), step * sizeof(double));
            for (std::size_t i = 0; i < size; ++i)
                in[i] = h[i] * window[i];
            fftw_execute(plan);
            for (int k = 0; magnitude && k <= n / 2; ++k)
                magnitudes[static_cast<std::size_t>(k)] = std::sqrt(out[k][0] * out[k][0] + out[k][1] * out[k][1]);
            seen(c);
        }
    }

    int n;
    int hop;
    std::vector<double> window;
    double* in = nullptr;
    fftw_complex* out = nullptr;
    fftw_plan plan = nullptr;
    Channels history;
    std::vector<double> magnitudes;
};

struct BlockFft {
    BlockFft(int n, std::int32_t type) : hop(n / 4)
    {
        block.SetInt("FftTransform_fftsize", SizeItem(n));
        block.SetInt("FftTransform_windowtype", kHann);
        block.SetInt("FftTransform_ffttype", type);
        input = block.Feed("input_data", "audio_buffer", "base");
        Fill(input, kRate, Buffer(Signal(hop, 1), hop, 0));
        started = block.Start();
    }
    ~BlockFft() { block.Finish(); }

    DrivenBlock block{"fast_fourier_transform"};
    int hop;
    IDatatype* input = nullptr;
    bool started = false;
};

// The block's spectra of eight buffers beside the plan's bins.
bool SameSpectra(int n, std::int32_t type)
{
    constexpr int kBuffers = 8;
    BlockFft fft(n, type);
    DirectFft direct(n);
    if (!fft.started)
        return false;
    const Channels stream = Signal(fft.hop, kBuffers);
    double largest = 0.0, difference = 0.0;
    for (int k = 0; k < kBuffers; ++k) {
        const Channels buffer = Buffer(stream, fft.hop, k);
        Fill(fft.input, kRate, buffer);
        fft.block.Execute();
        auto& spectrum = dynamic_cast<IFftBuffer&>(*fft.block.Output("output_fftbuffer"));
        direct.Feed(buffer, [&](int c) {
            const double* pack = spectrum.GetChannelData(c);
            for (int b = 0; b <= n / 2; ++b) {
                const double re = b == 0 ? pack[0] : b == n / 2 ? pack[n - 1] : pack[2 * b - 1];
                const double im = b == 0 || b == n / 2 ? 0.0 : pack[2 * b];
                largest = std::max(largest, std::hypot(direct.out[b][0], direct.out[b][1]));
                difference = std::max(difference, std::hypot(re - direct.out[b][0], im - direct.out[b][1]));
            }
        });
    }
    return difference <= 1e-9 * largest;
}

void BM_FftBlock(benchmark::State& state, std::int32_t type)
{
    const int n = static_cast<int>(state.range(0));
    if (!SameSpectra(n, type)) {
        state.SkipWithError("the block's spectra differ from the plan's");
        return;
    }
    BlockFft fft(n, type);
    Fill(fft.input, kRate, Buffer(Signal(fft.hop, 1), fft.hop, 0));
    for (auto _ : state) {
        fft.block.Operations().Execute();
        benchmark::DoNotOptimize(fft.block.Output("output_fftbuffer"));
    }
    state.counters["frames_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kChannels, benchmark::Counter::kIsRate);
}

void BM_FftDirect(benchmark::State& state, bool magnitude)
{
    const int n = static_cast<int>(state.range(0));
    DirectFft direct(n);
    const Channels buffer = Buffer(Signal(n / 4, 1), n / 4, 0);
    for (auto _ : state)
        direct.Feed(
            buffer,
            [&](int) {
                benchmark::DoNotOptimize(direct.out);
                benchmark::DoNotOptimize(direct.magnitudes.data());
            },
            magnitude);
    state.counters["frames_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kChannels, benchmark::Counter::kIsRate);
}

// numpy on the frames of the same stream, timed in python3 itself: the rate
// it prints is the counter, the iteration's own time the whole run.
constexpr const char* kNumpyScript = R"(
import sys, time
import numpy as np
path, n, channels = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
hop = n // 4
stream = np.fromfile(path, dtype=np.float64).reshape(channels, -1)
window = 0.5 - 0.5 * np.cos(2.0 * np.pi * np.arange(n) / (n - 1))
frames = [stream[c, i:i + n] for i in range(0, stream.shape[1] - n + 1, hop) for c in range(channels)]
best = 0.0
for _ in range(5):
    start = time.perf_counter()
    for frame in frames:
        np.abs(np.fft.rfft(frame * window))
    best = max(best, len(frames) / (time.perf_counter() - start))
print(best)
)";

void BM_FftNumpy(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const tqc::testing::TestFolder folder;
    const std::string samples = folder / "stream.f64";
    const std::string script = folder.Write("rfft.py", kNumpyScript);
    {
        const Channels stream = Signal(n / 4, 400);
        std::FILE* out = std::fopen(samples.c_str(), "wb");
        for (const auto& channel : stream)
            std::fwrite(channel.data(), sizeof(double), channel.size(), out);
        std::fclose(out);
    }
    tqc::ProgramOptions quiet;
    quiet.err = tqc::ProgramStream::kDiscard;
    double rate = 0.0;
    for (auto _ : state) {
        const tqc::ProgramRun run = tqc::RunProgramForOutput(
            {QEV_BENCH_PYTHON3, script, samples, std::to_string(n), std::to_string(kChannels)}, quiet);
        if (std::sscanf(run.output.c_str(), "%lf", &rate) != 1)
            rate = 0.0;
    }
    if (rate <= 0.0) {
        state.SkipWithError("python3 with numpy is not present");
        return;
    }
    state.counters["frames_per_second"] = rate;
}

BENCHMARK_CAPTURE(BM_FftBlock, accurate, 1)->Name("fft/block")->Arg(1024)->Arg(4096);
BENCHMARK_CAPTURE(BM_FftBlock, fast, 0)->Name("fft/block_fast")->Arg(1024)->Arg(4096);
BENCHMARK_CAPTURE(BM_FftDirect, magnitudes, true)->Name("fft/fftw")->Arg(1024)->Arg(4096);
BENCHMARK_CAPTURE(BM_FftDirect, bins, false)->Name("fft/fftw_bins")->Arg(1024)->Arg(4096);
BENCHMARK(BM_FftNumpy)->Name("fft/numpy")->Arg(1024)->Arg(4096)->Iterations(1);

}  // namespace spectral_bench

BENCHMARK_MAIN();
