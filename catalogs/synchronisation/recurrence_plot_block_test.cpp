// The recurrence plot block made by the kernel and driven through its hooks:
// its pins with the module's texts, the matrix of a series of the base
// datatypes module, its thresholds vector, and the checks of Init.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "catalogs/synchronisation/recurrence_block_test_support.h"

namespace recurrence_plot_block_test {

using namespace Qev;
using namespace Qev::testing;
using namespace Qev::synchronisation::testing;
using ::testing::Contains;
using ::testing::HasSubstr;

// A recurrence plot block of catalog "QevGP".
struct Plot : RecurrenceBlock {
    Plot() : RecurrenceBlock("RecurrencePlot") {}
    void FeedSeries(const std::vector<double>& samples, std::int32_t channels)
    {
        RecurrenceBlock::FeedSeries("TimeSeries", samples, channels);
    }
};

struct PinText {
    const char* id;
    const char* name;
    const char* description;
};

TEST(RecurrencePlotBlock, ItsPinsCarryTheModulesTextsAndDefaults)
{
    Plot plot;
    IBlockSignatureOperations& pins = Pins(plot.Block());
    IPinSignature* input = pins.GetInputs()->GetItem("TimeSeries");
    EXPECT_STREQ(input->GetName(), "Input time series");
    EXPECT_STREQ(input->GetDescription(), "The input time series on which the recurrence plot is computed");
    IPinSignature* output = pins.GetOutputs()->GetItem("OutPlot");
    EXPECT_STREQ(output->GetName(), "Output plot");
    EXPECT_STREQ(output->GetDescription(), "The output recurrence matrix.");
    for (const PinText& p :
         {PinText{"Order", "Order", "The order of the p-norm to be applied."},
          PinText{"Epsilon", "Threshold",
                  "The threshold (epsilon) to be applied on the computation of the recurrence plot."},
          PinText{"UseMultipleEpsilons", "Use multiple thresholds",
                  "Set this parameter to true if you wish to use multiple thresolds."},
          PinText{"MultipleEpsilons", "Thresholds vector",
                  "The vector of thresholds (epsilon) to be applied on the computation of the recurrence plot."}}) {
        EXPECT_STREQ(plot.Parameter(p.id)->GetName(), p.name) << p.id;
        EXPECT_STREQ(plot.Parameter(p.id)->GetDescription(), p.description) << p.id;
    }
    EXPECT_EQ(dynamic_cast<IDouble&>(*plot.Parameter("Order")->GetDatatype()).GetValue(), 2.0);
    EXPECT_EQ(dynamic_cast<IDouble&>(*plot.Parameter("Epsilon")->GetDatatype()).GetValue(), 0.5);
    EXPECT_FALSE(dynamic_cast<IBool&>(*plot.Parameter("UseMultipleEpsilons")->GetDatatype()).GetValue());
    EXPECT_FALSE(plot.Parameter("UseMultipleEpsilons")->IsRunTime());
    IParameterPinSignature* thresholds = plot.Parameter("MultipleEpsilons");
    EXPECT_FALSE(thresholds->IsEnabled());
    EXPECT_FALSE(thresholds->IsRunTime());
    EXPECT_TRUE(thresholds->IsDesignTimeInitInfo());
    EXPECT_FALSE(thresholds->IsRunTimeInitInfo());
    EXPECT_EQ(Cells(thresholds->GetDatatype()).GetRows(), 1);
    EXPECT_EQ(plot.Thresholds(), std::vector<double>(100, 0.5));
}

struct SeriesCase {
    const char* name;
    std::vector<double> samples;
    std::int32_t channels;
    double epsilon;
    double order;
    std::vector<std::string> rows;
};

TEST(RecurrencePlotBlock, EachSeriesGivesItsRecurrenceMatrix)
{
    const SeriesCase cases[] = {
        {"0 1 3, epsilon 1.5, order 2", {0, 1, 3}, 1, 1.5, 2, {"110", "110", "001"}},
        {"a distance equal to epsilon", {0, 1, 3}, 1, 2.0, 2, {"110", "110", "001"}},
        {"a distance just below epsilon", {0, 1, 3}, 1, 2.0001, 2, {"110", "111", "011"}},
        {"(0, 0), (3, 4): order 2 below 5.01", {0, 3, 0, 4}, 2, 5.01, 2, {"11", "11"}},
        {"(0, 0), (3, 4): order 1 at 7", {0, 3, 0, 4}, 2, 7, 1, {"10", "01"}},
        {"(0, 0), (3, 4): maximum norm above 4", {0, 3, 0, 4}, 2, 4.01, 0, {"11", "11"}},
    };
    for (const SeriesCase& c : cases) {
        SCOPED_TRACE(c.name);
        Plot plot;
        ASSERT_TRUE(plot.SetDouble("Epsilon", c.epsilon));
        ASSERT_TRUE(plot.SetDouble("Order", c.order));
        plot.FeedSeries(c.samples, c.channels);
        ASSERT_TRUE(plot.Start()) << ::testing::PrintToString(plot.messages);
        ASSERT_TRUE(plot.Execute());
        EXPECT_TRUE(plot.Renewed("OutPlot"));
        EXPECT_EQ(plot.Rows(), c.rows);
        EXPECT_THAT(plot.messages, ::testing::IsEmpty());
    }
}

TEST(RecurrencePlotBlock, MultipleThresholdsSwapWhichThresholdIsEnabled)
{
    Plot plot;
    ASSERT_TRUE(plot.SetBool("UseMultipleEpsilons", true));
    EXPECT_TRUE(plot.Parameter("MultipleEpsilons")->IsEnabled());
    EXPECT_FALSE(plot.Parameter("Epsilon")->IsEnabled());
    ASSERT_TRUE(plot.SetBool("UseMultipleEpsilons", false));
    EXPECT_FALSE(plot.Parameter("MultipleEpsilons")->IsEnabled());
    EXPECT_TRUE(plot.Parameter("Epsilon")->IsEnabled());
}

TEST(RecurrencePlotBlock, ALongerThresholdsVectorGetsHalvesAndAMatrixIsRefused)
{
    Plot plot;
    ASSERT_TRUE(plot.SetThresholds(1, 120, [](std::int32_t k) { return k < 100 ? 1.0 + k : 9.0; }));
    std::vector<double> expected;
    for (int k = 0; k < 120; ++k)
        expected.push_back(k < 100 ? 1.0 + k : 0.5);
    EXPECT_EQ(plot.Thresholds(), expected);
    // A column vector is a vector too.
    ASSERT_TRUE(plot.SetThresholds(3, 1, [](std::int32_t k) { return 2.0 + k; }));
    EXPECT_EQ(plot.Thresholds(), (std::vector<double>{2, 3, 4}));
    EXPECT_FALSE(plot.SetThresholds(3, 4, [](std::int32_t) { return 1.0; }));
    EXPECT_THAT(plot.messages, Contains("3: Multiple thresholds must be provided as a vector, not as a matrix.\n"));
    EXPECT_EQ(plot.Thresholds(), (std::vector<double>{2, 3, 4}));
}

TEST(RecurrencePlotBlock, NegativeThresholdsAreRefusedWithTheEnginesText)
{
    Plot plot;
    EXPECT_FALSE(plot.SetDouble("Epsilon", -0.1));
    EXPECT_THAT(plot.messages,
                Contains("3: CKRRecurrencePlot::SetEpsilon -- Epsilon should not be a negative number.\n"));
    EXPECT_EQ(dynamic_cast<IDouble&>(*plot.Parameter("Epsilon")->GetDatatype()).GetValue(), 0.5);
    EXPECT_FALSE(plot.SetThresholds(1, 3, [](std::int32_t k) { return k == 1 ? -1.0 : 1.0; }));
    EXPECT_EQ(plot.Thresholds(), std::vector<double>(100, 0.5));
    EXPECT_TRUE(plot.SetDouble("Epsilon", 0.0));
}

TEST(RecurrencePlotBlock, InitFailsWhenTheThresholdsAreNotOnePerSample)
{
    std::vector<double> samples(80);
    for (int k = 0; k < 80; ++k)
        samples[k] = k;
    {
        Plot plot;
        ASSERT_TRUE(plot.SetBool("UseMultipleEpsilons", true));
        plot.FeedSeries(samples, 1);
        EXPECT_FALSE(plot.Start());
        EXPECT_THAT(plot.messages, Contains("3: The theshold vector must have the same size than the number of "
                                            "samples of the input time series.\n"));
    }
    // With 80 thresholds row i uses threshold i: 0 for the even rows, 1.5
    // for the odd ones.
    Plot plot;
    ASSERT_TRUE(plot.SetBool("UseMultipleEpsilons", true));
    ASSERT_TRUE(plot.SetThresholds(1, 80, [](std::int32_t k) { return k % 2 ? 1.5 : 0.0; }));
    plot.FeedSeries(samples, 1);
    ASSERT_TRUE(plot.Start()) << ::testing::PrintToString(plot.messages);
    ASSERT_TRUE(plot.Execute());
    const std::vector<std::string> rows = plot.Rows();
    ASSERT_EQ(rows.size(), 80u);
    for (int i = 0; i < 80; ++i) {
        std::string expected(80, '0');
        if (i % 2)
            expected[i - 1] = expected[i] = expected[i + 1 < 80 ? i + 1 : i] = '1';
        EXPECT_EQ(rows[i], expected) << i;
    }
}

// The engine keeps the size of the last run: thresholds given at design time
// for 4 samples still hold after a run on 2 samples.
TEST(RecurrencePlotBlock, ThresholdsHoldAfterARunOnAShorterSeries)
{
    Plot plot;
    ASSERT_TRUE(plot.SetThresholds(1, 4, [](std::int32_t) { return 1.5; }));
    plot.FeedSeries({0, 1}, 1);
    ASSERT_TRUE(plot.Start());
    ASSERT_TRUE(plot.Execute());
    plot.Finish();
    ASSERT_TRUE(plot.SetBool("UseMultipleEpsilons", true));
    plot.FeedSeries({0, 1, 2, 3}, 1);
    ASSERT_TRUE(plot.Start()) << ::testing::PrintToString(plot.messages);
    ASSERT_TRUE(plot.Execute());
    EXPECT_EQ(plot.Rows(), (std::vector<std::string>{"1100", "1110", "0111", "0011"}));
}

TEST(RecurrencePlotBlock, AnInputWithoutTheTimeSeriesInterfaceFailsInit)
{
    Plot plot;
    plot.Feed("TimeSeries", "double");
    EXPECT_FALSE(plot.Start());
    EXPECT_THAT(plot.messages, Contains(HasSubstr("0: ")));
}

}  // namespace recurrence_plot_block_test
