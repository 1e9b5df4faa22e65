// The gesture time-series indices beside their direct formulations, on the
// same series in the same run: sample entropy by run-length counting beside
// the direct count of matching template pairs (O(N^2 m)), and the small to
// large periodicity transform beside one that allocates every projection.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "catalogs/gesture/expressivity_space/periodicity_transforms.h"
#include "catalogs/gesture/expressivity_space/sample_entropy_counter.h"

namespace {

using namespace Qev::gesture;

std::vector<double> Noise(int samples, unsigned seed)
{
    std::mt19937 generator(seed);
    std::normal_distribution<double> noise(0.0, 1.0);
    std::vector<double> x(static_cast<std::size_t>(samples));
    for (double& v : x)
        v = noise(generator);
    return x;
}

constexpr int kEntropySamples = 1000;
constexpr int kM = 2;
constexpr double kR = 0.2;

// Template length m - 1, as the block reports.
double DirectSampleEntropy(const std::vector<double>& x, int t, double r)
{
    const int n = static_cast<int>(x.size());
    double a = 0.0;
    double b = 0.0;
    for (int i = 0; i < n - t; ++i)
        for (int j = i + 1; j < n - t; ++j) {
            int k = 0;
            while (k < t && std::abs(x[static_cast<std::size_t>(i + k)] - x[static_cast<std::size_t>(j + k)]) < r)
                ++k;
            if (k < t)
                continue;
            b += 1.0;
            if (std::abs(x[static_cast<std::size_t>(i + t)] - x[static_cast<std::size_t>(j + t)]) < r)
                a += 1.0;
        }
    return -std::log(a / b);
}

void BM_SampleEntropyRunLength(benchmark::State& state)
{
    const std::vector<double> x = Noise(kEntropySamples, 7);
    SampleEntropyCounter counter(kEntropySamples, kM);
    for (auto _ : state) {
        counter.Compute(x.data(), kR);
        benchmark::DoNotOptimize(counter.Value());
    }
}
BENCHMARK(BM_SampleEntropyRunLength)->Unit(benchmark::kMicrosecond);

void BM_SampleEntropyDirect(benchmark::State& state)
{
    const std::vector<double> x = Noise(kEntropySamples, 7);
    for (auto _ : state)
        benchmark::DoNotOptimize(DirectSampleEntropy(x, kM - 1, kR));
}
BENCHMARK(BM_SampleEntropyDirect)->Unit(benchmark::kMicrosecond);

constexpr int kPeriodSamples = 512;
constexpr double kThreshold = 0.2;

std::vector<double> Rhythm()
{
    std::vector<double> x = Noise(kPeriodSamples, 11);
    for (int k = 0; k < kPeriodSamples; ++k)
        x[static_cast<std::size_t>(k)] += 3.0 * std::sin(2.0 * M_PI * k / 16.0);
    double mean = 0.0;
    for (double v : x)
        mean += v;
    mean /= kPeriodSamples;
    for (double& v : x)
        v -= mean;
    return x;
}

double DirectRms(const std::vector<double>& v)
{
    double s = 0.0;
    for (double e : v)
        s += e * e;
    return std::sqrt(s / static_cast<double>(v.size()));
}

std::vector<double> DirectProjection(const std::vector<double>& v, int p)
{
    const int n = static_cast<int>(v.size());
    std::vector<double> y(v.size());
    for (int j = 0; j < p; ++j) {
        double sum = 0.0;
        int count = 0;
        for (int k = j; k < n; k += p, ++count)
            sum += v[static_cast<std::size_t>(k)];
        for (int k = j; k < n; k += p)
            y[static_cast<std::size_t>(k)] = sum / count;
    }
    return y;
}

void BM_PeriodicityTransform(benchmark::State& state)
{
    const std::vector<double> signal = Rhythm();
    PeriodicityTransforms transforms(kPeriodSamples);
    std::vector<PeriodValue> out(static_cast<std::size_t>(PeriodicityTransforms::SmallToLargeCount(kPeriodSamples)));
    std::vector<double> x;
    for (auto _ : state) {
        x = signal;
        transforms.SmallToLarge(x.data(), kThreshold, out.data());
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_PeriodicityTransform)->Unit(benchmark::kMicrosecond);

void BM_PeriodicityDirect(benchmark::State& state)
{
    const std::vector<double> signal = Rhythm();
    for (auto _ : state) {
        std::vector<double> x = signal;
        std::vector<PeriodValue> out;
        const double start = DirectRms(x);
        for (int p = 1; p <= kPeriodSamples / 2; ++p) {
            const std::vector<double> y = DirectProjection(x, p);
            std::vector<double> r(x.size());
            for (std::size_t k = 0; k < x.size(); ++k)
                r[k] = x[k] - y[k];
            const double t = (DirectRms(x) - DirectRms(r)) / start;
            if (t > kThreshold) {
                x = r;
                out.push_back({static_cast<double>(p), t});
            }
        }
        out.resize(static_cast<std::size_t>(kPeriodSamples / 2 + 1), PeriodValue{-1, -1});
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_PeriodicityDirect)->Unit(benchmark::kMicrosecond);

}  // namespace
BENCHMARK_MAIN();
