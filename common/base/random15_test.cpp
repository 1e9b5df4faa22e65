// The 15-bit generator: the sequence of an unseeded C run-time rand() and its
// range, and one state per generator.
#include "common/base/random15.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace random15_test {

TEST(Random15, UnseededSequenceStartsAsTheClassicRunTime)
{
    // The first values of rand() before any srand().
    const std::int32_t expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464};
    tqc::random15 generator;
    for (std::int32_t value : expected)
        EXPECT_EQ(generator.next(), value);
}

TEST(Random15, SeedOneIsTheUnseededSequenceAndSeedsRestart)
{
    tqc::random15 unseeded;
    tqc::random15 seeded(1);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(unseeded.next(), seeded.next());
    seeded.seed(1);
    EXPECT_EQ(seeded.next(), 41);
}

TEST(Random15, ValuesStayWithinFifteenBitsAndReachBothEnds)
{
    tqc::random15 generator;
    bool sawZero = false;
    bool sawMax = false;
    for (int i = 0; i < 1 << 20; ++i) {
        const std::int32_t value = generator.next();
        ASSERT_GE(value, 0);
        ASSERT_LE(value, tqc::random15::max_value);
        sawZero = sawZero || value == 0;
        sawMax = sawMax || value == tqc::random15::max_value;
    }
    EXPECT_TRUE(sawZero);
    EXPECT_TRUE(sawMax);
}

TEST(Random15, GeneratorsKeepSequencesOfTheirOwn)
{
    tqc::random15 first;
    tqc::random15 second;
    EXPECT_EQ(first.next(), 41);
    EXPECT_EQ(first.next(), 18467);
    EXPECT_EQ(second.next(), 41);
}

}  // namespace random15_test
