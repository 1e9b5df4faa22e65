#include "kernel/catalogs/older_catalog_modules.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "common/files/xml_settings.h"
#include "common/system/dynamic_library.h"
#include "kernel/catalogs/catalog_cache_testing.h"
#include "kernel/objects/test_fixtures/fixture_module.h"

namespace Qev {
namespace older_catalog_modules_test {

using testing::FixtureModule;

class OlderCatalogModulesTest : public testing::CatalogFolderTest {
protected:
    std::string StorePath() const { return kernelFolder / CATALOG_FACTORIES_FILE; }

    std::list<CTQString> Keys()
    {
        CTQXmlSettings store(CATALOG_FACTORIES_STORE);
        store.Load(StorePath().c_str());
        std::list<CTQString> keys;
        store.GetSubKeyNames("", keys);
        return keys;
    }

    OlderCatalogModules Load(const std::string& minimum = "5.1.0")
    {
        OlderCatalogModules loaded;
        LoadOlderCatalogModules(kernel, kernelFolder.Path(), minimum, loaded);
        return loaded;
    }
};

TEST_F(OlderCatalogModulesTest, MissingListIsEmpty)
{
    const OlderCatalogModules loaded = Load();
    EXPECT_TRUE(loaded.catalogs.empty());
    EXPECT_TRUE(loaded.modules.empty());
    EXPECT_TRUE(dispatcher.messages.empty());
}

TEST_F(OlderCatalogModulesTest, OneKeyPerCatalogAndOneBindingPerKey)
{
    AddOlderCatalogModule(kernelFolder.Path(), FixtureModule("catalog_factory_module"));
    AddOlderCatalogModule(kernelFolder.Path(), FixtureModule("catalog_factory_module"));
    EXPECT_EQ(Keys(), (std::list<CTQString>{"legacy_a", "legacy_b"}));

    OlderCatalogModules loaded = Load();
    ASSERT_EQ(loaded.catalogs.size(), 2u);
    EXPECT_EQ(loaded.modules.size(), 2u);
    EXPECT_STREQ(loaded.catalogs[0]->GetID(), "legacy_a");
    EXPECT_STREQ(loaded.catalogs[1]->GetID(), "legacy_b");

    ICatalog* catalog = loaded.catalogs[1].get();
    IBlock* block = catalog->CreateBlock(catalog->GetBlockClasses()->GetByID("pulse"));
    tqc::dynamic_library module(FixtureModule("catalog_factory_module"), tqc::dynamic_library::keep_path);
    auto destroyed = reinterpret_cast<fixture_count_t>(module.get_proc_address("fixture_destroyed_count"));
    const int before = destroyed();
    catalog->DestroyObject(block);
    EXPECT_EQ(destroyed(), before + 1);
    loaded = {};

    RemoveOlderCatalogModule(kernelFolder.Path(), FixtureModule("catalog_factory_module"));
    EXPECT_TRUE(Keys().empty());
}

TEST_F(OlderCatalogModulesTest, FailingKeysAreReportedAndSkipped)
{
    AddOlderCatalogModule(kernelFolder.Path(), FixtureModule("catalog_factory_module"));
    {
        CTQXmlSettings store(CATALOG_FACTORIES_STORE, StorePath().c_str());
        store.WriteString("x", "unknown", "DllIdentifier");
        store.WriteString(FixtureModule("catalog_factory_module").c_str(), "unknown", "RelativePath");
        store.WriteString("x", "no_path", "DllIdentifier");
        store.Close();
    }
    const OlderCatalogModules loaded = Load();
    EXPECT_EQ(loaded.catalogs.size(), 2u);
    ASSERT_EQ(dispatcher.messages.size(), 1u);
    EXPECT_EQ(dispatcher.messages[0].first, MESSAGE_LEVEL_DEBUG);
    EXPECT_EQ(dispatcher.messages[0].second,
              "Failed to load catalog \"unknown\". The following exception occurred: \"No catalog of index -1.\n\"\n");

    // The minimum SDK version applies to these modules.
    dispatcher.messages.clear();
    EXPECT_TRUE(Load("5.2").catalogs.empty());
    EXPECT_EQ(dispatcher.messages.size(), 3u);
}

}  // namespace older_catalog_modules_test
}  // namespace Qev
