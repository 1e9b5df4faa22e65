// The D flip-flop made by class id and driven through its hooks: its
// dynamic signature and the worked examples as a table.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "qev/IScalarDatatypes.h"
#include "sdk/testing/catalog_kernel.h"

namespace flip_flop_d_test {

using namespace Qev;
using namespace Qev::testing;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

TIME g_next = 9'000'000;

std::vector<std::string> InputIDs(IBlock* block)
{
    std::vector<std::string> ids;
    auto* inputs = Pins(block).GetInputs();
    for (std::int32_t i = 0; i < inputs->GetCount(); ++i)
        ids.push_back(inputs->GetAt(i)->GetID());
    return ids;
}

TEST(FlipFlopD, ItsInputsFollowItsParameters)
{
    DrivenBlock block("FlipFlipD");
    EXPECT_THAT(InputIDs(block.Block()),
                ElementsAre("input_Value", "input_startup_value", "input_clock", "input_reset"));
    IBlockSignatureOperations& pins = Pins(block.Block());
    EXPECT_STREQ(pins.GetInputs()->GetItem("input_clock")->GetDatatypeClass()->GetID(), "generic_datatype");
    EXPECT_FALSE(pins.GetInputs()->GetItem("input_reset")->IsRequiredForExecution());
    EXPECT_STREQ(pins.GetOutputs()->GetItem("output_value")->GetInheritedId(), "input_Value");
    ASSERT_TRUE(block.SetInt("param_mode", 0));
    EXPECT_STREQ(pins.GetInputs()->GetItem("input_clock")->GetDatatypeClass()->GetID(), "bool");
    ASSERT_TRUE(block.SetBool("param_reset", false));
    EXPECT_THAT(InputIDs(block.Block()), ElementsAre("input_Value", "input_startup_value", "input_clock"));
    ASSERT_TRUE(block.SetBool("param_patch_start", false));
    EXPECT_THAT(InputIDs(block.Block()), ElementsAre("input_Value", "input_clock"));
    EXPECT_EQ(block.signatureChanges, 3);
    EXPECT_FALSE(block.SetInt("param_mode", 3));
}

struct Step {
    std::optional<bool> clock;  // a new clock value, or none
    bool reset;                 // a new value on the reset input
    std::optional<int> output;  // what the output receives (value 1, startup 2), or none
};
struct FlipFlopCase {
    const char* name;
    std::int32_t mode;
    bool patchStart;
    std::vector<Step> steps;
};

constexpr std::nullopt_t none = std::nullopt;
constexpr int kValue = 1;
constexpr int kStartup = 2;

TEST(FlipFlopD, TheWorkedExamples)
{
    const FlipFlopCase cases[] = {
        {"up front: false, true, true, false, true", 0, false,
         {{false, false, none}, {true, false, kValue}, {true, false, none}, {false, false, none},
          {true, false, kValue}}},
        {"down front latches on the same rising clock", 1, false,
         {{false, false, none}, {true, false, kValue}, {true, false, none}, {false, false, none},
          {true, false, kValue}}},
        {"the first clock after Init gives the level only", 0, false, {{true, false, none}, {false, false, none}}},
        {"trigger: every new clock", 2, false, {{false, false, kValue}, {false, false, kValue}, {none, true, kStartup}}},
        {"a reset wins over a clock event", 2, false, {{true, true, kStartup}}},
        {"patch start loads the startup value first", 0, true, {{none, false, kStartup}, {none, false, none}}},
        {"patch start with a clock event at once", 2, true, {{true, false, kValue}, {none, false, none}}},
        {"without patch start nothing is loaded", 2, false, {{none, false, none}}},
    };
    for (const FlipFlopCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The output's object, as the engine gives it from the value input's class; it outlives the block.
        Held<IDatatype> output(Services().CreateDatatype("kernel", "int"));
        DrivenBlock block("FlipFlipD");
        ASSERT_TRUE(block.SetInt("param_mode", c.mode));
        ASSERT_TRUE(block.SetBool("param_patch_start", c.patchStart));
        auto& value = dynamic_cast<IInt&>(*block.Feed("input_Value", "int"));
        auto& startup = dynamic_cast<IInt&>(*block.Feed("input_startup_value", "int"));
        IDatatype* clock = block.Feed("input_clock", c.mode == 2 ? "double" : "bool");
        IDatatype* reset = block.Feed("input_reset", "int");
        Pins(block.Block()).GetOutputs()->GetItem("output_value")->SetDatatype(output.get());
        ASSERT_TRUE(block.Start());
        block.Renewed("output_value");
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE(i);
            const Step& step = c.steps[i];
            // A new value each time, so that a copy shows which input it came from.
            value.SetValue(kValue);
            startup.SetValue(kStartup);
            dynamic_cast<IInt&>(*output.get()).SetValue(0);
            if (step.clock) {
                if (auto* b = dynamic_cast<IBool*>(clock))
                    b->SetValue(*step.clock);
                clock->SetCreationTime(++g_next);
            }
            if (step.reset)
                reset->SetCreationTime(++g_next);
            EXPECT_TRUE(block.Execute());
            ASSERT_EQ(block.Renewed("output_value"), step.output.has_value());
            if (step.output) {
                EXPECT_EQ(dynamic_cast<IInt&>(*output.get()).GetValue(), *step.output);
            }
        }
        EXPECT_THAT(block.messages, IsEmpty());
        block.Finish();
    }
}

TEST(FlipFlopD, AStartupValueOfAnotherFormatFailsInit)
{
    DrivenBlock block("FlipFlipD");
    block.FeedMatrix("input_Value", "int-matrix", 2, 2);
    block.FeedMatrix("input_startup_value", "int-matrix", 3, 2);
    block.Feed("input_clock", "int");
    EXPECT_FALSE(block.Start());
    EXPECT_THAT(block.messages, Contains("0: \r\nThe two input image have different format"));
}

}  // namespace flip_flop_d_test
