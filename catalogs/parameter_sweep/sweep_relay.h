#pragma once
// A relay on loopback between a block and a server that other tests share
// (the test run's broker): it takes connections at a free port of its own
// and carries each one's bytes to and from a connection of its own to the
// server, on a thread of its own, until Close. Closing it ends every
// connection it carries and frees its port (which then refuses
// connections): for the block, its server has gone away, while the server
// itself runs on for the others.
#include <chrono>
#include <mutex>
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

// A sender of a stream on loopback: it sends the bytes (a recording) whole
// to each connection at a free port of its own, and then keeps that
// connection open, silent, until Close ends them all and frees the port:
// for the block that reads the stream, its sender has gone away after the
// stream's start.
class LoopbackStreamSender {
public:
    LoopbackStreamSender() = default;
    LoopbackStreamSender(const LoopbackStreamSender&) = delete;
    LoopbackStreamSender& operator=(const LoopbackStreamSender&) = delete;
    ~LoopbackStreamSender() { Close(); }

    bool Start(std::string bytes, std::string& why);
    int Port() const { return m_port; }
    // Waits, at most `bound`, until a connection that its reader still holds
    // got the bytes whole; whether one did.
    bool WaitSent(std::chrono::milliseconds bound);
    void Close();

private:
    void Serve();

    std::string m_bytes;
    int m_listener = -1;
    int m_wake[2] = {-1, -1};
    int m_port = -1;
    std::mutex m_lock;
    std::vector<int> m_connections;  // accepted, in order
    std::vector<int> m_sent;         // those that got the bytes whole
    std::thread m_thread;
};

}  // namespace Qev::sweep
