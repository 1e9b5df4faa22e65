#include "hosts/controls/logic/monitor.h"

#include <gtest/gtest.h>

#include "hosts/controls/testing/rect_matchers.h"

#include "common/base/exceptions.h"

namespace monitor_test {

HMONITOR Token(int n)
{
    return reinterpret_cast<HMONITOR>(static_cast<std::uintptr_t>(n));
}

// Two monitors side by side: 1920 x 1080 (a panel of 40 at its bottom) and
// 1280 x 1024 to its right, one row lower.
class FakeMonitors final : public tqc::IMonitorSource {
 public:
    std::vector<tqc::MonitorRecord> Monitors() const override
    {
        return {{Token(1), {0, 0, 1920, 1080}, {0, 0, 1920, 1040}, true, "left"},
                {Token(2), {1920, 56, 3200, 1080}, {1920, 56, 3200, 1080}, false, "right"}};
    }
};

class Monitors : public ::testing::Test {
 protected:
    void SetUp() override { m_previous = tqc::SetMonitorSource(&m_monitors); }
    void TearDown() override { tqc::SetMonitorSource(m_previous); }

 private:
    FakeMonitors m_monitors;
    const tqc::IMonitorSource* m_previous = nullptr;
};

TEST(FitRectToWorkArea, PlacesRectanglesInsideTheWorkArea)
{
    const CTQRect work{0, 0, 1000, 700};
    const struct {
        CTQRect rect;
        bool clip;
        CTQRect fitted;
        bool changed;
    } cases[] = {
        // Wider than the work area: at its left edge, the width kept or cut to it.
        {{-50, 10, 1150, 60}, false, {0, 10, 1200, 60}, true},
        {{-50, 10, 1150, 60}, true, {0, 10, 1000, 60}, true},
        // Fully inside: left alone.
        {{10, 20, 110, 220}, false, {10, 20, 110, 220}, false},
        {{0, 0, 1000, 700}, true, {0, 0, 1000, 700}, false},
        // Taller than the work area: its height kept from the work area's top.
        {{10, 300, 110, 1100}, false, {10, 0, 110, 800}, true},
        {{10, 300, 110, 1100}, true, {10, 0, 110, 700}, true},
        // Beyond one edge: moved back in, size kept.
        {{-30, 10, 70, 60}, false, {0, 10, 100, 60}, true},
        {{950, 10, 1050, 60}, false, {900, 10, 1000, 60}, true},
        {{950, 680, 1050, 730}, false, {900, 650, 1000, 700}, true},
        {{10, -5, 110, 45}, false, {10, 0, 110, 50}, true},
    };
    for (const auto& c : cases) {
        CTQRect rect = c.rect;
        EXPECT_EQ(tqc::FitRectToWorkArea(rect, work, c.clip), c.changed) << c.rect;
        EXPECT_EQ(rect, c.fitted) << c.rect << (c.clip ? " clipped" : "");
    }
}

TEST(FitRectToWorkArea, ExtremeRectanglesStayInTheIntegerRange)
{
    CTQRect rect{INT32_MIN, 0, INT32_MAX, 10};
    EXPECT_TRUE(tqc::FitRectToWorkArea(rect, {100, 0, 200, 700}, false));
    EXPECT_EQ(rect, (CTQRect{100, 0, INT32_MAX, 10}));
}

TEST_F(Monitors, PointsAndRectanglesFindTheirNearestMonitor)
{
    EXPECT_EQ(tqc::MonitorFromPoint({100, 100}), Token(1));
    EXPECT_EQ(tqc::MonitorFromPoint({1920, 100}), Token(2));       // right edges are exclusive
    EXPECT_EQ(tqc::MonitorFromPoint({2500, 10}), Token(2));        // above the right monitor: nearest
    EXPECT_EQ(tqc::MonitorFromPoint({-400, 500}), Token(1));
    EXPECT_EQ(tqc::MonitorFromPoint({5000, 5000}), Token(2));
    // The monitor sharing the most area.
    EXPECT_EQ(tqc::MonitorFromRect({1800, 100, 1900 + 200, 200}), Token(2));
    EXPECT_EQ(tqc::MonitorFromRect({1700, 100, 2000, 200}), Token(1));
    EXPECT_EQ(tqc::MonitorFromRect({4000, 0, 4100, 100}), Token(2));
    EXPECT_EQ(tqc::MonitorFromRect({500, 500, 500, 500}), Token(1));  // empty: its corner
}

TEST_F(Monitors, AMonitorReadsItsInformation)
{
    CTQMonitor monitor;
    monitor.FromPoint({2000, 600});
    EXPECT_EQ(monitor.GetHandle(), Token(2));
    EXPECT_EQ(monitor.GetMonitorRect(), (CTQRect{1920, 56, 3200, 1080}));
    EXPECT_EQ(monitor.GetInfo().cbSize, 72u);
    EXPECT_EQ(monitor.GetInfo().dwFlags, 0u);
    EXPECT_STREQ(monitor.GetInfo().szDevice, "right");

    CTQMonitor::GetMonitorFromRect({10, 10, 20, 20}, monitor);
    EXPECT_EQ(monitor.GetWorkArea(), (CTQRect{0, 0, 1920, 1040}));
    EXPECT_EQ(monitor.GetInfo().dwFlags, MONITORINFOF_PRIMARY);
}

TEST_F(Monitors, FittingUsesTheWorkAreaOfTheNearestMonitor)
{
    CTQRect popup{1800, 1000, 1900, 1100};  // on the left monitor, over its panel
    EXPECT_TRUE(CTQMonitor::FitRectToWorkArea(popup, false));
    EXPECT_EQ(popup, (CTQRect{1800, 940, 1900, 1040}));
    CTQRect inside{2000, 100, 2100, 200};
    EXPECT_FALSE(CTQMonitor::FitRectToWorkArea(inside, false));
}

TEST_F(Monitors, AHandleOfNoMonitorIsRefused)
{
    try {
        CTQMonitor monitor(Token(7));
        ADD_FAILURE();
    } catch (const CTQWin32Exception& e) {
        EXPECT_EQ(e.GetErrorCode(), ERROR_INVALID_MONITOR_HANDLE);
    }
    EXPECT_THROW(CTQMonitor(nullptr), CTQWin32Exception);
}

TEST(NoMonitor, LookupsFailWithInvalidData)
{
    const tqc::IMonitorSource* previous = tqc::SetMonitorSource(nullptr);
    EXPECT_EQ(tqc::MonitorFromPoint({0, 0}), nullptr);
    CTQMonitor monitor;
    for (int kind = 0; kind < 2; ++kind) {
        try {
            kind == 0 ? monitor.FromPoint({0, 0}) : monitor.FromRect({0, 0, 10, 10});
            ADD_FAILURE() << kind;
        } catch (const CTQWin32Exception& e) {
            EXPECT_EQ(e.GetErrorCode(), ERROR_INVALID_DATA);
        }
    }
    CTQRect rect{0, 0, 10, 10};
    EXPECT_THROW(CTQMonitor::FitRectToWorkArea(rect, false), CTQWin32Exception);
    tqc::SetMonitorSource(previous);
}

}  // namespace monitor_test
