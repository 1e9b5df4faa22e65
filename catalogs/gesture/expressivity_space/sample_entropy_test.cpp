// The sample entropy block made by the kernel and driven through its hooks:
// one value per channel (normalised or not), the copy of the series used,
// the message of a length without matches, and the m that Init refuses.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "qev/IMatrix.h"
#include "qev/ITimeSeries.h"
#include "sdk/testing/catalog_kernel.h"

namespace sample_entropy_test {

using namespace Qev;
using namespace Qev::testing;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr const char* kInput = "sampleentropyinput";
constexpr const char* kEntropy = "sampleentropyoutput";
constexpr const char* kNormalized = "normalizedoutput";

std::vector<double> Values(const DrivenBlock& block)
{
    auto& cells = dynamic_cast<IMatrix<double>&>(*block.Output(kEntropy));
    EXPECT_EQ(cells.GetRows(), 1);
    return {cells.GetData(), cells.GetData() + cells.GetCols()};
}

std::vector<double> Copy(const DrivenBlock& block, std::int32_t channel)
{
    auto& series = dynamic_cast<IStaticTimeSeries&>(*block.Output(kNormalized));
    const double* x = series.GetChannelData(channel);
    return {x, x + series.GetNumSamples()};
}

TEST(SampleEntropyBlock, WithoutNormalisationEachChannelHasItsValueAndTheCopyIsExact)
{
    DrivenBlock block("sampleentropy", "QevGP");
    // Channel 0: one matching pair (0, 1) of 3 pairs; channel 1: all pairs match.
    const std::vector<double> samples = {0, 0, 1, 5, 5.1, 5.2};
    block.FeedTemporalData(kInput, samples, 2, 40.0);
    ASSERT_TRUE(block.SetInt("sampleentropym", 1));
    ASSERT_TRUE(block.SetDouble("sampleentropyr", 0.5));
    ASSERT_TRUE(block.SetBool("sampleentropynormalize", false));
    ASSERT_TRUE(block.Start()) << ::testing::PrintToString(block.messages);
    ASSERT_TRUE(block.Execute());
    EXPECT_TRUE(block.Renewed(kEntropy));
    EXPECT_TRUE(block.Renewed(kNormalized));
    const std::vector<double> values = Values(block);
    ASSERT_EQ(values.size(), 2u);
    EXPECT_DOUBLE_EQ(values[0], std::log(3.0));
    EXPECT_DOUBLE_EQ(values[1], 0.0);
    EXPECT_EQ(Copy(block, 0), (std::vector<double>{0, 0, 1}));
    EXPECT_EQ(Copy(block, 1), (std::vector<double>{5, 5.1, 5.2}));
    EXPECT_EQ(dynamic_cast<IStaticTimeSeries&>(*block.Output(kNormalized)).GetSamplingRate(), 40.0);
}

TEST(SampleEntropyBlock, NormalisingMakesTheValueIndependentOfScaleAndOffset)
{
    const std::vector<double> shape = {0.1, 0.9, 0.3, 0.8, 0.2, 1.0, 0.4, 0.7, 0.1, 0.9, 0.5, 0.6};
    std::vector<double> samples = shape;
    for (double v : shape)
        samples.push_back(40.0 * v - 7.0);
    DrivenBlock block("sampleentropy", "QevGP");
    block.FeedTemporalData(kInput, samples, 2);
    ASSERT_TRUE(block.SetInt("sampleentropym", 2));
    ASSERT_TRUE(block.Start()) << ::testing::PrintToString(block.messages);
    ASSERT_TRUE(block.Execute());
    const std::vector<double> values = Values(block);
    EXPECT_TRUE(std::isfinite(values[0]));
    EXPECT_NEAR(values[0], values[1], 1e-12);
    double sum = 0.0;
    double squares = 0.0;
    for (double v : Copy(block, 1)) {
        sum += v;
        squares += v * v;
    }
    EXPECT_NEAR(sum, 0.0, 1e-9);
    EXPECT_NEAR(squares / 12.0, 1.0, 1e-9);
}

TEST(SampleEntropyBlock, AConstantChannelNormalisedIsNotANumberThroughout)
{
    DrivenBlock block("sampleentropy", "QevGP");
    block.FeedTemporalData(kInput, std::vector<double>(8, 3.0), 1);
    ASSERT_TRUE(block.SetInt("sampleentropym", 1));
    ASSERT_TRUE(block.Start()) << ::testing::PrintToString(block.messages);
    ASSERT_TRUE(block.Execute());
    EXPECT_EQ(Values(block)[0], std::numeric_limits<double>::infinity());
    for (double v : Copy(block, 0))
        EXPECT_TRUE(std::isnan(v));
    EXPECT_THAT(block.messages, Not(Contains(HasSubstr("No matches!"))));
}

TEST(SampleEntropyBlock, ALengthWithoutMatchesIsReportedAndKeepsZero)
{
    DrivenBlock block("sampleentropy", "QevGP");
    block.FeedTemporalData(kInput, {0, 0, 1}, 1);
    ASSERT_TRUE(block.SetInt("sampleentropym", 2));
    ASSERT_TRUE(block.SetDouble("sampleentropyr", 0.5));
    ASSERT_TRUE(block.SetBool("sampleentropynormalize", false));
    ASSERT_TRUE(block.Start()) << ::testing::PrintToString(block.messages);
    ASSERT_TRUE(block.Execute());
    EXPECT_THAT(block.messages, Contains("0: No matches! SampEn((1,0.5,3) = Inf!\n"));
    EXPECT_EQ(Values(block)[0], 0.0);
}

struct LengthCase {
    std::int32_t m;
    bool starts;
    const char* message;
};

class SampleEntropyLength : public ::testing::TestWithParam<LengthCase> {};

TEST_P(SampleEntropyLength, MFromOneToNMinusOneIsAccepted)
{
    const LengthCase c = GetParam();
    DrivenBlock block("sampleentropy", "QevGP");
    block.FeedTemporalData(kInput, {0, 1, 0, 1, 0}, 1);
    ASSERT_TRUE(block.SetInt("sampleentropym", c.m));
    EXPECT_EQ(block.Start(), c.starts) << ::testing::PrintToString(block.messages);
    if (c.message) {
        EXPECT_THAT(block.messages, Contains(c.message));
        EXPECT_THAT(block.messages, Contains("3: ILogicException"));
    } else {
        EXPECT_TRUE(block.Execute());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lengths, SampleEntropyLength,
    ::testing::Values(
        LengthCase{4, true, nullptr}, LengthCase{1, true, nullptr},
        LengthCase{5, false, "3: Sample entropy: the m parameter is limited by the input time series length minus 1.\n"},
        LengthCase{12, false,
                   "3: Sample entropy: the m parameter is limited by the input time series length minus 1.\n"},
        LengthCase{0, false, "3: Sample entropy: the m parameter must be at least 1.\n"},
        LengthCase{-3, false, "3: Sample entropy: the m parameter must be at least 1.\n"}));

}  // namespace sample_entropy_test
