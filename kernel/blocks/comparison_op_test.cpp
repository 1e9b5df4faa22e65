#include "kernel/blocks/comparison_op.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/blocks/compare_with_value.h"
#include "kernel/blocks/testing/block_fixture.h"
#include "kernel/blocks/testing/throwing_int.h"

namespace Qev::testing {
namespace comparison_op_test {

class ComparisonTest : public ::testing::Test {
protected:
    // A comparison_op over inputs of the class holding the texts, prepared to run.
    IBlockOperations* Chain(const std::vector<std::string>& values, int operation, const char* classID = "int")
    {
        IBlockOperations* block = fixture.Make("comparison_op");
        EXPECT_TRUE(fixture.SetParameter(block, "num_inputs", std::to_string(values.size())));
        EXPECT_TRUE(fixture.SetParameter(block, "op_type", std::to_string(operation)));
        for (std::size_t k = 0; k < values.size(); ++k)
            fixture.Feed(block, ("input_" + std::to_string(k + 1)).c_str(), classID)
                ->UnserializeFromText(values[k].c_str());
        EXPECT_TRUE(fixture.Prepare(block));
        return block;
    }
    // A compare-with-value block on an input of the class holding `input`.
    IBlockOperations* WithValue(const char* classID, const char* valueID, const char* inputClass,
                                const std::string& input, int operation, const std::string& value)
    {
        IBlockOperations* block = fixture.Make(classID);
        EXPECT_TRUE(fixture.SetParameter(block, "op_type", std::to_string(operation)));
        EXPECT_TRUE(fixture.SetParameter(block, valueID, value));
        fixture.Feed(block, "input", inputClass)->UnserializeFromText(input.c_str());
        EXPECT_TRUE(fixture.Prepare(block));
        return block;
    }
    BlockFixture fixture;
};

struct ChainCase {
    std::vector<std::string> inputs;
    int operation;
    const char* result;
};

TEST_F(ComparisonTest, AdjacentPairsMustAllHold)
{
    const ChainCase cases[] = {
        {{"3", "5"}, 0, "1"},      {{"5", "3"}, 0, "0"},      {{"5", "5"}, 0, "0"},
        {{"1", "2", "2"}, 0, "0"}, {{"1", "2", "2"}, 1, "1"}, {{"1", "2", "1"}, 3, "1"},
        {{"4", "4", "4"}, 2, "1"}, {{"4", "4", "5"}, 2, "0"}, {{"9", "5", "1"}, 4, "1"},
        {{"9", "9", "1"}, 5, "1"}, {{"9", "9", "1"}, 4, "0"},
    };
    for (const ChainCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "operation " << c.operation << " first " << c.inputs.front());
        IBlockOperations* block = Chain(c.inputs, c.operation);
        fixture.clock.now = 31;
        ASSERT_TRUE(block->Execute());
        EXPECT_EQ(ValueText(BlockFixture::Output(block, "output")), c.result);
        EXPECT_EQ(BlockFixture::Output(block, "output")->GetCreationTime(), 31);
    }
}

TEST_F(ComparisonTest, TheOutputTakesTheOtherTimesOfTheFirstInput)
{
    IBlockOperations* block = Chain({"3", "5"}, 0);
    BlockFixture::Input(block, "input_1")->SetCreationTime(5);
    BlockFixture::Input(block, "input_1")->SetPresentationTime(6);
    fixture.clock.now = 90;
    ASSERT_TRUE(block->Execute());
    EXPECT_EQ(BlockFixture::Output(block, "output")->GetPresentationTime(), 6);
    EXPECT_EQ(BlockFixture::Output(block, "output")->GetCreationTime(), 90);
}

TEST_F(ComparisonTest, InitRefusesMixedClassesAndTheDomainRefusesSix)
{
    IBlockOperations* block = fixture.Make("comparison_op");
    EXPECT_FALSE(fixture.SetParameter(block, "op_type", "6"));
    fixture.Feed(block, "input_1", "int");
    fixture.Feed(block, "input_2", "double");
    fixture.ClearEvents();
    EXPECT_FALSE(fixture.Prepare(block));
    ASSERT_FALSE(fixture.Messages(MESSAGE_LEVEL_ERROR).empty());
    EXPECT_EQ(fixture.Messages(MESSAGE_LEVEL_ERROR).front(),
              "Input types are different: input Input 1 is of type (kernel,int), whereas input Input 2 is of type "
              "(kernel,double).\n");
}

TEST_F(ComparisonTest, AStoredOperationOutsideTheComboFailsWithoutStamping)
{
    IBlockOperations* block = Chain({"3", "5"}, 0);
    BlockFixture::Parameter(block, "op_type")->UnserializeFromText("7");
    IDatatype* output = BlockFixture::Output(block, "output");
    output->SetCreationTime(1);
    fixture.clock.now = 50;
    fixture.ClearEvents();
    EXPECT_FALSE(block->Execute());
    EXPECT_EQ(fixture.Messages(MESSAGE_LEVEL_ERROR).front(), "ILogicException");
    EXPECT_EQ(output->GetCreationTime(), 1);
}

TEST_F(ComparisonTest, EveryParameterChangeFiresOneBitmapChange)
{
    IBlockOperations* block = fixture.Make("comparison_op");
    for (const char* id : {"op_type", "num_inputs"}) {
        fixture.ClearEvents();
        ASSERT_TRUE(fixture.SetParameter(block, id, "3"));
        EXPECT_EQ(fixture.services.events.bitmapChanges.size(), 1u) << id;
    }
}

struct ValueCase {
    const char* classID;
    const char* valueID;
    const char* inputClass;
    const char* input;
    int operation;
    const char* value;
    const char* result;
};

TEST_F(ComparisonTest, CompareWithValue)
{
    const ValueCase cases[] = {
        {"comparison_op_double", "value", "double", "0", 0, "0", "0"},
        {"comparison_op_double", "value", "double", "-0.5", 0, "0", "1"},
        {"comparison_op_double", "value", "double", "2.5", 5, "2.5", "1"},
        {"comparison_op_double", "value", "double", "2.5", 4, "2.5", "0"},
        {"comparison_op_int", "scalar_value", "int", "2", 2, "2", "1"},
        {"comparison_op_int", "scalar_value", "int", "3", 2, "2", "0"},
        {"comparison_op_int", "scalar_value", "int", "3", 3, "2", "1"},
        {"comparison_op_int", "scalar_value", "int", "2", 1, "2", "1"},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.classID << " " << c.input << " op " << c.operation);
        IBlockOperations* block = WithValue(c.classID, c.valueID, c.inputClass, c.input, c.operation, c.value);
        fixture.clock.now = 12;
        ASSERT_TRUE(block->Execute());
        EXPECT_EQ(ValueText(BlockFixture::Output(block, "output")), c.result);
        EXPECT_EQ(BlockFixture::Output(block, "output")->GetCreationTime(), 12);
    }
}

TEST_F(ComparisonTest, CompareWithValueOutsideTheComboGivesFalse)
{
    IBlockOperations* block = WithValue("comparison_op_int", "scalar_value", "int", "1", 0, "5");
    EXPECT_FALSE(fixture.SetParameter(block, "op_type", "6"));
    fixture.ClearEvents();
    BlockFixture::Parameter(block, "op_type")->UnserializeFromText("6");
    ASSERT_TRUE(block->Execute());
    EXPECT_EQ(ValueText(BlockFixture::Output(block, "output")), "0");
}

// A comparison that throws fails the execution with its text and leaves the
// output as it was, time included.
TEST_F(ComparisonTest, CompareWithValueFailsWhenTheComparisonThrows)
{
    fixture.services.RegisterDatatype<CThrowingIntImpl>("kernel", kThrowingIntClassID);
    IBlockOperations* block = WithValue("comparison_op_int", "scalar_value", kThrowingIntClassID, "3", 0, "2");
    IDatatype* output = BlockFixture::Output(block, "output");
    output->SetCreationTime(1);
    fixture.clock.now = 50;
    fixture.ClearEvents();
    EXPECT_FALSE(block->Execute());
    ASSERT_FALSE(fixture.Messages(MESSAGE_LEVEL_ERROR).empty());
    EXPECT_EQ(fixture.Messages(MESSAGE_LEVEL_ERROR).front(), kOperationFailed);
    EXPECT_EQ(output->GetCreationTime(), 1);
    EXPECT_EQ(ValueText(output), "0");
}

TEST_F(ComparisonTest, CompareWithValueRefusesInputsWithoutTheInterface)
{
    IBlockOperations* block = fixture.Make("comparison_op_double");
    fixture.Feed(block, "input", "bool");
    fixture.ClearEvents();
    EXPECT_FALSE(fixture.Init(block));
    EXPECT_EQ(fixture.Messages(MESSAGE_LEVEL_ERROR).front(), "Invalid type cast.\n");
}

TEST_F(ComparisonTest, CompareWithValueBitmapFollowsTheOperationOnly)
{
    IBlockOperations* block = fixture.Make("comparison_op_double");
    fixture.ClearEvents();
    ASSERT_TRUE(fixture.SetParameter(block, "op_type", "2"));
    ASSERT_TRUE(fixture.SetParameter(block, "value", "4"));
    EXPECT_EQ(fixture.services.events.bitmapChanges.size(), 1u);
}

}  // namespace comparison_op_test
}  // namespace Qev::testing
