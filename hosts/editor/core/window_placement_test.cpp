#include "hosts/editor/core/window_placement.h"

#include <gtest/gtest.h>

#include <cstring>

#include "common/base/exceptions.h"
#include "common/files/test_folder.h"
#include "common/files/xml_settings.h"
#include "hosts/controls/logic/monitor.h"
#include "hosts/editor/core/app_ext.h"

namespace window_placement_test {

bool operator==(const CTQRect& a, const CTQRect& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Two screens side by side; the work areas leave a task bar at the bottom.
class TwoScreens : public tqc::IMonitorSource {
 public:
    std::vector<tqc::MonitorRecord> Monitors() const override
    {
        return {{reinterpret_cast<HMONITOR>(1), {0, 0, 1920, 1080}, {0, 0, 1920, 1040}, true, "left"},
                {reinterpret_cast<HMONITOR>(2), {1920, 0, 3200, 1024}, {1920, 0, 3200, 984}, false, "right"}};
    }
};

class FakeWindow : public ITQPlacedWindow {
 public:
    FakeWindow(bool sizing, CTQRect rect) : m_sizing(sizing), m_rect(rect) {}
    bool HasSizingBorder() const override { return m_sizing; }
    CTQRect GetWindowRect() const override { return m_rect; }
    bool SetWindowPlacement(const TQWindowPlacementData& placement) override
    {
        applied = placement;
        ++calls;
        return true;
    }
    TQWindowPlacementData applied{};
    int calls = 0;

 private:
    bool m_sizing;
    CTQRect m_rect;
};

class WindowPlacementTest : public ::testing::Test {
 protected:
    void SetUp() override { m_previous = tqc::SetMonitorSource(&m_screens); }
    void TearDown() override { tqc::SetMonitorSource(m_previous); }

    static CTQWindowPlacement Saved(int show, CTQRect normal)
    {
        CTQWindowPlacement p;
        p.length = sizeof(TQWindowPlacementData);
        p.showCmd = show;
        p.minPosition = {-32000, -32000};
        p.maxPosition = {5, 5};
        p.normalPosition = normal;
        return p;
    }

 private:
    TwoScreens m_screens;
    const tqc::IMonitorSource* m_previous = nullptr;
};

TEST_F(WindowPlacementTest, TheTextFormHoldsNineNumbers)
{
    CTQWindowPlacement p;
    ASSERT_TRUE(p.FromText("[1;0,0;-1,-1;10,20,410,320]"));
    EXPECT_EQ(p.length, 44);
    EXPECT_EQ(p.flags, 0);
    EXPECT_EQ(p.showCmd, 1);
    EXPECT_EQ(p.minPosition.x, 0);
    EXPECT_EQ(p.maxPosition.y, -1);
    EXPECT_TRUE(p.normalPosition == (CTQRect{10, 20, 410, 320}));
    CTQString text;
    ASSERT_TRUE(p.ToText(text));
    EXPECT_STREQ(text, "[1;0,0;-1,-1;10,20,410,320]");

    const CTQWindowPlacement before = p;
    for (const char* refused : {"[1;0,0;-1,-1;10,20,410]", "", "1;0,0;-1,-1;10,20,410,320]", "[x;0,0;-1,-1;1,2,3,4]",
                                "[1;0,0;-1,-1;10,20,410,99999999999]", "[1;0;0;-1,-1;10,20,410,320]"}) {
        EXPECT_FALSE(p.FromText(refused)) << refused;
        EXPECT_EQ(std::memcmp(&p, &before, sizeof(TQWindowPlacementData)), 0) << refused;
    }
    EXPECT_FALSE(p.FromText(nullptr));
    // As %i reads numbers: hexadecimal and spaces before a number.
    ASSERT_TRUE(p.FromText("[ 3; 0,0; -1,-1; 0x10,20,410,-2147483648]"));
    EXPECT_EQ(p.showCmd, 3);
    EXPECT_TRUE(p.normalPosition == (CTQRect{16, 20, 410, INT32_MIN}));
}

TEST_F(WindowPlacementTest, TheProfileValueMustHoldExactly44Bytes)
{
    tqc::testing::TestFolder folder;
    CTQXmlSettings store((folder / "settings.xml").c_str(), false);
    CTQWinAppExt app(store);
    app.SetBaseKeyPath("Qevra");
    CTQWindowPlacement saved = Saved(3, {10, 20, 410, 320});
    ASSERT_TRUE(saved.SaveToProfile(app, "CMainFrame"));
    CTQWindowPlacement read;
    ASSERT_TRUE(read.LoadFromProfile(app, "CMainFrame"));
    EXPECT_EQ(std::memcmp(&read, &saved, sizeof(TQWindowPlacementData)), 0);

    app.WriteProfileBinary("Short", kWindowPlacementEntry, &saved, 40);
    CTQWindowPlacement untouched;
    EXPECT_FALSE(untouched.LoadFromProfile(app, "Short"));
    EXPECT_FALSE(untouched.IsValid());
    EXPECT_FALSE(untouched.LoadFromProfile(app, "Missing"));
}

TEST_F(WindowPlacementTest, ApplyPullsTheWindowIntoTheWorkAreaOfItsMonitor)
{
    struct Case {
        const char* what;
        int show;
        CTQRect normal;
        bool sizing;
        bool applied;
        int showAfter;
        int flags;
        CTQRect placed;
    };
    const Case cases[] = {
        {"inside stays", 1, {10, 20, 410, 320}, true, true, 1, 1, {10, 20, 410, 320}},
        {"over the task bar is cut", 1, {100, 900, 500, 1100}, true, true, 1, 1, {100, 900, 500, 1040}},
        {"fixed size keeps its size", 1, {-100, 900, 300, 1100}, false, true, 1, 1, {0, 900, 640, 1380}},
        {"second screen", 1, {3000, 100, 3400, 400}, true, true, 1, 1, {3000, 100, 3200, 400}},
        {"off every work area", 1, {4000, 100, 4400, 400}, true, false, 1, 0, {}},
        {"maximised stays maximised", 3, {10, 20, 410, 320}, true, true, 3, 2, {10, 20, 410, 320}},
        {"minimised opens normal", 2, {10, 20, 410, 320}, true, true, 1, 1, {10, 20, 410, 320}},
        {"hidden gets flags 1", 0, {10, 20, 410, 320}, true, true, 0, 1, {10, 20, 410, 320}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeWindow window(c.sizing, {50, 50, 690, 530});
        int show = -1;
        EXPECT_EQ(Saved(c.show, c.normal).Apply(window, true, false, &show), c.applied);
        EXPECT_EQ(show, c.showAfter);
        EXPECT_EQ(window.calls, c.applied ? 1 : 0);
        if (!c.applied)
            continue;
        EXPECT_EQ(window.applied.showCmd, c.showAfter);
        EXPECT_EQ(window.applied.flags, c.flags);
        EXPECT_TRUE(window.applied.normalPosition == c.placed);
        EXPECT_EQ(window.applied.minPosition.x, 0);
        EXPECT_EQ(window.applied.maxPosition.x, -1);
        EXPECT_EQ(window.applied.maxPosition.y, -1);
    }
}

TEST_F(WindowPlacementTest, MaximisedWithoutLeaveOpensNormalAndAnEmptyRecordIsNotApplied)
{
    FakeWindow window(true, {0, 0, 10, 10});
    int show = -1;
    ASSERT_TRUE(Saved(3, {10, 20, 410, 320}).Apply(window, false, false, &show));
    EXPECT_EQ(show, 1);
    EXPECT_EQ(window.applied.flags, 1);
    ASSERT_TRUE(Saved(2, {10, 20, 410, 320}).Apply(window, false, true, &show));
    EXPECT_EQ(show, 2);
    CTQWindowPlacement empty;
    show = -1;
    EXPECT_FALSE(empty.Apply(window, true, true, &show));
    EXPECT_EQ(show, -1);
}

TEST(WindowPlacement, WithoutAMonitorApplyThrows)
{
    const tqc::IMonitorSource* previous = tqc::SetMonitorSource(nullptr);
    FakeWindow window(true, {0, 0, 10, 10});
    CTQWindowPlacement p;
    ASSERT_TRUE(p.FromText("[1;0,0;-1,-1;10,20,410,320]"));
    EXPECT_THROW(p.Apply(window, true, false), CTQWin32Exception);
    tqc::SetMonitorSource(previous);
}

}  // namespace window_placement_test
