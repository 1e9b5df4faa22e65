#include "kernel/objects/sdk_utilities.h"

#include <gtest/gtest.h>

#include <limits>

#include <boost/format.hpp>

#include "kernel/objects/module.h"
#include "kernel/objects/resource_table_messages.h"
#include "kernel/objects/test_fixtures/fake_kernel_services.h"

namespace sdk_utilities_test {

TEST(StringArrays, MakeCloneSetAndFree)
{
    Qev::STRING_ARRAY* array = Qev::NewStringArray(3, "x");
    Qev::SetStringArrayItem(array, 1, "middle");
    Qev::SetStringArrayItem(array, 2, nullptr);
    EXPECT_THROW(Qev::SetStringArrayItem(array, -1, "a"), Qev::ICollectionException);
    EXPECT_THROW(Qev::SetStringArrayItem(array, 3, "a"), Qev::ICollectionException);
    Qev::STRING_ARRAY* copy = Qev::CloneStringArray(array);
    Qev::SetStringArrayItem(array, 0, "changed");
    EXPECT_EQ(Qev::StringArrayToVector(copy), (std::vector<std::string>{"x", "middle", ""}));
    EXPECT_EQ(Qev::GetArrayItem(copy, 2), nullptr);
    Qev::FreeStringArray(&array);
    Qev::FreeStringArray(&copy);
    EXPECT_EQ(array, nullptr);
    Qev::FreeStringArray(&array);
    EXPECT_EQ(Qev::CloneStringArray(nullptr), nullptr);
}

// Joined texts and their split, each way; the split of each join is the list.
TEST(EscapedLists, JoinAndSplitAreInverse)
{
    struct Case {
        std::vector<std::string> items;
        std::string text;
    };
    const Case cases[] = {
        {{}, ""},
        {{"a"}, "a"},
        {{"a", "b"}, "a;b"},
        {{"a;b", "c\\d"}, "a\\;b;c\\\\d"},
        {{"a", "", "b"}, "a;;b"},
        {{"a", ""}, "a;;"},
        {{""}, ";"},
        {{"", ""}, ";;"},
        {{"NotAvailable", "0.000000 1.000000"}, "NotAvailable;0.000000 1.000000"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Qev::JoinEscapedStrings(c.items, ';', '\\'), c.text);
        EXPECT_EQ(Qev::SplitEscapedString(c.text, ';', '\\'), c.items) << c.text;
    }
    // Texts no join writes: a trailing separator adds no item, a lone escape at
    // the end stays, an escaped other character is that character.
    EXPECT_EQ(Qev::SplitEscapedString("a;", ';', '\\'), std::vector<std::string>{"a"});
    EXPECT_EQ(Qev::SplitEscapedString("a\\", ';', '\\'), std::vector<std::string>{"a\\"});
    EXPECT_EQ(Qev::SplitEscapedString("\\x,y", ',', '\\'), (std::vector<std::string>{"x", "y"}));
}

TEST(StringArrays, PairsAndTriples)
{
    char first[] = "a";
    char second[] = "b";
    Qev::STRING_PAIR pair{first, second};
    Qev::STRING_PAIR_ARRAY* pairs = Qev::NewStringPairArray(2, pair);
    Qev::STRING_PAIR_ARRAY* pairCopy = Qev::CloneStringPairArray(pairs);
    EXPECT_STREQ(pairCopy->items[1].second, "b");
    EXPECT_NE(pairCopy->items[1].second, pairs->items[1].second);
    Qev::FreeStringPairArray(&pairs);
    Qev::FreeStringPairArray(&pairCopy);

    Qev::STRING_TRIPLE triple = Qev::MakeStringTriple();
    EXPECT_EQ(triple.first, nullptr);
    Qev::STRING_TRIPLE_ARRAY* triples = Qev::NewStringTripleArray(2, triple);
    Qev::SetStringTripleArrayItem(triples, 1, "base", "development_stage", "alpha");
    const Qev::STRING_TRIPLE item = Qev::GetStringTripleArrayItem(triples, 1);
    EXPECT_STREQ(item.third, "alpha");
    EXPECT_THROW(Qev::GetStringTripleArrayItem(triples, 2), Qev::ICollectionException);
    Qev::FreeStringTripleArray(&triples);
    EXPECT_EQ(triples, nullptr);
}

TEST(Serializables, NullHandling)
{
    EXPECT_EQ(Qev::SerializeToString(nullptr, true), "");
    EXPECT_THROW(Qev::SerializeToString(nullptr, false), Qev::ILogicException);
    EXPECT_TRUE(Qev::SerializablesEqual(nullptr, nullptr, true));
    EXPECT_THROW(Qev::SerializablesEqual(nullptr, nullptr, false), Qev::ILogicException);
}

const tqc::StringTableEntry kStrings[] = {
    {10, 1033, "Gain"},
    {10, 1040, "Guadagno"},
    {10, 0, "Gain (neutral)"},
    {11, 0, "%d items"},
};

const char* LookUp(unsigned id, std::uint16_t language) { return tqc::FindStringEntry(kStrings, id, language); }

class ResourceStrings : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!Qev::GetModuleInstance())
            Qev::InitModule(&m_token, "test");
        Qev::SetModuleStringTable(&LookUp);
    }
    void TearDown() override
    {
        tqc::UnregisterStringTable(Qev::GetModuleInstance());
        Qev::SetModuleLanguage(1033);
    }

    static bool Installed(const char* locale)
    {
        try {
            std::locale probe(locale);
            return true;
        } catch (const std::runtime_error&) {
            return false;
        }
    }

private:
    int m_token = 0;
};

TEST_F(ResourceStrings, CatalogsOpenByLocaleName)
{
    tqc::resource_table_messages<char> messages(Qev::GetModuleInstance());
    EXPECT_EQ(messages.open("", std::locale::classic()), 0);
    EXPECT_EQ(messages.open("catalog", std::locale::classic()), -1);
    if (Installed("en_US.UTF-8")) {
        EXPECT_EQ(messages.open("", std::locale("en_US.UTF-8")), 1033);
    }
    if (Installed("it_IT.UTF-8")) {
        EXPECT_EQ(messages.open("", std::locale("it_IT.UTF-8")), 1040);
    }
    if (Installed("C.UTF-8")) {
        EXPECT_EQ(messages.open("", std::locale("C.UTF-8")), -1);
    }
    struct Case {
        int language;
        int id;
        const char* text;
    } cases[] = {
        {1033, 10, "Gain"}, {1040, 10, "Guadagno"}, {0, 10, "Gain (neutral)"},
        {1031, 10, "Gain (neutral)"}, {1040, 11, "%d items"}, {1033, 12, "default"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(messages.get(c.language, 0, c.id, "default"), c.text) << c.language << " " << c.id;
}

TEST_F(ResourceStrings, LoadResourceStringFollowsTheModuleLanguage)
{
    if (!Installed("en_US.UTF-8") || !Installed("it_IT.UTF-8"))
        GTEST_SKIP() << "the en_US and it_IT locales are not installed";
    Qev::SetModuleLanguage(1033);
    EXPECT_EQ(Qev::LoadResourceString(10), "Gain");
    Qev::SetModuleLanguage(1040);
    EXPECT_EQ(Qev::LoadResourceString(10), "Guadagno");
    EXPECT_EQ(Qev::LoadResourceString(99), "");
}

TEST_F(ResourceStrings, OtherLocalesGiveTheEmptyText)
{
    std::locale previous = std::locale::global(Installed("C.UTF-8") ? std::locale("C.UTF-8") : std::locale::classic());
    Qev::SetModuleLanguage(1031);
    const std::string text = Qev::LoadResourceString(10);
    std::locale::global(previous);
    EXPECT_EQ(text, Installed("C.UTF-8") ? "" : "Gain (neutral)");
}

TEST_F(ResourceStrings, NotificationsAreFormattedCutAndNeverThrow)
{
    Qev::testing::RecordingDispatcher dispatcher;
    const std::string long_text(600, 'z');
    Qev::NotifyEventDispatcherWarning(&dispatcher, nullptr, "%s", long_text.c_str());
    Qev::NotifyEventDispatcherError(&dispatcher, nullptr, 11, 3);
    Qev::NotifyEventDispatcherMessage(&dispatcher, nullptr, Qev::MESSAGE_LEVEL_CRITICAL_ERROR, "%d-%s", 4, "x");
    ASSERT_EQ(dispatcher.messages.size(), 3u);
    EXPECT_EQ(dispatcher.messages[0].first, 2);
    EXPECT_EQ(dispatcher.messages[0].second, long_text.substr(0, 511));
    EXPECT_EQ(dispatcher.messages[1], (std::pair<std::int32_t, std::string>{3, "3 items"}));
    EXPECT_EQ(dispatcher.messages[2], (std::pair<std::int32_t, std::string>{4, "4-x"}));
    dispatcher.throwOnFire = true;
    EXPECT_NO_THROW(Qev::NotifyEventDispatcherDebug(&dispatcher, nullptr, "boom"));
    EXPECT_NO_THROW(Qev::NotifyEventDispatcherMsg(nullptr, nullptr, "nobody"));
}

TEST(Arithmetic, Abs64)
{
    EXPECT_EQ(Qev::Abs64(-5), 5);
    EXPECT_EQ(Qev::Abs64(7), 7);
    EXPECT_EQ(Qev::Abs64(std::numeric_limits<std::int64_t>::min()), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(Qev::Abs64(std::numeric_limits<std::int64_t>::min() + 1), std::numeric_limits<std::int64_t>::max());
    EXPECT_NO_THROW(Qev::DebugTraceString(boost::format("%1%") % 3));
}

}  // namespace sdk_utilities_test
