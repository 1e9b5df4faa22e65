#pragma once
// The socket notifier of the network blocks: one poll thread that watches the
// sockets of a group of blocks and tells their owners, on that thread, when a
// socket has data to read, when its peer has closed it, and when a connection
// begun without blocking has been made (or has failed).
//
// Read events repeat while unread data waits; a close event and a connect
// event come once, after which the socket is no longer watched for them.
// Forget stops the events of a socket: once it returns, no handler of that
// socket runs any more (called from the socket's own handler, it returns at
// once and the handler finishes). Handlers may call Watch and Forget.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace Qev::system::sockets {

enum class SocketEvent { Read, Close, Connect };

// The events asked for, as a set of bits.
enum : unsigned {
    SOCKET_EVENT_READ = 1u,
    SOCKET_EVENT_CLOSE = 2u,
    SOCKET_EVENT_CONNECT = 4u,
};

class CSocketNotifier {
public:
    // The socket, the event and, for a connect event, the connection's errno
    // (0 when it was made).
    using Handler = std::function<void(int socket, SocketEvent event, int error)>;

    // Starts the poll thread, named as given. Throws std::system_error when
    // the thread or its wake-up descriptor cannot be made.
    explicit CSocketNotifier(const std::string& threadName = "SocketNotifier");
    // Stops the thread; the sockets are left open.
    ~CSocketNotifier();
    CSocketNotifier(const CSocketNotifier&) = delete;
    CSocketNotifier& operator=(const CSocketNotifier&) = delete;

    // Watches the socket for the events (bits above), in place of what it was
    // watched for before.
    void Watch(int socket, unsigned events, Handler handler);
    void Forget(int socket);

    bool IsNotifierThread() const { return std::this_thread::get_id() == m_thread.get_id(); }
    // The number of sockets watched.
    std::size_t Watched() const;

private:
    struct Entry {
        unsigned events = 0;
        std::shared_ptr<Handler> handler;
    };

    void Run();
    void Wake();
    void Deliver(int socket, short revents);

    mutable std::mutex m_lock;
    std::condition_variable m_idle;
    std::map<int, Entry> m_entries;
    int m_running = -1;  // the socket whose handler runs now
    bool m_stop = false;
    int m_wake = -1;     // an eventfd
    std::thread m_thread;
};

// The notifier that the network blocks of this process share: made when a
// block first needs it, ended when the last block lets go of it.
std::shared_ptr<CSocketNotifier> SharedSocketNotifier();

}  // namespace Qev::system::sockets
