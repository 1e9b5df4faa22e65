#include "sdk/block_limits.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "kernel/blocks/operand_inputs.h"
#include "qev/IException.h"

namespace Qev {
namespace block_limits_test {

static_assert(limits::kMaxDeclaredPins == kMaxOperandInputs, "a block declares as many pins as the kernel's operands");

TEST(BlockLimits, AnOddFilterOrderIsRaisedAndAtTheLimitLowered)
{
    EXPECT_EQ(limits::OddFilterOrder(3), 3);
    EXPECT_EQ(limits::OddFilterOrder(4), 5);
    EXPECT_EQ(limits::OddFilterOrder(limits::kMaxFilterOrder), limits::kMaxFilterOrder - 1);
}

TEST(BlockLimits, ABufferFitsUpToTheLimitInBytes)
{
    EXPECT_TRUE(limits::FitsBuffer(limits::kMaxBufferBytes / 8, 8));
    EXPECT_FALSE(limits::FitsBuffer(limits::kMaxBufferBytes / 8 + 1, 8));
    EXPECT_TRUE(limits::FitsBuffer(std::numeric_limits<std::uint64_t>::max(), 0));
}

TEST(BlockLimits, CheckedArithmeticRefusesAnOverflow)
{
    std::int32_t result = 0;
    EXPECT_TRUE(limits::CheckedMultiply<std::int32_t>(46340, 46340, result));
    EXPECT_EQ(result, 2147395600);
    EXPECT_FALSE(limits::CheckedMultiply<std::int32_t>(46341, 46341, result));
    EXPECT_FALSE(limits::CheckedAdd<std::int32_t>(std::numeric_limits<std::int32_t>::max(), 1, result));
}

TEST(BlockLimits, AStoredCountOutsideItsRangeIsALogicErrorNamingIt)
{
    EXPECT_NO_THROW(limits::CheckStoredCount("The number of inputs", 256, 1, limits::kMaxDeclaredPins));
    try {
        limits::CheckStoredCount("The number of inputs", 2147483647, 1, limits::kMaxDeclaredPins);
        ADD_FAILURE() << "no exception";
    } catch (const ILogicException& e) {
        EXPECT_STREQ(e.GetDescription(), "The number of inputs is 2147483647: it must lie between 1 and 256.\n");
    }
    EXPECT_EQ(limits::PastLimitText("The window", 5000000, limits::kMaxWindowLength),
              "The window is 5000000, past the limit of 1048576");
}

}  // namespace block_limits_test
}  // namespace Qev
