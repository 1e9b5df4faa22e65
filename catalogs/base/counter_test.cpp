// The counter made by class id and driven through its hooks: the worked
// examples as a table, resets, the type switch and stored older signatures.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/files/test_folder.h"
#include "qev/IBlockSchedulingInfo.h"
#include "qev/IPatch.h"
#include "qev/IScalarDatatypes.h"
#include "sdk/testing/catalog_kernel.h"
#include "sdk/testing/run_state.h"

namespace counter_test {

using namespace Qev;
using namespace Qev::testing;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using tqc::testing::TestFolder;

using Writes = std::vector<std::optional<double>>;

// What the counter writes: at Init (the first item) and at each activation
// (nothing written: no value).
Writes Counted(DrivenBlock& block, int activations, const std::function<void(int)>& before = nullptr)
{
    Writes writes;
    const auto written = [&]() -> std::optional<double> {
        if (!block.Renewed("Output"))
            return std::nullopt;
        IDatatype* output = block.Output("Output");
        if (auto* i = dynamic_cast<IInt*>(output))
            return i->GetValue();
        return dynamic_cast<IDouble&>(*output).GetValue();
    };
    EXPECT_TRUE(block.Start());
    SetRunning(block, true);
    writes.push_back(written());
    for (int k = 0; k < activations; ++k) {
        if (before)
            before(k);
        EXPECT_TRUE(block.Execute());
        writes.push_back(written());
    }
    SetRunning(block, false);
    return writes;
}

struct CounterCase {
    const char* name;
    std::int32_t bounding;
    std::int32_t step;
    std::int32_t begin;
    std::int32_t end;
    Writes writes;  // at Init, then at each activation
};

constexpr std::nullopt_t none = std::nullopt;

TEST(Counter, TheWorkedExamples)
{
    const CounterCase cases[] = {
        {"a new counter, with Begin written at Init", 0, 1, 1, 100, {1, 1, 2, 3}},
        {"bounded, never reaching End", 1, 4, 1, 10, {1, 1, 5, 9, none, none}},
        {"circular", 2, 1, 1, 3, {1, 1, 2, 3, 1, 2, 3, 1}},
        {"circular downward", 2, -1, 3, 1, {3, 3, 2, 1, 3, 2}},
        {"bounded, step 0", 1, 0, 5, 10, {5, none, none}},
        {"unbounded, step 0", 0, 0, 5, 10, {5, 5, 5}},
        {"circular, step 0", 2, 0, 5, 10, {5, 5, 5}},
        {"bounded, End below Begin", 1, -3, 10, 1, {10, 10, 7, 4, 1, none, none}},
        {"bounded, reaching End", 1, 3, 1, 7, {1, 1, 4, 7, none}},
        {"a bounding outside the combo", 3, 1, 1, 7, {1, none}},
    };
    for (const CounterCase& c : cases) {
        SCOPED_TRACE(c.name);
        DrivenBlock block("Counter");
        block.Feed("Input", "int");
        const bool outsideCombo = c.bounding > 2;
        EXPECT_EQ(block.SetInt("TypeCounter", c.bounding), !outsideCombo);
        ASSERT_TRUE(block.SetInt("Step", c.step));
        ASSERT_TRUE(block.SetInt("Begin", c.begin));
        ASSERT_TRUE(block.SetInt("End", c.end));
        if (outsideCombo) {
            // Only a stored patch can hold such a value: set behind the parameter's domain.
            dynamic_cast<IInt&>(*Pins(block.Block()).GetParameters()->GetItem("TypeCounter")->GetDatatype())
                .SetValue(c.bounding);
        }
        EXPECT_EQ(Counted(block, static_cast<int>(c.writes.size()) - 1), c.writes);
        EXPECT_THAT(block.messages, IsEmpty());
        block.Finish();
    }
}

TEST(Counter, WithoutTheWriteAtPatchStartTheFirstInputWritesBegin)
{
    DrivenBlock block("Counter");
    block.Feed("Input", "int");
    ASSERT_TRUE(block.SetInt("ActivateOnPatchStart", 0));
    EXPECT_EQ(Counted(block, 3), (Writes{none, 1, 2, 3}));
}

TEST(Counter, ManualStartCountsFromTheStartTriggerAndStopsAtStop)
{
    DrivenBlock block("Counter");
    block.Feed("Input", "int");
    ASSERT_TRUE(block.SetInt("StartMode", 1));
    const Writes writes = Counted(block, 5, [&](int k) {
        if (k == 2) {
            EXPECT_TRUE(block.FireTrigger("Start"));
        }
        if (k == 4) {
            EXPECT_TRUE(block.FireTrigger("Stop"));
        }
    });
    // Manual start: no reset pending, the count goes on from Begin.
    EXPECT_EQ(writes, (Writes{1, none, none, 1, 2, none}));
}

TEST(Counter, AResetWhileRunningRestartsFromBeginOrTheCustomValue)
{
    for (std::int32_t mode : {0, 1}) {
        SCOPED_TRACE(mode);
        DrivenBlock block("Counter");
        block.Feed("Input", "int");
        ASSERT_TRUE(block.SetInt("ResetMode", mode));
        ASSERT_TRUE(block.SetInt("CustomReset", 50));
        // At design time the triggers are refused.
        EXPECT_FALSE(block.FireTrigger("Reset"));
        const Writes writes = Counted(block, 5, [&](int k) {
            if (k == 3) {
                EXPECT_TRUE(block.FireTrigger("Reset"));
            }
        });
        // The first count after Init starts from Begin in both modes.
        EXPECT_EQ(writes, mode == 0 ? (Writes{1, 1, 2, 3, 1, 2}) : (Writes{1, 1, 2, 3, 50, 51}));
        block.Finish();
    }
}

TEST(Counter, WithSpecialEventsTheCountAdvancesBeforeItIsWrittenAndAResetWritesAtOnce)
{
    DrivenBlock block("Counter");
    block.Feed("Input", "int");
    ASSERT_TRUE(block.SetBool("ActivateOnSpecialEvents", true));
    ASSERT_TRUE(block.SetInt("ResetMode", 1));
    ASSERT_TRUE(block.SetInt("CustomReset", 20));
    ASSERT_TRUE(block.SetInt("TypeCounter", 1));
    ASSERT_TRUE(block.SetInt("End", 22));
    // Activation 0 is the patch start (reset pending): the custom value; then 21, 22 and the bound again.
    const Writes writes = Counted(block, 7, [&](int k) {
        if (k == 4) {
            EXPECT_TRUE(block.FireTrigger("Stop"));
        }
        if (k == 5) {
            EXPECT_TRUE(block.FireTrigger("Reset"));
        }
    });
    EXPECT_EQ(writes, (Writes{1, 20, 21, 22, 22, none, 20, none}));
    // On-request activation and the patch start event were switched on.
    IBlockSchedulingInfo* scheduling = dynamic_cast<IBlockOperations&>(*block.Block()).GetSchedulingInfo();
    EXPECT_TRUE(scheduling->IsOnRequestActivation());
    EXPECT_TRUE(scheduling->GetEventBasedActivationInfo()->GetEventIDs()->Contains("kernel", "patch-start"));
}

TEST(Counter, TheRealTypeHasItsOwnDefaultsAndSwitchingBackRestoresTheIntegerValues)
{
    DrivenBlock block("Counter");
    block.Feed("Input", "int");
    IBlockSignatureOperations& pins = Pins(block.Block());
    ASSERT_TRUE(block.SetInt("Step", 7));
    ASSERT_TRUE(block.SetInt("Type", 1));
    EXPECT_EQ(block.signatureChanges, 1);
    EXPECT_STREQ(pins.GetOutputs()->GetItem("Output")->GetDatatypeClass()->GetID(), "double");
    const auto real = [&](const char* id) {
        return dynamic_cast<IDouble&>(*pins.GetParameters()->GetItem(id)->GetDatatype()).GetValue();
    };
    EXPECT_EQ(real("Step"), 0.1);
    EXPECT_EQ(real("Begin"), 0.1);
    EXPECT_EQ(real("End"), 1.0);
    EXPECT_EQ(real("CustomReset"), 0.1);
    ASSERT_TRUE(block.SetDouble("Begin", 0.5));
    ASSERT_TRUE(block.SetDouble("Step", 0.25));
    const Writes writes = Counted(block, 3);
    EXPECT_EQ(writes, (Writes{0.5, 0.5, 0.75, 1.0}));
    block.Finish();
    ASSERT_TRUE(block.SetInt("Type", 0));
    EXPECT_STREQ(pins.GetOutputs()->GetItem("Output")->GetDatatypeClass()->GetID(), "int");
    EXPECT_EQ(block.GetInt("Step"), 7);
    EXPECT_EQ(block.GetInt("Begin"), 1);
    EXPECT_EQ(block.GetInt("End"), 100);
}

TEST(StoredCounter, ASignatureWithoutTheStartModesIsDeclaredAgainAsAManualCounterWithSpecialEvents)
{
    const TestFolder folder;
    RunningPatch patch;
    IBlock* counter = patch.Add("base", "Counter", "counter");
    ASSERT_TRUE(SetInt(counter, "Step", 3));
    Held<IPatch> kept = SavedAndLoaded(patch.Patch(), folder / "kept.qevx");
    IBlock* same = Labelled(*kept.get(), "counter");
    ASSERT_NE(same, nullptr);
    EXPECT_EQ(ParameterInt(same, "StartMode"), 0);
    EXPECT_EQ(ParameterInt(same, "Step"), 3);

    Held<IPatch> loaded = SavedAndLoaded(patch.Patch(), folder / "old.qevx", [](const std::string& text) {
        return WithoutParameter(WithoutParameter(text, "ActivateOnSpecialEvents"), "StartMode");
    });
    IBlock* copy = Labelled(*loaded.get(), "counter");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(ParameterInt(copy, "StartMode"), 1);
    EXPECT_EQ(ParameterInt(copy, "Step"), 3);
    EXPECT_TRUE(dynamic_cast<IBool&>(*Pins(copy).GetParameters()->GetItem("ActivateOnSpecialEvents")->GetDatatype())
                    .GetValue());
}

}  // namespace counter_test
