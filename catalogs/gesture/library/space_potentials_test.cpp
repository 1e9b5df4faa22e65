// The space potentials: per-cell potentials that follow the occupied cells
// of a grid, and per-region potentials over a mask.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "catalogs/gesture/library/position_potential_gaussian.h"
#include "catalogs/gesture/library/position_potential_incr_decr.h"
#include "catalogs/gesture/library/position_potential_logarithmic.h"
#include "catalogs/gesture/library/position_potential_occ_rates.h"
#include "catalogs/gesture/library/position_potential_polynomial.h"
#include "catalogs/gesture/library/region_potential_exp.h"
#include "catalogs/gesture/library/region_potential_incr_decr.h"
#include "catalogs/gesture/library/region_potential_occ_rates.h"
#include "libs/lab_geometry/test_support.h"

namespace KRLibs {
namespace space_potentials_test {

using test::ThrownMessage;

std::vector<double> Values(const IKR2DPositionDependingPotential& potential, int cells)
{
    std::vector<double> values(static_cast<std::size_t>(cells), -99.0);
    double* out = values.data();
    potential.GetPotential(&out);
    return values;
}

void ExpectNear(const std::vector<double>& actual, const std::vector<double>& expected, double tolerance = 1e-12)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t p = 0; p < actual.size(); ++p)
        EXPECT_NEAR(actual[p], expected[p], tolerance) << "entry " << p;
}

// The textbook bivariate normal density at (x, y) for a centre at the origin.
double Density(double x, double y, double sx, double sy, double rho)
{
    const double u = x / sx, v = y / sy, q = 1.0 - rho * rho;
    return std::exp(-(u * u - 2.0 * rho * u * v + v * v) / (2.0 * q)) /
           (2.0 * std::numbers::pi * sx * sy * std::sqrt(q));
}

TEST(PositionPotentials, GaussianIsTheBivariateDensity)
{
    struct Case {
        double sx, sy, rho;
    };
    for (const Case& c : {Case{1.5, 1.5, 0.0}, Case{2.0, 0.7, 0.6}, Case{0.9, 3.0, -0.9}}) {
        CKR2DPositionDependingPotentialGaussian g(6, 7, c.sx, c.sy, c.rho, false, 0.0, nullptr);
        g.Compute2DPotential(2, 4);
        for (int i = 0; i < 6; ++i)
            for (int j = 0; j < 7; ++j) {
                const double expected = Density(i - 2, j - 4, c.sx, c.sy, c.rho);
                EXPECT_LE(std::abs(g.GetValue(i, j) - expected), 1e-9 * expected)
                    << "sx " << c.sx << " sy " << c.sy << " rho " << c.rho << " cell " << i << ", " << j;
            }
    }

    // rho 0, equal deviations: the peak and the symmetry in both indices.
    const double sigma = 1.25;
    CKR2DPositionDependingPotentialGaussian g(5, 5, sigma, sigma, 0.0, false, 0.0, nullptr);
    EXPECT_DOUBLE_EQ(g.GetAmplitude(), 1.0 / (6.283185307 * sigma * sigma));
    g.Compute2DPotential(2, 2);
    EXPECT_DOUBLE_EQ(g.GetValue(2, 2), 1.0 / (6.283185307 * sigma * sigma));
    for (int d = 1; d <= 2; ++d) {
        EXPECT_DOUBLE_EQ(g.GetValue(2 - d, 2), g.GetValue(2 + d, 2));
        EXPECT_DOUBLE_EQ(g.GetValue(2, 2 - d), g.GetValue(2 + d, 2));
        EXPECT_DOUBLE_EQ(g.GetValue(2, 2 + d), g.GetValue(2 - d, 2));
        EXPECT_LT(g.GetValue(2, 2 + d), g.GetValue(2, 2 + d - 1));
    }

    // The first index follows the X deviation, the second the Y deviation.
    CKR2DPositionDependingPotentialGaussian wide(5, 5, 3.0, 0.5, 0.0, false, 0.0, nullptr);
    wide.Compute2DPotential(2, 2);
    EXPECT_GT(wide.GetValue(3, 2), wide.GetValue(2, 3));

    // A custom amplitude replaces the normalisation; the flag can come back off.
    CKR2DPositionDependingPotentialGaussian custom(3, 3, 1.0, 1.0, 0.0, true, 4.0, nullptr);
    custom.Compute2DPotential(1, 1);
    EXPECT_DOUBLE_EQ(custom.GetValue(1, 1), 4.0);
    EXPECT_DOUBLE_EQ(custom.GetValue(0, 1), 4.0 * std::exp(-0.5));
    custom.SetUseCustomAmplitude(false);
    custom.SetRho(0.5);
    custom.Compute2DPotential(1, 1);
    EXPECT_DOUBLE_EQ(custom.GetValue(1, 1), 1.0 / (std::sqrt(0.75) * 6.283185307));
}

TEST(PositionPotentials, GaussianRhoBounds)
{
    EXPECT_EQ(ThrownMessage([] { CKR2DPositionDependingPotentialGaussian(3, 3, 1, 1, 0.999, false, 0, nullptr); }),
              "<none>");
    EXPECT_EQ(ThrownMessage([] { CKR2DPositionDependingPotentialGaussian(3, 3, 1, 1, -0.999, false, 0, nullptr); }),
              "<none>");
    CKR2DPositionDependingPotentialGaussian g(3, 3, 1, 1, 0, false, 0, nullptr);
    for (double rho : {1.0, -1.0, std::nan("")})
        EXPECT_NE(ThrownMessage([&] { g.SetRho(rho); }), "<none>") << rho;
    EXPECT_EQ(g.GetRho(), 0.0);
}

TEST(PositionPotentials, ListsSumTheSingleCellFields)
{
    const std::vector<int> cells{0, 1, 3, 2};
    auto sum = [&](IKR2DPositionDependingPotential& p) {
        p.Compute2DPotential(0, 1);
        std::vector<double> expected = Values(p, 20);
        p.Compute2DPotential(3, 2);
        const std::vector<double> second = Values(p, 20);
        for (std::size_t k = 0; k < expected.size(); ++k)
            expected[k] += second[k];
        p.Compute2DPotential(cells.data(), 2);
        ExpectNear(Values(p, 20), expected);
        p.Compute2DPotential(cells.data(), 0);
        ExpectNear(Values(p, 20), std::vector<double>(20, 0.0));
    };
    CKR2DPositionDependingPotentialGaussian gaussian(4, 5, 1.0, 2.0, 0.3, false, 0.0, nullptr);
    CKR2DPositionDependingPotentialLogarithmic logarithmic(4, 5, 2.0, 0.5, false, 1.0, nullptr);
    CKR2DPositionDependingPotentialPolynomial polynomial(4, 5, 2.0, 1.0, nullptr);
    sum(gaussian);
    sum(logarithmic);
    sum(polynomial);

    // Gaussian and logarithmic fields may be centred outside the grid.
    const std::vector<int> outside{-3, 9};
    gaussian.Compute2DPotential(outside.data(), 1);
    EXPECT_GT(gaussian.GetValue(0, 4), 0.0);
    EXPECT_NEAR(gaussian.GetValue(0, 4), Density(3, -5, 1.0, 2.0, 0.3), 1e-9 * Density(3, -5, 1.0, 2.0, 0.3));
}

TEST(PositionPotentials, IncrDecr)
{
    CKR2DPositionDependingPotentialIncrDecr p(2, 2, 1.0, 0.5, nullptr);
    p.Compute2DPotential(0, 0);
    EXPECT_EQ(Values(p, 4), (std::vector<double>{1, -0.5, -0.5, -0.5}));

    struct Case {
        std::vector<int> cells;
        std::vector<double> expected;
    };
    for (const Case& c : {Case{{0, 0}, {1, -0.5, -0.5, -0.5}}, Case{{0, 0, 0, 0}, {2.5, -0.5, -0.5, -0.5}},
                          Case{{}, {-0.5, -0.5, -0.5, -0.5}}, Case{{1, 0, 0, 1}, {-0.5, 1, 1, -0.5}}}) {
        p.Reset(nullptr);
        const int dummy = 0;
        p.Compute2DPotential(c.cells.empty() ? &dummy : c.cells.data(), static_cast<int>(c.cells.size() / 2));
        EXPECT_EQ(Values(p, 4), c.expected) << c.cells.size() / 2 << " cells";
    }

    // Values accumulate, from the initial potential and across calls.
    const std::vector<double> initial{10, 20, 30, 40};
    CKR2DPositionDependingPotentialIncrDecr q(2, 2, 2.0, 1.0, initial.data());
    q.Compute2DPotential(1, 1);
    q.Compute2DPotential(1, 1);
    EXPECT_EQ(Values(q, 4), (std::vector<double>{8, 18, 28, 44}));
    q.SetIncrementFactor(-1.0);
    q.SetDecrementFactor(-3.0);
    q.Compute2DPotential(0, 0);
    EXPECT_EQ(Values(q, 4), (std::vector<double>{7, 21, 31, 47}));
}

TEST(PositionPotentials, ListedCellOutsideTheGridChangesNothing)
{
    const std::vector<double> initial{1, 2, 3, 4, 5, 6};
    CKR2DPositionDependingPotentialIncrDecr incrDecr(2, 3, 1.0, 0.5, initial.data());
    CKR2DPositionDependingPotentialPolynomial polynomial(2, 3, 2.0, 1.0, initial.data());
    for (const std::vector<int>& cells : {std::vector<int>{0, 0, 2, 0}, std::vector<int>{1, 1, 0, 3},
                                          std::vector<int>{-1, 0}, std::vector<int>{0, -1}}) {
        for (IKR2DPositionDependingPotential* p :
             std::initializer_list<IKR2DPositionDependingPotential*>{&incrDecr, &polynomial}) {
            EXPECT_EQ(ThrownMessage([&] { p->Compute2DPotential(cells.data(), static_cast<int>(cells.size() / 2)); }),
                      "CKR2DPositionDependingPotential::Compute2DPotential -- An input index is out of range.\n");
            EXPECT_EQ(Values(*p, 6), initial);
        }
    }
}

TEST(PositionPotentials, Logarithmic)
{
    // From (1, 1) of 4 x 6 the farthest corner is (3, 5).
    CKR2DPositionDependingPotentialLogarithmic p(4, 6, 3.0, 0.8, false, 7.0, nullptr);
    EXPECT_EQ(p.GetCustomMaxDistance(), 100.0) << "the custom distance is kept only with the flag";
    p.Compute2DPotential(1, 1);
    EXPECT_DOUBLE_EQ(p.GetValue(1, 1), 3.0);
    EXPECT_EQ(p.GetValue(3, 5), 0.0);
    const double D = std::hypot(2.0, 4.0);
    EXPECT_DOUBLE_EQ(p.GetValue(0, 3), 3.0 / std::log(0.8 * D + 1) * std::log((1 / 0.8 + D - std::hypot(1, 2)) * 0.8));

    // Every occupied cell, against the field computed from its farthest corner.
    for (int a = 0; a < 4; ++a)
        for (int b = 0; b < 6; ++b) {
            p.Compute2DPotential(a, b);
            double far = 0;
            for (int ci : {0, 3})
                for (int cj : {0, 5})
                    far = std::max(far, std::hypot(ci - a, cj - b));
            for (int i = 0; i < 4; ++i)
                for (int j = 0; j < 6; ++j) {
                    const double d = std::hypot(i - a, j - b);
                    const double expected =
                        3.0 * std::log(std::max(1.0, 1.0 + 0.8 * (far - d))) / std::log(0.8 * far + 1.0);
                    EXPECT_NEAR(p.GetValue(i, j), expected, 1e-12) << a << ", " << b << " at " << i << ", " << j;
                }
        }

    // A custom distance smaller than the grid: zero at that distance and beyond.
    p.SetUseCustomMaxDistance(true);
    p.SetCustomMaxDistance(2.0);
    auto check = [&](int a, int b) {
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 6; ++j) {
                const double d = std::hypot(i - a, j - b);
                if (d >= 2.0)
                    EXPECT_EQ(p.GetValue(i, j), 0.0) << i << ", " << j;
                else
                    EXPECT_GT(p.GetValue(i, j), 0.0) << i << ", " << j;
            }
    };
    p.Compute2DPotential(2, 3);
    EXPECT_DOUBLE_EQ(p.GetValue(2, 3), 3.0);
    check(2, 3);
    const std::vector<int> one{2, 3};
    p.Compute2DPotential(one.data(), 1);
    check(2, 3);

    // A single cell: no distance at all, and nothing divides by it.
    CKR2DPositionDependingPotentialLogarithmic dot(1, 1, 3.0, 0.8, false, 1.0, nullptr);
    dot.Compute2DPotential(0, 0);
    EXPECT_EQ(dot.GetValue(0, 0), 0.0);
}

TEST(PositionPotentials, Polynomial)
{
    CKR2DPositionDependingPotentialPolynomial p(3, 4, 2.0, 1.0, nullptr);
    p.Compute2DPotential(1, 2);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_DOUBLE_EQ(p.GetValue(i, j), i == 1 && j == 2 ? 1.0 : 1.0 / std::hypot(i - 1, j - 2));
    p.SetN(1.0);
    p.SetK(2.0);
    p.Compute2DPotential(0, 0);
    EXPECT_DOUBLE_EQ(p.GetValue(2, 3), 1.0 / 25.0) << "Manhattan distance 5, squared";
}

// The shares of the last `window` (0: all) updates in which each cell was
// occupied, counted directly.
std::vector<double> Shares(const std::vector<int>& updates, std::size_t count, int cells, std::size_t window,
                           double unit)
{
    std::vector<double> shares(static_cast<std::size_t>(cells), 0.0);
    const std::size_t first = window != 0 && count > window ? count - window : 0;
    for (std::size_t k = first; k < count; ++k)
        shares[static_cast<std::size_t>(updates[k])] += unit / static_cast<double>(count - first);
    return shares;
}

TEST(PositionPotentials, OccupationRatesAreRunningShares)
{
    const std::vector<int> cells{0, 1, 2, 3, 2, 3, 2, 3, 1, 0, 0, 0, 1, 2, 2, 3, 0, 1, 2, 0};  // 10 cells of 3 x 4
    std::vector<int> positions;
    for (std::size_t k = 0; k < cells.size(); k += 2)
        positions.push_back(cells[k] * 4 + cells[k + 1]);
    for (bool percent : {false, true})
        for (int window : {0, 3, 4}) {
            CKR2DPositionDependingPotentialOccRates p(3, 4, percent, window != 0, window == 0 ? 5 : window, nullptr);
            for (std::size_t k = 0; k < positions.size(); ++k) {
                p.Compute2DPotential(cells[2 * k], cells[2 * k + 1]);
                ExpectNear(Values(p, 12), Shares(positions, k + 1, 12, static_cast<std::size_t>(window),
                                                 percent ? 100.0 : 1.0),
                           1e-9);
            }
            // The list form: one update a cell, the same shares.
            CKR2DPositionDependingPotentialOccRates q(3, 4, percent, window != 0, window == 0 ? 5 : window, nullptr);
            q.Compute2DPotential(cells.data(), static_cast<int>(positions.size()));
            ExpectNear(Values(q, 12), Values(p, 12), 1e-9);
            EXPECT_EQ(q.GetUpdateCount(), p.GetUpdateCount());
        }
}

TEST(PositionPotentials, OccupationRates)
{
    // Cumulative on one cell: it stays at 1 whatever it held, then 100 in percentage.
    const std::vector<double> initial{5, 5, 5, 5};
    CKR2DPositionDependingPotentialOccRates p(2, 2, false, false, 1, initial.data());
    for (int k = 0; k < 3; ++k)
        p.Compute2DPotential(1, 0);
    EXPECT_EQ(Values(p, 4), (std::vector<double>{0, 0, 1, 0}));
    p.SetInPercentage(true);
    p.SetInPercentage(true);
    EXPECT_EQ(Values(p, 4), (std::vector<double>{0, 0, 100, 0}));
    p.Compute2DPotential(1, 0);
    EXPECT_EQ(Values(p, 4), (std::vector<double>{0, 0, 100, 0}));
    EXPECT_EQ(p.GetUpdateCount(), 4);

    // A window of 3 over four distinct cells.
    CKR2DPositionDependingPotentialOccRates w(2, 2, false, true, 3, nullptr);
    w.Compute2DPotential(0, 0);
    w.Compute2DPotential(0, 1);
    w.Compute2DPotential(1, 0);
    ExpectNear(Values(w, 4), {1.0 / 3, 1.0 / 3, 1.0 / 3, 0});
    w.Compute2DPotential(1, 1);
    ExpectNear(Values(w, 4), {0, 1.0 / 3, 1.0 / 3, 1.0 / 3});
    EXPECT_EQ(w.GetUpdateCount(), 3);

    // The window setters and Reset restart the counting from zeros or the given values.
    w.SetWindowSize(2);
    EXPECT_EQ(Values(w, 4), (std::vector<double>(4, 0.0)));
    EXPECT_EQ(w.GetUpdateCount(), 0);
    w.Compute2DPotential(0, 0);
    w.Compute2DPotential(0, 1);
    w.Compute2DPotential(0, 1);
    ExpectNear(Values(w, 4), {0, 1, 0, 0});
    w.Reset(initial.data());
    EXPECT_EQ(w.GetUpdateCount(), 0);
    w.Compute2DPotential(1, 1);
    EXPECT_EQ(Values(w, 4), (std::vector<double>{0, 0, 0, 1})) << "the first update weighs the old values 0";
    w.SetOnWindow(false);
    EXPECT_EQ(Values(w, 4), (std::vector<double>(4, 0.0)));

    // The list form stops at a cell outside the grid, keeping the updates before it.
    CKR2DPositionDependingPotentialOccRates l(2, 2, false, false, 1, nullptr);
    const std::vector<int> cells{0, 0, 0, 1, 5, 5, 1, 1};
    EXPECT_EQ(ThrownMessage([&] { l.Compute2DPotential(cells.data(), 4); }),
              "CKR2DPositionDependingPotential::Compute2DPotential -- An input index is out of range.\n");
    EXPECT_EQ(Values(l, 4), (std::vector<double>{0.5, 0.5, 0, 0}));
    EXPECT_EQ(l.GetUpdateCount(), 2);
}

TEST(PositionPotentials, InitialValuesAndReset)
{
    const std::vector<double> initial{1, 2, 3, 4, 5, 6};
    CKR2DPositionDependingPotentialPolynomial p(3, 2, 2.0, 1.0, initial.data());
    EXPECT_EQ(Values(p, 6), initial);
    EXPECT_EQ(p.GetValue(2, 0), 5.0) << "row-major, the first index along the rows";
    p.Reset(nullptr);
    EXPECT_EQ(Values(p, 6), std::vector<double>(6, 0.0));
    p.Reset(initial.data());
    EXPECT_EQ(Values(p, 6), initial);
}

std::vector<double> RegionValues(const IKR2DRegionDependingPotential& potential)
{
    std::vector<double> values(static_cast<std::size_t>(potential.GetNumOfRegions()), -99.0);
    double* out = values.data();
    potential.GetRegionValues(&out);
    return values;
}

// 2 x 3 cells in regions 0 0 1 / 2 2 1.
const std::vector<int> kMask{0, 0, 1, 2, 2, 1};

TEST(RegionPotentials, WithoutAMaskOnlyRegionZeroIsPresent)
{
    const std::vector<double> initial{5, 6, 7};
    CKR2DRegionDependingPotentialIncrDecr incrDecr(2, 2, 3, 1.0, 0.5, nullptr, initial.data());
    CKR2DRegionDependingPotentialOccRates occRates(2, 2, 3, false, nullptr, initial.data());
    CKR2DRegionDependingPotentialExp exp(2, 2, 3, 1.0, 1.0, nullptr, initial.data());
    const std::vector<int> regions{1, 2};
    const std::vector<int> cells{1, 1, 0, 1};
    for (IKR2DRegionDependingPotential* p :
         std::initializer_list<IKR2DRegionDependingPotential*>{&incrDecr, &occRates, &exp}) {
        EXPECT_EQ(p->Compute2DPotential(1, 0, nullptr), 0);
        p->Compute2DPotential(2, nullptr);
        p->Compute2DPotential(regions.data(), 2, nullptr);
        p->Compute2DPotential(cells.data(), 2, nullptr, nullptr, nullptr);
        EXPECT_EQ(RegionValues(*p)[1], 6.0);
        EXPECT_EQ(RegionValues(*p)[2], 7.0);
        EXPECT_TRUE(dynamic_cast<CKR2DRegionDependingPotential*>(p)->IsRegionAbsent(1));
        EXPECT_FALSE(dynamic_cast<CKR2DRegionDependingPotential*>(p)->IsRegionAbsent(0));
    }
    EXPECT_EQ(RegionValues(incrDecr)[0], 5.0 + 1 - 0.5 - 0.5 + 1);
    EXPECT_EQ(RegionValues(occRates)[0], 5.0 / 5.0 * 0.0 + 0.5) << "hit in 2 of 4 updates";
}

TEST(RegionPotentials, IncrDecr)
{
    const std::vector<int> mask{0, 0, 1, 1};
    CKR2DRegionDependingPotentialIncrDecr p(2, 2, 2, 1.0, 0.25, mask.data(), nullptr);
    const std::vector<int> twice{0, 0};
    p.Compute2DPotential(twice.data(), 2, nullptr);
    EXPECT_EQ(RegionValues(p), (std::vector<double>{1, -0.25}));

    // Cells of one region count once; the outputs name each cell's region.
    CKR2DRegionDependingPotentialIncrDecr q(2, 3, 3, 2.0, 1.0, kMask.data(), nullptr);
    const std::vector<int> cells{0, 0, 0, 1, 1, 2};
    std::vector<int> regionOfCell(3, -7), hitFlags(3, -7);
    int* regionOut = regionOfCell.data();
    int* hitOut = hitFlags.data();
    q.Compute2DPotential(cells.data(), 3, &regionOut, &hitOut, nullptr);
    EXPECT_EQ(RegionValues(q), (std::vector<double>{2, 2, -1}));
    EXPECT_EQ(regionOfCell, (std::vector<int>{0, 0, 1}));
    EXPECT_EQ(hitFlags, (std::vector<int>{1, 1, 0}));
    EXPECT_EQ(q.Compute2DPotential(1, 0, nullptr), 2);
    EXPECT_EQ(RegionValues(q), (std::vector<double>{1, 1, 1}));

    // A refused entry changes nothing.
    const std::vector<int> badRegions{0, 3};
    EXPECT_NE(ThrownMessage([&] { q.Compute2DPotential(badRegions.data(), 2, nullptr); }), "<none>");
    const std::vector<int> badCells{0, 0, 2, 0};
    EXPECT_NE(ThrownMessage([&] { q.Compute2DPotential(badCells.data(), 2, nullptr, nullptr, nullptr); }), "<none>");
    EXPECT_EQ(RegionValues(q), (std::vector<double>{1, 1, 1}));

    // The values of the cells follow their regions.
    std::vector<double> cellValues(6, -99.0);
    q.SetIncrementFactor(0.5);
    q.Compute2DPotential(1, nullptr);
    double* out = cellValues.data();
    q.GetPotential(&out);
    EXPECT_EQ(cellValues, (std::vector<double>{0, 0, 1.5, 0, 0, 1.5}));
    EXPECT_EQ(q.GetValue(1, 2), 1.5);
}

TEST(RegionPotentials, OccupationRates)
{
    CKR2DRegionDependingPotentialOccRates p(2, 3, 3, false, kMask.data(), nullptr);
    const std::vector<int> twice{0, 0};
    p.Compute2DPotential(twice.data(), 2, nullptr);
    EXPECT_EQ(RegionValues(p), (std::vector<double>{1, 0, 0}));
    EXPECT_EQ(p.GetUpdateCount(), 2);

    // Running shares over the three forms, each entry one update.
    const std::vector<int> cells{0, 2, 1, 0, 1, 1};
    std::vector<int> regionOfCell(3, -7);
    int* regionOut = regionOfCell.data();
    p.Compute2DPotential(cells.data(), 3, &regionOut, nullptr, nullptr);
    EXPECT_EQ(regionOfCell, (std::vector<int>{1, 2, 2}));
    p.Compute2DPotential(1, nullptr);
    ExpectNear(RegionValues(p), {2.0 / 6, 2.0 / 6, 2.0 / 6});
    p.SetInPercentage(true);
    ExpectNear(RegionValues(p), {100.0 / 3, 100.0 / 3, 100.0 / 3}, 1e-9);
    p.Compute2DPotential(0, 0, nullptr);
    ExpectNear(RegionValues(p), {300.0 / 7, 200.0 / 7, 200.0 / 7}, 1e-9);

    // Reset changes the values only: the count goes on.
    p.Reset(nullptr);
    EXPECT_EQ(RegionValues(p), (std::vector<double>{0, 0, 0}));
    p.Compute2DPotential(2, nullptr);
    EXPECT_EQ(p.GetUpdateCount(), 8);
    ExpectNear(RegionValues(p), {0, 0, 100.0 / 8}, 1e-9);

    // A list stops at a refused entry, keeping the updates before it.
    CKR2DRegionDependingPotentialOccRates q(2, 3, 3, false, kMask.data(), nullptr);
    const std::vector<int> regions{1, 5, 0};
    EXPECT_NE(ThrownMessage([&] { q.Compute2DPotential(regions.data(), 3, nullptr); }), "<none>");
    EXPECT_EQ(RegionValues(q), (std::vector<double>{0, 1, 0}));
    EXPECT_EQ(q.GetUpdateCount(), 1);
}

TEST(RegionPotentials, ExponentialRiseAndDecay)
{
    CKR2DRegionDependingPotentialExp p(2, 3, 3, 1.0, 1.0, kMask.data(), nullptr);
    const double e = std::exp(1.0);
    std::vector<double> hit0, free1;
    for (int k = 0; k < 3; ++k) {
        p.Compute2DPotential(0, nullptr);
        hit0.push_back(p.GetRegionValue(0));
    }
    ExpectNear(hit0, {0, 1 - 1 / e, 1 - 1 / (e * e)});
    for (int k = 0; k < 3; ++k) {
        p.Compute2DPotential(1, nullptr);
        free1.push_back(p.GetRegionValue(0));
    }
    const double top = 1 - 1 / (e * e);
    ExpectNear(free1, {top, top / e, top / (e * e)});
    EXPECT_NEAR(free1[1], 0.318, 5e-4);
    // Hit again: it rises from its last free value.
    p.Compute2DPotential(0, nullptr);
    p.Compute2DPotential(0, nullptr);
    EXPECT_NEAR(p.GetRegionValue(0), (1 - 1 / e) * (1 - top / (e * e)) + top / (e * e), 1e-12);

    // The region list makes one update from every identifier naming a region.
    CKR2DRegionDependingPotentialExp list(2, 3, 3, 2.0, 0.0, kMask.data(), nullptr);
    EXPECT_EQ(list.GetTimeConstant(), 1.0);
    list.SetTimeConstant(0.0);
    EXPECT_EQ(list.GetTimeConstant(), 1.0);
    const std::vector<int> regions{2, 9, 2, -1};
    list.Compute2DPotential(regions.data(), 4, nullptr);
    list.Compute2DPotential(regions.data(), 4, nullptr);
    ExpectNear(RegionValues(list), {0, 0, 2 * (1 - 1 / e)});
    // The cell list: one update with the regions of all cells.
    const std::vector<int> cells{0, 2, 1, 2, 1, 0};
    std::vector<int> hitFlags(3, -7);
    int* hitOut = hitFlags.data();
    list.Compute2DPotential(cells.data(), 3, nullptr, &hitOut, nullptr);
    EXPECT_EQ(hitFlags, (std::vector<int>{0, 1, 1}));
    ExpectNear(RegionValues(list), {0, 0, 2 * (1 - 1 / (e * e))});
    list.Compute2DPotential(cells.data(), 3, nullptr, nullptr, nullptr);
    ExpectNear(RegionValues(list), {0, 2 * (1 - 1 / e), 2 * (1 - 1 / (e * e * e))});
}

TEST(RegionPotentials, NumberOfRegions)
{
    const std::vector<double> initial{1, 2, 3};
    CKR2DRegionDependingPotentialIncrDecr p(2, 3, 3, 1.0, 1.0, kMask.data(), initial.data());
    p.SetNumOfRegions(5);
    EXPECT_EQ(RegionValues(p), (std::vector<double>{1, 2, 3, 0, 0}));
    EXPECT_TRUE(p.IsRegionAbsent(3));
    EXPECT_TRUE(p.IsRegionAbsent(4));
    const std::vector<int> wider{0, 4, 1, 2, 2, 1};
    p.SetMask(wider.data());
    EXPECT_FALSE(p.IsRegionAbsent(4));
    p.Compute2DPotential(4, nullptr);
    EXPECT_EQ(RegionValues(p), (std::vector<double>{0, 1, 2, 0, 1})) << "region 3 is absent and keeps its value";

    // Shrinking keeps the first values; a mask still using a dropped region refuses it.
    const std::vector<int> twoRegions{0, 0, 1, 1, 1, 0};
    p.SetMask(twoRegions.data());
    p.SetNumOfRegions(2);
    EXPECT_EQ(RegionValues(p), (std::vector<double>{0, 1}));
    EXPECT_NE(ThrownMessage([&] { p.SetNumOfRegions(0); }), "<none>");

    // The exponential kind keeps the states of the regions kept.
    CKR2DRegionDependingPotentialExp exp(2, 3, 3, 1.0, 1.0, kMask.data(), nullptr);
    exp.Compute2DPotential(0, nullptr);
    exp.Compute2DPotential(0, nullptr);
    exp.SetNumOfRegions(4);
    exp.Compute2DPotential(0, nullptr);
    EXPECT_NEAR(exp.GetRegionValue(0), 1 - std::exp(-2.0), 1e-12);
    EXPECT_EQ(RegionValues(exp).size(), 4u);
}

TEST(RegionPotentials, MasksNameRegions)
{
    // A mask value that names no region is refused and nothing changes.
    const std::vector<int> seven{0, 0, 7, 1, 1, 2};
    EXPECT_EQ(ThrownMessage([&] { CKR2DRegionDependingPotentialOccRates(2, 3, 3, false, seven.data(), nullptr); }),
              "CKR2DRegionDependingPotential::CKR2DRegionDependingPotential -- A mask value is not the identifier of a "
              "region.\n");
    CKR2DRegionDependingPotentialIncrDecr p(2, 3, 3, 1.0, 1.0, kMask.data(), nullptr);
    auto mask = [&] {
        std::vector<int> m(6, -7);
        int* out = m.data();
        p.GetMask(&out);
        return m;
    };
    EXPECT_EQ(ThrownMessage([&] { p.SetMask(seven.data()); }),
              "CKR2DRegionDependingPotential::SetMask -- A mask value is not the identifier of a region.\n");
    const std::vector<int> negative{0, -1, 0, 0, 0, 0};
    EXPECT_NE(ThrownMessage([&] { p.SetMask(negative.data()); }), "<none>");
    EXPECT_EQ(ThrownMessage([&] { p.SetNumOfRegions(2); }),
              "CKR2DRegionDependingPotential::SetNumOfRegions -- A mask value is not the identifier of a region.\n");
    EXPECT_EQ(p.GetNumOfRegions(), 3);
    EXPECT_EQ(mask(), kMask);
    // Through a computation's mask too, before the update.
    EXPECT_NE(ThrownMessage([&] { p.Compute2DPotential(0, seven.data()); }), "<none>");
    EXPECT_EQ(RegionValues(p), (std::vector<double>{0, 0, 0}));

    // A cell outside the grid is refused before the call's mask is applied.
    const std::vector<int> other{2, 2, 2, 2, 2, 2};
    EXPECT_NE(ThrownMessage([&] { p.Compute2DPotential(2, 0, other.data()); }), "<none>");
    EXPECT_EQ(mask(), kMask);
    // The mask of a call applies before its update.
    EXPECT_EQ(p.Compute2DPotential(0, 0, other.data()), 2);
    EXPECT_EQ(mask(), other);
    EXPECT_EQ(RegionValues(p), (std::vector<double>{0, 0, 1})) << "regions 0 and 1 are now absent";
}

// Every refusal with its text; the action must throw CKRLogicException.
struct Refusal {
    const char* what;
    std::function<void()> action;
    const char* message;
};

std::vector<Refusal> Refusals()
{
    static CKR2DPositionDependingPotentialGaussian gaussian(3, 4, 1, 1, 0, false, 0, nullptr);
    static CKR2DPositionDependingPotentialLogarithmic logarithmic(3, 4, 1, 1, false, 1, nullptr);
    static CKR2DPositionDependingPotentialOccRates occRates(3, 4, false, true, 2, nullptr);
    static CKR2DPositionDependingPotentialIncrDecr incrDecr(3, 4, 1, 1, nullptr);
    static CKR2DPositionDependingPotentialPolynomial polynomial(3, 4, 1, 1, nullptr);
    static double* nullArray = nullptr;
    static int* nullInts = nullptr;
    static CKR2DRegionDependingPotentialExp regionExp(2, 3, 3, 1, 1, kMask.data(), nullptr);
    static CKR2DRegionDependingPotentialIncrDecr regionIncrDecr(2, 3, 3, 1, 1, kMask.data(), nullptr);
    static CKR2DRegionDependingPotentialOccRates regionOccRates(2, 3, 3, false, kMask.data(), nullptr);
    static const int badRegions[] = {0, 3};
    static const int badCells[] = {0, 0, 0, 3};
    static const int badMask[] = {0, 1, 2, 3, 0, 0};
    return {
        {"position size, no rows", [] { CKR2DPositionDependingPotentialIncrDecr(0, 3, 1, 1, nullptr); },
         "CKR2DPositionDependingPotential::CKR2DPositionDependingPotential -- Incorrect size of the potential "
         "matrix.\n"},
        {"position size before the kind's test",
         [] { CKR2DPositionDependingPotentialGaussian(3, -1, -1, 1, 5, false, -1, nullptr); },
         "CKR2DPositionDependingPotential::CKR2DPositionDependingPotential -- Incorrect size of the potential "
         "matrix.\n"},
        {"position size overflowing", [] { CKR2DPositionDependingPotentialPolynomial(65536, 65536, 1, 1, nullptr); },
         "CKR2DPositionDependingPotential::CKR2DPositionDependingPotential -- Incorrect size of the potential "
         "matrix.\n"},
        {"position cell, row", [] { gaussian.Compute2DPotential(3, 0); },
         "CKR2DPositionDependingPotential::Compute2DPotential -- An input index is out of range.\n"},
        {"position cell, column", [] { incrDecr.Compute2DPotential(0, -1); },
         "CKR2DPositionDependingPotential::Compute2DPotential -- An input index is out of range.\n"},
        {"position cell, occupation", [] { occRates.Compute2DPotential(1, 4); },
         "CKR2DPositionDependingPotential::Compute2DPotential -- An input index is out of range.\n"},
        {"position list, null", [] { logarithmic.Compute2DPotential(nullptr, 1); },
         "CKR2DPositionDependingPotential::Compute2DPotential -- Passed a null pointer as parameter.\n"},
        {"position list, null and empty", [] { polynomial.Compute2DPotential(nullptr, 0); },
         "CKR2DPositionDependingPotential::Compute2DPotential -- Passed a null pointer as parameter.\n"},
        {"position value", [] { polynomial.GetValue(-1, 0); },
         "CKR2DPositionDependingPotential::GetValue -- An input index is out of range.\n"},
        {"position potential, null out", [] { gaussian.GetPotential(nullptr); },
         "CKR2DPositionDependingPotential::GetPotential -- Passed a null pointer as parameter.\n"},
        {"position potential, null array", [] { gaussian.GetPotential(&nullArray); },
         "CKR2DPositionDependingPotential::GetPotential -- Passed a null pointer as parameter.\n"},
        {"gaussian deviation X", [] { CKR2DPositionDependingPotentialGaussian(3, 3, 0, 1, 2, false, -1, nullptr); },
         "CKR2DPositionDependingPotentialGaussian::CKR2DPositionDependingPotentialGaussian -- Provided a negative "
         "standard deviation. The standard deviation must be a positive number.\n"},
        {"gaussian deviation Y", [] { CKR2DPositionDependingPotentialGaussian(3, 3, 1, -2, 0, false, 0, nullptr); },
         "CKR2DPositionDependingPotentialGaussian::CKR2DPositionDependingPotentialGaussian -- Provided a negative "
         "standard deviation. The standard deviation must be a positive number.\n"},
        {"gaussian rho", [] { CKR2DPositionDependingPotentialGaussian(3, 3, 1, 1, 1, false, -1, nullptr); },
         "CKR2DPositionDependingPotentialGaussian::CKR2DPositionDependingPotentialGaussian -- Provided an out of "
         "range value for rho. Rho must be in (-1, 1).\n"},
        {"gaussian amplitude, flag off",
         [] { CKR2DPositionDependingPotentialGaussian(3, 3, 1, 1, 0, false, -0.5, nullptr); },
         "CKR2DPositionDependingPotentialGaussian::CKR2DPositionDependingPotentialGaussian -- Provided a negative "
         "custom amplitude. The custom amplitude must be a positive number.\n"},
        {"gaussian set deviation X", [] { gaussian.SetStandardDeviationX(0); },
         "CKR2DPositionDependingPotentialGaussian::SetStandardDeviationX -- Provided a negative standard deviation. "
         "The standard deviation must be a positive number.\n"},
        {"gaussian set deviation Y", [] { gaussian.SetStandardDeviationY(-1); },
         "CKR2DPositionDependingPotentialGaussian::SetStandardDeviationY -- Provided a negative standard deviation. "
         "The standard deviation must be a positive number.\n"},
        {"gaussian set rho", [] { gaussian.SetRho(-1); },
         "CKR2DPositionDependingPotentialGaussian::SetRho -- Provided an out of range value for rho. Rho must be in "
         "(-1, 1).\n"},
        {"gaussian set amplitude", [] { gaussian.SetCustomAmplitude(-1e-9); },
         "CKR2DPositionDependingPotentialGaussian::SetCustomAmplitude -- Provided a negative custom amplitude. The "
         "custom amplitude must be a positive number.\n"},
        {"logarithmic amplitude", [] { CKR2DPositionDependingPotentialLogarithmic(3, 3, -1, 0, false, 0, nullptr); },
         "CKR2DPositionDependingPotentialLogaritmic::CKR2DPositionDependingPotentialLogaritmic -- Provided a "
         "negative amplitude. The amplitude must be a positive number.\n"},
        {"logarithmic a", [] { CKR2DPositionDependingPotentialLogarithmic(3, 3, 1, 0, false, 0, nullptr); },
         "CKR2DPositionDependingPotentialLogaritmic::CKR2DPositionDependingPotentialLogaritmic -- Provided a "
         "negative value for a. a must be in (-1, 1).\n"},
        {"logarithmic distance, flag off",
         [] { CKR2DPositionDependingPotentialLogarithmic(3, 3, 1, 1, false, 0, nullptr); },
         "CKR2DPositionDependingPotentialLogaritmic::CKR2DPositionDependingPotentialLogaritmic -- Provided a "
         "negative value for the custom maximum distance. It must be a positive number.\n"},
        {"logarithmic set amplitude", [] { logarithmic.SetAmplitude(-1); },
         "CKR2DPositionDependingPotentialLogaritmic::SetAmplitude -- Provided a negative amplitude. The amplitude "
         "must be a positive number.\n"},
        {"logarithmic set a", [] { logarithmic.SetA(0); },
         "CKR2DPositionDependingPotentialLogaritmic::SetA -- Provided a negative value for a. a must be in (-1, 1).\n"},
        {"logarithmic set distance", [] { logarithmic.SetCustomMaxDistance(std::nan("")); },
         "CKR2DPositionDependingPotentialLogaritmic::SetCustomMaxDistance -- Provided a negative value for the custom "
         "maximum distance. It must be a positive number.\n"},
        {"occupation window at construction",
         [] { CKR2DPositionDependingPotentialOccRates(3, 3, false, true, 0, nullptr); },
         "CKR2DPositionDependingPotentialOccRates::SetWindowSize -- Window size should be a positive number.\n"},
        {"occupation set window", [] { occRates.SetWindowSize(-3); },
         "CKR2DPositionDependingPotentialOccRates::SetWindowSize -- Window size should be a positive number.\n"},
        {"region size", [] { CKR2DRegionDependingPotentialExp(3, 0, 2, 1, 1, nullptr, nullptr); },
         "CKR2DRegionDependingPotential::CKR2DRegionDependingPotential -- Incorrect size of the potential matrix.\n"},
        {"region count at construction", [] { CKR2DRegionDependingPotentialIncrDecr(3, 3, 0, 1, 1, nullptr, nullptr); },
         "CKR2DRegionDependingPotential::CKR2DRegionDependingPotential -- The number of regions is set to 0 or to a "
         "negative value.\n"},
        {"region set count", [] { regionIncrDecr.SetNumOfRegions(0); },
         "CKR2DRegionDependingPotential::SetNumOfRegions -- The number of regions is set to 0 or to a negative "
         "value.\n"},
        {"region mask, null out", [] { regionExp.GetMask(nullptr); },
         "CKR2DRegionDependingPotential::GetMask -- Passed a null pointer as parameter.\n"},
        {"region mask, null array", [] { regionExp.GetMask(&nullInts); },
         "CKR2DRegionDependingPotential::GetMask -- Passed a null pointer as parameter.\n"},
        {"region set mask", [] { regionOccRates.SetMask(nullptr); },
         "CKR2DRegionDependingPotential::SetMask -- Passed a null pointer as parameter.\n"},
        {"region value", [] { regionOccRates.GetValue(2, 3); },
         "CKR2DRegionDependingPotential::GetValue -- An input index is out of range.\n"},
        {"region potential", [] { regionOccRates.GetPotential(&nullArray); },
         "CKR2DRegionDependingPotential::GetPotential -- Passed a null pointer as parameter.\n"},
        {"region one value", [] { regionOccRates.GetRegionValue(3); },
         "CKR2DRegionDependingPotential::GetRegionValue -- The provided hit region identifier is out of range.\n"},
        {"region values", [] { regionIncrDecr.GetRegionValues(nullptr); },
         "CKR2DRegionDependingPotential::GetRegionValues -- Passed a null pointer as parameter.\n"},
        {"region list, null", [] { regionExp.Compute2DPotential(nullptr, 1, nullptr); },
         "CKR2DRegionDependingPotential::Compute2DPotential -- Passed a null pointer as parameter.\n"},
        {"cell list, null", [] { regionOccRates.Compute2DPotential(nullptr, 1, nullptr, nullptr, nullptr); },
         "CKR2DRegionDependingPotential::Compute2DPotential -- Passed a null pointer as parameter.\n"},
        {"region form, identifier", [] { regionIncrDecr.Compute2DPotential(-1, nullptr); },
         "CKR2DRegionDependingPotential::Compute2DPotential -- The provided hit region identifier is out of range.\n"},
        {"region form, identifier, exponential", [] { regionExp.Compute2DPotential(3, nullptr); },
         "CKR2DRegionDependingPotential::Compute2DPotential -- The provided hit region identifier is out of range.\n"},
        {"region form, identifier, occupation", [] { regionOccRates.Compute2DPotential(3, nullptr); },
         "CKR2DRegionDependingPotential::Compute2DPotential -- The provided hit region identifier is out of range.\n"},
        {"cell form", [] { regionExp.Compute2DPotential(0, 3, nullptr); },
         "CKR2DRegionDependingPotential::Compute2DPotential -- An index is out of range.\n"},
        {"cell form, increment", [] { regionIncrDecr.Compute2DPotential(-1, 0, nullptr); },
         "CKR2DRegionDependingPotential::Compute2DPotential -- An index is out of range.\n"},
        {"cell form, occupation", [] { regionOccRates.Compute2DPotential(2, 0, nullptr); },
         "CKR2DRegionDependingPotential::Compute2DPotential -- An index is out of range.\n"},
        {"region list, increment", [] { regionIncrDecr.Compute2DPotential(badRegions, 2, nullptr); },
         "CKR2DRegionDependingPotential::Compute2DPotentialIncrDecr -- Region identifier is out of range.\n"},
        {"cell list, increment", [] { regionIncrDecr.Compute2DPotential(badCells, 2, nullptr, nullptr, nullptr); },
         "CKR2DRegionDependingPotentialIncrDecr::Compute2DPotential -- An input index is out of range.\n"},
        {"cell list, exponential", [] { regionExp.Compute2DPotential(badCells, 2, nullptr, nullptr, nullptr); },
         "CKR2DRegionDependingPotentialExp::Compute2DPotential -- An input index is out of range.\n"},
        {"cell list, occupation", [] { regionOccRates.Compute2DPotential(badCells, 2, nullptr, nullptr, nullptr); },
         "CKR2DRegionDependingPotential::Compute2DPotential -- An index is out of range.\n"},
        {"mask at construction", [] { CKR2DRegionDependingPotentialExp(2, 3, 2, 1, 1, kMask.data(), nullptr); },
         "CKR2DRegionDependingPotential::CKR2DRegionDependingPotential -- A mask value is not the identifier of a "
         "region.\n"},
        {"mask set", [] { regionExp.SetMask(badMask); },
         "CKR2DRegionDependingPotential::SetMask -- A mask value is not the identifier of a region.\n"},
        {"mask through a computation", [] { regionExp.Compute2DPotential(0, badMask); },
         "CKR2DRegionDependingPotential::SetMask -- A mask value is not the identifier of a region.\n"},
        {"mask left with fewer regions", [] { regionExp.SetNumOfRegions(2); },
         "CKR2DRegionDependingPotential::SetNumOfRegions -- A mask value is not the identifier of a region.\n"},
    };
}

TEST(SpacePotentials, RefusalTexts)
{
    for (const Refusal& r : Refusals())
        EXPECT_EQ(ThrownMessage(r.action), r.message) << r.what;
}

}  // namespace space_potentials_test
}  // namespace KRLibs
