// 1 MiB through a pseudo-terminal pair and back, in 4 KiB blocks, with the
// far end (the master) echoing what it reads: through the serial layer (its
// write thread sends the blocks, its read thread hands every byte to
// OnByteReceived) and, as the baseline, through a plain write loop and read
// loop on the slave's descriptor. Bytes per second are those of the 1 MiB.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <algorithm>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "catalogs/system/devices/serial_comm.h"
#include "catalogs/system/devices/serial_mode.h"
#include "common/system/serial_ports.h"
#include "common/system/test_fixtures/pty_pair.h"

namespace {

using namespace Qev::system;

constexpr std::size_t kTotal = 1 << 20;
constexpr std::size_t kBlock = 4096;
constexpr int kPort = 9;

testing::PtyPair& Line()
{
    static testing::PtyPair line;
    return line;
}

const std::string& Payload()
{
    static const std::string payload = [] {
        std::string bytes(kTotal, '\0');
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<char>((i * 131) >> 3);
        return bytes;
    }();
    return payload;
}

// The far end: sends back what it reads, until `count` bytes have gone back.
std::thread Echo(std::size_t count)
{
    return std::thread([count] {
        const int master = Line().Master();
        char buffer[kBlock];
        for (std::size_t done = 0; done < count;) {
            const ssize_t got = ::read(master, buffer, sizeof buffer);
            if (got <= 0)
                return;
            for (ssize_t sent = 0; sent < got;) {
                const ssize_t written = ::write(master, buffer + sent, static_cast<std::size_t>(got - sent));
                if (written <= 0)
                    return;
                sent += written;
            }
            done += static_cast<std::size_t>(got);
        }
    });
}

// Counts the bytes its read thread hands over; Wait returns once `count` have come.
class CountingPort final : public CSerialComm {
public:
    ~CountingPort() override { Close(); }
    void Arm(std::size_t count)
    {
        std::lock_guard guard(m_lock);
        m_count.store(0);
        m_target.store(count);
        m_arrived = false;
    }
    void Wait()
    {
        std::unique_lock guard(m_lock);
        m_done.wait(guard, [&] { return m_arrived; });
    }

protected:
    void OnByteReceived(char) override
    {
        // The lock only for the last byte.
        if (m_count.fetch_add(1, std::memory_order_relaxed) + 1 == m_target.load()) {
            std::lock_guard guard(m_lock);
            m_arrived = true;
            m_done.notify_all();
        }
    }

private:
    std::atomic<std::size_t> m_count{0};
    std::atomic<std::size_t> m_target{0};
    std::mutex m_lock;
    std::condition_variable m_done;
    bool m_arrived = false;
};

void BM_SerialLayerRoundTrip(benchmark::State& state)
{
    SetSerialPortPath(kPort, Line().Path());
    CountingPort port;
    if (!port.Open("COM9", "115200,N,8,1", 0, 0)) {
        state.SkipWithError("the port does not open");
        return;
    }
    const std::string& payload = Payload();
    for (auto _ : state) {
        port.Arm(kTotal);
        std::thread echo = Echo(kTotal);
        for (std::size_t at = 0; at < kTotal; at += kBlock)
            port.Write(payload.data() + at, kBlock);
        port.Wait();
        echo.join();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kTotal));
}
BENCHMARK(BM_SerialLayerRoundTrip)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlainLoopRoundTrip(benchmark::State& state)
{
    const int slave = Line().Slave();
    termios settings{};
    ::tcgetattr(slave, &settings);
    MakeRawLine(settings);
    ::tcsetattr(slave, TCSANOW, &settings);
    const std::string& payload = Payload();
    char buffer[kBlock];
    for (auto _ : state) {
        std::thread echo = Echo(kTotal);
        std::thread writer([&] {
            for (std::size_t at = 0; at < kTotal;) {
                const ssize_t written = ::write(slave, payload.data() + at, std::min(kBlock, kTotal - at));
                if (written <= 0)
                    return;
                at += static_cast<std::size_t>(written);
            }
        });
        for (std::size_t got = 0; got < kTotal;) {
            const ssize_t count = ::read(slave, buffer, sizeof buffer);
            if (count <= 0)
                break;
            got += static_cast<std::size_t>(count);
        }
        writer.join();
        echo.join();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kTotal));
}
BENCHMARK(BM_PlainLoopRoundTrip)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
