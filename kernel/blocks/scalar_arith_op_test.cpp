#include "kernel/blocks/scalar_arith_op.h"

#include <gtest/gtest.h>

#include <string>

#include "kernel/blocks/testing/block_fixture.h"
#include "kernel/blocks/threshold_op.h"

namespace Qev::testing {
namespace scalar_arith_op_test {

class ScalarArithOpTest : public ::testing::Test {
protected:
    // A block of the class whose input holds `input`, prepared to run.
    IBlockOperations* Running(const char* classID, const char* inputClass, const std::string& input,
                              int operation, const std::string& scalar)
    {
        IBlockOperations* block = fixture.Make(classID);
        EXPECT_TRUE(fixture.SetParameter(block, "op_type", std::to_string(operation)));
        EXPECT_TRUE(fixture.SetParameter(block, "scalar_value", scalar));
        IDatatype* datatype = fixture.Feed(block, "input", inputClass);
        datatype->UnserializeFromText(input.c_str());
        EXPECT_TRUE(fixture.Prepare(block));
        return block;
    }
    BlockFixture fixture;
};

struct ScalarCase {
    int operation;
    const char* expected;
};
struct DoubleCase {
    int operation;
    double expected;
};

TEST_F(ScalarArithOpTest, DoubleOperationsOnSixWithFour)
{
    const DoubleCase cases[] = {
        {0, 10}, {1, 2}, {2, -2}, {3, 24}, {4, 1.5}, {5, 4.0 / 6.0}, {6, 6}, {7, 4}, {8, 4},
    };
    for (const DoubleCase& c : cases) {
        SCOPED_TRACE(c.operation);
        IBlockOperations* block = Running("scalar_arith_op_double", "double", "6", c.operation, "4");
        fixture.clock.now = 500 + c.operation;
        ASSERT_TRUE(block->Execute());
        IDatatype* output = BlockFixture::Output(block, "output");
        EXPECT_DOUBLE_EQ(dynamic_cast<IDouble*>(output)->GetValue(), c.expected);
        EXPECT_EQ(output->GetCreationTime(), 500 + c.operation);
    }
}

TEST_F(ScalarArithOpTest, IntOperationsOnSevenWithTwo)
{
    const ScalarCase cases[] = {
        {0, "9"}, {1, "5"}, {2, "-5"}, {3, "14"}, {4, "3"}, {5, "0"}, {6, "7"}, {7, "2"}, {8, "2"},
    };
    for (const ScalarCase& c : cases) {
        SCOPED_TRACE(c.operation);
        IBlockOperations* block = Running("scalar_arith_op_int", "int", "7", c.operation, "2");
        ASSERT_TRUE(block->Execute());
        EXPECT_EQ(ValueText(BlockFixture::Output(block, "output")), c.expected);
    }
}

TEST_F(ScalarArithOpTest, TheOutputIsTheInputObject)
{
    IBlockOperations* block = fixture.Make("scalar_arith_op_double");
    const IOutputPinSignature* output = BlockFixture::Pins(block).GetOutputs()->GetItem("output");
    EXPECT_STREQ(output->GetInPlaceId(), "input");
    const IInputPinSignature* input = BlockFixture::Pins(block).GetInputs()->GetItem("input");
    EXPECT_TRUE(input->IsRequired());
    EXPECT_TRUE(input->GetRequiredInterfaces()->Contains("kernel", "scalar_arith_op_double"));
    EXPECT_TRUE(block->GetSchedulingInfo()->GetEventBasedActivationInfo()->IsInputActivation("input"));
}

TEST_F(ScalarArithOpTest, AnOperationOutsideTheComboChangesNothingButTheTime)
{
    IBlockOperations* block = Running("scalar_arith_op_double", "double", "6", 0, "4");
    // The domain refuses 12 from the user; a stored value may still hold it.
    EXPECT_FALSE(fixture.SetParameter(block, "op_type", "12"));
    BlockFixture::Parameter(block, "op_type")->UnserializeFromText("12");
    fixture.clock.now = 77;
    ASSERT_TRUE(block->Execute());
    EXPECT_EQ(ValueText(BlockFixture::Output(block, "output")), "6");
    EXPECT_EQ(BlockFixture::Output(block, "output")->GetCreationTime(), 77);
}

TEST_F(ScalarArithOpTest, InitRefusesInputsWithoutTheOperator)
{
    for (const char* inputClass : {"bool", ""}) {
        SCOPED_TRACE(inputClass);
        IBlockOperations* block = fixture.Make("scalar_arith_op_double");
        if (*inputClass)
            fixture.Feed(block, "input", inputClass);
        fixture.ClearEvents();
        EXPECT_FALSE(fixture.Init(block));
        ASSERT_FALSE(fixture.Messages(MESSAGE_LEVEL_ERROR).empty());
        EXPECT_EQ(fixture.Messages(MESSAGE_LEVEL_ERROR).front(), "Invalid type cast.\n");
    }
}

TEST_F(ScalarArithOpTest, ChangingTheOperationFiresOneBitmapChange)
{
    IBlockOperations* block = fixture.Make("scalar_arith_op_int");
    fixture.ClearEvents();
    ASSERT_TRUE(fixture.SetParameter(block, "op_type", "3"));
    EXPECT_EQ(fixture.services.events.bitmapChanges.size(), 1u);
    ASSERT_TRUE(fixture.SetParameter(block, "scalar_value", "3"));
    EXPECT_EQ(fixture.services.events.bitmapChanges.size(), 1u);
}

TEST_F(ScalarArithOpTest, ADivisionByZeroLeavesExecuteAsAnError)
{
    IBlockOperations* block = Running("scalar_arith_op_int", "int", "7", 4, "0");
    fixture.ClearEvents();
    EXPECT_FALSE(block->Execute());
    EXPECT_FALSE(fixture.Messages(MESSAGE_LEVEL_CRITICAL_ERROR).empty());
}

// A double generator of 2.5 into a scalar multiplication by 4.
TEST_F(ScalarArithOpTest, GeneratorTimesFourFollowsTheGeneratorValue)
{
    IBlockOperations* generator = fixture.Make("double_generator");
    ASSERT_TRUE(fixture.SetParameter(generator, "value", "2.5"));
    IBlockOperations* multiply = fixture.Make("scalar_arith_op_double");
    ASSERT_TRUE(fixture.SetParameter(multiply, "op_type", "3"));
    ASSERT_TRUE(fixture.SetParameter(multiply, "scalar_value", "4"));
    BlockFixture::Link(generator, "output", multiply, "input");
    ASSERT_TRUE(fixture.Prepare(generator));
    ASSERT_TRUE(fixture.Prepare(multiply));

    ASSERT_TRUE(generator->Execute());
    ASSERT_TRUE(multiply->Execute());
    EXPECT_EQ(ValueText(BlockFixture::Output(multiply, "output")), "10");

    const int requests = fixture.engine.requests;
    ASSERT_TRUE(fixture.SetParameter(generator, "value", "3"));
    EXPECT_EQ(fixture.engine.requests, requests + 1);
    ASSERT_TRUE(generator->Execute());
    ASSERT_TRUE(multiply->Execute());
    EXPECT_EQ(ValueText(BlockFixture::Output(multiply, "output")), "12");
}

struct ThresholdCase {
    const char* classID;
    int operation;
    const char* input;
    double expected;
};

// Defaults: double 0.5 / 0.0 / 0.5 / 1.0, int 127 / 0 / 127 / 255.
TEST_F(ScalarArithOpTest, ThresholdsWithTheDefaults)
{
    const ThresholdCase cases[] = {
        {"threshold_op_double", 0, "0.2", 0.0}, {"threshold_op_double", 0, "0.7", 0.7},
        {"threshold_op_double", 1, "0.7", 1.0}, {"threshold_op_double", 1, "0.2", 0.2},
        {"threshold_op_double", 2, "0.2", 0.0}, {"threshold_op_double", 2, "0.9", 1.0},
        {"threshold_op_double", 3, "0.6", 1.0}, {"threshold_op_int", 2, "100", 0},
        {"threshold_op_int", 2, "200", 255},    {"threshold_op_int", 0, "200", 200},
    };
    for (const ThresholdCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.classID << " " << c.operation << " " << c.input);
        IBlockOperations* block = fixture.Make(c.classID);
        ASSERT_TRUE(fixture.SetParameter(block, "op_type", std::to_string(c.operation)));
        IDatatype* input = fixture.Feed(block, "input", std::string(c.classID).ends_with("int") ? "int" : "double");
        input->UnserializeFromText(c.input);
        ASSERT_TRUE(fixture.Prepare(block));
        fixture.clock.now = 9;
        ASSERT_TRUE(block->Execute());
        EXPECT_DOUBLE_EQ(std::stod(ValueText(BlockFixture::Output(block, "output"))), c.expected);
        EXPECT_EQ(input->GetCreationTime(), 9);
    }
}

}  // namespace scalar_arith_op_test
}  // namespace Qev::testing
