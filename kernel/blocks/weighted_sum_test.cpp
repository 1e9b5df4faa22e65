#include "kernel/blocks/weighted_sum.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/blocks/testing/block_fixture.h"
#include "kernel/objects/init_info_impl.h"

namespace Qev::testing {
namespace weighted_sum_test {

using Values = std::vector<std::string>;

class WeightedSumTest : public ::testing::Test {
protected:
    // Gives "paramWeights" the row of weights, the way the user sets it.
    bool SetWeights(IBlockOperations* block, const std::vector<double>& weights, int rows = 1)
    {
        OBJECT_CREATIONCTX context;
        context.instanceID = fixture.services.NewInstanceID();
        context.kernelServices = &fixture.services;
        counted<IDatatypeInitInfo> shape(new CDoubleMatrixInitInfoImpl(&context));
        dynamic_cast<IMatrixInitInfo*>(shape.get())->rows = rows;
        dynamic_cast<IMatrixInitInfo*>(shape.get())->columns = static_cast<std::int32_t>(weights.size()) / rows;
        counted<IDatatype> value(fixture.services.CreateDatatype("kernel", "double-matrix"));
        value->Init(shape.get());
        dynamic_cast<IMatrix<double>*>(value.get())->SetData(weights.data());
        return block->SetParameterValue(BlockFixture::Pins(block).GetParameters()->GetItem("paramWeights"),
                                        value.get());
    }
    IBlockOperations* Running(const std::vector<double>& weights, int mode)
    {
        IBlockOperations* block = fixture.Make("weighted_sum");
        EXPECT_TRUE(SetWeights(block, weights));
        EXPECT_TRUE(fixture.SetParameter(block, "paramMode", std::to_string(mode)));
        input = fixture.Feed(block, "input", "double");
        EXPECT_TRUE(fixture.Prepare(block));
        return block;
    }
    Values Run(IBlockOperations* block, const std::vector<const char*>& inputs)
    {
        Values outputs;
        for (const char* value : inputs) {
            input->UnserializeFromText(value);
            fixture.clock.now += 10;
            EXPECT_TRUE(block->Execute());
            IDatatype* output = BlockFixture::Output(block, "output");
            EXPECT_EQ(output->GetCreationTime(), fixture.clock.now);
            outputs.push_back(ValueText(output));
        }
        return outputs;
    }
    BlockFixture fixture;
    IDatatype* input = nullptr;
};

TEST_F(WeightedSumTest, TheFourModes)
{
    struct Case {
        std::vector<double> weights;
        int mode;
        std::vector<const char*> inputs;
        Values outputs;
    };
    const Case cases[] = {
        {{1, 1, 1}, 0, {"1", "2", "3", "4"}, {"1", "3", "6", "9"}},
        {{0.5, 0.5}, 1, {"1", "4", "9"}, {"0", "1.5", "4"}},
        {{1}, 2, {"4", "1", "3"}, {"0", "3", "2"}},
        {{1}, 3, {"1", "3"}, {"0", "2"}},
        {{1, 0, 2}, 0, {"1", "2", "3", "4"}, {"1", "1", "7", "10"}},  // a zero weight is skipped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "mode " << c.mode);
        EXPECT_EQ(Run(Running(c.weights, c.mode), c.inputs), c.outputs);
    }
}

TEST_F(WeightedSumTest, AFreshBlockOutputsZero)
{
    IBlockOperations* block = fixture.Make("weighted_sum");
    input = fixture.Feed(block, "input", "double");
    ASSERT_TRUE(fixture.Prepare(block));
    EXPECT_EQ(Run(block, {"3", "5"}), (Values{"0", "0"}));
}

TEST_F(WeightedSumTest, ClearTakesEffectOnlyWhileRunning)
{
    IBlockOperations* block = fixture.Make("weighted_sum");
    ASSERT_TRUE(SetWeights(block, {1, 1}));
    ASSERT_TRUE(fixture.SetParameter(block, "clear", ""));
    input = fixture.Feed(block, "input", "double");
    ASSERT_TRUE(fixture.Prepare(block));
    EXPECT_EQ(Run(block, {"1", "2"}), (Values{"1", "3"}));
    ASSERT_TRUE(fixture.SetParameter(block, "clear", ""));
    EXPECT_EQ(Run(block, {"5", "1", "2"}), (Values{"0", "1", "3"}));
}

TEST_F(WeightedSumTest, AMatrixOfTwoRowsFailsTheInit)
{
    IBlockOperations* block = fixture.Make("weighted_sum");
    ASSERT_TRUE(SetWeights(block, {1, 1, 1, 1}, 2));
    fixture.Feed(block, "input", "double");
    fixture.ClearEvents();
    EXPECT_FALSE(fixture.Init(block));
    EXPECT_EQ(fixture.Messages(MESSAGE_LEVEL_ERROR).front(),
              "\r\nThe weight matrix must have a single row (row vector).");
}

// Weights and mode may change while running: the window never grows past the
// ring made at Init, and weights the matrix no longer has count as 0.
TEST_F(WeightedSumTest, RunTimeChangesStayWithinTheRingAndTheWeights)
{
    IBlockOperations* block = Running({1, 1}, 0);
    EXPECT_EQ(Run(block, {"1", "2", "3"}), (Values{"1", "3", "5"}));
    ASSERT_TRUE(SetWeights(block, {1, 1, 1, 1, 1}));
    EXPECT_EQ(Run(block, {"4"}), (Values{"7"}));  // still two values, as sized at Init
    ASSERT_TRUE(SetWeights(block, {1}));
    EXPECT_EQ(Run(block, {"5"}), (Values{"5"}));
    ASSERT_TRUE(fixture.SetParameter(block, "paramMode", "1"));
    ASSERT_TRUE(SetWeights(block, {2, 2, 2, 2}));
    EXPECT_EQ(Run(block, {"8", "9"}), (Values{"6", "8"}));
    fixture.ClearEvents();
    ASSERT_TRUE(fixture.SetParameter(block, "paramMode", "2"));
    EXPECT_TRUE(fixture.services.events.bitmapChanges.empty());  // the icon follows at Done
    block->Stop();
    block->Done();
    EXPECT_EQ(fixture.services.events.bitmapChanges.size(), 1u);
}

// A stored mode that no domain brought into 0-3 sums no term: the output
// stays 0, whichever side of the range the mode is on.
TEST_F(WeightedSumTest, AModeOutsideTheFourSumsNothing)
{
    for (const int mode : {-1, 4, 1000}) {
        SCOPED_TRACE(::testing::Message() << "mode " << mode);
        IBlockOperations* block = Running({1, 1}, 0);
        dynamic_cast<IInt*>(BlockFixture::Parameter(block, "paramMode"))->SetValue(mode);
        EXPECT_EQ(Run(block, {"1", "4", "9"}), (Values{"0", "0", "0"}));
    }
}

}  // namespace weighted_sum_test
}  // namespace Qev::testing
