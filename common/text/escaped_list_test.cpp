#include "common/text/escaped_list.h"

#include <gtest/gtest.h>

namespace escaped_list_test {

using Parts = std::vector<std::string>;

struct JoinCase {
    Parts parts;
    char separator;
    std::string text;
};

class EscapedListJoin : public ::testing::TestWithParam<JoinCase> {};

TEST_P(EscapedListJoin, JoinsAndSplitsBack)
{
    const JoinCase& c = GetParam();
    EXPECT_EQ(tqc::JoinEscaped(c.parts, c.separator, '\\'), c.text);
    EXPECT_EQ(tqc::SplitEscaped(c.text, c.separator, '\\'), c.parts);
}

INSTANTIATE_TEST_SUITE_P(Cases, EscapedListJoin, ::testing::Values(
    JoinCase{{}, ';', ""},
    JoinCase{{""}, ';', ";"},
    JoinCase{{"a", "b"}, ';', "a;b"},
    JoinCase{{"a", ""}, ';', "a;;"},
    JoinCase{{"", "b"}, ';', ";b"},
    JoinCase{{"", ""}, ';', ";;"},
    JoinCase{{"a;b", "c"}, ';', "a\\;b;c"},
    JoinCase{{"a\\b"}, ';', "a\\\\b"},
    JoinCase{{"3", "4"}, 'x', "3x4"},
    JoinCase{{"box", "x"}, 'x', "bo\\xx\\x"},
    JoinCase{{"\\;", ";\\", ""}, ';', "\\\\\\;;\\;\\\\;;"}));

struct SplitCase {
    std::string text;
    Parts parts;
};

class EscapedListSplit : public ::testing::TestWithParam<SplitCase> {};

TEST_P(EscapedListSplit, ReadsTextsJoinDoesNotWrite)
{
    EXPECT_EQ(tqc::SplitEscaped(GetParam().text, ';', '\\'), GetParam().parts);
}

INSTANTIATE_TEST_SUITE_P(Cases, EscapedListSplit, ::testing::Values(
    SplitCase{"abc", {"abc"}},
    SplitCase{"a;b;", {"a", "b"}},
    SplitCase{"a;;b", {"a", "", "b"}},
    SplitCase{"a\\nb", {"a\\nb"}},   // an escape before another character stays
    SplitCase{"ab\\", {"ab"}},       // a trailing escape is dropped
    SplitCase{"\\", {}}));

}  // namespace escaped_list_test
