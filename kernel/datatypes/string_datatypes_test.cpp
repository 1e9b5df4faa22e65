#include "kernel/datatypes/string_datatypes.h"

#include <gtest/gtest.h>

#include "kernel/datatypes/kernel_scalars_fixture.h"

namespace Qev {
namespace string_datatypes_test {

using testing::PayloadOf;
using testing::TextOf;
using testing::ThrownText;

class StringDatatypes : public testing::KernelScalarsFixture {
protected:
    testing::Held<IString> String(const char* value) { return MakeWith<IString>("string", value); }
    testing::Held<IStringPair> Pair(const char* first, const char* second)
    {
        auto pair = Make<IStringPair>("string_pair");
        pair->SetValue(first, second);
        return pair;
    }
};

TEST_F(StringDatatypes, StringForms)
{
    auto empty = String("");
    EXPECT_EQ(TextOf(*empty), "<null>");
    const auto payload = PayloadOf(*empty);
    EXPECT_TRUE(payload.present);
    EXPECT_EQ(payload.bytes, "");

    auto s = String("a;b\\c");
    EXPECT_EQ(TextOf(*s), "a;b\\c");
    EXPECT_EQ(PayloadOf(*s).bytes, "a;b\\c");
    EXPECT_TRUE(s->UnserializeFromText(nullptr));
    EXPECT_STREQ(s->GetValue(), "");

    testing::BlockHolder bytes(std::string("x\0y", 3));
    EXPECT_TRUE(s->Unserialize(bytes.block));
    EXPECT_EQ(PayloadOf(*s).bytes, std::string("x\0y", 3));
    EXPECT_EQ(TextOf(*s), "x");
    // Bytes that start with a NUL have the empty text, which is no text at all.
    testing::BlockHolder nulFirst(std::string("\0y", 2));
    EXPECT_TRUE(s->Unserialize(nulFirst.block));
    EXPECT_EQ(TextOf(*s), "<null>");
    EXPECT_TRUE(s->Unserialize(nullptr));
    EXPECT_STREQ(s->GetValue(), "");
    s->SetValue(nullptr);
    EXPECT_STREQ(s->GetValue(), "");
}

TEST_F(StringDatatypes, StringOrderIsByteOrder)
{
    const struct {
        const char* a;
        const char* b;
        bool less;
    } cases[] = {
        {"apple", "apple pie", true}, {"Zebra", "apple", true}, {"B", "a", true}, {"ab", "abc", true},
        {"same", "same", false},      {"b", "a", false},        {"\xE9", "z", false}, {"", "a", true},
    };
    for (const auto& c : cases) {
        auto a = String(c.a);
        auto b = String(c.b);
        EXPECT_EQ(a->Less(b.get()), c.less) << c.a << " " << c.b;
    }
    auto x = String("same");
    auto y = String("same");
    EXPECT_FALSE(x->Greater(y.get()));
    EXPECT_FALSE(x->NotEqual(y.get()));
    EXPECT_TRUE(x->LessOrEqual(y.get()));
    auto i = Int(1);
    EXPECT_EQ(ThrownText([&] { x->Less(i.get()); }), "Invalid type cast.\n");
}

TEST_F(StringDatatypes, StringCopySwapAndInit)
{
    auto a = String("one");
    auto b = String("two");
    a->SetCreationTime(5);
    a->Swap(b.get());
    EXPECT_STREQ(a->GetValue(), "two");
    EXPECT_STREQ(b->GetValue(), "one");
    EXPECT_EQ(a->GetCreationTime(), 5);
    a->Swap(a.get());
    EXPECT_STREQ(a->GetValue(), "two");
    a->CopyFrom(b.get());
    EXPECT_STREQ(a->GetValue(), "one");
    auto pair = Pair("p", "q");
    EXPECT_EQ(ThrownText([&] { a->CopyFrom(pair.get()); }), "Invalid type cast.\n");
    EXPECT_EQ(ThrownText([&] { a->Swap(pair.get()); }),
              "Datatypes are not compatible as they have different ClassIDs.\n");
    EXPECT_EQ(ThrownText([&] { a->Init(reinterpret_cast<IDatatypeInitInfo*>(b.get())); }),
              "String datatype (Kernel Catalog) does not require InitInfo for its initialization.\n");
}

TEST_F(StringDatatypes, PairTextForm)
{
    const struct {
        const char* first;
        const char* second;
        const char* text;
    } written[] = {
        {"a", "b", "a;b"}, {"a", "", "a;;"}, {"", "", ";;"}, {"x;y", "", "x\\;y;;"}, {"", "z", ";z"},
    };
    for (const auto& c : written) {
        auto pair = Pair(c.first, c.second);
        EXPECT_EQ(TextOf(*pair), c.text);
        auto back = Pair("old", "old");
        ASSERT_TRUE(back->UnserializeFromText(c.text)) << c.text;
        EXPECT_STREQ(back->GetFirst(), c.first) << c.text;
        EXPECT_STREQ(back->GetSecond(), c.second) << c.text;
    }
    auto pair = Pair("old", "older");
    EXPECT_TRUE(pair->UnserializeFromText("a;b;c"));
    EXPECT_STREQ(pair->GetFirst(), "a");
    EXPECT_STREQ(pair->GetSecond(), "c");
    EXPECT_TRUE(pair->UnserializeFromText("abc"));
    EXPECT_STREQ(pair->GetFirst(), "abc");
    EXPECT_STREQ(pair->GetSecond(), "abc");
    EXPECT_FALSE(pair->UnserializeFromText(""));
    EXPECT_FALSE(pair->UnserializeFromText(nullptr));
    EXPECT_STREQ(pair->GetFirst(), "abc");
}

TEST_F(StringDatatypes, PairBinaryFormChecksItsLengths)
{
    auto pair = Pair("ab", "cde");
    EXPECT_EQ(PayloadOf(*pair).bytes, std::string("\x02\x00\x00\x00\x03\x00\x00\x00" "abcde", 13));

    const struct {
        std::string payload;
        bool ok;
        const char* first;
        const char* second;
    } cases[] = {
        {std::string("\x01\x00\x00\x00\x00\x00\x00\x00" "q", 9), true, "q", ""},
        {std::string(""), true, "", ""},
        {std::string("\x02\x00\x00\x00\x03\x00\x00\x00" "abcd", 12), false, "ab", "cde"},
        {std::string("\xFF\xFF\xFF\xFF\x01\x00\x00\x00" "a", 9), false, "ab", "cde"},
        {std::string("\x01\x00\x00\x00", 4), false, "ab", "cde"},
    };
    for (const auto& c : cases) {
        auto read = Pair("ab", "cde");
        testing::BlockHolder block(c.payload);
        EXPECT_EQ(read->Unserialize(block.block), c.ok) << c.payload.size();
        EXPECT_STREQ(read->GetFirst(), c.first);
        EXPECT_STREQ(read->GetSecond(), c.second);
    }
    testing::BlockHolder withNul(std::string("\x03\x00\x00\x00\x01\x00\x00\x00" "a\0bc", 12));
    EXPECT_TRUE(pair->Unserialize(withNul.block));
    EXPECT_EQ(TextOf(*pair), "a;c");
    EXPECT_TRUE(pair->Unserialize(nullptr));
    EXPECT_STREQ(pair->GetFirst(), "");
}

TEST_F(StringDatatypes, PairCopyAndSwap)
{
    auto a = Pair("1", "2");
    auto b = Pair("3", "4");
    a->Swap(b.get());
    EXPECT_STREQ(a->GetFirst(), "3");
    EXPECT_STREQ(b->GetSecond(), "2");
    a->CopyFrom(b.get());
    EXPECT_STREQ(a->GetFirst(), "1");
    EXPECT_TRUE(a->IsEqual(b.get()));
    auto s = String("x");
    EXPECT_EQ(ThrownText([&] { a->CopyFrom(s.get()); }), "Invalid type cast.\n");
}

}  // namespace string_datatypes_test
}  // namespace Qev
