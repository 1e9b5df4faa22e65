#include "catalogs/rgbd_common/wait_event.h"

#include <algorithm>

namespace Qev::rgbd {

void CWaitEvent::Set()
{
    // The waiters are told under the event's lock, so that none is told
    // after it detached; a waiter never takes that lock while it holds its own.
    std::lock_guard lock(m_lock);
    m_set = true;
    for (Waiter* waiter : m_waiters) {
        std::lock_guard told(waiter->lock);
        ++waiter->generation;
        waiter->wake.notify_all();
    }
}

void CWaitEvent::Reset()
{
    std::lock_guard lock(m_lock);
    m_set = false;
}

bool CWaitEvent::IsSet() const
{
    std::lock_guard lock(m_lock);
    return m_set;
}

bool CWaitEvent::TryTake()
{
    std::lock_guard lock(m_lock);
    if (!m_set)
        return false;
    if (!m_manual)
        m_set = false;
    return true;
}

void CWaitEvent::Attach(Waiter* waiter)
{
    std::lock_guard lock(m_lock);
    m_waiters.push_back(waiter);
}

void CWaitEvent::Detach(Waiter* waiter)
{
    std::lock_guard lock(m_lock);
    m_waiters.erase(std::remove(m_waiters.begin(), m_waiters.end(), waiter), m_waiters.end());
}

std::size_t CWaitEvent::WaitAny(std::initializer_list<CWaitEvent*> events)
{
    Waiter waiter;
    for (CWaitEvent* event : events)
        event->Attach(&waiter);
    std::size_t found = events.size();
    while (found == events.size()) {
        std::uint64_t seen = 0;
        {
            std::lock_guard lock(waiter.lock);
            seen = waiter.generation;
        }
        std::size_t index = 0;
        for (CWaitEvent* event : events) {
            if (event->TryTake()) {
                found = index;
                break;
            }
            ++index;
        }
        if (found != events.size())
            break;
        std::unique_lock lock(waiter.lock);
        waiter.wake.wait(lock, [&] { return waiter.generation != seen; });
    }
    for (CWaitEvent* event : events)
        event->Detach(&waiter);
    return found;
}

}  // namespace Qev::rgbd
