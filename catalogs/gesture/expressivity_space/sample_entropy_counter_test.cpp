// Sample entropy by run-length counting: the worked cases (constant and
// monotone channels, strict tolerance, a length without matches) and random
// series against a direct count of matching template pairs.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "catalogs/gesture/expressivity_space/sample_entropy_counter.h"

namespace Qev::gesture {
namespace sample_entropy_counter_test {

// Sample entropy with template length t: among the templates starting at
// 0 .. N - t - 1, B pairs match over t samples and A of them over t + 1.
double DirectSampleEntropy(const std::vector<double>& x, int t, double r)
{
    const int n = static_cast<int>(x.size());
    const auto matches = [&](int i, int j, int length) {
        for (int k = 0; k < length; ++k)
            if (!(std::abs(x[static_cast<std::size_t>(i + k)] - x[static_cast<std::size_t>(j + k)]) < r))
                return false;
        return true;
    };
    double a = 0.0;
    double b = 0.0;
    for (int i = 0; i < n - t; ++i)
        for (int j = i + 1; j < n - t; ++j)
            if (matches(i, j, t)) {
                b += 1.0;
                if (matches(i, j, t + 1))
                    a += 1.0;
            }
    return -std::log(a / b);
}

struct RandomCase {
    int samples;
    int m;
    double r;
    unsigned seed;
};

class SampleEntropyRandomTest : public ::testing::TestWithParam<RandomCase> {};

TEST_P(SampleEntropyRandomTest, TheValueIsTheDirectCountAtTemplateLengthMMinusOne)
{
    const RandomCase c = GetParam();
    std::mt19937 generator(c.seed);
    std::normal_distribution<double> noise(0.0, 1.0);
    std::vector<double> x(static_cast<std::size_t>(c.samples));
    for (double& v : x)
        v = noise(generator);
    SampleEntropyCounter counter(c.samples, c.m);
    counter.Compute(x.data(), c.r);
    EXPECT_DOUBLE_EQ(counter.Value(), DirectSampleEntropy(x, c.m - 1, c.r));
    // Every length counted agrees, not only the one written.
    for (int k = 1; k <= c.m; ++k)
        EXPECT_DOUBLE_EQ(counter.Entropy(k), DirectSampleEntropy(x, k, c.r)) << "k = " << k;
}

INSTANTIATE_TEST_SUITE_P(Series, SampleEntropyRandomTest,
                         ::testing::Values(RandomCase{50, 1, 0.5, 1}, RandomCase{200, 2, 0.2, 2},
                                           RandomCase{300, 3, 0.6, 3}, RandomCase{120, 2, 1.0, 4},
                                           RandomCase{400, 4, 0.8, 5}));

TEST(SampleEntropyCounterTest, AConstantNormalisedChannelMatchesNothing)
{
    std::vector<double> x(20, 4.0);
    NormaliseSeries(x.data(), 20);
    for (double v : x)
        EXPECT_TRUE(std::isnan(v));
    SampleEntropyCounter counter(20, 3);
    EXPECT_EQ(counter.Compute(x.data(), 0.3), 0);
    EXPECT_EQ(counter.Entropy(0), std::numeric_limits<double>::infinity());
    for (int k = 1; k <= 3; ++k)
        EXPECT_TRUE(std::isnan(counter.Entropy(k))) << "k = " << k;
}

struct MonotoneCase {
    int m;
    bool infinite;  // otherwise not a number
};

class SampleEntropyMonotoneTest : public ::testing::TestWithParam<MonotoneCase> {};

TEST_P(SampleEntropyMonotoneTest, StepsAboveRMatchNothingAndReportNoLengthWithoutMatches)
{
    const std::vector<double> x = {0.0, 1.0, 2.5, 3.5, 5.0, 6.0, 7.5};
    SampleEntropyCounter counter(7, GetParam().m);
    EXPECT_EQ(counter.Compute(x.data(), 0.9), 0);
    if (GetParam().infinite)
        EXPECT_EQ(counter.Value(), std::numeric_limits<double>::infinity());
    else
        EXPECT_TRUE(std::isnan(counter.Value()));
}

INSTANTIATE_TEST_SUITE_P(Lengths, SampleEntropyMonotoneTest,
                         ::testing::Values(MonotoneCase{1, true}, MonotoneCase{2, false}, MonotoneCase{6, false}));

TEST(SampleEntropyCounterTest, SamplesExactlyRApartDoNotMatch)
{
    const std::vector<double> x = {0.0, 0.25};
    SampleEntropyCounter counter(2, 1);
    counter.Compute(x.data(), 0.25);
    EXPECT_EQ(counter.Value(), std::numeric_limits<double>::infinity());
    counter.Compute(x.data(), 0.2500001);
    EXPECT_DOUBLE_EQ(counter.Value(), 0.0);
}

TEST(SampleEntropyCounterTest, ALengthWithoutMatchesKeepsZeroAndIsListed)
{
    // One matching pair (0, 1) of single samples, none of two samples.
    const std::vector<double> x = {0.0, 0.0, 1.0};
    SampleEntropyCounter counter(3, 2);
    ASSERT_EQ(counter.Compute(x.data(), 0.5), 1);
    EXPECT_EQ(counter.NoMatchLength(0), 1);
    EXPECT_DOUBLE_EQ(counter.Entropy(0), std::log(3.0));
    EXPECT_EQ(counter.Entropy(1), 0.0);
    EXPECT_EQ(counter.Value(), 0.0);
}

TEST(SampleEntropyCounterTest, TheCountsStartAfreshAtEveryCompute)
{
    std::vector<double> x = {1.0, 2.0, 1.1, 2.1, 1.0, 2.0, 1.2, 2.2, 1.1, 2.0};
    SampleEntropyCounter counter(10, 2);
    counter.Compute(x.data(), 0.3);
    const double first = counter.Value();
    counter.Compute(x.data(), 0.3);
    EXPECT_DOUBLE_EQ(counter.Value(), first);
    EXPECT_DOUBLE_EQ(first, DirectSampleEntropy(x, 1, 0.3));
}

TEST(SampleEntropyCounterTest, NormalisingGivesZeroMeanAndUnitPopulationDeviation)
{
    std::vector<double> x = {1.0, 3.0, 5.0, 7.0};
    NormaliseSeries(x.data(), 4);
    // Mean 4, population deviation sqrt(5).
    const double s = std::sqrt(5.0);
    const std::vector<double> expected = {-3.0 / s, -1.0 / s, 1.0 / s, 3.0 / s};
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_DOUBLE_EQ(x[i], expected[i]);
}

}  // namespace sample_entropy_counter_test
}  // namespace Qev::gesture
