#pragma once
// A recursive lock in 16 bytes (a std::recursive_mutex takes 40), for objects
// that a patch holds by the thousand and that are rarely contended, such as
// the collections of pins and links. Its owner may lock it again; a thread
// that finds it held by another sleeps until it is free (no spinning).
#include <pthread.h>

#include <atomic>
#include <cstdint>

namespace Qev::detail {

class compact_recursive_mutex {
public:
    compact_recursive_mutex() = default;
    compact_recursive_mutex(const compact_recursive_mutex&) = delete;
    compact_recursive_mutex& operator=(const compact_recursive_mutex&) = delete;

    void lock() noexcept
    {
        // The thread's own id, the same from every module: a thread sees its
        // id here only while it holds the lock.
        const pthread_t self = pthread_self();
        if (m_owner.load(std::memory_order_relaxed) == self) {
            ++m_depth;
            return;
        }
        std::uint32_t state = kFree;
        if (!m_state.compare_exchange_strong(state, kHeld, std::memory_order_acquire, std::memory_order_relaxed)) {
            if (state != kWaitedFor)
                state = m_state.exchange(kWaitedFor, std::memory_order_acquire);
            while (state != kFree) {
                m_state.wait(kWaitedFor, std::memory_order_relaxed);
                state = m_state.exchange(kWaitedFor, std::memory_order_acquire);
            }
        }
        m_owner.store(self, std::memory_order_relaxed);
        m_depth = 1;
    }

    void unlock() noexcept
    {
        if (--m_depth != 0)
            return;
        m_owner.store(pthread_t{}, std::memory_order_relaxed);
        if (m_state.exchange(kFree, std::memory_order_release) == kWaitedFor)
            m_state.notify_one();
    }

private:
    static constexpr std::uint32_t kFree = 0;
    static constexpr std::uint32_t kHeld = 1;
    static constexpr std::uint32_t kWaitedFor = 2;  // held, and a thread may be waiting

    std::atomic<std::uint32_t> m_state{kFree};
    std::uint32_t m_depth = 0;  // the owner's only
    std::atomic<pthread_t> m_owner{};
};

static_assert(sizeof(compact_recursive_mutex) == 16);

}  // namespace Qev::detail
