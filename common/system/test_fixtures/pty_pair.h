#pragma once
// A pseudo-terminal pair for the serial tests: the slave's path stands for a
// serial port, the master is the far end of the line. Reads on the master are
// bounded in time.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>

namespace Qev::system::testing {

class PtyPair {
public:
    PtyPair()
    {
        char name[128] = {};
        if (::openpty(&m_master, &m_slave, name, nullptr, nullptr) == 0) {
            m_path = name;
            termios settings{};
            ::tcgetattr(m_master, &settings);
            ::cfmakeraw(&settings);
            ::tcsetattr(m_master, TCSANOW, &settings);
        }
    }
    ~PtyPair()
    {
        CloseMaster();
        if (m_slave >= 0)
            ::close(m_slave);
    }
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    bool IsOpen() const { return m_master >= 0; }
    const std::string& Path() const { return m_path; }
    int Master() const { return m_master; }
    // The test's own descriptor of the slave, kept open so that the line
    // lives while the port under test is closed and opened again.
    int Slave() const { return m_slave; }
    // The far end unplugged.
    void CloseMaster()
    {
        if (m_master >= 0)
            ::close(m_master);
        m_master = -1;
    }

    // Writes all the bytes to the far end; false when it cannot.
    bool Send(const std::string& bytes) const
    {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t written = ::write(m_master, bytes.data() + done, bytes.size() - done);
            if (written < 0)
                return false;
            done += static_cast<std::size_t>(written);
        }
        return true;
    }
    // What the far end receives until `count` bytes have come or nothing more
    // comes for `quietMs` (at most `limitMs` in all).
    std::string Receive(std::size_t count, int quietMs = 2000, int limitMs = 20000) const;

private:
    int m_master = -1;
    int m_slave = -1;
    std::string m_path;
};

// What the descriptor gives until `count` bytes have come or nothing more
// comes for `quietMs` (at most `limitMs` in all).
inline std::string ReceiveFrom(int fd, std::size_t count, int quietMs = 2000, int limitMs = 20000)
{
    std::string received;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    char buffer[4096];
    while (received.size() < count && std::chrono::steady_clock::now() < end) {
        pollfd item{fd, POLLIN, 0};
        if (::poll(&item, 1, quietMs) <= 0)
            break;
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got <= 0)
            break;
        received.append(buffer, static_cast<std::size_t>(got));
    }
    return received;
}

inline std::string PtyPair::Receive(std::size_t count, int quietMs, int limitMs) const
{
    return ReceiveFrom(m_master, count, quietMs, limitMs);
}

}  // namespace Qev::system::testing
