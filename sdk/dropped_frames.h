#pragma once
// The frames (or sample buffers) that a device block's queue drops because
// the patch takes fewer than the device delivers: counted, and said at most
// once a second with the count since the last saying, so that a device
// faster than its patch neither grows its queue without end nor floods the
// log. What is still unsaid when the block stops is said then.
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <utility>

namespace Qev {

class DroppedFrames {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr Clock::duration kSayEvery = std::chrono::seconds(1);

    // One more drop (from any thread). The count to say now, those since the
    // last saying, or 0 while the last saying is less than a second old.
    std::int64_t Drop(Clock::time_point now = Clock::now())
    {
        const std::lock_guard lock(m_lock);
        ++m_total;
        ++m_unsaid;
        if (m_said && now - m_lastSaid < kSayEvery)
            return 0;
        m_said = true;
        m_lastSaid = now;
        return std::exchange(m_unsaid, 0);
    }
    // The drops not said yet (at a stop), counted as said.
    std::int64_t TakeUnsaid()
    {
        const std::lock_guard lock(m_lock);
        return std::exchange(m_unsaid, 0);
    }
    std::int64_t Total() const
    {
        const std::lock_guard lock(m_lock);
        return m_total;
    }
    void Reset()
    {
        const std::lock_guard lock(m_lock);
        m_total = m_unsaid = 0;
        m_said = false;
    }

private:
    mutable std::mutex m_lock;
    std::int64_t m_total = 0;
    std::int64_t m_unsaid = 0;
    bool m_said = false;
    Clock::time_point m_lastSaid{};
};

// "<who>: <count> <what> dropped since the last report (<total> in all): the
// patch takes fewer than the device delivers, the queue holds <queue>".
inline std::string DroppedFramesText(const std::string& who, const char* what, std::int64_t count,
                                     std::int64_t total, std::int64_t queue)
{
    return who + ": " + std::to_string(count) + " " + what + " dropped since the last report (" +
           std::to_string(total) + " in all): the patch takes fewer than the device delivers, the queue holds " +
           std::to_string(queue) + "\n";
}

}  // namespace Qev
