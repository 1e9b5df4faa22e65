// The recurrence matrix of a random series of 2000 samples of 3 channels
// (order 2, one threshold) by the engine, beside the same matrix made with
// Eigen: for each row, the Euclidean norms of the differences to every
// sample, compared with the threshold; the same for the 2000 x 3000
// cross-recurrence matrix of two series; and RR(epsilon, tau) over 100 lags
// of the 2000-sample series beside an Eigen version (the norms of the
// differences of the series and its shifted copy). Each pair gives the same
// result (checked before the runs; a difference ends the program).
#include <benchmark/benchmark.h>

#include <Eigen/Dense>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "catalogs/synchronisation/KRLibs/cross_recurrence_plot.h"
#include "catalogs/synchronisation/KRLibs/recurrence_plot.h"
#include "catalogs/synchronisation/recurrence_rates.h"

namespace {

constexpr int kSamples = 2000;
constexpr int kSecondSamples = 3000;
constexpr int kLags = 100;
constexpr int kChannels = 3;
constexpr double kEpsilon = 0.4;

using RowMajor = Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;

// A random series of `count` samples channel after channel, as the engines
// take it.
std::vector<double> RandomSeries(int count, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    std::vector<double> values(static_cast<std::size_t>(count) * kChannels);
    for (double& v : values)
        v = uniform(random);
    return values;
}

const std::vector<double>& Samples()
{
    static const std::vector<double> samples = RandomSeries(kSamples, 20261228);
    return samples;
}

const std::vector<double>& SecondSamples()
{
    static const std::vector<double> samples = RandomSeries(kSecondSamples, 20261229);
    return samples;
}

// A series one sample per row.
RowMajor PointsOf(const std::vector<double>& samples)
{
    const auto count = static_cast<Eigen::Index>(samples.size() / kChannels);
    RowMajor points(count, kChannels);
    for (int c = 0; c < kChannels; ++c)
        for (Eigen::Index k = 0; k < count; ++k)
            points(k, c) = samples[static_cast<std::size_t>(c * count + k)];
    return points;
}
RowMajor Points() { return PointsOf(Samples()); }

void EigenRecurrence(const RowMajor& first, const RowMajor& second, RowMajor& matrix)
{
    for (Eigen::Index i = 0; i < first.rows(); ++i)
        matrix.row(i) = ((second.rowwise() - first.row(i)).rowwise().norm().array() < kEpsilon)
                            .cast<double>()
                            .transpose();
}
void EigenRecurrence(const RowMajor& points, RowMajor& matrix) { EigenRecurrence(points, points, matrix); }

// RR(epsilon, tau) for tau 1 ... kLags.
void EigenRates(const RowMajor& points, std::vector<double>& rates)
{
    for (int tau = 1; tau <= kLags; ++tau) {
        const Eigen::Index pairs = points.rows() - tau;
        const auto near = ((points.topRows(pairs) - points.bottomRows(pairs)).rowwise().norm().array() <= kEpsilon)
                              .count();
        rates[static_cast<std::size_t>(tau - 1)] = static_cast<double>(near) / static_cast<double>(pairs);
    }
}

void EngineRates(std::vector<double>& rates)
{
    const double* channels[kChannels];
    for (int c = 0; c < kChannels; ++c)
        channels[c] = Samples().data() + static_cast<std::size_t>(c) * kSamples;
    for (int tau = 1; tau <= kLags; ++tau)
        rates[static_cast<std::size_t>(tau - 1)] =
            Qev::synchronisation::RecurrenceRate(channels, kChannels, kSamples, tau, kEpsilon);
}

void Configure(KRLibs::CKRRecurrencePlot& engine)
{
    engine.SetSize(kSamples);
    engine.SetNumChannels(kChannels);
    engine.SetOrder(2.0);
    engine.SetEpsilon(kEpsilon);
}
void Configure(KRLibs::CKRCrossRecurrencePlot& engine)
{
    engine.SetSize(kSamples, kSecondSamples);
    engine.SetNumChannels(kChannels);
    engine.SetOrder(2.0);
    engine.SetEpsilon(kEpsilon);
}

std::size_t Differences(const double* a, const double* b, std::size_t count)
{
    std::size_t differences = 0;
    for (std::size_t k = 0; k < count; ++k)
        differences += a[k] != b[k];
    return differences;
}

// Each pair's results before any run.
bool SameResults()
{
    KRLibs::CKRRecurrencePlot engine;
    Configure(engine);
    RowMajor matrix(kSamples, kSamples);
    EigenRecurrence(Points(), matrix);
    const std::size_t plot = Differences(engine(Samples().data()), matrix.data(), matrix.size());
    KRLibs::CKRCrossRecurrencePlot cross;
    Configure(cross);
    RowMajor crossMatrix(kSamples, kSecondSamples);
    EigenRecurrence(Points(), PointsOf(SecondSamples()), crossMatrix);
    const std::size_t crossPlot =
        Differences(cross(Samples().data(), SecondSamples().data()), crossMatrix.data(), crossMatrix.size());
    std::vector<double> rates(kLags), eigenRates(kLags);
    EngineRates(rates);
    EigenRates(Points(), eigenRates);
    const std::size_t rateDifferences = Differences(rates.data(), eigenRates.data(), kLags);
    if (plot || crossPlot || rateDifferences)
        std::fprintf(stderr, "the engines and Eigen differ: %zu recurrence, %zu cross-recurrence entries, %zu rates\n",
                     plot, crossPlot, rateDifferences);
    return plot == 0 && crossPlot == 0 && rateDifferences == 0;
}

void BM_RecurrencePlotEngine(benchmark::State& state)
{
    KRLibs::CKRRecurrencePlot engine;
    Configure(engine);
    for (auto _ : state)
        benchmark::DoNotOptimize(engine(Samples().data()));
    state.SetItemsProcessed(state.iterations() * kSamples * kSamples);
}
BENCHMARK(BM_RecurrencePlotEngine)->Unit(benchmark::kMillisecond);

void BM_EigenPairwiseDistances(benchmark::State& state)
{
    const RowMajor points = Points();
    RowMajor matrix(kSamples, kSamples);
    for (auto _ : state) {
        EigenRecurrence(points, matrix);
        benchmark::DoNotOptimize(matrix.data());
    }
    state.SetItemsProcessed(state.iterations() * kSamples * kSamples);
}
BENCHMARK(BM_EigenPairwiseDistances)->Unit(benchmark::kMillisecond);

void BM_CrossRecurrencePlotEngine(benchmark::State& state)
{
    KRLibs::CKRCrossRecurrencePlot engine;
    Configure(engine);
    for (auto _ : state)
        benchmark::DoNotOptimize(engine(Samples().data(), SecondSamples().data()));
    state.SetItemsProcessed(state.iterations() * kSamples * kSecondSamples);
}
BENCHMARK(BM_CrossRecurrencePlotEngine)->Unit(benchmark::kMillisecond);

void BM_EigenCrossPairwiseDistances(benchmark::State& state)
{
    const RowMajor first = Points();
    const RowMajor second = PointsOf(SecondSamples());
    RowMajor matrix(kSamples, kSecondSamples);
    for (auto _ : state) {
        EigenRecurrence(first, second, matrix);
        benchmark::DoNotOptimize(matrix.data());
    }
    state.SetItemsProcessed(state.iterations() * kSamples * kSecondSamples);
}
BENCHMARK(BM_EigenCrossPairwiseDistances)->Unit(benchmark::kMillisecond);

void BM_RecurrenceRates(benchmark::State& state)
{
    std::vector<double> rates(kLags);
    for (auto _ : state) {
        EngineRates(rates);
        benchmark::DoNotOptimize(rates.data());
    }
}
BENCHMARK(BM_RecurrenceRates)->Unit(benchmark::kMicrosecond);

void BM_EigenRecurrenceRates(benchmark::State& state)
{
    const RowMajor points = Points();
    std::vector<double> rates(kLags);
    for (auto _ : state) {
        EigenRates(points, rates);
        benchmark::DoNotOptimize(rates.data());
    }
}
BENCHMARK(BM_EigenRecurrenceRates)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    if (!SameResults())
        return EXIT_FAILURE;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return EXIT_SUCCESS;
}
