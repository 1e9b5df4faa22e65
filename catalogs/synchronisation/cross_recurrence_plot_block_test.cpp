// The cross-recurrence plot block made by the kernel and driven through its
// hooks: two series of the base datatypes module into their N1 x N2 matrix,
// and the checks of Init on channels and thresholds.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "catalogs/synchronisation/recurrence_block_test_support.h"

namespace cross_recurrence_plot_block_test {

using namespace Qev;
using namespace Qev::testing;
using namespace Qev::synchronisation::testing;
using ::testing::Contains;

struct CrossPlot : RecurrenceBlock {
    CrossPlot() : RecurrenceBlock("CrossRecurrencePlot") {}
    void FeedSeries(const std::vector<double>& first, const std::vector<double>& second, std::int32_t firstChannels,
                    std::int32_t secondChannels)
    {
        RecurrenceBlock::FeedSeries("TimeSeries1", first, firstChannels);
        RecurrenceBlock::FeedSeries("TimeSeries2", second, secondChannels);
    }
};

TEST(CrossRecurrencePlotBlock, ItsInputsCarryTheModulesTexts)
{
    CrossPlot plot;
    for (const char* id : {"TimeSeries1", "TimeSeries2"}) {
        IPinSignature* input = Pins(plot.Block()).GetInputs()->GetItem(id);
        EXPECT_STREQ(input->GetName(), "Input time series");
        EXPECT_STREQ(input->GetDescription(), "The input time series on which the recurrence plot is computed");
    }
    EXPECT_STREQ(Pins(plot.Block()).GetOutputs()->GetItem("OutPlot")->GetName(), "Output plot");
    EXPECT_EQ(plot.Thresholds(), std::vector<double>(100, 0.5));
    EXPECT_FALSE(plot.Parameter("MultipleEpsilons")->IsEnabled());
}

TEST(CrossRecurrencePlotBlock, TwoSeriesGiveTheirCrossRecurrenceMatrix)
{
    CrossPlot plot;
    ASSERT_TRUE(plot.SetDouble("Epsilon", 1.5));
    plot.FeedSeries({0, 2}, {0, 1, 5}, 1, 1);
    ASSERT_TRUE(plot.Start()) << ::testing::PrintToString(plot.messages);
    ASSERT_TRUE(plot.Execute());
    EXPECT_TRUE(plot.Renewed("OutPlot"));
    EXPECT_EQ(plot.Rows(), (std::vector<std::string>{"110", "010"}));
}

TEST(CrossRecurrencePlotBlock, TheOutputIsN1ByN2AndTheThresholdsOnePerSampleOfTheFirst)
{
    const std::vector<double> four = {0, 1, 2, 3};
    const std::vector<double> six = {0, 1, 2, 3, 4, 5};
    {
        CrossPlot plot;
        plot.FeedSeries(four, six, 1, 1);
        ASSERT_TRUE(plot.Start());
        ASSERT_TRUE(plot.Execute());
        EXPECT_EQ(plot.Rows().size(), 4u);
        EXPECT_EQ(plot.Rows()[0].size(), 6u);
    }
    {
        CrossPlot plot;
        ASSERT_TRUE(plot.SetBool("UseMultipleEpsilons", true));
        plot.FeedSeries(four, six, 1, 1);
        EXPECT_FALSE(plot.Start());
        EXPECT_THAT(plot.messages, Contains("3: The threshold vector must have the same size than the number of "
                                            "samples of the first input time series.\n"));
    }
    // With the thresholds (0, 2) row 0 is all zero, whatever epsilon says.
    CrossPlot plot;
    ASSERT_TRUE(plot.SetDouble("Epsilon", 100));
    ASSERT_TRUE(plot.SetBool("UseMultipleEpsilons", true));
    ASSERT_TRUE(plot.SetThresholds(1, 2, [](std::int32_t k) { return k == 0 ? 0.0 : 2.0; }));
    plot.FeedSeries({0, 2}, {0, 1, 5}, 1, 1);
    ASSERT_TRUE(plot.Start()) << ::testing::PrintToString(plot.messages);
    ASSERT_TRUE(plot.Execute());
    EXPECT_EQ(plot.Rows(), (std::vector<std::string>{"000", "010"}));
}

TEST(CrossRecurrencePlotBlock, SeriesOfDifferentChannelsFailInit)
{
    CrossPlot plot;
    plot.FeedSeries({0, 1, 2}, {0, 1, 2, 3}, 1, 2);
    EXPECT_FALSE(plot.Start());
    EXPECT_THAT(plot.messages, Contains("3: The input time series must have the same number of channels.\n"));
}

TEST(CrossRecurrencePlotBlock, NegativeThresholdsAreRefusedWithTheEnginesText)
{
    CrossPlot plot;
    EXPECT_FALSE(plot.SetDouble("Epsilon", -1));
    EXPECT_THAT(plot.messages,
                Contains("3: CKRCrossRecurrencePlot::SetEpsilon -- Epsilon should not be a negative number.\n"));
}

}  // namespace cross_recurrence_plot_block_test
