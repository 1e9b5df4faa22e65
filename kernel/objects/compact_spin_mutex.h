#pragma once
// A lock in one byte for data held a few nanoseconds at a time by one thread
// almost always, such as the profiling statistics that the engine's worker
// thread adds a sample to on every activation of a block: taking it is one
// atomic exchange and giving it back one plain store, with no call. A thread
// that finds it held spins a little, then yields its processor until it is
// free. Not recursive.
#include <atomic>
#include <thread>

namespace Qev::detail {

class compact_spin_mutex {
public:
    compact_spin_mutex() = default;
    compact_spin_mutex(const compact_spin_mutex&) = delete;
    compact_spin_mutex& operator=(const compact_spin_mutex&) = delete;

    void lock() noexcept
    {
        if (!m_held.exchange(true, std::memory_order_acquire))
            return;
        for (int spins = 0;; ++spins) {
            while (m_held.load(std::memory_order_relaxed)) {
                if (spins < kSpins) {
#if defined(__x86_64__)
                    __builtin_ia32_pause();
#endif
                    ++spins;
                } else {
                    std::this_thread::yield();
                }
            }
            if (!m_held.exchange(true, std::memory_order_acquire))
                return;
        }
    }
    bool try_lock() noexcept { return !m_held.exchange(true, std::memory_order_acquire); }
    void unlock() noexcept { m_held.store(false, std::memory_order_release); }

private:
    static constexpr int kSpins = 64;
    std::atomic<bool> m_held{false};
};

}  // namespace Qev::detail
