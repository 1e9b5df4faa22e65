#pragma once
// An event that wakes one waiter and resets itself, for the sensor blocks'
// hand-overs between a device's thread and their own.
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace Qev::rgbd {

class CAutoResetEvent {
public:
    // Signals the event; one waiter (now or the next) takes it.
    void Set()
    {
        {
            std::lock_guard lock(m_lock);
            m_signalled = true;
        }
        m_condition.notify_one();
    }
    void Reset()
    {
        std::lock_guard lock(m_lock);
        m_signalled = false;
    }
    // Whether the event came within the time; taking it resets it. With no
    // time at all it only looks (a timed wait of 0 still went to the kernel
    // and slept the caller, an engine thread that polls its outputs).
    bool Wait(std::chrono::milliseconds timeout)
    {
        std::unique_lock lock(m_lock);
        if (timeout <= std::chrono::milliseconds::zero()) {
            const bool signalled = m_signalled;
            m_signalled = false;
            return signalled;
        }
        if (!m_condition.wait_for(lock, timeout, [this] { return m_signalled; }))
            return false;
        m_signalled = false;
        return true;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_condition;
    bool m_signalled = false;
};

}  // namespace Qev::rgbd
