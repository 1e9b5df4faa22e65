#include "catalogs/system/network/sockets/socket_notifier.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <vector>

#include "common/threads/threads.h"

namespace Qev::system::sockets {

CSocketNotifier::CSocketNotifier(const std::string& threadName)
{
    m_wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_wake < 0)
        throw std::system_error(errno, std::generic_category(), "eventfd");
    try {
        m_thread = std::thread([this, threadName] {
            tqc::SetThreadName(threadName);
            Run();
        });
    } catch (...) {
        ::close(m_wake);
        throw;
    }
}

CSocketNotifier::~CSocketNotifier()
{
    {
        std::lock_guard guard(m_lock);
        m_stop = true;
    }
    Wake();
    // The owners let go of the notifier on their own threads, never inside
    // one of its handlers.
    if (m_thread.joinable())
        m_thread.join();
    ::close(m_wake);
}

void CSocketNotifier::Watch(int socket, unsigned events, Handler handler)
{
    {
        std::lock_guard guard(m_lock);
        m_entries[socket] = Entry{events, std::make_shared<Handler>(std::move(handler))};
    }
    Wake();
}

void CSocketNotifier::Forget(int socket)
{
    std::unique_lock guard(m_lock);
    m_entries.erase(socket);
    if (!IsNotifierThread())
        m_idle.wait(guard, [&] { return m_running != socket; });
    guard.unlock();
    Wake();
}

std::size_t CSocketNotifier::Watched() const
{
    std::lock_guard guard(m_lock);
    return m_entries.size();
}

void CSocketNotifier::Wake()
{
    const std::uint64_t one = 1;
    // A full counter still wakes the thread.
    [[maybe_unused]] const ssize_t written = ::write(m_wake, &one, sizeof one);
}

void CSocketNotifier::Run()
{
    std::vector<pollfd> polled;
    for (;;) {
        polled.clear();
        polled.push_back({m_wake, POLLIN, 0});
        {
            std::lock_guard guard(m_lock);
            if (m_stop)
                return;
            for (const auto& [socket, entry] : m_entries) {
                short wanted = 0;
                if (entry.events & SOCKET_EVENT_READ)
                    wanted |= POLLIN;
                if (entry.events & SOCKET_EVENT_CLOSE)
                    wanted |= POLLRDHUP;
                if (entry.events & SOCKET_EVENT_CONNECT)
                    wanted |= POLLOUT;
                if (wanted != 0)
                    polled.push_back({socket, wanted, 0});
            }
        }
        const int ready = ::poll(polled.data(), polled.size(), -1);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (polled[0].revents != 0) {
            std::uint64_t count = 0;
            [[maybe_unused]] const ssize_t read = ::read(m_wake, &count, sizeof count);
        }
        for (std::size_t i = 1; i < polled.size(); ++i)
            if (polled[i].revents != 0)
                Deliver(polled[i].fd, polled[i].revents);
    }
}

void CSocketNotifier::Deliver(int socket, short revents)
{
    std::shared_ptr<Handler> handler;
    unsigned events = 0;
    {
        std::lock_guard guard(m_lock);
        const auto found = m_entries.find(socket);
        if (found == m_entries.end() || m_stop)
            return;
        events = found->second.events;
        handler = found->second.handler;
        m_running = socket;
    }
    const bool hangUp = (revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
    std::vector<std::pair<SocketEvent, int>> delivered;
    if ((events & SOCKET_EVENT_CONNECT) && (revents & (POLLOUT | POLLERR | POLLHUP))) {
        int error = 0;
        socklen_t length = sizeof error;
        if (::getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
            error = errno;
        delivered.emplace_back(SocketEvent::Connect, error);
    } else if ((events & SOCKET_EVENT_READ) && (revents & POLLIN)) {
        // Data first: the owner finds the end of the stream when it reads.
        delivered.emplace_back(SocketEvent::Read, 0);
    } else if ((events & SOCKET_EVENT_CLOSE) && hangUp) {
        delivered.emplace_back(SocketEvent::Close, 0);
    } else if ((events & SOCKET_EVENT_READ) && hangUp) {
        // An error or hang-up with nothing to read: the read tells the owner.
        delivered.emplace_back(SocketEvent::Read, 0);
    }
    {
        // The one-shot events are spent before the handler runs, so that it
        // may watch the socket anew.
        std::lock_guard guard(m_lock);
        const auto found = m_entries.find(socket);
        if (found != m_entries.end() && found->second.handler == handler) {
            for (const auto& [event, error] : delivered) {
                if (event == SocketEvent::Connect)
                    found->second.events &= ~SOCKET_EVENT_CONNECT;
                if (event == SocketEvent::Close)
                    found->second.events &= ~SOCKET_EVENT_CLOSE;
            }
            if (found->second.events == 0)
                m_entries.erase(found);
        }
    }
    for (const auto& [event, error] : delivered) {
        try {
            (*handler)(socket, event, error);
        } catch (...) {
            // A handler's failure is its owner's to report; the thread goes on.
        }
    }
    {
        std::lock_guard guard(m_lock);
        m_running = -1;
    }
    m_idle.notify_all();
}

std::shared_ptr<CSocketNotifier> SharedSocketNotifier()
{
    static std::mutex lock;
    static std::weak_ptr<CSocketNotifier> shared;
    std::lock_guard guard(lock);
    std::shared_ptr<CSocketNotifier> notifier = shared.lock();
    if (!notifier) {
        notifier = std::make_shared<CSocketNotifier>("SocketNotifier");
        shared = notifier;
    }
    return notifier;
}

}  // namespace Qev::system::sockets
