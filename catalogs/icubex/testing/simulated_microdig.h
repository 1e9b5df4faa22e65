#pragma once
// A simulated microDig at the far end of a pseudo-terminal, for the tests and
// the gallery's example: it records every byte it receives, answers the
// set-up message with a status message (status 0x0A) and the system reset
// with the reset acknowledgement, and while channels are streamed sends one
// data message per interval with every streamed channel at high resolution.
// Streaming starts at the resolution message of channel 7, the last of a
// start, and ends when every stream is off.
// The values are a ramp: sample n of channel c is (n + 100 c) mod 1024.
// A reset or all streams off ends the streaming; the sample count goes on.
// A lag makes it handle what it receives that much later (a slow device).
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/system/test_fixtures/pty_pair.h"

namespace Qev::icubex::testing {

class SimulatedMicroDig {
public:
    static constexpr std::uint8_t kStatusAnswer = 0x0A;

    SimulatedMicroDig() : m_thread([this] { Run(); }) {}
    ~SimulatedMicroDig()
    {
        m_stop = true;
        m_thread.join();
    }
    SimulatedMicroDig(const SimulatedMicroDig&) = delete;
    SimulatedMicroDig& operator=(const SimulatedMicroDig&) = delete;

    bool IsOpen() const { return m_pty.IsOpen(); }
    const std::string& Path() const { return m_pty.Path(); }
    Qev::system::testing::PtyPair& Pty() { return m_pty; }

    static std::uint16_t RampValue(std::uint64_t sample, int channel)
    {
        return static_cast<std::uint16_t>((sample + 100u * static_cast<unsigned>(channel)) % 1024u);
    }

    // The bytes received so far, and the count (a test waits on the count).
    std::vector<std::uint8_t> Received()
    {
        std::lock_guard guard(m_lock);
        return m_received;
    }
    std::size_t ReceivedCount()
    {
        std::lock_guard guard(m_lock);
        return m_received.size();
    }
    // Forgets what was received.
    void ClearReceived()
    {
        std::lock_guard guard(m_lock);
        m_received.clear();
    }
    // Waits (at most 20 s) until `count` bytes have been received in all.
    bool WaitReceived(std::size_t count)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (ReceivedCount() < count) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    // From now on what comes is handled `milliseconds` after it came.
    void SetLag(int milliseconds) { m_lag = milliseconds; }
    std::uint64_t MessagesSent() const { return m_sent.load(); }
    bool Streaming() const { return m_streaming.load(); }
    // The first sample number of the current stream.
    std::uint64_t FirstSampleOfStream() const { return m_firstOfStream.load(); }
    // Sends raw bytes to the block, all of them (waiting for the line as
    // long as the block reads, at most 20 s); false when they did not go.
    bool Send(const std::vector<std::uint8_t>& bytes)
    {
        std::lock_guard guard(m_sendLock);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t written = ::write(m_pty.Master(), bytes.data() + done, bytes.size() - done);
            if (written > 0) {
                done += static_cast<std::size_t>(written);
                continue;
            }
            if (std::chrono::steady_clock::now() > end)
                return false;
            pollfd item{m_pty.Master(), POLLOUT, 0};
            ::poll(&item, 1, 100);
        }
        return true;
    }
    // A data message of the values given (high resolution).
    static std::vector<std::uint8_t> DataMessage(const std::vector<std::uint16_t>& values)
    {
        std::vector<std::uint8_t> bytes = {0xF0, 0x7D, 0x00, 0x00};
        for (std::uint16_t value : values) {
            bytes.push_back(static_cast<std::uint8_t>(value >> 3));
            bytes.push_back(static_cast<std::uint8_t>((value & 7) << 2));
        }
        bytes.push_back(0xF7);
        return bytes;
    }

private:
    void Run()
    {
        // A block that does not read (closed, stopped) makes the simulator
        // drop what it sends, never wait.
        ::fcntl(m_pty.Master(), F_SETFL, ::fcntl(m_pty.Master(), F_GETFL) | O_NONBLOCK);
        std::vector<std::uint8_t> message;
        auto next = std::chrono::steady_clock::now();
        while (!m_stop) {
            int wait = 5;
            if (m_streaming) {
                const auto now = std::chrono::steady_clock::now();
                if (now >= next) {
                    SendData();
                    next += std::chrono::milliseconds(m_interval);
                    if (next < now)
                        next = now;
                }
                wait = static_cast<int>(
                    std::chrono::duration_cast<std::chrono::milliseconds>(next - std::chrono::steady_clock::now())
                        .count());
                wait = wait < 0 ? 0 : (wait > 5 ? 5 : wait);
            }
            if (!m_lagging.empty()) {
                const auto due = m_lagging.front().first - std::chrono::steady_clock::now();
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(due).count();
                wait = static_cast<int>(std::clamp<long long>(left, 0, wait));
            }
            pollfd item{m_pty.Master(), POLLIN, 0};
            const bool readable = ::poll(&item, 1, wait) > 0 && (item.revents & POLLIN);
            std::uint8_t buffer[512];
            const ssize_t got = readable ? ::read(m_pty.Master(), buffer, sizeof buffer) : 0;
            if (got > 0) {
                std::lock_guard guard(m_lock);
                m_received.insert(m_received.end(), buffer, buffer + got);
                m_lagging.emplace_back(std::chrono::steady_clock::now() + std::chrono::milliseconds(m_lag.load()),
                                       std::vector<std::uint8_t>(buffer, buffer + got));
            }
            while (!m_lagging.empty() && m_lagging.front().first <= std::chrono::steady_clock::now()) {
                const std::vector<std::uint8_t> bytes = std::move(m_lagging.front().second);
                m_lagging.pop_front();
                HandleBytes(bytes, message, next);
            }
        }
    }

    // The bytes that came, in order: the system reset between messages,
    // the messages at their ends.
    void HandleBytes(const std::vector<std::uint8_t>& bytes, std::vector<std::uint8_t>& message,
                     std::chrono::steady_clock::time_point& next)
    {
        for (const std::uint8_t byte : bytes) {
            if (byte == 0xFF && message.empty()) {
                Reset();
                continue;
            }
            if (byte == 0xF0)
                message.clear();
            message.push_back(byte);
            if (byte == 0xF7) {
                HandleMessage(message, next);
                message.clear();
            }
        }
    }

    void Reset()
    {
        m_enabled.fill(false);
        m_streaming = false;
        Drop(std::string("\xF0\x7D\x00\x23\xF7", 5));
    }

    void HandleMessage(const std::vector<std::uint8_t>& message, std::chrono::steady_clock::time_point& next)
    {
        if (message.size() < 5 || message[0] != 0xF0 || message[1] != 0x7D)
            return;
        const std::uint8_t command = message[3];
        if (command == 0x5A) {
            const char status[] = {'\xF0', '\x7D', '\x00', '\x25', static_cast<char>(kStatusAnswer), '\xF7'};
            Drop(std::string(status, sizeof status));
        } else if (command == 0x03 && message.size() == 7) {
            const int interval = (message[4] << 7) | message[5];
            m_interval = interval > 0 ? interval : 1;
        } else if (command == 0x01 && message.size() == 6) {
            const int channel = message[4] & 0x07;
            m_enabled[static_cast<std::size_t>(channel)] = (message[4] & 0x40) != 0;
            if (!AnyEnabled())
                m_streaming = false;
        } else if (command == 0x02 && message.size() == 6 && message[4] == 0x47 && AnyEnabled() && !m_streaming) {
            // The last message of a start: streaming begins with every
            // channel's setting known.
            m_firstOfStream = m_sample;
            next = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_interval);
            m_streaming = true;
        }
    }

    bool AnyEnabled() const
    {
        for (bool e : m_enabled)
            if (e)
                return true;
        return false;
    }

    void SendData()
    {
        std::string bytes = {'\xF0', '\x7D', '\x00', '\x00'};
        for (int c = 0; c < 8; ++c) {
            if (!m_enabled[static_cast<std::size_t>(c)])
                continue;
            const std::uint16_t value = RampValue(m_sample, c);
            bytes.push_back(static_cast<char>(value >> 3));
            bytes.push_back(static_cast<char>((value & 7) << 2));
        }
        bytes.push_back('\xF7');
        ++m_sample;
        Drop(bytes);
        ++m_sent;
    }

    // What the simulator sends of itself goes now or not at all: a message
    // the line took nothing of is dropped whole; one it took a part of (its
    // buffer filled while a loaded reader lagged) is finished, waiting a
    // bounded time, as a device never sends half a message.
    void Drop(const std::string& bytes)
    {
        std::lock_guard guard(m_sendLock);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t written = ::write(m_pty.Master(), bytes.data() + done, bytes.size() - done);
            if (written > 0) {
                done += static_cast<std::size_t>(written);
                continue;
            }
            if ((written < 0 && errno != EAGAIN && errno != EINTR) || done == 0 ||
                std::chrono::steady_clock::now() > deadline)
                return;
            pollfd item{m_pty.Master(), POLLOUT, 0};
            ::poll(&item, 1, 5);
        }
    }

    Qev::system::testing::PtyPair m_pty;
    std::mutex m_sendLock;
    std::mutex m_lock;
    std::vector<std::uint8_t> m_received;
    std::array<bool, 8> m_enabled{};
    int m_interval = 1;
    std::uint64_t m_sample = 0;
    std::atomic<std::uint64_t> m_firstOfStream{0};
    std::atomic<bool> m_streaming{false};
    std::atomic<std::uint64_t> m_sent{0};
    std::atomic<int> m_lag{0};
    std::deque<std::pair<std::chrono::steady_clock::time_point, std::vector<std::uint8_t>>> m_lagging;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;  // last: starts once the members are made
};

}  // namespace Qev::icubex::testing
