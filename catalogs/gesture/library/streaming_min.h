#pragma once
// Streaming functors: a value fed at a time, a result answered at each call.
//
// The base holds the settings, an initial delay (the number of values that
// pass before a result exists) and a timeout (the number of values after
// which the result no longer changes; 0 or less: none). The running minimum
// throws CKRObjectNotReadyException while the initial delay lasts; the first
// value after it becomes the minimum, and every smaller one until a positive
// timeout is reached.
#include "libs/lab_geometry/kr_exceptions.h"

namespace KRLibs {

template <typename TIn, typename TOut>
class IKRStreamingFunctor_T {
 public:
  virtual TOut operator()(TIn value) = 0;
  virtual int GetInitialDelay() const = 0;
  virtual void SetInitialDelay(int delay) = 0;
  virtual int GetTimeout() const = 0;
  virtual void SetTimeout(int timeout) = 0;
  virtual void Reset() = 0;
  virtual ~IKRStreamingFunctor_T() = default;
};

template <typename TIn, typename TOut>
class CKRStreamingFunctorBase_T : public IKRStreamingFunctor_T<TIn, TOut> {
 public:
  CKRStreamingFunctorBase_T(int initialDelay, int timeout) : m_initialDelay(initialDelay), m_timeout(timeout) {}

  int GetInitialDelay() const override { return m_initialDelay; }
  void SetInitialDelay(int delay) override {
    if (delay > m_timeout)
      throw CKRLogicException("Initial delay cannot be higher than timeout. The old values will be kept.\n");
    m_initialDelay = delay;
  }
  int GetTimeout() const override { return m_timeout; }
  void SetTimeout(int timeout) override {
    if (timeout < m_initialDelay)
      throw CKRLogicException("Timeout cannot be lower than initial delay. The old values will be kept.\n");
    m_timeout = timeout;
  }
  void Reset() override {}

 protected:
  int m_initialDelay;
  int m_timeout;
};

template <typename T>
class CKRStreamingMin_T : public CKRStreamingFunctorBase_T<T, T> {
 public:
  CKRStreamingMin_T(int initialDelay, int timeout) : CKRStreamingFunctorBase_T<T, T>(initialDelay, timeout) {}

  T operator()(T value) override {
    ++m_count;
    const int delay = this->m_initialDelay;
    if (delay >= m_count)
      throw CKRObjectNotReadyException("The initial delay for computing the minimum is not elapsed yet.\n");
    const int first = delay <= 0 ? 1 : delay + 1;
    if (m_count == first) {
      m_minimum = value;
      m_minimumSet = true;
    } else if (m_minimumSet && (this->m_timeout <= 0 || m_count < this->m_timeout) && value < m_minimum) {
      m_minimum = value;
    }
    return m_minimum;
  }
  void Reset() override {
    m_count = 0;
    m_minimumSet = false;
  }
  int GetCount() const { return m_count; }

 private:
  T m_minimum{};
  int m_count = 0;
  bool m_minimumSet = false;
};

}  // namespace KRLibs
