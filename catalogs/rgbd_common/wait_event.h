#pragma once
// Events that worker threads wait on, one or several at once: a manual-reset
// event stays set until Reset, an auto-reset event is cleared by the wait
// (or TryTake) that sees it set. The sensor layer signals its next-frame
// events with them and the extractor its stop and ready events.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <mutex>
#include <vector>

namespace Qev::rgbd {

class CWaitEvent {
public:
    explicit CWaitEvent(bool manualReset) : m_manual(manualReset) {}
    CWaitEvent(const CWaitEvent&) = delete;
    CWaitEvent& operator=(const CWaitEvent&) = delete;

    void Set();
    void Reset();
    bool IsSet() const;
    // Without waiting: whether the event was set (an auto-reset event is
    // cleared by it).
    bool TryTake();

    // Blocks until one of the events is set and answers its index in the
    // list (the first set one); an auto-reset event is cleared by it.
    static std::size_t WaitAny(std::initializer_list<CWaitEvent*> events);

private:
    struct Waiter {
        std::mutex lock;
        std::condition_variable wake;
        std::uint64_t generation = 0;
    };
    void Attach(Waiter* waiter);
    void Detach(Waiter* waiter);

    const bool m_manual;
    mutable std::mutex m_lock;
    bool m_set = false;
    std::vector<Waiter*> m_waiters;
};

}  // namespace Qev::rgbd
