// The scalar blocks of the numeric catalog in the kernel library: their worked
// examples as tables, each block made by class id and driven through its hooks,
// and what only a patch run by the engine shows.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "qev/IMatrix.h"
#include "qev/IScalarDatatypes.h"
#include "sdk/testing/catalog_kernel.h"

namespace scalar_blocks_test {

using namespace Qev;
using namespace Qev::testing;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

IDouble& DoubleOf(IDatatype* datatype) { return dynamic_cast<IDouble&>(*datatype); }

// ---- AlphaFilter --------------------------------------------------------------------------

// The double outputs of a block fed the double inputs one after the other.
std::vector<double> Outputs(DrivenBlock& block, IDatatype* input, const char* outputID,
                            const std::vector<double>& inputs)
{
    std::vector<double> outputs;
    for (double x : inputs) {
        DoubleOf(input).SetValue(x);
        EXPECT_TRUE(block.Execute());
        outputs.push_back(DoubleOf(block.Output(outputID)).GetValue());
    }
    return outputs;
}
std::vector<double> Filtered(DrivenBlock& block, IDatatype* input, const std::vector<double>& inputs)
{
    return Outputs(block, input, "Output", inputs);
}

TEST(AlphaFilter, TheWorkedExamplesAndTheTwoEndsOfAlpha)
{
    const struct {
        double alpha;
        std::vector<double> inputs, expected;
    } cases[] = {
        {0.2, {10, 0, 0}, {10, 8, 6.4}},
        {1.0, {3, -7, 2.5}, {3, -7, 2.5}},
        {0.0, {3, -7, 2.5}, {3, 3, 3}},
        {0.5, {0, 4, 4, 4}, {0, 2, 3, 3.5}},
    };
    for (const auto& c : cases) {
        DrivenBlock block("AlfaFilter");
        ASSERT_TRUE(block.SetDouble("AlfaFilter", c.alpha));
        IDatatype* input = block.Feed("Input", "double");
        ASSERT_TRUE(block.Start());
        const std::vector<double> outputs = Filtered(block, input, c.inputs);
        ASSERT_EQ(outputs.size(), c.expected.size());
        for (std::size_t k = 0; k < outputs.size(); ++k)
            EXPECT_DOUBLE_EQ(outputs[k], c.expected[k]) << c.alpha << " " << k;
        // In place: the output is the input's object.
        EXPECT_EQ(block.Output("Output"), input);
    }
}

TEST(AlphaFilter, AnAlphaChangedWhileRunningCountsAtOnceAndANewRunStartsUnfiltered)
{
    DrivenBlock block("AlfaFilter");
    IDatatype* input = block.Feed("Input", "double");
    ASSERT_TRUE(block.Start());
    EXPECT_EQ(Filtered(block, input, {100, 0}), (std::vector<double>{100, 80}));
    ASSERT_TRUE(block.SetDouble("AlfaFilter", 0.5));
    EXPECT_EQ(Filtered(block, input, {0}), (std::vector<double>{40}));
    EXPECT_FALSE(block.SetDouble("AlfaFilter", 1.5));
    EXPECT_FALSE(block.SetDouble("AlfaFilter", -0.1));
    // A new run starts unfiltered.
    block.Finish();
    ASSERT_TRUE(block.Start());
    EXPECT_EQ(Filtered(block, input, {6, 0}), (std::vector<double>{6, 3}));
}

TEST(AlphaFilter, FiltersEveryItemOfAMatrix)
{
    DrivenBlock block("AlfaFilter");
    ASSERT_TRUE(block.SetDouble("AlfaFilter", 0.25));
    IDatatype* input = block.FeedMatrix("Input", "double-matrix", 1, 3);
    auto& matrix = dynamic_cast<IMatrix<double>&>(*input);
    ASSERT_TRUE(block.Start());
    const double first[] = {4, -8, 0};
    matrix.SetData(first);
    ASSERT_TRUE(block.Execute());
    const double second[] = {0, 0, 8};
    matrix.SetData(second);
    ASSERT_TRUE(block.Execute());
    const double* y = dynamic_cast<IMatrix<double>&>(*block.Output("Output")).GetData();
    EXPECT_THAT(std::vector<double>(y, y + 3), ElementsAre(3, -6, 2));
}

double DoubleOutputOf(IBlock* block, const char* id)
{
    auto* value = dynamic_cast<IDouble*>(Pins(block).GetOutputs()->GetItem(id)->GetDatatype());
    return value ? value->GetValue() : std::numeric_limits<double>::quiet_NaN();
}

// A number given by the kernel's double generator while the patch runs, and
// the filter's reset trigger, which only a running patch accepts.
TEST(AlphaFilter, AResetWhileThePatchRunsLetsTheNextValuePass)
{
    RunningPatch patch;
    IBlock* number = patch.Add("kernel", "double_generator", "number");
    IBlock* filter = patch.Add("base", "AlfaFilter", "filter");
    ASSERT_TRUE(SetParameter(number, "value", "double", [](IDatatype* d) { DoubleOf(d).SetValue(10); }));
    patch.Link(number, "output", filter, "Input");
    EXPECT_FALSE(SetParameter(filter, "Reset", "trigger", [](IDatatype* d) { d->SetCreationTime(1); }));
    ASSERT_TRUE(patch.Start());
    const auto outputIs = [&](double expected) {
        return RunningPatch::WaitFor([&] { return DoubleOutputOf(filter, "Output") == expected; });
    };
    const auto emit = [&](double value) {
        return SetParameter(number, "value", "double", [&](IDatatype* d) { DoubleOf(d).SetValue(value); });
    };
    EXPECT_TRUE(outputIs(10));
    ASSERT_TRUE(emit(0));
    EXPECT_TRUE(outputIs(8));
    ASSERT_TRUE(SetParameter(filter, "Reset", "trigger", [](IDatatype* d) { d->SetCreationTime(2); }));
    ASSERT_TRUE(emit(100));
    EXPECT_TRUE(outputIs(100));
    ASSERT_TRUE(emit(0));
    EXPECT_TRUE(outputIs(80)) << DoubleOutputOf(filter, "Output");
    patch.Stop();
}

TEST(AlphaFilter, AnInputWithoutArithmeticFailsInit)
{
    DrivenBlock block("AlfaFilter");
    block.Feed("Input", "string");
    EXPECT_FALSE(block.Start());
    EXPECT_THAT(block.messages, Contains(HasSubstr("Invalid type cast.")));
}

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

// ---- Quantizer ----------------------------------------------------------------------------

bool InRangeMode(DrivenBlock& block, double start, double stop, std::int32_t steps)
{
    return block.SetInt("parameter_mode", 1) && block.SetDouble("start", start) && block.SetDouble("stop", stop) &&
           block.SetInt("num_step", steps);
}

TEST(Quantizer, TheWorkedExamplesInStepAndRangeMode)
{
    const struct {
        std::int32_t mode;
        double step, start, stop;
        std::int32_t steps;
        double input, expected;
    } cases[] = {
        {0, 0.1, 0, 0, 0, 0.26, 0.30000000000000004},
        {0, 0.1, 0, 0, 0, -0.26, -0.30000000000000004},
        {0, 0.5, 0, 0, 0, 0.25, 0.5},
        {0, 0.5, 0, 0, 0, -0.25, -0.5},
        {0, 2, 0, 0, 0, 7, 8},
        {0, 2, 0, 0, 0, -7, -8},
        {0, 2, 0, 0, 0, 6.9, 6},
        {0, 0.1, 0, 0, 0, 0, -0.0},
        {1, 0, 2, 3, 4, 2.3, 2.25},
        {1, 0, 0, 1, 20, 0.024, 0},  // step 0.05
        {1, 0, 0, 1, 20, 0.026, 0.05},
        {1, 0, 3, 2, -4, 2.3, 2.25},
    };
    for (const auto& c : cases) {
        DrivenBlock block("Quantizer");
        ASSERT_TRUE(c.mode == 1 ? InRangeMode(block, c.start, c.stop, c.steps) : block.SetDouble("step", c.step));
        IDatatype* input = block.Feed("input_double", "double");
        ASSERT_TRUE(block.Start());
        DoubleOf(input).SetValue(c.input);
        ASSERT_TRUE(block.Execute());
        const double output = DoubleOf(block.Output("output_double")).GetValue();
        EXPECT_EQ(output, c.expected) << c.mode << " " << c.step << " " << c.input;
        EXPECT_EQ(std::signbit(output), std::signbit(c.expected)) << c.input;
        EXPECT_THAT(block.messages, IsEmpty());
    }
}

TEST(Quantizer, AStepThatIsNoFinitePositiveNumberFailsTheActivationAndLeavesTheOutput)
{
    const struct {
        std::int32_t mode;
        double step, start, stop;
        std::int32_t steps;
        const char* message;
    } cases[] = {
        {0, 0, 0, 0, 0, "3: CQuantizer::Execute: step is negative or zero\n"},
        {0, -1, 0, 0, 0, "3: CQuantizer::Execute: step is negative or zero\n"},
        {1, 0, 1, 0, 4, "3: CQuantizer::Execute: step is negative or zero\n"},
        {1, 0, 1, 1, 4, "3: CQuantizer::Execute: step is negative or zero\n"},
        {1, 0, 1, 1, 0, "3: CQuantizer::Execute: step is not a finite number\n"},  // 0 / 0
        {1, 0, 0, 1, 0, "3: CQuantizer::Execute: step is not a finite number\n"},  // 1 / 0
    };
    for (const auto& c : cases) {
        DrivenBlock block("Quantizer");
        ASSERT_TRUE(c.mode == 1 ? InRangeMode(block, c.start, c.stop, c.steps) : block.SetDouble("step", c.step));
        IDatatype* input = block.Feed("input_double", "double");
        ASSERT_TRUE(block.Start());
        block.Renewed("output_double");
        DoubleOf(input).SetValue(0.7);
        EXPECT_FALSE(block.Execute());
        EXPECT_FALSE(block.Renewed("output_double"));
        EXPECT_EQ(DoubleOf(block.Output("output_double")).GetValue(), 0.0);
        // The block base adds that the activation failed.
        EXPECT_THAT(block.messages, ElementsAre(c.message, HasSubstr("error in method Execute"))) << c.steps;
    }
}

TEST(Quantizer, TheModeSwapsItsParametersAtDesignTimeOnly)
{
    DrivenBlock block("Quantizer");
    const auto parameters = [&] {
        std::vector<std::string> ids;
        auto* pins = Pins(block.Block()).GetParameters();
        for (std::int32_t i = 0; i < pins->GetCount(); ++i)
            ids.push_back(pins->GetAt(i)->GetID());
        return ids;
    };
    EXPECT_THAT(parameters(), ElementsAre("parameter_mode", "step"));
    const int changes = block.signatureChanges;
    ASSERT_TRUE(block.SetInt("parameter_mode", 1));
    EXPECT_THAT(parameters(), ElementsAre("parameter_mode", "start", "stop", "num_step"));
    EXPECT_EQ(block.GetInt("num_step"), 20);
    ASSERT_TRUE(block.SetInt("parameter_mode", 0));
    EXPECT_THAT(parameters(), ElementsAre("parameter_mode", "step"));
    EXPECT_EQ(block.signatureChanges, changes + 2);
    EXPECT_FALSE(block.SetInt("parameter_mode", 2));
}

// ---- ScalarRescaler -----------------------------------------------------------------------

double ParameterDouble(const DrivenBlock& block, const char* id)
{
    return DoubleOf(Pins(block.Block()).GetParameters()->GetItem(id)->GetDatatype()).GetValue();
}

std::vector<double> Rescaled(DrivenBlock& block, IDatatype* input, const std::vector<double>& inputs)
{
    return Outputs(block, input, "output", inputs);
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

// ---- ArithmeticMean -------------------------------------------------------------------------

// A mean block fed one kernel class, its output given an object of that class
// as the engine gives an inherited generic output.
struct MeanBlock {
    explicit MeanBlock(const char* classID) : output(Services().CreateDatatype("kernel", classID))
    {
        input = block.Feed("input_value", classID);
        Pins(block.Block()).GetOutputs()->GetItem("output_value")->SetDatatype(output.get());
    }
    DrivenBlock block{"ArithmeticMean"};
    Held<IDatatype> output;
    IDatatype* input = nullptr;
};

std::vector<double> Means(MeanBlock& mean, const std::vector<double>& inputs)
{
    std::vector<double> outputs;
    for (double x : inputs) {
        DoubleOf(mean.input).SetValue(x);
        EXPECT_TRUE(mean.block.Execute());
        outputs.push_back(DoubleOf(mean.output.get()).GetValue());
    }
    return outputs;
}

TEST(ArithmeticMean, TheWorkedExamplesInBothWindowsAndTheThreeSumModes)
{
    {
        MeanBlock mean("int");
        ASSERT_TRUE(mean.block.SetInt("buffer_mode", 1));
        ASSERT_TRUE(mean.block.Start());
        std::vector<int> outputs;
        for (int x : {2, 4, 6}) {
            dynamic_cast<IInt&>(*mean.input).SetValue(x);
            ASSERT_TRUE(mean.block.Execute());
            outputs.push_back(dynamic_cast<IInt&>(*mean.output.get()).GetValue());
        }
        EXPECT_EQ(outputs, (std::vector<int>{2, 3, 4}));
    }
    for (std::int32_t sumMode : {0, 1, 2}) {
        MeanBlock mean("double");
        ASSERT_TRUE(mean.block.SetInt("buffer_lenght", 3));
        ASSERT_TRUE(mean.block.SetInt("sum_mode", sumMode));
        ASSERT_TRUE(mean.block.Start());
        EXPECT_EQ(Means(mean, {1, 2, 3, 4, 5}), (std::vector<double>{1, 1.5, 2, 3, 4})) << sumMode;
        EXPECT_TRUE(mean.block.Renewed("output_value"));
    }
}

TEST(ArithmeticMean, ABufferLengthBelowOneIsRefused)
{
    MeanBlock mean("double");
    EXPECT_FALSE(mean.block.SetInt("buffer_lenght", 0));
    EXPECT_FALSE(mean.block.SetInt("buffer_lenght", -3));
    EXPECT_EQ(mean.block.GetInt("buffer_lenght"), 5);
}

TEST(ArithmeticMean, AShorterWindowAndAResetWhileThePatchRuns)
{
    RunningPatch patch;
    IBlock* number = patch.Add("kernel", "double_generator", "number");
    IBlock* mean = patch.Add("base", "ArithmeticMean", "mean");
    patch.Link(number, "output", mean, "input_value");
    ASSERT_TRUE(SetParameter(number, "value", "double", [](IDatatype* d) { DoubleOf(d).SetValue(1); }));
    ASSERT_TRUE(patch.Start());
    const auto emit = [&](double value) {
        EXPECT_TRUE(SetParameter(number, "value", "double", [&](IDatatype* d) { DoubleOf(d).SetValue(value); }));
    };
    const auto outputIs = [&](double expected) {
        return RunningPatch::WaitFor([&] { return DoubleOutputOf(mean, "output_value") == expected; });
    };
    ASSERT_TRUE(outputIs(1));
    for (double x : {2, 3, 4, 5}) {
        emit(x);
        ASSERT_TRUE(outputIs((x + 1) / 2)) << x;
    }
    ASSERT_TRUE(SetInt(mean, "buffer_lenght", 2));  // keeps 5 and 4
    emit(9);                                        // 4 leaves: (5 + 9) / 2
    EXPECT_TRUE(outputIs(7)) << DoubleOutputOf(mean, "output_value");
    ASSERT_TRUE(SetParameter(mean, "reset", "trigger", [](IDatatype* d) { d->SetCreationTime(3); }));
    emit(100);
    EXPECT_TRUE(outputIs(100)) << DoubleOutputOf(mean, "output_value");
    patch.Stop();
}

// ---- DomainConversion -----------------------------------------------------------------------

TEST(DomainConversion, DoublesToIntsTruncateAndWhatHasNoIntGivesTheLowest)
{
    DrivenBlock block("DomainConversion");
    ASSERT_TRUE(block.SetInt("Type", 1));
    EXPECT_EQ(block.signatureChanges, 1);
    IDatatype* input = block.Feed("Input", "double");
    ASSERT_TRUE(block.Start());
    constexpr std::int32_t kLowest = std::numeric_limits<std::int32_t>::min();
    const std::pair<double, std::int32_t> cases[] = {
        {2.9, 2}, {-2.9, -2}, {0.5, 0}, {3.0e9, kLowest}, {-3.0e9, kLowest}, {2147483647.9, 2147483647},
        {-2147483648.5, kLowest}, {std::nan(""), kLowest}, {INFINITY, kLowest}, {-INFINITY, kLowest}};
    for (const auto& [x, expected] : cases) {
        DoubleOf(input).SetValue(x);
        ASSERT_TRUE(block.Execute());
        EXPECT_EQ(dynamic_cast<IInt&>(*block.Output("Output")).GetValue(), expected) << x;
    }
}

TEST(DomainConversion, IntsToDoublesAndTheTypeRetypesThePins)
{
    DrivenBlock block("DomainConversion");
    ASSERT_TRUE(block.SetInt("Type", 1));
    EXPECT_STREQ(Pins(block.Block()).GetInputs()->GetItem("Input")->GetDatatypeClass()->GetID(), "double");
    ASSERT_TRUE(block.SetInt("Type", 0));
    EXPECT_EQ(block.signatureChanges, 2);
    EXPECT_STREQ(Pins(block.Block()).GetInputs()->GetItem("Input")->GetDatatypeClass()->GetID(), "int");
    EXPECT_STREQ(Pins(block.Block()).GetOutputs()->GetItem("Output")->GetDatatypeClass()->GetID(), "double");
    IDatatype* input = block.Feed("Input", "int");
    ASSERT_TRUE(block.Start());
    for (std::int32_t x : {7, std::numeric_limits<std::int32_t>::min()}) {
        dynamic_cast<IInt&>(*input).SetValue(x);
        ASSERT_TRUE(block.Execute());
        EXPECT_EQ(DoubleOf(block.Output("Output")).GetValue(), static_cast<double>(x));
    }
}

// ---- MultipleRescale ------------------------------------------------------------------------

TEST(MultipleRescale, TheWorkedExamplesNearestBoundsAndTies)
{
    DrivenBlock block("MultipleRescale");
    const std::pair<const char*, double> ranges[] = {{"start_input_00", 0},  {"end_input_00", 10},
                                                     {"start_output_00", 0}, {"end_output_00", 1},
                                                     {"start_input_01", 20}, {"end_input_01", 30},
                                                     {"start_output_01", 1}, {"end_output_01", 2}};
    for (const auto& [id, value] : ranges)
        ASSERT_TRUE(block.SetDouble(id, value)) << id;
    IDatatype* input = block.Feed("input", "double");
    ASSERT_TRUE(block.Start());
    EXPECT_EQ(Outputs(block, input, "output", {5, 25, 15, 40, -3}), (std::vector<double>{0.5, 1.5, 1, 2, 0}));
    // A descending range.
    ASSERT_TRUE(block.SetDouble("start_input_00", 10));
    ASSERT_TRUE(block.SetDouble("end_input_00", 0));
    EXPECT_EQ(Outputs(block, input, "output", {2.5}), (std::vector<double>{0.75}));
    EXPECT_THAT(block.messages, IsEmpty());
}

TEST(MultipleRescale, AnEmptyRangeHoldingTheValueLeavesTheOutputWithAMessage)
{
    DrivenBlock block("MultipleRescale");
    IDatatype* input = block.Feed("input", "double");
    ASSERT_TRUE(block.Start());
    EXPECT_EQ(Outputs(block, input, "output", {3}), (std::vector<double>{0}));
    DoubleOf(block.Output("output")).SetValue(42);
    EXPECT_EQ(Outputs(block, input, "output", {0}), (std::vector<double>{42}));
    EXPECT_THAT(block.messages, ElementsAre("1: Division by 0. Verify ranges."));
}

TEST(MultipleRescale, ANewIntervalNumberRecreatesAllRangesAtZero)
{
    DrivenBlock block("MultipleRescale");
    ASSERT_TRUE(block.SetDouble("end_input_01", 5));
    ASSERT_TRUE(block.SetInt("interval_number", 3));
    EXPECT_EQ(block.signatureChanges, 1);
    auto* parameters = Pins(block.Block()).GetParameters();
    for (const char* id : {"start_input_02", "end_output_02", "end_input_01"})
        ASSERT_TRUE(parameters->Contains(id)) << id;
    EXPECT_EQ(DoubleOf(parameters->GetItem("end_input_01")->GetDatatype()).GetValue(), 0.0);
    EXPECT_STREQ(parameters->GetItem("start_output_02")->GetName(), "StartOutput02");
    EXPECT_STREQ(parameters->GetItem("end_input_02")->GetDescription(), "End input 02 value.");
    ASSERT_TRUE(block.SetInt("interval_number", 1));
    EXPECT_FALSE(parameters->Contains("start_input_01"));
}

// ---- Motionless ---------------------------------------------------------------------------

struct Watcher {
    Watcher()
    {
        x = block.Feed("InputX", "int");
        y = block.Feed("InputY", "int");
    }
    bool At(std::int32_t px, std::int32_t py)
    {
        dynamic_cast<IInt&>(*x).SetValue(px);
        dynamic_cast<IInt&>(*y).SetValue(py);
        EXPECT_TRUE(block.Execute());
        return dynamic_cast<IBool&>(*block.Output("OutputMotionLess")).GetValue();
    }
    DrivenBlock block{"Motionless"};
    IDatatype* x = nullptr;
    IDatatype* y = nullptr;
};

bool SetDuration(DrivenBlock& block, TIME duration)
{
    return block.SetValue("ParameterDuration", "time", nullptr,
                          [&](IDatatype* d) { dynamic_cast<ITime&>(*d).SetValue(duration); });
}

// The drive's clock advances by one tick per activation.
TEST(Motionless, AStillPositionTurnsTrueAtTheDeadlineAJumpRestartsTheTime)
{
    Watcher w;
    ASSERT_TRUE(w.block.SetInt("ParameterDeltaX", 2));
    ASSERT_TRUE(w.block.SetInt("ParameterDeltaY", 2));
    ASSERT_TRUE(SetDuration(w.block, 3));
    ASSERT_TRUE(w.block.Start());
    EXPECT_FALSE(w.At(1, 1));  // t 1, before the deadline 3
    EXPECT_FALSE(w.At(1, 1));  // t 2
    EXPECT_TRUE(w.At(1, 1));   // t 3
    // A jump re-centres the box on the sample before it, so the next is outside again.
    EXPECT_FALSE(w.At(10, 10));  // t 4: outside (0, 0); box on (1, 1), deadline 7
    EXPECT_FALSE(w.At(10, 10));  // t 5: outside (1, 1); box on (10, 10), deadline 8
    EXPECT_FALSE(w.At(10, 10));  // t 6
    EXPECT_FALSE(w.At(11, 9));   // t 7
    EXPECT_TRUE(w.At(12, 8));    // t 8
    EXPECT_FALSE(w.At(13, 10));  // t 9: DX 2 exceeded
}

TEST(Motionless, InactiveTheOutputStaysFalse)
{
    Watcher w;
    ASSERT_TRUE(w.block.SetBool("ParameterActive", false));
    ASSERT_TRUE(w.block.Start());
    for (int k = 0; k < 4; ++k)
        EXPECT_FALSE(w.At(0, 0));
    EXPECT_FALSE(w.block.SetInt("ParameterDeltaX", -1));
}

// In a running patch the block wakes up at the deadline by itself: the
// position is set once and the output turns true one duration later.
TEST(Motionless, TheBlockWakesUpAtTheDeadlineWithoutANewPosition)
{
    RunningPatch patch;
    IBlock* x = patch.Add("kernel", "int_generator", "x");
    IBlock* y = patch.Add("kernel", "int_generator", "y");
    IBlock* still = patch.Add("base", "Motionless", "still");
    patch.Link(x, "output", still, "InputX");
    patch.Link(y, "output", still, "InputY");
    ASSERT_TRUE(SetParameter(still, "ParameterDuration", "time",
                             [](IDatatype* d) { dynamic_cast<ITime&>(*d).SetValue(2000000); }));  // 200 ms
    ASSERT_TRUE(patch.Start());
    IDatatype* output = Pins(still).GetOutputs()->GetItem("OutputMotionLess")->GetDatatype();
    EXPECT_TRUE(RunningPatch::WaitFor([&] { return dynamic_cast<IBool&>(*output).GetValue(); }));
    patch.Stop();
}

}  // namespace scalar_blocks_test
