#pragma once
// The worker pool (bunch of worker threads), tqc::macro and tqc::if_then_else.
//
// Failures are never lost:
// - a function that throws on a worker still returns its worker to the pool
//   (worker_done runs in a scope guard), so the pool never loses workers;
// - a function that fails on the calling thread is not reported as success: its
//   failure is kept and rethrown (as worker_thread_types::exception with its
//   text; a non-std exception unchanged) like a worker's;
// - execute_and_wait waits for every record before it rethrows the first
//   failure in dispatch order, so no function of the call still runs after it;
// - predicates_result's value is atomic (it is written from several threads).
#include <atomic>
#include <exception>
#include <list>
#include <set>
#include <vector>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/thread/condition_variable.hpp>
#include <boost/thread/recursive_mutex.hpp>

#include "common/threads/worker_thread.h"

namespace tqc {

class macro {
 public:
  macro() = default;
  macro& add(const boost::function<void()>& f) {
    m_functions.push_back(f);
    return *this;
  }
  void operator()() const {
    for (const auto& f : m_functions) f();  // empty: boost::bad_function_call
  }

 private:
  std::list<boost::function<void()>> m_functions;
};

class if_then_else {
 public:
  if_then_else(const boost::function<bool()>& condition, const boost::function<void()>& then_branch,
               const boost::function<void()>& else_branch)
      : m_condition(condition), m_then(then_branch), m_else(else_branch) {}
  void operator()() const {
    if (m_condition())
      m_then();
    else
      m_else();
  }

 private:
  boost::function<bool()> m_condition;
  boost::function<void()> m_then;
  boost::function<void()> m_else;
};

class bunch_of_worker_threads {
 public:
  using worker_ptr = boost::shared_ptr<worker_thread>;
  using record_ptr = boost::shared_ptr<worker_thread_types::async_execute_info>;
  using function_list = std::list<boost::function<void()>>;

  class predicates_result {
   public:
    explicit predicates_result(bool any) : m_value(!any), m_any(any) {}
    bool set(bool v) {
      if (m_any ? v : !v) m_value.store(v, std::memory_order_relaxed);
      return v;
    }
    bool value() const { return m_value.load(); }

   private:
    std::atomic<bool> m_value;
    bool m_any;
  };

  // One dispatched function: a worker's record, or the failure of a function
  // that ran on the calling thread.
  struct dispatched {
    record_ptr record;
    std::exception_ptr caller_failure;
  };

  explicit bunch_of_worker_threads(unsigned thread_count);
  ~bunch_of_worker_threads();
  bunch_of_worker_threads(const bunch_of_worker_threads&) = delete;
  bunch_of_worker_threads& operator=(const bunch_of_worker_threads&) = delete;

  // n threads: the calling thread and n - 1 workers (0 counts as 1).
  void set_thread_count(unsigned n);
  void set_single_threaded() { set_thread_count(1); }
  unsigned get_thread_count();

  void execute(function_list functions) { execute_and_wait(functions); }
  void execute_and_wait(function_list& functions);
  bool execute_predicates(const std::list<boost::function<bool()>>& predicates, bool any);

  bool dispatch(function_list& functions, std::vector<dispatched>& records);
  void worker_done(const worker_ptr& worker);

  // For tests: sizes of the three sets.
  std::size_t free_count();
  std::size_t busy_count();
  std::size_t retiring_count();

 private:
  boost::recursive_mutex m_lock;
  boost::condition_variable_any m_condition;
  unsigned m_target = 0;
  std::set<worker_ptr> m_free;
  std::set<worker_ptr> m_busy;
  std::set<worker_ptr> m_retiring;
};

}  // namespace tqc
