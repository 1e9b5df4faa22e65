// The convolution module's block convolution, made by the kernel library and
// driven through its hooks, beside zita-convolver with the same response and
// block size, in buffers per second, in the same run:
//   convolution/block  BlockConvolution with a 2 s response at 16 kHz (32000
//                      samples, 63 partitions of 512) on mono buffers of 512
//                      samples (doubles)
//   convolution/zita   zita-convolver's Convproc, one input and one output,
//                      quantum and partitions of 512 (one level, run in the
//                      caller's thread), on the same response and buffers
//                      (floats)
// Before timing, the block's output is checked against zita's.
#include <benchmark/benchmark.h>
#include <zita-convolver.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "catalogs/base/audio/audio_test_buffers.h"
#include "common/files/test_folder.h"

namespace convolution_bench {

using namespace Qev;
using namespace Qev::testing;

constexpr double kRate = 16000.0;
constexpr int kBlock = 512;
constexpr int kResponseLength = 32000;

std::vector<std::int16_t> Response()
{
    std::vector<std::int16_t> h(kResponseLength);
    std::uint32_t seed = 12345;
    for (int k = 0; k < kResponseLength; ++k) {
        seed = seed * 1664525u + 1013904223u;
        const double noise = (static_cast<double>(seed >> 8) / (1 << 24)) * 2.0 - 1.0;
        const double decay = std::exp(-4.0 * k / kResponseLength);
        h[static_cast<std::size_t>(k)] = static_cast<std::int16_t>(std::lround(20000.0 * noise * decay));
    }
    return h;
}

std::string Le16(std::uint16_t v) { return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }
std::string Le32(std::uint32_t v)
{
    return Le16(static_cast<std::uint16_t>(v & 0xFFFF)) + Le16(static_cast<std::uint16_t>(v >> 16));
}

std::string WaveOf(const std::vector<std::int16_t>& h)
{
    std::string data;
    for (const std::int16_t s : h)
        data += Le16(static_cast<std::uint16_t>(s));
    const std::string format = Le16(1) + Le16(1) + Le32(16000) + Le32(32000) + Le16(2) + Le16(16);
    const std::string chunks =
        "fmt " + Le32(16) + format + "data" + Le32(static_cast<std::uint32_t>(data.size())) + data;
    return "RIFF" + Le32(static_cast<std::uint32_t>(4 + chunks.size())) + "WAVE" + chunks;
}

std::vector<double> Input(int k)
{
    std::vector<double> x(kBlock);
    for (int i = 0; i < kBlock; ++i)
        x[static_cast<std::size_t>(i)] =
            0.5 * std::sin(0.05 * (k * kBlock + i)) + 0.1 * std::sin(1.3 * (k * kBlock + i));
    return x;
}

struct BlockConvolver {
    explicit BlockConvolver(const tqc::testing::TestFolder& folder)
    {
        block.SetString("IR_filename", folder.Write("ir.wav", WaveOf(Response())));
        input = block.Feed("input_buffer", "audio_buffer", "base");
        Fill(input, kRate, {Input(0)});
        started = block.Start();
    }
    ~BlockConvolver() { block.Finish(); }
    DrivenBlock block{"block_convolution"};
    IDatatype* input = nullptr;
    bool started = false;
};

// zita's response: the file's samples at the block's scales (0.1 / 36000).
struct ZitaConvolver {
    ZitaConvolver()
    {
        std::vector<float> h;
        for (const std::int16_t s : Response())
            h.push_back(static_cast<float>(s * 0.1 / 36000.0));
        configured = convolver.configure(1, 1, kResponseLength, kBlock, kBlock, kBlock, 0.0f) == 0 &&
                     convolver.impdata_create(0, 0, 1, h.data(), 0, kResponseLength) == 0 &&
                     convolver.start_process(0, 0) == 0;
    }
    ~ZitaConvolver()
    {
        convolver.stop_process();
        convolver.cleanup();
    }
    const float* Process(const std::vector<double>& x)
    {
        float* in = convolver.inpdata(0);
        for (int i = 0; i < kBlock; ++i)
            in[i] = static_cast<float>(x[static_cast<std::size_t>(i)]);
        convolver.process(true);
        return convolver.outdata(0);
    }
    Convproc convolver;
    bool configured = false;
};

bool SameOutput()
{
    const tqc::testing::TestFolder folder;
    BlockConvolver block(folder);
    ZitaConvolver zita;
    if (!block.started || !zita.configured)
        return false;
    // Past the response's length, every partition in use.
    for (int k = 0; k < 70; ++k) {
        const std::vector<double> x = Input(k);
        Fill(block.input, kRate, {x});
        block.block.Execute();
        const float* z = zita.Process(x);
        const std::vector<double> out = Read(block.block.Output("output_buffer"))[0];
        for (int i = 0; i < kBlock; ++i)
            if (std::fabs(out[static_cast<std::size_t>(i)] - z[i]) > 1e-4 * (1.0 + std::fabs(z[i])))
                return false;
    }
    return true;
}

void Rate(benchmark::State& state)
{
    state.counters["buffers_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_ConvolutionBlock(benchmark::State& state)
{
    if (!SameOutput()) {
        state.SkipWithError("the block's output differs from zita-convolver's");
        return;
    }
    const tqc::testing::TestFolder folder;
    BlockConvolver block(folder);
    for (auto _ : state) {
        block.block.Operations().Execute();
        benchmark::DoNotOptimize(block.block.Output("output_buffer"));
    }
    Rate(state);
}

void BM_ConvolutionZita(benchmark::State& state)
{
    ZitaConvolver zita;
    if (!zita.configured) {
        state.SkipWithError("zita-convolver refused the configuration");
        return;
    }
    const std::vector<double> x = Input(0);
    for (auto _ : state)
        benchmark::DoNotOptimize(zita.Process(x));
    Rate(state);
}

BENCHMARK(BM_ConvolutionBlock)->Name("convolution/block");
BENCHMARK(BM_ConvolutionZita)->Name("convolution/zita");

}  // namespace convolution_bench
