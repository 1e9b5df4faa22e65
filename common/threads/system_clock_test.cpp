// The system clock and its alarms.
#include <gtest/gtest.h>

#include <time.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "common/threads/test_helpers.h"
#include "common/threads/system_clock.h"

using namespace std::chrono;
using namespace std::chrono_literals;
using qev_test::Gate;
using qev_test::Log;

namespace system_clock_test {
using alarm_ptr = boost::shared_ptr<tqc::clock_types::alarm_info>;
tqc::xtime Ms(int ms) { return tqc::add_duration(tqc::xtime{}, 0, ms, 0); }

TEST(SystemClock, FiresInOrder) {
  tqc::system_clock clock(true, true);
  Log log;
  Gate done;
  auto add = [&](int ms, const std::string& name) {
    return clock.add_alarm([&, name](alarm_ptr) { log.add(name); }, Ms(ms));
  };
  add(30, "30");
  add(10, "10a");
  add(20, "20");
  add(10, "10b");
  clock.add_alarm([&](alarm_ptr) { done.open(); }, Ms(31));
  const tqc::xtime started = clock.start(true);
  ASSERT_TRUE(done.wait());
  EXPECT_GE(tqc::time_diff_ms(started, tqc::precise_now()), 30);
  EXPECT_EQ(log.get(), (std::vector<std::string>{"10a", "10b", "20", "30"}));
}

TEST(SystemClock, CancelBeforeAndAfter) {
  tqc::system_clock clock(false, true);
  std::atomic<bool> ran{false};
  auto a = clock.add_alarm([&](alarm_ptr) { ran = true; }, Ms(100000));
  EXPECT_TRUE(a->cancel());
  EXPECT_TRUE(a->is_cancelled());
  Gate fired;
  auto b = clock.add_alarm([&](alarm_ptr self) { fired.open(); }, Ms(0));
  ASSERT_TRUE(fired.wait());
  EXPECT_FALSE(b->cancel());
  EXPECT_TRUE(b->has_fired());
  EXPECT_FALSE(ran.load());
}

TEST(SystemClock, RelativeAndAbsoluteStart) {
  {
    tqc::system_clock clock(true, true);
    Gate fired;
    steady_clock::time_point at;
    clock.add_alarm(
        [&](alarm_ptr) {
          at = steady_clock::now();
          fired.open();
        },
        Ms(500));
    const auto t0 = steady_clock::now();
    clock.start(true);
    ASSERT_TRUE(fired.wait());
    EXPECT_GE(at - t0, 495ms);  // about half a second after the start
  }
  {
    tqc::system_clock clock(true, true);
    Gate fired;
    clock.add_alarm([&](alarm_ptr) { fired.open(); }, Ms(500));
    const auto t0 = steady_clock::now();
    clock.start(false);  // half a second after 1970: at once
    ASSERT_TRUE(fired.wait());
    EXPECT_LT(steady_clock::now() - t0, 400ms);
  }
}

TEST(SystemClock, PausedFiresNothingThenCatchesUpInOrder) {
  tqc::system_clock clock(true, true);
  Log log;
  Gate done;
  clock.add_alarm([&](alarm_ptr) { log.add("b"); }, tqc::xtime{0, 2});
  clock.add_alarm([&](alarm_ptr) { log.add("a"); }, tqc::xtime{0, 1});
  clock.add_alarm([&](alarm_ptr) { done.open(); }, tqc::xtime{0, 3});
  EXPECT_FALSE(done.wait(100));
  EXPECT_TRUE(log.get().empty());
  clock.start(false);
  ASSERT_TRUE(done.wait());
  EXPECT_EQ(log.get(), (std::vector<std::string>{"a", "b"}));
  clock.pause();
  EXPECT_TRUE(clock.is_paused());
  // A restart moves the base to the new start time.
  Gate later;
  clock.add_alarm([&](alarm_ptr) { later.open(); }, Ms(50));
  clock.start(true);
  ASSERT_TRUE(later.wait());
}

TEST(SystemClock, AlarmAddingPastAlarmFiresRightAfter) {
  tqc::system_clock clock(false, true);
  Log log;
  Gate done;
  clock.add_alarm(
      [&](alarm_ptr) {
        log.add("first");
        clock.add_alarm(
            [&](alarm_ptr) {
              log.add("past");
              done.open();
            },
            Ms(0));
        log.add("first-end");
      },
      Ms(0));
  ASSERT_TRUE(done.wait());
  EXPECT_EQ(log.get(), (std::vector<std::string>{"first", "first-end", "past"}));
}

TEST(SystemClock, EarlierAlarmWakesTheThread) {
  tqc::system_clock clock(false, true);
  Gate early;
  clock.add_alarm([](alarm_ptr) {}, Ms(60000));
  std::this_thread::sleep_for(20ms);  // the thread now waits for the late alarm
  const auto t0 = steady_clock::now();
  clock.add_alarm([&](alarm_ptr) { early.open(); }, Ms(0));
  ASSERT_TRUE(early.wait());
  EXPECT_LT(steady_clock::now() - t0, 5s);
}

TEST(SystemClock, ClearAndDestroyFireNothing) {
  std::atomic<int> ran{0};
  {
    tqc::system_clock clock(false, true);
    auto a = clock.add_alarm([&](alarm_ptr) { ++ran; }, Ms(200));
    clock.clear_alarms();
    EXPECT_TRUE(a->is_cancelled());
    std::this_thread::sleep_for(300ms);
    clock.add_alarm([&](alarm_ptr) { ++ran; }, Ms(100000));
  }  // destroyed with an alarm pending
  EXPECT_EQ(ran.load(), 0);
}

TEST(SystemClock, LateAlarmsAreNotSkipped) {
  tqc::system_clock clock(false, true);
  Log log;
  Gate done;
  clock.add_alarm(
      [&](alarm_ptr) {
        std::this_thread::sleep_for(100ms);
        log.add("slow");
      },
      Ms(0));
  clock.add_alarm([&](alarm_ptr) { log.add("x"); }, Ms(10));
  clock.add_alarm([&](alarm_ptr) {
    log.add("y");
    done.open();
  }, Ms(20));
  ASSERT_TRUE(done.wait());
  EXPECT_EQ(log.get(), (std::vector<std::string>{"slow", "x", "y"}));
}


double ProcessCpuSeconds() {
  timespec cpu{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
  return static_cast<double>(cpu.tv_sec) + static_cast<double>(cpu.tv_nsec) / 1e9;
}

// Alarms a millisecond apart: the thread sleeps until each one rather than
// spinning through its last millisecond, and fires each at or after its time.
TEST(SystemClock, WaitsForEachAlarmWithoutSpinning) {
  constexpr int kAlarms = 300;
  tqc::system_clock clock(true, true);
  std::vector<tqc::xtime> fired(kAlarms);
  Gate done;
  for (int i = 1; i <= kAlarms; ++i)
    clock.add_alarm(
        [&, i](alarm_ptr) {
          fired[i - 1] = tqc::precise_now();
          if (i == kAlarms) done.open();
        },
        Ms(i));
  const double cpuBefore = ProcessCpuSeconds();
  const auto wallBefore = steady_clock::now();
  const tqc::xtime base = clock.start(true);
  ASSERT_TRUE(done.wait());
  const double cpu = ProcessCpuSeconds() - cpuBefore;
  const double wall = duration<double>(steady_clock::now() - wallBefore).count();
  EXPECT_LT(cpu, 0.15 * wall) << "the clock's thread spins: " << cpu << " s of CPU in " << wall << " s";
  for (int i = 1; i <= kAlarms; ++i)
    EXPECT_FALSE(tqc::time_less(fired[i - 1], tqc::add_duration(base, 0, i, 0))) << "alarm " << i << " fired early";
}

}  // namespace system_clock_test
