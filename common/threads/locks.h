#pragma once
// Locks. The critical section is a std::recursive_mutex: re-entrant for its
// owner, no time-out, no try-lock.
#include <mutex>

class CTQSemaphore {
 public:
  virtual ~CTQSemaphore() = default;
  virtual void Lock() = 0;
  virtual void Unlock() = 0;
};

class CTQPrivateSemaphore : public CTQSemaphore {
 public:
  CTQPrivateSemaphore() = default;
  CTQPrivateSemaphore(const CTQPrivateSemaphore&) = delete;
  CTQPrivateSemaphore& operator=(const CTQPrivateSemaphore&) = delete;
  void Lock() override { m_section.lock(); }
  void Unlock() override { m_section.unlock(); }

 private:
  std::recursive_mutex m_section;
};

class CTQLocker {
 public:
  CTQLocker() = default;
  virtual ~CTQLocker() = default;
  // A copy has a lock of its own (a critical section is not copied).
  CTQLocker(const CTQLocker&) {}
  CTQLocker& operator=(const CTQLocker&) { return *this; }
  virtual void Lock() { m_semaphore.Lock(); }
  virtual void Unlock() { m_semaphore.Unlock(); }

 private:
  CTQPrivateSemaphore m_semaphore;
};

template <class T>
class CTQClassLocker : public CTQLocker, public T {
 public:
  using T::T;
  CTQClassLocker() = default;
};

class CTQLockGuard {
 public:
  explicit CTQLockGuard(CTQLocker& locker) : m_locker(&locker) { m_locker->Lock(); }
  explicit CTQLockGuard(CTQLocker* locker) : m_locker(locker) { m_locker->Lock(); }
  ~CTQLockGuard() { m_locker->Unlock(); }
  CTQLockGuard(const CTQLockGuard&) = delete;
  CTQLockGuard& operator=(const CTQLockGuard&) = delete;

 private:
  CTQLocker* m_locker;
};
