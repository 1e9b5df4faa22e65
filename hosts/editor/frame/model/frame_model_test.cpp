// The main and child windows' rules without the toolkit.
#include "hosts/editor/frame/model/frame_model.h"
#include "hosts/editor/frame/model/frame_resources.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/files/test_folder.h"
#include "common/files/xml_settings.h"
#include "hosts/editor/core/app_ext.h"

namespace qev::editor {
namespace frame_model_test {

TEST(ChildFrameTitle, ShowsWindowNumberModifiedMarkAndRunning)
{
    struct Case {
        const char* document;
        int number;
        const char* frame;
        bool prefix, modified, running;
        const char* title;
    } cases[] = {
        {"a.qevx", 2, "", true, true, true, "a.qevx:2* - <RUNNING>"},
        {"a.qevx", 0, "", true, false, false, "a.qevx"},
        {"a.qevx", 1, "Main", true, true, false, "a.qevx:1 - Main*"},
        {"a.qevx", 0, "Main", false, false, true, "Main - a.qevx - <RUNNING>"},
        {"p.qevx?A", 0, "", true, false, true, "p.qevx?A - <RUNNING>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChildFrameTitle(c.document, c.number, c.frame, c.prefix, c.modified, c.running), c.title);
}

TEST(TypedZoom, NumbersWithin10To800WithSpacesAndPercentAreTaken)
{
    struct Case {
        const char* text;
        std::optional<double> zoom;
    } cases[] = {
        {"150 %", 1.5}, {"  150%  ", 1.5}, {"10", 0.1}, {"800%", 8.0}, {"75.5", 0.755},
        {"5", std::nullopt}, {"801", std::nullopt}, {"abc", std::nullopt}, {"", std::nullopt},
        {"%", std::nullopt}, {"1 50", std::nullopt}, {"nan", std::nullopt}, {"inf", std::nullopt},
        {"-100", std::nullopt}, {"100x", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseTypedZoom(c.text), c.zoom) << '"' << c.text << '"';
}

TEST(ZoomAndTimeTexts, AsTheZoomBoxAndTheTimeDisplayShowThem)
{
    EXPECT_EQ(FormatZoom(1.5), "150%");
    EXPECT_EQ(FormatZoom(0.1), "10%");
    EXPECT_EQ(FormatZoom(0.333), "33%");
    EXPECT_EQ(FormatRunTime(3723004), "0001:02:03:04");
    EXPECT_EQ(FormatRunTime(0), "0000:00:00:00");
    EXPECT_EQ(FormatRunTime(36000000LL * 10 + 999), "0100:00:00:999");
}

TEST(CMainFrameRoutes, AnExclusiveRouteThatDoesNotHandleTheCommandStopsIt)
{
    CMainFrameRoutes routes;
    std::vector<std::string> calls;
    int console = 0, other = 0;
    routes.AddRoute(&console, [&](unsigned) { calls.push_back("console"); return false; }, 57634, 57634, true);
    routes.AddRoute(&other, [&](unsigned id) { calls.push_back("other"); return id == 57637; }, 57600, 57700, false);
    EXPECT_EQ(routes.Route(57634), std::optional<bool>(false));
    EXPECT_EQ(calls, std::vector<std::string>{"console"});
    calls.clear();
    EXPECT_EQ(routes.Route(57637), std::optional<bool>(true));
    EXPECT_EQ(routes.Route(57640), std::nullopt);  // the frame routes it
    EXPECT_EQ(routes.Route(1), std::nullopt);
    routes.RemoveRoutes(&console);
    EXPECT_EQ(routes.Count(), 1u);
    EXPECT_EQ(routes.Route(57634), std::nullopt);
    routes.RemoveRoutes(nullptr);
    EXPECT_EQ(routes.Count(), 0u);
}

TEST(CMainFrameRoutes, TheStateOfARoutedCommandComesFromItsTargetAndAnExclusiveSilentRouteDisablesIt)
{
    CMainFrameRoutes routes;
    int edit = 0, other = 0;
    // The focused text: Copy with a selection, Select All always, the rest of Edit disabled.
    routes.AddRoute(&edit, [](unsigned) { return true; }, 57632, 57644, true, [](unsigned id) -> std::optional<bool> {
        if (id == 57634)
            return false;  // no selection
        if (id == 57642)
            return true;
        return std::nullopt;
    });
    routes.AddRoute(&other, nullptr, 57000, 58000, false, [](unsigned) { return true; });
    EXPECT_EQ(routes.RouteUpdate(57634), std::optional<bool>(false));
    EXPECT_EQ(routes.RouteUpdate(57642), std::optional<bool>(true));
    EXPECT_EQ(routes.RouteUpdate(57643), std::optional<bool>(false));  // exclusive, no answer
    EXPECT_EQ(routes.RouteUpdate(57601), std::optional<bool>(true));   // past the text's range
    routes.RemoveRoutes(&other);
    EXPECT_EQ(routes.RouteUpdate(57601), std::nullopt);
}

MenuTemplate ToolsMenu()
{
    return {{"&Options...", 32793, {}}, {}, {"old tool", 39000, {}}, {"&External Tools...", ID_EXTERNAL_TOOLS, {}}};
}

std::vector<unsigned> Ids(const MenuTemplate& menu)
{
    std::vector<unsigned> ids;
    for (const auto& item : menu)
        ids.push_back(item.id);
    return ids;
}

TEST(ToolsMenu, ToolsStandBetweenTheLastSeparatorAndExternalTools)
{
    MenuTemplate tools = ToolsMenu();
    ASSERT_TRUE(RebuildToolsItems(tools, {"a", "b", "c", "d"}));
    EXPECT_EQ(Ids(tools), (std::vector<unsigned>{32793, 0, 39000, 39001, 39002, 39003, ID_EXTERNAL_TOOLS}));
    EXPECT_EQ(tools[5].text, "d");
    ASSERT_TRUE(RebuildToolsItems(tools, {"a", "c", "d"}));
    EXPECT_EQ(Ids(tools), (std::vector<unsigned>{32793, 0, 39000, 39001, 39002, ID_EXTERNAL_TOOLS}));
    // without a separator the tools go to the top
    MenuTemplate bare = {{"x", 5, {}}, {"&External Tools...", ID_EXTERNAL_TOOLS, {}}};
    ASSERT_TRUE(RebuildToolsItems(bare, {"t"}));
    EXPECT_EQ(Ids(bare), (std::vector<unsigned>{39000, ID_EXTERNAL_TOOLS}));
    MenuTemplate none = {{"x", 5, {}}};
    EXPECT_FALSE(RebuildToolsItems(none, {"t"}));
    EXPECT_EQ(ToolIndexOfCommand(39015), 15);
    EXPECT_EQ(ToolIndexOfCommand(39016), -1);  // past the sixteenth: no handler
}

TEST(WindowListItems, MoreThanNineWindowsGiveTheWindowListEntry)
{
    std::vector<std::string> titles;
    for (int i = 0; i < 9; ++i)
        titles.push_back("w" + std::to_string(i));
    MenuTemplate nine = WindowListItems(titles, "&Windows...");
    ASSERT_EQ(nine.size(), 9u);
    EXPECT_EQ(nine[0].text, "&1 w0");
    EXPECT_EQ(nine[8].id, ID_FIRST_MDI_CHILD + 8);
    titles.push_back("w9");
    MenuTemplate ten = WindowListItems(titles, "&Windows...");
    ASSERT_EQ(ten.size(), 10u);
    EXPECT_EQ(ten[9].id, ID_WINDOW_LIST);
    EXPECT_EQ(ten[9].text, "&Windows...");
}

TEST(CTQMaximizeRule, NewChildrenFollowTheLastMaximiseRestoreOrMinimise)
{
    CTQMaximizeRule rule;
    EXPECT_TRUE(rule.MaximizeChildren());
    struct Step {
        CTQMaximizeRule::ECommand command;
        bool maximized;
        bool after;
    } steps[] = {
        {CTQMaximizeRule::kRestore, true, false},   // restoring a maximised child
        {CTQMaximizeRule::kMaximize, false, true},
        {CTQMaximizeRule::kMinimize, true, false},
        {CTQMaximizeRule::kRestore, false, true},   // restoring a minimised child that was not maximised
    };
    for (const Step& s : steps) {
        rule.OnSysCommand(s.command, s.maximized);
        EXPECT_EQ(rule.MaximizeChildren(), s.after);
    }
}

class StoreTest : public ::testing::Test {
 protected:
    void SetUp() override { tqc::XmlInitialize(); }
    void TearDown() override { tqc::XmlTerminate(); }
};

TEST_F(StoreTest, RecentFilesKeepFourNewestFirstInTheirSection)
{
    tqc::testing::TestFolder folder;
    CTQXmlSettings store((folder / "settings.xml").c_str(), false);
    CTQWinAppExt app(store);
    app.SetBaseKeyPath("Qevra");
    CRecentFileList list;
    for (const char* path : {"/p/a.qevx", "/p/b.qevx", "/p/c.qevx", "/p/d.qevx", "/p/e.qevx", "/p/c.qevx"})
        list.Add(path);
    EXPECT_EQ(list.GetFiles(), (std::vector<std::string>{"/p/c.qevx", "/p/e.qevx", "/p/d.qevx", "/p/b.qevx"}));
    list.Save(app);
    EXPECT_EQ(std::string(app.GetProfileString("Recent File List", "File1").GetString()), "/p/c.qevx");
    EXPECT_EQ(std::string(app.GetProfileString("Recent File List", "File4").GetString()), "/p/b.qevx");
    CRecentFileList read;
    read.Load(app);
    EXPECT_EQ(read.GetFiles(), list.GetFiles());
    const MenuTemplate items = read.MenuItems();
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[1].text, "&2 e.qevx");
    EXPECT_EQ(items[1].id, ID_FILE_MRU_FILE1 + 1);
}

TEST_F(StoreTest, BarSizesBelowTheirMinimumsAreReadAsTheMinimums)
{
    tqc::testing::TestFolder folder;
    CTQXmlSettings store((folder / "settings.xml").c_str(), false);
    CTQWinAppExt app(store);
    app.SetBaseKeyPath("Qevra");
    EXPECT_EQ(SizingBarSizes::Section("Toolbars", ID_CONSOLE_BAR), "Toolbars-SCBar-59424");
    SizingBarSizes saved;
    saved.SetAll({220, 200});
    saved.sizeVert = {240, 90};
    saved.Save(app, "Toolbars", ID_CATALOG_BAR);
    SizingBarSizes read;
    read.SetAll({1, 1});
    read.SetMinimum({150, 120});
    read.Load(app, "Toolbars", ID_CATALOG_BAR);
    EXPECT_EQ(read.sizeHorz.cx, 220);
    EXPECT_EQ(read.sizeVert.cx, 240);
    EXPECT_EQ(read.sizeVert.cy, 120);  // 90 < 120
    EXPECT_EQ(read.sizeFloat.cy, 200);
    // missing values keep the sizes (already above their minimums)
    SizingBarSizes missing;
    missing.SetAll({300, 130});
    missing.Load(app, "Toolbars", ID_NAVIGATOR_BAR);
    EXPECT_EQ(missing.sizeHorz.cx, 300);
    EXPECT_EQ(missing.sizeFloat.cy, 130);
}

TEST(FrameResources, DocumentMenuTextsAndButtonNames)
{
    MenuTemplate menu = *FindMenuResource(IDR_PATCH_DOCUMENT);
    MenuTemplateItem* edit = FindSubMenuByText(menu, "&Edit");
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(MenuItemText(edit->items[0].text, false, &MainFrameAccelerators(), edit->items[0].id),
              "&Undo\tCtrl+Z, Alt+Backspace");
    EXPECT_NE(FindSubMenuByText(menu, "&Tools"), nullptr);
    EXPECT_EQ(FindSubMenuByText(menu, "Tools"), nullptr);  // the text exactly
    EXPECT_EQ(CommandName(ID_FILE_OPEN), "Open");
    EXPECT_EQ(CommandName(ID_SAVE_ALL), "Save All");
    EXPECT_EQ(CommandName(ID_KERNEL_IMPORT), "Import");
    EXPECT_EQ(CommandName(ID_CATALOG_BAR), "Catalogs");
    EXPECT_EQ(CommandName(12345), "");
    // Every button of the three toolbars has a name for its tooltip.
    for (unsigned id : {IDR_MAINFRAME, IDR_WINDOW_TOOLBAR, IDR_SYSTEM_TOOLBAR}) {
        const ToolbarResource* toolbar = FindToolbarResource(id);
        ASSERT_NE(toolbar, nullptr);
        for (unsigned button : toolbar->buttons) {
            if (button != 0 && button != ID_ZOOM_BOX && button != ID_RUN_LEVEL_BOX && button != ID_TIME_DISPLAY) {
                EXPECT_FALSE(CommandName(button).empty()) << button;
            }
        }
    }
}

}  // namespace frame_model_test
}  // namespace qev::editor

namespace qev::editor {
namespace {

// The first size: the default grown to nine tenths of the room, never beyond it.
TEST(FirstFrameSize, GrowsTheDefaultToMostOfTheScreenWithinIt)
{
    const struct {
        CTQSize room, size;
    } cases[] = {
        {{1600, 1000}, {1440, 900}}, {{1920, 1080}, {1728, 972}}, {{1280, 1024}, {1240, 921}},
        {{1024, 768}, {1024, 768}},  {{800, 600}, {800, 600}},
    };
    for (const auto& c : cases) {
        const CTQSize size = FirstFrameSize(c.room);
        EXPECT_EQ(size.cx, c.size.cx) << c.room.cx << "x" << c.room.cy;
        EXPECT_EQ(size.cy, c.size.cy) << c.room.cx << "x" << c.room.cy;
    }
}

// Two names wide and the bar's chrome, within a quarter of the window and
// never below the layout's width.
TEST(FirstSideBarWidth, FitsTwoColumnsOfTheLongNameWithinAQuarterOfTheWindow)
{
    EXPECT_EQ(FirstSideBarWidth(220, 150, 1440), 2 * 150 + kPropertyBarChrome);
    EXPECT_EQ(FirstSideBarWidth(220, 150, 1024), 256);
    EXPECT_EQ(FirstSideBarWidth(220, 50, 1440), 220);
    EXPECT_EQ(FirstSideBarWidth(220, 150, 600), 220);
}

}  // namespace
}  // namespace qev::editor
