#pragma once
// A loopback TCP client of the tests' own, for the video server: connects,
// sends the bytes it is given (in segments when asked) and reads until the
// server closes the connection, every wait bounded in time.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <utility>

namespace http::server::testing {

class RawClient {
public:
    RawClient() = default;
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;
    RawClient(RawClient&& other) noexcept : m_socket(std::exchange(other.m_socket, -1)) {}
    ~RawClient()
    {
        if (m_socket >= 0)
            ::close(m_socket);
    }

    // False when no connection could be made.
    bool Connect(std::uint16_t port)
    {
        m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        return ::connect(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    // Every byte, or false when the connection refused them.
    bool Send(const std::string& bytes)
    {
        std::size_t sent = 0;
        while (sent < bytes.size()) {
            const ssize_t n = ::send(m_socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            sent += static_cast<std::size_t>(n);
        }
        return true;
    }
    // As many bytes as the socket takes now (non-blocking); -1 once the
    // connection is gone.
    long SendSome(const std::string& bytes)
    {
        const ssize_t n = ::send(m_socket, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0)
            return (errno == EAGAIN || errno == EWOULDBLOCK) ? 0 : -1;
        return n;
    }
    // What arrives until the server closes the connection; `closed` tells
    // whether it did within the time (0: what has arrived already).
    std::string ReadToEnd(bool* closed = nullptr,
                          std::chrono::milliseconds limit = std::chrono::milliseconds(5000))
    {
        std::string bytes;
        const auto deadline = std::chrono::steady_clock::now() + limit;
        bool ended = false;
        for (;;) {
            pollfd polled{m_socket, POLLIN, 0};
            const auto left =
                std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            // A limit of 0 still looks once.
            if (left.count() < 0 || ::poll(&polled, 1, static_cast<int>(left.count())) <= 0)
                break;
            char chunk[65536];
            const ssize_t got = ::recv(m_socket, chunk, sizeof chunk, 0);
            if (got <= 0) {
                ended = true;
                break;
            }
            bytes.append(chunk, static_cast<std::size_t>(got));
        }
        if (closed)
            *closed = ended;
        return bytes;
    }
    // The request sent whole, the reply read to the end.
    static std::string Exchange(std::uint16_t port, const std::string& request)
    {
        RawClient client;
        if (!client.Connect(port) || !client.Send(request))
            return {};
        return client.ReadToEnd();
    }

private:
    int m_socket = -1;
};

}  // namespace http::server::testing
