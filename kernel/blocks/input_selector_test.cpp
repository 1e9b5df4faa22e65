#include "kernel/blocks/input_selector.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/blocks/testing/block_fixture.h"

namespace Qev::testing {
namespace input_selector_test {

class InputSelectorTest : public ::testing::Test {
protected:
    // Two int inputs holding 10 and 20 (never stamped), the selection made.
    IBlockOperations* Running(bool activateOnChange)
    {
        IBlockOperations* block = fixture.Make("input_selector");
        if (activateOnChange) {
            EXPECT_TRUE(fixture.SetParameter(block, "activate_on_selection_change", "1"));
        }
        first = fixture.Feed(block, "input_1", "int");
        second = fixture.Feed(block, "input_2", "int");
        first->UnserializeFromText("10");
        second->UnserializeFromText("20");
        output = fixture.GiveOutput(block, "output", "int");
        EXPECT_TRUE(fixture.Prepare(block));
        return block;
    }
    // A value arrives on the input at the time.
    void Arrive(IBlockOperations* block, IDatatype* input, const char* inputID, const char* value, TIME at)
    {
        input->UnserializeFromText(value);
        input->SetCreationTime(at);
        BlockFixture::MarkNewValue(block, inputID);
    }
    void Execute(IBlockOperations* block, TIME at)
    {
        fixture.clock.now = at;
        EXPECT_TRUE(block->Execute());
        BlockFixture::MarkNewValue(block, "input_1", false);
        BlockFixture::MarkNewValue(block, "input_2", false);
    }
    bool Triggers(IBlockOperations* block, const char* inputID)
    {
        return BlockFixture::Scheduling(block).GetEventBasedActivationInfo()->IsInputActivation(inputID);
    }
    BlockFixture fixture;
    IDatatype* first = nullptr;
    IDatatype* second = nullptr;
    IDatatype* output = nullptr;
};

TEST_F(InputSelectorTest, APendingValueLeavesOnceWhenItsInputIsSelected)
{
    IBlockOperations* block = Running(true);
    output->UnserializeFromText("0");
    EXPECT_TRUE(Triggers(block, "input_1"));
    EXPECT_FALSE(Triggers(block, "input_2"));
    Arrive(block, second, "input_2", "7", 5);
    Execute(block, 10);
    EXPECT_EQ(ValueText(output), "0");

    const int requests = fixture.engine.requests;
    ASSERT_TRUE(fixture.SetParameter(block, "active_input", "1"));
    EXPECT_EQ(fixture.engine.requests, requests + 1);
    EXPECT_TRUE(Triggers(block, "input_2"));
    EXPECT_FALSE(Triggers(block, "input_1"));
    Execute(block, 20);
    EXPECT_EQ(ValueText(output), "7");
    EXPECT_EQ(output->GetCreationTime(), 20);
    Execute(block, 30);
    EXPECT_EQ(output->GetCreationTime(), 20);
    // The same selection again asks for nothing.
    ASSERT_TRUE(fixture.SetParameter(block, "active_input", "1"));
    EXPECT_EQ(fixture.engine.requests, requests + 1);
}

TEST_F(InputSelectorTest, ANewValueOnTheSelectedInputWinsOverThePendingOne)
{
    IBlockOperations* block = Running(false);
    Arrive(block, second, "input_2", "7", 5);
    Execute(block, 10);
    const int requests = fixture.engine.requests;
    ASSERT_TRUE(fixture.SetParameter(block, "active_input", "1"));
    EXPECT_EQ(fixture.engine.requests, requests);
    Arrive(block, second, "input_2", "8", 25);
    Execute(block, 30);
    EXPECT_EQ(ValueText(output), "8");
    Execute(block, 40);
    EXPECT_EQ(output->GetCreationTime(), 30);
}

TEST_F(InputSelectorTest, TheFirstRunEmitsAStampedSelectedInput)
{
    IBlockOperations* block = fixture.Make("input_selector");
    fixture.Feed(block, "input_1", "int")->UnserializeFromText("4");
    BlockFixture::Input(block, "input_1")->SetCreationTime(3);
    fixture.Feed(block, "input_2", "int");
    IDatatype* out = fixture.GiveOutput(block, "output", "int");
    ASSERT_TRUE(fixture.Prepare(block));
    fixture.clock.now = 50;
    ASSERT_TRUE(block->Execute());
    EXPECT_EQ(ValueText(out), "4");
    EXPECT_EQ(out->GetCreationTime(), 50);
}

TEST_F(InputSelectorTest, CheckRefusesInputsOfAnotherClassOrAMissingInput)
{
    IBlockOperations* mixed = fixture.Make("input_selector");
    fixture.Feed(mixed, "input_1", "int");
    fixture.Feed(mixed, "input_2", "double");
    fixture.GiveOutput(mixed, "output", "int");
    fixture.ClearEvents();
    EXPECT_FALSE(fixture.Prepare(mixed));
    EXPECT_EQ(fixture.Messages(MESSAGE_LEVEL_ERROR).front(),
              "Input types are different: input Input 1 is of type (kernel,int), whereas input Input 2 is of type "
              "(kernel,double).\n");

    IBlockOperations* open = fixture.Make("input_selector");
    fixture.Feed(open, "input_1", "int");
    fixture.GiveOutput(open, "output", "int");
    fixture.ClearEvents();
    EXPECT_FALSE(fixture.Prepare(open));
    EXPECT_EQ(fixture.Messages(MESSAGE_LEVEL_ERROR).front(),
              "The input input_2 of the block is NULL. This is usually caused by a disconnected input or by blocks "
              "excluded from execution.");
}

TEST_F(InputSelectorTest, FewerInputsNarrowTheSelection)
{
    IBlockOperations* block = fixture.Make("input_selector");
    ASSERT_TRUE(fixture.SetParameter(block, "num_inputs", "4"));
    ASSERT_TRUE(fixture.SetParameter(block, "active_input", "3"));
    ASSERT_TRUE(fixture.SetParameter(block, "num_inputs", "2"));
    EXPECT_EQ(BlockFixture::Pins(block).GetInputs()->GetCount(), 2);
    EXPECT_EQ(ValueText(BlockFixture::Parameter(block, "active_input")), "3");
    EXPECT_FALSE(fixture.SetParameter(block, "active_input", "2"));
    EXPECT_TRUE(fixture.SetParameter(block, "active_input", "1"));
    EXPECT_FALSE(fixture.SetParameter(block, "num_inputs", "257"));
}

}  // namespace input_selector_test
}  // namespace Qev::testing
