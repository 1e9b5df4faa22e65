#include "kernel/datatypes/number_texts.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace Qev::datatypes {
namespace number_texts_test {

struct IntCase {
    const char* text;
    bool ok;
    std::int64_t value;
};

TEST(NumberTexts, Int32ReadsOnlyWholeDecimalsThatFit)
{
    const IntCase cases[] = {
        {"0", true, 0},           {"+7", true, 7},
        {"-5", true, -5},         {"007", true, 7},
        {"2147483647", true, 2147483647},
        {"-2147483648", true, -2147483648LL},
        {"2147483648", false, 0}, {"-2147483649", false, 0},
        {"", false, 0},           {" 7", false, 0},
        {"7 ", false, 0},         {"7.0", false, 0},
        {"+", false, 0},          {"-", false, 0},
        {"+-1", false, 0},        {"0x10", false, 0},
        {"1e3", false, 0},
    };
    for (const auto& c : cases) {
        std::int32_t value = 99;
        EXPECT_EQ(ParseInt32(c.text, value), c.ok) << c.text;
        EXPECT_EQ(value, c.ok ? c.value : 99) << c.text;
    }
}

TEST(NumberTexts, Int64CoversTheWholeTickRange)
{
    std::int64_t value = 0;
    EXPECT_TRUE(ParseInt64("-9223372036854775808", value));
    EXPECT_EQ(value, std::numeric_limits<std::int64_t>::min());
    EXPECT_TRUE(ParseInt64("9223372036854775807", value));
    EXPECT_EQ(value, std::numeric_limits<std::int64_t>::max());
    EXPECT_FALSE(ParseInt64("9223372036854775808", value));
}

TEST(NumberTexts, DoubleWritesSeventeenDigitsAndSpecialWords)
{
    const std::pair<double, const char*> cases[] = {
        {0.1, "0.10000000000000001"},
        {2.0, "2"},
        {1.0 / 3.0, "0.33333333333333331"},
        {-1.0, "-1"},
        {1e300, "1.0000000000000001e+300"},
        {std::numeric_limits<double>::infinity(), "inf"},
        {-std::numeric_limits<double>::infinity(), "-inf"},
        {std::numeric_limits<double>::quiet_NaN(), "nan"},
        {-std::numeric_limits<double>::quiet_NaN(), "-nan"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(FormatDouble(value), text);
}

TEST(NumberTexts, DoubleReadsNumbersAndSpecialWordsOnly)
{
    const std::pair<const char*, double> good[] = {
        {"0.5", 0.5}, {"+2", 2.0}, {"-1e3", -1000.0}, {".25", 0.25}, {"1.", 1.0}, {"1E-2", 0.01},
        {"0.10000000000000001", 0.1},
    };
    for (const auto& [text, expected] : good) {
        double value = 0;
        EXPECT_TRUE(ParseDouble(text, value)) << text;
        EXPECT_EQ(value, expected) << text;
    }
    const char* infinities[] = {"inf", "-INF", "Infinity", "+iNfInItY"};
    for (const char* text : infinities) {
        double value = 0;
        ASSERT_TRUE(ParseDouble(text, value)) << text;
        EXPECT_TRUE(std::isinf(value)) << text;
        EXPECT_EQ(value < 0, text[0] == '-') << text;
    }
    const char* nans[] = {"nan", "NaN", "-nan", "nan(x)", "nan()", "nan(1;2)"};
    for (const char* text : nans) {
        double value = 0;
        ASSERT_TRUE(ParseDouble(text, value)) << text;
        EXPECT_TRUE(std::isnan(value)) << text;
        EXPECT_EQ(std::signbit(value), text[0] == '-') << text;
    }
    const char* bad[] = {"", "1e", "1e+", "2-", "+", "e5", " 1", "1 ", "nanx", "nan(x", "infin", "0x1p3", "1,5",
                         "--1"};
    for (const char* text : bad) {
        double value = 7;
        EXPECT_FALSE(ParseDouble(text, value)) << text;
        EXPECT_EQ(value, 7) << text;
    }
}

TEST(NumberTexts, FixedNotationHasTheAskedDecimals)
{
    EXPECT_EQ(FormatFixed(3.14, 2), "3.14");
    EXPECT_EQ(FormatFixed(1200.0, 0), "1200");
    EXPECT_EQ(FormatFixed(0.012, 3), "0.012");
    EXPECT_EQ(FormatFixed(-0.5, 1), "-0.5");
}

}  // namespace number_texts_test
}  // namespace Qev::datatypes
