// The periodicity index block made by the kernel and driven through its
// hooks: both methods on the worked channels, the columns reversed by the
// sort flag (fillers first), the input left as it was, and the parameter of
// the method chosen.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "qev/IMatrix.h"
#include "qev/ITimeSeries.h"
#include "sdk/testing/catalog_kernel.h"

namespace periodicity_index_test {

using namespace Qev;
using namespace Qev::testing;

constexpr const char* kInput = "PeriodicityIndexInput";
constexpr const char* kOutput = "PeriodicityIndexOutput";

std::vector<double> Row(const DrivenBlock& block, std::int32_t row)
{
    auto& cells = dynamic_cast<IMatrix<double>&>(*block.Output(kOutput));
    std::vector<double> values;
    for (std::int32_t j = 0; j < cells.GetCols(); ++j)
        values.push_back(std::round(cells.GetValue(row, j) * 1e4) / 1e4);
    return values;
}

const std::vector<double> kAlternating = {1, -1, 1, -1, 1, -1, 1, -1};
const std::vector<double> kPulses = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};

struct SortCase {
    bool sort;
    std::vector<double> periods;
    std::vector<double> values;
};

class PeriodicitySmallToLarge : public ::testing::TestWithParam<SortCase> {};

TEST_P(PeriodicitySmallToLarge, TheAlternatingChannelHasPeriodTwoAndFillers)
{
    DrivenBlock block("PeriodicityIndex", "QevGP");
    // Channel 1: the pulses shifted, four samples of period 4 twice.
    std::vector<double> samples = kAlternating;
    samples.insert(samples.end(), {0, 0, 3, 0, 0, 0, 3, 0});
    IDatatype* input = block.FeedTemporalData(kInput, samples, 2);
    ASSERT_TRUE(block.SetBool("PeriodicityIndexSortByPower", GetParam().sort));
    ASSERT_TRUE(block.Start()) << ::testing::PrintToString(block.messages);
    ASSERT_TRUE(block.Execute());
    EXPECT_TRUE(block.Renewed(kOutput));
    EXPECT_EQ(dynamic_cast<IMatrix<double>&>(*block.Output(kOutput)).GetRows(), 4);
    EXPECT_EQ(Row(block, 0), GetParam().periods);
    EXPECT_EQ(Row(block, 1), GetParam().values);
    auto& series = dynamic_cast<IStaticTimeSeries&>(*input);
    EXPECT_EQ(std::vector<double>(series.GetChannelData(0), series.GetChannelData(0) + 8), kAlternating);
}

INSTANTIATE_TEST_SUITE_P(Sort, PeriodicitySmallToLarge,
                         ::testing::Values(SortCase{false, {2, -1, -1, -1, -1}, {1, -1, -1, -1, -1}},
                                           SortCase{true, {-1, -1, -1, -1, 2}, {-1, -1, -1, -1, 1}}));

TEST(PeriodicityIndexBlock, MBestOfThreeSplitsPeriodFour)
{
    DrivenBlock block("PeriodicityIndex", "QevGP");
    block.FeedTemporalData(kInput, kPulses, 1);
    ASSERT_TRUE(block.SetInt("PeriodicityIndexAlgorithmType", 1));
    ASSERT_TRUE(block.SetInt("PeriodicityIndexM", 3));
    ASSERT_TRUE(block.Start()) << ::testing::PrintToString(block.messages);
    ASSERT_TRUE(block.Execute());
    EXPECT_EQ(Row(block, 0), (std::vector<double>{2, 4, 0}));
    EXPECT_EQ(Row(block, 1), (std::vector<double>{0.5774, 0.8165, 0}));
}

TEST(PeriodicityIndexBlock, TheMethodBringsItsOwnParameter)
{
    DrivenBlock block("PeriodicityIndex", "QevGP");
    auto* parameters = Pins(block.Block()).GetParameters();
    EXPECT_TRUE(parameters->Contains("PeriodicityIndexThreshold"));
    EXPECT_FALSE(parameters->Contains("PeriodicityIndexM"));
    ASSERT_TRUE(block.SetInt("PeriodicityIndexAlgorithmType", 1));
    EXPECT_FALSE(parameters->Contains("PeriodicityIndexThreshold"));
    EXPECT_TRUE(parameters->Contains("PeriodicityIndexM"));
    EXPECT_EQ(block.GetInt("PeriodicityIndexM"), 10);
    ASSERT_TRUE(block.SetInt("PeriodicityIndexAlgorithmType", 0));
    EXPECT_TRUE(parameters->Contains("PeriodicityIndexThreshold"));
    EXPECT_FALSE(parameters->Contains("PeriodicityIndexM"));
}

TEST(PeriodicityIndexBlock, ANegativeMIsRefusedAtInit)
{
    DrivenBlock block("PeriodicityIndex", "QevGP");
    block.FeedTemporalData(kInput, kPulses, 1);
    ASSERT_TRUE(block.SetInt("PeriodicityIndexAlgorithmType", 1));
    ASSERT_TRUE(block.SetInt("PeriodicityIndexM", -1));
    EXPECT_FALSE(block.Start());
    EXPECT_THAT(block.messages, ::testing::Contains("3: Periodicity index: the m parameter cannot be negative.\n"));
}

}  // namespace periodicity_index_test
