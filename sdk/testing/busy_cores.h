#pragma once
// Threads that keep cores busy for as long as the object lives (at most
// `longest`), for tests that show a device block keeping its frames whole
// on a loaded machine.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

namespace Qev::testing {

class BusyCores {
public:
    explicit BusyCores(int threads, std::chrono::seconds longest = std::chrono::seconds(60))
    {
        for (int i = 0; i < threads; ++i)
            m_threads.emplace_back([this, longest] {
                volatile std::uint64_t spun = 0;
                const auto end = std::chrono::steady_clock::now() + longest;
                while (m_busy.load(std::memory_order_relaxed) && std::chrono::steady_clock::now() < end)
                    spun = spun + 1;
            });
    }
    BusyCores(const BusyCores&) = delete;
    BusyCores& operator=(const BusyCores&) = delete;
    ~BusyCores()
    {
        m_busy = false;
        for (std::thread& thread : m_threads)
            thread.join();
    }

private:
    std::atomic<bool> m_busy{true};
    std::vector<std::thread> m_threads;
};

}  // namespace Qev::testing
