#pragma once
// The stop request of a patch run: set once (by a signal, the service manager
// or a test) and never cleared, so that it also cuts short every later wait.
#include <condition_variable>
#include <mutex>

namespace Qev::console {

// Waits longer than this (a century, in seconds) wait without limit: the
// clock could not count to their end.
inline constexpr double LONGEST_WAIT_SECONDS = 100.0 * 365.25 * 24 * 3600;

class StopRequest {
public:
    void Request();
    bool IsRequested() const;
    // True as soon as a stop is requested (at once when it already is);
    // false when a positive number of seconds passes without one. With 0
    // or less, more than LONGEST_WAIT_SECONDS or NaN it waits without limit.
    bool WaitFor(double seconds);

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_condition;
    bool m_requested = false;
};

}  // namespace Qev::console
