#include "hosts/editor/core/gui_lock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace qev::editor {
namespace gui_lock_test {

// Records what the lock asks of the interface, with the tick of each step.
class RecordingHost final : public IGuiLockHost {
 public:
    explicit RecordingHost(const std::uint32_t& now) : m_now(now) {}
    void BeginLock() override { Add("begin"); }
    void EndLock() override { Add("end"); }
    void ShowWaitDialog() override { Add("show"); }
    void HideWaitDialog() override { Add("hide"); }
    std::vector<std::string> steps;

 private:
    void Add(const char* step) { steps.push_back(std::string(step) + "@" + std::to_string(m_now)); }
    const std::uint32_t& m_now;
};

struct LockFixture {
    explicit LockFixture(std::uint32_t start) : now(start) {}
    // Holds a lock for `duration` ms, polling every 10 ms as the waiting loop does.
    void Hold(std::uint32_t duration)
    {
        lock.Lock();
        for (std::uint32_t t = 0; t < duration; t += 10) {
            now += 10;
            lock.Poll();
        }
        lock.Unlock();
    }
    std::uint32_t now;
    RecordingHost host{now};
    CGuiLock lock{host, [this] { return now; }};
};

struct HoldCase {
    const char* name;
    std::uint32_t start;
    std::vector<std::uint32_t> gapsAndHolds;  // hold, gap, hold, ...
    std::vector<std::string> steps;
};

class GuiLockHolds : public ::testing::TestWithParam<HoldCase> {};

TEST_P(GuiLockHolds, ShowTheDialogOnlyWhenTheOperationLasts)
{
    const HoldCase& c = GetParam();
    LockFixture f(c.start);
    for (std::size_t i = 0; i < c.gapsAndHolds.size(); ++i) {
        if (i % 2 == 0)
            f.Hold(c.gapsAndHolds[i]);
        else
            f.now += c.gapsAndHolds[i];
    }
    EXPECT_EQ(f.host.steps, c.steps);
    EXPECT_FALSE(f.lock.IsLocked());
}

INSTANTIATE_TEST_SUITE_P(
    Table, GuiLockHolds,
    ::testing::Values(
        // A lock of 100 ms disables the frame but never shows the dialog.
        HoldCase{"Short", 10000, {100}, {"begin@10000", "end@10100"}},
        // A lock of 2 s shows it after half a second.
        HoldCase{"Long", 10000, {2000}, {"begin@10000", "show@10500", "end@12000", "hide@12000"}},
        // A second lock 20 ms after the first dialog went away shows at once.
        HoldCase{"CloseOnAnother",
                 10000,
                 {2000, 20, 100},
                 {"begin@10000", "show@10500", "end@12000", "hide@12000", "begin@12020", "show@12020",
                  "end@12120", "hide@12120"}},
        // Exactly 50 ms after is still close; 60 ms waits again.
        HoldCase{"FiftyIsClose",
                 10000,
                 {600, 50, 10},
                 {"begin@10000", "show@10500", "end@10600", "hide@10600", "begin@10650", "show@10650",
                  "end@10660", "hide@10660"}},
        HoldCase{"SixtyWaits", 10000, {600, 60, 10},
                 {"begin@10000", "show@10500", "end@10600", "hide@10600", "begin@10660", "end@10670"}},
        // The tick count wraps round between lock and dialog: the difference still counts.
        HoldCase{"Wrap", 0xFFFFFF00u, {600}, {"begin@4294967040", "show@244", "end@344", "hide@344"}},
        // The last-dialog tick starts at 0: a lock within 50 ms of tick 0 shows at once.
        HoldCase{"NearTickZero", 30, {10}, {"begin@30", "show@30", "end@40", "hide@40"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GuiLock, NestedLocksActOnlyAtTheOutermost)
{
    LockFixture f(5000);
    f.lock.Lock();
    f.lock.Lock();
    EXPECT_EQ(f.lock.GetLockCount(), 2);
    f.now += 600;
    f.lock.Poll();
    EXPECT_FALSE(f.lock.Unlock());
    EXPECT_TRUE(f.lock.IsLocked());
    EXPECT_TRUE(f.lock.IsDialogShown());
    f.lock.Unlock();
    EXPECT_EQ(f.host.steps, (std::vector<std::string>{"begin@5000", "show@5600", "end@5600", "hide@5600"}));
    // An unlock too many changes nothing.
    f.lock.Unlock();
    EXPECT_EQ(f.lock.GetLockCount(), 0);
    EXPECT_EQ(f.host.steps.size(), 4u);
}

TEST(GuiLock, TimeUntilTheDialogCountsDown)
{
    LockFixture f(1000);
    EXPECT_EQ(f.lock.TimeUntilDialog(), 0u);
    f.lock.Lock();
    EXPECT_EQ(f.lock.TimeUntilDialog(), 500u);
    f.now += 480;
    EXPECT_EQ(f.lock.TimeUntilDialog(), 20u);
    f.now += 20;
    EXPECT_EQ(f.lock.TimeUntilDialog(), 0u);
    f.lock.Unlock();
}

TEST(GuiLock, AScopeGuardUnlocksWhenAnExceptionLeavesIt)
{
    LockFixture f(1000);
    EXPECT_THROW(
        {
            CAutoLockGUI guard(f.lock);
            throw std::runtime_error("step failed");
        },
        std::runtime_error);
    EXPECT_FALSE(f.lock.IsLocked());
    EXPECT_EQ(f.host.steps, (std::vector<std::string>{"begin@1000", "end@1000"}));
}

TEST(WaitBand, AThreeHundredPixelBandWrapsAfterSeventyFiveTicks)
{
    int offset = 0;
    int ticks = 0;
    do {
        offset = NextBandOffset(offset, 300);
        ++ticks;
    } while (offset != 0 && ticks < 1000);
    EXPECT_EQ(ticks, 75);
    EXPECT_EQ(ticks * kWaitBandTickMs, 3750);
    EXPECT_EQ(NextBandOffset(0, 3), 0);
}

}  // namespace gui_lock_test
}  // namespace qev::editor
