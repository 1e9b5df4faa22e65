#include "kernel/blocks/arith_op.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/blocks/testing/block_fixture.h"

namespace Qev::testing {
namespace arith_op_test {

class ArithOpTest : public ::testing::Test {
protected:
    // An arith_op over int inputs holding the values, prepared to run.
    IBlockOperations* Running(const std::vector<int>& values, int operation, const char* classID = "int")
    {
        IBlockOperations* block = fixture.Make("arith_op");
        EXPECT_TRUE(fixture.SetParameter(block, "num_inputs", std::to_string(values.size())));
        EXPECT_TRUE(fixture.SetParameter(block, "op_type", std::to_string(operation)));
        for (std::size_t k = 0; k < values.size(); ++k)
            fixture.Feed(block, ("input_" + std::to_string(k + 1)).c_str(), classID)
                ->UnserializeFromText(std::to_string(values[k]).c_str());
        fixture.GiveOutput(block, "output", classID);
        EXPECT_TRUE(fixture.Prepare(block));
        return block;
    }
    BlockFixture fixture;
};

struct FoldCase {
    std::vector<int> inputs;
    int operation;
    const char* result;
    int index;
};

TEST_F(ArithOpTest, FoldsLeftToRight)
{
    const FoldCase cases[] = {
        {{3, 7, 5}, 0, "15", 0}, {{3, 7, 5}, 1, "-9", 0}, {{3, 7, 5}, 2, "105", 0},
        {{3, 7, 5}, 4, "7", 1},  {{3, 7, 5}, 5, "3", 0},  {{3, 7, 5}, 6, "1", 0},
        {{7, 7}, 4, "7", 0},     {{100, 5, 4}, 3, "5", 0}, {{2, 9, 1, 9}, 4, "9", 1},
        {{6, 4, 1, 2}, 5, "1", 2},
    };
    for (const FoldCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "operation " << c.operation << " index " << c.index);
        IBlockOperations* block = Running(c.inputs, c.operation);
        fixture.clock.now = 42;
        ASSERT_TRUE(block->Execute());
        EXPECT_EQ(ValueText(BlockFixture::Output(block, "output")), c.result);
        EXPECT_EQ(ValueText(BlockFixture::Output(block, "chosen_input")), std::to_string(c.index));
        EXPECT_EQ(BlockFixture::Output(block, "output")->GetCreationTime(), 42);
        EXPECT_EQ(BlockFixture::Output(block, "chosen_input")->GetCreationTime(), 42);
    }
}

TEST_F(ArithOpTest, AFreshBlockSumsTwoInputs)
{
    IBlockOperations* block = fixture.Make("arith_op");
    auto& pins = BlockFixture::Pins(block);
    ASSERT_EQ(pins.GetInputs()->GetCount(), 2);
    EXPECT_STREQ(pins.GetInputs()->GetAt(0)->GetName(), "Input 1");
    EXPECT_STREQ(pins.GetInputs()->GetAt(1)->GetDescription(),
                 "This input represent the 1th operand involved in the operation.");
    EXPECT_TRUE(pins.GetInputs()->GetAt(0)->IsRequired());
    EXPECT_FALSE(pins.GetInputs()->GetAt(1)->IsRequiredForExecution());
    EXPECT_STREQ(pins.GetOutputs()->GetItem("output")->GetInheritedId(), "input_1");
    EXPECT_EQ(ValueText(BlockFixture::Parameter(block, "op_type")), "0");
}

TEST_F(ArithOpTest, TheNumberOfInputsAddsAndRemovesTheHighestInputs)
{
    IBlockOperations* block = fixture.Make("arith_op");
    auto& inputs = *BlockFixture::Pins(block).GetInputs();
    EXPECT_FALSE(fixture.SetParameter(block, "num_inputs", "1"));
    EXPECT_FALSE(fixture.SetParameter(block, "num_inputs", "257"));
    EXPECT_EQ(inputs.GetCount(), 2);

    fixture.ClearEvents();
    ASSERT_TRUE(fixture.SetParameter(block, "num_inputs", "4"));
    ASSERT_EQ(inputs.GetCount(), 4);
    EXPECT_STREQ(inputs.GetItem("input_4")->GetName(), "Input 4");
    EXPECT_TRUE(block->GetSchedulingInfo()->GetEventBasedActivationInfo()->IsInputActivation("input_4"));
    EXPECT_EQ(fixture.services.events.signatureChanges.size(), 1u);

    ASSERT_TRUE(fixture.SetParameter(block, "num_inputs", "3"));
    EXPECT_EQ(inputs.GetCount(), 3);
    EXPECT_TRUE(inputs.Contains("input_3"));
    EXPECT_FALSE(inputs.Contains("input_4"));
}

TEST_F(ArithOpTest, CheckRefusesMismatchedOrMissingOperands)
{
    {
        IBlockOperations* block = fixture.Make("arith_op");
        fixture.Feed(block, "input_1", "int");
        fixture.Feed(block, "input_2", "double");
        fixture.GiveOutput(block, "output", "int");
        fixture.ClearEvents();
        EXPECT_FALSE(fixture.Prepare(block));
        ASSERT_FALSE(fixture.Messages(MESSAGE_LEVEL_ERROR).empty());
        EXPECT_EQ(fixture.Messages(MESSAGE_LEVEL_ERROR).front(),
                  "Input types are different: input Input 1 is of type (kernel,int), whereas input Input 2 is of "
                  "type (kernel,double).\n");
    }
    {
        IBlockOperations* block = fixture.Make("arith_op");
        ASSERT_TRUE(fixture.SetParameter(block, "num_inputs", "3"));
        fixture.Feed(block, "input_1", "int");
        fixture.Feed(block, "input_2", "int");
        fixture.GiveOutput(block, "output", "int");
        fixture.ClearEvents();
        EXPECT_FALSE(fixture.Prepare(block));
        ASSERT_FALSE(fixture.Messages(MESSAGE_LEVEL_ERROR).empty());
        EXPECT_EQ(fixture.Messages(MESSAGE_LEVEL_ERROR).front(),
                  "failed to complete block initialization. Input (input_3,Input 3) has not been connected.\n");
    }
}

TEST_F(ArithOpTest, ADivisionByZeroIsReportedAndFailsExecute)
{
    IBlockOperations* block = fixture.Make("arith_op");
    ASSERT_TRUE(fixture.SetParameter(block, "op_type", "3"));
    fixture.Feed(block, "input_1", "double")->UnserializeFromText("1");
    fixture.Feed(block, "input_2", "double")->UnserializeFromText("0");
    fixture.GiveOutput(block, "output", "double");
    ASSERT_TRUE(fixture.Prepare(block));
    fixture.ClearEvents();
    EXPECT_FALSE(block->Execute());
    ASSERT_FALSE(fixture.Messages(MESSAGE_LEVEL_ERROR).empty());
    EXPECT_EQ(fixture.Messages(MESSAGE_LEVEL_ERROR).front(), "Division by zero.\n");
}

// Two int generators into arith_op: Sum, then Max with its index.
TEST_F(ArithOpTest, TwoGeneratorsGiveSumAndMaximum)
{
    IBlockOperations* first = fixture.Make("int_generator");
    IBlockOperations* second = fixture.Make("int_generator");
    ASSERT_TRUE(fixture.SetParameter(first, "value", "3"));
    ASSERT_TRUE(fixture.SetParameter(second, "value", "7"));
    IBlockOperations* block = fixture.Make("arith_op");
    BlockFixture::Link(first, "output", block, "input_1");
    BlockFixture::Link(second, "output", block, "input_2");
    fixture.GiveOutput(block, "output", "int");
    for (IBlockOperations* each : {first, second, block})
        ASSERT_TRUE(fixture.Prepare(each));
    ASSERT_TRUE(first->Execute());
    ASSERT_TRUE(second->Execute());
    ASSERT_TRUE(block->Execute());
    EXPECT_EQ(ValueText(BlockFixture::Output(block, "output")), "10");

    ASSERT_TRUE(fixture.SetParameter(block, "op_type", "4"));
    ASSERT_TRUE(block->Execute());
    EXPECT_EQ(ValueText(BlockFixture::Output(block, "output")), "7");
    EXPECT_EQ(ValueText(BlockFixture::Output(block, "chosen_input")), "1");
}

}  // namespace arith_op_test
}  // namespace Qev::testing
