#include "kernel/catalogs/older_catalog_modules.h"

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/files/test_folder.h"
#include "common/files/xml_part.h"
#include "common/files/xml_settings.h"
#include "common/system/dynamic_library.h"
#include "kernel/catalogs/catalog_cache_testing.h"
#include "kernel/catalogs/older_catalog_cache.h"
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

// The catalogs a load gave that are served from their caches (not bound).
std::size_t StandIns(const OlderCatalogModules& loaded)
{
    std::size_t count = 0;
    for (const counted_ref<ICatalog>& catalog : loaded.catalogs)
        if (const auto* standIn = dynamic_cast<const COlderCatalogStandIn*>(catalog.get()); standIn && !standIn->IsBound())
            ++count;
    return count;
}

// The first load makes the catalogs through the module and keeps them; the
// next lists the same classes without binding the module, which the first
// object of one of them binds; that object is made by the module's catalog
// and ended in its code.
TEST_F(OlderCatalogModulesTest, ServedFromTheCacheUntilAnObjectIsMade)
{
    AddOlderCatalogModule(kernelFolder.Path(), FixtureModule("catalog_factory_module"));
    const OlderCatalogModules first = Load();
    ASSERT_EQ(first.catalogs.size(), 2u);
    EXPECT_EQ(StandIns(first), 0u);
    EXPECT_EQ(first.modules.size(), 2u);
    for (const char* cache : {"legacy_a.older.qevc", "legacy_b.older.qevc"})
        EXPECT_TRUE(std::filesystem::is_regular_file(catalogsFolder + "/" + cache)) << cache;

    const OlderCatalogModules cached = Load();
    ASSERT_EQ(cached.catalogs.size(), 2u);
    EXPECT_EQ(StandIns(cached), 2u);
    EXPECT_TRUE(cached.modules.empty());
    for (const auto& [level, message] : dispatcher.messages)
        ADD_FAILURE() << level << " " << message;
    ICatalog* catalog = cached.catalogs[0].get();
    EXPECT_STREQ(catalog->GetID(), "legacy_a");
    EXPECT_STREQ(catalog->GetName(), "legacy_a");
    EXPECT_STREQ(catalog->GetDescription(), "Older catalog");
    ASSERT_TRUE(catalog->GetBlockClasses()->Contains("pulse"));
    IBlockClass* pulse = catalog->GetBlockClasses()->GetByID("pulse");
    EXPECT_STREQ(pulse->GetName(), "Pulse");
    ASSERT_EQ(catalog->GetLibrary()->GetLibraries()->GetCount(), 1);
    EXPECT_STREQ(catalog->GetLibrary()->GetLibraries()->GetAt(0)->GetID(), "Legacy");

    IBlock* block = catalog->CreateBlock(pulse);
    ASSERT_NE(block, nullptr);
    auto* standIn = dynamic_cast<COlderCatalogStandIn*>(catalog);
    EXPECT_TRUE(standIn->IsBound());
    // Made of the module's own class, not of the one the cache describes.
    EXPECT_NE(block->GetClass(), pulse);
    EXPECT_STREQ(block->GetClass()->GetID(), "pulse");
    EXPECT_EQ(standIn->GetModules().size(), 1u);
    catalog->DestroyObject(block);
    EXPECT_FALSE(dynamic_cast<COlderCatalogStandIn*>(cached.catalogs[1].get())->IsBound());
}

// A cache that cannot be used (empty, cut short, not text, for another
// catalog, a folder or a pipe in its place) makes the module make its
// catalog, as a missing one does; a file is written anew, and serves the
// next start.
TEST_F(OlderCatalogModulesTest, ACacheThatCannotBeUsedIsMadeAgain)
{
    AddOlderCatalogModule(kernelFolder.Path(), FixtureModule("catalog_factory_module"));
    static_cast<void>(Load());
    const std::string cache = catalogsFolder + "/legacy_a.older.qevc";
    const std::string good = tqc::testing::ReadAll(cache);
    std::string other = good;
    other.replace(other.find("ID=\"legacy_a\""), 14, "ID=\"legacy_x\"");
    struct Case {
        const char* name;
        std::string content;
    };
    const std::vector<Case> files = {{"empty", ""},
                                     {"cut short", good.substr(0, good.size() / 2)},
                                     {"not text", std::string("\xff\xfe\x00<Catalog", 12)},
                                     {"another catalog", other}};
    for (const Case& broken : files) {
        std::filesystem::remove_all(cache);
        kernelFolder.Write("Catalogs/legacy_a.older.qevc", broken.content);
        dispatcher.messages.clear();
        const OlderCatalogModules loaded = Load();
        ASSERT_EQ(loaded.catalogs.size(), 2u) << broken.name;
        EXPECT_EQ(StandIns(loaded), 1u) << broken.name;
        EXPECT_TRUE(dispatcher.messages.empty()) << broken.name;
        EXPECT_EQ(StandIns(Load()), 2u) << broken.name;
    }
    for (const char* kind : {"folder", "pipe"}) {
        std::filesystem::remove_all(cache);
        if (std::string(kind) == "folder")
            std::filesystem::create_directory(cache);
        else
            ASSERT_EQ(::mkfifo(cache.c_str(), 0600), 0);
        // Left as it is: the catalog is kept in the next file of its name.
        std::filesystem::remove(catalogsFolder + "/legacy_a.older.2.qevc");
        dispatcher.messages.clear();
        const OlderCatalogModules loaded = Load();
        ASSERT_EQ(loaded.catalogs.size(), 2u) << kind;
        EXPECT_EQ(StandIns(loaded), 1u) << kind;
        EXPECT_TRUE(dispatcher.messages.empty()) << kind;
        EXPECT_TRUE(std::filesystem::is_regular_file(catalogsFolder + "/legacy_a.older.2.qevc")) << kind;
        EXPECT_EQ(StandIns(Load()), 2u) << kind;
    }
    // With no file of its names left to write, the catalog is its module's at every start.
    for (int variant = 1; variant < kOlderCacheVariants; ++variant) {
        const std::string other = catalogsFolder + "/" + OlderCacheFileName("legacy_a", variant);
        std::filesystem::remove(other);
        std::filesystem::create_directory(other);
    }
    dispatcher.messages.clear();
    const OlderCatalogModules unwritable = Load();
    EXPECT_EQ(StandIns(unwritable), 1u);
    ASSERT_EQ(dispatcher.messages.size(), 1u);
    EXPECT_EQ(dispatcher.messages[0].first, MESSAGE_LEVEL_DEBUG);
    EXPECT_EQ(dispatcher.messages[0].second.rfind("Catalog \"legacy_a\" is made by its module at every start: ", 0), 0u)
        << dispatcher.messages[0].second;
    for (int variant = 0; variant < kOlderCacheVariants; ++variant)
        std::filesystem::remove_all(catalogsFolder + "/" + OlderCacheFileName("legacy_a", variant));
}

// An input or a warning the cache file cannot hold (a path that is not
// UTF-8) leaves the catalog its module's at every start, and nothing written.
TEST_F(OlderCatalogModulesTest, TextsTheCacheCannotHoldWriteNoCache)
{
    const counted_ref<CUserDll> module(new CUserDll(FixtureModule("catalog_factory_module"), QEV_USERDLL_CATALOG_FACTORY, "0"));
    ICatalogFactory* factory = module->GetCatalogFactory();
    const counted_ref<ICatalog> catalog(factory->CreateCatalog(0, &services));
    const std::string file = catalogsFolder + "/legacy_a.older.qevc";
    const std::vector<std::pair<std::vector<CatalogInput>, std::vector<CatalogMessage>>> cases = {
        {{{CATALOG_INPUT_FILE, "/plug-ins/\xff\xfe.so", "none"}}, {}},
        {{}, {{MESSAGE_LEVEL_WARNING, "The plug-in \"\xc3\" is refused"}}},
        {{{CATALOG_INPUT_ENVIRONMENT, "A\x01", "unset"}}, {}}};
    for (const auto& [inputs, messages] : cases) {
        const std::string problem = WriteOlderCatalogCache(catalogsFolder, *catalog.get(), *module.get(), inputs, messages);
        EXPECT_NE(problem.find("cannot be kept"), std::string::npos) << problem;
        EXPECT_FALSE(std::filesystem::exists(file));
    }
    EXPECT_EQ(WriteOlderCatalogCache(catalogsFolder, *catalog.get(), *module.get(), {}, {}), "");
    EXPECT_TRUE(std::filesystem::is_regular_file(file));
}

// Removing the module takes its kept catalogs with its keys.
TEST_F(OlderCatalogModulesTest, RemovingTheModuleRemovesItsCaches)
{
    AddOlderCatalogModule(kernelFolder.Path(), FixtureModule("catalog_factory_module"));
    static_cast<void>(Load());
    ASSERT_TRUE(std::filesystem::is_regular_file(catalogsFolder + "/legacy_b.older.qevc"));
    RemoveOlderCatalogModule(kernelFolder.Path(), FixtureModule("catalog_factory_module"));
    EXPECT_FALSE(std::filesystem::exists(catalogsFolder + "/legacy_a.older.qevc"));
    EXPECT_FALSE(std::filesystem::exists(catalogsFolder + "/legacy_b.older.qevc"));
    EXPECT_TRUE(Load().catalogs.empty());
}

// A module file that changed since its catalogs were kept is bound, and the
// caches are written for the new file.
TEST_F(OlderCatalogModulesTest, AChangedModuleIsBoundAndItsCachesWrittenAgain)
{
    const std::string module = kernelFolder / "factory_copy.so";
    std::filesystem::copy_file(FixtureModule("catalog_factory_module"), module);
    AddOlderCatalogModule(kernelFolder.Path(), module);
    static_cast<void>(Load());
    EXPECT_EQ(StandIns(Load()), 2u);
    std::filesystem::last_write_time(module, std::filesystem::last_write_time(module) + std::chrono::seconds(5));
    const OlderCatalogModules changed = Load();
    EXPECT_EQ(StandIns(changed), 0u);
    EXPECT_EQ(changed.modules.size(), 2u);
    EXPECT_EQ(StandIns(Load()), 2u);
}

// The list as the settings store writes it, with the fixture module under
// two keys, one key without a path and one nested key the loader passes over.
std::string StoreText(const std::string& module)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\n"
           "<Qevra_Catalog_Factories>\n\n"
           "  <Key Name=\"legacy_b\">\n"
           "    <Value Name=\"DllIdentifier\" Type=\"String\">x</Value>\n"
           "    <Value Name=\"RelativePath\" Type=\"String\">" + module + "</Value>\n"
           "  </Key>\n\n"
           "  <Key Name=\"no_path\">\n"
           "    <Value Name=\"DllIdentifier\" Type=\"String\">x</Value>\n"
           "    <Value Name=\"RelativePath\" Type=\"Integer\">3</Value>\n"
           "    <Key Name=\"inner\"><Value Name=\"RelativePath\" Type=\"String\">" + module + "</Value></Key>\n"
           "  </Key>\n\n"
           "  <Key Name=\"legacy_a\">\n"
           "    <Value Name=\"RelativePath\" Type=\"String\">" + module + "</Value>\n"
           "  </Key>\n\n"
           "</Qevra_Catalog_Factories>\n";
}

// What the kernel makes of a list of its own (the catalog ids in order, then
// the notices), and whether it loaded the XML part on the way.
struct ListRead {
    std::vector<std::string> catalogs;
    std::vector<std::string> messages;
    bool xmlPartLoaded = false;
};

ListRead ReadListOnce(const std::string& text)
{
    tqc::testing::TestFolder folder;
    folder.Write(CATALOG_FACTORIES_FILE, text);
    testing::FakeKernelServices services;
    testing::RecordingDispatcher dispatcher;
    testing::FakeObject<IObject> source;
    const CatalogKernel kernel{&services, &dispatcher, &source, nullptr};
    ListRead read;
    try {
        OlderCatalogModules loaded;
        LoadOlderCatalogModules(kernel, folder.Path(), "5.1.0", loaded);
        for (const counted_ref<ICatalog>& catalog : loaded.catalogs)
            read.catalogs.emplace_back(catalog->GetID());
    } catch (const IException& e) {
        read.messages.emplace_back(e.GetDescription());
    }
    for (const auto& [level, message] : dispatcher.messages)
        read.messages.push_back(message);
    read.xmlPartLoaded = tqc::IsXmlPartLoaded();
    return read;
}

// The list that the store writes is read without the XML part, in the
// store's key order and by its rules of values, in a process of its own (the
// other cases of this program start the XML library).
// Exits 0 when the list of the store's own form gives its catalogs in key
// order and no notice, without the XML part; 1 otherwise.
[[noreturn]] void ReadStoreListAndExit()
{
    const ListRead read = ReadListOnce(StoreText(FixtureModule("catalog_factory_module")));
    const bool expected = read.catalogs == std::vector<std::string>{"legacy_b", "legacy_a"} && read.messages.empty() &&
                          !read.xmlPartLoaded;
    if (!expected)
        std::fprintf(stderr, "catalogs %zu, messages %zu, XML part %d\n", read.catalogs.size(), read.messages.size(),
                     read.xmlPartLoaded);
    tqc::testing::ExitAtOnce(expected ? 0 : 1);
}

TEST(OlderCatalogList, IsReadWithoutTheXmlPart)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(ReadStoreListAndExit(), ::testing::ExitedWithCode(0), "");
}

// A list that is no plain document (here, another encoding) is read by the
// XML part as before; a list that is not well formed or whose root element is
// not the store's is the store's failure 391.
TEST(OlderCatalogList, WhatThePlainReaderDeclinesAndBrokenLists)
{
    const std::string module = FixtureModule("catalog_factory_module");
    std::string latin = StoreText(module);
    latin.replace(latin.find("UTF-8"), 5, "ISO-8859-1");
    const ListRead declined = ReadListOnce(latin);
    EXPECT_EQ(declined.catalogs, (std::vector<std::string>{"legacy_b", "legacy_a"}));
    EXPECT_TRUE(declined.xmlPartLoaded);
    const std::string text = StoreText(module);
    for (const std::string& broken :
         {text.substr(0, text.size() / 2), std::string("<Other_Store/>"), std::string()}) {
        const ListRead read = ReadListOnce(broken);
        EXPECT_TRUE(read.catalogs.empty());
        // Said as a list that cannot be read, with the file and the fault.
        ASSERT_EQ(read.messages.size(), 1u) << broken;
        EXPECT_THAT(read.messages[0], ::testing::HasSubstr("The list of older catalog modules \""));
        EXPECT_THAT(read.messages[0], ::testing::HasSubstr(std::string(CATALOG_FACTORIES_FILE) + "\" cannot be read: "));
        EXPECT_THAT(read.messages[0], ::testing::ContainsRegex("it is not well formed|its root element is not "
                                                               "Qevra_Catalog_Factories"))
            << broken;
    }
}

}  // namespace older_catalog_modules_test
}  // namespace Qev
