#include "common/files/string_table_messages.h"

#include <sys/stat.h>

#include <sstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/files/test_folder.h"
#include "common/system/test_fixtures/scoped_state.h"

namespace tqc {
namespace string_table_messages_test {

using Messages = string_table_messages<char>::Messages;

using fixture::ScopedVariable;

class StringTableMessages : public ::testing::Test {
protected:
    StringTableMessages() { m_facet.RegisterKey("IDS_COMMANDLINE_HELP", 101); }

    Messages Read(const std::string& text) const
    {
        std::istringstream in(text);
        return m_facet.ReadMessages(in);
    }

    std::string Get(std::messages_base::catalog value, int id) const { return m_facet.get(value, 1, id, "-"); }

    string_table_messages<char> m_facet;
};

TEST_F(StringTableMessages, ReadsEntriesOfIdSetAndText)
{
    struct Case {
        const char* text;
        Messages expected;
    };
    const Case cases[] = {
        {"101;1;print help\n", {{{101, 1}, "print help"}}},
        {"  101 ; 1 ;  \"quoted text\"  \n", {{{101, 1}, "quoted text"}}},
        {"IDS_COMMANDLINE_HELP;1;first\\nsecond\\tthird\\r\n", {{{101, 1}, "first\nsecond\tthird\r"}}},
        {"7;2;a;b;c\n", {{{7, 2}, "a;b;c"}}},
        {"5;1;old\n5;1;new\n", {{{5, 1}, "new"}}},
        {"// comment\n# comment\n; comment\n\n6;1;kept\n", {{{6, 1}, "kept"}}},
        {"IDS_UNKNOWN;1;ignored\n8;1;kept\n", {{{8, 1}, "kept"}}},
        {"9;only one separator\n;1;no id\n10;;no set\n", {}},
        {"11;1;\"\"\"triple\"\"\"\n", {{{11, 1}, "triple"}}},
        {"12;1;last line without a line end", {{{12, 1}, "last line without a line end"}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Read(c.text), c.expected) << c.text;
}

TEST_F(StringTableMessages, ALineTooLongEndsTheReading)
{
    const std::string text = "1;1;before\n2;1;" + std::string(5000, 'x') + "\n3;1;after\n";
    EXPECT_EQ(Read(text), (Messages{{{1, 1}, "before"}}));
}

TEST(StringTableLanguageSuffixes, FollowTheLocaleName)
{
    using Suffixes = std::vector<std::string>;
    EXPECT_EQ(string_table_messages<char>::LanguageSuffixes("C"), (Suffixes{"c", "en", "it"}));
    EXPECT_EQ(string_table_messages<char>::LanguageSuffixes("it_IT.UTF-8"),
              (Suffixes{"it_it.utf-8", "it_it", "it", "en"}));
    EXPECT_EQ(string_table_messages<char>::LanguageSuffixes("Italian_Italy.1252"),
              (Suffixes{"italian_italy.1252", "italian_italy", "it", "en"}));
    EXPECT_EQ(string_table_messages<char>::LanguageSuffixes("English_United States.1252"),
              (Suffixes{"english_united_states.1252", "english_united_states", "en", "it"}));
    EXPECT_EQ(string_table_messages<char>::LanguageSuffixes("en"), (Suffixes{"en", "it"}));
}

TEST_F(StringTableMessages, EverySuffixOfAFolderComesBeforeTheNextFolder)
{
    testing::TestFolder user;
    testing::TestFolder root;
    user.Write("qev_test_catalog.it", "1;1;italiano\n");
    root.Write("qev_test_catalog.en", "1;1;english\n");
    const ScopedVariable userRoot("TQC_USER_ROOT", user.Path());
    const ScopedVariable systemRoot("TQC_ROOT", root.Path());

    const auto file = string_table_messages<char>::FindMessageFile("qev_test_catalog", std::locale::classic());
    EXPECT_EQ(file.string(), user / "qev_test_catalog.it");

    const auto value = m_facet.open("qev_test_catalog", std::locale::classic());
    EXPECT_EQ(Get(value, 1), "italiano");
    m_facet.close(value);
}

TEST_F(StringTableMessages, SearchesTheSlnFolderOfARoot)
{
    testing::TestFolder root;
    root.MakeFolder("_sln");
    root.Write("_sln/qev_test_catalog.en", "1;1;solution\n");
    const ScopedVariable systemRoot("TQC_ROOT", root.Path());
    EXPECT_EQ(string_table_messages<char>::FindMessageFile("qev_test_catalog", std::locale::classic()).string(),
              root / "_sln/qev_test_catalog.en");
    EXPECT_TRUE(string_table_messages<char>::FindMessageFile("qev_no_such_catalog", std::locale::classic()).empty());
    EXPECT_EQ(m_facet.open("qev_no_such_catalog", std::locale::classic()), -1);
}

TEST_F(StringTableMessages, ACatalogIsSharedUntilClosedAsOftenAsOpened)
{
    testing::TestFolder root;
    root.Write("qev_test_catalog.en", "IDS_COMMANDLINE_HELP;1;help\n");
    const ScopedVariable systemRoot("TQC_ROOT", root.Path());

    const auto first = m_facet.open("qev_test_catalog", std::locale::classic());
    const auto second = m_facet.open("qev_test_catalog", std::locale::classic());
    ASSERT_GE(first, 1);
    EXPECT_EQ(second, first);
    EXPECT_EQ(Get(first, 101), "help");
    EXPECT_EQ(Get(first, 102), "-");
    m_facet.close(first);
    EXPECT_EQ(Get(first, 101), "help");
    m_facet.close(first);
    EXPECT_EQ(Get(first, 101), "-");
    m_facet.close(first);  // no longer open: nothing happens
}

// A folder or a FIFO of a catalog file's name is no regular file: it is
// passed over, never opened (a FIFO would keep the reader waiting for a
// writer), and said; the next candidate is taken, and without one the
// catalog does not open.
TEST_F(StringTableMessages, AFolderOrAFifoInPlaceOfAFileIsPassedOverAndSaid)
{
    for (const bool fifo : {false, true}) {
        SCOPED_TRACE(fifo ? "a FIFO" : "a folder");
        testing::TestFolder root;
        const std::string entry = root / "qev_test_catalog.en";
        if (fifo)
            ASSERT_EQ(::mkfifo(entry.c_str(), 0600), 0);
        else
            root.MakeFolder("qev_test_catalog.en");
        const ScopedVariable systemRoot("TQC_ROOT", root.Path());
        string_table_messages<char> facet;
        EXPECT_LT(facet.open("qev_test_catalog", std::locale::classic()), 0);
        EXPECT_THAT(facet.PassedOver(),
                    ::testing::ElementsAre("\"" + entry + "\" is passed over: " +
                                           (fifo ? "it is not a regular file (a FIFO, a device or a socket)"
                                                 : "it is a folder, not a file")));
        // The next candidate, in the next suffix's place.
        root.Write("qev_test_catalog.it", "1;1;uno\n");
        const auto value = facet.open("qev_test_catalog", std::locale::classic());
        ASSERT_GE(value, 1);
        EXPECT_EQ(facet.get(value, 1, 1, "-"), "uno");
        facet.close(value);
        EXPECT_EQ(facet.PassedOver().size(), 1u) << "each said once";
    }
}

}  // namespace string_table_messages_test
}  // namespace tqc
