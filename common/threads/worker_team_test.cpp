// The worker team.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include "common/threads/worker_team.h"

using namespace std::chrono_literals;

namespace worker_team_test {

// A share that waits (at most 10 s) until `wanted` threads are in it, so a
// call ends quickly only when they really ran side by side.
struct Meeting {
  explicit Meeting(int n) : wanted(n) {}
  int wanted;
  std::atomic<int> in{0};
  std::mutex lock;
  std::set<std::thread::id> threads;
  void operator()() {
    {
      const std::lock_guard<std::mutex> guard(lock);
      threads.insert(std::this_thread::get_id());
    }
    ++in;
    for (int k = 0; k < 2000 && in.load() < wanted; ++k) std::this_thread::sleep_for(5ms);
  }
};

// Slices of one call taken from a count: each done exactly once, none after
// the call returned.
struct Slices {
  explicit Slices(std::vector<std::atomic<int>>* d) : done(d) {}
  std::vector<std::atomic<int>>* done;
  std::atomic<int> next{0};
  void operator()() {
    for (int p = next++; p < static_cast<int>(done->size()); p = next++) ++(*done)[std::size_t(p)];
  }
};

TEST(WorkerTeam, EveryThreadOfTheTeamOrOfTheLimitRunsTheCallSideBySide) {
  const struct {
    unsigned team, limit;
    int threads;
  } cases[] = {{1, 0, 1}, {2, 0, 2}, {4, 0, 4}, {8, 0, 8}, {8, 3, 3}, {8, 1, 1}, {3, 8, 3}};
  for (const auto& c : cases) {
    tqc::worker_team team(c.team);
    EXPECT_EQ(team.get_thread_count(), c.team);
    Meeting meeting(c.threads);
    EXPECT_EQ(team.run(meeting, c.limit), c.threads) << c.team << " " << c.limit;
    EXPECT_EQ(static_cast<int>(meeting.threads.size()), c.threads);
    EXPECT_EQ(meeting.threads.count(std::this_thread::get_id()), 1u);
  }
}

TEST(WorkerTeam, SleepingWorkersAreWokenForTheNextCall) {
  tqc::worker_team team(4);
  for (int call = 0; call < 5; ++call) {
    // Longer than a worker watches for the next call: they are asleep.
    std::this_thread::sleep_for(std::chrono::nanoseconds(tqc::worker_team::kWatchNanoseconds) + 20ms);
    Meeting meeting(4);
    EXPECT_EQ(team.run(meeting), 4) << call;
  }
}

// Many short calls back to back, the workers joining some late or not at
// all: every slice once, in its own call.
TEST(WorkerTeam, ShortCallsBackToBackDoEverySliceOnceWithinTheirCall) {
  tqc::worker_team team(8);
  std::vector<std::atomic<int>> done(64);
  for (int call = 0; call < 20000; ++call) {
    for (auto& d : done) d.store(0, std::memory_order_relaxed);
    Slices slices(&done);
    const int threads = team.run(slices);
    ASSERT_GE(threads, 1);
    ASSERT_LE(threads, 8);
    for (std::size_t p = 0; p < done.size(); ++p) ASSERT_EQ(done[p].load(), 1) << call << " " << p;
  }
}

TEST(WorkerTeam, ACallFromInsideACallOrBesideOneRunsOnItsThreadAlone) {
  tqc::worker_team team(4);
  std::atomic<int> inner_threads{0}, inner_calls{0};
  auto outer = [&] {
    auto inner = [] {};
    inner_threads += team.run(inner);
    ++inner_calls;
    team.set_thread_count(2);  // changes nothing from inside
  };
  team.run(outer);
  EXPECT_GE(inner_calls.load(), 1);
  EXPECT_EQ(inner_threads.load(), inner_calls.load());
  EXPECT_EQ(team.get_thread_count(), 4u);

  // Another thread's call while this one runs.
  const auto caller = std::this_thread::get_id();
  std::atomic<bool> entered{false}, go{false};
  std::atomic<int> beside{0};
  auto busy = [&] {
    if (std::this_thread::get_id() == caller) entered = true;
    for (int k = 0; k < 2000 && !go.load(); ++k) std::this_thread::sleep_for(5ms);
  };
  std::thread other([&] {
    for (int k = 0; k < 2000 && !entered.load(); ++k) std::this_thread::sleep_for(5ms);
    auto alone = [] {};
    beside = team.run(alone);
    go = true;
  });
  team.run(busy);
  other.join();
  EXPECT_EQ(beside.load(), 1);
}

TEST(WorkerTeam, AFailureOnAWorkerIsThrownByTheCallOnceEveryThreadHasLeft) {
  tqc::worker_team team(4);
  const auto caller = std::this_thread::get_id();
  std::atomic<int> in{0}, left{0};
  auto failing = [&] {
    ++in;
    for (int k = 0; k < 2000 && in.load() < 4; ++k) std::this_thread::sleep_for(1ms);
    if (std::this_thread::get_id() != caller) {
      ++left;
      throw std::runtime_error("a failing worker");
    }
    std::this_thread::sleep_for(5ms);
    ++left;
  };
  EXPECT_THROW(team.run(failing), std::runtime_error);
  EXPECT_EQ(left.load(), in.load());
  Meeting meeting(4);
  EXPECT_EQ(team.run(meeting), 4);
}

// A share that takes the thread's place: the caller is 0, every worker has
// a place of its own from 1 up, and keeps it from call to call.
struct Places {
  explicit Places(int n) : wanted(n) {}
  int wanted;
  std::atomic<int> in{0};
  std::mutex lock;
  std::vector<std::pair<std::thread::id, unsigned>> seen;
  void operator()(unsigned place) {
    {
      const std::lock_guard<std::mutex> guard(lock);
      seen.emplace_back(std::this_thread::get_id(), place);
    }
    ++in;
    for (int k = 0; k < 2000 && in.load() < wanted; ++k) std::this_thread::sleep_for(1ms);
  }
};

TEST(WorkerTeam, EveryThreadKeepsItsPlaceFromCallToCall) {
  tqc::worker_team team(6);
  std::vector<std::pair<std::thread::id, unsigned>> first;
  for (int call = 0; call < 4; ++call) {
    Places places(6);
    ASSERT_EQ(team.run(places), 6) << call;
    std::sort(places.seen.begin(), places.seen.end(),
              [](const auto& a, const auto& b) { return a.second < b.second; });
    ASSERT_EQ(places.seen.size(), 6u);
    for (unsigned place = 0; place < 6; ++place) EXPECT_EQ(places.seen[place].second, place) << call;
    EXPECT_EQ(places.seen[0].first, std::this_thread::get_id()) << call;
    if (call == 0) first = places.seen;
    EXPECT_EQ(places.seen, first) << call;
  }
  // A call limited to fewer threads takes the first places.
  Places three(3);
  ASSERT_EQ(team.run(three, 3), 3);
  std::set<unsigned> taken;
  for (const auto& [thread, place] : three.seen) taken.insert(place);
  EXPECT_EQ(taken, (std::set<unsigned>{0, 1, 2}));
}

TEST(WorkerTeam, TheThreadCountFollowsTheSetting) {
  tqc::worker_team team(8);
  for (const unsigned n : {2u, 8u, 0u, 5u}) {
    team.set_thread_count(n);
    const unsigned expected = std::max(n, 1u);
    EXPECT_EQ(team.get_thread_count(), expected);
    Meeting meeting(static_cast<int>(expected));
    EXPECT_EQ(team.run(meeting), static_cast<int>(expected)) << n;
  }
}

}  // namespace worker_team_test
