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
    std::int64_t Drop(Clock::time_point now = Clock::now()) { return Drop(1, now); }
    // That many more.
    std::int64_t Drop(std::int64_t count, Clock::time_point now = Clock::now())
    {
        const std::lock_guard lock(m_lock);
        m_total += count;
        m_unsaid += count;
        if (m_said && now - m_lastSaid < kSayEvery)
            return 0;
        m_said = true;
        m_lastSaid = now;
        return std::exchange(m_unsaid, 0);
    }
    // For a queue that drops on one thread and is said on another: the drops
    // counted on the first, unsaid ...
    void Count(std::int64_t count)
    {
        const std::lock_guard lock(m_lock);
        m_total += count;
        m_unsaid += count;
    }
    // ... and taken on the second: those to say now, or 0 while none is
    // unsaid or the last saying is less than a second old.
    std::int64_t TakeDue(Clock::time_point now = Clock::now())
    {
        const std::lock_guard lock(m_lock);
        if (m_unsaid == 0 || (m_said && now - m_lastSaid < kSayEvery))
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
                                     std::int64_t total, std::int64_t queue,
                                     const char* why = "the patch takes fewer than the device delivers")
{
    return who + ": " + std::to_string(count) + " " + what + " dropped since the last report (" +
           std::to_string(total) + " in all): " + why + ", the queue holds " + std::to_string(queue) + "\n";
}
// Why a queue towards a device drops its oldest.
inline constexpr const char* kPatchGivesMore = "the patch gives more than the device plays";

}  // namespace Qev
