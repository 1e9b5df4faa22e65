#include "kernel/blocks/logical_op.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/blocks/monadic_op.h"
#include "kernel/blocks/scalar_logical_op.h"
#include "kernel/blocks/testing/block_fixture.h"
#include "kernel/blocks/testing/throwing_int.h"
#include "qev/IMatrix.h"

namespace Qev::testing {
namespace logical_op_test {

class LogicTest : public ::testing::Test {
protected:
    IBlockOperations* Fold(const std::vector<std::string>& values, int operation, const char* classID)
    {
        IBlockOperations* block = fixture.Make("logical_op");
        EXPECT_TRUE(fixture.SetParameter(block, "num_inputs", std::to_string(values.size())));
        EXPECT_TRUE(fixture.SetParameter(block, "op_type", std::to_string(operation)));
        for (std::size_t k = 0; k < values.size(); ++k)
            fixture.Feed(block, ("input_" + std::to_string(k + 1)).c_str(), classID)
                ->UnserializeFromText(values[k].c_str());
        fixture.GiveOutput(block, "output", classID);
        EXPECT_TRUE(fixture.Prepare(block));
        return block;
    }
    // A block with one input of the class holding the text, prepared to run.
    IBlockOperations* OnInput(const char* blockClass, const char* inputClass, const std::string& input)
    {
        IBlockOperations* block = fixture.Make(blockClass);
        fixture.Feed(block, "input", inputClass)->UnserializeFromText(input.c_str());
        EXPECT_TRUE(fixture.Prepare(block));
        return block;
    }
    BlockFixture fixture;
};

struct FoldCase {
    std::vector<std::string> inputs;
    int operation;
    const char* classID;
    const char* result;
};

TEST_F(LogicTest, FoldsLeftToRight)
{
    const FoldCase cases[] = {
        {{"1", "1"}, 0, "bool", "1"},       {{"1", "0"}, 0, "bool", "0"},      {{"0", "0"}, 1, "bool", "0"},
        {{"0", "1"}, 1, "bool", "1"},       {{"1", "1", "0"}, 2, "bool", "0"}, {{"1", "1", "1"}, 3, "bool", "1"},
        {{"0", "0"}, 4, "bool", "1"},       {{"1", "1"}, 5, "bool", "1"},      {{"1", "0"}, 5, "bool", "0"},
        {{"12", "10"}, 0, "int", "8"},      {{"12", "10"}, 1, "int", "14"},    {{"12", "10"}, 2, "int", "6"},
    };
    for (const FoldCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.classID << " op " << c.operation << " n " << c.inputs.size());
        IBlockOperations* block = Fold(c.inputs, c.operation, c.classID);
        fixture.clock.now = 8;
        ASSERT_TRUE(block->Execute());
        EXPECT_EQ(ValueText(BlockFixture::Output(block, "output")), c.result);
        EXPECT_EQ(BlockFixture::Output(block, "output")->GetCreationTime(), 8);
    }
}

TEST_F(LogicTest, ChangingTheOperationWhileRunningAsksForAnActivation)
{
    IBlockOperations* stopped = fixture.Make("logical_op");
    ASSERT_TRUE(fixture.SetParameter(stopped, "op_type", "1"));
    EXPECT_EQ(fixture.engine.requests, 0);

    IBlockOperations* block = Fold({"1", "0"}, 0, "bool");
    ASSERT_TRUE(fixture.SetParameter(block, "op_type", "1"));
    EXPECT_EQ(fixture.engine.requests, 1);
    ASSERT_TRUE(block->Execute());
    EXPECT_EQ(ValueText(BlockFixture::Output(block, "output")), "1");
}

TEST_F(LogicTest, InputOneIsReadWriteAndAnUnlinkedInputFailsCheck)
{
    IBlockOperations* block = fixture.Make("logical_op");
    EXPECT_TRUE(BlockFixture::Pins(block).GetInputs()->GetItem("input_1")->IsReadWrite());
    EXPECT_FALSE(BlockFixture::Pins(block).GetInputs()->GetItem("input_2")->IsReadWrite());
    fixture.Feed(block, "input_1", "bool");
    fixture.GiveOutput(block, "output", "bool");
    fixture.ClearEvents();
    EXPECT_FALSE(fixture.Prepare(block));
    EXPECT_EQ(fixture.Messages(MESSAGE_LEVEL_ERROR).front(),
              "failed to complete block initialization. Input (input_2,Input 2) has not been connected.\n");
}

struct MonadicCase {
    const char* blockClass;
    int operation;  // -1: the default
    const char* inputClass;
    const char* input;
    double result;
};

TEST_F(LogicTest, MonadicOperationsWorkInPlace)
{
    const MonadicCase cases[] = {
        {"monadic_arith_op", -1, "double", "-2.5", 2.5}, {"monadic_arith_op", 0, "double", "3", 9},
        {"monadic_arith_op", 1, "double", "9", 3},       {"monadic_arith_op", 2, "int", "-4", 4},
        {"monadic_logic_op", -1, "bool", "1", 0},        {"monadic_logic_op", -1, "bool", "0", 1},
    };
    for (const MonadicCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.blockClass << " " << c.operation << " " << c.input);
        IBlockOperations* block = fixture.Make(c.blockClass);
        if (c.operation >= 0) {
            ASSERT_TRUE(fixture.SetParameter(block, "op_type", std::to_string(c.operation)));
        }
        IDatatype* input = fixture.Feed(block, "input", c.inputClass);
        input->UnserializeFromText(c.input);
        ASSERT_TRUE(fixture.Prepare(block));
        fixture.clock.now = 3;
        ASSERT_TRUE(block->Execute());
        EXPECT_EQ(BlockFixture::Output(block, "output"), input);
        EXPECT_DOUBLE_EQ(std::stod(ValueText(input)), c.result);
        EXPECT_EQ(input->GetCreationTime(), 3);
    }
}

TEST_F(LogicTest, MonadicArithmeticRefusesOperationThreeAndStringLikeInputs)
{
    IBlockOperations* block = fixture.Make("monadic_arith_op");
    EXPECT_EQ(ValueText(BlockFixture::Parameter(block, "op_type")), "2");
    EXPECT_FALSE(fixture.SetParameter(block, "op_type", "3"));
    fixture.Feed(block, "input", "trigger");
    fixture.ClearEvents();
    EXPECT_FALSE(fixture.Init(block));
    EXPECT_EQ(fixture.Messages(MESSAGE_LEVEL_ERROR).front(), "Invalid type cast.\n");
}

// An operation that throws fails the execution with its text; the output (the
// input's object) keeps its value and time. Done ends the output's run.
TEST_F(LogicTest, MonadicBlocksFailWhenTheOperationThrowsAndEndTheirOutput)
{
    fixture.services.RegisterDatatype<CThrowingIntImpl>("kernel", kThrowingIntClassID);
    for (const char* classID : {"monadic_arith_op", "monadic_logic_op"}) {
        SCOPED_TRACE(classID);
        IBlockOperations* block = fixture.Make(classID);
        auto* input = dynamic_cast<CThrowingIntImpl*>(fixture.Feed(block, "input", kThrowingIntClassID));
        input->SetValue(4);
        input->SetCreationTime(1);
        ASSERT_TRUE(fixture.Prepare(block));
        fixture.clock.now = 50;
        fixture.ClearEvents();
        EXPECT_FALSE(block->Execute());
        ASSERT_FALSE(fixture.Messages(MESSAGE_LEVEL_ERROR).empty());
        EXPECT_EQ(fixture.Messages(MESSAGE_LEVEL_ERROR).front(), kOperationFailed);
        EXPECT_EQ(input->GetCreationTime(), 1);
        EXPECT_EQ(input->GetValue(), 4);
        block->Stop();
        block->Done();
        EXPECT_EQ(input->doneCalls, 1);
    }
}

struct ScalarLogicCase {
    int operation;
    const char* scalar;
    std::vector<int> result;  // truth of each element of the matrix 0 1 / 1 0
};

// The bool scalar is combined with every element of an int matrix; a
// stored operation outside the combo leaves the matrix as it is.
TEST_F(LogicTest, ScalarLogicalOperationOnAnIntMatrix)
{
    const ScalarLogicCase cases[] = {
        {0, "1", {0, 1, 1, 0}}, {0, "0", {0, 0, 0, 0}}, {1, "0", {0, 1, 1, 0}}, {1, "1", {1, 1, 1, 1}},
        {2, "1", {1, 0, 0, 1}}, {3, "1", {1, 0, 0, 1}}, {4, "0", {1, 0, 0, 1}}, {5, "0", {1, 0, 0, 1}},
        {9, "1", {0, 1, 1, 0}},
    };
    for (const ScalarLogicCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "op " << c.operation << " scalar " << c.scalar);
        IBlockOperations* block = fixture.Make("scalar_logical_op");
        if (c.operation < 6) {
            ASSERT_TRUE(fixture.SetParameter(block, "op_type", std::to_string(c.operation)));
        } else {
            EXPECT_FALSE(fixture.SetParameter(block, "op_type", std::to_string(c.operation)));
            BlockFixture::Parameter(block, "op_type")->UnserializeFromText(std::to_string(c.operation).c_str());
        }
        ASSERT_TRUE(fixture.SetParameter(block, "scalar_value", c.scalar));
        IDatatype* matrix = fixture.FeedIntMatrix(block, "input", 2, 2, {0, 1, 1, 0});
        ASSERT_TRUE(fixture.Prepare(block));
        fixture.clock.now = 64;
        ASSERT_TRUE(block->Execute());
        const int* values = dynamic_cast<IMatrix<int>*>(matrix)->GetData();
        std::vector<int> truth(values, values + 4);
        if (c.operation < 6)
            for (int& value : truth)
                value = value != 0;
        EXPECT_EQ(truth, c.result);
        EXPECT_EQ(BlockFixture::Output(block, "output"), matrix);
        EXPECT_EQ(matrix->GetCreationTime(), 64);
    }
}

TEST_F(LogicTest, ScalarLogicalOperationRefusesScalarInputs)
{
    for (const char* inputClass : {"bool", "int"}) {
        SCOPED_TRACE(inputClass);
        IBlockOperations* block = fixture.Make("scalar_logical_op");
        fixture.Feed(block, "input", inputClass);
        fixture.ClearEvents();
        EXPECT_FALSE(fixture.Init(block));
        EXPECT_EQ(fixture.Messages(MESSAGE_LEVEL_ERROR).front(), "Invalid type cast.\n");
    }
}

}  // namespace logical_op_test
}  // namespace Qev::testing
