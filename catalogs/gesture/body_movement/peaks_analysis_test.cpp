// The peaks analysis block made by the kernel and driven through its hooks:
// the count of peaks, those before the main one and its impulsiveness on
// worked series, with and without the threshold, and the refusal of a series
// of more than one channel.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "qev/IScalarDatatypes.h"
#include "qev/ITimeSeries.h"
#include "sdk/testing/catalog_kernel.h"

namespace peaks_analysis_test {

using namespace Qev;
using namespace Qev::testing;

constexpr const char* kCatalog = "QevGP";
constexpr const char* kClass = "PeaksAnalysis";
constexpr const char* kInput = "InVector";

struct PeaksCase {
    const char* name;
    std::vector<double> samples;
    double rate;
    double threshold;  // NaN: not used
    std::int32_t peaks;
    std::int32_t before;
    double impulsiveness;
};

class PeaksAnalysisCase : public ::testing::TestWithParam<PeaksCase> {};

TEST_P(PeaksAnalysisCase, CountsThePeaksAndMeasuresTheMainOne)
{
    const PeaksCase& c = GetParam();
    DrivenBlock block(kClass, kCatalog);
    block.FeedTemporalData(kInput, c.samples, 1, c.rate, "dynamic_temporal_data");
    if (!std::isnan(c.threshold)) {
        ASSERT_TRUE(block.SetBool("UseThreshold", true));
        ASSERT_TRUE(block.SetDouble("Threshold", c.threshold));
    }
    ASSERT_TRUE(block.Start()) << ::testing::PrintToString(block.messages);
    ASSERT_TRUE(block.Execute());
    for (const char* output : {"NumberOfPeaks", "NumberOfPeaksBeforeTheMainPeak", "Impulsiveness"})
        EXPECT_TRUE(block.Renewed(output)) << output;
    EXPECT_EQ(dynamic_cast<IInt&>(*block.Output("NumberOfPeaks")).GetValue(), c.peaks);
    EXPECT_EQ(dynamic_cast<IInt&>(*block.Output("NumberOfPeaksBeforeTheMainPeak")).GetValue(), c.before);
    EXPECT_DOUBLE_EQ(dynamic_cast<IDouble&>(*block.Output("Impulsiveness")).GetValue(), c.impulsiveness);
    EXPECT_TRUE(block.messages.empty()) << ::testing::PrintToString(block.messages);
}

constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    Series, PeaksAnalysisCase,
    ::testing::Values(
        // Peaks at 1 and 3; the main one closed by the falling last sample:
        // (3 - 0) / ((5 - 2) * 0.1).
        PeaksCase{"TwoPeaksAt10Hz", {0, 1, 0, 3, 1, 0}, 10, kNone, 2, 1, 10},
        // The start and the end are peaks: (3 - 1) / (1 * 0.04).
        PeaksCase{"StartAndEnd", {3, 1, 2}, 25, kNone, 2, 0, 50},
        PeaksCase{"Constant", {2, 2, 2, 2, 2}, 10, kNone, 0, 0, 0},
        PeaksCase{"TwoSamples", {0, 5}, 10, kNone, 0, 0, 0},
        PeaksCase{"StrictlyDecreasing", {5, 4, 3, 2, 1}, 10, kNone, 0, 0, 0},
        PeaksCase{"ThresholdAboveEverySample", {0, 1, 0, 3, 1, 0}, 10, 5, 0, 0, 0},
        // Below 1.5 everything compares as 1.5: the peak at 1 is gone; the
        // start is taken as a peak before the one at 3; the end, compared as
        // the rest, is flat. The main peak's minima are (2, 0) and (4, 1):
        // (3 - 0) / ((4 - 2) * 0.1).
        PeaksCase{"ThresholdKeepsTheHighPeak", {0, 1, 0, 3, 1, 0}, 10, 1.5, 2, 1, 15},
        // A series that falls at its end after its last minimum has no peak
        // there: one peak, at 1, closed at 2: (3 - 0) / ((2 - 0) * 0.1).
        PeaksCase{"FallingEndAfterTheLastMinimum", {0, 3, 1, 1, 0}, 10, kNone, 1, 0, 15},
        // A peak on a plateau that lasts to the end: measured to the last
        // sample, (3 - 1) / (2 * 0.1).
        PeaksCase{"PlateauAtTheEnd", {1, 3, 3}, 10, kNone, 1, 0, 10},
        // Two equal highest peaks: the later is the main one, one before it;
        // its minima (2, 1) and (4, 0): (4 - 0) / (2 * 0.5).
        PeaksCase{"EqualHighestPeaks", {0, 4, 1, 4, 0}, 2, kNone, 2, 1, 4}),
    [](const ::testing::TestParamInfo<PeaksCase>& info) { return info.param.name; });

TEST(PeaksAnalysisBlock, TheSeriesIsReadAgainAtEveryExecution)
{
    DrivenBlock block(kClass, kCatalog);
    IDatatype* input = block.FeedTemporalData(kInput, {0, 1, 0, 3, 1, 0}, 1, 10, "dynamic_temporal_data");
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    EXPECT_EQ(dynamic_cast<IInt&>(*block.Output("NumberOfPeaks")).GetValue(), 2);
    // The buffer grows by one sample and the threshold changes while running.
    auto& series = dynamic_cast<IDynamicTimeSeries&>(*input);
    series.SetSize(7, 1);
    const double grown[] = {0, 1, 0, 3, 1, 0, 2};
    std::copy(std::begin(grown), std::end(grown), series.GetChannelData(0));
    ASSERT_TRUE(block.Execute());
    EXPECT_EQ(dynamic_cast<IInt&>(*block.Output("NumberOfPeaks")).GetValue(), 3);
    ASSERT_TRUE(block.SetBool("UseThreshold", true));
    ASSERT_TRUE(block.SetDouble("Threshold", 10));
    ASSERT_TRUE(block.Execute());
    EXPECT_EQ(dynamic_cast<IInt&>(*block.Output("NumberOfPeaks")).GetValue(), 0);
    EXPECT_EQ(dynamic_cast<IDouble&>(*block.Output("Impulsiveness")).GetValue(), 0.0);
}

TEST(PeaksAnalysisBlock, OnlyASingleChannelSeriesIsAnalysed)
{
    {
        DrivenBlock block(kClass, kCatalog);
        block.FeedTemporalData(kInput, {0, 1, 0, 2, 0, 1}, 2, 10, "dynamic_temporal_data");
        EXPECT_FALSE(block.Start());
        ASSERT_FALSE(block.messages.empty());
        EXPECT_EQ(block.messages.front(),
                  "3: CPeaksAnalysisImplImpl::Init -- The block should receive as input a single channel time "
                  "series.\n");
    }
    // A series that gains a channel while running: the outputs keep their values.
    DrivenBlock block(kClass, kCatalog);
    IDatatype* input = block.FeedTemporalData(kInput, {0, 1, 0, 3, 1, 0}, 1, 10, "dynamic_temporal_data");
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    block.Renewed("NumberOfPeaks");
    dynamic_cast<IDynamicTimeSeries&>(*input).SetSize(6, 2);
    ASSERT_TRUE(block.Execute());
    EXPECT_FALSE(block.Renewed("NumberOfPeaks"));
    EXPECT_EQ(dynamic_cast<IInt&>(*block.Output("NumberOfPeaks")).GetValue(), 2);
    ASSERT_FALSE(block.messages.empty());
    EXPECT_EQ(block.messages.back(),
              "3: CPeaksAnalysisImplImpl::Execute -- The block should receive as input a single channel time "
              "series.\n");
}

TEST(PeaksAnalysisBlock, ItsPinsAndParameters)
{
    DrivenBlock block(kClass, kCatalog);
    const auto& pins = Pins(block.Block());
    EXPECT_STREQ(pins.GetInputs()->GetItem(kInput)->GetName(), "Input Time Series");
    EXPECT_STREQ(pins.GetOutputs()->GetItem("NumberOfPeaksBeforeTheMainPeak")->GetName(),
                 "Number of peaks before the main peak");
    EXPECT_STREQ(pins.GetParameters()->GetItem("UseThreshold")->GetName(), "Use threshold");
    EXPECT_STREQ(pins.GetParameters()->GetItem("Threshold")->GetName(), "Threshold");
}

}  // namespace peaks_analysis_test
