#include "catalogs/system/network/sockets/socket_io.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>

namespace Qev::system::sockets {

IoResult SendAll(int socket, const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    while (size > 0) {
        const ssize_t sent = ::send(socket, bytes, size, MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno == EINTR)
                continue;
            return {IoStatus::Failed, errno};
        }
        bytes += sent;
        size -= static_cast<std::size_t>(sent);
    }
    return {};
}

IoResult ReceiveExact(int socket, void* data, std::size_t size, int timeoutMilliseconds, int abortDescriptor)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMilliseconds);
    auto* bytes = static_cast<std::uint8_t*>(data);
    std::size_t done = 0;
    while (size > 0) {
        const ssize_t received = ::recv(socket, bytes, size, MSG_DONTWAIT);
        if (received > 0) {
            bytes += received;
            size -= static_cast<std::size_t>(received);
            done += static_cast<std::size_t>(received);
            continue;
        }
        if (received == 0)
            return {IoStatus::Closed, 0, done};
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            return {IoStatus::Failed, errno, done};
        int wait = -1;
        if (timeoutMilliseconds >= 0) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0)
                return {IoStatus::TimedOut, 0, done};
            wait = static_cast<int>(left);
        }
        pollfd polled[2] = {{socket, POLLIN, 0}, {abortDescriptor, POLLIN, 0}};
        const int ready = ::poll(polled, abortDescriptor >= 0 ? 2 : 1, wait);
        if (ready < 0 && errno != EINTR)
            return {IoStatus::Failed, errno, done};
        if (abortDescriptor >= 0 && polled[1].revents != 0)
            return {IoStatus::Aborted, 0, done};
    }
    return {};
}

std::string DescribeFailure(const IoResult& result)
{
    switch (result.status) {
    case IoStatus::Done:
        return "no failure";
    case IoStatus::Closed:
        return "connection closed by the peer";
    case IoStatus::TimedOut:
        return "time-out";
    case IoStatus::Aborted:
        return "stopped";
    case IoStatus::Failed:
        break;
    }
    return DescribeError(result.error);
}

std::string DescribeError(int error) { return std::to_string(error) + " (" + std::strerror(error) + ")"; }

bool ResolveIPv4(const char* host, int port, sockaddr_in& address, std::string* why)
{
    // A dotted address needs no resolver.
    address = sockaddr_in{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    if (host && ::inet_pton(AF_INET, host, &address.sin_addr) == 1)
        return true;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    const int result = host && *host ? ::getaddrinfo(host, nullptr, &hints, &found) : EAI_NONAME;
    if (result != 0 || !found) {
        if (why)
            *why = result == EAI_SYSTEM ? std::strerror(errno) : ::gai_strerror(result != 0 ? result : EAI_NONAME);
        return false;
    }
    std::memcpy(&address, found->ai_addr, sizeof address);
    ::freeaddrinfo(found);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    return true;
}

std::string PeerName(const std::string& host, int port) { return "\"" + host + "\", port " + std::to_string(port); }

bool SetNonBlocking(int socket, bool nonBlocking)
{
    const int flags = ::fcntl(socket, F_GETFL);
    if (flags < 0)
        return false;
    return ::fcntl(socket, F_SETFL, nonBlocking ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK)) == 0;
}

}  // namespace Qev::system::sockets
