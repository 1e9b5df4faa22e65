// The recurrence matrix of a random series of 2000 samples of 3 channels
// (order 2, one threshold) by the engine, beside the same matrix made with
// Eigen: for each row, the Euclidean norms of the differences to every
// sample, compared with the threshold. Both give the same matrix (checked
// before the runs; a difference ends the program).
#include <benchmark/benchmark.h>

#include <Eigen/Dense>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "catalogs/synchronisation/KRLibs/recurrence_plot.h"

namespace {

constexpr int kSamples = 2000;
constexpr int kChannels = 3;
constexpr double kEpsilon = 0.4;

using RowMajor = Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;

// The series channel after channel, as the engine takes it.
const std::vector<double>& Samples()
{
    static const std::vector<double> samples = [] {
        std::mt19937 random(20261228);
        std::uniform_real_distribution<double> uniform(0.0, 1.0);
        std::vector<double> values(kSamples * kChannels);
        for (double& v : values)
            v = uniform(random);
        return values;
    }();
    return samples;
}

// The same series, one sample per row.
RowMajor Points()
{
    RowMajor points(kSamples, kChannels);
    for (int c = 0; c < kChannels; ++c)
        for (int k = 0; k < kSamples; ++k)
            points(k, c) = Samples()[static_cast<std::size_t>(c * kSamples + k)];
    return points;
}

void EigenRecurrence(const RowMajor& points, RowMajor& matrix)
{
    for (Eigen::Index i = 0; i < points.rows(); ++i)
        matrix.row(i) = ((points.rowwise() - points.row(i)).rowwise().norm().array() < kEpsilon)
                            .cast<double>()
                            .transpose();
}

void Configure(KRLibs::CKRRecurrencePlot& engine)
{
    engine.SetSize(kSamples);
    engine.SetNumChannels(kChannels);
    engine.SetOrder(2.0);
    engine.SetEpsilon(kEpsilon);
}

// Both matrices before any run.
bool SameMatrices()
{
    KRLibs::CKRRecurrencePlot engine;
    Configure(engine);
    const double* plot = engine(Samples().data());
    RowMajor matrix(kSamples, kSamples);
    EigenRecurrence(Points(), matrix);
    std::size_t differences = 0;
    for (int k = 0; k < kSamples * kSamples; ++k)
        differences += plot[k] != matrix.data()[k];
    if (differences)
        std::fprintf(stderr, "the engine and Eigen differ in %zu entries\n", differences);
    return differences == 0;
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

}  // namespace

int main(int argc, char** argv)
{
    if (!SameMatrices())
        return EXIT_FAILURE;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return EXIT_SUCCESS;
}
