#pragma once
// A relay on loopback between a block and a server that other tests share
// (the test run's broker): it takes connections at a free port of its own
// and carries each one's bytes to and from a connection of its own to the
// server, on a thread of its own, until Close. Closing it ends every
// connection it carries and frees its port (which then refuses
// connections): for the block, its server has gone away, while the server
// itself runs on for the others.
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace Qev::sweep {

// Whether a TCP connection to the port of loopback is refused now (that a
// peer there really went away).
bool LoopbackRefuses(int port);

class LoopbackRelay {
public:
    LoopbackRelay() = default;
    LoopbackRelay(const LoopbackRelay&) = delete;
    LoopbackRelay& operator=(const LoopbackRelay&) = delete;
    ~LoopbackRelay() { Close(); }

    // Relays to the server at the host (an IPv4 address or a name of
    // loopback) and port; false, with why, when it cannot listen.
    bool Start(const std::string& host, int port, std::string& why);
    int Port() const { return m_port; }
    // Ends every connection and the listening port, at once.
    void Close();
    // Whether a connection to the relay's port is refused now.
    bool Refuses() const;

private:
    void Serve();
    void CloseAll();

    std::string m_host;
    int m_target = -1;
    int m_listener = -1;
    int m_wake[2] = {-1, -1};
    int m_port = -1;
    std::thread m_thread;
};

}  // namespace Qev::sweep
