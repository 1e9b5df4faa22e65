#include "kernel/catalogs/catalog_list.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "common/files/test_folder.h"
#include "common/files/xml_settings.h"
#include "qev/IException.h"

namespace Qev {
namespace catalog_list_test {

using tqc::testing::ReadAll;
using tqc::testing::TestFolder;

class CatalogListTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { tqc::XmlInitialize(); }

    // The exception text of a load; empty when it succeeds.
    std::string LoadFailure(CatalogList& list)
    {
        try {
            LoadCatalogList(folder.Path(), list);
            return {};
        } catch (const IException& e) {
            return e.GetDescription();
        }
    }

    TestFolder folder;
};

TEST_F(CatalogListTest, MissingFileGivesAnEmptyListAndCreatesTheArchive)
{
    CatalogList list = {{"stale", "stale_c.qevc"}};
    EXPECT_EQ(LoadFailure(list), "");
    EXPECT_TRUE(list.empty());
    const std::string text = ReadAll(folder / "catalogs.qevl");
    EXPECT_NE(text.find("<boost_serialization"), std::string::npos);
    EXPECT_NE(text.find("<catalogs"), std::string::npos);
    CatalogList again = {{"x", "y"}};
    EXPECT_EQ(LoadFailure(again), "");
    EXPECT_TRUE(again.empty());
}

TEST_F(CatalogListTest, RoundTripKeepsOrderAndSpaces)
{
    const CatalogList saved = {{"base", "base_c.qevc"}, {"my catalog", "my catalog_c.qevc"}, {"a", "a_c.qevc"}};
    SaveCatalogList(folder.Path(), saved);
    CatalogList loaded;
    EXPECT_EQ(LoadFailure(loaded), "");
    EXPECT_EQ(loaded, saved);
    EXPECT_FALSE(std::filesystem::exists(folder / "catalogs.qevl.tmp"));
    EXPECT_EQ(FindCatalogListEntry(loaded, "a"), &loaded[2]);
    EXPECT_EQ(FindCatalogListEntry(loaded, "A"), nullptr);
}

TEST_F(CatalogListTest, ReadsArchivesOfVersionTen)
{
    std::filesystem::copy_file(std::string(QEV_CATALOG_TEST_DATA) + "/catalogs_archive_v10.qevl",
                               folder / "catalogs.qevl");
    CatalogList loaded;
    EXPECT_EQ(LoadFailure(loaded), "");
    EXPECT_EQ(loaded, (CatalogList{{"base", "base_c.qevc"}, {"system catalog", "system_c.qevc"}}));
}

TEST_F(CatalogListTest, OlderFormTable)
{
    struct Case {
        const char* text;
        const char* failure;  // null: loads as `entries`
        CatalogList entries;
    };
    const Case cases[] = {
        {"<Catalogs><Catalog><ClassID>base</ClassID><FileName>base_c.qevc</FileName></Catalog>"
         "<Catalog><ClassID>system</ClassID><FileName>s.qevc</FileName></Catalog></Catalogs>",
         nullptr,
         {{"base", "base_c.qevc"}, {"system", "s.qevc"}}},
        {"<Catalogs/>", nullptr, {}},
        {"<Catalogs><Catalog><FileName>f</FileName><ClassID>base</ClassID></Catalog></Catalogs>",
         "it is neither the list's archive nor its older form", {}},
        {"<Catalogs><Catalog><ClassID></ClassID><FileName>f</FileName></Catalog></Catalogs>",
         "it is not of the list's form (The element ClassID starts with no text)", {}},
        {"<Catalogs><Catalog><ClassID>a</ClassID></Catalog></Catalogs>",
         "it is neither the list's archive nor its older form", {}},
        {"<List><Catalog><ClassID>a</ClassID><FileName>f</FileName></Catalog></List>",
         "it is neither the list's archive nor its older form", {}},
        {"<Catalogs><Catalog>", "it is no XML", {}},
        {"not xml at all", "it is no XML", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        folder.Write("catalogs.qevl", c.text);
        CatalogList loaded;
        // The list's file, named, and what is wrong with it.
        const std::string failure = LoadFailure(loaded);
        if (c.failure) {
            EXPECT_EQ(failure.rfind("the catalog list \"" + (folder / "catalogs.qevl") + "\" is damaged: " + c.failure, 0),
                      0u)
                << failure;
        } else {
            EXPECT_EQ(failure, "");
        }
        if (!c.failure) {
            EXPECT_EQ(loaded, c.entries);
        }
        // The older form is not rewritten by reading it.
        EXPECT_EQ(ReadAll(folder / "catalogs.qevl"), c.text);
    }
}

TEST_F(CatalogListTest, UnwritableFolderReportsTheOutputFile)
{
    const std::string missing = folder / "absent";
    try {
        SaveCatalogList(missing, {});
        ADD_FAILURE() << "no exception";
    } catch (const IException& e) {
        EXPECT_EQ(std::string(e.GetDescription()), "Cannot open output file " + missing + "/catalogs.qevl");
    }
}

}  // namespace catalog_list_test
}  // namespace Qev
