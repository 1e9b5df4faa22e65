#include "common/net/throttled_log.h"

#include <utility>

namespace tqc::net {

void ThrottledLog::Write(const Sink& sink, const std::string& line)
{
    if (!sink)
        return;
    std::uint64_t skipped = 0;
    {
        std::lock_guard lock(m_mutex);
        const auto now = std::chrono::steady_clock::now();
        if (!m_written || now - m_last >= m_period) {
            m_written = true;
            m_last = now;
            m_inPeriod = 0;
        }
        if (m_inPeriod >= m_burst) {
            ++m_skipped;
            return;
        }
        ++m_inPeriod;
        skipped = std::exchange(m_skipped, 0);
    }
    sink(skipped == 0 ? line : line + " (and " + std::to_string(skipped) + " more like it in the last second)");
}

void ThrottledLog::Flush(const Sink& sink, const std::function<std::string(std::uint64_t)>& line)
{
    std::uint64_t skipped = 0;
    {
        std::lock_guard lock(m_mutex);
        skipped = std::exchange(m_skipped, 0);
        m_written = false;
    }
    if (sink && skipped != 0)
        sink(line(skipped));
}

}  // namespace tqc::net
