// The monostable, the trigger and the special character generator made by
// class id and driven through their hooks, one table of worked examples per
// block.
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
#include "sdk/testing/catalog_kernel.h"

namespace {

using namespace Qev;
using namespace Qev::testing;
using ::testing::IsEmpty;

TIME g_next = 5'000'000;

// A new value on an input: a creation time not seen before.
void Renew(IDatatype* input) { input->SetCreationTime(++g_next); }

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

}  // namespace
