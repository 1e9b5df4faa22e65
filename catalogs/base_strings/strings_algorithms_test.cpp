// The text algorithms of the string blocks, without a kernel: the cases that
// need many inputs (limits, locales, long texts). The worked examples of every
// block run through the module in the kernel (strings_module_test.cpp).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <clocale>
#include <locale>
#include <string>
#include <vector>

#include "catalogs/base_strings/extract_substring.h"
#include "catalogs/base_strings/format_int_as_string.h"
#include "catalogs/base_strings/parse_multiline_string.h"
#include "catalogs/base_strings/read_string_from_file.h"
#include "catalogs/base_strings/replace_string.h"
#include "catalogs/base_strings/string_to_int.h"
#include "catalogs/base_strings/string_to_scalar.h"
#include "catalogs/base_strings/tokenize_string.h"

namespace {

using namespace Qev::strings;

// The replacement that repeats from the first byte after every replacement,
// as the block's mode 0 is defined; the block reaches the same text in one pass.
std::string ReplaceFromTheStart(std::string text, const std::string& find, const std::string& with)
{
    for (std::size_t at, count = 0; (at = text.find(find)) != std::string::npos; ++count) {
        if (count == 100000)
            return "(no end)";
        text.replace(at, find.size(), with);
    }
    return text;
}

TEST(ReplaceAll, GivesWhatRepeatedSearchesFromTheFirstByteGive)
{
    const struct {
        const char* text;
        const char* find;
        const char* with;
    } cases[] = {
        {"hello world", "o", "0"}, {"aab", "ab", "b"},     {"aaaab", "ab", "b"},   {"a-b-c", "-", ""},
        {"xxa", "xa", "axx"},      {"abab", "ab", ""},     {"aaaa", "aa", "a"},    {"baaab", "aab", "b"},
        {"abcabc", "bca", "x"},    {"ééé", "\xA9\xC3", "-"}, {"", "a", "b"},      {"abc", "x", "y"},
    };
    for (const auto& c : cases) {
        const Replacement replaced = ReplaceAll(c.text, c.find, c.with);
        EXPECT_EQ(replaced.text, ReplaceFromTheStart(c.text, c.find, c.with)) << c.text << " " << c.find;
        EXPECT_FALSE(replaced.stopped);
    }
}

// Every text, search text and replacement over {a, b} up to a few bytes.
TEST(ReplaceAll, AgreesWithRepeatedSearchesOnEveryShortText)
{
    std::vector<std::string> words{""};
    for (std::size_t length = 1; length <= 5; ++length)
        for (std::size_t bits = 0; bits < (1u << length); ++bits) {
            std::string word;
            for (std::size_t i = 0; i < length; ++i)
                word += (bits >> i) & 1 ? 'b' : 'a';
            words.push_back(word);
        }
    int compared = 0;
    for (const std::string& find : words) {
        if (find.empty() || find.size() > 3)
            continue;
        for (const std::string& with : words) {
            if (with.size() > 3 || with.find(find) != std::string::npos)
                continue;
            for (const std::string& text : words) {
                EXPECT_EQ(ReplaceAll(text, find, with).text, ReplaceFromTheStart(text, find, with))
                    << text << " " << find << " " << with;
                ++compared;
            }
        }
    }
    EXPECT_GT(compared, 10000);
}

TEST(ReplaceAll, AReplacementHoldingTheSearchTextGoesOnAfterIt)
{
    EXPECT_EQ(ReplaceAll("banana", "a", "ab").text, "babnabnab");
    EXPECT_EQ(ReplaceAll("aaa", "a", "aa").text, "aaaaaa");
    // The occurrence that the inserted text forms with what precedes it is not searched.
    EXPECT_EQ(ReplaceAll("xab", "ab", "bab").text, "xbab");
}

TEST(ReplaceAll, StopsAtItsLimitsWithTheTextReplacedSoFar)
{
    const Replacement counted = ReplaceAll("aaaaa", "a", "b", 3);
    EXPECT_TRUE(counted.stopped);
    EXPECT_EQ(counted.text, "bbbaa");
    // Growth: "x" -> "xy" would pass 6 bytes at the third replacement.
    const Replacement sized = ReplaceAll("xxxx", "x", "yy", kMaxReplacements, 6);
    EXPECT_TRUE(sized.stopped);
    EXPECT_EQ(sized.text, "yyyyxx");
}

TEST(ReplaceAll, LongTextsTakeOnePass)
{
    // A million occurrences, each forming a new one with the byte before it.
    const std::string text = std::string(1'000'000, 'a') + "b";
    const Replacement replaced = ReplaceAll(text, "ab", "b");
    EXPECT_FALSE(replaced.stopped);
    EXPECT_EQ(replaced.text, "b");
}

TEST(ExtractSubstring, ExtremeIndicesStayInsideTheText)
{
    EXPECT_EQ(ExtractSubstring("abcdef", INT32_MIN, INT32_MAX), "abcdef");
    EXPECT_EQ(ExtractSubstring("abcdef", INT32_MAX, INT32_MIN), "");
    EXPECT_EQ(ExtractSubstring("", 3, 5), "");
    // Bytes, not characters: the two bytes of é.
    EXPECT_EQ(ExtractSubstring("é", 0, 1), "\xC3");
}

TEST(Tokenize, EveryByteOfTheSeparatorIsADelimiter)
{
    EXPECT_THAT(Tokenize("x, y,z", ", "), ::testing::ElementsAre("x", "y", "z"));
    // A two-byte character as separator: each of its bytes cuts on its own.
    EXPECT_THAT(Tokenize("a\xC3" "b\xA9" "c", "é"), ::testing::ElementsAre("a", "b", "c"));
    EXPECT_THAT(Tokenize(std::string(100000, 'q'), ""), ::testing::ElementsAre(std::string(100000, 'q')));
}

TEST(SplitTable, LinesAndFieldsAreNotMerged)
{
    const auto table = SplitTable("1  2 a\r\n\n7\n\n\n");
    ASSERT_EQ(table.size(), 3u);
    EXPECT_THAT(table[0], ::testing::ElementsAre("1", "", "2", "a\r"));
    EXPECT_THAT(table[1], ::testing::ElementsAre(""));
    EXPECT_THAT(table[2], ::testing::ElementsAre("7"));
    EXPECT_TRUE(SplitTable("").empty());
    EXPECT_TRUE(SplitTable("\n\n").empty());
}

// Numbers read and written the same under a locale with the decimal comma.
class ItalianLocale : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_previous = std::setlocale(LC_ALL, nullptr);
        if (!std::setlocale(LC_ALL, "it_IT.UTF-8"))
            GTEST_SKIP() << "it_IT.UTF-8 is not installed";
        try {
            m_global = std::locale::global(std::locale("it_IT.UTF-8"));
        } catch (const std::runtime_error&) {
            GTEST_SKIP() << "it_IT.UTF-8 is not installed";
        }
    }
    void TearDown() override
    {
        std::locale::global(m_global);
        std::setlocale(LC_ALL, m_previous.c_str());
    }

private:
    std::string m_previous;
    std::locale m_global;
};

TEST_F(ItalianLocale, NumbersKeepTheDot)
{
    EXPECT_EQ(ReadLeadingNumber("1.5"), 1.5);
    EXPECT_EQ(ReadLeadingNumber("2,5"), 2.0);
    EXPECT_EQ(ExtractNumberText("temperature=21.5C"), "21.5");
    EXPECT_EQ(FormatFilledInt(-1234567, 0, "0"), "-1234567");
}

// The filled text is built up to the bound and refused past it.
TEST(FormatFilledInt, StopsAtTheBound)
{
    // At the bound itself the text is built.
    EXPECT_EQ(FormatFilledInt(7, 8, "ab", 15).size(), 15u);
    try {
        FormatFilledInt(7, 9, "ab", 15);
        ADD_FAILURE() << "no error past the bound";
    } catch (const Qev::IException& e) {
        EXPECT_STREQ(e.GetDescription(),
                     "FormatIntAsString: the width 9 with the fill of 2 byte(s) makes a text longer than 15 bytes\n");
    }
}

TEST(ReadLeadingNumber, TakesTheLongestNumberPrefix)
{
    const struct {
        const char* field;
        double value;
    } cases[] = {{"1.5", 1.5}, {"  3x", 3.0}, {"+2e2", 200.0}, {"", 0.0}, {"abc", 0.0}, {"-0.25;", -0.25}};
    for (const auto& c : cases)
        EXPECT_EQ(ReadLeadingNumber(c.field), c.value) << c.field;
}

TEST(ParseWholeInt, OnlySignAndDigitsThatFit)
{
    EXPECT_EQ(ParseWholeInt("-2147483648"), INT32_MIN);
    EXPECT_EQ(ParseWholeInt("+0"), 0);
    for (const char* text : {"+", "-", "+-1", "--1", " 1", "1 ", "2147483648", "0x10", "1e3", "١"})
        EXPECT_EQ(ParseWholeInt(text), std::nullopt) << text;
}

TEST(ScaleAfterSemicolon, ReadsAsAtoiWithoutOverflow)
{
    EXPECT_EQ(ScaleAfterSemicolon("12.5;3"), 3);
    EXPECT_EQ(ScaleAfterSemicolon("7; -2x"), -2);
    EXPECT_EQ(ScaleAfterSemicolon("12.5"), 0);
    EXPECT_EQ(ScaleAfterSemicolon("1;99999999999"), INT32_MAX);
    EXPECT_EQ(ScaleAfterSemicolon("1;-99999999999"), INT32_MIN);
    EXPECT_EQ(ScaleAfterSemicolon("1;x"), 0);
}

TEST(TextFromFileBytes, CarriageReturnsBeforeLineFeedsAreDropped)
{
    EXPECT_EQ(TextFromFileBytes("ab\r\nc"), "ab\nc\n");
    EXPECT_EQ(TextFromFileBytes(""), "");
    EXPECT_EQ(TextFromFileBytes("a\nb\n"), "a\nb\n");
    EXPECT_EQ(TextFromFileBytes("a\rb\r"), "a\rb\r\n");
    EXPECT_EQ(TextFromFileBytes("\r\n\r\n"), "\n\n");
}

}  // namespace
