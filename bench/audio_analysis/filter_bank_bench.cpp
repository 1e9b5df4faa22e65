// The auditory module's filter bank, made by the kernel library and driven
// through its hooks in a running state, beside a plain C++ loop running the
// same sections, in seconds of 22050 Hz mono audio filtered per second, in the
// same run:
//   filter_bank/block  FilterBank with the 64-band gammatone bank: each
//                      Execute adds its offset to a buffer of 1024 samples and
//                      runs the 64 cascades of four biquads into 64 channels
//   filter_bank/loop   the same 256 sections (transposed direct form II, their
//                      state carried in locals through each buffer) from the
//                      same taps
// Before timing, the block's bands are checked against the loop's.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <vector>

#include "catalogs/auditory/gammatone_bank.h"
#include "catalogs/base/audio/audio_test_buffers.h"
#include "sdk/testing/run_state.h"

namespace filter_bank_bench {

using namespace Qev;
using namespace Qev::testing;
using namespace Qev::auditory;

constexpr double kRate = 22050.0;
constexpr int kSamples = 1024;

std::vector<double> Tone(int n)
{
    std::vector<double> x(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        x[static_cast<std::size_t>(i)] = 0.5 * std::sin(0.3 * i) + 0.25 * std::sin(0.011 * i);
    return x;
}

// The 64 cascades with their states, normalised by a0.
struct PlainBank {
    struct Section {
        double b0, b1, b2, a1, a2, z1 = 0, z2 = 0;
    };
    PlainBank()
    {
        for (const CoefficientRow& row : BankRows(kBuiltInBanks[0])) {
            const std::array<double, 24> taps = SectionTaps(row);
            std::array<Section, 4> cascade{};
            for (std::size_t s = 0; s < 4; ++s) {
                const double* t = taps.data() + 6 * s;
                cascade[s] = {t[0] / t[3], t[1] / t[3], t[2] / t[3], t[4] / t[3], t[5] / t[3]};
            }
            bands.push_back(cascade);
        }
        out.assign(bands.size(), std::vector<double>(kSamples));
    }
    void Filter(std::vector<double>& x)
    {
        for (double& v : x)
            v += 1e-20;
        for (std::size_t b = 0; b < bands.size(); ++b) {
            std::array<Section, 4>& c = bands[b];
            double* y = out[b].data();
            double z[4][2] = {{c[0].z1, c[0].z2}, {c[1].z1, c[1].z2}, {c[2].z1, c[2].z2}, {c[3].z1, c[3].z2}};
            for (int i = 0; i < kSamples; ++i) {
                double v = x[static_cast<std::size_t>(i)];
                for (std::size_t s = 0; s < 4; ++s) {
                    const double w = c[s].b0 * v + z[s][0];
                    z[s][0] = c[s].b1 * v - c[s].a1 * w + z[s][1];
                    z[s][1] = c[s].b2 * v - c[s].a2 * w;
                    v = w;
                }
                y[i] = v;
            }
            for (std::size_t s = 0; s < 4; ++s) {
                c[s].z1 = z[s][0];
                c[s].z2 = z[s][1];
            }
        }
    }
    std::vector<std::array<Section, 4>> bands;
    Channels out;
};

struct BlockBank {
    BlockBank()
    {
        block.SetInt("filter", 1);
        input = block.Feed("input_buffer", "audio_buffer", "base");
        Fill(input, kRate, {Tone(kSamples)});
        SetRunning(block, true);
        started = block.Start();
    }
    ~BlockBank()
    {
        block.Finish();
        SetRunning(block, false);
    }
    DrivenBlock block{"filter_bank"};
    IDatatype* input = nullptr;
    bool started = false;
};

bool SameBands()
{
    BlockBank bank;
    PlainBank plain;
    if (!bank.started)
        return false;
    std::vector<double> x = Tone(kSamples);
    for (int k = 0; k < 4; ++k) {
        Fill(bank.input, kRate, {x});
        bank.block.Execute();
        plain.Filter(x);
        x = Tone(kSamples);
        const Channels bands = Read(bank.block.Output("output_buffer"));
        for (std::size_t b = 0; b < bands.size(); ++b)
            for (int i = 0; i < kSamples; ++i)
                if (std::fabs(bands[b][static_cast<std::size_t>(i)] - plain.out[b][static_cast<std::size_t>(i)]) >
                    1e-9 * (1.0 + std::fabs(plain.out[b][static_cast<std::size_t>(i)])))
                    return false;
    }
    return true;
}

void Rate(benchmark::State& state)
{
    state.counters["audio_seconds_per_second"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kSamples / kRate, benchmark::Counter::kIsRate);
}

void BM_FilterBankBlock(benchmark::State& state)
{
    if (!SameBands()) {
        state.SkipWithError("the block's bands differ from the plain loop's");
        return;
    }
    BlockBank bank;
    for (auto _ : state) {
        bank.block.Operations().Execute();
        benchmark::DoNotOptimize(bank.block.Output("output_buffer"));
    }
    Rate(state);
}

void BM_FilterBankLoop(benchmark::State& state)
{
    PlainBank plain;
    std::vector<double> x = Tone(kSamples);
    for (auto _ : state) {
        plain.Filter(x);
        benchmark::DoNotOptimize(plain.out.back().data());
    }
    Rate(state);
}

BENCHMARK(BM_FilterBankBlock)->Name("filter_bank/block");
BENCHMARK(BM_FilterBankLoop)->Name("filter_bank/loop");

}  // namespace filter_bank_bench
