#include "common/text/text_conversions.h"

#include <cerrno>
#include <clocale>
#include <cstdint>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "common/base/exceptions.h"

namespace text_conversions_test {

using tqc::KeyValueMap;
using List = CTQString::List;

// ---- Key/value texts --------------------------------------------------------------

struct KeyValueCase {
    const char* text;
    KeyValueMap pairs;
};

TEST(KeyValueText, ParsesPairs)
{
    const KeyValueCase cases[] = {
        {"a=1;b=2", {{"a", "1"}, {"b", "2"}}},
        {"flag;x=", {{"flag", ""}, {"x", ""}}},
        {"a=1;a=2", {{"a", "1"}}},
        {"a=b=c", {{"b", "c"}}},
        {"a\\;b=c", {{"a;b", "c"}}},
        {"a\\=b=c\\\\", {{"a=b", "c\\"}}},
        {"a\\qb=1", {{"ab", "1"}}},  // an escape before another character drops both
        {";;=;", {}},
        {"", {}},
    };
    for (const KeyValueCase& c : cases)
        EXPECT_EQ(tqc::ParseKeyValueText(c.text, '=', ';', '\\'), c.pairs) << c.text;
}

TEST(KeyValueText, FormatsTextsThatParseBack)
{
    const KeyValueCase cases[] = {
        {"a=1;b=2", {{"a", "1"}, {"b", "2"}}},
        {"flag=", {{"flag", ""}}},
        {"a\\;b=c\\=d;e\\\\=", {{"a;b", "c=d"}, {"e\\", ""}}},
        {"", {}},
    };
    for (const KeyValueCase& c : cases) {
        const CTQString text = tqc::FormatKeyValueText(c.pairs, '=', ';', '\\');
        EXPECT_STREQ(text, c.text);
        EXPECT_EQ(tqc::ParseKeyValueText(text, '=', ';', '\\'), c.pairs) << c.text;
    }
}

TEST(DecoratedTexts, JoinAndZip)
{
    EXPECT_STREQ(tqc::JoinDecorated({"a", "", "c"}, ", ", "<", ">", "[", "]", "-"), "[<a>, -, <c>]");
    EXPECT_STREQ(tqc::JoinDecorated({"a", ""}, "|", "'", "'", nullptr, nullptr, ""), "'a'|''");
    EXPECT_STREQ(tqc::JoinDecorated({}, ",", "<", ">", "(", ")", "-"), "()");
    EXPECT_EQ(tqc::ZipDecorated({"k", ""}, {"", "v"}, "=", "", "", "\"", "\"", "?", "none"),
              (List{"k=none", "?=\"v\""}));
    EXPECT_THROW(tqc::ZipDecorated({"k"}, {}, "=", "", "", "", "", "", ""), CTQLogicException);
}

// ---- Numbers --------------------------------------------------------------------

TEST(NumberTexts, FormatWithDefaultAndGivenFormats)
{
    EXPECT_STREQ(tqc::IntToString(-42), "-42");
    EXPECT_STREQ(tqc::IntToString(42, "%05d"), "00042");
    EXPECT_STREQ(tqc::UIntToString(4'000'000'000u), "4000000000");
    EXPECT_STREQ(tqc::Int64ToString(INT64_MIN), "-9223372036854775808");
    EXPECT_STREQ(tqc::UInt64ToString(UINT64_MAX), "18446744073709551615");
    EXPECT_STREQ(tqc::UInt64ToString(255, "%I64x"), "ff");
    EXPECT_STREQ(tqc::DoubleToString(0.1), "0.1");
    EXPECT_STREQ(tqc::DoubleToString(1.0 / 3, "%.3f"), "0.333");
}

struct ParseCase {
    const char* text;
    bool ok;
    double value;
};

TEST(NumberTexts, ParseDoublesWholly)
{
    const ParseCase cases[] = {
        {"", true, 0.0}, {"1.5x", false, 1.5}, {"-2.5e3", true, -2500.0}, {" 7", true, 7.0}, {"abc", false, 0.0},
    };
    for (const ParseCase& c : cases) {
        double value = -1;
        EXPECT_EQ(tqc::ParseDouble(c.text, value), c.ok) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
}

TEST(NumberTexts, ParseUnsignedIn32Bits)
{
    struct Case {
        const char* text;
        int base;
        bool ok;
        unsigned value;
    };
    const Case cases[] = {
        {"42", 10, true, 42},
        {"ff", 16, true, 255},
        {"0x1F", 16, true, 31},
        {"4294967295", 10, true, 4294967295u},
        {"4294967296", 10, false, 4294967295u},  // beyond 32 bits
        {"-1", 10, true, 4294967295u},
        {"12z", 10, false, 12},
        {"7", 99, false, 0},  // no such base
    };
    for (const Case& c : cases) {
        unsigned value = 1234;
        EXPECT_EQ(tqc::ParseUnsigned(c.text, value, c.base), c.ok) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
}

// Signed integers read as strtol of 32-bit systems reads them: out-of-range
// numbers hold at the ends of the range and still count as read.
TEST(NumberTexts, ParseSignedIntegersClampedToTheirRange)
{
    struct Case {
        const char* text;
        int base;
        bool ok;
        std::int64_t value32;
        std::int64_t value64;
    };
    const Case cases[] = {
        {"", 10, true, 0, 0},
        {"  -42", 10, true, -42, -42},
        {"+17", 10, true, 17, 17},
        {"42 ", 10, false, 42, 42},  // trailing characters are not read
        {" ", 10, false, 0, 0},
        {"-", 10, false, 0, 0},
        {"1.5", 10, false, 1, 1},
        {"2147483647", 10, true, 2147483647, 2147483647},
        {"2147483648", 10, true, 2147483647, 2147483648},
        {"99999999999", 10, true, 2147483647, 99999999999},
        {"-99999999999", 10, true, -2147483647 - 1, -99999999999},
        {"99999999999999999999", 10, true, 2147483647, INT64_MAX},
        {"-99999999999999999999", 10, true, -2147483647 - 1, INT64_MIN},
        {"ff", 16, true, 255, 255},
        {"0x7fffffffffffffff", 16, true, 2147483647, INT64_MAX},
        {"7", 99, false, 0, 0},  // no such base
    };
    for (const Case& c : cases) {
        int value = 1234;
        EXPECT_EQ(tqc::ParseInt(c.text, value, c.base), c.ok) << c.text;
        EXPECT_EQ(value, c.value32) << c.text;
        std::int64_t value64 = 1234;
        EXPECT_EQ(tqc::ParseInt64(c.text, value64, c.base), c.ok) << c.text;
        EXPECT_EQ(value64, c.value64) << c.text;
    }
    int value = 5;
    EXPECT_FALSE(tqc::ParseInt(nullptr, value));
    EXPECT_EQ(value, 0);
}

TEST(NumberTexts, TextsIgnoreTheProgramLocale)
{
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    if (std::setlocale(LC_ALL, "it_IT.UTF-8") == nullptr)
        GTEST_SKIP() << "it_IT.UTF-8 is not installed";
    double value = 0;
    EXPECT_TRUE(tqc::ParseDouble("1.25", value));
    EXPECT_EQ(value, 1.25);
    EXPECT_STREQ(tqc::DoubleToString(1.25), "1.25");
    EXPECT_STREQ(tqc::FormatByteSize(1'572'864), "1.5 MB");
    int number = 0;
    EXPECT_TRUE(tqc::ParseInt(" -1234", number));
    EXPECT_EQ(number, -1234);
    EXPECT_FALSE(tqc::ParseInt("1.234", number));
    EXPECT_TRUE(tqc::ParseInt("7fFF", number, 16));
    EXPECT_EQ(number, 0x7FFF);
    std::int64_t number64 = 0;
    EXPECT_FALSE(tqc::ParseInt64("1,5", number64));
    std::setlocale(LC_ALL, previous.c_str());
}

TEST(NumberTexts, ByteSizes)
{
    const std::pair<std::int64_t, const char*> cases[] = {
        {-5, "0 Bytes"},         {0, "0 Bytes"},         {1, "1 Bytes"},          {1023, "1023 Bytes"},
        {1024, "1 KB"},          {1048575, "1023 KB"},   {1572864, "1.5 MB"},     {1048576000, "1e+03 MB"},
        {5368709120, "5 GB"},    {1099511627776, "1.02e+03 GB"},
    };
    for (const auto& [bytes, text] : cases)
        EXPECT_STREQ(tqc::FormatByteSize(bytes), text) << bytes;
}

// ---- Hexadecimal --------------------------------------------------------------

TEST(HexTexts, DecodeBytes)
{
    EXPECT_EQ(*tqc::HexStringToBytes("0x0aFF"), (std::vector<std::uint8_t>{0x0A, 0xFF}));
    EXPECT_TRUE(tqc::HexStringToBytes("0x")->empty());
    const std::pair<const char*, const char*> failures[] = {
        {"0X0A", "String should start with 0x"},
        {"", "String should start with 0x"},
        {"ab", "String should start with 0x"},
        {"0x0", "String should be pair size"},
        {"0x0g", "Invalid hex digit 'g'"},
        {"0xz0", "Invalid hex digit 'z'"},
    };
    for (const auto& [text, message] : failures) {
        try {
            tqc::HexStringToBytes(text);
            ADD_FAILURE() << text;
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), message);
        }
    }
}

// ---- Versions -----------------------------------------------------------------

TEST(VersionTexts, CompareNumericComponents)
{
    struct Case {
        const char* a;
        const char* b;
        int order;
    };
    const Case cases[] = {
        {"1.2", "1.10", -1}, {"2,0", "2.0", 0}, {"1.0", "1", 0},    {" 3 . 1", "3.1", 0},
        {"1.0.1", "1", 1},   {"5.1.0", "5.1", 0}, {"10.0", "5.1.0", 1}, {"", "0", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tqc::CompareVersions(c.a, c.b), c.order) << c.a << " / " << c.b;
        EXPECT_EQ(tqc::CompareVersions(c.b, c.a), -c.order) << c.b << " / " << c.a;
    }
}

TEST(VersionTexts, OrderTokensNumbersByValue)
{
    struct Case {
        const char* a;
        const char* b;
        bool less;
    };
    const Case cases[] = {
        {"5.5.0", "5.5.1", true},
        {"5.10", "5.9", false},  // numbers compare by value
        {"5.9", "5.10", true},
        {"10.0", "5.1.0", false},
        {"5.5", "5.5.0", true},
        {"5-5", "5.5", false},
        {"5.05", "5.5", false},  // leading zeros do not count
        {"5.5", "5.05", false},
        {"5.5alpha", "5.5beta", true},  // other tokens compare as bytes
        {"5.5b", "5.10", false},
        {"99999999999999999999", "100000000000000000000", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tqc::VersionTextLess(c.a, c.b), c.less) << c.a << " < " << c.b;
}

// ---- Identifiers, buffers, command lines ----------------------------------------

TEST(IdentifierTexts, UpperCaseWithUnderscores)
{
    EXPECT_STREQ(tqc::MakeIdentifier("ID_", "my-name 2"), "ID_MY_NAME_2");
    EXPECT_STREQ(tqc::MakeIdentifier("ID_", ""), "");
    EXPECT_STREQ(tqc::MakeIdentifier("ID_", nullptr), "");
    EXPECT_STREQ(tqc::MakeIdentifier(nullptr, "\xc3\xa9t"), "__T");  // every byte of é
}

TEST(BufferCopies, CutAndTerminate)
{
    char buffer[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(tqc::CopyToBuffer(buffer, sizeof buffer, "abcdef"), 0);
    EXPECT_STREQ(buffer, "abc");
    EXPECT_EQ(tqc::CopyToBuffer(buffer, sizeof buffer, "z"), 0);
    EXPECT_STREQ(buffer, "z");
    EXPECT_EQ(tqc::CopyToBuffer(buffer, 0, "z"), EINVAL);
    EXPECT_EQ(tqc::CopyToBuffer(buffer, sizeof buffer, nullptr), EINVAL);
    EXPECT_STREQ(buffer, "");
}

TEST(CommandLines, SplitAtWhiteSpaceOutsideQuotes)
{
    const std::pair<const char*, List> cases[] = {
        {"a \"b c\" d", {"a", "b c", "d"}},
        {"a  b ", {"a", "b"}},
        {"", {}},
        {"x\"y z\"w", {"xy zw"}},
        {"\"\" q", {"q"}},
        {"\"open quote", {"open quote"}},
    };
    for (const auto& [line, arguments] : cases)
        EXPECT_EQ(tqc::SplitCommandLine(line), arguments) << line;
}

TEST(CommandLines, ReadSwitches)
{
    bool isSwitch = false;
    EXPECT_STREQ(tqc::ParseSwitchPrefix("/t:5", isSwitch), "t:5");
    EXPECT_TRUE(isSwitch);
    EXPECT_STREQ(tqc::ParseSwitchPrefix("-v", isSwitch), "v");
    EXPECT_TRUE(isSwitch);
    EXPECT_STREQ(tqc::ParseSwitchPrefix("file", isSwitch), "file");
    EXPECT_FALSE(isSwitch);

    int n = 0;
    EXPECT_TRUE(tqc::ParseSwitchInt("t:42", n));
    EXPECT_EQ(n, 42);
    EXPECT_TRUE(tqc::ParseSwitchInt("t:-7", n));
    EXPECT_EQ(n, -7);
    EXPECT_FALSE(tqc::ParseSwitchInt("t:4x", n));
    EXPECT_EQ(n, 4);
    EXPECT_FALSE(tqc::ParseSwitchInt("t=4", n));
    EXPECT_FALSE(tqc::ParseSwitchInt("t:99999999999", n));  // beyond 32 bits

    CTQString text;
    EXPECT_TRUE(tqc::ParseSwitchText("p:\"C:/a b\"", text));
    EXPECT_STREQ(text, "C:/a b");
    EXPECT_TRUE(tqc::ParseSwitchText("p:plain", text));
    EXPECT_STREQ(text, "plain");
    EXPECT_FALSE(tqc::ParseSwitchText("p:\"half", text));
    EXPECT_FALSE(tqc::ParseSwitchText("p", text));
}

}  // namespace text_conversions_test

namespace text_conversions_test {

TEST(NumberTexts, TextsParseBack)
{
    const double doubles[] = {0.1, -1e-300, 1.0 / 3, 6.02214076e23, 0.0};
    for (const double d : doubles) {
        double back = 0;
        EXPECT_TRUE(tqc::ParseDouble(tqc::DoubleToString(d, "%.17g"), back));
        EXPECT_EQ(back, d);
    }
    const unsigned values[] = {0u, 1u, 4294967295u};
    for (const unsigned u : values) {
        unsigned back = 7;
        EXPECT_TRUE(tqc::ParseUnsigned(tqc::UIntToString(u), back, 10));
        EXPECT_EQ(back, u);
        EXPECT_TRUE(tqc::ParseUnsigned(tqc::UIntToString(u, "%x"), back, 16));
        EXPECT_EQ(back, u);
    }
}

}  // namespace text_conversions_test
