#include "common/text/tq_string.h"

#include <malloc.h>

#include <cstring>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/base/exceptions.h"

namespace tq_string_test {

using List = CTQString::List;

std::size_t UsableBlockSize(const CTQString& s)
{
    return malloc_usable_size(const_cast<char*>(s.GetString()) - CTQString::kHeaderSize);
}

template <typename F>
void ExpectIndexException(F&& f, int index, int low, int high)
{
    try {
        f();
        ADD_FAILURE() << "no CTQIndexException";
    } catch (const CTQIndexException& e) {
        EXPECT_EQ(e.GetIndex(), index);
        EXPECT_EQ(e.GetLowBound(), low);
        EXPECT_EQ(e.GetHighBound(), high);
    }
}

// ---- Block layout -------------------------------------------------------------

TEST(CTQStringBlock, SizeIsHeaderPlusTextRoundedToFourBytes)
{
    // 16-byte header (32-bit length, padding, 64-bit wide-copy pointer), the text, the NUL.
    const std::pair<std::size_t, std::size_t> cases[] = {{0, 20}, {1, 20}, {3, 20}, {4, 24}, {7, 24}, {8, 28}, {100, 120}};
    for (const auto& [length, size] : cases)
        EXPECT_EQ(CTQString::BlockSize(length), size) << length;
}

TEST(CTQStringBlock, EveryLengthOwnsABlockOfAtLeastItsSize)
{
    CTQString s;
    EXPECT_EQ(s.GetLength(), 0);
    EXPECT_STREQ(s, "");
    EXPECT_GE(UsableBlockSize(s), CTQString::BlockSize(0));
    for (int n = 1; n <= 40; ++n) {
        s.Append('x');
        ASSERT_EQ(s.GetLength(), n);
        EXPECT_EQ(s.GetString()[n], '\0');
        EXPECT_GE(UsableBlockSize(s), CTQString::BlockSize(static_cast<std::size_t>(n)));
    }
    EXPECT_EQ(std::string(s), std::string(40, 'x'));
}

TEST(CTQStringBlock, WideCopyFollowsEveryChange)
{
    CTQString s("ab");
    EXPECT_EQ(std::u16string(s.GetBSTR()), u"ab");
    EXPECT_EQ(s.GetBSTR(), s.GetBSTR());  // kept in the block
    s.Append('c');
    EXPECT_EQ(std::u16string(s.GetBSTR()), u"abc");
    s.MakeUpper();
    EXPECT_EQ(std::u16string(s.GetBSTR()), u"ABC");
    s.Replace('A', 'z');
    EXPECT_EQ(std::u16string(s.GetBSTR()), u"zBC");
    EXPECT_EQ(tqc::WideStringLength(s.GetBSTR()), 3u);
}

TEST(CTQStringBlock, NullTextsGiveTheEmptyString)
{
    const char* none = nullptr;
    CTQString a(none);
    EXPECT_STREQ(a, "");
    CTQString b("x");
    b = none;
    EXPECT_STREQ(b, "");
    b.Append(none);
    EXPECT_STREQ(b, "");
    EXPECT_STREQ(CTQString(static_cast<const char16_t*>(nullptr), 4), "");
}

// ---- Construction and concatenation -------------------------------------------

TEST(CTQString, ConstructsFromWideTextsAsUtf8)
{
    EXPECT_STREQ(CTQString(u"h\u00e9llo", 5), "h\xc3\xa9llo");
    EXPECT_STREQ(CTQString(u"h\u00e9llo", 2), "h\xc3\xa9");
    EXPECT_STREQ(CTQString(u"\U0001F600!", 3), "\xf0\x9f\x98\x80!");
    ExpectIndexException([] { CTQString(u"ab", 3); }, 3, 0, 2);
}

TEST(CTQString, ConcatenatesAndPrepends)
{
    const CTQString a("ab");
    EXPECT_STREQ(CTQString::Concat(a, CTQString("cd")), "abcd");
    EXPECT_STREQ(CTQString::Concat(a, 'c'), "abc");
    EXPECT_STREQ(CTQString::Concat(a, "xyz"), "abxyz");
    EXPECT_STREQ(CTQString::Concat(a, static_cast<const char*>(nullptr)), "ab");
    EXPECT_STREQ(CTQString::Prepend('z', a), "zab");
    EXPECT_STREQ(CTQString::Prepend("xy", a), "xyab");
    EXPECT_STREQ(CTQString::Prepend(static_cast<const char*>(nullptr), a), "ab");
    CTQString w("a");
    w.AppendWide(u"\u00e8");
    EXPECT_STREQ(w, "a\xc3\xa8");
    EXPECT_STREQ(CTQString('q'), "q");
}

TEST(CTQString, TextsFromTheStringItselfSurviveReallocation)
{
    CTQString s("abcdef");
    s.Append(s);
    EXPECT_STREQ(s, "abcdefabcdef");
    s.Append(s.GetString() + 10);
    EXPECT_STREQ(s, "abcdefabcdefef");
    s.Insert(0, s.GetString() + 12);
    EXPECT_STREQ(s, "efabcdefabcdefef");
    s = s.GetString() + 2;
    EXPECT_STREQ(s, "abcdefabcdefef");
    const CTQString& self = s;  // assigned to itself through a second name
    s = self;
    EXPECT_STREQ(s, "abcdefabcdefef");
}

// ---- Substrings and access ---------------------------------------------------

TEST(CTQString, SubstringsFollowTheirBounds)
{
    const CTQString s("hello");
    EXPECT_EQ(s.GetAt(1), 'e');
    ExpectIndexException([&] { s.GetAt(5); }, 5, 0, 4);
    ExpectIndexException([&] { s.GetAt(-1); }, -1, 0, 4);

    EXPECT_STREQ(s.Left(2), "he");
    EXPECT_STREQ(s.Left(9), "hello");
    EXPECT_STREQ(s.Right(3), "llo");
    EXPECT_STREQ(s.Right(9), "hello");
    ExpectIndexException([&] { s.Left(-1); }, -1, 0, 0x7FFFFFFF);
    ExpectIndexException([&] { s.Right(-2); }, -2, 0, 0x7FFFFFFF);

    EXPECT_STREQ(s.Mid(1, 3), "ell");
    EXPECT_STREQ(s.Mid(3, 10), "lo");
    EXPECT_STREQ(s.Mid(1, 0), "");
    EXPECT_STREQ(s.Mid(5, 2), "");
    EXPECT_STREQ(s.Mid(2), "llo");
    EXPECT_STREQ(s.Mid(5), "");
    ExpectIndexException([&] { s.Mid(-1, 1); }, -1, 0, 4);
    ExpectIndexException([&] { s.Mid(1, -1); }, -1, 0, 0x7FFFFFFF);
    ExpectIndexException([&] { s.Mid(7); }, -2, 0, 0x7FFFFFFF);  // the count is negative
}

TEST(CTQString, SearchesAndCounts)
{
    const CTQString s("abcabc");
    EXPECT_EQ(s.Find('c'), 2);
    EXPECT_EQ(s.Find('c', 3), 5);
    EXPECT_EQ(s.Find('z'), -1);
    EXPECT_EQ(s.Find("bc"), 1);
    EXPECT_EQ(s.Find("bc", 2), 4);
    EXPECT_EQ(s.Find("zz"), -1);
    ExpectIndexException([&] { s.Find('a', 6); }, 6, 0, 5);
    ExpectIndexException([&] { s.Find("a", -1); }, -1, 0, 5);
    EXPECT_EQ(CTQString().Find('a'), -1);
    EXPECT_EQ(s.ReverseFind('a'), 3);
    EXPECT_EQ(s.ReverseFind('q'), -1);
    EXPECT_EQ(s.FindOneOf("xc"), 2);
    EXPECT_EQ(s.FindOneOf("xy"), -1);
    EXPECT_EQ(s.CountChar('b'), 2);
    EXPECT_EQ(s.CountAny("ac"), 4);
    EXPECT_EQ(s.CountAny(""), 0);
}

// ---- Counting and replacing --------------------------------------------------

struct ReplaceCase {
    const char* text;
    const char* pattern;
    const char* replacement;
    bool noCase;
    int count;
    const char* result;
};

TEST(CTQString, ReplacesNonOverlappingOccurrences)
{
    const ReplaceCase cases[] = {
        {"aaa", "aa", "b", false, 1, "ba"},
        {"aBcab", "AB", "x", true, 2, "xcx"},
        {"aBcab", "AB", "x", false, 0, "aBcab"},
        {"a.b.c", ".", "::", false, 2, "a::b::c"},
        {"abab", "ab", nullptr, false, 2, ""},
        {"xyz", "xyz", "", false, 1, ""},
        {"Straße", "SS", "s", true, 0, "Straße"},  // no case folding beyond ASCII
    };
    for (const ReplaceCase& c : cases) {
        CTQString s(c.text);
        const int n = c.noCase ? s.ReplaceNoCase(c.pattern, c.replacement) : s.Replace(c.pattern, c.replacement);
        EXPECT_EQ(n, c.count) << c.text << " / " << c.pattern;
        EXPECT_STREQ(s, c.result) << c.text << " / " << c.pattern;
    }
}

TEST(CTQString, CountsOverlappingOccurrences)
{
    EXPECT_EQ(CTQString("aaa").Count("aa"), 2);
    EXPECT_EQ(CTQString("abcabc").Count("abc"), 2);
    EXPECT_EQ(CTQString("abc").Count("x"), 0);
}

TEST(CTQString, EmptyPatternsAreRefused)
{
    CTQString s("abc");
    EXPECT_THROW(s.Count(""), CTQLogicException);
    EXPECT_THROW(s.Replace("", "x"), CTQLogicException);
    EXPECT_THROW(s.ReplaceNoCase(nullptr, "x"), CTQLogicException);
    EXPECT_STREQ(s, "abc");
}

TEST(CTQString, ReplacesAndRemovesCharacters)
{
    CTQString s("aAbBaA");
    EXPECT_EQ(s.Replace('a', 'x'), 2);
    EXPECT_STREQ(s, "xAbBxA");
    EXPECT_EQ(s.ReplaceNoCase('b', 'y'), 2);
    EXPECT_STREQ(s, "xAyyxA");
    EXPECT_EQ(s.Remove('x'), 2);
    EXPECT_STREQ(s, "AyyA");
    EXPECT_EQ(s.RemoveNoCase('a'), 2);
    EXPECT_STREQ(s, "yy");
    EXPECT_EQ(s.Remove('q'), 0);
    CTQString u("mixed \xc3\xa9 Case");
    u.MakeUpper();
    EXPECT_STREQ(u, "MIXED \xc3\xa9 CASE");  // multibyte characters are left alone
}

// ---- Inserting, deleting, trimming --------------------------------------------

TEST(CTQString, InsertsAndDeletes)
{
    CTQString s("ace");
    EXPECT_EQ(s.Insert(1, 'b'), 3);
    EXPECT_EQ(s.Insert(3, "d"), 4);
    EXPECT_EQ(s.Insert(5, "fg"), 5);
    EXPECT_STREQ(s, "abcdefg");
    ExpectIndexException([&] { s.Insert(8, 'x'); }, 8, 0, 7);
    ExpectIndexException([&] { s.Insert(-1, "x"); }, -1, 0, 7);
    EXPECT_EQ(s.Delete(1, 2), 7);
    EXPECT_STREQ(s, "adefg");
    EXPECT_EQ(s.Delete(4), 5);
    EXPECT_STREQ(s, "adef");
    ExpectIndexException([&] { s.Delete(4); }, 4, 0, 3);
    ExpectIndexException([&] { s.Delete(0, -1); }, -1, 0, 0x7FFFFFFF);
    ExpectIndexException([&] { s.Delete(2, 3); }, 5, 0, 4);
    EXPECT_STREQ(s, "adef");
}

struct TrimCase {
    const char* text;
    void (*trim)(CTQString&);
    const char* result;
};

TEST(CTQString, Trims)
{
    const TrimCase cases[] = {
        {" \t a b \n", [](CTQString& s) { s.TrimLeft(); }, "a b \n"},
        {" \t a b \n", [](CTQString& s) { s.TrimRight(); }, " \t a b"},
        {"xxaxx", [](CTQString& s) { s.TrimLeft('x'); }, "axx"},
        {"xxaxx", [](CTQString& s) { s.TrimRight('x'); }, "xxa"},
        {"   ", [](CTQString& s) { s.TrimLeft(" "); }, ""},
        {"", [](CTQString& s) { s.TrimLeft(" "); }, ""},
        {"-+a+-", [](CTQString& s) { s.TrimLeft("+-"); }, "a+-"},
        {"line\r\n\n", [](CTQString& s) { s.TrimRight("\n\r"); }, "line"},
        {"\xc2\xa0x", [](CTQString& s) { s.TrimLeft(); }, "\xc2\xa0x"},  // only ASCII white space
    };
    for (const TrimCase& c : cases) {
        CTQString s(c.text);
        c.trim(s);
        EXPECT_STREQ(s, c.result) << '"' << c.text << '"';
    }
}

// ---- Direct buffer access --------------------------------------------------------

TEST(CTQString, BufferIsWrittenAndReleased)
{
    CTQString s("old");
    char* p = s.GetBuffer(10);
    EXPECT_EQ(s.GetLength(), -1);
    std::strcpy(p, "written");
    EXPECT_EQ(s.ReleaseBuffer(), 7);
    EXPECT_STREQ(s, "written");

    p = s.GetBuffer(10);
    std::strcpy(p, "abcdef");
    EXPECT_EQ(s.ReleaseBuffer(3), 3);
    EXPECT_STREQ(s, "abc");
    ExpectIndexException([&] { s.GetBuffer(-1); }, -1, 0, 0x7FFFFFFF);
}

TEST(CTQString, ReleasingABufferWithoutTerminatorNeverReadsPastTheBlock)
{
    CTQString s;
    char* p = s.GetBuffer(8);
    const std::size_t capacity = UsableBlockSize(s) - CTQString::kHeaderSize;
    std::memset(p, 'x', capacity);
    EXPECT_THROW(s.ReleaseBuffer(), CTQIndexException);
    EXPECT_EQ(s.GetLength(), 0);  // still a valid string
    s.Append("ok");
    EXPECT_STREQ(s, "ok");
}

// ---- Splitting and joining ---------------------------------------------------------

TEST(CTQString, SplitsAtTheFirstCharacter)
{
    CTQString left, right;
    EXPECT_EQ(CTQString::SplitAt("key=value=x", left, right, '='), 1);
    EXPECT_STREQ(left, "key");
    EXPECT_STREQ(right, "value=x");
    EXPECT_EQ(CTQString::SplitAt("plain", left, right, '='), 0);
    EXPECT_STREQ(left, "plain");
    EXPECT_STREQ(right, "");

    EXPECT_EQ(CTQString::SplitAtAny("1,2.3", left, right, ".,"), 1);
    EXPECT_STREQ(left, "1");
    EXPECT_STREQ(right, "2.3");
    CTQString text("4.5");
    EXPECT_EQ(CTQString::SplitAtAny(text, left, text, ".,"), 0);  // the right output may be the text
    EXPECT_STREQ(left, "4");
    EXPECT_STREQ(text, "5");
    EXPECT_EQ(CTQString::SplitAtAny("none", left, right, ".,"), -1);
    EXPECT_STREQ(left, "none");
    EXPECT_STREQ(right, "");

    EXPECT_EQ(CTQString::SplitAll(",a,,b;c;", ",;"), (List{"a", "b", "c"}));
    EXPECT_EQ(CTQString::SplitAll("", ",;"), List{});
}

struct SplitCase {
    const char* text;
    List parts;
};

TEST(CTQString, SplitsEscapedLists)
{
    const SplitCase cases[] = {
        {"a,,b", {"a", "", "b"}},
        {"a,", {"a"}},
        {",a", {"", "a"}},
        {"", {}},
        {"a\\,b", {"a,b"}},
        {"a\\xb", {"ab"}},  // an escape before another character drops both
        {"a\\\\b", {"a\\b"}},
        {"a\\", {"a"}},
    };
    for (const SplitCase& c : cases)
        EXPECT_EQ(CTQString::Split(c.text, ',', '\\'), c.parts) << c.text;
}

TEST(CTQString, JoinsEscapedListsThatSplitBack)
{
    const SplitCase cases[] = {
        {"a,,", {"a", ""}},
        {",", {""}},
        {"", {}},
        {"a,b", {"a", "b"}},
        {",,", {"", ""}},
        {"a\\,b", {"a,b"}},  // the last item is escaped as well
        {"x\\\\,\\,", {"x\\", ","}},
    };
    for (const SplitCase& c : cases) {
        const CTQString joined = CTQString::Join(c.parts, ',', '\\');
        EXPECT_STREQ(joined, c.text);
        EXPECT_EQ(CTQString::Split(joined, ',', '\\'), c.parts) << c.text;
    }
}

// ---- Ordering ---------------------------------------------------------------------

TEST(CTQString, OrdersBytesAsUnsigned)
{
    EXPECT_TRUE(CTQString("a") < CTQString("b"));
    EXPECT_TRUE(CTQString("ab") < CTQString("abc"));
    EXPECT_TRUE(CTQString("B") < CTQString("a"));        // case-sensitive
    EXPECT_TRUE(CTQString("z") < CTQString("\xc3\xa9"));  // bytes above 0x7F sort last
    EXPECT_FALSE(CTQString("a") < CTQString("a"));
    EXPECT_TRUE(CTQString("a") == "a");
    EXPECT_TRUE("b" != CTQString("a"));
}

}  // namespace tq_string_test
