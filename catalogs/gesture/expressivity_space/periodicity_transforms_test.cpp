// Periodicity transforms: the worked channels of both methods, the short
// series and the constant one, and the projection itself.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "catalogs/gesture/expressivity_space/periodicity_transforms.h"
#include "common/primitives/stats.h"

namespace Qev::gesture {
namespace periodicity_transforms_test {

std::vector<double> MeanFree(std::vector<double> x)
{
    double mean = 0.0;
    prim::vmean<double>(x.data(), static_cast<int>(x.size()), &mean);
    for (double& v : x)
        v -= mean;
    return x;
}

std::vector<PeriodValue> SmallToLarge(const std::vector<double>& channel, double threshold)
{
    std::vector<double> x = MeanFree(channel);
    const int n = static_cast<int>(x.size());
    std::vector<PeriodValue> out(static_cast<std::size_t>(PeriodicityTransforms::SmallToLargeCount(n)));
    PeriodicityTransforms(n).SmallToLarge(x.data(), threshold, out.data());
    return out;
}

std::vector<PeriodValue> MBest(const std::vector<double>& channel, int m)
{
    std::vector<double> x = MeanFree(channel);
    const int n = static_cast<int>(x.size());
    std::vector<PeriodValue> out(static_cast<std::size_t>(m));
    PeriodicityTransforms(n).MBest(x.data(), m, out.data());
    return out;
}

struct Expected {
    std::vector<double> periods;
    std::vector<double> values;
};

void ExpectPairs(const std::vector<PeriodValue>& pairs, const Expected& expected, double tolerance)
{
    ASSERT_EQ(pairs.size(), expected.periods.size());
    for (std::size_t k = 0; k < pairs.size(); ++k) {
        EXPECT_EQ(pairs[k].period, expected.periods[k]) << "k = " << k;
        if (std::isnan(expected.values[k]))
            EXPECT_TRUE(std::isnan(pairs[k].value)) << "k = " << k;
        else
            EXPECT_NEAR(pairs[k].value, expected.values[k], tolerance) << "k = " << k;
    }
}

const std::vector<double> kPulses = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};

TEST(PeriodicityTransformsTest, SmallToLargeFindsPeriodTwoInTheAlternatingChannel)
{
    ExpectPairs(SmallToLarge({1, -1, 1, -1, 1, -1, 1, -1}, 0.2), {{2, -1, -1, -1, -1}, {1, -1, -1, -1, -1}}, 1e-12);
}

TEST(PeriodicityTransformsTest, MBestSplitsPeriodFourIntoItsFactorTwoAndTheRemainder)
{
    ExpectPairs(MBest(kPulses, 3), {{2, 4, 0}, {std::sqrt(1.0 / 3.0), std::sqrt(2.0 / 3.0), 0}}, 1e-12);
    ExpectPairs(MBest(kPulses, 3), {{2, 4, 0}, {0.5774, 0.8165, 0}}, 5e-5);
}

TEST(PeriodicityTransformsTest, MBestOfOneGivesTheStrongestPeriodAlone)
{
    ExpectPairs(MBest(kPulses, 1), {{4}, {1}}, 1e-12);
    ExpectPairs(MBest(kPulses, 0), {{}, {}}, 0);
}

TEST(PeriodicityTransformsTest, ASeriesTooShortTestsNoPeriod)
{
    ExpectPairs(SmallToLarge({3}, 0.2), {{-1}, {-1}}, 0);
    // Below three samples no period up to N / 3: period 0 and 0 / E0.
    ExpectPairs(MBest({1, 2}, 2), {{0, 0}, {0, 0}}, 0);
}

TEST(PeriodicityTransformsTest, AConstantChannelHasNoPeriod)
{
    ExpectPairs(SmallToLarge({2, 2, 2, 2, 2, 2}, 0.2), {{-1, -1, -1, -1}, {-1, -1, -1, -1}}, 0);
    const double nan = std::nan("");
    ExpectPairs(MBest({2, 2, 2, 2, 2, 2}, 2), {{0, 0}, {nan, nan}}, 0);
}

TEST(PeriodicityTransformsTest, TheThresholdIsStrict)
{
    // Period 2 removes everything (t = 1): a threshold of 1 keeps nothing.
    ExpectPairs(SmallToLarge({1, -1, 1, -1}, 1.0), {{-1, -1, -1}, {-1, -1, -1}}, 0);
}

TEST(PeriodicityTransformsTest, TheProjectionRepeatsTheMeansOfEachPhase)
{
    const std::vector<double> v = {1, 2, 3, 4, 5, 6, 7};
    std::vector<double> y(7);
    PeriodicProjection(v.data(), 7, 3, y.data());
    EXPECT_EQ(y, (std::vector<double>{4, 3.5, 4.5, 4, 3.5, 4.5, 4}));
    EXPECT_DOUBLE_EQ(RootMeanSquare(v.data(), 7), std::sqrt(140.0 / 7.0));
}

}  // namespace periodicity_transforms_test
}  // namespace Qev::gesture
