#include "kernel/blocks/vector_block.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/blocks/testing/block_fixture.h"

namespace Qev::testing {
namespace vector_block_test {

TEST(VectorPositions, WrapBoundAndIgnore)
{
    struct Case {
        std::int32_t position, count, mode, expected;
    };
    const Case cases[] = {
        {-1, 4, 0, 3}, {-1, 4, 2, 0}, {-1, 5, 0, 0}, {6, 4, 0, 2}, {6, 4, 2, 3},
        {6, 4, 1, -1}, {7, 5, 0, 2}, {2, 4, 1, 2},   {0, 0, 0, -1}, {6, 4, 9, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NormalisedVectorPosition(true, c.position, c.count, c.mode), c.expected)
            << c.position << " of " << c.count << " in mode " << c.mode;
    EXPECT_EQ(NormalisedVectorPosition(false, 1, 4, 0), kVectorInvalidPosition);
}

class VectorTest : public ::testing::Test {
protected:
    IBlockOperations* Running(const std::vector<std::pair<const char*, const char*>>& parameters)
    {
        IBlockOperations* block = fixture.Make("vector");
        for (const auto& [id, value] : parameters)
            EXPECT_TRUE(fixture.SetParameter(block, id, value));
        input = fixture.Feed(block, "input", "int");
        output = fixture.GiveOutput(block, "output", "int");
        EXPECT_TRUE(fixture.Prepare(block));
        return block;
    }
    std::vector<std::string> Run(IBlockOperations* block, const std::vector<const char*>& inputs)
    {
        std::vector<std::string> outputs;
        for (const char* value : inputs) {
            input->UnserializeFromText(value);
            fixture.clock.now += 10;
            EXPECT_TRUE(block->Execute());
            outputs.push_back(ValueText(output));
        }
        return outputs;
    }
    BlockFixture fixture;
    IDatatype* input = nullptr;
    IDatatype* output = nullptr;
};

using Values = std::vector<std::string>;

TEST_F(VectorTest, PriorityDecidesWhetherTheReadSeesTheWrite)
{
    IBlockOperations* writeFirst = Running({{"size", "4"}, {"write_position", "2"}, {"read_position", "2"}});
    EXPECT_EQ(Run(writeFirst, {"5", "6"}), (Values{"5", "6"}));
    IBlockOperations* readFirst = Running(
        {{"size", "4"}, {"write_position", "2"}, {"read_position", "2"}, {"read_write_priority", "0"}});
    EXPECT_EQ(Run(readFirst, {"5", "6"}), (Values{"0", "5"}));
}

TEST_F(VectorTest, InvalidReadPositions)
{
    struct Case {
        const char* position;
        const char* mode;
        Values outputs;
    };
    // Element k holds k + 1, written by the first four activations.
    const Case cases[] = {{"6", "0", {"3"}}, {"6", "2", {"4"}}, {"6", "1", {"-7"}}, {"-1", "0", {"4"}},
                          {"-1", "2", {"1"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.position) + " mode " + c.mode);
        IBlockOperations* block = Running({{"size", "4"}, {"enable_read", "0"}});
        for (int k = 0; k < 4; ++k) {
            ASSERT_TRUE(fixture.SetParameter(block, "write_position", std::to_string(k)));
            Run(block, {std::to_string(k + 1).c_str()});
        }
        ASSERT_TRUE(fixture.SetParameter(block, "enable_read", "1"));
        ASSERT_TRUE(fixture.SetParameter(block, "enable_write", "0"));
        ASSERT_TRUE(fixture.SetParameter(block, "invalid_read_position_mode", c.mode));
        ASSERT_TRUE(fixture.SetParameter(block, "read_position", c.position));
        output->UnserializeFromText("-7");
        EXPECT_EQ(Run(block, {"9"}), c.outputs);
    }
}

TEST_F(VectorTest, ResizingWhileRunningKeepsTheHead)
{
    IBlockOperations* block = Running({{"size", "2"}, {"write_position", "1"}, {"read_position", "1"}});
    EXPECT_EQ(Run(block, {"8"}), (Values{"8"}));
    ASSERT_TRUE(fixture.SetParameter(block, "size", "3"));
    ASSERT_TRUE(fixture.SetParameter(block, "enable_write", "0"));
    EXPECT_EQ(Run(block, {"1"}), (Values{"8"}));  // the old element survives
    ASSERT_TRUE(fixture.SetParameter(block, "read_position", "2"));
    EXPECT_EQ(Run(block, {"1"}), (Values{"0"}));  // the new one holds a default value
    ASSERT_TRUE(fixture.SetParameter(block, "size", "1"));
    ASSERT_TRUE(fixture.SetParameter(block, "invalid_read_position_mode", "1"));
    output->UnserializeFromText("-7");
    EXPECT_EQ(Run(block, {"1"}), (Values{"-7"}));  // position 2 is gone
    EXPECT_FALSE(fixture.SetParameter(block, "size", "70000"));
}

}  // namespace vector_block_test
}  // namespace Qev::testing
