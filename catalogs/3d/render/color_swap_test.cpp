// The red/blue exchange of four-byte pixels: every implementation on every
// length from one pixel to seventeen, the wide ones' tails, the table and the
// measurement that selects one.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "catalogs/3d/render/color_swap.h"

namespace color_swap_test {

using Qev::gl3d::CColorSpaceConversion;
using Qev::gl3d::ProcessorFeatures;

constexpr ProcessorFeatures kEverything{true, true, true};
constexpr ProcessorFeatures kNothing{false, false, false};

TEST(ColorSwap, EveryImplementationExchangesFirstAndThirdBytesOnEveryLength)
{
    if (!Qev::gl3d::ThisProcessor().sse2)
        GTEST_SKIP() << "this processor lacks the wide instructions";
    const CColorSpaceConversion conversion(kEverything, 1);
    for (std::int32_t index = CColorSpaceConversion::kCpp; index <= CColorSpaceConversion::kSse2; ++index) {
        for (std::size_t length = 4; length <= 68; length += 4) {
            // Guard bytes on both sides must stay as they were.
            std::vector<std::uint8_t> buffer(length + 8, 0xEE);
            for (std::size_t i = 0; i < length; ++i)
                buffer[4 + i] = static_cast<std::uint8_t>(i % 4 + 1);
            ASSERT_TRUE(conversion.ConvertWith(index, buffer.data() + 4, length));
            for (std::size_t i = 0; i < 4; ++i)
                ASSERT_EQ(buffer[i], 0xEE) << conversion.Name(index) << " length " << length;
            for (std::size_t i = 0; i < 4; ++i)
                ASSERT_EQ(buffer[4 + length + i], 0xEE) << conversion.Name(index) << " length " << length;
            for (std::size_t p = 0; p < length; p += 4) {
                const std::uint8_t* px = &buffer[4 + p];
                ASSERT_EQ(std::string({char(px[0]), char(px[1]), char(px[2]), char(px[3])}), "\3\2\1\4")
                    << conversion.Name(index) << " length " << length << " pixel " << p / 4;
            }
        }
    }
}

TEST(ColorSwap, UnavailableImplementationsFailWithoutTouchingTheBuffer)
{
    const CColorSpaceConversion conversion(kNothing, 1);
    for (std::int32_t index : {CColorSpaceConversion::kMmx, CColorSpaceConversion::kSse2, CColorSpaceConversion::kIppi}) {
        std::uint8_t bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
        EXPECT_FALSE(conversion.ConvertWith(index, bytes, sizeof bytes)) << conversion.Name(index);
        EXPECT_EQ(bytes[0], 1);
        EXPECT_EQ(bytes[2], 3);
    }
    // An index outside the table is the byte loop.
    std::uint8_t bytes[4] = {1, 2, 3, 4};
    EXPECT_TRUE(conversion.ConvertWith(7, bytes, 4));
    EXPECT_EQ(bytes[0], 3);
}

TEST(ColorSwap, TableHasItsFiveNamesAndNothingOutside)
{
    const CColorSpaceConversion conversion(kEverything, 1);
    ASSERT_EQ(conversion.Count(), 5);
    const char* names[] = {"C++", "Assembly", "MMX", "SSE2", "Ippi"};
    for (int i = 0; i < 5; ++i)
        EXPECT_STREQ(conversion.Name(i), names[i]);
    EXPECT_EQ(conversion.Name(5), nullptr);
    EXPECT_EQ(conversion.Name(-1), nullptr);
    EXPECT_EQ(conversion.Speed(-1), 0);
    EXPECT_EQ(conversion.Speed(5), 0);
    EXPECT_EQ(conversion.Selected(), 0);
}

TEST(ColorSwap, WithoutWideInstructionsOnlyTheTwoPlainLoopsAreMeasured)
{
    CColorSpaceConversion conversion(kNothing, 3);
    conversion.Benchmark();
    for (int i = 0; i < 2; ++i) {
        EXPECT_GT(conversion.Time(i), 0) << conversion.Name(i);
        // Three mebibytes in Time(i) milliseconds.
        const double expected = 3.0 * 1024 * 1000 / conversion.Time(i);
        EXPECT_NEAR(conversion.Speed(i), expected, expected * 0.01 + 1) << conversion.Name(i);
    }
    for (int i = 2; i < 5; ++i) {
        EXPECT_EQ(conversion.Time(i), -1) << conversion.Name(i);
        EXPECT_EQ(conversion.Speed(i), 0) << conversion.Name(i);
    }
    const std::int32_t faster = conversion.Time(1) < conversion.Time(0) ? 1 : 0;
    EXPECT_EQ(conversion.Selected(), faster);
}

TEST(ColorSwap, TheSelectedImplementationIsOneThatSucceededAndConverts)
{
    CColorSpaceConversion conversion(Qev::gl3d::ThisProcessor(), 4);
    conversion.Benchmark();
    const std::int32_t selected = conversion.Selected();
    EXPECT_NE(selected, CColorSpaceConversion::kIppi);
    EXPECT_GE(conversion.Time(selected), 0);
    for (int i = 0; i < conversion.Count(); ++i) {
        if (conversion.Time(i) >= 0) {
            EXPECT_LE(conversion.Time(selected), conversion.Time(i)) << conversion.Name(i);
        }
    }
    std::uint8_t bytes[12] = {1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4};
    ASSERT_TRUE(conversion.Convert(bytes, sizeof bytes));
    EXPECT_EQ(bytes[8], 3);
    EXPECT_EQ(bytes[10], 1);
}

}  // namespace color_swap_test
