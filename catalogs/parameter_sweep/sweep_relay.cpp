#include "catalogs/parameter_sweep/sweep_relay.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace Qev::sweep {

namespace sweep_relay {

// A connection of loopback to the host and port, or -1.
int Connected(const std::string& host, int port)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0)
        return -1;
    int fd = -1;
    for (const addrinfo* entry = found; entry && fd < 0; entry = entry->ai_next) {
        fd = ::socket(entry->ai_family, entry->ai_socktype | SOCK_CLOEXEC, entry->ai_protocol);
        if (fd >= 0 && ::connect(fd, entry->ai_addr, entry->ai_addrlen) != 0) {
            ::close(fd);
            fd = -1;
        }
    }
    ::freeaddrinfo(found);
    return fd;
}

// Writes the bytes whole (the relay's sockets block); false once the peer is gone.
bool SendAll(int fd, const char* data, ssize_t size)
{
    while (size > 0) {
        const ssize_t sent = ::send(fd, data, static_cast<std::size_t>(size), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        data += sent;
        size -= sent;
    }
    return true;
}

}  // namespace sweep_relay

using namespace sweep_relay;

// A socket listening at a free port of loopback, or -1; its port.
int Listening(int& port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && ::listen(fd, 16) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
        return fd;
    }
    if (fd >= 0)
        ::close(fd);
    return -1;
}

bool LoopbackRelay::Start(const std::string& host, int port, std::string& why)
{
    m_host = host;
    m_target = port;
    m_listener = Listening(m_port);
    if (m_listener < 0 || ::pipe2(m_wake, O_CLOEXEC) != 0) {
        why = std::string("the relay cannot listen on loopback: ") + std::strerror(errno);
        CloseAll();
        return false;
    }
    m_thread = std::thread([this] { Serve(); });
    return true;
}

void LoopbackRelay::Close()
{
    if (m_thread.joinable()) {
        const char stop = 1;
        [[maybe_unused]] const ssize_t written = ::write(m_wake[1], &stop, 1);
        m_thread.join();
    }
    CloseAll();
}

bool LoopbackRelay::Refuses() const { return LoopbackRefuses(m_port); }

bool LoopbackRefuses(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    const bool refused = fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 &&
                         errno == ECONNREFUSED;
    if (fd >= 0)
        ::close(fd);
    return refused;
}

void LoopbackRelay::Serve()
{
    // Each carried connection: the block's end and the server's.
    std::vector<std::pair<int, int>> pairs;
    char buffer[16384];
    for (;;) {
        std::vector<pollfd> watched = {{m_wake[0], POLLIN, 0}, {m_listener, POLLIN, 0}};
        for (const auto& [block, server] : pairs) {
            watched.push_back({block, POLLIN, 0});
            watched.push_back({server, POLLIN, 0});
        }
        if (::poll(watched.data(), watched.size(), -1) < 0 && errno != EINTR)
            break;
        if (watched[0].revents != 0)
            break;
        // A connection accepted now is read from at the next poll.
        const std::size_t polled = pairs.size();
        if (watched[1].revents & POLLIN)
            if (const int block = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC); block >= 0) {
                if (const int server = Connected(m_host, m_target); server >= 0)
                    pairs.emplace_back(block, server);
                else
                    ::close(block);
            }
        std::vector<std::pair<int, int>> kept;
        for (std::size_t i = 0; i < pairs.size(); ++i) {
            const auto [block, server] = pairs[i];
            bool open = true;
            for (const int side : {0, 1}) {
                if (i >= polled)
                    break;
                const pollfd& watch = watched[2 + 2 * i + static_cast<std::size_t>(side)];
                if (!open || watch.revents == 0)
                    continue;
                const ssize_t got = ::recv(watch.fd, buffer, sizeof buffer, 0);
                open = got > 0 && SendAll(side == 0 ? server : block, buffer, got);
            }
            if (open) {
                kept.emplace_back(block, server);
            } else {
                ::close(block);
                ::close(server);
            }
        }
        pairs = std::move(kept);
    }
    for (const auto& [block, server] : pairs) {
        ::close(block);
        ::close(server);
    }
}

void LoopbackRelay::CloseAll()
{
    for (int* fd : {&m_listener, &m_wake[0], &m_wake[1]})
        if (*fd >= 0) {
            ::close(*fd);
            *fd = -1;
        }
}

bool LoopbackStreamSender::Start(std::string bytes, std::string& why)
{
    m_bytes = std::move(bytes);
    m_listener = Listening(m_port);
    if (m_listener < 0 || ::pipe2(m_wake, O_CLOEXEC) != 0) {
        why = std::string("the stream's sender cannot listen on loopback: ") + std::strerror(errno);
        return false;
    }
    m_thread = std::thread([this] { Serve(); });
    return true;
}

void LoopbackStreamSender::Serve()
{
    for (;;) {
        pollfd watched[] = {{m_wake[0], POLLIN, 0}, {m_listener, POLLIN, 0}};
        if (::poll(watched, 2, -1) < 0 && errno != EINTR)
            return;
        if (watched[0].revents != 0)
            return;
        if ((watched[1].revents & POLLIN) == 0)
            continue;
        const int connection = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            continue;
        {
            std::lock_guard guard(m_lock);
            m_connections.push_back(connection);
        }
        // Close shuts the connection down to end a send its reader holds up.
        if (SendAll(connection, m_bytes.data(), static_cast<ssize_t>(m_bytes.size()))) {
            std::lock_guard guard(m_lock);
            m_sent.push_back(connection);
        }
    }
}

bool LoopbackStreamSender::WaitSent(std::chrono::milliseconds bound)
{
    const auto until = std::chrono::steady_clock::now() + bound;
    for (;;) {
        {
            std::lock_guard guard(m_lock);
            for (const int connection : m_sent) {
                pollfd held = {connection, POLLRDHUP, 0};
                if (::poll(&held, 1, 0) == 0)
                    return true;
            }
        }
        if (std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void LoopbackStreamSender::Close()
{
    if (m_thread.joinable()) {
        const char stop = 1;
        [[maybe_unused]] const ssize_t written = ::write(m_wake[1], &stop, 1);
        {
            std::lock_guard guard(m_lock);
            for (const int connection : m_connections)
                ::shutdown(connection, SHUT_RDWR);
        }
        m_thread.join();
    }
    for (const int connection : m_connections)
        ::close(connection);
    m_connections.clear();
    m_sent.clear();
    for (int* fd : {&m_listener, &m_wake[0], &m_wake[1]})
        if (*fd >= 0) {
            ::close(*fd);
            *fd = -1;
        }
}

}  // namespace Qev::sweep
