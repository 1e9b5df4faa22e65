#include "common/text/string_table.h"

#include <string>

#include <gtest/gtest.h>

#include "common/text/date_time.h"
#include "common/text/tq_string.h"

namespace string_table_test {

constexpr std::uint16_t kEnglish = 1033;
constexpr std::uint16_t kItalian = 1040;
constexpr std::uint16_t kGerman = 1031;

const std::string kLong = std::string(510, 'a') + "\xc3\xa9" + "tail";  // a 2-byte character across 511

const tqc::StringTableEntry kModuleTable[] = {
    {1, tqc::kNeutralLanguage, "Hello"},
    {1, kItalian, "Ciao"},
    {2, kEnglish, "Only English"},
    {3, tqc::kNeutralLanguage, ""},
    {4, tqc::kNeutralLanguage, kLong.c_str()},
};

const tqc::StringTableEntry kMainTable[] = {
    {10, tqc::kNeutralLanguage, "%d items of %s"},
    {11, tqc::kNeutralLanguage, "%Y/%m/%d"},
    {12, tqc::kNeutralLanguage, "%tH h"},
};

const char* LookupModule(unsigned id, std::uint16_t language) { return tqc::FindStringEntry(kModuleTable, id, language); }
const char* LookupMain(unsigned id, std::uint16_t language) { return tqc::FindStringEntry(kMainTable, id, language); }

const int kModuleToken = 0;
const tqc::ModuleHandle kModule = &kModuleToken;

class StringTables : public ::testing::Test {
 protected:
    void SetUp() override
    {
        tqc::RegisterStringTable(kModule, LookupModule);
        tqc::RegisterStringTable(nullptr, LookupMain);
    }
    void TearDown() override
    {
        tqc::UnregisterStringTable(kModule);
        tqc::UnregisterStringTable(nullptr);
    }
};

TEST_F(StringTables, LoadsTheModulesDefaultTexts)
{
    CTQString s;
    EXPECT_TRUE(s.LoadString(kModule, 1));
    EXPECT_STREQ(s, "Hello");
    EXPECT_TRUE(s.LoadString(kModule, 2));  // no neutral entry: the first one
    EXPECT_STREQ(s, "Only English");
    s = "kept";
    EXPECT_FALSE(s.LoadString(kModule, 3));  // empty entry
    EXPECT_FALSE(s.LoadString(kModule, 99));
    EXPECT_FALSE(s.LoadString(&kLong, 1));   // a module without a table
    EXPECT_STREQ(s, "kept");
}

TEST_F(StringTables, CutsLongTextsAtACharacterBoundary)
{
    CTQString s;
    ASSERT_TRUE(s.LoadString(kModule, 4));
    EXPECT_EQ(s.GetLength(), 510);  // 511 bytes would split the two-byte character
}

TEST_F(StringTables, LoadsPerLanguageWithFallback)
{
    CTQString s;
    EXPECT_TRUE(s.LoadString(kModule, 1, kItalian));
    EXPECT_STREQ(s, "Ciao");
    EXPECT_TRUE(s.LoadString(kModule, 1, kGerman));  // no German entry: the default text
    EXPECT_STREQ(s, "Hello");
    EXPECT_TRUE(s.LoadString(kModule, 3, tqc::kNeutralLanguage));  // an empty entry is found
    EXPECT_STREQ(s, "");
    EXPECT_FALSE(s.LoadString(kModule, 99, kItalian));
    EXPECT_EQ(s.LoadString(kModule, 4, kEnglish), true);
    EXPECT_EQ(s.GetLength(), 510);
}

TEST_F(StringTables, FormatsFromTheMainModule)
{
    CTQString s("old");
    s.FormatFromResource(10, 3, "tea");
    EXPECT_STREQ(s, "3 items of tea");
    s.FormatFromResource(77, 1);
    EXPECT_STREQ(s, "");
    EXPECT_STREQ(CTQDateTime(2024, 3, 5).Format(11u), "2024/03/05");
    EXPECT_STREQ(CTQTimeSpan(26LL * 36'000'000'000).Format(12u), "26 h");
    EXPECT_STREQ(CTQTimeSpan(1).Format(99u), "");
}

TEST_F(StringTables, UnregisteredModulesHaveNoTexts)
{
    tqc::UnregisterStringTable(kModule);
    CTQString s;
    EXPECT_FALSE(s.LoadString(kModule, 1));
    EXPECT_FALSE(s.LoadString(kModule, 1, kItalian));
}

}  // namespace string_table_test

namespace string_table_test {

// Tables searched in order: the first table that answers wins, and for the
// neutral language a table holding the id answers with its first entry even
// when a later table keeps a neutral one.
TEST(StringTableIndex, AnswersAsSearchingTheTablesInTurn)
{
    const tqc::StringTableEntry first[] = {
        {1, kItalian, "uno"}, {1, kEnglish, "one"}, {2, tqc::kNeutralLanguage, "two"}, {2, kItalian, "due"},
    };
    const tqc::StringTableEntry second[] = {
        {1, tqc::kNeutralLanguage, "one, neutral"}, {1, kGerman, "eins"}, {3, kGerman, "drei"}, {2, kEnglish, "two, en"},
    };
    const tqc::StringTableIndex index{first, second};
    struct Case {
        unsigned id;
        std::uint16_t language;
        const char* text;
    };
    const Case cases[] = {
        {1, kItalian, "uno"},     {1, kEnglish, "one"},  {1, kGerman, "eins"},         {1, tqc::kNeutralLanguage, "uno"},
        {2, tqc::kNeutralLanguage, "two"}, {2, kEnglish, "two, en"}, {2, kGerman, nullptr}, {3, kGerman, "drei"},
        {3, tqc::kNeutralLanguage, "drei"}, {3, kItalian, nullptr}, {4, tqc::kNeutralLanguage, nullptr},
    };
    for (const Case& c : cases) {
        const char* text = index.Find(c.id, c.language);
        const char* searched = tqc::FindStringEntry(first, c.id, c.language);
        if (!searched)
            searched = tqc::FindStringEntry(second, c.id, c.language);
        EXPECT_EQ(text ? std::string(text) : "(none)", c.text ? std::string(c.text) : "(none)") << c.id << " " << c.language;
        EXPECT_EQ(text, searched) << c.id << " " << c.language;
    }
}

}  // namespace string_table_test
