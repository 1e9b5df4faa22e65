// The worker pool.
#include "common/threads/worker_pool.h"

#include <boost/bind/bind.hpp>

namespace tqc {

namespace {

// The dispatched sequence: the function, then worker_done — also when the
// function throws, so that a failing function never keeps its worker busy.
struct run_then_done {
  bunch_of_worker_threads* pool;
  boost::function<void()> function;
  bunch_of_worker_threads::worker_ptr worker;
  void operator()() const {
    struct guard {
      const run_then_done& self;
      ~guard() { self.pool->worker_done(self.worker); }
    } g{*this};
    function();
  }
};

}  // namespace

bunch_of_worker_threads::bunch_of_worker_threads(unsigned thread_count) { set_thread_count(thread_count); }

void bunch_of_worker_threads::set_thread_count(unsigned n) {
  boost::unique_lock<boost::recursive_mutex> lock(m_lock);
  m_target = n > 0 ? n - 1 : 0;  // the calling thread is always one of them
  const std::size_t total = m_free.size() + m_busy.size();
  if (total < m_target) {
    for (std::size_t i = total; i < m_target; ++i) m_free.insert(boost::make_shared<worker_thread>(std::string()));
  } else if (total > m_target) {
    std::size_t excess = total - m_target;
    while (excess > 0 && !m_free.empty()) {
      worker_ptr w = *m_free.begin();
      m_free.erase(m_free.begin());
      w->set_stopping(true);
      w->notify();
      m_retiring.insert(w);
      --excess;
    }
  }
}

unsigned bunch_of_worker_threads::get_thread_count() {
  boost::unique_lock<boost::recursive_mutex> lock(m_lock);
  return m_target + 1;
}

bool bunch_of_worker_threads::dispatch(function_list& functions, std::vector<dispatched>& records) {
  bool dispatched_any = false;
  {
    boost::unique_lock<boost::recursive_mutex> lock(m_lock);
    while (functions.size() >= 2 && !m_free.empty()) {
      worker_ptr w = *m_free.begin();
      m_free.erase(m_free.begin());
      m_busy.insert(w);
      record_ptr r;
      try {
        r = w->async_execute(run_then_done{this, functions.front(), w});
      } catch (...) {  // a stopping worker refuses: put it back, run on the caller
        m_busy.erase(w);
        m_retiring.insert(w);
        break;
      }
      records.push_back({r, nullptr});
      functions.pop_front();
      dispatched_any = true;
    }
  }
  boost::function<void()> f;
  {
    boost::unique_lock<boost::recursive_mutex> lock(m_lock);
    if (!functions.empty()) {
      f = functions.front();
      functions.pop_front();
    }
  }
  if (f) {
    try {
      f();
    } catch (const std::exception& e) {
      records.push_back({nullptr, std::make_exception_ptr(worker_thread_types::exception(e.what()))});
    } catch (...) {
      records.push_back({nullptr, std::current_exception()});
    }
  }
  return dispatched_any;
}

void bunch_of_worker_threads::worker_done(const worker_ptr& worker) {
  boost::unique_lock<boost::recursive_mutex> lock(m_lock);
  m_busy.erase(worker);
  if (m_free.size() < m_target) {
    m_free.insert(worker);
  } else {
    m_retiring.insert(worker);
    worker->set_stopping(true);
    worker->notify();
  }
  m_condition.notify_all();
}

void bunch_of_worker_threads::execute_and_wait(function_list& functions) {
  {
    boost::unique_lock<boost::recursive_mutex> lock(m_lock);
    if (functions.empty()) return;
  }
  std::vector<dispatched> records;
  bool empty = false;
  while (!empty) {
    if (dispatch(functions, records)) {
      boost::unique_lock<boost::recursive_mutex> lock(m_lock);
      if (!functions.empty() && m_free.empty()) m_condition.wait(lock);
      empty = functions.empty();
    } else {
      boost::unique_lock<boost::recursive_mutex> lock(m_lock);
      empty = functions.empty();
    }
  }
  // Every record is waited for; then the first failure in dispatch order leaves.
  std::exception_ptr first;
  for (auto& d : records) {
    if (d.record) {
      try {
        d.record->wait();
      } catch (...) {
        if (!first) first = std::current_exception();
      }
    } else if (d.caller_failure && !first) {
      first = d.caller_failure;
    }
  }
  if (first) std::rethrow_exception(first);
}

bool bunch_of_worker_threads::execute_predicates(const std::list<boost::function<bool()>>& predicates, bool any) {
  if (predicates.size() == 1) return predicates.front()();
  predicates_result result(any);
  function_list functions;
  for (const auto& p : predicates) {
    functions.push_back(if_then_else(p, boost::bind(&predicates_result::set, &result, true),
                                     boost::bind(&predicates_result::set, &result, false)));
  }
  execute_and_wait(functions);
  return result.value();
}

std::size_t bunch_of_worker_threads::free_count() {
  boost::unique_lock<boost::recursive_mutex> lock(m_lock);
  return m_free.size();
}
std::size_t bunch_of_worker_threads::busy_count() {
  boost::unique_lock<boost::recursive_mutex> lock(m_lock);
  return m_busy.size();
}
std::size_t bunch_of_worker_threads::retiring_count() {
  boost::unique_lock<boost::recursive_mutex> lock(m_lock);
  return m_retiring.size();
}

bunch_of_worker_threads::~bunch_of_worker_threads() {
  std::set<worker_ptr> all;
  {
    boost::unique_lock<boost::recursive_mutex> lock(m_lock);
    all.insert(m_free.begin(), m_free.end());
    all.insert(m_busy.begin(), m_busy.end());
    all.insert(m_retiring.begin(), m_retiring.end());
    m_free.clear();
    m_busy.clear();
    m_retiring.clear();
  }
  try {
    for (const auto& w : all) {
      w->set_stopping(true);
      w->notify();
      w->wait_for_exit();
      w->join();
    }
  } catch (const std::exception&) {
  }
}

}  // namespace tqc
