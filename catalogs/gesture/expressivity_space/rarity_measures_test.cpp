// The rarity measures: bins by cumulative width, contrast across inputs and
// rarity against the recent history, with the worked values.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "catalogs/gesture/expressivity_space/rarity_measures.h"

namespace Qev::gesture {
namespace rarity_measures_test {

const std::vector<double> kWidths = {0.3, 0.3, 0.4};

struct BinCase {
    double value;
    double previous;
    double bin;
};

class RarityBinTest : public ::testing::TestWithParam<BinCase> {};

TEST_P(RarityBinTest, FirstCumulativeWidthAtLeastTheValue)
{
    EXPECT_EQ(RarityBin(GetParam().value, kWidths.data(), 3, GetParam().previous), GetParam().bin);
}

INSTANTIATE_TEST_SUITE_P(Values, RarityBinTest,
                         ::testing::Values(BinCase{0.1, 0, 1}, BinCase{-5, 0, 1}, BinCase{0.3, 0, 1},
                                           BinCase{0.31, 0, 2}, BinCase{0.9, 0, 3}, BinCase{1.0, 0, 3},
                                           BinCase{1.5, 2, 2}, BinCase{1.5, 0, 0}));

TEST(RarityMeasuresTest, ContrastOfThreeInputs)
{
    std::vector<double> bins;
    for (double v : {0.1, 0.2, 0.9})
        bins.push_back(RarityBin(v, kWidths.data(), 3, 0));
    ASSERT_EQ(bins, (std::vector<double>{1, 1, 3}));
    const std::vector<double> expected = {0.81093, 0.81093, 2.19722};
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(RarityAmong(bins.data(), 3, k, 3), expected[static_cast<std::size_t>(k)], 5e-6);
    EXPECT_NEAR(RarityAmong(bins.data(), 3, 0, 3), -std::log(4.0 / 9.0), 1e-12);
    EXPECT_NEAR(RarityAmong(bins.data(), 3, 2, 3), -std::log(1.0 / 9.0), 1e-12);
}

TEST(RarityMeasuresTest, AllInTheSameBinIsNotRare)
{
    const std::vector<double> bins = {2, 2, 2, 2};
    EXPECT_NEAR(RarityAmong(bins.data(), 4, 1, 3), 0.0, 1e-15);
}

TEST(RarityMeasuresTest, OneInputAloneHasNoContrast)
{
    const std::vector<double> bins = {2};
    EXPECT_TRUE(std::isnan(RarityAmong(bins.data(), 1, 0, 3)));
}

TEST(RarityMeasuresTest, AHistoryOfTwoAfterTheFirstValueGivesLnThree)
{
    RarityHistory history(2);
    EXPECT_NEAR(history.Push(1, 3), std::log(3.0), 1e-15);
    // (1, 1): the same bin throughout.
    EXPECT_NEAR(history.Push(1, 3), 0.0, 1e-15);
    // (1, 3): S = 2 of D = 3, F = 1/2.
    EXPECT_NEAR(history.Push(3, 3), std::log(6.0), 1e-12);
}

TEST(RarityMeasuresTest, TheHistoryKeepsTheLastBinsOnly)
{
    RarityHistory history(3);
    history.Push(3, 3);
    history.Push(1, 3);
    history.Push(1, 3);
    // (1, 1, 2): S = 2, F = 1/3, D = 6.
    EXPECT_NEAR(history.Push(2, 3), -std::log((1.0 - 2.0 / 6.0) / 3.0 + 1e-16), 1e-15);
}

}  // namespace rarity_measures_test
}  // namespace Qev::gesture
