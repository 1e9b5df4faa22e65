#include "hosts/console/stop_request.h"

#include <chrono>

namespace Qev::console {

void StopRequest::Request()
{
    {
        const std::lock_guard lock(m_mutex);
        m_requested = true;
    }
    m_condition.notify_all();
}

bool StopRequest::IsRequested() const
{
    const std::lock_guard lock(m_mutex);
    return m_requested;
}

bool StopRequest::WaitFor(double seconds)
{
    std::unique_lock lock(m_mutex);
    const auto requested = [this] { return m_requested; };
    if (seconds <= 0.0 || !(seconds <= LONGEST_WAIT_SECONDS)) {
        m_condition.wait(lock, requested);
        return true;
    }
    return m_condition.wait_for(lock, std::chrono::duration<double>(seconds), requested);
}

}  // namespace Qev::console
