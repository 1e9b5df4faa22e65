#pragma once
// Small helpers shared by the tests of the threads library.
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "common/threads/platform/win32_api.h"

namespace qev_test {

inline std::int64_t ElapsedMs(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
}

// A handle closed at scope exit.
struct OwnedHandle {
  HANDLE h;
  explicit OwnedHandle(HANDLE x) : h(x) {}
  ~OwnedHandle() { CloseHandle(h); }
  OwnedHandle(const OwnedHandle&) = delete;
  OwnedHandle& operator=(const OwnedHandle&) = delete;
  operator HANDLE() const { return h; }
};

// A manual-reset event used to wait for something that another thread does.
struct Gate {
  HANDLE h = CreateEventQ(TRUE, FALSE);
  Gate() = default;
  Gate(const Gate&) = delete;
  Gate& operator=(const Gate&) = delete;
  ~Gate() { CloseHandle(h); }
  void open() { SetEvent(h); }
  bool wait(DWORD ms = 10000) { return WaitForSingleObject(h, ms) == WAIT_OBJECT_0; }
};

// A list of texts appended from several threads.
class Log {
 public:
  void add(const std::string& s) {
    std::lock_guard<std::mutex> g(m_);
    items_.push_back(s);
  }
  std::vector<std::string> get() {
    std::lock_guard<std::mutex> g(m_);
    return items_;
  }

 private:
  std::mutex m_;
  std::vector<std::string> items_;
};

}  // namespace qev_test
