// The coarse graining block made by the kernel and driven through its hooks:
// group means per channel with the input's rate and range, the output renewed
// on every factor-th activation only, and the factors that Init refuses.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "qev/ITimeSeries.h"
#include "sdk/testing/catalog_kernel.h"

namespace coarse_graining_test {

using namespace Qev;
using namespace Qev::testing;
using ::testing::Contains;

constexpr const char* kInput = "coarsegraininginput";
constexpr const char* kOutput = "coarsegrainingoutput";

std::vector<double> Channel(const DrivenBlock& block, std::int32_t channel)
{
    auto& series = dynamic_cast<IStaticTimeSeries&>(*block.Output(kOutput));
    const double* x = series.GetChannelData(channel);
    return {x, x + series.GetNumSamples()};
}

TEST(CoarseGrainingBlock, EachChannelBecomesTheMeansOfItsGroupsAtTheInputRateAndRange)
{
    DrivenBlock block("coarsegraining", "QevGP");
    // Two channels of ten samples, factor 3: the tenth samples are left out.
    block.FeedTemporalData(kInput, {0, 1, 2, 3, 4, 5, 6, 7, 8, 90, 1, 3, 5, 7, 9, 11, 13, 15, 17, -50}, 2, 25.0);
    ASSERT_TRUE(block.SetInt("coarsegrainingfactor", 3));
    ASSERT_TRUE(block.Start()) << ::testing::PrintToString(block.messages);
    ASSERT_TRUE(block.Execute());
    EXPECT_TRUE(block.Renewed(kOutput));
    EXPECT_EQ(Channel(block, 0), (std::vector<double>{1, 4, 7}));
    EXPECT_EQ(Channel(block, 1), (std::vector<double>{3, 9, 15}));
    auto& series = dynamic_cast<IStaticTimeSeries&>(*block.Output(kOutput));
    EXPECT_EQ(series.GetNumChannels(), 2);
    EXPECT_EQ(series.GetSamplingRate(), 25.0);
    double low = 0.0;
    double high = 0.0;
    series.GetRange(&low, &high);
    EXPECT_EQ(low, -100.0);
    EXPECT_EQ(high, 100.0);
}

TEST(CoarseGrainingBlock, TheDefaultFactorTwoHalvesTheSeries)
{
    DrivenBlock block("coarsegraining", "QevGP");
    block.FeedTemporalData(kInput, {1, 3, 5, 7}, 1);
    ASSERT_TRUE(block.Start()) << ::testing::PrintToString(block.messages);
    ASSERT_TRUE(block.Execute());
    EXPECT_EQ(Channel(block, 0), (std::vector<double>{2, 6}));
}

TEST(CoarseGrainingBlock, TheOutputIsRenewedOnTheFirstActivationAndEveryFactorThAfter)
{
    DrivenBlock block("coarsegraining", "QevGP");
    IDatatype* input = block.FeedTemporalData(kInput, {1, 1, 1, 4, 4, 4}, 1);
    ASSERT_TRUE(block.SetInt("coarsegrainingfactor", 3));
    ASSERT_TRUE(block.Start()) << ::testing::PrintToString(block.messages);
    double* x = dynamic_cast<IStaticTimeSeries&>(*input).GetChannelData(0);
    std::string renewals;
    for (int activation = 0; activation < 7; ++activation) {
        x[0] = x[1] = x[2] = activation;
        ASSERT_TRUE(block.Execute());
        renewals += block.Renewed(kOutput) ? 'R' : '-';
    }
    EXPECT_EQ(renewals, "R--R--R");
    // The values of the last renewal (activation 6).
    EXPECT_EQ(Channel(block, 0), (std::vector<double>{6, 4}));
}

struct RefusedCase {
    std::int32_t factor;
    std::vector<std::string> messages;
};

class CoarseGrainingRefused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(CoarseGrainingRefused, InitFailsWithTheMessages)
{
    DrivenBlock block("coarsegraining", "QevGP");
    block.FeedTemporalData(kInput, {1, 2, 3, 4}, 1);
    ASSERT_TRUE(block.SetInt("coarsegrainingfactor", GetParam().factor));
    EXPECT_FALSE(block.Start());
    for (const std::string& message : GetParam().messages)
        EXPECT_THAT(block.messages, Contains(message)) << ::testing::PrintToString(block.messages);
}

INSTANTIATE_TEST_SUITE_P(
    Factors, CoarseGrainingRefused,
    ::testing::Values(RefusedCase{5, {"3: Coarse graining: factor cannot exceed the input time series length.\n",
                                      "3: ILogicException"}}));

// A factor below 1 lies outside the parameter's domain: refused as it is
// set (by a user, a stored patch or a remote client), the factor kept.
TEST(CoarseGrainingBlock, FactorsBelowOneAreRefusedAsTheyAreSet)
{
    DrivenBlock block("coarsegraining", "QevGP");
    block.FeedTemporalData(kInput, {1, 2, 3, 4}, 1);
    ASSERT_TRUE(block.SetInt("coarsegrainingfactor", 2));
    for (const std::int32_t factor : {0, -2})
        EXPECT_FALSE(block.SetInt("coarsegrainingfactor", factor)) << factor;
    ASSERT_TRUE(block.Start()) << ::testing::PrintToString(block.messages);
    ASSERT_TRUE(block.Execute());
    EXPECT_EQ(Channel(block, 0), (std::vector<double>{1.5, 3.5}));
}

TEST(CoarseGrainingBlock, AFactorEqualToTheLengthGivesTheMeanOfTheChannel)
{
    DrivenBlock block("coarsegraining", "QevGP");
    block.FeedTemporalData(kInput, {2, 4, 9}, 1);
    ASSERT_TRUE(block.SetInt("coarsegrainingfactor", 3));
    ASSERT_TRUE(block.Start()) << ::testing::PrintToString(block.messages);
    ASSERT_TRUE(block.Execute());
    EXPECT_EQ(Channel(block, 0), (std::vector<double>{5}));
}

}  // namespace coarse_graining_test
