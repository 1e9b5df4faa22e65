// The scalar blocks of the numeric catalog in the kernel library: their worked
// examples as tables, each block made by class id and driven through its hooks.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "qev/IScalarDatatypes.h"
#include "sdk/testing/catalog_kernel.h"

namespace {

using namespace Qev;
using namespace Qev::testing;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

IDouble& DoubleOf(IDatatype* datatype) { return dynamic_cast<IDouble&>(*datatype); }

// ---- Logarithm ----------------------------------------------------------------------------

constexpr const char* kNonPositive =
    "2: CLogarithm::Execute -- The current value is <= 0. The logarith cannot be computed . Please provide a value "
    "> 0.\n";

TEST(Logarithm, TheWorkedExamplesWithTheirMessages)
{
    const struct {
        double input;
        std::int32_t base;
        double expected;
        bool warned;
    } cases[] = {
        {8, 1, 3.0, false},       {1024, 1, 10.0, false},   {1000, 2, 3.0, false},
        {std::exp(1.0), 0, 1.0, false}, {1, 0, 0.0, false},  {0, 0, 0.0, true},
        {-5, 1, 0.0, true},       {-0.0, 2, 0.0, true},     {1e-300, 2, -300.0, false},
    };
    for (const auto& c : cases) {
        DrivenBlock block("Logarithm");
        ASSERT_TRUE(block.SetInt("Base", c.base));
        IDatatype* input = block.Feed("Input", "double");
        ASSERT_TRUE(block.Start());
        DoubleOf(input).SetValue(c.input);
        ASSERT_TRUE(block.Execute());
        EXPECT_TRUE(block.Renewed("Output"));
        EXPECT_DOUBLE_EQ(DoubleOf(block.Output("Output")).GetValue(), c.expected) << c.input << " " << c.base;
        if (c.warned)
            EXPECT_THAT(block.messages, ElementsAre(kNonPositive)) << c.input;
        else
            EXPECT_THAT(block.messages, IsEmpty()) << c.input;
    }
}

// The block base keeps a warning quiet while it repeats from one execution to
// the next: it comes again after an input that did not raise it.
TEST(Logarithm, ANonPositiveInputWarnsAgainAfterAPositiveOneAndANaNGivesNaN)
{
    DrivenBlock block("Logarithm");
    IDatatype* input = block.Feed("Input", "double");
    ASSERT_TRUE(block.Start());
    for (double x : {0.0, -5.0, 4.0, -1.0}) {
        DoubleOf(input).SetValue(x);
        ASSERT_TRUE(block.Execute());
        EXPECT_EQ(DoubleOf(block.Output("Output")).GetValue(), x > 0 ? std::log(x) : 0.0);
    }
    EXPECT_THAT(block.messages, ElementsAre(kNonPositive, kNonPositive));
    DoubleOf(input).SetValue(std::numeric_limits<double>::quiet_NaN());
    ASSERT_TRUE(block.Execute());
    EXPECT_TRUE(std::isnan(DoubleOf(block.Output("Output")).GetValue()));
    DoubleOf(input).SetValue(std::numeric_limits<double>::infinity());
    ASSERT_TRUE(block.Execute());
    EXPECT_EQ(DoubleOf(block.Output("Output")).GetValue(), std::numeric_limits<double>::infinity());
}

TEST(Logarithm, ABaseChangedWhileRunningCountsFromTheNextInput)
{
    DrivenBlock block("Logarithm");
    IDatatype* input = block.Feed("Input", "double");
    ASSERT_TRUE(block.Start());
    DoubleOf(input).SetValue(100);
    ASSERT_TRUE(block.Execute());
    EXPECT_DOUBLE_EQ(DoubleOf(block.Output("Output")).GetValue(), std::log(100.0));
    ASSERT_TRUE(block.SetInt("Base", 2));
    EXPECT_DOUBLE_EQ(DoubleOf(block.Output("Output")).GetValue(), std::log(100.0));
    ASSERT_TRUE(block.Execute());
    EXPECT_DOUBLE_EQ(DoubleOf(block.Output("Output")).GetValue(), 2.0);
}

TEST(Logarithm, TheBaseIsAComboOfThreeItems)
{
    DrivenBlock block("Logarithm");
    EXPECT_FALSE(block.SetInt("Base", 3));
    EXPECT_FALSE(block.SetInt("Base", -1));
    EXPECT_EQ(block.GetInt("Base"), 0);
}

// ---- ScalarRescaler -----------------------------------------------------------------------

double ParameterDouble(const DrivenBlock& block, const char* id)
{
    return DoubleOf(Pins(block.Block()).GetParameters()->GetItem(id)->GetDatatype()).GetValue();
}

// The outputs of a rescaler fed the inputs one after the other.
std::vector<double> Rescaled(DrivenBlock& block, IDatatype* input, const std::vector<double>& inputs)
{
    std::vector<double> outputs;
    for (double x : inputs) {
        DoubleOf(input).SetValue(x);
        EXPECT_TRUE(block.Execute());
        outputs.push_back(DoubleOf(block.Output("output")).GetValue());
    }
    return outputs;
}

TEST(ScalarRescaler, TheWorkedExamplesInCustomAndAutomaticMode)
{
    const struct {
        std::int32_t mode;
        double startInput, endInput;
        std::vector<double> inputs, expected;
    } cases[] = {
        {0, 0, 1, {0.25, 2, -1, 0, 1}, {0.25, 1, 0, 0, 1}},
        {0, 10, 0, {2.5, 20, -5, 10, 0}, {0.75, 0, 1, 0, 1}},
        {1, 0, 1, {5, 10, 0, 5}, {0, 1, 0, 0.5}},
        {1, 0, 1, {5, 5, 7}, {0, 0, 1}},  // an empty range gives the output start
        {0, 3, 3, {3, 2, 4}, {0, 0, 1}},
    };
    for (const auto& c : cases) {
        DrivenBlock block("Rescale");
        ASSERT_TRUE(block.SetInt("param_mode", c.mode));
        ASSERT_TRUE(block.SetDouble("param_start_range_input", c.startInput));
        ASSERT_TRUE(block.SetDouble("param_end_range_input", c.endInput));
        IDatatype* input = block.Feed("input", "double");
        ASSERT_TRUE(block.Start());
        EXPECT_EQ(Rescaled(block, input, c.inputs), c.expected) << c.mode << " " << c.startInput;
        EXPECT_THAT(block.messages, IsEmpty());
    }
}

TEST(ScalarRescaler, ARescaledValueCarriesTheInputsTimesAClampedOneOnlyANewCreationTime)
{
    DrivenBlock block("Rescale");
    ASSERT_TRUE(block.SetDouble("param_end_range_output", 10));
    IDatatype* input = block.Feed("input", "double");
    ASSERT_TRUE(block.Start());
    input->SetPresentationTime(1234);
    EXPECT_EQ(Rescaled(block, input, {0.5}), std::vector<double>{5});
    EXPECT_EQ(block.Output("output")->GetPresentationTime(), 1234);
    EXPECT_TRUE(block.Renewed("output"));
    input->SetPresentationTime(99);
    EXPECT_EQ(Rescaled(block, input, {3}), std::vector<double>{10});
    EXPECT_EQ(block.Output("output")->GetPresentationTime(), 1234);
    EXPECT_TRUE(block.Renewed("output"));
    // A NaN stays a NaN: it is no value beyond either end.
    const std::vector<double> nan = Rescaled(block, input, {std::numeric_limits<double>::quiet_NaN()});
    EXPECT_TRUE(std::isnan(nan[0]));
}

TEST(ScalarRescaler, NotUpdateFreezesTheRangeIntoTheParametersAndARestartKeepsIt)
{
    DrivenBlock block("Rescale");
    ASSERT_TRUE(block.SetInt("param_mode", 1));
    IDatatype* input = block.Feed("input", "double");
    ASSERT_TRUE(block.Start());
    EXPECT_EQ(Rescaled(block, input, {5, 10, 0, 5}), (std::vector<double>{0, 1, 0, 0.5}));
    ASSERT_TRUE(block.FireTrigger("param_not_update"));
    EXPECT_EQ(block.GetInt("param_update_mode"), 1);
    EXPECT_EQ(ParameterDouble(block, "param_start_range_input"), 0);
    EXPECT_EQ(ParameterDouble(block, "param_end_range_input"), 10);
    EXPECT_EQ(Rescaled(block, input, {20, -10, 2.5}), (std::vector<double>{1, 0, 0.25}));
    block.Finish();
    ASSERT_TRUE(block.Start());
    EXPECT_EQ(Rescaled(block, input, {7.5, 30}), (std::vector<double>{0.75, 1}));
    // Update: the next input starts a new range.
    ASSERT_TRUE(block.FireTrigger("param_update"));
    EXPECT_EQ(block.GetInt("param_update_mode"), 0);
    EXPECT_EQ(Rescaled(block, input, {100, 200, 150}), (std::vector<double>{0, 1, 0.5}));
}

}  // namespace
