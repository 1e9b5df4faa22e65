#include <clocale>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "common/base/exceptions.h"
#include "common/text/tq_string.h"

namespace tq_string_format_test {

CTQString Formatted(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    CTQString s;
    s.FormatV(format, args);
    va_end(args);
    return s;
}

CTQString Message(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    CTQString s;
    try {
        s.FormatMessageV(format, args);
    } catch (...) {
        va_end(args);
        throw;
    }
    va_end(args);
    return s;
}

struct FormatCase {
    std::function<CTQString()> format;
    std::string expected;
};

TEST(CTQStringFormat, FormatsLikeTheCLibraryWithI64Sizes)
{
    const FormatCase cases[] = {
        {[] { return Formatted("%I64d", std::numeric_limits<std::int64_t>::min()); }, "-9223372036854775808"},
        {[] { return Formatted("%I64u", std::numeric_limits<std::uint64_t>::max()); }, "18446744073709551615"},
        {[] { return Formatted("%I64x|%I64X", std::int64_t{0xabcdef012345}, std::int64_t{255}); }, "abcdef012345|FF"},
        {[] { return Formatted("%I64i and %d", std::int64_t{-5}, 7); }, "-5 and 7"},
        {[] { return Formatted("100%% %s", "sure"); }, "100% sure"},
        {[] { return Formatted("[%-6s][%6s][%.2s]", "ab", "cd", "efgh"); }, "[ab    ][    cd][ef]"},
        {[] { return Formatted("%s", static_cast<const char*>(nullptr)); }, "(null)"},
        {[] { return Formatted("%c%c", 'o', 'k'); }, "ok"},
        {[] { return Formatted("%#x %#o", 255, 8); }, "0xff 010"},
        {[] { return Formatted("%*d|%-*d|", 5, 42, 4, 7); }, "   42|7   |"},
        {[] { return Formatted("%+f", 1.0); }, "+1.000000"},
        {[] { return Formatted("% .3f", 2.5); }, " 2.500"},
        {[] { return Formatted("%g %e", 0.5, 1e10); }, "0.5 1.000000e+10"},
        {[] { return Formatted("%ls", L"w\u00e9"); }, "w\xc3\xa9"},
        {[] { return Formatted(""); }, ""},
    };
    for (const FormatCase& c : cases)
        EXPECT_EQ(std::string(c.format()), c.expected);
}

TEST(CTQStringFormat, SizesLongConversionsBeforeFormatting)
{
    // Fixed-point texts are measured: 1e300 has 301 digits before the point.
    const CTQString big = Formatted("%5.2f", 1e300);
    EXPECT_EQ(big.GetLength(), 304);
    EXPECT_EQ(std::string(big).substr(0, 2), "10");
    // Exponent forms with long precisions, wide fields and long texts.
    EXPECT_EQ(Formatted("%.200e", -1.5e-300).GetLength(), 208);
    EXPECT_EQ(Formatted("%300d", 1).GetLength(), 300);
    EXPECT_EQ(Formatted("%s", std::string(5000, 'x').c_str()).GetLength(), 5000);
    char expected[400];
    std::snprintf(expected, sizeof expected, "%.150Lf", 1e100L);
    EXPECT_STREQ(Formatted("%.150Lf", 1e100L), expected);
}

TEST(CTQStringFormat, PositionalArgumentsAreRefused)
{
    // The arguments are read in the order of the conversions: a conversion that
    // names its argument would read another than the one counted for it.
    const std::function<CTQString()> formats[] = {
        [] { return Formatted("%1$s", "a"); },
        [] { return Formatted("%2$s %1$s", "a", "b"); },
        [] { return Formatted("%*1$d", 5, 7); },
        [] { return Formatted("%.*2$f", 1.5, 3); },
        [] { return Formatted("%-10$d", 1); },
    };
    for (const auto& format : formats)
        EXPECT_THROW(format(), CTQLogicException);
    EXPECT_EQ(std::string(Formatted("$%d $1 %%1$s", 5)), "$5 $1 %1$s");
}

TEST(CTQStringFormat, ArgumentsMayPointIntoTheString)
{
    CTQString s("abc");
    s.Format("%s-%s", s.GetString(), s.GetString());
    EXPECT_STREQ(s, "abc-abc");
}

TEST(CTQStringFormat, NumbersIgnoreTheProgramLocale)
{
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    if (std::setlocale(LC_ALL, "it_IT.UTF-8") == nullptr)
        GTEST_SKIP() << "it_IT.UTF-8 is not installed";
    char native[16];
    std::snprintf(native, sizeof native, "%.2f", 1.5);
    EXPECT_STREQ(native, "1,50");  // the locale is in force for the C library
    EXPECT_STREQ(Formatted("%.2f %g", 1.5, 0.25), "1.50 0.25");
    std::setlocale(LC_ALL, previous.c_str());
}

TEST(CTQStringFormatMessage, FillsNumberedInserts)
{
    const FormatCase cases[] = {
        {[] { return Message("%1 and %2", "a", "b"); }, "a and b"},
        {[] { return Message("%2 before %1", "a", "b"); }, "b before a"},
        {[] { return Message("%1!d! items, %2!s!", 3, "done"); }, "3 items, done"},
        {[] { return Message("%1!I64u! bytes", std::uint64_t{1} << 40); }, "1099511627776 bytes"},
        {[] { return Message("[%1!5.1f!]", 2.25); }, "[  2.2]"},
        {[] { return Message("%1!*.*s!|", "abcdef", 6, 3); }, "   abc|"},
        {[] { return Message("%1, %1 again", "x"); }, "x, x again"},
        {[] { return Message("line%nnext%n%n"); }, "line\nnext"},
        {[] { return Message("100%% %. %! % end"); }, "100% . !  end"},
        {[] { return Message("kept%0dropped %1", "x"); }, "kept"},
        {[] { return Message("%10%9%8%7%6%5%4%3%2 %1", "one", "2", "3", "4", "5", "6", "7", "8", "9", "ten"); },
         "ten98765432 one"},
        {[] { return Message("no inserts\r\n"); }, "no inserts"},
    };
    for (const FormatCase& c : cases)
        EXPECT_EQ(std::string(c.format()), c.expected);
}

TEST(CTQStringFormatMessage, RefusesMalformedMessages)
{
    const char* bad[] = {"%1!d", "%1!!", "trailing %", "%2 only", "%1!d! %1!s!", "%1!q!",
                         // One insert, one conversion: more would read arguments that were not given.
                         "%1!d %s!", "%1!s%d!", "%1!5d %n!", "%1!d%%!", "%1!1$s!", "%1!-*5d!", "%1!..2f!",
                         "%1!I64!", "%1!lll d!"};
    for (const char* format : bad)
        EXPECT_THROW(Message(format, 1, "x"), CTQLogicException) << format;
}

}  // namespace tq_string_format_test
