#include "catalogs/system/network/socket_blocks/tcp_client_link.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "catalogs/system/network/sockets/socket_io.h"
#include "sdk/block_files.h"

namespace Qev::system {

CTcpClientLink::~CTcpClientLink()
{
    int socket = -1;
    {
        std::lock_guard guard(m_lock);
        std::swap(socket, m_socket);
    }
    if (socket >= 0) {
        if (m_notifier)
            m_notifier->Forget(socket);
        ::close(socket);
    }
}

bool CTcpClientLink::OpenLink(bool connect)
{
    m_toldUnreached = false;
    try {
        m_notifier = sockets::SharedSocketNotifier();
    } catch (const std::exception& e) {
        NotifyDebug("%s\n", e.what());
        return false;
    }
    return !connect || ConnectSocket();
}

void CTcpClientLink::CloseLink()
{
    NotifyInfo("%s - Socket Closed\n", m_prefix);
    int socket = -1;
    {
        // A close on the notifier's thread that has taken the socket already
        // finishes with the notifier first.
        std::unique_lock guard(m_lock);
        std::swap(socket, m_socket);
        m_connected.wait(guard, [&] { return m_closing == 0; });
    }
    if (socket >= 0) {
        m_notifier->Forget(socket);
        ::close(socket);
    }
    m_notifier.reset();
}

void CTcpClientLink::Watch(int socket, unsigned events)
{
    m_notifier->Watch(socket, events,
                      [this](int ready, sockets::SocketEvent event, int error) { OnSocketEvent(ready, event, error); });
}

void CTcpClientLink::OnSocketEvent(int socket, sockets::SocketEvent event, int error)
{
    if (event == sockets::SocketEvent::Close) {
        CloseSocket(socket);
        return;
    }
    if (event != sockets::SocketEvent::Connect)
        return;
    {
        std::lock_guard guard(m_lock);
        if (socket != m_socket)
            return;
        m_connectDone = true;
        m_connectError = error;
    }
    m_connected.notify_all();
}

bool CTcpClientLink::ConnectSocket()
{
    sockaddr_in address{};
    std::string why;
    if (!sockets::ResolveIPv4(Host().c_str(), Port(), address, &why)) {
        TellUnreached("the host does not resolve (" + why + ")");
        return false;
    }
    NotifyInfo("%s - Socket Created\n", m_prefix);
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (socket < 0)
        return false;
    const int on = 1;
    if (::setsockopt(socket, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on) != 0) {
        NotifyDebug("Socket Error setsockopt - Code : %s\n", sockets::DescribeError(errno).c_str());
        ::close(socket);
        return false;
    }
    NotifyInfo("%s - Socket Connecting..\n", m_prefix);
    {
        std::lock_guard guard(m_lock);
        m_socket = socket;
        m_connectDone = false;
        m_connectError = 0;
    }
    int error = 0;
    if (::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        Watch(socket, sockets::SOCKET_EVENT_CLOSE);
        NotifyInfo("%s - Socket Connected\n", m_prefix);
        return true;
    }
    error = errno;
    if (error != EINPROGRESS) {
        NotifyDebug("Socket Error Connect- Code : %s\n", sockets::DescribeError(error).c_str());
        TellUnreached(std::strerror(error));
        CloseSocket(socket);
        return false;
    }
    Watch(socket, sockets::SOCKET_EVENT_CONNECT);
    bool done = false;
    {
        // The lock is not held while the engine thread waits: the notifier's
        // thread takes it to tell the outcome.
        std::unique_lock guard(m_lock);
        done = m_connected.wait_for(guard, std::chrono::milliseconds(kConnectTimeout),
                                    [&] { return m_connectDone || m_socket != socket; });
        error = m_connectDone ? m_connectError : 0;
        done = done && m_connectDone;
    }
    if (!done) {
        NotifyInfo("%s - Socket Connecting Timeout\n", m_prefix);
        TellUnreached("no answer within " + std::to_string(kConnectTimeout) + " ms");
        CloseSocket(socket);
        return false;
    }
    if (error != 0) {
        NotifyDebug("Socket Error Connect- Code : %s\n", sockets::DescribeError(error).c_str());
        TellUnreached(std::strerror(error));
        CloseSocket(socket);
        return false;
    }
    Watch(socket, sockets::SOCKET_EVENT_CLOSE);
    NotifyInfo("%s - Socket Connected\n", m_prefix);
    return true;
}

void CTcpClientLink::TellUnreached(const std::string& why)
{
    if (std::exchange(m_toldUnreached, true))
        return;
    const std::string text = std::string(m_prefix) + ": cannot connect to the server";
    ReportRunFailure(PeerFailureMessage(text.c_str(), sockets::PeerName(Host(), Port()), why).c_str());
}

void CTcpClientLink::CloseSocket(int which)
{
    int socket = -1;
    {
        std::lock_guard guard(m_lock);
        if (m_socket < 0 || (which >= 0 && which != m_socket))
            return;
        std::swap(socket, m_socket);
        ++m_closing;
    }
    NotifyInfo("%s - Socket Closed\n", m_prefix);
    // Not under the lock: a handler of this socket that waits for the lock
    // ends before Forget returns.
    m_notifier->Forget(socket);
    ::close(socket);
    {
        std::lock_guard guard(m_lock);
        --m_closing;
    }
    m_connected.notify_all();
}

bool CTcpClientLink::SendData(const char* data, std::size_t size)
{
    try {
        bool open = false;
        {
            std::lock_guard guard(m_lock);
            open = m_socket >= 0;
        }
        if (!open && !ConnectSocket())
            return false;
        std::vector<ssize_t> calls;
        int error = 0;
        {
            std::lock_guard guard(m_lock);
            if (m_socket < 0)
                return false;
            while (size > 0) {
                const ssize_t sent = ::send(m_socket, data, size, MSG_NOSIGNAL);
                if (sent < 0 && errno == EINTR)
                    continue;
                calls.push_back(sent);
                if (sent < 0) {
                    // A full socket too: it does not block.
                    error = errno;
                    break;
                }
                data += sent;
                size -= static_cast<std::size_t>(sent);
            }
        }
        for (const ssize_t sent : calls) NotifyInfo("%s - Socket Send Data (%d)\n", m_prefix, static_cast<int>(sent));
        if (error != 0) {
            NotifyDebug("Socket Error Send- Code : %s\n", sockets::DescribeError(error).c_str());
            return false;
        }
        return true;
    } catch (const std::exception&) {
        NotifyDebug("%s::SendData: Error sending data\n", m_className);
        return false;
    }
}

}  // namespace Qev::system
