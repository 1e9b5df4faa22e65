#include "hosts/editor/core/editor_settings.h"

#include <gtest/gtest.h>


#include "common/base/exceptions.h"
#include "common/files/scoped_env.h"
#include "common/files/settings_locations.h"
#include "common/files/test_folder.h"
#include "common/files/xml_settings.h"
#include "hosts/editor/core/app_ext.h"
#include "hosts/editor/core/editor_strings.h"

namespace editor_settings_test {

using namespace qev::editor;
using tqc::testing::ScopedEnv;
using tqc::testing::ReadAll;
using tqc::testing::TestFolder;

// A user store in a temporary XDG_CONFIG_HOME, and the application's part of it.
class EditorSettingsTest : public ::testing::Test {
 protected:
    EditorSettingsTest() : m_config("XDG_CONFIG_HOME", (m_folder / "config").c_str()) { Reopen(); }

    void Reopen()
    {
        m_app.reset();
        m_store = std::make_unique<CTQXmlSettings>();
        OpenUserStore(*m_store);
        m_app = std::make_unique<CTQWinAppExt>(*m_store);
        m_app->SetBaseKeyPath("Qevra");
    }
    // Saves the store and opens it again from its file.
    void SaveAndReopen()
    {
        m_store->Close();
        Reopen();
    }
    CTQWinAppExt& App() { return *m_app; }
    const TestFolder& Folder() const { return m_folder; }

 private:
    TestFolder m_folder;
    ScopedEnv m_config;
    std::unique_ptr<CTQXmlSettings> m_store;
    std::unique_ptr<CTQWinAppExt> m_app;
};

TEST_F(EditorSettingsTest, EveryValueGoesRoundThroughTheUsersStore)
{
    EditorSettings saved;
    saved.lastOptSelectedPage = 4;
    saved.customColors[15] = 0x123456;
    saved.autoReloadPatch = 1;
    saved.gridWidth = 16;
    saved.defObjOrientation = 3;
    saved.categorized = 1;
    saved.filters.Add("Mine", {"math", "strings"}, false);
    saved.currentFilter = saved.filters.GetCount() - 1;
    saved.messageFilter = {0, 1, 1, 1, 0};
    saved.messageColors[1] = 0x00FF00;
    saved.logging = 1;
    saved.logFolder = "/var/log/qevra";
    saved.logQuota = 0;
    saved.search[7] = 0;
    saved.processPriorityClass = 2;
    saved.catalogClassEnabled = {1, 0, 1};
    saved.profilingEnabled = 1;
    saved.tools.push_back({"Viewer", "/usr/bin/viewer", "$(PatchPath)", "/tmp", true, false, true});
    saved.Save(App());
    SaveAndReopen();
    EXPECT_TRUE(std::filesystem::exists(Folder() / "config/Tenquil/settings.xml"));

    EditorSettings read;
    read.Load(App());
    EXPECT_EQ(read.lastOptSelectedPage, 4);
    EXPECT_EQ(read.customColors, saved.customColors);
    EXPECT_EQ(read.autoReloadPatch, 1);
    EXPECT_EQ(read.gridWidth, 16);
    EXPECT_EQ(read.defObjOrientation, 3);
    EXPECT_EQ(read.categorized, 0);  // never read back
    ASSERT_EQ(read.filters.GetCount(), 8);
    EXPECT_STREQ(read.GetCurrentFilter().GetName(), "Mine");
    EXPECT_FALSE(read.GetCurrentFilter().IsInclude());
    ASSERT_EQ(read.GetCurrentFilter().GetCatalogs().size(), 2u);
    EXPECT_STREQ(read.GetCurrentFilter().GetCatalogs()[1], "strings");
    EXPECT_EQ(read.messageFilter, saved.messageFilter);
    EXPECT_EQ(read.messageColors, saved.messageColors);
    EXPECT_EQ(read.logging, 1);
    EXPECT_STREQ(read.logFolder, "/var/log/qevra");
    EXPECT_EQ(read.logQuota, 0);
    EXPECT_EQ(read.search, saved.search);
    EXPECT_EQ(read.processPriorityClass, 2);
    EXPECT_EQ(read.catalogClassEnabled, saved.catalogClassEnabled);
    EXPECT_EQ(read.profilingEnabled, 1);
    ASSERT_EQ(read.tools.size(), 1u);
    EXPECT_STREQ(read.tools[0].arguments, "$(PatchPath)");
    EXPECT_TRUE(read.tools[0].autoSave);
    EXPECT_FALSE(read.tools[0].waitTermination);
    EXPECT_TRUE(read.tools[0].warnRestart);
    // The values sit where the key paths say.
    EXPECT_EQ(App().GetStore().ReadInteger("Software\\Tenquil\\Qevra\\EditorSettings", "GridWidth"), 16);
    EXPECT_EQ(App().GetStore().ReadString("Software\\Tenquil\\Qevra\\ExternalTools\\Tool_00", "Title"),
              CTQString("Viewer"));
}

TEST_F(EditorSettingsTest, AnEmptyStoreGivesTheDefaults)
{
    EditorSettings s;
    s.Load(App());
    EXPECT_EQ(s.reloadDocs, 1);
    EXPECT_EQ(s.autoReloadPatch, 0);
    EXPECT_EQ(s.gridHeight, 10);
    EXPECT_EQ(s.filters.GetCount(), 7);
    EXPECT_STREQ(s.GetCurrentFilter().GetName(), "(No Filter)");
    EXPECT_EQ(s.messageColors[0], 0x808080u);
    EXPECT_EQ(s.messageColors[1], kSystemTextColor);
    EXPECT_EQ(s.messageColors[4], 0xFF00FFu);
    EXPECT_STREQ(s.logFolder, ".\\Log");
    EXPECT_EQ(s.logQuota, 4096);
    EXPECT_EQ(s.defaultThreadPriority, 3);
    EXPECT_EQ(s.catalogClassEnabled[2], 1u);
    EXPECT_EQ(s.profilingDataAutoreset, 1);
    EXPECT_TRUE(s.tools.empty());
}

TEST_F(EditorSettingsTest, AGridStepOrQuotaOutsideWhatTheOptionsAcceptIsTakenToTheNearestBound)
{
    struct Case {
        int stored, grid, quota;
    } cases[] = {{0, 2, 0}, {-5, 2, 0}, {1, 2, 1}, {2, 2, 2}, {50, 50, 50}, {51, 50, 51},
                 {1048577, 50, 1048576}, {-2147483647 - 1, 2, 0}};
    for (const Case& c : cases) {
        App().WriteProfileInt("EditorSettings", "GridWidth", c.stored);
        App().WriteProfileInt("EditorSettings", "GridHeight", c.stored);
        App().WriteProfileInt("MessagesLoggingSettings", "LogQuota", c.stored);
        EditorSettings s;
        s.Load(App());
        EXPECT_EQ(s.gridWidth, c.grid) << c.stored;
        EXPECT_EQ(s.gridHeight, c.grid) << c.stored;
        EXPECT_EQ(s.logQuota, c.quota) << c.stored;
    }
}

TEST_F(EditorSettingsTest, StoredValuesOfTheWrongShapeLeaveTheDefaults)
{
    const std::uint32_t sixty[15] = {7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7};
    App().WriteProfileBinary("GeneralSettings", "CustomColors", sixty, sizeof sixty);
    App().WriteProfileBinary("MessagesSettings", "Colors", sixty, 16);
    App().WriteProfileString("EditorSettings", "GridWidth", "wide");
    App().WriteProfileString("CatalogViewSettings", "CurCatalogFilter", "No Such Filter");
    App().WriteProfileInt("CatalogViewSettings", "Categorized", 1);
    EditorSettings s;
    s.Load(App());
    EXPECT_EQ(s.customColors, (std::array<std::uint32_t, 16>{}));
    EXPECT_EQ(s.messageColors[0], 0x808080u);
    EXPECT_EQ(s.gridWidth, 10);
    EXPECT_EQ(s.currentFilter, 0);
    EXPECT_EQ(s.categorized, 0);
}

TEST_F(EditorSettingsTest, AtMostSixteenToolsAreReadAndAllAreWritten)
{
    App().WriteProfileInt("ExternalTools", "Count", 20);
    for (int i = 0; i < 20; ++i) {
        CTQString key;
        key.Format("ExternalTools\\Tool_%02d", i);
        CTQString title;
        title.Format("Tool %i", i);
        App().WriteProfileString(key, "Title", title);
    }
    EditorSettings s;
    s.Load(App());
    ASSERT_EQ(s.tools.size(), 16u);
    EXPECT_STREQ(s.tools[15].title, "Tool 15");
    s.Save(App());
    EXPECT_EQ(App().GetProfileInt("ExternalTools", "Count", 0), 16);

    s.tools.resize(18);
    s.Save(App());
    EXPECT_EQ(App().GetProfileInt("ExternalTools", "Count", 0), 18);
}

TEST_F(EditorSettingsTest, UserFiltersKeepTheirStoredNamesAndAreRenumberedOnSaving)
{
    for (int i = 0; i < 3; ++i) {
        CTQString key;
        key.Format("CatalogViewSettings\\Filter%i", i);
        App().WriteProfileString(key, "FilterName", i < 2 ? "Twice" : "Once");
        App().WriteProfileInt(key, "NumCatalogs", 1);
        App().WriteProfileString(key, "Catalog0", "math");
    }
    App().WriteProfileInt("CatalogViewSettings", "NumCatalogFilters", 3);
    EditorSettings s;
    s.Load(App());
    ASSERT_EQ(s.filters.GetCount(), 10);
    EXPECT_STREQ(s.filters.GetAt(7).GetName(), "Twice");
    EXPECT_STREQ(s.filters.GetAt(8).GetName(), "Twice");
    EXPECT_TRUE(s.filters.GetAt(8).IsInclude());  // PositiveFilter's default
    EXPECT_THROW(s.filters.Add("Twice", {}, true), CTQLogicException);
    EXPECT_THROW(s.filters.Remove("Legacy Catalog"), CTQLogicException);
    EXPECT_THROW(s.filters.Remove("Nobody"), CTQLogicException);
    s.filters.Remove("Twice");  // the first of the two
    s.Save(App());
    EXPECT_EQ(App().GetProfileInt("CatalogViewSettings", "NumCatalogFilters", 0), 2);
    EXPECT_STREQ(App().GetProfileString("CatalogViewSettings\\Filter0", "FilterName"), "Twice");
    EXPECT_STREQ(App().GetProfileString("CatalogViewSettings\\Filter1", "FilterName"), "Once");
}

TEST_F(EditorSettingsTest, CountsBeyondTheStoredKeysEndTheReading)
{
    App().WriteProfileInt("CatalogViewSettings", "NumCatalogFilters", 2147483647);
    App().WriteProfileString("CatalogViewSettings\\Filter0", "FilterName", "Only");
    App().WriteProfileInt("CatalogViewSettings\\Filter0", "NumCatalogs", 2147483647);
    App().WriteProfileString("CatalogViewSettings\\Filter0", "Catalog0", "math");
    App().WriteProfileInt("LastSession", "NumOpenDocs", 2147483647);
    App().WriteProfileString("LastSession", "Document0", "/patches/a.qevx");
    EditorSettings s;
    s.Load(App());
    ASSERT_EQ(s.filters.GetCount(), 8);
    EXPECT_EQ(s.filters.GetAt(7).GetCatalogs().size(), 1u);
    EXPECT_EQ(LoadSession(App()).documents.size(), 1u);
}

TEST_F(EditorSettingsTest, TheSessionRecordsOnlyDocumentsWithAFile)
{
    SaveSession(App(), {"/patches/a.qevx", "", "/patches/a.qevx?Sub"}, "/patches/a.qevx?Sub");
    SaveAndReopen();
    Session session = LoadSession(App());
    ASSERT_EQ(session.documents.size(), 2u);
    EXPECT_STREQ(session.documents[1], "/patches/a.qevx?Sub");
    EXPECT_STREQ(session.active, "/patches/a.qevx?Sub");
    // An empty session writes no active document; the older entries stay and are ignored.
    SaveSession(App(), {""}, "");
    session = LoadSession(App());
    EXPECT_TRUE(session.documents.empty());
    EXPECT_STREQ(session.active, "/patches/a.qevx?Sub");
    EXPECT_TRUE(App().HasProfileEntry("LastSession", "Document1"));
}

TEST(CatalogFilters, BuiltInFiltersAndNewNames)
{
    CCatalogFilterList list;
    const struct {
        int index;
        const char* name;
        const char* catalog;
        bool matches;
    } cases[] = {{0, "(No Filter)", "anything", true},      {1, "Kernel Catalog", "kernel", true},
                 {1, "Kernel Catalog", "Kernel", false},    {2, "System Catalog", "kernel", false},
                 {3, "Embedded Catalogs", "system", true},  {4, "Legacy Catalog", "legacy", true},
                 {5, "All But Legacy Catalog", "legacy", false}, {5, "All But Legacy Catalog", "math", true},
                 {6, "User Catalogs", "kernel", false},     {6, "User Catalogs", "math", true}};
    for (const auto& c : cases) {
        EXPECT_STREQ(list.GetAt(c.index).GetName(), c.name);
        EXPECT_TRUE(list.GetAt(c.index).IsBuiltIn());
        EXPECT_EQ(list.GetAt(c.index).Matches(c.catalog), c.matches) << c.name << " " << c.catalog;
    }
    EXPECT_THROW(list.GetAt(7), CTQIndexException);
    EXPECT_THROW(list.GetAt(-1), CTQIndexException);
    list.Add("New Filter 1", {}, true);
    CCatalogFilter& made = list.AddNew();
    EXPECT_STREQ(made.GetName(), "New Filter 2");
    EXPECT_TRUE(made.IsInclude());
    EXPECT_TRUE(list.IsNameFree(&made, "New Filter 2"));
    EXPECT_FALSE(list.IsNameFree(nullptr, "New Filter 2"));
    EXPECT_STREQ(list.AddNew().GetName(), "New Filter 3");
    CCatalogFilterList other;
    other.Assign(list);
    EXPECT_EQ(other.GetCount(), 10);
    other.RemoveUserFilters();
    EXPECT_EQ(other.GetCount(), 7);
    EXPECT_EQ(&list.Find("New Filter 3"), &list.GetAt(9));
    EXPECT_THROW(list.Find("new filter 3"), CTQLogicException);
}

TEST(ShiftRules, ShiftAtStartMeansDefaultsShiftAtCloseMeansNoSaving)
{
    EXPECT_TRUE((ShiftRules{false, false}.LoadsSettings()));
    EXPECT_FALSE((ShiftRules{true, false}.LoadsSettings()));
    EXPECT_FALSE((ShiftRules{true, false}.ReloadsSession()));
    EXPECT_TRUE((ShiftRules{true, false}.SavesOnExit()));
    EXPECT_FALSE((ShiftRules{false, true}.SavesOnExit()));
}

TEST(InstallInfo, IsReadFromTheFirstMachineStoreWhichStaysUnchanged)
{
    TestFolder folder;
    folder.MakeFolder("etc/Tenquil");
    const std::string machine = folder.Write(
        "etc/Tenquil/settings.xml",
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>\n"
        "<Tenquil_Settings><Key Name=\"Software\"><Key Name=\"Tenquil\"><Key Name=\"Qevra\"><Key Name=\"InstallInfo\">"
        "<Value Name=\"Version\" Type=\"String\">4.2.1</Value>"
        "<Value Name=\"Customization\" Type=\"String\">Studio Edition</Value>"
        "</Key></Key></Key></Key></Tenquil_Settings>\n");
    const std::string before = ReadAll(machine);
    ScopedEnv dirs("XDG_CONFIG_DIRS", (folder / "missing:" + folder / "etc").c_str());
    ScopedEnv config("XDG_CONFIG_HOME", (folder / "home").c_str());

    InstallInfo info;
    ASSERT_TRUE(ReadInstallInfo("Qevra", info));
    EXPECT_STREQ(info.version, "4.2.1");
    EXPECT_STREQ(info.customization, "Studio Edition");
    {
        // The user's settings are saved elsewhere.
        CTQXmlSettings user;
        OpenUserStore(user);
        CTQWinAppExt app(user);
        app.SetBaseKeyPath("Qevra");
        EditorSettings().Save(app);
        user.Close();
    }
    ASSERT_TRUE(ReadInstallInfo("Qevra", info));
    EXPECT_EQ(ReadAll(machine), before);
    EXPECT_TRUE(std::filesystem::exists(folder / "home/Tenquil/settings.xml"));

    InstallInfo none;
    EXPECT_FALSE(ReadInstallInfo("OtherProduct", none));
    ScopedEnv empty("XDG_CONFIG_DIRS", (folder / "missing").c_str());
    EXPECT_FALSE(ReadInstallInfo("Qevra", none));
}

}  // namespace editor_settings_test
