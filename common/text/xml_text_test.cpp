#include "common/text/xml_text.h"

#include <string>

#include <gtest/gtest.h>

namespace xml_text_test {

struct Case {
    std::string text;
    std::optional<tqc::XmlForbiddenChar> expected;
};

TEST(XmlForbiddenChar, FindsTheFirstCodePointAnXmlDocumentCannotHold)
{
    using F = tqc::XmlForbiddenChar;
    const Case cases[] = {
        {"", std::nullopt},
        {"plain text", std::nullopt},
        {"tab\there\nline\rreturn", std::nullopt},
        {"\x7f del and \xc2\x85 next line are allowed", std::nullopt},
        {"caf\xc3\xa9 \xe6\xbc\xa2\xe5\xad\x97 \xf0\x9f\x98\x80", std::nullopt},
        {"\xef\xbf\xbd replacement character", std::nullopt},
        {std::string("nul\0after", 9), F{3, 0}},
        {"bell\x07", F{4, 7}},
        {"esc\x1b[0m", F{3, 0x1b}},
        {"\x01\x02", F{0, 1}},
        {"caf\xc3\xa9\x1f", F{5, 0x1f}},
        {"a\xef\xbf\xbe", F{1, 0xFFFE}},
        {"ab\xef\xbf\xbf", F{2, 0xFFFF}},
        {"\xed\xa0\x80 high surrogate", F{0, 0xD800}},
        {"x\xed\xbf\xbf", F{1, 0xDFFF}},
        // Stray and cut bytes are stepped over; what follows is still found.
        {"\xff\xfe\x0b", F{2, 0x0b}},
        {"\xe6\xbc", std::nullopt},
        {"\xf0\x9f\x98\x1f", F{3, 0x1f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<F> found = tqc::FindXmlForbiddenChar(c.text);
        ASSERT_EQ(found.has_value(), c.expected.has_value());
        if (found) {
            EXPECT_EQ(found->offset, c.expected->offset);
            EXPECT_EQ(found->code, c.expected->code);
        }
    }
}

}  // namespace xml_text_test
