// The recursive locks.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <list>
#include <stdexcept>
#include <thread>

#include "common/threads/locks.h"

using namespace std::chrono_literals;

TEST(Locks, RecursiveAndExclusive) {
  CTQClassLocker<std::list<int>> list;
  list.Lock();
  list.Lock();
  list.push_back(1);
  list.Unlock();
  list.Unlock();
  std::atomic<bool> got{false};
  std::thread([&] {
    CTQLockGuard g(list);
    got = true;
  }).join();
  EXPECT_TRUE(got.load());

  list.Lock();
  got = false;
  std::thread t([&] {
    CTQLockGuard g(list);
    got = true;
  });
  std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(got.load());  // blocked until the matching unlock
  list.Unlock();
  t.join();
  EXPECT_TRUE(got.load());
}

TEST(Locks, GuardUnlocksOnException) {
  CTQLocker locker;
  try {
    CTQLockGuard g(locker);
    throw std::runtime_error("x");
  } catch (const std::runtime_error&) {
  }
  std::atomic<bool> got{false};
  std::thread([&] {
    CTQLockGuard g(locker);
    got = true;
  }).join();
  EXPECT_TRUE(got.load());
}
