#include "common/text/wide_text.h"

#include <cstdlib>
#include <string>
#include <utility>

#include <gtest/gtest.h>

namespace wide_text_test {

struct WideCase {
    std::string narrow;
    std::u16string wide;
};

TEST(WideText, ConvertsBothWaysWithExactBuffers)
{
    const WideCase cases[] = {
        {"", u""},
        {"plain", u"plain"},
        {"caf\xc3\xa9", u"caf\u00e9"},
        {"\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e", u"\u65e5\u672c\u8a9e"},  // three bytes per unit
        {"\xf0\x9f\x98\x80", u"\U0001F600"},                              // a surrogate pair
    };
    for (const WideCase& c : cases) {
        int units = -1;
        char16_t* wide = tqc::MultiByteToWide(c.narrow.c_str(), &units);
        EXPECT_EQ(std::u16string(wide), c.wide) << c.narrow;
        EXPECT_EQ(units, static_cast<int>(c.wide.size()));
        int bytes = -1;
        char* narrow = tqc::WideToMultiByte(wide, &bytes);
        EXPECT_EQ(std::string(narrow), c.narrow);
        EXPECT_EQ(bytes, static_cast<int>(c.narrow.size()) + 1);
        std::free(narrow);
        std::free(wide);
    }
}

TEST(WideText, CodePointsToUtf8)
{
    const std::pair<std::u32string, std::string> cases[] = {
        {U"", ""},
        {U"caf\u00e9 \u20ac", "caf\xc3\xa9 \xe2\x82\xac"},
        {U"\U0001F600", "\xf0\x9f\x98\x80"},
        {std::u32string{U'x', 0x110000, 0xDC00}, "x\xef\xbf\xbd\xef\xbf\xbd"},  // no code points
    };
    for (const auto& [codes, narrow] : cases) {
        std::string out(4 * codes.size(), '\0');
        out.resize(tqc::Utf32ToUtf8(codes.data(), codes.size(), out.data()));
        EXPECT_EQ(out, narrow);
    }
}

TEST(WideText, MalformedInputBecomesReplacementCharacters)
{
    const WideCase cases[] = {
        {"a\xff" "b", u"a\ufffdb"},
        {"\xc3", u"\ufffd"},                 // truncated sequence
        {"\xc0\xafz", u"\ufffdz"},           // overlong form
        {"\xed\xa0\x80z", u"\ufffdz"},       // an encoded surrogate
        {"\xe6\x97z", u"\ufffdz"},            // a sequence cut short
    };
    for (const WideCase& c : cases) {
        char16_t* wide = tqc::MultiByteToWide(c.narrow.c_str());
        EXPECT_EQ(std::u16string(wide), c.wide);
        std::free(wide);
    }
    const char16_t lone[] = {u'x', 0xD800, u'y', 0};
    char* narrow = tqc::WideToMultiByte(lone);
    EXPECT_STREQ(narrow, "x\xef\xbf\xbdy");
    std::free(narrow);
}

TEST(WideText, ValidUtf8LengthStopsAtTheFirstMalformedSequence)
{
    const struct {
        std::string text;
        std::size_t valid;
    } cases[] = {
        {"", 0},
        {"plain", 5},
        {"pi\xc3\xb9 \xe2\x82\xac \xf0\x9f\x98\x80", 13},  // two-, three- and four-byte forms
        {"\xef\xbf\xbd", 3},                                 // U+FFFD itself
        {"ab\xa9", 2},                                         // a Latin-1 byte
        {"ab\xc3", 2},                                         // cut short at the end
        {"\xc0\xaf", 0},                                      // overlong
        {"x\xed\xa0\x80", 1},                                // encoded surrogate
        {"x\xf4\x90\x80\x80", 1},                           // above U+10FFFF
    };
    for (const auto& c : cases)
        EXPECT_EQ(tqc::ValidUtf8Length(c.text.data(), c.text.size()), c.valid) << c.text;
}

TEST(WideText, WideStringsKnowTheirLength)
{
    tqc::BSTR s = tqc::AllocWideString(u"abc", 3);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(tqc::WideStringLength(s), 3u);
    EXPECT_EQ(s[3], 0);
    tqc::FreeWideString(s);
    EXPECT_EQ(tqc::WideStringLength(nullptr), 0u);
    tqc::FreeWideString(nullptr);
}

}  // namespace wide_text_test
