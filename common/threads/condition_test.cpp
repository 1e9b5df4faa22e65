// The event-based condition.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "common/threads/test_helpers.h"

#include <boost/thread/recursive_mutex.hpp>

#include "common/threads/condition.h"

using namespace std::chrono;
using namespace std::chrono_literals;
using qev_test::ElapsedMs;
using Handle = qev_test::OwnedHandle;

TEST(Condition, TimedWait) {
  tqc::condition c;
  boost::recursive_mutex mx;
  boost::unique_lock<boost::recursive_mutex> lock(mx);
  auto t0 = steady_clock::now();
  EXPECT_FALSE(c.timed_wait(lock, tqc::add_seconds(tqc::precise_now(), -1.0)));  // past deadline: at once
  EXPECT_LT(ElapsedMs(t0), 1000);  // no wait at all (generous for a loaded machine)
  EXPECT_TRUE(lock.owns_lock());
  c.notify();  // pending until the next wait
  t0 = steady_clock::now();
  EXPECT_TRUE(c.timed_wait(lock, tqc::deadline_after(10.0)));
  EXPECT_LT(ElapsedMs(t0), 1000);
  EXPECT_FALSE(c.timed_wait(lock, tqc::deadline_after(0.05)));  // one notification wakes once
  std::thread t([&] {
    boost::unique_lock<boost::recursive_mutex> l2(mx);  // the lock is free during the wait
    c.signal();
  });
  EXPECT_TRUE(c.timed_wait(lock, tqc::deadline_after(10.0)));
  lock.unlock();
  t.join();
}

