// Registration of fixture catalog modules into a fresh kernel folder, and the
// start from the caches it wrote: the loading sequence the kernel object runs.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <latch>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <sys/inotify.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/system/dynamic_library.h"
#include "kernel/catalogs/catalog_cache_testing.h"
#include "kernel/catalogs/catalog_list.h"
#include "common/files/xml_document.h"
#include "kernel/objects/module_bitmaps.h"
#include "kernel/objects/test_fixtures/fixture_module.h"

namespace Qev {
namespace catalog_loading_test {

namespace xml = tqc::xml;

using testing::FixtureModule;
using tqc::testing::ReadAll;

class CatalogLoadingTest : public testing::CatalogFolderTest {
protected:
    std::string RegisterFailure(const std::string& module)
    {
        try {
            CUserCatalogImpl::RegisterModule(catalogsFolder, FixtureModule(module));
            return {};
        } catch (const IException& e) {
            return e.GetDescription();
        }
    }

    std::string UnregisterFailure(const std::string& module)
    {
        try {
            CUserCatalogImpl::UnregisterModule(catalogsFolder, FixtureModule(module));
            return {};
        } catch (const IException& e) {
            return e.GetDescription();
        }
    }

    CatalogList List()
    {
        CatalogList list;
        LoadCatalogList(catalogsFolder, list);
        return list;
    }

    std::string CachePath(const std::string& name) const { return catalogsFolder + "/" + name; }

    std::size_t Count(const xml::Document& document, const char* name) const
    {
        return xml::FindElements(document.get(), name).size();
    }
};

TEST_F(CatalogLoadingTest, MakeCacheFileNameAvoidsExistingFiles)
{
    EXPECT_EQ(CUserCatalogImpl::MakeCacheFileName(catalogsFolder, "base"), "base_c.qevc");
    kernelFolder.Write("Catalogs/base_c.qevc");
    EXPECT_EQ(CUserCatalogImpl::MakeCacheFileName(catalogsFolder, "base"), "base_c_c.qevc");
    EXPECT_EQ(CUserCatalogImpl::MakeCacheFileName(catalogsFolder, "a/b:c*"), "a_b_c__c.qevc");
}

TEST_F(CatalogLoadingTest, RegistrationWritesTheCacheAndTheList)
{
    ASSERT_EQ(RegisterFailure("catalog_demo_a"), "");
    EXPECT_EQ(List(), (CatalogList{{"demo", "demo_c.qevc"}}));
    const xml::Document cache = xml::Document::Parse(CachePath("demo_c.qevc"));
    xml::Element* root = cache.Root();
    EXPECT_EQ(xml::GetAttribute(root, "Version"), "1.0");
    EXPECT_EQ(xml::GetAttribute(root, "ID"), "demo");
    // A registrant module describes itself in every language it declares.
    xml::Element* english = xml::FindElementByID(cache.get(), "Language", "0x409");
    xml::Element* italian = xml::FindElementByID(cache.get(), "Language", "0x410");
    ASSERT_NE(english, nullptr);
    ASSERT_NE(italian, nullptr);
    EXPECT_EQ(Count(cache, "Language"), 2u);
    EXPECT_EQ(xml::GetText(xml::FindElement(english, "CatalogName")), "Demo");
    EXPECT_EQ(xml::GetText(xml::FindElement(italian, "CatalogName")), "Prova");
    EXPECT_EQ(xml::GetText(xml::FindElement(xml::FindElement(italian, "BlockClass"), "Name")), "Contatore");
    EXPECT_EQ(xml::GetText(xml::FindElement(xml::FindElement(italian, "BlockClass"), "Libraries")), "Prova.Contatori");
    EXPECT_EQ(xml::GetAttribute(english, "BitmapID"), "0");
    EXPECT_EQ(xml::GetAttribute(italian, "BitmapID"), "0");
    xml::Element* module = xml::FindElement(cache.get(), "Module");
    EXPECT_EQ(xml::GetAttribute(module, "ID"), "catalog_demo_a_{3F2A9C1E-7B4D-4E21-8C5A-1D9E6B0F2A47}");
    const std::string stored = xml::GetAttribute(module, "FileName");
    EXPECT_NE(stored.front(), '/');
    EXPECT_TRUE(std::filesystem::equivalent(std::filesystem::path(catalogsFolder) / stored,
                                            FixtureModule("catalog_demo_a")));
    // Block bitmap 7, catalog and datatype bitmap 8: two numbers.
    EXPECT_EQ(xml::GetAttribute(xml::FindElement(cache.get(), "Bitmaps"), "NextID"), "2");
    EXPECT_EQ(Count(cache, "Bitmap"), 2u);
    // The block's picture, the module's resource bytes in Base64 (with line breaks).
    std::string text = xml::GetText(xml::FindElementByID(cache.get(), "Bitmap", "1"));
    std::erase(text, '\n');
    EXPECT_EQ(text, "KAAAAAIAAAACAAAAAQAYAAAAAAAQAAAAAAAAAAAAAAAAAAAAAAAAAP8AAP8AAAAA/wAA/wAAAAA=");
    xml::Element* device = xml::FindElement(cache.get(), "DeviceClass");
    EXPECT_EQ(xml::GetAttribute(device, "Shared"), "1");
    EXPECT_EQ(Count(cache, "BlockClass"), 2u);  // one per language
    xml::Element* block = xml::FindElement(english, "BlockClass");
    EXPECT_EQ(xml::GetAttribute(block, "BitmapID"), "1");
    EXPECT_EQ(xml::GetText(xml::FindElement(block, "Libraries")), "Test.Counters;Other");
    EXPECT_EQ(xml::FindElements(block, "AuthorTag").size(), 2u);
    EXPECT_FALSE(std::filesystem::exists(CachePath("demo_c.qevc.tmp")));
}

// A class listed in the English signature alone is described in every
// language of the cache, with its English texts.
TEST_F(CatalogLoadingTest, EveryLanguageOfTheCacheDescribesTheClassesOfEnglishAlone)
{
    ASSERT_EQ(RegisterFailure("catalog_english_only"), "");
    const xml::Document cache = xml::Document::Parse(CachePath("englishonly_c.qevc"));
    xml::Element* english = xml::FindElementByID(cache.get(), "Language", "0x409");
    xml::Element* italian = xml::FindElementByID(cache.get(), "Language", "0x410");
    ASSERT_NE(english, nullptr);
    ASSERT_NE(italian, nullptr);
    const auto name = [](xml::Element* language, const char* id) -> std::string {
        for (xml::Element* block : xml::FindElements(language, "BlockClass"))
            if (xml::GetAttribute(block, "ID") == id)
                return xml::GetText(xml::FindElement(block, "Name"));
        return "(none)";
    };
    EXPECT_EQ(name(english, "english_only"), "English only");
    EXPECT_EQ(name(italian, "english_only"), "English only");
    EXPECT_EQ(name(italian, "counter"), "Contatore");
    EXPECT_EQ(xml::FindElements(italian, "BlockClass").size(), 2u);
}

TEST_F(CatalogLoadingTest, ReRegistrationAndASecondModuleOfTheCatalog)
{
    ASSERT_EQ(RegisterFailure("catalog_demo_a"), "");
    ASSERT_EQ(RegisterFailure("catalog_demo_a"), "");
    {
        const xml::Document cache = xml::Document::Parse(CachePath("demo_c.qevc"));
        EXPECT_EQ(Count(cache, "Module"), 1u);
        EXPECT_EQ(Count(cache, "BlockClass"), 2u);  // English and Italian
        EXPECT_EQ(Count(cache, "Bitmap"), 2u);
        EXPECT_EQ(xml::GetAttribute(xml::FindElement(cache.get(), "Bitmaps"), "NextID"), "4");
    }
    ASSERT_EQ(RegisterFailure("catalog_demo_b"), "");
    const xml::Document cache = xml::Document::Parse(CachePath("demo_c.qevc"));
    EXPECT_EQ(Count(cache, "Module"), 2u);
    EXPECT_EQ(Count(cache, "Language"), 2u);
    EXPECT_EQ(Count(cache, "BlockClass"), 4u);
    EXPECT_EQ(List().size(), 1u);

    ASSERT_EQ(UnregisterFailure("catalog_demo_a"), "");
    ASSERT_EQ(UnregisterFailure("catalog_demo_b"), "");
    const xml::Document empty = xml::Document::Parse(CachePath("demo_c.qevc"));
    EXPECT_EQ(Count(empty, "Module"), 0u);
    EXPECT_EQ(Count(empty, "BlockClass"), 0u);
    EXPECT_EQ(Count(empty, "Language"), 2u);
    EXPECT_EQ(xml::GetText(xml::FindElement(empty.get(), "CatalogName")), "Demo");
    EXPECT_EQ(List().size(), 1u);
}

TEST_F(CatalogLoadingTest, FailedRegistrationLeavesTheFilesAsTheyWere)
{
    ASSERT_EQ(RegisterFailure("catalog_demo_a"), "");
    std::string cache = ReadAll(CachePath("demo_c.qevc"));
    const std::string::size_type at = cache.find("NextID=\"2\"");
    ASSERT_NE(at, std::string::npos);
    cache.replace(at, 10, "NextID=\"x\"");
    kernelFolder.Write("Catalogs/demo_c.qevc", cache);
    EXPECT_EQ(RegisterFailure("catalog_demo_a"), "<Logic Exception>");
    EXPECT_EQ(ReadAll(CachePath("demo_c.qevc")), cache);

    // A datatype without company would make the cache unreadable: refused, and
    // neither a cache nor a list entry appears.
    const std::string list = ReadAll(catalogsFolder + "/catalogs.qevl");
    EXPECT_EQ(RegisterFailure("catalog_no_company"),
              "Class \"sample\" (DatatypeClass) has no company; the module cannot be registered.\n");
    EXPECT_FALSE(std::filesystem::exists(CachePath("nocompany_c.qevc")));
    EXPECT_EQ(ReadAll(catalogsFolder + "/catalogs.qevl"), list);
}

// What the reader would refuse or drop is refused when the module is
// registered, with a text that names the module and what is wrong, and
// nothing is written.
TEST_F(CatalogLoadingTest, RegistrationRefusesWhatTheCacheCouldNotGiveBack)
{
    const struct {
        const char* module;
        const char* cache;
        std::string failure;
    } cases[] = {
        {"catalog_not_utf8", "notutf8_c.qevc",
         "Module \"" + FixtureModule("catalog_not_utf8") +
             "\" cannot be registered: the Descr of BlockClass \"counter\" (language 0x409) is not UTF-8: "
             "\"Counts its inputs \\xA9 Tenquil\"\n"},
        {"catalog_control_text", "controltext_c.qevc",
         "Module \"" + FixtureModule("catalog_control_text") +
             "\" cannot be registered: the Name of BlockClass \"counter\" (language 0x409) holds U+0007, which an "
             "XML document cannot hold: \"Counter\\x07\"\n"},
        {"catalog_no_library", "nolibrary_c.qevc",
         "Class \"counter\" (BlockClass) has no library path; the module cannot be registered.\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RegisterFailure(c.module), c.failure);
        EXPECT_FALSE(std::filesystem::exists(CachePath(c.cache))) << c.module;
    }
    EXPECT_TRUE(List().empty());
}

// A module path and a catalogs folder given relative to the working folder
// are stored as the places they name, so that a kernel started from any
// folder finds the module.
TEST_F(CatalogLoadingTest, RelativePathsAreStoredAsThePlacesTheyName)
{
    const std::filesystem::path working = std::filesystem::current_path();
    const std::filesystem::path module = std::filesystem::path(kernelFolder.Path()) / "modules" / "demo.so";
    std::filesystem::create_directories(module.parent_path());
    std::filesystem::copy_file(FixtureModule("catalog_demo_a"), module);
    std::filesystem::current_path(kernelFolder.Path());
    std::string failure;
    try {
        CUserCatalogImpl::RegisterModule("Catalogs", "modules/demo.so");
    } catch (const IException& e) {
        failure = e.GetDescription();
    }
    std::filesystem::current_path(working);
    ASSERT_EQ(failure, "");
    const xml::Document cache = xml::Document::Parse(CachePath("demo_c.qevc"));
    EXPECT_EQ(xml::GetAttribute(xml::FindElement(cache.get(), "Module"), "FileName"), "../modules/demo.so");
    auto catalogs = LoadUserCatalogs(kernel, catalogsFolder);
    ASSERT_EQ(catalogs.size(), 1u);
    EXPECT_EQ(catalogs[0]->GetBlockClasses()->GetCount(), 1);
}

// File names are byte strings: a kernel folder whose name is not UTF-8 still
// keeps its caches and its catalogs.
TEST_F(CatalogLoadingTest, AKernelFolderNamedInAnotherEncodingKeepsItsCaches)
{
    const std::string folder = PrepareCatalogsFolder(kernelFolder.Path() + "/Lavoro in corso \xE8 qui");
    CUserCatalogImpl::RegisterModule(folder, FixtureModule("catalog_demo_a"));
    auto catalogs = LoadUserCatalogs(kernel, folder);
    ASSERT_EQ(catalogs.size(), 1u);
    EXPECT_EQ(catalogs[0]->GetBlockClasses()->GetCount(), 1);
    EXPECT_TRUE(dispatcher.messages.empty());
    CUserCatalogImpl::UnregisterModule(folder, FixtureModule("catalog_demo_a"));
    EXPECT_EQ(LoadUserCatalogs(kernel, folder)[0]->GetBlockClasses()->GetCount(), 0);
}

TEST_F(CatalogLoadingTest, UnregisteringWithoutACacheIsAnInvalidModule)
{
    EXPECT_EQ(UnregisterFailure("catalog_demo_a"), "Invalid Qevra User Dll.\n");
    // A module without signatures changes nothing and reports nothing.
    EXPECT_EQ(UnregisterFailure("catalog_binding_full"), "");
    const std::string missing = FixtureModule("absent");
    ::testing::internal::CaptureStderr();
    const std::string failure = RegisterFailure("absent");
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(failure.rfind("Exception while loading user dll '" + missing + "': Failed to load library", 0), 0u)
        << failure;
}

TEST_F(CatalogLoadingTest, StartsFromTheCachesAndCreatesThroughTheModule)
{
    // An empty kernel folder: the list is created, no catalog.
    EXPECT_TRUE(LoadUserCatalogs(kernel, catalogsFolder).empty());
    EXPECT_TRUE(std::filesystem::exists(catalogsFolder + "/catalogs.qevl"));

    ASSERT_EQ(RegisterFailure("catalog_demo_a"), "");
    ASSERT_EQ(RegisterFailure("catalog_other"), "");
    auto catalogs = LoadUserCatalogs(kernel, catalogsFolder);
    ASSERT_EQ(catalogs.size(), 2u);
    EXPECT_TRUE(dispatcher.messages.empty());
    CUserCatalogImpl* demo = catalogs[0].get();
    EXPECT_STREQ(demo->GetID(), "demo");
    EXPECT_STREQ(catalogs[1]->GetID(), "other");
    EXPECT_STREQ(demo->GetName(), "Demo");

    IBlockClass* counter = demo->GetBlockClasses()->GetByID("counter");
    EXPECT_EQ(counter->GetAuthors()->GetCount(), 2);
    EXPECT_STREQ(counter->GetCompany()->GetName(), "Tenquil");
    ASSERT_NE(counter->GetBitmap(), nullptr);
    EXPECT_EQ(counter->GetBitmap()->picture.pixel(0, 0).b, 255);
    EXPECT_TRUE(demo->GetDeviceClasses()->GetByID("wave_input")->IsShared());
    IBlock* block = demo->CreateBlock(counter);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->GetClass(), counter);
    EXPECT_EQ(block->GetKernelServices(), &services);
    EXPECT_NE(block->GetInstanceID(), 0u);

    tqc::dynamic_library module(FixtureModule("catalog_demo_a"), tqc::dynamic_library::keep_path);
    auto destroyed = reinterpret_cast<fixture_count_t>(module.get_proc_address("fixture_destroyed_count"));
    const int before = destroyed();
    demo->DestroyObject(block);
    EXPECT_EQ(destroyed(), before + 1);

    // A datatype class without init info, and a class the module does not know.
    EXPECT_FALSE(demo->DatatypeHasInitInfo(demo->GetDatatypeClasses()->GetByID("sample")));
    EXPECT_THROW(demo->CreateDatatype(demo->GetDatatypeClasses()->GetByID("sample")), IException);
}

// Both modules of catalog "demo" register the same authors, company and
// licence: the catalog lists each once, and still does when one module goes.
TEST_F(CatalogLoadingTest, RecordsNamedByTwoModulesOfACatalogAreListedOnce)
{
    ASSERT_EQ(RegisterFailure("catalog_demo_a"), "");
    ASSERT_EQ(RegisterFailure("catalog_demo_b"), "");
    for (const char* unregistered : {"", "catalog_demo_a"}) {
        if (*unregistered) {
            ASSERT_EQ(UnregisterFailure(unregistered), "");
        }
        auto catalogs = LoadUserCatalogs(kernel, catalogsFolder);
        ASSERT_EQ(catalogs.size(), 1u);
        CUserCatalogImpl* demo = catalogs[0].get();
        EXPECT_EQ(demo->GetAuthorClasses()->GetCount(), 2) << unregistered;
        EXPECT_EQ(demo->GetCompanyClasses()->GetCount(), 1) << unregistered;
        EXPECT_EQ(demo->GetLicenceClasses()->GetCount(), 1) << unregistered;
        EXPECT_STREQ(demo->GetBlockClasses()->GetByID("counter")->GetCompany()->GetName(), "Tenquil");
    }
}

// Both modules of catalog "demo" register the class ids "counter", "sample"
// and "wave_input": each is reported once, naming both module files, and the
// second module's class is the catalog's, listed once and made by that module.
TEST_F(CatalogLoadingTest, AClassIdRegisteredAgainIsReportedAndTheSecondModulesClassIsUsed)
{
    ASSERT_EQ(RegisterFailure("catalog_demo_a"), "");
    ASSERT_EQ(RegisterFailure("catalog_demo_b"), "");
    auto catalogs = LoadUserCatalogs(kernel, catalogsFolder);
    ASSERT_EQ(catalogs.size(), 1u);
    CUserCatalogImpl* demo = catalogs[0].get();
    // The modules as the cache names them.
    const auto named = [&](const char* module) {
        return ResolveStoredModulePath(catalogsFolder, StoredModulePath(catalogsFolder, FixtureModule(module)));
    };
    const std::string first = named("catalog_demo_a");
    const std::string second = named("catalog_demo_b");
    EXPECT_TRUE(std::filesystem::equivalent(first, FixtureModule("catalog_demo_a")));
    EXPECT_TRUE(std::filesystem::equivalent(second, FixtureModule("catalog_demo_b")));
    const auto report = [&](const std::string& kind, const std::string& id) {
        return "The " + kind + " (\"demo\", \"" + id + "\") of module \"" + first +
               "\" is registered again by module \"" + second + "\": the class of \"" + second + "\" is used\n";
    };
    EXPECT_EQ(dispatcher.messages,
              (std::vector<std::pair<std::int32_t, std::string>>{
                  {MESSAGE_LEVEL_WARNING, report("block class", "counter")},
                  {MESSAGE_LEVEL_WARNING, report("datatype class", "sample")},
                  {MESSAGE_LEVEL_WARNING, report("device class", "wave_input")}}));
    EXPECT_EQ(demo->GetBlockClasses()->GetCount(), 1);
    EXPECT_EQ(demo->GetDatatypeClasses()->GetCount(), 1);
    CUserDll* made = demo->FindModule(CUserCatalogImpl::kBlockClass, "counter");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetFileName(), second);
    const std::vector<counted_ref<CUserDll>> loaded = demo->GetModules();
    EXPECT_TRUE(std::any_of(loaded.begin(), loaded.end(), [&](const auto& m) { return m.get() == made; }));

    IBlockClass* counter = demo->GetBlockClasses()->GetByID("counter");
    IBlock* block = demo->CreateBlock(counter);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->GetClass(), counter);
    tqc::dynamic_library module(FixtureModule("catalog_demo_b"), tqc::dynamic_library::keep_path);
    auto destroyed = reinterpret_cast<fixture_count_t>(module.get_proc_address("fixture_destroyed_count"));
    const int before = destroyed();
    demo->DestroyObject(block);
    EXPECT_EQ(destroyed(), before + 1);
}

TEST_F(CatalogLoadingTest, CorruptedCacheIsReportedAndTheOthersStillLoad)
{
    ASSERT_EQ(RegisterFailure("catalog_demo_a"), "");
    ASSERT_EQ(RegisterFailure("catalog_other"), "");
    const std::string cache = ReadAll(CachePath("demo_c.qevc"));
    kernelFolder.Write("Catalogs/demo_c.qevc", cache.substr(0, cache.size() / 2));
    auto catalogs = LoadUserCatalogs(kernel, catalogsFolder);
    ASSERT_EQ(catalogs.size(), 1u);
    EXPECT_STREQ(catalogs[0]->GetID(), "other");
    ASSERT_EQ(dispatcher.messages.size(), 1u);
    EXPECT_EQ(dispatcher.messages[0].first, MESSAGE_LEVEL_ERROR);
    // What is wrong with the cache, where in it (the line where it was cut
    // off), and how to bring the catalog back.
    const std::string cut = cache.substr(0, cache.size() / 2);
    const std::string& text = dispatcher.messages[0].second;
    EXPECT_TRUE(text.starts_with(
        "Error loading user catalog \"demo\" (described in file \"demo_c.qevc\") due to the following "
        "exception: it is not well formed, cut or damaged (not a well-formed document: " +
        CachePath("demo_c.qevc") + ": line " + std::to_string(std::count(cut.begin(), cut.end(), '\n') + 1) +
        ", column "))
        << text;
    EXPECT_THAT(text, ::testing::HasSubstr(": input ended before all started tags were ended"));
    EXPECT_TRUE(text.ends_with("); no module of the catalogs folder writes the cache again: register the catalog's "
                               "module again (QevRegDll <module>) to bring it back\n"))
        << text;
    EXPECT_EQ(dispatcher.sources[0], &source);
}

// A registered module's cache entry records its file: a catalog built from
// the cache loads no module, and a module is loaded with the first object of
// one of its classes, the other modules still not.
TEST_F(CatalogLoadingTest, AModuleIsLoadedWithItsFirstObject)
{
    ASSERT_EQ(RegisterFailure("catalog_lazy"), "");
    ASSERT_EQ(RegisterFailure("catalog_lazy_other"), "");
    const xml::Document cache = xml::Document::Parse(CachePath("lazy_c.qevc"));
    xml::Element* entry = xml::FindElement(cache.get(), "Module");
    const std::optional<ModuleFileRecord> file = ReadModuleFileRecord(FixtureModule("catalog_lazy"));
    ASSERT_TRUE(file);
    EXPECT_EQ(xml::GetAttribute(entry, kModuleFileSizeAttribute), std::to_string(file->size));
    EXPECT_EQ(xml::GetAttribute(entry, kModuleFileTimeAttribute), std::to_string(file->time));
    EXPECT_EQ(xml::FindElement(entry, kModuleCatalogPropertyElement), nullptr);

    auto catalogs = LoadUserCatalogs(kernel, catalogsFolder);
    ASSERT_EQ(catalogs.size(), 2u);
    CUserCatalogImpl* lazy = catalogs[0].get();
    ASSERT_STREQ(lazy->GetID(), "lazy");
    for (const auto& catalog : catalogs) {
        EXPECT_TRUE(catalog->GetModules().empty()) << catalog->GetID();
        EXPECT_TRUE(catalog->GetStaleModules().empty()) << catalog->GetID();
    }
    // The class table, texts and pictures come from the cache alone.
    IBlockClass* counter = lazy->GetBlockClasses()->GetByID("counter");
    EXPECT_STREQ(counter->GetName(), "Counter");
    ASSERT_NE(counter->GetBitmap(), nullptr);
    EXPECT_TRUE(lazy->GetModules().empty());
    IBlock* block = lazy->CreateBlock(counter);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->GetClass(), counter);
    ASSERT_EQ(lazy->GetModules().size(), 1u);
    EXPECT_TRUE(std::filesystem::equivalent(lazy->GetModules()[0]->GetFileName(), FixtureModule("catalog_lazy")));
    EXPECT_TRUE(catalogs[1]->GetModules().empty());
    lazy->DestroyObject(block);
    // A second object is made by the module already loaded.
    block = lazy->CreateBlock(counter);
    lazy->DestroyObject(block);
    EXPECT_EQ(lazy->GetModules().size(), 1u);
}

// The catalog properties a module gives are in its cache entry: its catalog
// has them, with their types and values, before the module is loaded.
TEST_F(CatalogLoadingTest, TheCatalogPropertiesOfAModuleComeFromItsEntry)
{
    ASSERT_EQ(RegisterFailure("catalog_demo_a"), "");
    const xml::Document cache = xml::Document::Parse(CachePath("demo_c.qevc"));
    xml::Element* property = xml::FindElement(cache.get(), kModuleCatalogPropertyElement);
    ASSERT_NE(property, nullptr);
    EXPECT_EQ(xml::GetAttribute(property, "Set"), "demo_settings");
    EXPECT_EQ(xml::GetAttribute(property, "Name"), "rate");
    EXPECT_EQ(xml::GetAttribute(property, "Type"), std::to_string(PROPERTY_TYPE_INT));
    EXPECT_EQ(xml::GetText(property), "25");
    auto catalogs = LoadUserCatalogs(kernel, catalogsFolder);
    ASSERT_EQ(catalogs.size(), 1u);
    EXPECT_TRUE(catalogs[0]->GetModules().empty());
    EXPECT_TRUE(catalogs[0]->GetStaleModules().empty());
    ASSERT_TRUE(catalogs[0]->HasProperty("demo_settings", "rate"));
    EXPECT_EQ(catalogs[0]->GetPropertyInt("demo_settings", "rate"), 25);
}

// An entry that names a file changed since it was written (a later time, a
// larger file) or that has no record of the file (a cache of an earlier
// kernel) is stale: the module is loaded as the catalog is built, and with a
// refresh it is registered again and the catalog built from the new entry,
// which is current and loads nothing.
TEST_F(CatalogLoadingTest, AStaleEntryIsLoadedAtOnceAndRegisteredAgain)
{
    const std::string module = kernelFolder / "lazy.so";
    struct Case {
        const char* what;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"time changed",
         [&] {
             std::filesystem::last_write_time(module,
                                              std::filesystem::last_write_time(module) + std::chrono::seconds(10));
         }},
        {"size changed", [&] { std::ofstream(module, std::ios::app | std::ios::binary) << std::string(64, '\0'); }},
        {"no record",
         [&] {
             std::string text = ReadAll(CachePath("lazy_c.qevc"));
             for (const char* attribute : {kModuleFileSizeAttribute, kModuleFileTimeAttribute}) {
                 const std::string::size_type at = text.find(std::string(" ") + attribute + "=\"");
                 ASSERT_NE(at, std::string::npos);
                 text.erase(at, text.find('"', text.find('"', at) + 1) + 1 - at);
             }
             kernelFolder.Write("Catalogs/lazy_c.qevc", text);
         }},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(module);
        std::filesystem::copy_file(FixtureModule("catalog_lazy"), module);
        CUserCatalogImpl::RegisterModule(catalogsFolder, module);
        c.change();

        auto catalogs = LoadUserCatalogs(kernel, catalogsFolder);
        ASSERT_EQ(catalogs.size(), 1u) << c.what;
        ASSERT_EQ(catalogs[0]->GetStaleModules().size(), 1u) << c.what;
        EXPECT_TRUE(std::filesystem::equivalent(catalogs[0]->GetStaleModules()[0], module)) << c.what;
        EXPECT_EQ(catalogs[0]->GetModules().size(), 1u) << c.what;
        catalogs.clear();

        std::vector<std::string> refreshed;
        catalogs = LoadUserCatalogs(kernel, catalogsFolder, [&](const std::string& path) {
            refreshed.push_back(path);
            CUserCatalogImpl::RegisterModule(catalogsFolder, path);
        });
        ASSERT_EQ(refreshed.size(), 1u) << c.what;
        EXPECT_TRUE(std::filesystem::equivalent(refreshed[0], module)) << c.what;
        ASSERT_EQ(catalogs.size(), 1u) << c.what;
        EXPECT_TRUE(catalogs[0]->GetStaleModules().empty()) << c.what;
        EXPECT_TRUE(catalogs[0]->GetModules().empty()) << c.what;
        EXPECT_GT(catalogs[0]->GetBlockClasses()->GetCount(), 0) << c.what;
        const xml::Document cache = xml::Document::Parse(CachePath("lazy_c.qevc"));
        EXPECT_EQ(xml::GetAttribute(xml::FindElement(cache.get(), "Module"), kModuleFileSizeAttribute),
                  std::to_string(ReadModuleFileRecord(module)->size))
            << c.what;
        catalogs.clear();
        EXPECT_TRUE(dispatcher.messages.empty()) << c.what;
    }
}

// A module whose file is the one its entry describes but which cannot be
// loaded (here, bytes of the same size and time that are no shared object)
// keeps its classes listed; making an object of one throws the loader's
// reason, each time, and the catalog's other modules go on.
TEST_F(CatalogLoadingTest, AModuleThatCannotBeLoadedRefusesItsObjectsWithTheLoadersReason)
{
    const std::string module = kernelFolder / "lazy.so";
    std::filesystem::copy_file(FixtureModule("catalog_lazy"), module);
    CUserCatalogImpl::RegisterModule(catalogsFolder, module);
    const auto time = std::filesystem::last_write_time(module);
    const auto size = std::filesystem::file_size(module);
    std::ofstream(module, std::ios::trunc | std::ios::binary) << std::string(size, '#');
    std::filesystem::last_write_time(module, time);

    auto catalogs = LoadUserCatalogs(kernel, catalogsFolder);
    ASSERT_EQ(catalogs.size(), 1u);
    EXPECT_TRUE(catalogs[0]->GetStaleModules().empty());
    IBlockClass* counter = catalogs[0]->GetBlockClasses()->GetByID("counter");
    ASSERT_NE(counter, nullptr);
    for (int attempt = 0; attempt < 2; ++attempt) {
        ::testing::internal::CaptureStderr();
        std::string text;
        try {
            catalogs[0]->CreateBlock(counter);
        } catch (const IException& e) {
            text = e.GetDescription();
        }
        ::testing::internal::GetCapturedStderr();
        EXPECT_THAT(text, ::testing::HasSubstr("invalid ELF header")) << attempt;
    }
    EXPECT_TRUE(catalogs[0]->GetModules().empty());
    EXPECT_FALSE(catalogs[0]->DatatypeHasInitInfo(catalogs[0]->GetDatatypeClasses()->GetByID("sample")));
}

// A module that is gone since its entry was written leaves its classes out,
// as a module that cannot be loaded does, and is not registered again.
TEST_F(CatalogLoadingTest, AModuleGoneSinceItsEntryWasWrittenLeavesItsClassesOut)
{
    const std::string module = kernelFolder / "demo_a.so";
    std::filesystem::copy_file(FixtureModule("catalog_demo_a"), module);
    CUserCatalogImpl::RegisterModule(catalogsFolder, module);
    std::filesystem::remove(module);
    ::testing::internal::CaptureStderr();
    bool refreshed = false;
    auto catalogs = LoadUserCatalogs(kernel, catalogsFolder, [&](const std::string&) { refreshed = true; });
    ::testing::internal::GetCapturedStderr();
    ASSERT_EQ(catalogs.size(), 1u);
    EXPECT_FALSE(refreshed);
    EXPECT_EQ(catalogs[0]->GetBlockClasses()->GetCount(), 0);
    EXPECT_TRUE(catalogs[0]->GetModules().empty());
}

// The files of the catalogs folder opened (by name) while `load` runs, as
// inotify sees them: an open and its close are two events, so that two opens
// of one file in a row are not told as one.
std::map<std::string, int> OpenedWhile(const std::string& folder, const std::function<void()>& load)
{
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    EXPECT_GE(watch, 0);
    EXPECT_GE(::inotify_add_watch(watch, folder.c_str(), IN_OPEN | IN_CLOSE_NOWRITE | IN_CLOSE_WRITE), 0);
    load();
    std::map<std::string, int> opened;
    alignas(inotify_event) char buffer[1 << 16];
    for (ssize_t length; (length = ::read(watch, buffer, sizeof buffer)) > 0;)
        for (char* at = buffer; at < buffer + length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            if ((event->mask & IN_OPEN) && event->len > 0)
                ++opened[event->name];
            at += sizeof(inotify_event) + event->len;
        }
    ::close(watch);
    return opened;
}

// A start whose caches all read opens each of them once and the list once,
// and asks nothing of what only a repair needs; a start that finds a cache
// missing or cut registers again the one module of the folder that no
// readable cache names and the list of modules not to bind leaves, asks
// that list once, and reads the catalog from what it wrote.
TEST_F(CatalogLoadingTest, AStartReadsEachCacheOnceAndARepairRegistersOnlyTheUnnamedModules)
{
    const std::string demo = catalogsFolder + "/demo_a.so";
    const std::string other = catalogsFolder + "/other.so";
    const std::string older = catalogsFolder + "/older.so";
    std::filesystem::copy_file(FixtureModule("catalog_demo_a"), demo);
    std::filesystem::copy_file(FixtureModule("catalog_other"), other);
    std::filesystem::copy_file(FixtureModule("catalog_lazy"), older);
    CUserCatalogImpl::RegisterModule(catalogsFolder, demo);
    CUserCatalogImpl::RegisterModule(catalogsFolder, other);
    std::vector<std::string> refreshed;
    const ModuleRefresh refresh = [&](const std::string& module) {
        refreshed.push_back(module);
        CUserCatalogImpl::RegisterModule(catalogsFolder, module);
    };
    int asked = 0;
    const ModuleList notToBind = [&] {
        ++asked;
        return std::vector<std::string>{older};
    };
    std::vector<counted_ref<CUserCatalogImpl>> catalogs;
    const auto load = [&] { catalogs = LoadUserCatalogs(kernel, catalogsFolder, refresh, notToBind); };

    const std::map<std::string, int> opened = OpenedWhile(catalogsFolder, load);
    ASSERT_EQ(catalogs.size(), 2u);
    for (const char* file : {"catalogs.qevl", "demo_c.qevc", "other_c.qevc"}) {
        const auto found = opened.find(file);
        EXPECT_EQ(found == opened.end() ? 0 : found->second, 1) << file;
    }
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(refreshed.empty());
    EXPECT_TRUE(dispatcher.messages.empty());

    struct Case {
        const char* what;
        std::function<void(const std::string&)> damage;
        bool keptAside;
    };
    const auto cut = [](const std::string& cache) {
        const std::string whole = ReadAll(cache);
        std::ofstream(cache, std::ios::binary | std::ios::trunc) << whole.substr(0, whole.size() / 3);
    };
    const Case cases[] = {
        {"missing", [](const std::string& cache) { std::filesystem::remove(cache); }, false},
        {"cut", cut, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string cache = CachePath("demo_c.qevc");
        std::filesystem::remove(cache + ".damaged");
        c.damage(cache);
        refreshed.clear();
        asked = 0;
        dispatcher.messages.clear();
        load();
        EXPECT_EQ(refreshed, std::vector<std::string>{demo});
        EXPECT_EQ(asked, 1);
        ASSERT_EQ(catalogs.size(), 2u);
        EXPECT_NE(catalogs[0]->GetBlockClasses()->GetByID("counter"), nullptr);
        ASSERT_EQ(dispatcher.messages.size(), 1u);
        EXPECT_EQ(dispatcher.messages[0].first, MESSAGE_LEVEL_WARNING);
        EXPECT_THAT(dispatcher.messages[0].second,
                    ::testing::HasSubstr("that no cache named (\"demo_a.so\") were registered again"));
        EXPECT_EQ(std::filesystem::exists(cache + ".damaged"), c.keptAside);
    }
}

// Threads that make the first objects of a module at once (a served kernel
// loading its patches while a client connects another) each get their object:
// the module describes itself once, and none of them sees it half described.
// Each round loads a fresh copy of the module, so that every round races on
// its first objects.
TEST_F(CatalogLoadingTest, ThreadsMakingTheFirstObjectsOfAModuleAtOnceAllGetThem)
{
    constexpr int kRounds = 12;
    constexpr int kThreads = 8;
    for (int round = 0; round < kRounds; ++round) {
        tqc::testing::TestFolder folder;
        const std::string catalogs = PrepareCatalogsFolder(folder.Path());
        const std::string module = folder / "lazy.so";
        std::filesystem::copy_file(FixtureModule("catalog_lazy"), module);
        CUserCatalogImpl::RegisterModule(catalogs, module);
        auto loaded = LoadUserCatalogs(kernel, catalogs);
        ASSERT_EQ(loaded.size(), 1u);
        CUserCatalogImpl& lazy = *loaded[0].get();
        ASSERT_TRUE(lazy.GetModules().empty());
        IBlockClass* counter = lazy.GetBlockClasses()->GetByID("counter");
        ASSERT_NE(counter, nullptr);

        std::vector<IBlock*> made(kThreads, nullptr);
        std::vector<std::string> failures(kThreads);
        std::latch start(kThreads);
        std::vector<std::thread> threads;
        for (int i = 0; i < kThreads; ++i)
            threads.emplace_back([&, i] {
                start.arrive_and_wait();
                try {
                    made[i] = lazy.CreateBlock(counter);
                } catch (const IException& e) {
                    failures[i] = e.GetDescription();
                }
            });
        for (std::thread& thread : threads)
            thread.join();
        for (int i = 0; i < kThreads; ++i) {
            EXPECT_EQ(failures[i], "") << "round " << round << ", thread " << i;
            EXPECT_NE(made[i], nullptr) << "round " << round << ", thread " << i;
            lazy.DestroyObject(made[i]);
        }
        EXPECT_EQ(lazy.GetModules().size(), 1u);
        if (::testing::Test::HasFailure())
            return;
    }
}

}  // namespace catalog_loading_test
}  // namespace Qev
