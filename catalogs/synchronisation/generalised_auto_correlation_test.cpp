// The generalised autocorrelation block made by the kernel and driven
// through its hooks: RR(epsilon, tau) over the lags of a series of the base
// datatypes module, the cap of the spread and the checks of Init, and the
// pins that the output type chooses.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "catalogs/synchronisation/recurrence_block_test_support.h"

namespace generalised_auto_correlation_test {

using namespace Qev;
using namespace Qev::testing;
using namespace Qev::synchronisation::testing;
using ::testing::Contains;

struct AutoCorrelation : RecurrenceBlock {
    AutoCorrelation() : RecurrenceBlock("generalised_auto_correlation") {}
    std::vector<double> Function()
    {
        IMatrix<double>& cells = Cells(block.Output("output_function_of_tau"));
        EXPECT_EQ(cells.GetCols(), 1);
        return {cells.GetData(), cells.GetData() + cells.GetRows()};
    }
    bool Has(const char* id)
    {
        return Pins(Block()).GetParameters()->Contains(id) || Pins(Block()).GetOutputs()->Contains(id);
    }
};

const std::vector<double> kAlternating = {0, 1, 0, 1, 0, 1};

struct LagCase {
    double epsilon;
    std::vector<double> rows;
};

TEST(GeneralisedAutoCorrelationBlock, RowIIsTheRateAtTauMinPlusI)
{
    for (const LagCase& c : {LagCase{0.5, {0, 1, 0}}, LagCase{1.0, {1, 1, 1}}}) {
        AutoCorrelation block;
        ASSERT_TRUE(block.SetDouble("epsilon", c.epsilon));
        ASSERT_TRUE(block.block.SetInt("parameter_tau_spread", 3));
        block.FeedSeries("input", kAlternating, 1);
        ASSERT_TRUE(block.Start()) << ::testing::PrintToString(block.messages);
        ASSERT_TRUE(block.Execute());
        EXPECT_TRUE(block.Renewed("output_function_of_tau"));
        EXPECT_EQ(block.Function(), c.rows) << c.epsilon;
    }
}

TEST(GeneralisedAutoCorrelationBlock, ASpreadBeyondTwoThirdsIsCappedAndTooLongALagFailsInit)
{
    const std::vector<double> nine = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    {
        AutoCorrelation block;
        block.FeedSeries("input", nine, 1);  // spread 10, tau min 1
        ASSERT_TRUE(block.Start()) << ::testing::PrintToString(block.messages);
        EXPECT_THAT(block.messages, Contains("2: Value of tau exceedes 2/3 of the buffer size. It will be bounded to "
                                             "such limi.t\n"));
        ASSERT_TRUE(block.Execute());
        EXPECT_EQ(block.Function().size(), 6u);
        EXPECT_EQ(block.block.GetInt("parameter_tau_spread"), 10);
    }
    AutoCorrelation block;
    ASSERT_TRUE(block.block.SetInt("parameter_tau_min", 3));
    block.FeedSeries("input", nine, 1);
    EXPECT_FALSE(block.Start());
    EXPECT_THAT(block.messages, Contains("3: Tau Min + Tau Spread should not be bigger than the buffer size.\n"));
}

TEST(GeneralisedAutoCorrelationBlock, RaisingTauMinWhileRunningKeepsTheLastOutput)
{
    AutoCorrelation block;
    ASSERT_TRUE(block.SetDouble("epsilon", 0.5));
    ASSERT_TRUE(block.block.SetInt("parameter_tau_spread", 3));
    block.FeedSeries("input", kAlternating, 1);
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    ASSERT_TRUE(block.Renewed("output_function_of_tau"));
    ASSERT_TRUE(block.block.SetInt("parameter_tau_min", 3));
    EXPECT_TRUE(block.Execute());
    EXPECT_THAT(block.messages, Contains("3: Tau Min + Tau Spread should not be bigger than the buffer size.\n"));
    EXPECT_FALSE(block.Renewed("output_function_of_tau"));
    EXPECT_EQ(block.Function(), (std::vector<double>{0, 1, 0}));
}

TEST(GeneralisedAutoCorrelationBlock, TheOutputTypeChoosesThePinsAndResetsTheLags)
{
    AutoCorrelation block;
    ASSERT_TRUE(block.block.SetInt("parameter_tau_min", 4));
    // The type it has already keeps the pins and their values.
    ASSERT_TRUE(block.block.SetInt("parameter_output_type", 1));
    EXPECT_EQ(block.block.GetInt("parameter_tau_min"), 4);
    const int changes = block.block.signatureChanges;
    ASSERT_TRUE(block.block.SetInt("parameter_output_type", 0));
    EXPECT_EQ(block.block.signatureChanges, changes + 1);
    EXPECT_FALSE(block.Has("output_function_of_tau"));
    EXPECT_FALSE(block.Has("parameter_tau_min"));
    EXPECT_FALSE(block.Has("parameter_tau_spread"));
    EXPECT_TRUE(block.Has("output_scalar"));
    EXPECT_EQ(block.block.GetInt("parameter_tau"), 1);
    ASSERT_TRUE(block.block.SetInt("parameter_output_type", 1));
    EXPECT_FALSE(block.Has("output_scalar"));
    EXPECT_FALSE(block.Has("parameter_tau"));
    EXPECT_EQ(block.block.GetInt("parameter_tau_min"), 1);
    EXPECT_EQ(block.block.GetInt("parameter_tau_spread"), 10);
    // The scalar output is declared; nothing writes it.
    ASSERT_TRUE(block.block.SetInt("parameter_output_type", 0));
    block.FeedSeries("input", kAlternating, 1);
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    EXPECT_FALSE(block.Renewed("output_scalar"));
}

TEST(GeneralisedAutoCorrelationBlock, ANegativeEpsilonIsOutsideItsDomain)
{
    AutoCorrelation block;
    EXPECT_FALSE(block.SetDouble("epsilon", -0.1));
    EXPECT_FALSE(block.block.SetInt("parameter_tau_min", 0));
}

}  // namespace generalised_auto_correlation_test
