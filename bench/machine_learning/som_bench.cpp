// The self-organising map engine beside a plain array implementation of the
// same training, one thread each: a 10 x 10 map of dimension 8, 10,000
// training steps per iteration over a fixed set of patterns, from the same
// initial weights and with the same schedule (radius, neighbourhood, learning
// rate).
//   som_train/engine  CSelfOrganizingMap::TrainStep
//   som_train/plain   one contiguous weight array, centres computed inline
// Before timing, both give the same weights, or the case is skipped with an
// error.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "catalogs/machine_learning/som/self_organizing_map.h"

namespace som_bench {

using Qev::ml::CSelfOrganizingMap;

constexpr std::int32_t kSide = 10;
constexpr std::int32_t kDimension = 8;
constexpr std::int32_t kSteps = 10000;
constexpr std::int32_t kIterations = kSteps + 1;  // every step trains
constexpr double kRate = 0.1;

const std::vector<std::vector<double>>& Patterns()
{
    static const std::vector<std::vector<double>> patterns = [] {
        std::mt19937 random(3);
        std::uniform_real_distribution<double> value(0.0, 1.0);
        std::vector<std::vector<double>> all(256, std::vector<double>(kDimension));
        for (auto& pattern : all)
            for (double& v : pattern)
                v = value(random);
        return all;
    }();
    return patterns;
}

CSelfOrganizingMap NewMap()
{
    CSelfOrganizingMap map;
    map.Initialize(kSide, kSide, kSide, kSide, kIterations, 0, kDimension);
    map.SetLearningRate(kRate);
    return map;
}

void TrainEngine(CSelfOrganizingMap& map)
{
    const auto& patterns = Patterns();
    for (std::int32_t i = 0; i < kSteps; ++i)
        map.TrainStep(patterns[static_cast<std::size_t>(i) % patterns.size()], kDimension, false, 0.0, 0.0);
}

// The same training over one array of rows x cols x dimension weights.
void TrainPlain(std::vector<double>& weights)
{
    const auto& patterns = Patterns();
    const double initialRadius = kSide * 0.5;
    const double timeConstant = kIterations / std::log(initialRadius);
    double rate = kRate;
    std::int32_t remaining = kIterations;
    constexpr std::int32_t nodes = kSide * kSide;
    for (std::int32_t step = 0; step < kSteps; ++step) {
        const double* x = patterns[static_cast<std::size_t>(step) % patterns.size()].data();
        --remaining;
        std::int32_t best = 0;
        double bestDistance = std::numeric_limits<double>::infinity();
        for (std::int32_t n = 0; n < nodes; ++n) {
            const double* w = &weights[static_cast<std::size_t>(n * kDimension)];
            double d = 0.0;
            for (std::int32_t k = 0; k < kDimension; ++k)
                d += (x[k] - w[k]) * (x[k] - w[k]);
            if (d < bestDistance) {
                bestDistance = d;
                best = n;
            }
        }
        const double radius = initialRadius * std::exp(-static_cast<double>(step) / timeConstant);
        const double r2 = radius * radius;
        const double bx = best % kSide + 0.5;
        const double by = best / kSide + 0.5;
        for (std::int32_t n = 0; n < nodes; ++n) {
            const double dx = bx - (n % kSide + 0.5);
            const double dy = by - (n / kSide + 0.5);
            const double d2 = dx * dx + dy * dy;
            if (!(r2 > d2))
                continue;
            const double factor = rate * std::exp(-d2 / (r2 * 2.0));
            double* w = &weights[static_cast<std::size_t>(n * kDimension)];
            for (std::int32_t k = 0; k < kDimension; ++k)
                w[k] = (x[k] - w[k]) * factor + w[k];
        }
        rate = kRate * std::exp(-static_cast<double>(step) / static_cast<double>(remaining));
    }
}

std::vector<double> Weights(const CSelfOrganizingMap& map)
{
    std::vector<double> weights;
    for (const auto& node : map.Nodes())
        weights.insert(weights.end(), node.weights.begin(), node.weights.end());
    return weights;
}

void BM_SomTrainEngine(benchmark::State& state)
{
    const CSelfOrganizingMap initial = NewMap();
    CSelfOrganizingMap check = initial;
    TrainEngine(check);
    std::vector<double> plain = Weights(initial);
    TrainPlain(plain);
    if (Weights(check) != plain) {
        state.SkipWithError("the engine and the plain array train to different weights");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        CSelfOrganizingMap map = initial;
        state.ResumeTiming();
        TrainEngine(map);
        benchmark::DoNotOptimize(map.Nodes().data());
    }
    state.SetItemsProcessed(state.iterations() * kSteps);
}
BENCHMARK(BM_SomTrainEngine)->Name("som_train/engine")->Unit(benchmark::kMillisecond);

void BM_SomTrainPlain(benchmark::State& state)
{
    const std::vector<double> initial = Weights(NewMap());
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<double> weights = initial;
        state.ResumeTiming();
        TrainPlain(weights);
        benchmark::DoNotOptimize(weights.data());
    }
    state.SetItemsProcessed(state.iterations() * kSteps);
}
BENCHMARK(BM_SomTrainPlain)->Name("som_train/plain")->Unit(benchmark::kMillisecond);

}  // namespace som_bench
