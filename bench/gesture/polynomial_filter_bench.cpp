// The polynomial filter in sliding mode on a stream of 10^6 samples (window
// 15, cubic, delay 8, one new sample per Apply, derivative orders 0 to 3),
// beside the same stream convolved by a plain loop with the coefficients of
// a least-squares cubic derived independently (a QR decomposition of the
// design matrix). The peer's run reports the largest difference between its
// outputs and the filter's.
#include <benchmark/benchmark.h>

#include <Eigen/Dense>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "catalogs/gesture/library/polynomial_filter.h"

namespace {

constexpr int kSamples = 1'000'000;
constexpr int kWindow = 15;
constexpr int kDelay = 8;  // (N + 1) / 2: the window ends before the newest sample

// A series of one channel of one sample over a plain array.
class OneSample final : public Qev::IStaticTimeSeries {
public:
    void Destroy() override {}
    double GetSamplingRate() const override { return 1.0; }
    std::int32_t GetNumSamples() const override { return 1; }
    std::int32_t GetNumChannels() const override { return 1; }
    double* GetChannelData(std::int32_t) override { return &value; }
    const double* GetChannelData(std::int32_t) const override { return &value; }
    void GetRange(double* minimum, double* maximum) const override
    {
        *minimum = -1.0;
        *maximum = 1.0;
    }
    void SwapChannel(IStaticTimeSeries*, std::int32_t, std::int32_t) override {}

    double value = 0.0;
};

const std::vector<double>& Stream()
{
    static const std::vector<double> stream = [] {
        std::mt19937 generator(17);
        std::uniform_real_distribution<double> value(-1.0, 1.0);
        std::vector<double> x(kSamples);
        for (double& v : x)
            v = value(generator);
        return x;
    }();
    return stream;
}

// d! times the weights that give the coefficient of t^d of the
// least-squares cubic through the window.
std::vector<double> PeerWeights(int d)
{
    const int middle = (kWindow - 1) / 2;
    Eigen::MatrixXd design(kWindow, 4);
    for (int r = 0; r < kWindow; ++r)
        for (int j = 0; j < 4; ++j)
            design(r, j) = std::pow(static_cast<double>(r - middle), j);
    const Eigen::MatrixXd solver = design.householderQr().solve(Eigen::MatrixXd::Identity(kWindow, kWindow));
    const double factorial[] = {1.0, 1.0, 2.0, 6.0};
    std::vector<double> weights(kWindow);
    for (int r = 0; r < kWindow; ++r)
        weights[static_cast<std::size_t>(r)] = factorial[d] * solver(d, r);
    return weights;
}

void Filtered(int d, std::vector<double>& out)
{
    OneSample series;
    Qev::CPolynomialFilter filter;
    filter.Setup(&series, kWindow, kDelay, true, d);
    const std::vector<double>& x = Stream();
    for (int i = 0; i < kSamples; ++i) {
        series.value = x[static_cast<std::size_t>(i)];
        filter.Apply();
        out[static_cast<std::size_t>(i)] = series.value;
    }
}

// out[i] for the window x[i - N .. i - 1], as the filter places it.
void Convolved(const std::vector<double>& weights, std::vector<double>& out)
{
    const std::vector<double>& x = Stream();
    for (int i = kWindow; i < kSamples; ++i) {
        const double* window = x.data() + i - kWindow;
        double value = 0.0;
        for (int r = 0; r < kWindow; ++r)
            value += window[r] * weights[static_cast<std::size_t>(r)];
        out[static_cast<std::size_t>(i)] = value;
    }
}

void BM_PolynomialFilterSliding(benchmark::State& state)
{
    const int d = static_cast<int>(state.range(0));
    std::vector<double> out(kSamples);
    for (auto _ : state) {
        Filtered(d, out);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kSamples);
}
BENCHMARK(BM_PolynomialFilterSliding)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void BM_PlainConvolutionPeer(benchmark::State& state)
{
    const int d = static_cast<int>(state.range(0));
    const std::vector<double> weights = PeerWeights(d);
    std::vector<double> out(kSamples);
    for (auto _ : state) {
        Convolved(weights, out);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kSamples);
    std::vector<double> filtered(kSamples);
    Filtered(d, filtered);
    double worst = 0.0;
    for (int i = kWindow; i < kSamples; ++i)
        worst = std::max(worst, std::fabs(filtered[static_cast<std::size_t>(i)] - out[static_cast<std::size_t>(i)]));
    state.counters["max_abs_difference"] = worst;
}
BENCHMARK(BM_PlainConvolutionPeer)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
