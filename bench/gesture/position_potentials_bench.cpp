// The five position-depending potentials of the lab library on a 100 x 100
// grid, 10 cells per update and 10^4 updates each, beside a plain loop over
// a row-major array computing the same formula, in the same run. The cells
// are drawn once (a fixed seed) and cycled; each update ends with the
// potential copied out, as the block does into its output matrix.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "catalogs/gesture/library/position_potential_gaussian.h"
#include "catalogs/gesture/library/position_potential_incr_decr.h"
#include "catalogs/gesture/library/position_potential_logarithmic.h"
#include "catalogs/gesture/library/position_potential_occ_rates.h"
#include "catalogs/gesture/library/position_potential_polynomial.h"

namespace {

constexpr int kRows = 100, kColumns = 100, kCellsPerUpdate = 10, kUpdates = 10000, kDrawn = 64;
constexpr double kTwoPi = 6.283185307;

const std::vector<std::vector<int>>& Updates()
{
    static const std::vector<std::vector<int>> updates = [] {
        std::mt19937 random(155);
        std::uniform_int_distribution<int> row(0, kRows - 1), column(0, kColumns - 1);
        std::vector<std::vector<int>> drawn(kDrawn);
        for (auto& cells : drawn)
            for (int c = 0; c < kCellsPerUpdate; ++c) {
                cells.push_back(row(random));
                cells.push_back(column(random));
            }
        return drawn;
    }();
    return updates;
}

std::unique_ptr<KRLibs::IKR2DPositionDependingPotential> Lab(int kind)
{
    switch (kind) {
    case 0:
        return std::make_unique<KRLibs::CKR2DPositionDependingPotentialIncrDecr>(kRows, kColumns, 1.0, 1.0, nullptr);
    case 1:
        return std::make_unique<KRLibs::CKR2DPositionDependingPotentialPolynomial>(kRows, kColumns, 2.0, 1.0, nullptr);
    case 2:
        return std::make_unique<KRLibs::CKR2DPositionDependingPotentialOccRates>(kRows, kColumns, false, false, 250,
                                                                                nullptr);
    case 3:
        return std::make_unique<KRLibs::CKR2DPositionDependingPotentialGaussian>(kRows, kColumns, 1.0, 1.0, 0.0, false,
                                                                                1.0, nullptr);
    default:
        return std::make_unique<KRLibs::CKR2DPositionDependingPotentialLogarithmic>(kRows, kColumns, 1.0, 1.0, false,
                                                                                   100.0, nullptr);
    }
}

void BM_LabPotential(benchmark::State& state)
{
    const auto lab = Lab(static_cast<int>(state.range(0)));
    std::vector<double> out(kRows * kColumns);
    double* at = out.data();
    std::size_t u = 0;
    for (auto _ : state) {
        const std::vector<int>& cells = Updates()[u++ % kDrawn];
        lab->Compute2DPotential(cells.data(), kCellsPerUpdate);
        lab->GetPotential(&at);
        benchmark::DoNotOptimize(out.data());
    }
}

// The same formulas written directly over the array.
struct Plain {
    std::vector<double> p = std::vector<double>(kRows * kColumns, 0.0);
    int samples = 0;
    // The parameters as values the compiler cannot fold, as the lab's are.
    double n = 2.0, k = 1.0, sx = 1.0, sy = 1.0, rho = 0.0, a = 1.0;
    Plain()
    {
        benchmark::DoNotOptimize(n);
        benchmark::DoNotOptimize(k);
        benchmark::DoNotOptimize(sx);
        benchmark::DoNotOptimize(sy);
        benchmark::DoNotOptimize(rho);
        benchmark::DoNotOptimize(a);
    }

    void Update(int kind, const std::vector<int>& cells)
    {
        if (kind == 0) {
            for (double& v : p)
                v -= 1.0;
            for (int c = 0; c < kCellsPerUpdate; ++c)
                p[cells[2 * c] * kColumns + cells[2 * c + 1]] += 2.0;
            return;
        }
        if (kind == 2) {
            for (int c = 0; c < kCellsPerUpdate; ++c) {
                const double n = samples;
                for (double& v : p)
                    v = n * v / (n + 1.0);
                p[cells[2 * c] * kColumns + cells[2 * c + 1]] += 1.0 / (n + 1.0);
                ++samples;
            }
            return;
        }
        std::fill(p.begin(), p.end(), 0.0);
        for (int c = 0; c < kCellsPerUpdate; ++c) {
            const int h = cells[2 * c], q0 = cells[2 * c + 1];
            double far = 0.0;
            if (kind == 4)
                for (const auto& [r, q] : {std::pair{0, 0}, {0, kColumns - 1}, {kRows - 1, kColumns - 1}, {kRows - 1, 0}})
                    far = std::max(far, std::hypot(r - h, q - q0));
            const double scale = kind == 4 ? 1.0 / std::log(a * far + 1.0) : 1.0 / (std::sqrt(1.0 - rho * rho) * (sx * kTwoPi * sy));
            for (int i = 0; i < kRows; ++i)
                for (int j = 0; j < kColumns; ++j) {
                    double& v = p[i * kColumns + j];
                    const double di = i - h, dj = j - q0;
                    if (kind == 1)
                        v += (di == 0 && dj == 0) ? 1.0 : 1.0 / std::pow(std::pow(std::abs(di), n) + std::pow(std::abs(dj), n), k / n);
                    else if (kind == 3)
                        v += scale * std::exp(-((di / sx) * (di / sx) - 2.0 * rho * (di / sx) * (dj / sy) + (dj / sy) * (dj / sy)) /
                                              (2.0 * (1.0 - rho * rho)));
                    else
                        v += scale * std::log(std::max(1.0, 1.0 + a * (far - std::sqrt(di * di + dj * dj))));
                }
        }
    }
};

void BM_PlainLoop(benchmark::State& state)
{
    const int kind = static_cast<int>(state.range(0));
    Plain plain;
    std::vector<double> out(kRows * kColumns);
    std::size_t u = 0;
    for (auto _ : state) {
        plain.Update(kind, Updates()[u++ % kDrawn]);
        std::copy(plain.p.begin(), plain.p.end(), out.begin());
        benchmark::DoNotOptimize(out.data());
    }
}

// Kinds: 0 increment/decrement, 1 polynomial, 2 occupation rates, 3
// Gaussian, 4 logarithmic.
BENCHMARK(BM_LabPotential)->DenseRange(0, 4)->Iterations(kUpdates)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainLoop)->DenseRange(0, 4)->Iterations(kUpdates)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
