#pragma once
// Scope guards: tqc::on_exception_caller and tqc::scoped_state_saver.
#include <exception>
#include <boost/function.hpp>

namespace tqc {

namespace detail {

class on_exception_caller_impl {
 public:
  virtual ~on_exception_caller_impl() noexcept(false) = default;
};

template <class T>
class on_exception_caller_impl_T;

// Calls the function from its destructor only while an exception leaves the
// scope: std::uncaught_exceptions() above the count at construction (C++20
// has no std::uncaught_exception()).
template <>
class on_exception_caller_impl_T<void> : public on_exception_caller_impl {
 public:
  explicit on_exception_caller_impl_T(const boost::function<void()>& f)
      : m_function(f), m_count(std::uncaught_exceptions()) {}
  ~on_exception_caller_impl_T() noexcept(false) override {
    if (std::uncaught_exceptions() > m_count) m_function();
  }

 private:
  boost::function<void()> m_function;
  int m_count;
};

class scoped_state_saver_impl {
 public:
  virtual ~scoped_state_saver_impl() = default;
};

template <class T>
class scoped_state_saver_impl_T : public scoped_state_saver_impl {
 public:
  explicit scoped_state_saver_impl_T(T& variable) : m_variable(&variable), m_value(variable) {}
  ~scoped_state_saver_impl_T() override { *m_variable = m_value; }

 private:
  T* m_variable;
  T m_value;
};

}  // namespace detail

class on_exception_caller {
 public:
  explicit on_exception_caller(const boost::function<void()>& f)
      : m_impl(new detail::on_exception_caller_impl_T<void>(f)) {}
  on_exception_caller(const on_exception_caller&) = delete;
  on_exception_caller& operator=(const on_exception_caller&) = delete;
  ~on_exception_caller() noexcept(false) {
    detail::on_exception_caller_impl* p = m_impl;
    m_impl = nullptr;
    delete p;
  }

 private:
  detail::on_exception_caller_impl* m_impl;
};

class scoped_state_saver {
 public:
  template <class T>
  scoped_state_saver(T& variable, const T& new_value) : m_impl(new detail::scoped_state_saver_impl_T<T>(variable)) {
    variable = new_value;
  }
  scoped_state_saver(const scoped_state_saver&) = delete;
  scoped_state_saver& operator=(const scoped_state_saver&) = delete;
  ~scoped_state_saver() {
    detail::scoped_state_saver_impl* p = m_impl;
    m_impl = nullptr;
    delete p;
  }

 private:
  detail::scoped_state_saver_impl* m_impl;
};

}  // namespace tqc
