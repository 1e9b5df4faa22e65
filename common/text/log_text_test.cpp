#include "common/text/log_text.h"

#include <gtest/gtest.h>

#include <string>

#include "common/text/wide_text.h"

namespace {

bool IsValidUtf8(const std::string& text) { return tqc::ValidUtf8Length(text.data(), text.size()) == text.size(); }

TEST(LogText, KeepsTextAndEscapesWhatIsNone)
{
    struct Case {
        std::string text;
        std::string logged;
    } cases[] = {
        {"plain text", "plain text"},
        {"tab\tline\nreturn\r", "tab\tline\nreturn\r"},
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xB5", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xB5"},
        {"'\xF0}'", "'\\xF0}'"},
        {"'\xFF'", "'\\xFF'"},
        {"lone \x80 continuation", "lone \\x80 continuation"},
        {"cut \xE2\x82", "cut \\xE2\\x82"},
        {"overlong \xC0\xAF", "overlong \\xC0\\xAF"},
        {"surrogate \xED\xA0\x80", "surrogate \\xED\\xA0\\x80"},
        {"above \xF4\x90\x80\x80", "above \\xF4\\x90\\x80\\x80"},
        {"escape \x1B[31m bell \x07 del \x7F", "escape \\x1B[31m bell \\x07 del \\x7F"},
        {std::string("nul \0 inside", 12), "nul \\x00 inside"},
        {"", ""},
    };
    for (const Case& c : cases) {
        const std::string logged = tqc::LogText(c.text);
        EXPECT_EQ(logged, c.logged) << c.logged;
        EXPECT_TRUE(IsValidUtf8(logged)) << c.logged;
        EXPECT_EQ(tqc::LogText(logged), logged) << "twice: " << c.logged;
    }
}

TEST(LogText, EveryByteStringBecomesValidUtf8)
{
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    EXPECT_TRUE(IsValidUtf8(tqc::LogText(all)));
    EXPECT_TRUE(IsValidUtf8(tqc::LogText(all + all)));
}

TEST(LogText, BytesShowPrintableAsciiOnly)
{
    const unsigned char command[] = {0xF0, 0x7D, 0x00, 0x5A, 'a', 0xF7};
    EXPECT_EQ(tqc::EscapedBytes(command, sizeof command), "\\xF0}\\x00Za\\xF7");
    const char text[] = "caf\xC3\xA9";
    EXPECT_EQ(tqc::EscapedBytes(text, 5), "caf\\xC3\\xA9");
}

TEST(LogText, ALongTextIsCutWithItsLength)
{
    EXPECT_EQ(tqc::ShortLogText("short", 10), "short");
    EXPECT_EQ(tqc::ShortLogText("0123456789", 10), "0123456789");
    EXPECT_EQ(tqc::ShortLogText("0123456789A", 10), "0123456789... (11 bytes in all)");
    // Never a character or an escape cut in two.
    EXPECT_EQ(tqc::ShortLogText("12345678\xC3\xA9", 9), "12345678... (10 bytes in all)");
    EXPECT_EQ(tqc::ShortLogText("1234567\xFF", 9), "1234567... (8 bytes in all)");
    const std::string huge(300'000'000, '7');
    const std::string quoted = tqc::QuotedValue(huge);
    EXPECT_EQ(quoted, std::string(tqc::kQuotedValueLimit, '7') + "... (300000000 bytes in all)");
}

}  // namespace
