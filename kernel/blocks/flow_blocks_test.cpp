// The flow-control and data-structure blocks: switch, snapshot, queue and wait-all.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "kernel/blocks/queue_block.h"
#include "kernel/blocks/sample_rate_limiter.h"
#include "kernel/blocks/snapshot.h"
#include "kernel/blocks/switch_block.h"
#include "kernel/blocks/testing/block_fixture.h"
#include "kernel/blocks/testing/throwing_int.h"

namespace Qev::testing {
namespace flow_blocks_test {

class FlowTest : public ::testing::Test {
protected:
    // A block with an int input holding `input` and an int output, prepared to run.
    IBlockOperations* Running(const char* classID, const char* input, IDatatype** inputObject = nullptr)
    {
        IBlockOperations* block = fixture.Make(classID);
        IDatatype* datatype = fixture.Feed(block, "input", "int");
        datatype->UnserializeFromText(input);
        fixture.GiveOutput(block, "output", "int");
        EXPECT_TRUE(fixture.Prepare(block));
        if (inputObject)
            *inputObject = datatype;
        return block;
    }
    size_t ConditionEvents() const
    {
        size_t count = 0;
        for (const auto& change : fixture.services.events.parameterChanges)
            count += change.parameterID == "condition";
        return count;
    }
    BlockFixture fixture;
};

TEST_F(FlowTest, TheSwitchPassesBySwapWhileClosed)
{
    IDatatype* input = nullptr;
    IBlockOperations* block = Running("switch", "5", &input);
    IDatatype* output = BlockFixture::Output(block, "output");
    output->UnserializeFromText("1");
    fixture.clock.now = 40;
    ASSERT_TRUE(block->Execute());
    EXPECT_EQ(ValueText(output), "5");
    EXPECT_EQ(ValueText(input), "1");
    EXPECT_EQ(output->GetCreationTime(), 40);

    ASSERT_TRUE(fixture.SetParameter(block, "open", ""));
    input->UnserializeFromText("9");
    fixture.clock.now = 80;
    ASSERT_TRUE(block->Execute());
    EXPECT_EQ(ValueText(output), "5");
    EXPECT_EQ(ValueText(input), "9");
    EXPECT_EQ(output->GetCreationTime(), 40);
}

TEST_F(FlowTest, SwitchCommandsAnnounceOnlyRealChanges)
{
    IBlockOperations* block = Running("switch", "0");
    fixture.services.events.parameterChanges.clear();
    ASSERT_TRUE(fixture.SetParameter(block, "open", ""));
    ASSERT_TRUE(fixture.SetParameter(block, "open", ""));
    EXPECT_EQ(ConditionEvents(), 1u);
    EXPECT_EQ(ValueText(BlockFixture::Parameter(block, "condition")), "0");
    ASSERT_TRUE(fixture.SetParameter(block, "toggle", ""));
    EXPECT_EQ(ConditionEvents(), 2u);
    EXPECT_EQ(ValueText(BlockFixture::Parameter(block, "condition")), "1");
    ASSERT_TRUE(fixture.SetParameter(block, "close", ""));
    EXPECT_EQ(ConditionEvents(), 2u);
}

TEST_F(FlowTest, SnapshotKeepsItsMemoryUntilLoadOrReset)
{
    IDatatype* input = nullptr;
    IBlockOperations* block = Running("snapshot", "3", &input);
    IDatatype* output = BlockFixture::Output(block, "output");
    input->UnserializeFromText("4");
    fixture.clock.now = 10;
    ASSERT_TRUE(block->Execute());
    EXPECT_EQ(ValueText(output), "3");
    EXPECT_EQ(output->GetCreationTime(), 10);

    ASSERT_TRUE(fixture.SetParameter(block, "load", ""));
    input->UnserializeFromText("6");
    ASSERT_TRUE(block->Execute());
    EXPECT_EQ(ValueText(output), "6");

    ASSERT_TRUE(fixture.SetParameter(block, "reset", ""));
    ASSERT_TRUE(block->Execute());
    EXPECT_EQ(ValueText(output), "0");
}

TEST_F(FlowTest, SnapshotWithoutContinuousOutputWritesOnlyAfterCommands)
{
    IBlockOperations* block = fixture.Make("snapshot");
    EXPECT_FALSE(fixture.SetParameter(block, "load", ""));
    ASSERT_TRUE(fixture.SetParameter(block, "continuous_output", "0"));
    IDatatype* input = fixture.Feed(block, "input", "int");
    input->UnserializeFromText("2");
    IDatatype* output = fixture.GiveOutput(block, "output", "int");
    ASSERT_TRUE(fixture.Prepare(block));
    output->UnserializeFromText("7");
    ASSERT_TRUE(block->Execute());
    EXPECT_EQ(ValueText(output), "7");
    ASSERT_TRUE(fixture.SetParameter(block, "load", ""));
    input->UnserializeFromText("8");
    ASSERT_TRUE(block->Execute());
    EXPECT_EQ(ValueText(output), "8");
    input->UnserializeFromText("9");
    ASSERT_TRUE(block->Execute());
    EXPECT_EQ(ValueText(output), "8");
}

struct QueueCase {
    int length;
    std::vector<std::string> outputs;  // for the inputs 1 ... 5, the input holding 0 at Init
};

TEST_F(FlowTest, TheQueueDelaysByItsLength)
{
    const QueueCase cases[] = {
        {3, {"0", "0", "0", "1", "2"}},
        {1, {"0", "1", "2", "3", "4"}},
        {0, {"1", "2", "3", "4", "5"}},
        {-2, {"1", "2", "3", "4", "5"}},
    };
    for (const QueueCase& c : cases) {
        SCOPED_TRACE(c.length);
        IBlockOperations* block = fixture.Make("queue");
        ASSERT_TRUE(fixture.SetParameter(block, "length", std::to_string(c.length)));
        IDatatype* input = nullptr;
        IDatatype* output = nullptr;
        input = fixture.Feed(block, "input", "int");
        output = fixture.GiveOutput(block, "output", "int");
        ASSERT_TRUE(fixture.Prepare(block));
        for (int value = 1; value <= 5; ++value) {
            input->UnserializeFromText(std::to_string(value).c_str());
            input->SetPresentationTime(value);
            fixture.clock.now = 100 * value;
            ASSERT_TRUE(block->Execute());
            EXPECT_EQ(ValueText(output), c.outputs[static_cast<std::size_t>(value - 1)]) << value;
            EXPECT_EQ(output->GetCreationTime(), 100 * value);
        }
    }
}

TEST_F(FlowTest, TheQueueLengthIsBoundedAndFlushWaitsForTheNextActivation)
{
    IBlockOperations* block = fixture.Make("queue");
    EXPECT_FALSE(fixture.SetParameter(block, "length", "65537"));
    ASSERT_TRUE(fixture.SetParameter(block, "length", "2"));
    ASSERT_TRUE(fixture.SetParameter(block, "flush", ""));  // stopped: nothing to flush
    IDatatype* input = fixture.Feed(block, "input", "int");
    IDatatype* output = fixture.GiveOutput(block, "output", "int");
    ASSERT_TRUE(fixture.Prepare(block));
    for (const char* value : {"1", "2"}) {
        input->UnserializeFromText(value);
        ASSERT_TRUE(block->Execute());
    }
    EXPECT_FALSE(fixture.SetParameter(block, "length", "5"));  // design time only
    ASSERT_TRUE(fixture.SetParameter(block, "flush", ""));
    input->UnserializeFromText("7");
    ASSERT_TRUE(block->Execute());
    EXPECT_EQ(ValueText(output), "7");
    input->UnserializeFromText("8");
    ASSERT_TRUE(block->Execute());
    EXPECT_EQ(ValueText(output), "7");
    input->UnserializeFromText("9");
    ASSERT_TRUE(block->Execute());
    EXPECT_EQ(ValueText(output), "7");
    input->UnserializeFromText("10");
    ASSERT_TRUE(block->Execute());
    EXPECT_EQ(ValueText(output), "8");
}

TEST_F(FlowTest, TheOutputSelectorSwapsIntoTheActiveOutput)
{
    IBlockOperations* block = fixture.Make("output_selector");
    ASSERT_TRUE(fixture.SetParameter(block, "num_outputs", "3"));
    EXPECT_FALSE(fixture.SetParameter(block, "active_output", "3"));
    IDatatype* input = fixture.Feed(block, "input", "int");
    IDatatype* outputs[3];
    for (int i = 0; i < 3; ++i)
        outputs[i] = fixture.GiveOutput(block, ("output_" + std::to_string(i + 1)).c_str(), "int");
    ASSERT_TRUE(fixture.Prepare(block));
    input->UnserializeFromText("5");
    input->SetCreationTime(17);
    ASSERT_TRUE(block->Execute());
    EXPECT_EQ(ValueText(outputs[0]), "5");
    EXPECT_EQ(outputs[0]->GetCreationTime(), 17);
    ASSERT_TRUE(fixture.SetParameter(block, "active_output", "2"));
    input->UnserializeFromText("6");
    ASSERT_TRUE(block->Execute());
    EXPECT_EQ(ValueText(outputs[2]), "6");
    EXPECT_EQ(ValueText(outputs[1]), "0");
    EXPECT_EQ(ValueText(outputs[0]), "5");
}

// Fewer outputs narrow the domain of "active_output" but keep its value: a
// stale selection makes Init fail with the not-found message instead of
// dropping every input.
TEST_F(FlowTest, TheOutputSelectorRefusesToInitWithAStaleActiveOutput)
{
    IBlockOperations* block = fixture.Make("output_selector");
    ASSERT_TRUE(fixture.SetParameter(block, "num_outputs", "3"));
    ASSERT_TRUE(fixture.SetParameter(block, "active_output", "2"));
    ASSERT_TRUE(fixture.SetParameter(block, "num_outputs", "2"));
    EXPECT_EQ(ValueText(BlockFixture::Parameter(block, "active_output")), "2");
    fixture.Feed(block, "input", "int");
    for (int i = 0; i < 2; ++i)
        fixture.GiveOutput(block, ("output_" + std::to_string(i + 1)).c_str(), "int");
    fixture.ClearEvents();
    EXPECT_FALSE(fixture.Init(block));
    ASSERT_FALSE(fixture.Messages(MESSAGE_LEVEL_ERROR).empty());
    EXPECT_EQ(fixture.Messages(MESSAGE_LEVEL_ERROR).front(),
              "The item specified was not found in the collection.\nClass identifier (ClassID) of the searched item "
              "was \"output_3\".\n");
}

struct LimiterCase {
    const char* mode;
    const char* samples;
    std::vector<TIME> created;  // creation times of the inputs 1, 2, ...
    std::vector<int> passed;    // the inputs that reach the output
};

TEST_F(FlowTest, TheSampleRateLimiterDropsFastValues)
{
    const LimiterCase cases[] = {
        {"1", "3", {1, 2, 3, 4, 5, 6, 7, 8, 9}, {3, 6, 9}},
        {"1", "1", {1, 2, 3}, {1, 2, 3}},
        {"0", "1", {0, 500000, 1000000, 1200000, 2500000}, {3, 5}},
    };
    for (const LimiterCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " samples " << c.samples);
        IBlockOperations* block = fixture.Make("sample_rate_limiter");
        ASSERT_TRUE(fixture.SetParameter(block, "mode", c.mode));
        ASSERT_TRUE(fixture.SetParameter(block, "num_samples", c.samples));
        IDatatype* input = fixture.Feed(block, "input", "int");
        IDatatype* output = fixture.GiveOutput(block, "output", "int");
        ASSERT_TRUE(fixture.Prepare(block));
        std::vector<int> passed;
        for (std::size_t k = 0; k < c.created.size(); ++k) {
            const int value = static_cast<int>(k) + 1;
            input->UnserializeFromText(std::to_string(value).c_str());
            input->SetCreationTime(c.created[k]);
            output->UnserializeFromText("0");
            ASSERT_TRUE(block->Execute());
            if (ValueText(output) == std::to_string(value))
                passed.push_back(value);
        }
        EXPECT_EQ(passed, c.passed);
    }
    EXPECT_FALSE(fixture.SetParameter(fixture.Make("sample_rate_limiter"), "num_samples", "0"));
}

class WaitAllTest : public FlowTest {
protected:
    void SetUp() override
    {
        block = fixture.Make("wait_all_inputs_changed");
        first = fixture.Feed(block, "input_1", "int");
        second = fixture.Feed(block, "input_2", "int");
        out1 = fixture.GiveOutput(block, "output_1", "int");
        out2 = fixture.GiveOutput(block, "output_2", "int");
    }
    void Arrive(IDatatype* input, int value, TIME created)
    {
        input->UnserializeFromText(std::to_string(value).c_str());
        input->SetCreationTime(created);
        fixture.clock.now = created;
        ASSERT_TRUE(block->Execute());
    }
    IBlockOperations* block = nullptr;
    IDatatype* first = nullptr;
    IDatatype* second = nullptr;
    IDatatype* out1 = nullptr;
    IDatatype* out2 = nullptr;
};

TEST_F(WaitAllTest, FiresOnceEveryInputHasANewValue)
{
    // Values held before the run are not new, whatever their creation time.
    first->SetCreationTime(std::numeric_limits<TIME>::min());
    second->SetCreationTime(std::numeric_limits<TIME>::min());
    ASSERT_TRUE(fixture.Prepare(block));
    out1->UnserializeFromText("-1");
    ASSERT_TRUE(block->Execute());
    EXPECT_EQ(ValueText(out1), "-1");

    Arrive(first, 1, 1);
    Arrive(first, 2, 2);
    EXPECT_EQ(ValueText(out1), "-1");
    Arrive(second, 3, 3);
    EXPECT_EQ(ValueText(out1), "2");
    EXPECT_EQ(ValueText(out2), "3");
    EXPECT_EQ(out1->GetCreationTime(), 3);
    Arrive(first, 4, 4);
    EXPECT_EQ(ValueText(out1), "2");
}

TEST_F(WaitAllTest, APeriodLimitsTheSpreadOfTheNewValues)
{
    ASSERT_TRUE(fixture.SetParameter(block, "period", "100000"));
    ASSERT_TRUE(fixture.Prepare(block));
    Arrive(first, 1, 1000000);
    Arrive(second, 2, 1150000);
    EXPECT_EQ(ValueText(out2), "0");
    Arrive(first, 3, 1200000);
    EXPECT_EQ(ValueText(out1), "3");
    EXPECT_EQ(ValueText(out2), "2");
}

TEST_F(WaitAllTest, TheNumberOfInputsAddsPairs)
{
    fixture.ClearEvents();
    ASSERT_TRUE(fixture.SetParameter(block, "num_inputs", "3"));
    EXPECT_TRUE(BlockFixture::Pins(block).GetInputs()->Contains("input_3"));
    EXPECT_STREQ(BlockFixture::Pins(block).GetOutputs()->GetItem("output_3")->GetInheritedId(), "input_1");
    EXPECT_TRUE(block->GetSchedulingInfo()->GetEventBasedActivationInfo()->IsInputActivation("input_3"));
    EXPECT_EQ(fixture.services.events.signatureChanges.size(), 1u);
    EXPECT_FALSE(fixture.SetParameter(block, "num_inputs", "257"));
}

}  // namespace flow_blocks_test
}  // namespace Qev::testing

namespace Qev::testing {
namespace flow_blocks_test {

// A standard exception in Execute is the block's own failure: its text is
// posted as an error and Execute returns false.
TEST_F(FlowTest, TheSampleRateLimiterReportsAStandardException)
{
    fixture.services.RegisterDatatype<CThrowingIntImpl>("kernel", kThrowingIntClassID);
    IBlockOperations* block = fixture.Make("sample_rate_limiter");
    ASSERT_TRUE(fixture.SetParameter(block, "mode", "1"));
    ASSERT_TRUE(fixture.SetParameter(block, "num_samples", "1"));
    fixture.Feed(block, "input", kThrowingIntClassID);
    fixture.GiveOutput(block, "output", kThrowingIntClassID);
    ASSERT_TRUE(fixture.Prepare(block));
    fixture.ClearEvents();
    EXPECT_FALSE(block->Execute());
    ASSERT_FALSE(fixture.Messages(MESSAGE_LEVEL_ERROR).empty());
    EXPECT_EQ(fixture.Messages(MESSAGE_LEVEL_ERROR).front(), kSwapFailed);
}

}  // namespace flow_blocks_test
}  // namespace Qev::testing
