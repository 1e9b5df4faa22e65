// Precise time and xtime arithmetic.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>

#include <time.h>

#include "common/threads/precise_time.h"

TEST(PreciseTime, Arithmetic) {
  tqc::xtime t0;
  tqc::xtime r = tqc::add_duration(t0, 0, 0, 1500000000);
  EXPECT_EQ(r.sec, 1);
  EXPECT_EQ(r.nsec, 500000000);
  r = tqc::add_duration(t0, -1, -500, 0);
  EXPECT_EQ(r.sec, -1);
  EXPECT_EQ(r.nsec, -500000000);
  r = tqc::add_seconds(t0, -1.5);
  EXPECT_EQ(r.sec, -1);
  EXPECT_EQ(r.nsec, -500000000);
  r = tqc::add_seconds(tqc::xtime{100, 0}, 1.5);
  EXPECT_EQ(r.sec, 101);
  EXPECT_EQ(r.nsec, 500000000);
  r = tqc::add_seconds(tqc::xtime{100, 0}, 0.0000015);
  EXPECT_EQ(r.sec, 100);
  EXPECT_EQ(r.nsec, 1500);
  tqc::xtime a{10, 999999999};
  r = tqc::add_duration(a, 0, 0, 1);
  EXPECT_EQ(r.sec, 11);
  EXPECT_EQ(r.nsec, 0);
  r = tqc::add_duration(tqc::xtime{1, 100}, 0, 0, -200);  // crosses into the seconds
  EXPECT_EQ(r.sec, 0);
  EXPECT_EQ(r.nsec, 999999900);
  EXPECT_TRUE(tqc::time_less({1, 5}, {2, 0}));
  EXPECT_TRUE(tqc::time_less({1, 5}, {1, 6}));
  EXPECT_FALSE(tqc::time_less({1, 6}, {1, 6}));
  EXPECT_EQ(tqc::time_diff_ms({0, 0}, {1, 500000000}), 1500);
  EXPECT_EQ(tqc::time_diff_ms({1, 500000000}, {0, 0}), -1500);
  EXPECT_EQ(tqc::time_diff_ms({0, 0}, {0, 1999999}), 1);
  EXPECT_EQ(tqc::mul_div(7, 1000000000LL, 3), 2333333333LL);
  EXPECT_EQ(tqc::xtime_to_ticks({1, 500}), 10000005);
}

TEST(PreciseTime, NowAndDeadline) {
  const tqc::xtime now = tqc::precise_now();
  const tqc::xtime sys = tqc::system_utc_now();
  EXPECT_LT(std::llabs(tqc::time_diff_ms(now, sys)), 1000);
  EXPECT_GE(now.nsec, 0);
  EXPECT_LT(now.nsec, 1000000000);
  const tqc::xtime d = tqc::deadline_after(1.5);
  const auto diff = tqc::time_diff_ms(now, d);
  EXPECT_GE(diff, 1500);
  EXPECT_LT(diff, 2500);
  const tqc::xtime d2 = tqc::deadline_after(1, 500, 0);
  EXPECT_GE(tqc::time_diff_ms(d, d2), 0);
  // Monotone: never goes back.
  tqc::xtime prev = tqc::precise_now();
  for (int i = 0; i < 10000; ++i) {
    const tqc::xtime n = tqc::precise_now();
    EXPECT_FALSE(tqc::time_less(n, prev));
    prev = n;
  }
}


TEST(PreciseTime, ArithmeticAtTheEdgesOfTheRange) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  const tqc::xtime t{100, 5};
  EXPECT_EQ(tqc::add_seconds(t, std::nan("")), t);
  EXPECT_EQ(tqc::add_seconds(t, INFINITY).sec, kMax);
  EXPECT_EQ(tqc::add_seconds(t, -INFINITY).sec, kMin);
  EXPECT_EQ(tqc::add_seconds(t, 1e300).sec, kMax);
  EXPECT_EQ(tqc::add_seconds(t, 9.3e18).sec, kMax);
  EXPECT_EQ(tqc::add_seconds(t, -1e19).sec, kMin);
  EXPECT_EQ(tqc::add_duration({kMax - 1, 0}, 5, 0, 0).sec, kMax);
  EXPECT_EQ(tqc::add_duration({kMin + 1, 0}, -5, -999, 0).sec, kMin);
  EXPECT_EQ(tqc::add_duration({kMax, 999999999}, 0, 0, 1).sec, kMax);
  EXPECT_EQ(tqc::add_seconds(t, 5e9).sec, 5000000100);
}

// The fast counter measures what the monotonic clock measures, whichever
// source it reads: a sleep of 20 ms reads as 20 ms (within 10 %, plus what the
// two clock readings around it take), and readings never go back.
TEST(PreciseTime, FastCounterAgreesWithTheMonotonicClock) {
  const auto monotonic = [] {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
  };
  for (int round = 0; round < 3; ++round) {
    const std::int64_t c0 = tqc::fast_counter();
    const std::int64_t m0 = monotonic();
    const timespec pause{0, 20000000};
    nanosleep(&pause, nullptr);
    const std::int64_t m1 = monotonic();
    const std::int64_t c1 = tqc::fast_counter();
    const std::int64_t counted = tqc::fast_counter_ns(c1 - c0);
    EXPECT_GE(counted, (m1 - m0) * 9 / 10);
    EXPECT_LE(counted, (m1 - m0) * 11 / 10 + 1000000);
  }
  EXPECT_EQ(tqc::fast_counter_ns(0), 0);
  EXPECT_EQ(tqc::fast_counter_ns(-1000000), -tqc::fast_counter_ns(1000000));
  std::int64_t previous = tqc::fast_counter();
  for (int i = 0; i < 10000; ++i) {
    const std::int64_t now = tqc::fast_counter();
    EXPECT_GE(now, previous);
    previous = now;
  }
}
