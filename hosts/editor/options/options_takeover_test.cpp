// The take-over after OK on the application over the real kernel: what is
// applied at once and in which order, the log quota at once, the file watchers
// switched, the restart warning, and every value back after a restart.
#include "hosts/editor/options/options_takeover.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "hosts/editor/app/testing_app.h"
#include "hosts/editor/core/patch_doc_manager.h"

namespace qev::editor::testing {
namespace {

namespace fs = std::filesystem;

class RecordingHost final : public IOptionsHost {
 public:
    void ApplyMDITabbed(bool tabbed) override { calls.push_back(tabbed ? "tabbed" : "untabbed"); }
    void RefillCatalogBar() override { calls.push_back("refill"); }
    void RefreshCatalogBar() override { calls.push_back("refresh"); }
    void RefreshPatchViews() override { calls.push_back("views"); }
    void ClearSearchHistory() override { calls.push_back("clear"); }
    std::vector<std::string> calls;
};

class OptionsTakeOverTest : public AppTest {
 protected:
    RecordingHost host;
};

TEST_F(OptionsTakeOverTest, AnUnchangedCopyOnlyRefreshesTheBarAndTheViews)
{
    auto app = MakeApp();
    ASSERT_TRUE(app->InitInstance()) << Console();
    const EditorSettings copy = CopyForOptions(app->GetSettings());
    TakeOverOptions(*app, copy, host);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"tabbed", "refresh", "views"}));
    EXPECT_TRUE(platform.presenter.boxes.empty());
    app->ExitInstance();
}

TEST_F(OptionsTakeOverTest, ChangedValuesAreAppliedInTheirOrderAndComeBackAfterARestart)
{
    const fs::path patch = s_folder->folder / "watched.qevx";
    fs::copy_file(std::string(QEV_EXAMPLES) + "/demo.qevx", patch, fs::copy_options::overwrite_existing);
    {
        auto app = MakeApp();
        ASSERT_TRUE(app->InitInstance()) << Console();
        CPatchDocument* document = app->GetDocuments()->OpenDocumentFile(patch.string());
        ASSERT_NE(document, nullptr);
        EXPECT_EQ(document->IsWatchingFile(), app->GetSettings().detectPatchModify != 0);
        EditorSettings copy = CopyForOptions(app->GetSettings());
        copy.mdiTabbed = 0;
        copy.detectPatchModify = !copy.detectPatchModify;
        copy.gridWidth = 17;
        copy.gridHeight = 23;
        copy.defObjOrientation = 3;
        copy.currentFilter = 2;
        copy.filters.AddNew();
        copy.messageFilter[0] = 0;
        copy.messageColors[1] = 0x123456;
        copy.search = {0, 1, 0, 1, 0, 1, 0, 1};
        copy.defaultThreadPriority = 5;
        copy.catalogClassEnabled[2] = 0;
        copy.lastOptSelectedPage = 9;
        TakeOverOptions(*app, copy, host);
        EXPECT_EQ(host.calls, (std::vector<std::string>{"untabbed", "refill", "refresh", "views"}));
        EXPECT_EQ(document->IsWatchingFile(), copy.detectPatchModify != 0);
        EXPECT_FALSE(app->GetConsole().IsShown(0));
        // The restart warning for the catalog classes.
        ASSERT_EQ(platform.presenter.boxes.size(), 1u);
        EXPECT_NE(platform.presenter.boxes[0].find("the program must be restarted"), std::string::npos);
        const EditorSettings& s = app->GetSettings();
        EXPECT_EQ(s.gridWidth, 17);
        EXPECT_EQ(s.GetCurrentFilter().GetName(), copy.GetCurrentFilter().GetName());
        EXPECT_EQ(s.filters.GetUserCount(), 1);
        app->ExitInstance();
    }
    // After a restart every value is back (the page is the application's own, not the copy's).
    auto app = MakeApp();
    ASSERT_TRUE(app->InitInstance()) << Console();
    const EditorSettings& s = app->GetSettings();
    EXPECT_EQ(s.mdiTabbed, 0);
    EXPECT_EQ(s.gridWidth, 17);
    EXPECT_EQ(s.gridHeight, 23);
    EXPECT_EQ(s.defObjOrientation, 3);
    EXPECT_EQ(s.currentFilter, 2);
    EXPECT_EQ(s.filters.GetUserCount(), 1);
    EXPECT_EQ(s.messageFilter[0], 0u);
    EXPECT_EQ(s.messageColors[1], 0x123456u);
    EXPECT_EQ(s.search, (std::array<int, 8>{0, 1, 0, 1, 0, 1, 0, 1}));
    EXPECT_EQ(s.defaultThreadPriority, 5);
    EXPECT_EQ(s.catalogClassEnabled[2], 0u);
    app->ExitInstance();
}

TEST_F(OptionsTakeOverTest, TheLogQuotaHoldsAtOnceAndLoggingStartsWhenSwitchedOn)
{
    const fs::path logs = s_folder->folder / "logs";
    fs::create_directories(logs);
    // Two old logs of 3 KB each.
    for (const char* name : {"2020-01-01_10.00.00_1.txt", "2020-01-02_10.00.00_1.txt"})
        std::ofstream(logs / name) << std::string(3072, 'x');
    auto app = MakeApp();
    ASSERT_TRUE(app->InitInstance()) << Console();
    EditorSettings copy = CopyForOptions(app->GetSettings());
    copy.logging = 1;
    copy.logFolder = logs.c_str();
    copy.logQuota = 4;  // KB: only the newer old log and the new one fit
    TakeOverOptions(*app, copy, host);
    EXPECT_TRUE(app->GetMessageLog().IsOpen());
    EXPECT_FALSE(fs::exists(logs / "2020-01-01_10.00.00_1.txt"));
    EXPECT_TRUE(fs::exists(logs / "2020-01-02_10.00.00_1.txt"));
    app->ExitInstance();
}

TEST_F(OptionsTakeOverTest, ProfilingSwitchedOnReachesTheKernelsProfiler)
{
    auto app = MakeApp();
    ASSERT_TRUE(app->InitInstance()) << Console();
    EditorSettings copy = CopyForOptions(app->GetSettings());
    copy.profilingEnabled = !copy.profilingEnabled;
    TakeOverOptions(*app, copy, host);
    Qev::IProfiler* profiler = app->GetKernel()->GetProfiler();
    if (profiler) {
        EXPECT_EQ(profiler->IsEnabled(), copy.profilingEnabled != 0);
        EXPECT_EQ(factory.steps.back(), copy.profilingEnabled ? "profiling on" : "profiling off");
    } else {
        EXPECT_EQ(app->GetSettings().profilingEnabled, 0);
        EXPECT_NE(Console().find("performance profiling is not available"), std::string::npos);
    }
    app->ExitInstance();
}

}  // namespace
}  // namespace qev::editor::testing
