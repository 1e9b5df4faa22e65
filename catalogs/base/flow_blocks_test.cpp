// The monostable, the trigger, the special character generator and the clock
// generator made by class id and driven through their hooks, one table of
// worked examples per block.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "qev/IBlockSchedulingInfo.h"
#include "qev/IDateDatatypes.h"
#include "qev/IScalarDatatypes.h"
#include "qev/IStringDatatypes.h"
#include "sdk/block_limits.h"
#include "sdk/testing/catalog_kernel.h"
#include "sdk/testing/run_state.h"

namespace flow_blocks_test {

using namespace Qev;
using namespace Qev::testing;
using ::testing::IsEmpty;

// ---- Monostable ----------------------------------------------------------------------
// The driven block's clock moves one tick per activation.

struct MonostableCase {
    const char* name;
    TIME duration;
    std::vector<int> inputsAt;                 // activations with a new input value
    std::vector<std::optional<int>> written;  // per activation: the value written, or none
};

constexpr std::nullopt_t none = std::nullopt;

TEST(Monostable, TheWorkedExamples)
{
    const MonostableCase cases[] = {
        // Ten ticks stand for the second of the worked example.
        {"a pulse of ten ticks", 10, {0}, {1, none, none, none, none, none, none, none, none, none, 0, none}},
        // An activation after the end (asked for by the first pulse of a retriggered one) starts no pulse.
        {"retriggered after six ticks", 10, {0, 6},
         {1, none, none, none, none, none, 1, none, none, none, none, none, none, none, none, none, 0}},
        {"a pulse of no time", 0, {0, 2}, {1, 0, 1, 0, none}},
    };
    for (const MonostableCase& c : cases) {
        SCOPED_TRACE(c.name);
        DrivenBlock block("Monostable");
        IDatatype* input = block.Feed("Input Gneric", "double");
        ASSERT_TRUE(block.SetValue("ParameterDuration", "time", nullptr,
                                   [&](IDatatype* d) { dynamic_cast<ITime&>(*d).SetValue(c.duration); }));
        ASSERT_TRUE(block.Start());
        block.Renewed("OutputMonostable");
        std::vector<std::optional<int>> written;
        for (int k = 0; k < static_cast<int>(c.written.size()); ++k) {
            if (std::find(c.inputsAt.begin(), c.inputsAt.end(), k) != c.inputsAt.end())
                Renew(input);
            EXPECT_TRUE(block.Execute());
            written.push_back(block.Renewed("OutputMonostable")
                                  ? std::optional<int>(dynamic_cast<IInt&>(*block.Output("OutputMonostable")).GetValue())
                                  : std::nullopt);
        }
        EXPECT_EQ(written, c.written);
        EXPECT_THAT(block.messages, IsEmpty());
        block.Finish();
    }
}

TEST(Monostable, ItsPinsKeepTheirStoredSpelling)
{
    DrivenBlock block("Monostable");
    IBlockSignatureOperations& pins = Pins(block.Block());
    EXPECT_STREQ(pins.GetInputs()->GetItem("Input Gneric")->GetName(), "GenericInput");
    EXPECT_STREQ(pins.GetOutputs()->GetItem("OutputMonostable")->GetDescription(), "Output of monostable");
    EXPECT_STREQ(pins.GetParameters()->GetItem("ParameterDuration")->GetDatatypeClass()->GetID(), "time");
}

// ---- Trigger -------------------------------------------------------------------------

TEST(Trigger, OnlyTheFirstValueAfterTheCommandPassesAsACopy)
{
    DrivenBlock block("Trigger");
    IDatatype* input = block.Feed("Input", "string");
    ASSERT_TRUE(block.Start());
    // The output takes the class of the input's datatype.
    ASSERT_NE(block.Output("Output"), nullptr);
    EXPECT_STREQ(block.Output("Output")->GetClass()->GetID(), "string");
    block.Renewed("Output");
    auto& text = dynamic_cast<IString&>(*input);
    struct Step {
        const char* value;
        int fires;          // Parameter fired before the value
        const char* passed; // the output's value when the value passed, or null
    };
    const Step steps[] = {
        {"one", 0, nullptr}, {"two", 0, nullptr}, {"three", 2, "three"}, {"four", 0, nullptr},
        {"five", 1, "five"}, {"six", 0, nullptr},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.value);
        for (int k = 0; k < step.fires; ++k)
            EXPECT_TRUE(block.FireTrigger("Parameter"));
        text.SetValue(step.value);
        Renew(input);
        EXPECT_TRUE(block.Execute());
        ASSERT_EQ(block.Renewed("Output"), step.passed != nullptr);
        if (step.passed) {
            EXPECT_EQ(block.OutputString("Output"), step.passed);
            // The upstream value was copied, not taken.
            EXPECT_STREQ(text.GetValue(), step.value);
        }
    }
    EXPECT_EQ(block.OutputString("Output"), "five");
    EXPECT_THAT(block.messages, IsEmpty());
    block.Finish();
}

// ---- SpecialCharacterGenerator -------------------------------------------------------

TEST(SpecialChar, TheWorkedExamples)
{
    struct Case {
        std::optional<std::int32_t> type;  // none: the default
        std::string text;
    };
    const Case cases[] = {{none, "\n"}, {0, "\n"}, {1, "\r"}, {2, "\t"}, {3, " "}};
    for (const Case& c : cases) {
        DrivenBlock block("Special Char");
        if (c.type) {
            ASSERT_TRUE(block.SetInt("Type", *c.type));
        }
        ASSERT_TRUE(block.Start());
        block.Renewed("Output");
        EXPECT_TRUE(block.Execute());
        EXPECT_TRUE(block.Renewed("Output"));
        EXPECT_EQ(block.OutputString("Output"), c.text);
        EXPECT_EQ(block.OutputString("Output").size(), 1u);
        block.Finish();
    }
}

TEST(SpecialChar, ATypeOutsideTheComboIsRefusedAndThePatchStartActivatesTheBlock)
{
    DrivenBlock block("Special Char");
    EXPECT_FALSE(block.SetInt("Type", 4));
    EXPECT_FALSE(block.SetInt("Type", -1));
    ASSERT_TRUE(block.Start());
    IBlockSchedulingInfo* scheduling = dynamic_cast<IBlockOperations&>(*block.Block()).GetSchedulingInfo();
    EXPECT_TRUE(scheduling->GetEventBasedActivationInfo()->GetEventIDs()->Contains("kernel", "patch-start"));
    EXPECT_TRUE(scheduling->IsOnRequestActivation());
    block.Finish();
}

// ---- ClockGenerator ------------------------------------------------------------------

IBlockSchedulingInfo& Scheduling(DrivenBlock& block) { return *block.Operations().GetSchedulingInfo(); }

TEST(ClockGenerator, ItsParametersBecomeItsActivation)
{
    DrivenBlock block("ClockGenerator");
    IBlockSchedulingInfo& scheduling = Scheduling(block);
    // A new block: once a second from phase 0, not at patch start, always on request.
    ASSERT_TRUE(scheduling.IsTimeBasedActivation());
    EXPECT_TRUE(scheduling.GetTimeBasedActivationInfo()->IsPeriodic());
    EXPECT_EQ(scheduling.GetTimeBasedActivationInfo()->GetPeriod(), 10'000'000);
    EXPECT_EQ(scheduling.GetTimeBasedActivationInfo()->GetPhase(), 0);
    EXPECT_FALSE(scheduling.GetTimeBasedActivationInfo()->IsAbsoluteTimeActivation());
    EXPECT_FALSE(scheduling.IsEventBasedActivation());
    EXPECT_TRUE(scheduling.IsOnRequestActivation());

    // A new phase alone leaves the schedule; a new period applies both.
    ASSERT_TRUE(block.SetValue("Phase", "time", nullptr, [](IDatatype* d) { dynamic_cast<ITime&>(*d).SetValue(7); }));
    EXPECT_EQ(scheduling.GetTimeBasedActivationInfo()->GetPhase(), 0);
    ASSERT_TRUE(
        block.SetValue("Period", "time", nullptr, [](IDatatype* d) { dynamic_cast<ITime&>(*d).SetValue(100'000); }));
    EXPECT_EQ(scheduling.GetTimeBasedActivationInfo()->GetPeriod(), 100'000);
    EXPECT_EQ(scheduling.GetTimeBasedActivationInfo()->GetPhase(), 7);
    // A period that is not positive gives no grid: refused.
    for (TIME period : {TIME{0}, TIME{-5}}) {
        const auto fill = [&](IDatatype* d) { dynamic_cast<ITime&>(*d).SetValue(period); };
        EXPECT_FALSE(block.SetValue("Period", "time", nullptr, fill));
    }
    EXPECT_EQ(scheduling.GetTimeBasedActivationInfo()->GetPeriod(), 100'000);
    // One tick would have the block due at every pass: raised to a clock's
    // shortest, with the warning.
    ASSERT_TRUE(block.SetValue("Period", "time", nullptr, [](IDatatype* d) { dynamic_cast<ITime&>(*d).SetValue(1); }));
    EXPECT_EQ(scheduling.GetTimeBasedActivationInfo()->GetPeriod(), limits::kMinClockPeriod);
    ASSERT_EQ(block.messages.size(), 1u);
    EXPECT_NE(block.messages[0].find("the value \"1\" of parameter \"Period\" is not kept"), std::string::npos)
        << block.messages[0];
    block.messages.clear();
    ASSERT_TRUE(
        block.SetValue("Period", "time", nullptr, [](IDatatype* d) { dynamic_cast<ITime&>(*d).SetValue(100'000); }));

    ASSERT_TRUE(block.SetValue("AbsoluteTime", "time", nullptr,
                               [](IDatatype* d) { dynamic_cast<ITime&>(*d).SetValue(123'456); }));
    ASSERT_TRUE(block.SetBool("Absolute", true));
    EXPECT_TRUE(scheduling.GetTimeBasedActivationInfo()->IsAbsoluteTimeActivation());
    EXPECT_EQ(scheduling.GetTimeBasedActivationInfo()->GetAbsoluteTime(), 123'456);
    ASSERT_TRUE(block.SetBool("Periodic", false));
    ASSERT_TRUE(block.SetBool("Absolute", false));
    EXPECT_FALSE(scheduling.IsTimeBasedActivation());
    ASSERT_TRUE(block.SetBool("PatchStart", true));
    ASSERT_TRUE(scheduling.IsEventBasedActivation());
    EXPECT_TRUE(scheduling.GetEventBasedActivationInfo()->GetEventIDs()->Contains("kernel", "patch-start"));
    EXPECT_THAT(block.messages, IsEmpty());
}

TEST(ClockGenerator, EachActivationStampsTheBang)
{
    DrivenBlock block("ClockGenerator");
    ASSERT_TRUE(block.Start());
    SetRunning(block, true);
    block.Renewed("BangOut");
    for (int k = 0; k < 3; ++k) {
        EXPECT_TRUE(block.Execute());
        EXPECT_TRUE(block.Renewed("BangOut"));
    }
    // The Bang parameter asks for one activation while running.
    EXPECT_TRUE(block.FireTrigger("Bang"));
    EXPECT_THAT(block.messages, IsEmpty());
    block.Finish();
}

}  // namespace flow_blocks_test
