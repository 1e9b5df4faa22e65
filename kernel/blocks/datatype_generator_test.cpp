#include "kernel/blocks/datatype_generator.h"

#include <gtest/gtest.h>

#include "kernel/blocks/testing/block_fixture.h"

namespace Qev::testing {
namespace datatype_generator_test {

class GeneratorTest : public ::testing::Test {
protected:
    BlockFixture fixture;
};

struct GeneratorCase {
    const char* classID;
    const char* typeID;
    const char* valueName;
    const char* outputName;
};

// The matrix generators need init infos from the kernel services, which the
// patch-model fakes do not make; they are covered by the engine tests.
TEST_F(GeneratorTest, EveryScalarClassDeclaresValueContinuousAndOutput)
{
    const GeneratorCase cases[] = {
        {"int_generator", "int", "Value", "Value"},
        {"double_generator", "double", "Value", "Value"},
        {"int_const_generator", "int", "Input Value", "Output Value"},
        {"double_const_generator", "double", "Input Value", "Output Value"},
        {"bool_generator", "bool", "Value", "Value"},
        {"time_generator", "time", "Value", "Value"},
    };
    for (const GeneratorCase& c : cases) {
        SCOPED_TRACE(c.classID);
        IBlockOperations* block = fixture.Make(c.classID);
        IBlockSignatureOperations& signature = BlockFixture::Pins(block);
        ASSERT_EQ(signature.GetParameters()->GetCount(), 2);
        IParameterPinSignature* value = signature.GetParameters()->GetItem("value");
        EXPECT_STREQ(value->GetDatatypeClass()->GetID(), c.typeID);
        EXPECT_STREQ(value->GetName(), c.valueName);
        EXPECT_TRUE(value->IsDesignTime());
        EXPECT_TRUE(value->IsRunTime());
        EXPECT_TRUE(value->IsDesignTimeInitInfo());
        EXPECT_FALSE(value->IsRunTimeInitInfo());
        IParameterPinSignature* continuous = signature.GetParameters()->GetItem("continuous_output");
        EXPECT_STREQ(continuous->GetName(), "Continuous output");
        EXPECT_EQ(ValueText(continuous->GetDatatype()), "0");
        IOutputPinSignature* output = signature.GetOutputs()->GetItem("output");
        EXPECT_STREQ(output->GetDatatypeClass()->GetID(), c.typeID);
        EXPECT_STREQ(output->GetName(), c.outputName);
        EXPECT_EQ(signature.GetInputs()->GetCount(), 0);
        EXPECT_TRUE(block->GetSchedulingInfo()->IsOnRequestActivation());
        EXPECT_TRUE(BlockFixture::HasKernelEvent(block, "patch-start"));
        EXPECT_FALSE(BlockFixture::HasKernelEvent(block, "clock-tick"));
    }
}

TEST_F(GeneratorTest, ContinuousOutputSwitchesBetweenTicksAndPatchStart)
{
    IBlockOperations* block = fixture.Make("int_generator");
    ASSERT_TRUE(fixture.SetParameter(block, "continuous_output", "1"));
    EXPECT_TRUE(BlockFixture::HasKernelEvent(block, "clock-tick"));
    EXPECT_FALSE(BlockFixture::HasKernelEvent(block, "patch-start"));

    ASSERT_TRUE(fixture.Prepare(block));
    ASSERT_TRUE(fixture.SetParameter(block, "continuous_output", "0"));
    EXPECT_FALSE(BlockFixture::HasKernelEvent(block, "clock-tick"));
    EXPECT_TRUE(BlockFixture::HasKernelEvent(block, "patch-start"));
    EXPECT_TRUE(block->GetSchedulingInfo()->IsOnRequestActivation());
}

TEST_F(GeneratorTest, EachActivationEmitsTheValueStampedWithTheClockTime)
{
    IBlockOperations* block = fixture.Make("double_generator");
    ASSERT_TRUE(fixture.SetParameter(block, "value", "2.5"));
    BlockFixture::Parameter(block, "value")->SetCreationTime(7);
    ASSERT_TRUE(fixture.Prepare(block));

    fixture.clock.now = 1000;
    ASSERT_TRUE(block->Execute());
    IDatatype* output = BlockFixture::Output(block, "output");
    EXPECT_EQ(ValueText(output), "2.5");
    EXPECT_EQ(output->GetCreationTime(), 1000);

    fixture.clock.now = 2000;
    ASSERT_TRUE(block->Execute());
    EXPECT_EQ(output->GetCreationTime(), 2000);
}

TEST_F(GeneratorTest, AValueChangeAsksForAnActivationOnlyWhileRunning)
{
    IBlockOperations* block = fixture.Make("int_generator");
    ASSERT_TRUE(fixture.SetParameter(block, "value", "4"));
    EXPECT_EQ(fixture.engine.requests, 0);

    ASSERT_TRUE(fixture.Prepare(block));
    ASSERT_TRUE(fixture.SetParameter(block, "value", "9"));
    EXPECT_EQ(fixture.engine.requests, 1);
    ASSERT_TRUE(block->Execute());
    EXPECT_EQ(ValueText(BlockFixture::Output(block, "output")), "9");

    ASSERT_TRUE(fixture.SetParameter(block, "continuous_output", "1"));
    EXPECT_EQ(fixture.engine.requests, 1);
}

TEST_F(GeneratorTest, InitFailsWhenTheOutputIsOfAnotherKind)
{
    IBlockOperations* block = fixture.Make("int_generator");
    fixture.GiveOutput(block, "output", "double");
    EXPECT_FALSE(fixture.Prepare(block));
    const auto errors = fixture.Messages(MESSAGE_LEVEL_ERROR);
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors.front(), "Invalid type cast.\n");
}

}  // namespace datatype_generator_test
}  // namespace Qev::testing
