// The accumulator made by class id and driven through its hooks: the worked
// examples as one table, its bounds as another, and its limits.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "qev/IScalarDatatypes.h"
#include "sdk/testing/catalog_kernel.h"
#include "sdk/testing/run_state.h"

namespace accumulator_test {

using namespace Qev;
using namespace Qev::testing;
using ::testing::IsEmpty;

constexpr std::nullopt_t none = std::nullopt;

std::int32_t IntOf(const DrivenBlock& block, const char* id)
{
    return dynamic_cast<IInt&>(*block.Output(id)).GetValue();
}

// One trigger on the input, after the commands fired before it.
struct Trigger {
    std::vector<const char*> commands;
    std::optional<std::int32_t> written;  // none: nothing written
};

struct AccumulatorCase {
    const char* name;
    std::vector<std::pair<const char*, std::int32_t>> parameters;  // set before the start
    std::vector<Trigger> triggers;
};

TEST(Accumulator, TheWorkedExamples)
{
    const AccumulatorCase cases[] = {
        {"defaults count up from the initial value", {}, {{{}, 1}, {{}, 2}, {{}, 3}}},
        {"a step backward while playing leaves the value", {}, {{{}, 1}, {{"cmd_step_backward"}, 1}, {{}, 2}}},
        {"a step while playing moves by two steps", {}, {{{"cmd_step"}, 2}}},
        {"a second command replaces the pending one", {}, {{{"cmd_step", "cmd_long_step"}, 11}, {{}, 12}}},
        {"stopped with a long step grows but writes nothing",
         {},
         {{{}, 1}, {{"cmd_stop", "cmd_long_step"}, none}, {{"cmd_play"}, 12}}},
        {"reset: the next trigger still adds the status delta",
         {{"initial_value", 5}},
         {{{}, 6}, {{}, 7}, {{"cmd_reset"}, 6}}},
        {"paused writes the same value again", {{"status", 0}}, {{{}, 0}, {{}, 0}, {{"cmd_step"}, 1}, {{}, 1}}},
        {"fast forward and backward by the long step",
         {{"long_step", 3}},
         {{{"cmd_fast_forward"}, 3}, {{}, 6}, {{"cmd_fast_backward"}, 3}, {{"cmd_play_backward"}, 2}}},
        {"lower bounded at 0", {}, {{{"cmd_play_backward"}, 0}, {{}, 0}}},
        {"lower loop 0..10: one back from 0 gives 9, ten back gives 10",
         {{"lower_bound_mode", 2}, {"max_value", 10}, {"status", 0}},
         {{{"cmd_step_backward"}, 9}, {{"cmd_long_step"}, 19}, {{"cmd_reset"}, 0}, {{"cmd_long_step_backward"}, 10}}},
        {"upper loop 0..10: 10 stays, 11 gives 1, 20 gives 0",
         {{"upper_bound_mode", 2}, {"max_value", 10}, {"status", 0}, {"initial_value", 10}},
         {{{}, 10}, {{"cmd_step"}, 1}, {{"cmd_reset"}, 10}, {{"cmd_long_step"}, 0}}},
        {"a jump below a clamped lower bound skips the upper rule",
         {{"upper_bound_mode", 1}, {"max_value", 5}, {"status", 0}},
         {{{"cmd_long_step_backward"}, 0}, {{"cmd_long_step"}, 5}}},
        {"a stopped status at the start writes nothing", {{"status", 5}}, {{{}, none}, {{"cmd_play"}, 1}}},
    };
    for (const AccumulatorCase& c : cases) {
        SCOPED_TRACE(c.name);
        DrivenBlock block("CAccumulator");
        block.Feed("input", "trigger");
        for (auto [id, value] : c.parameters)
            ASSERT_TRUE(block.SetInt(id, value)) << id;
        ASSERT_TRUE(block.Start());
        SetRunning(block, true);
        block.Renewed("output");
        std::vector<std::optional<std::int32_t>> written, expected;
        for (const Trigger& trigger : c.triggers) {
            for (const char* command : trigger.commands)
                EXPECT_TRUE(block.FireTrigger(command)) << command;
            EXPECT_TRUE(block.Execute());
            written.push_back(block.Renewed("output") ? std::optional(IntOf(block, "output")) : none);
            expected.push_back(trigger.written);
        }
        EXPECT_EQ(written, expected);
        EXPECT_THAT(block.messages, IsEmpty());
        block.Finish();
    }
}

TEST(Accumulator, ALongStepOfTheLargestIntSaturates)
{
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    // Through the block: a long step of the largest int from near the top.
    DrivenBlock block("CAccumulator");
    block.Feed("input", "trigger");
    ASSERT_TRUE(block.SetInt("long_step", kMax));
    ASSERT_TRUE(block.SetInt("status", 3));
    ASSERT_TRUE(block.Start());
    SetRunning(block, true);
    for (int k = 0; k < 3; ++k)
        EXPECT_TRUE(block.Execute());
    EXPECT_EQ(IntOf(block, "output"), kMax);
    block.Finish();
}

TEST(Accumulator, ItsParametersKeepTheirDomainsAndFlags)
{
    DrivenBlock block("CAccumulator");
    EXPECT_FALSE(block.SetInt("step", -1));
    EXPECT_FALSE(block.SetInt("lower_bound_mode", 3));
    EXPECT_FALSE(block.SetInt("status", 6));
    IBlockSignatureOperations& pins = Pins(block.Block());
    EXPECT_FALSE(pins.GetParameters()->GetItem("status")->IsRunTime());
    EXPECT_FALSE(pins.GetParameters()->GetItem("cmd_reset")->IsDesignTime());
    EXPECT_EQ(block.GetInt("max_value"), 1000);
    EXPECT_EQ(block.GetInt("long_step"), 10);
    EXPECT_EQ(block.GetInt("lower_bound_mode"), 1);
    EXPECT_EQ(block.GetInt("upper_bound_mode"), 0);
}

}  // namespace accumulator_test
