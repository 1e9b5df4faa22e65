#pragma once
// The event objects legacy timers signal: a manual-reset event that stays set
// until it is reset, or is pulsed (the threads waiting at that moment are
// released, and the event is left reset).
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace Qev::legacy::com {

class LegacyEvent {
public:
    void Set()
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        m_set = true;
        ++m_signals;
        m_changed.notify_all();
    }
    void Pulse()
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        m_set = false;
        ++m_signals;
        m_changed.notify_all();
    }
    void Reset()
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        m_set = false;
    }
    bool IsSet()
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        return m_set;
    }
    // How often it was set or pulsed.
    std::uint64_t Signals()
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        return m_signals;
    }
    // Waits until it is set, or was set or pulsed after `seen` signals; false on timeout.
    bool WaitPast(std::uint64_t seen, std::chrono::milliseconds timeout)
    {
        std::unique_lock<std::mutex> guard(m_lock);
        return m_changed.wait_for(guard, timeout, [&] { return m_set || m_signals > seen; });
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_set = false;
    std::uint64_t m_signals = 0;
};

}  // namespace Qev::legacy::com
