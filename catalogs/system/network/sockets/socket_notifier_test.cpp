// The socket notifier on socket pairs and loopback connections: read events
// while data waits, one close event, one connect event, and Forget.
#include "catalogs/system/network/sockets/socket_notifier.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "catalogs/system/network/sockets/socket_io.h"
#include "catalogs/system/network/sockets/socket_log.h"

namespace Qev::system::sockets {
namespace socket_notifier_test {

using namespace std::chrono_literals;

// The events a handler saw, with a wait for a count of them.
class Seen {
public:
    CSocketNotifier::Handler Handler()
    {
        return [this](int socket, SocketEvent event, int error) {
            std::lock_guard guard(m_lock);
            m_events.push_back({socket, event, error});
            m_changed.notify_all();
        };
    }
    struct Event {
        int socket;
        SocketEvent event;
        int error;
    };
    std::vector<Event> WaitFor(std::size_t count, std::chrono::milliseconds limit = 5000ms)
    {
        std::unique_lock guard(m_lock);
        m_changed.wait_for(guard, limit, [&] { return m_events.size() >= count; });
        return m_events;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<Event> m_events;
};

struct Pair {
    Pair() { EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0); }
    ~Pair()
    {
        for (int end : ends)
            if (end >= 0)
                ::close(end);
    }
    void CloseFar()
    {
        ::close(ends[1]);
        ends[1] = -1;
    }
    int ends[2] = {-1, -1};
};

TEST(SocketNotifier, ReadEventsComeWhileDataWaitsAndTheHandlerReadsIt)
{
    CSocketNotifier notifier;
    Pair pair;
    std::atomic<int> reads{0};
    std::vector<char> got;
    std::mutex lock;
    notifier.Watch(pair.ends[0], SOCKET_EVENT_READ, [&](int socket, SocketEvent event, int) {
        EXPECT_EQ(event, SocketEvent::Read);
        char byte = 0;
        if (::recv(socket, &byte, 1, MSG_DONTWAIT) == 1) {
            std::lock_guard guard(lock);
            got.push_back(byte);
        }
        ++reads;
    });
    ASSERT_EQ(::send(pair.ends[1], "abc", 3, 0), 3);
    for (int i = 0; i < 500 && reads < 3; ++i) std::this_thread::sleep_for(10ms);
    notifier.Forget(pair.ends[0]);
    std::lock_guard guard(lock);
    EXPECT_EQ(std::string(got.begin(), got.end()), "abc");
}

TEST(SocketNotifier, AClosedPeerGivesOneCloseEventAndTheSocketIsNoLongerWatched)
{
    CSocketNotifier notifier;
    Pair pair;
    Seen seen;
    notifier.Watch(pair.ends[0], SOCKET_EVENT_CLOSE, seen.Handler());
    // Data alone is no close event.
    ASSERT_EQ(::send(pair.ends[1], "x", 1, 0), 1);
    std::this_thread::sleep_for(50ms);
    EXPECT_TRUE(seen.WaitFor(1, 1ms).empty());
    pair.CloseFar();
    const auto events = seen.WaitFor(1);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].socket, pair.ends[0]);
    EXPECT_EQ(events[0].event, SocketEvent::Close);
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(seen.WaitFor(2, 1ms).size(), 1u);
    EXPECT_EQ(notifier.Watched(), 0u);
}

TEST(SocketNotifier, AConnectBegunWithoutBlockingGivesOneConnectEvent)
{
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 4), 0);
    socklen_t length = sizeof address;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    // A port that nobody listens on: the listener's, once closed.
    sockaddr_in refused = address;

    CSocketNotifier notifier;
    Seen seen;
    const int client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    ::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address);
    notifier.Watch(client, SOCKET_EVENT_CONNECT, seen.Handler());
    auto events = seen.WaitFor(1);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].event, SocketEvent::Connect);
    EXPECT_EQ(events[0].error, 0);
    ::close(client);
    ::close(listener);

    const int failing = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    ::connect(failing, reinterpret_cast<sockaddr*>(&refused), sizeof refused);
    notifier.Watch(failing, SOCKET_EVENT_CONNECT, seen.Handler());
    events = seen.WaitFor(2);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].event, SocketEvent::Connect);
    EXPECT_EQ(events[1].error, ECONNREFUSED);
    ::close(failing);
}

// Once Forget returns, the handler that was running has finished and no
// other starts.
TEST(SocketNotifier, ForgetWaitsForTheRunningHandler)
{
    CSocketNotifier notifier;
    Pair pair;
    std::atomic<bool> inside{false};
    std::atomic<bool> finished{false};
    std::atomic<int> calls{0};
    notifier.Watch(pair.ends[0], SOCKET_EVENT_READ, [&](int, SocketEvent, int) {
        ++calls;
        inside = true;
        std::this_thread::sleep_for(200ms);
        finished = true;
    });
    ASSERT_EQ(::send(pair.ends[1], "x", 1, 0), 1);
    for (int i = 0; i < 500 && !inside; ++i) std::this_thread::sleep_for(5ms);
    ASSERT_TRUE(inside);
    notifier.Forget(pair.ends[0]);
    EXPECT_TRUE(finished);
    const int after = calls;
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(calls, after);
}

TEST(SocketNotifier, TheBlocksShareOneNotifierWhileOneHoldsIt)
{
    std::shared_ptr<CSocketNotifier> first = SharedSocketNotifier();
    std::shared_ptr<CSocketNotifier> second = SharedSocketNotifier();
    EXPECT_EQ(first.get(), second.get());
}

TEST(SocketIo, AReadWithATimeLimitEndsAndAnAbortEndsItAtOnce)
{
    Pair pair;
    char byte = 0;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(ReceiveExact(pair.ends[0], &byte, 1, 100).status, IoStatus::TimedOut);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 100ms);
    Pair abort;
    ASSERT_EQ(::send(abort.ends[1], "x", 1, 0), 1);
    EXPECT_EQ(ReceiveExact(pair.ends[0], &byte, 1, -1, abort.ends[0]).status, IoStatus::Aborted);
    pair.CloseFar();
    EXPECT_EQ(ReceiveExact(pair.ends[0], &byte, 1).status, IoStatus::Closed);
}

// The socket window keeps its lines, is shown only while asked to, and
// hands each line to the kernel log at its level.
TEST(SocketLog, IsShownOrHiddenAtOnceAndLogsEachLine)
{
    CSocketLog log("ServerSocketWindow");
    std::vector<std::pair<int, std::string>> logged;
    log.Open(false, [&](int level, const std::string& line) { logged.emplace_back(level, line); });
    EXPECT_TRUE(log.IsOpen());
    EXPECT_FALSE(log.IsShown());
    log.SetShown(true);
    EXPECT_TRUE(log.IsShown());
    log.Append("Create Server Socket (OK)\r\n");
    log.Append("Bind Server Socket (Error)\r\n");
    EXPECT_EQ(log.Text(), "Create Server Socket (OK)\r\nBind Server Socket (Error)\r\n");
    ASSERT_EQ(logged.size(), 2u);
    EXPECT_EQ(logged[0], (std::pair<int, std::string>{0, "ServerSocketWindow: Create Server Socket (OK)"}));
    EXPECT_EQ(logged[1], (std::pair<int, std::string>{3, "ServerSocketWindow: Bind Server Socket (Error)"}));
    log.SetShown(false);
    EXPECT_FALSE(log.IsShown());
    log.Close();
    log.SetShown(true);
    EXPECT_FALSE(log.IsShown());
}

}  // namespace socket_notifier_test
}  // namespace Qev::system::sockets
