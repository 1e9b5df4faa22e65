#include "kernel/blocks/delay_block.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "kernel/blocks/testing/block_fixture.h"

namespace Qev::testing {
namespace delay_block_test {

constexpr TIME kMs = 10000;

class DelayTest : public ::testing::Test {
protected:
    IBlockOperations* Running(TIME delay)
    {
        IBlockOperations* block = fixture.Make("delay");
        EXPECT_TRUE(fixture.SetParameter(block, "delay", std::to_string(delay)));
        input = fixture.Feed(block, "input", "int");
        output = fixture.GiveOutput(block, "output", "int");
        EXPECT_TRUE(fixture.Prepare(block));
        return block;
    }
    // An activation at the time, with a new value when one is given. The
    // output's (value, creation time) when it changed.
    std::vector<std::pair<std::string, TIME>> At(IBlockOperations* block, TIME now, const char* value = nullptr)
    {
        fixture.clock.now = now;
        BlockFixture::Scheduling(block).SetActivationTime(now);
        if (value) {
            input->UnserializeFromText(value);
            input->SetCreationTime(now);
        }
        BlockFixture::MarkNewValue(block, "input", value != nullptr);
        const TIME before = output->GetCreationTime();
        EXPECT_TRUE(block->Execute());
        if (output->GetCreationTime() == before)
            return {};
        return {{ValueText(output), output->GetCreationTime()}};
    }
    using Emitted = std::vector<std::pair<std::string, TIME>>;
    BlockFixture fixture;
    IDatatype* input = nullptr;
    IDatatype* output = nullptr;
};

TEST_F(DelayTest, ValuesLeaveTheDelayLaterInArrivalOrder)
{
    IBlockOperations* block = Running(500 * kMs);
    EXPECT_EQ(At(block, 0, "1"), Emitted{});
    EXPECT_EQ(fixture.engine.requestAlarms.back(), 500 * kMs);
    EXPECT_EQ(At(block, 100 * kMs, "2"), Emitted{});
    EXPECT_EQ(At(block, 200 * kMs, "3"), Emitted{});
    EXPECT_EQ(ValueText(input), "0");  // the input object keeps a fresh value, not the one that arrived
    EXPECT_EQ(At(block, 500 * kMs), (Emitted{{"1", 500 * kMs}}));
    EXPECT_EQ(fixture.engine.requestAlarms.back(), 600 * kMs);
    EXPECT_EQ(At(block, 600 * kMs), (Emitted{{"2", 600 * kMs}}));
    EXPECT_EQ(At(block, 700 * kMs), (Emitted{{"3", 700 * kMs}}));
    EXPECT_EQ(dynamic_cast<CDelayImpl*>(block)->PendingCount(), 0u);
}

TEST_F(DelayTest, EqualDueTimesLeaveOnePerActivation)
{
    IBlockOperations* block = Running(0);
    EXPECT_EQ(At(block, 10, "4"), (Emitted{{"4", 10}}));
    ASSERT_TRUE(fixture.SetParameter(block, "delay", std::to_string(50)));
    At(block, 20, "5");
    ASSERT_TRUE(fixture.SetParameter(block, "delay", std::to_string(40)));
    At(block, 30, "6");
    EXPECT_EQ(At(block, 70), (Emitted{{"5", 70}}));
    EXPECT_EQ(fixture.engine.requestAlarms.back(), 70);  // the next one is due already
    EXPECT_EQ(At(block, 71), (Emitted{{"6", 71}}));
}

TEST_F(DelayTest, AZeroDelayOvertakesWaitingValues)
{
    IBlockOperations* block = Running(500 * kMs);
    At(block, 0, "1");
    ASSERT_TRUE(fixture.SetParameter(block, "delay", "0"));
    EXPECT_EQ(At(block, 100 * kMs, "2"), (Emitted{{"2", 100 * kMs}}));
    EXPECT_EQ(At(block, 500 * kMs), (Emitted{{"1", 500 * kMs}}));
}

TEST_F(DelayTest, ResetDiscardsTheWaitingValues)
{
    IBlockOperations* block = Running(500 * kMs);
    At(block, 0, "1");
    At(block, 10, "2");
    At(block, 20, "3");
    ASSERT_TRUE(fixture.SetParameter(block, "reset", ""));
    EXPECT_EQ(At(block, 500 * kMs), Emitted{});
    EXPECT_EQ(dynamic_cast<CDelayImpl*>(block)->PendingCount(), 0u);
    // A new run starts empty.
    At(block, 600 * kMs, "4");
    block->Stop();
    block->Done();
    ASSERT_TRUE(fixture.Prepare(block));
    EXPECT_EQ(dynamic_cast<CDelayImpl*>(block)->PendingCount(), 0u);
}

// A delay so large that the due time lies past the end of the time range
// keeps the value waiting instead of wrapping around to a time already past.
TEST_F(DelayTest, ADelayPastTheEndOfTimeNeverEmits)
{
    IBlockOperations* block = Running(std::numeric_limits<TIME>::max() - kMs);
    EXPECT_EQ(At(block, 100 * kMs, "7"), Emitted{});
    EXPECT_EQ(At(block, 200 * kMs), Emitted{});
    ASSERT_FALSE(fixture.engine.requestAlarms.empty());
    EXPECT_GT(fixture.engine.requestAlarms.back(), 200 * kMs);
}

}  // namespace delay_block_test
}  // namespace Qev::testing
