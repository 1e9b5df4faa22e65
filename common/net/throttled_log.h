#pragma once
// A log line that a flood would repeat (a refused connection, a failed
// accept, values dropped): written at most `burst` times a period (once a
// second by default), with the number of the like events since the last line
// written. Safe from any thread.
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

namespace tqc::net {

class ThrottledLog {
public:
    using Sink = std::function<void(const std::string&)>;

    explicit ThrottledLog(std::chrono::steady_clock::duration period = std::chrono::seconds(1), std::uint32_t burst = 1)
        : m_period(period), m_burst(burst == 0 ? 1 : burst)
    {
    }

    // Writes the line, or counts it when one was written within the period.
    void Write(const Sink& sink, const std::string& line);
    // The like events counted and not told yet, told now (a line of its own
    // made of the count), as when the events end.
    void Flush(const Sink& sink, const std::function<std::string(std::uint64_t)>& line);

private:
    const std::chrono::steady_clock::duration m_period;
    const std::uint32_t m_burst;
    std::mutex m_mutex;
    bool m_written = false;
    std::chrono::steady_clock::time_point m_last;  // the beginning of the period of the lines written
    std::uint32_t m_inPeriod = 0;
    std::uint64_t m_skipped = 0;
};

}  // namespace tqc::net
