// The control blocks of QevBase made by class id and driven through their
// hooks, one table of worked examples per block; the example patch written
// through the kernel, run by the engine and by the console.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/files/test_folder.h"
#include "qev/IScalarDatatypes.h"
#include "sdk/testing/catalog_kernel.h"

namespace control_blocks_test {

using namespace Qev;
using namespace Qev::testing;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using tqc::testing::TestFolder;

constexpr const char* kDebug = "0: ";

template <class T>
T& As(IDatatype* datatype)
{
    return dynamic_cast<T&>(*datatype);
}

// A new value on an input: the value and a creation time not seen before.
template <class T, class V>
void Put(IDatatype* input, const V& value)
{
    static TIME next = 1'000'000;
    As<T>(input).SetValue(value);
    input->SetCreationTime(++next);
}

// ---- Set-Reset -----------------------------------------------------------------------

struct SetResetStep {
    std::optional<bool> set;    // a new value on Set, or none
    std::optional<bool> reset;  // a new value on Reset, or none
    std::optional<bool> output; // the value written, or none when nothing is written
};
struct SetResetCase {
    const char* name;
    bool initialState;
    std::int32_t undefined;
    std::vector<SetResetStep> steps;
    std::vector<std::string> messages;
};

const std::string kBothTrue = std::string(kDebug) + "CSetReset::Execute -- Set and reset should not be true at the same time.\n";

TEST(SetReset, TheWorkedExamples)
{
    const SetResetCase cases[] = {
        {"levels are held", false, 0,
         {{true, {}, true}, {false, {}, true}, {{}, true, false}, {{}, false, false}}, {}},
        {"both true, Set wins", false, 1, {{true, true, true}}, {}},
        {"both true, Reset wins", true, 2, {{true, true, false}}, {}},
        {"both true, ignored", false, 0, {{true, true, std::nullopt}}, {kBothTrue}},
        {"both true then Set alone", false, 0, {{true, true, std::nullopt}, {{}, false, true}}, {kBothTrue}},
        {"the initial state before any change", true, 0, {{false, {}, true}}, {}},
        {"both false keep the state", false, 0, {{false, false, false}, {true, false, true}, {false, false, true}},
         {}},
    };
    for (const SetResetCase& c : cases) {
        SCOPED_TRACE(c.name);
        DrivenBlock block("SetReset");
        IDatatype* set = block.Feed("Set", "bool");
        IDatatype* reset = block.Feed("Reset", "bool");
        ASSERT_TRUE(block.SetBool("InitialState", c.initialState));
        ASSERT_TRUE(block.SetInt("UndefinedBehaviour", c.undefined));
        ASSERT_TRUE(block.Start());
        block.Renewed("Output");
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            const SetResetStep& step = c.steps[i];
            SCOPED_TRACE(i);
            if (step.set)
                Put<IBool>(set, *step.set);
            if (step.reset)
                Put<IBool>(reset, *step.reset);
            EXPECT_TRUE(block.Execute());
            ASSERT_EQ(block.Renewed("Output"), step.output.has_value());
            if (step.output) {
                EXPECT_EQ(As<IBool>(block.Output("Output")).GetValue(), *step.output);
            }
        }
        EXPECT_EQ(block.messages, c.messages);
        block.Finish();
    }
}

TEST(SetReset, RunsWithResetUnlinkedAndRefusesAModeOutsideTheCombo)
{
    DrivenBlock block("SetReset");
    IDatatype* set = block.Feed("Set", "bool");
    EXPECT_FALSE(block.SetInt("UndefinedBehaviour", 3));
    EXPECT_FALSE(block.SetInt("UndefinedBehaviour", -1));
    ASSERT_TRUE(block.Start());
    Put<IBool>(set, true);
    EXPECT_TRUE(block.Execute());
    EXPECT_TRUE(As<IBool>(block.Output("Output")).GetValue());
    EXPECT_THAT(block.messages, IsEmpty());
    block.Finish();
}

TEST(SetReset, ItsPinsAndParameters)
{
    DrivenBlock block("SetReset");
    IBlockSignatureOperations& pins = Pins(block.Block());
    IInputPinSignature* set = pins.GetInputs()->GetItem("Set");
    IInputPinSignature* reset = pins.GetInputs()->GetItem("Reset");
    EXPECT_STREQ(set->GetName(), "Set");
    EXPECT_STREQ(reset->GetDescription(), "Reset the output to false.");
    EXPECT_TRUE(set->IsRequiredForInitialization());
    EXPECT_FALSE(reset->IsRequiredForInitialization());
    EXPECT_TRUE(reset->IsRequiredForExecution());
    EXPECT_STREQ(pins.GetOutputs()->GetItem("Output")->GetDescription(), "Active");
    EXPECT_STREQ(pins.GetParameters()->GetItem("InitialState")->GetName(), "Initial state");
    EXPECT_STREQ(pins.GetParameters()->GetItem("UndefinedBehaviour")->GetName(), "Undefined behaviour");
    EXPECT_EQ(block.GetInt("UndefinedBehaviour"), 0);
}

// ---- ThresholdCrossingDetector -------------------------------------------------------

struct CrossingCase {
    std::int32_t mode;
    double threshold;
    std::vector<double> inputs;
    std::vector<bool> fired;
};

TEST(ThresholdCrossing, TheWorkedExamples)
{
    const CrossingCase cases[] = {
        {0, 0.0, {-1, 0}, {false, true}},  // reaching the threshold counts as above it
        {0, 0.0, {0, -0.5}, {false, true}},
        {0, 0.0, {0, 0}, {false, false}},
        {1, 0.0, {1, -1, 1}, {false, false, true}},
        {2, 0.0, {1, -1, 1}, {false, true, false}},
        {0, 0.0, {1, -1, 1}, {false, true, true}},
        {0, 0.0, {-5}, {false}},  // the first sample never fires
        {0, 0.0, {5}, {false}},
        {1, 2.5, {2.4, 2.5, 2.6, 2.4, 2.5}, {false, true, false, false, true}},
        {2, -1.0, {0, -1, -1.5, -0.5, -2}, {false, false, true, false, true}},
    };
    for (const CrossingCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "mode " << c.mode << ", threshold " << c.threshold);
        DrivenBlock block("ThresholdCrossing");
        IDatatype* input = block.Feed("Input", "double");
        ASSERT_TRUE(block.SetInt("Mode", c.mode));
        ASSERT_TRUE(block.SetDouble("Threshold", c.threshold));
        ASSERT_TRUE(block.Start());
        block.Renewed("Output");
        std::vector<bool> fired;
        for (double x : c.inputs) {
            Put<IDouble>(input, x);
            EXPECT_TRUE(block.Execute());
            fired.push_back(block.Renewed("Output"));
        }
        EXPECT_EQ(fired, c.fired);
        EXPECT_THAT(block.messages, IsEmpty());
        block.Finish();
    }
}

TEST(ThresholdCrossing, ModeAndThresholdChangedWhileRunningTakeEffectAtTheNextValue)
{
    DrivenBlock block("ThresholdCrossing");
    IDatatype* input = block.Feed("Input", "double");
    ASSERT_TRUE(block.SetInt("Mode", 1));
    ASSERT_TRUE(block.Start());
    block.Renewed("Output");
    Put<IDouble>(input, 1.0);
    block.Execute();
    ASSERT_TRUE(block.SetInt("Mode", 2));
    Put<IDouble>(input, -1.0);
    block.Execute();
    EXPECT_TRUE(block.Renewed("Output"));  // downward now
    ASSERT_TRUE(block.SetDouble("Threshold", -5.0));
    Put<IDouble>(input, -4.0);
    block.Execute();
    EXPECT_FALSE(block.Renewed("Output"));
    Put<IDouble>(input, -6.0);
    block.Execute();
    EXPECT_TRUE(block.Renewed("Output"));
    // A mode outside the combo is refused and the block keeps its mode.
    EXPECT_FALSE(block.SetInt("Mode", 3));
    EXPECT_EQ(block.GetInt("Mode"), 2);
    block.Finish();
    // A new Init primes again: its first value never fires.
    ASSERT_TRUE(block.Start());
    Put<IDouble>(input, -10.0);
    block.Execute();
    EXPECT_FALSE(block.Renewed("Output"));
    block.Finish();
}

TEST(ThresholdCrossing, ItsPinsAndParameters)
{
    DrivenBlock block("ThresholdCrossing");
    IBlockSignatureOperations& pins = Pins(block.Block());
    EXPECT_STREQ(pins.GetInputs()->GetItem("Input")->GetDescription(), "Input value.");
    EXPECT_STREQ(pins.GetOutputs()->GetItem("Output")->GetDatatypeClass()->GetID(), "trigger");
    EXPECT_STREQ(pins.GetParameters()->GetItem("Mode")->GetName(), "Crossing direction");
    EXPECT_STREQ(pins.GetParameters()->GetItem("Threshold")->GetDescription(), "The value of the threshold.");
}

}  // namespace control_blocks_test
