// The worker pool, macro and if_then_else.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "common/threads/test_helpers.h"
#include "common/threads/worker_pool.h"

using namespace std::chrono;
using namespace std::chrono_literals;
using qev_test::Gate;
using qev_test::Log;
namespace wt = tqc::worker_thread_types;

namespace worker_pool_test {

// Runs n functions on the pool; each waits (at most 10 s) until all n have
// started, so the call ends quickly only when they really ran side by side.
// Returns the threads they ran on and how many ran on the calling thread.
struct ParallelRun {
  std::set<std::thread::id> threads;
  int on_caller = 0;
};
ParallelRun RunTogether(tqc::bunch_of_worker_threads& pool, int n) {
  const auto me = std::this_thread::get_id();
  std::mutex m;
  ParallelRun result;
  std::atomic<int> started{0};
  std::list<boost::function<void()>> fs;
  for (int i = 0; i < n; ++i)
    fs.push_back([&] {
      ++started;
      for (int k = 0; k < 2000 && started.load() < n; ++k) std::this_thread::sleep_for(5ms);
      std::lock_guard<std::mutex> g(m);
      result.threads.insert(std::this_thread::get_id());
      if (std::this_thread::get_id() == me) ++result.on_caller;
    });
  pool.execute_and_wait(fs);
  return result;
}

TEST(WorkerPool, SingleThreadedRunsInOrderOnCaller) {
  tqc::bunch_of_worker_threads pool(1);
  Log log;
  const auto me = std::this_thread::get_id();
  std::atomic<bool> elsewhere{false};
  std::list<boost::function<void()>> fs;
  for (int i = 0; i < 4; ++i)
    fs.push_back([&, i] {
      if (std::this_thread::get_id() != me) elsewhere = true;
      log.add(std::to_string(i));
    });
  pool.execute_and_wait(fs);
  EXPECT_TRUE(fs.empty());
  EXPECT_FALSE(elsewhere.load());
  EXPECT_EQ(log.get(), (std::vector<std::string>{"0", "1", "2", "3"}));
}

TEST(WorkerPool, FourThreadsFourFunctions) {
  tqc::bunch_of_worker_threads pool(4);
  EXPECT_EQ(pool.get_thread_count(), 4u);
  const ParallelRun run = RunTogether(pool, 4);  // three workers and the caller
  EXPECT_EQ(run.threads.size(), 4u);
  EXPECT_EQ(run.on_caller, 1);
}

TEST(WorkerPool, Predicates) {
  tqc::bunch_of_worker_threads pool(3);
  std::atomic<int> ran{0};
  auto p = [&](bool v) {
    return boost::function<bool()>([&ran, v] {
      ++ran;
      return v;
    });
  };
  EXPECT_TRUE(pool.execute_predicates({p(false), p(true), p(false)}, true));
  EXPECT_EQ(ran.load(), 3);
  EXPECT_FALSE(pool.execute_predicates({p(false), p(true), p(false)}, false));
  EXPECT_EQ(ran.load(), 6);
  EXPECT_FALSE(pool.execute_predicates({}, true));
  EXPECT_TRUE(pool.execute_predicates({}, false));
  // One predicate: on the caller, its exception unchanged.
  EXPECT_THROW(pool.execute_predicates({[]() -> bool { throw std::out_of_range("o"); }}, true), std::out_of_range);
}

TEST(WorkerPool, LoweringTheCount) {
  tqc::bunch_of_worker_threads pool(4);
  EXPECT_EQ(pool.free_count(), 3u);
  pool.set_thread_count(2);
  EXPECT_EQ(pool.get_thread_count(), 2u);
  EXPECT_EQ(pool.free_count(), 1u);
  EXPECT_EQ(pool.retiring_count(), 2u);
  pool.set_thread_count(5);
  EXPECT_EQ(pool.free_count(), 4u);
}

// The calling thread always runs functions: a count of 0 is a count of 1.
TEST(WorkerPool, NoThreadsMeansTheCallerAlone) {
  tqc::bunch_of_worker_threads pool(0);
  EXPECT_EQ(pool.get_thread_count(), 1u);
  EXPECT_EQ(pool.free_count(), 0u);
  int ran = 0;
  std::list<boost::function<void()>> fs{[&] { ++ran; }, [&] { ++ran; }};
  pool.execute_and_wait(fs);
  EXPECT_EQ(ran, 2);
  pool.set_thread_count(3);
  pool.set_thread_count(0);
  EXPECT_EQ(pool.get_thread_count(), 1u);
  EXPECT_EQ(pool.free_count(), 0u);
}

TEST(WorkerPool, WorkerExceptionReachesTheCaller) {
  tqc::bunch_of_worker_threads pool(2);
  Gate worker_started;
  std::list<boost::function<void()>> fs;
  fs.push_back([] { throw std::runtime_error("x"); });
  fs.push_back([] {});
  try {
    pool.execute_and_wait(fs);
    FAIL();
  } catch (const wt::exception& e) {
    EXPECT_STREQ(e.what(), "x");
  }
}

TEST(WorkerPool, CallerFailureIsReported) {
  // A function that fails on the calling thread is reported, and
  // execute_predicates(all) does not say true then.
  tqc::bunch_of_worker_threads pool(1);  // everything runs on the caller
  std::list<boost::function<void()>> fs;
  std::atomic<int> ran{0};
  fs.push_back([&] { ++ran; });
  fs.push_back([] { throw std::runtime_error("caller"); });
  fs.push_back([&] { ++ran; });
  try {
    pool.execute_and_wait(fs);
    FAIL();
  } catch (const wt::exception& e) {
    EXPECT_STREQ(e.what(), "caller");
  }
  EXPECT_EQ(ran.load(), 2);  // every function still ran
  EXPECT_THROW(pool.execute_predicates({[] { return true; }, []() -> bool { throw std::runtime_error("p"); }}, false),
               wt::exception);
}

TEST(WorkerPool, ThrowingWorkerIsNotLost) {
  // A function that throws gives its worker back to the pool.
  tqc::bunch_of_worker_threads pool(3);
  for (int round = 0; round < 5; ++round) {
    std::list<boost::function<void()>> fs;
    for (int i = 0; i < 3; ++i) fs.push_back([] { throw std::runtime_error("t"); });
    EXPECT_THROW(pool.execute_and_wait(fs), wt::exception);
  }
  EXPECT_EQ(pool.busy_count(), 0u);
  EXPECT_EQ(pool.free_count(), 2u);
  // Still runs in parallel: two workers plus the caller.
  EXPECT_EQ(RunTogether(pool, 3).threads.size(), 3u);
}

TEST(WorkerPool, WaitsForAllBeforeRethrowing) {
  // The first failure leaves only after every function has ended.
  tqc::bunch_of_worker_threads pool(3);
  std::atomic<bool> slow_done{false};
  std::list<boost::function<void()>> fs;
  fs.push_back([] { throw std::runtime_error("first"); });
  fs.push_back([&] {
    std::this_thread::sleep_for(200ms);
    slow_done = true;
  });
  fs.push_back([] {});
  EXPECT_THROW(pool.execute_and_wait(fs), wt::exception);
  EXPECT_TRUE(slow_done.load());
}

TEST(WorkerPool, MacroAndIfThenElse) {
  Log log;
  tqc::macro m;
  m.add([&] { log.add("1"); }).add([&] { log.add("2"); });
  m();
  EXPECT_EQ(log.get(), (std::vector<std::string>{"1", "2"}));
  tqc::macro bad;
  bad.add([&] { log.add("3"); }).add(boost::function<void()>());
  try {
    bad();
    FAIL();
  } catch (const boost::bad_function_call& e) {
    EXPECT_STREQ(e.what(), "call to empty boost::function");
  }
  EXPECT_EQ(log.get().back(), "3");
  bool flag = false;
  tqc::if_then_else([] { return true; }, [&] { flag = true; }, [&] { flag = false; })();
  EXPECT_TRUE(flag);
  tqc::if_then_else([] { return false; }, [&] { flag = true; }, [&] { flag = false; })();
  EXPECT_FALSE(flag);
}

}  // namespace worker_pool_test
