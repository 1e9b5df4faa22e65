#include <sys/socket.h>
#include <sys/time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>
#include <utility>

#include <boost/asio.hpp>
#include <gtest/gtest.h>

#include "kernel/remote/wire/testing/raw_connection.h"
#include "qev/remote/RemoteTransport.h"

namespace Qev::remote {
namespace transport_test {

using testing::RawConnection;
using testing::RawFrom;

using namespace std::chrono_literals;

// Answers GetMaxMessageSize with 1234, GetPatchName after a delay in
// milliseconds given by the id, echoes ConnectPatch's id as the token.
class EchoHandler : public IServerHandler {
public:
    void Call(ConnectionID, const RequestHeader& header, WireIArchive& in, WireOArchive& out) override
    {
        CheckFunctionID(DeclaredMethodCount(header.target), header.function);
        if (header.function == KernelServices::ConnectPatch::id) {
            auto [name, id] = ReadArguments<KernelServices::ConnectPatch::arguments>(in);
            if (name == "fail")
                throw std::runtime_error("Failed to create patch\n");
            out << Token{id};
        } else if (header.function == KernelServices::GetPatchName::id) {
            auto [delay] = ReadArguments<KernelServices::GetPatchName::arguments>(in);
            std::this_thread::sleep_for(std::chrono::milliseconds(delay));
            out << std::string("slept");
        } else if (header.function == KernelServices::GetMaxMessageSize::id) {
            out << std::uint32_t{1234};
        }
    }
    void ConnectionClosed(ConnectionID) override
    {
        std::lock_guard lock(mutex);
        ++closed;
        changed.notify_all();
    }
    bool WaitClosed(int count)
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, 5s, [&] { return closed >= count; });
    }
    std::mutex mutex;
    std::condition_variable changed;
    int closed = 0;
};

ServerConfig Loopback(std::string key = {})
{
    ServerConfig config;
    config.port = 0;
    config.maxMessageSize = 4096;
    config.key = std::move(key);
    return config;
}

TEST(RemoteTransportTest, CallsAnswerErrorsCarryTheServersTextAndDispatchErrorsAreTheKits)
{
    EchoHandler handler;
    Server server(Loopback(), handler);
    ClientConnection connection("127.0.0.1", server.Port());
    KernelServicesClient services(connection);
    EXPECT_EQ(services.GetMaxMessageSize(), 1234u);
    EXPECT_EQ(services.ConnectPatch("x", 42).id, 42u);
    try {
        services.ConnectPatch("fail", 0);
        FAIL();
    } catch (const RemoteError& e) {
        EXPECT_STREQ(e.what(), "Failed to create patch\n");
    }
    for (auto [function, text] : {std::pair{5, DISPATCH_ID_DOES_NOT_EXIST}, std::pair{26, INVALID_FUNCTION_ID}}) {
        try {
            connection.RawCall(KERNEL_SERVICES_INTERFACE, 0, function, false, {});
            FAIL();
        } catch (const RemoteError& e) {
            EXPECT_STREQ(e.what(), text);
        }
    }
    // The connection still serves after the errors.
    EXPECT_EQ(services.GetMaxMessageSize(), 1234u);
}

TEST(RemoteTransportTest, OneWayCallsReturnAtOnceAndSlowRepliesTimeOut)
{
    EchoHandler handler;
    Server server(Loopback(), handler);
    ClientConnection connection("127.0.0.1", server.Port(), {}, 300);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(connection.Call<KernelServices::GetPatchName>(KERNEL_SERVICES_INTERFACE, {}, true, std::uint64_t{500}),
              "");
    EXPECT_LT(std::chrono::steady_clock::now() - start, 250ms);
    try {
        KernelServicesClient(connection).GetPatchName(1000);
        FAIL();
    } catch (const ConnectionError& e) {
        EXPECT_STREQ(e.what(), RESPONSE_TIMED_OUT);
    }
}

TEST(RemoteTransportTest, AKeyIsRequiredWhenSetAndNonLoopbackNeedsOne)
{
    EchoHandler handler;
    Server server(Loopback("s3cret"), handler);
    EXPECT_THROW(ClientConnection("127.0.0.1", server.Port(), "wrong", 2000), ConnectionError);
    EXPECT_THROW(ClientConnection("127.0.0.1", server.Port(), "", 2000), ConnectionError);
    ClientConnection good("127.0.0.1", server.Port(), "s3cret");
    EXPECT_EQ(KernelServicesClient(good).GetMaxMessageSize(), 1234u);

    ServerConfig open = Loopback();
    open.interfaceAddress = "0.0.0.0";
    EXPECT_THROW(Server(open, handler), std::runtime_error);
    open.interfaceAddress = "no address";
    open.key = "k";
    EXPECT_THROW(Server(open, handler), std::runtime_error);
    EXPECT_TRUE(IsLoopbackAddress("127.0.0.1"));
    EXPECT_TRUE(IsLoopbackAddress("::1"));
    EXPECT_FALSE(IsLoopbackAddress("0.0.0.0"));
}

// Sends raw bytes after a good handshake and reports whether the server closed.
bool ServerClosesAfter(std::uint16_t port, const std::string& bytes)
{
    namespace asio = boost::asio;
    asio::io_context io;
    asio::ip::tcp::socket socket(io);
    socket.connect({asio::ip::make_address("127.0.0.1"), port});
    std::string hello(HANDSHAKE_MAGIC, sizeof HANDSHAKE_MAGIC);
    hello.append(8, '\0');
    asio::write(socket, asio::buffer(hello + bytes));
    char answer = 0;
    asio::read(socket, asio::buffer(&answer, 1));
    boost::system::error_code error;
    char more[64];
    socket.read_some(asio::buffer(more), error);
    return error == asio::error::eof || error == asio::error::connection_reset;
}

TEST(RemoteTransportTest, OversizedAndUnreadableMessagesCloseTheirConnectionOnly)
{
    EchoHandler handler;
    Server server(Loopback(), handler);
    ClientConnection bystander("127.0.0.1", server.Port());
    // A frame that says 1 GiB, a header cut short, a request of unknown kind.
    const std::string huge("\x00\x00\x00\x40", 4);
    const std::string cut = std::string("\x03\x00\x00\x00", 4) + std::string("\x00\x01\x02", 3);
    const std::string unknownKind = std::string("\x01\x00\x00\x00", 4) + "\x07";
    for (const std::string& bytes : {huge, cut, unknownKind})
        EXPECT_TRUE(ServerClosesAfter(server.Port(), bytes));
    EXPECT_EQ(KernelServicesClient(bystander).GetMaxMessageSize(), 1234u);
    EXPECT_TRUE(handler.WaitClosed(3));
}

namespace asio = boost::asio;

// How long after the connect the server closes a connection that sends the
// bytes and then nothing; the time out of the reading is 5 s.
std::chrono::milliseconds ClosedAfter(std::uint16_t port, const std::string& bytes)
{
    asio::io_context io;
    asio::ip::tcp::socket socket(io);
    socket.connect({asio::ip::make_address("127.0.0.1"), port});
    const auto start = std::chrono::steady_clock::now();
    if (!bytes.empty())
        asio::write(socket, asio::buffer(bytes));
    timeval limit{5, 0};
    ::setsockopt(socket.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    char answer[16];
    const ssize_t got = ::recv(socket.native_handle(), answer, sizeof answer, 0);
    EXPECT_LE(got, 0) << "the server answered a handshake it never got";
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
}

TEST(RemoteTransportTest, SilentAndTruncatedConnectionsAreClosedAtTheHandshakeDeadline)
{
    EchoHandler handler;
    ServerConfig config = Loopback();
    config.handshakeMilliseconds = 400;
    Server server(config, handler);
    std::string keyOf100(HANDSHAKE_MAGIC, sizeof HANDSHAKE_MAGIC);
    keyOf100 += std::string("\x64\0\0\0\0\0\0\0", 8) + std::string(10, 'k');
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"silent", {}},
        {"a frame of 100 bytes cut after 10", std::string("\x64\0\0\0", 4) + std::string(10, 'x')},
        {"a key of 100 bytes cut after 10", keyOf100},
        {"half of the magic", std::string(HANDSHAKE_MAGIC, 4)},
    };
    for (const auto& c : cases) {
        const auto closed = ClosedAfter(server.Port(), c.bytes);
        EXPECT_GE(closed, 350ms) << c.what;
        EXPECT_LT(closed, 2000ms) << c.what;
    }
    ClientConnection good("127.0.0.1", server.Port());
    EXPECT_EQ(KernelServicesClient(good).GetMaxMessageSize(), 1234u);
    for (int i = 0; i < 50 && server.ConnectionCount() > 1; ++i)
        std::this_thread::sleep_for(20ms);
    EXPECT_EQ(server.ConnectionCount(), 1u);
}

// The server's log lines, kept from any thread.
class ServerLog {
public:
    explicit ServerLog(ServerConfig& config)
    {
        config.log = [this](const std::string& line) {
            std::lock_guard lock(m_mutex);
            m_lines.push_back(line);
        };
    }
    // How many lines hold the text.
    long Count(const std::string& part) const
    {
        std::lock_guard lock(m_mutex);
        return std::count_if(m_lines.begin(), m_lines.end(),
                             [&](const std::string& line) { return line.find(part) != std::string::npos; });
    }
    std::vector<std::string> Lines() const
    {
        std::lock_guard lock(m_mutex);
        return m_lines;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

// The caps: the cap per address counts only the connections whose call the
// server has in hand (a request not yet whole counts for nothing), idle ones
// make room at the overall cap (the idlest first), and a refusal is said to
// the client with when to try again, and to the log.
TEST(RemoteTransportTest, IdleConnectionsHoldNoCapAndARefusalSaysWhenToTryAgain)
{
    EchoHandler handler;
    ServerConfig config = Loopback();
    config.maxConnections = 8;
    config.maxConnectionsPerAddress = 3;
    config.requestMilliseconds = 60000;
    ServerLog log(config);
    const auto logged = [&](const std::string& part) { return log.Count(part); };
    Server server(config, handler);
    const auto waitForCount = [&](std::size_t count) {
        for (int i = 0; i < 200 && server.ConnectionCount() != count; ++i)
            std::this_thread::sleep_for(10ms);
        return server.ConnectionCount();
    };
    const std::string halfFrame = testing::HalfFrame();
    // From one address: three idle, three whose requests never arrive whole
    // (no cap counts them), then three whose calls are in hand, which reach
    // that address's cap.
    std::vector<RawConnection> idle;
    for (int i = 0; i < 3; ++i)
        idle.push_back(RawFrom(server.Port(), "127.0.0.2", true));
    std::vector<RawConnection> half;
    for (int i = 0; i < 2; ++i) {
        half.push_back(RawFrom(server.Port(), "127.0.0.3", true));
        asio::write(half.back().socket, asio::buffer(halfFrame));
    }
    std::vector<RawConnection> busy;
    for (int i = 0; i < 2; ++i) {
        busy.push_back(RawFrom(server.Port(), "127.0.0.3", true));
        asio::write(busy.back().socket, asio::buffer(testing::GetPatchNameFrame(3000)));
    }
    ASSERT_EQ(waitForCount(7), 7u);
    std::this_thread::sleep_for(100ms);
    // Two half requests and two calls of 127.0.0.3: one more is taken.
    RawConnection third = RawFrom(server.Port(), "127.0.0.3", true);
    EXPECT_TRUE(third.accepted);
    asio::write(third.socket, asio::buffer(testing::GetPatchNameFrame(3000)));
    busy.push_back(std::move(third));
    half.clear();
    ASSERT_EQ(waitForCount(6), 6u);
    std::this_thread::sleep_for(100ms);
    RawConnection refused = RawFrom(server.Port(), "127.0.0.3", false);
    EXPECT_EQ(refused.AnswerBeforeTheEnd(), std::string({static_cast<char>(HANDSHAKE_BUSY), 1}));
    EXPECT_EQ(logged("[RCF] Refused a connection from 127.0.0.3: 3 connections from that address are in the middle "
                     "of a request, the most the server takes from one address; it is told to try again in 1 s"),
              1);
    // Another address up to the overall cap, and past it: the connection idle
    // longest (the first idle one) goes for the new one, with a log line.
    ClientConnection a("127.0.0.1", server.Port());
    ClientConnection b("127.0.0.1", server.Port());
    ASSERT_EQ(waitForCount(8), 8u);
    ClientConnection served("127.0.0.1", server.Port());
    EXPECT_EQ(KernelServicesClient(served).GetMaxMessageSize(), 1234u);
    EXPECT_EQ(idle.front().AnswerBeforeTheEnd(), "");
    EXPECT_EQ(logged("[RCF] Closed the connection from 127.0.0.2:"), 1);
    EXPECT_EQ(logged(": the server takes 8 connections at once, and it was the one idle longest when another came"),
              1);
    // All of them with a call in hand: a new client is told when to try again.
    for (std::size_t i = 1; i < idle.size(); ++i)
        asio::write(idle[i].socket, asio::buffer(testing::GetPatchNameFrame(2000)));
    std::vector<std::thread> calls;
    for (ClientConnection* client : {&a, &b, &served})
        calls.emplace_back([client] { KernelServicesClient(*client).GetPatchName(2000); });
    std::this_thread::sleep_for(400ms);
    try {
        ClientConnection("127.0.0.1", server.Port(), {}, 1500);
        ADD_FAILURE() << "connected beyond the cap";
    } catch (const ConnectionError& e) {
        EXPECT_EQ(std::string(e.what()), "The server at 127.0.0.1:" + std::to_string(server.Port()) +
                                             " refused the connection: it has as many connections open as it takes; "
                                             "try again in 1 s");
    }
    EXPECT_EQ(logged("[RCF] Refused a connection from 127.0.0.1: 8 connections are open, the most the server takes; "
                     "it is told to try again in 1 s"),
              1);
    for (std::thread& call : calls)
        call.join();
}

// After the handshake: a connection that asks nothing for the idle time, and
// one whose request does not arrive whole in the request time, is closed with
// a log line naming it and why; as is one whose message is too large or
// cannot be read. A connection that calls, or keeps itself alive, stays.
TEST(RemoteTransportTest, IdleAndHalfSentConnectionsAreClosedAtTheirDeadlinesWithALogLine)
{
    EchoHandler handler;
    ServerConfig config = Loopback();
    config.idleMilliseconds = 1500;
    config.requestMilliseconds = 600;
    ServerLog log(config);
    const auto logged = [&](const std::string& part) { return log.Count(part); };
    Server server(config, handler);
    // A client that calls every 0.5 s stays throughout.
    ClientConnection alive("127.0.0.1", server.Port());
    std::atomic<bool> done{false};
    std::atomic<int> answered{0};
    std::thread caller([&] {
        while (!done) {
            try {
                answered += KernelServicesClient(alive).GetMaxMessageSize() == 1234u;
            } catch (const std::exception&) {
                return;
            }
            std::this_thread::sleep_for(500ms);
        }
    });
    const auto timed = [](RawConnection& raw) {
        const auto start = std::chrono::steady_clock::now();
        raw.AnswerBeforeTheEnd();
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    };
    RawConnection idle = RawFrom(server.Port(), "127.0.0.1", true);
    RawConnection half = RawFrom(server.Port(), "127.0.0.1", true);
    asio::write(half.socket, asio::buffer(std::string("\x64\0\0\0", 4) + std::string(10, 'x')));
    const auto halfClosed = timed(half);
    EXPECT_GE(halfClosed, 500ms);
    EXPECT_LT(halfClosed, 1400ms);
    const auto idleClosed = timed(idle) + halfClosed;
    EXPECT_GE(idleClosed, 1400ms);
    EXPECT_LT(idleClosed, 4000ms);
    EXPECT_EQ(logged("[RCF] Closed the connection from 127.0.0.1:"), 2) << ::testing::PrintToString(log.Lines());
    EXPECT_EQ(logged(": a message of 100 bytes had 10 of them after 600 ms"), 1);
    EXPECT_EQ(logged(": it asked nothing for 1500 ms"), 1);
    // Bad messages, each closed with its line.
    for (const std::string& bytes : {std::string("\x00\x00\x00\x40", 4),
                                     std::string("\x01\x00\x00\x00", 4) + "\x07"}) {
        RawConnection bad = RawFrom(server.Port(), "127.0.0.1", true);
        asio::write(bad.socket, asio::buffer(bytes));
        bad.AnswerBeforeTheEnd();
    }
    EXPECT_EQ(logged(": a message of 1073741824 bytes exceeds the maximum of 4096"), 1);
    EXPECT_EQ(logged(": a request that cannot be read ("), 1);
    // Past the idle time since its first call, still served.
    std::this_thread::sleep_for(1000ms);
    done = true;
    caller.join();
    EXPECT_TRUE(alive.IsOpen());
    EXPECT_GE(answered.load(), 4);
}

// A key that is not accepted is said so; a server that shuts down says so to
// its connected clients, whose calls fail with it.
TEST(RemoteTransportTest, ARefusedKeyAndAShutdownAreToldAsSuch)
{
    EchoHandler handler;
    auto server = std::make_unique<Server>(Loopback("the key"), handler);
    const std::string where = "The server at 127.0.0.1:" + std::to_string(server->Port());
    try {
        ClientConnection("127.0.0.1", server->Port(), "another key", 2000);
        ADD_FAILURE() << "a wrong key was taken";
    } catch (const ConnectionError& e) {
        EXPECT_EQ(std::string(e.what()), where + " closed the connection: its access key was not accepted");
    }
    ClientConnection client("127.0.0.1", server->Port(), "the key");
    EXPECT_EQ(KernelServicesClient(client).GetMaxMessageSize(), 1234u);
    server->Stop();
    for (int i = 0; i < 200 && client.IsOpen(); ++i)
        std::this_thread::sleep_for(10ms);
    try {
        KernelServicesClient(client).GetMaxMessageSize();
        ADD_FAILURE() << "a call after the shutdown";
    } catch (const ConnectionError& e) {
        EXPECT_EQ(std::string(e.what()), where + " shut down");
    }
}

// A server that shuts down while a call is under way answers it first (a
// stop held up by a block is answered with the block's name, then the host's
// stop shuts the server); a call that outlasts the wait is told the shutdown.
TEST(RemoteTransportTest, ACallUnderWayAtAShutdownIsAnsweredFirstForABoundedWait)
{
    EchoHandler handler;
    auto server = std::make_unique<Server>(Loopback(), handler);
    const std::string where = "The server at 127.0.0.1:" + std::to_string(server->Port());
    ClientConnection quick("127.0.0.1", server->Port(), {}, 10000);
    ClientConnection slow("127.0.0.1", server->Port(), {}, 10000);
    std::string quickAnswer, slowAnswer;
    std::chrono::steady_clock::duration slowTook{};
    std::thread quickCall([&] {
        try {
            quickAnswer = KernelServicesClient(quick).GetPatchName(600);
        } catch (const std::exception& e) {
            quickAnswer = e.what();
        }
    });
    std::thread slowCall([&] {
        const auto start = std::chrono::steady_clock::now();
        try {
            slowAnswer = KernelServicesClient(slow).GetPatchName(4000);
        } catch (const std::exception& e) {
            slowAnswer = e.what();
        }
        slowTook = std::chrono::steady_clock::now() - start;
    });
    std::this_thread::sleep_for(200ms);
    std::thread stop([&] { server->Stop(); });
    quickCall.join();
    slowCall.join();
    stop.join();
    EXPECT_EQ(quickAnswer, "slept");
    EXPECT_EQ(slowAnswer, where + " shut down");
    EXPECT_LT(slowTook, 3500ms);
}

// Answers every call with a long text and counts the calls.
class LongReplyHandler : public IServerHandler {
public:
    void Call(ConnectionID, const RequestHeader&, WireIArchive&, WireOArchive& out) override
    {
        ++calls;
        out << std::string(200000, 'r');
    }
    void ConnectionClosed(ConnectionID) override {}
    std::atomic<int> calls{0};
};

TEST(RemoteTransportTest, AClientThatDoesNotReadIsNoLongerReadFromWhileOthersAreServed)
{
    LongReplyHandler handler;
    ServerConfig config = Loopback();
    config.maxMessageSize = 1 << 20;
    config.maxUnreadBytes = 1 << 20;
    Server server(config, handler);
    asio::io_context io;
    asio::ip::tcp::socket greedy(io);
    greedy.connect({asio::ip::make_address("127.0.0.1"), server.Port()});
    std::string hello(HANDSHAKE_MAGIC, sizeof HANDSHAKE_MAGIC);
    hello.append(8, '\0');
    asio::write(greedy, asio::buffer(hello));
    // Requests until the server stops taking them (the socket buffers fill
    // once it reads no more), for at most two seconds.
    WireOArchive request;
    RequestHeader header;
    header.target = KERNEL_SERVICES_INTERFACE;
    header.function = KernelServices::GetMaxMessageSize::id;
    WriteRequestHeader(request, header);
    std::string frame(4, '\0');
    frame[0] = static_cast<char>(request.Bytes().size());
    frame += request.Bytes();
    greedy.non_blocking(true);
    std::string stream;
    for (int i = 0; i < 400000; ++i)
        stream += frame;
    std::size_t sent = 0;
    const auto until = std::chrono::steady_clock::now() + 2s;
    while (sent < stream.size() && std::chrono::steady_clock::now() < until) {
        boost::system::error_code error;
        sent += greedy.write_some(asio::buffer(stream.data() + sent, stream.size() - sent), error);
        if (error == asio::error::would_block)
            std::this_thread::sleep_for(10ms);
        else
            ASSERT_FALSE(error) << error.message();
    }
    EXPECT_LT(sent, stream.size()) << "the server read every request of a client that reads nothing";
    int held = -1;
    for (int i = 0; i < 50 && held != handler.calls; ++i) {
        held = handler.calls;
        std::this_thread::sleep_for(100ms);
    }
    // Replies held for it: at most the bound and one reply beyond it, besides
    // what the sockets hold.
    EXPECT_LE(held * 200000, (1 << 20) + 200000 + 16 * (1 << 20)) << held << " replies";
    ClientConnection other("127.0.0.1", server.Port());
    EXPECT_EQ(KernelServicesClient(other).GetPatchName(1).size(), 200000u);
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(handler.calls, held + 1);
    // Once it reads, it is served again: it reads what comes, for at most ten
    // seconds, until the server has answered more of its requests.
    std::vector<char> sink(1 << 20);
    const auto readUntil = std::chrono::steady_clock::now() + 10s;
    while (handler.calls <= held + 2 && std::chrono::steady_clock::now() < readUntil) {
        boost::system::error_code error;
        greedy.read_some(asio::buffer(sink), error);
        if (error == asio::error::would_block)
            std::this_thread::sleep_for(5ms);
        else
            ASSERT_FALSE(error) << error.message();
    }
    EXPECT_GT(handler.calls, held + 2);
}

TEST(RemoteTransportTest, AClientAgainstAMuteServerFailsAtItsTimeOut)
{
    // Accepts and never answers.
    asio::io_context io;
    asio::ip::tcp::acceptor mute(io, {asio::ip::make_address("127.0.0.1"), 0});
    std::vector<asio::ip::tcp::socket> held;
    std::thread acceptor([&] {
        boost::system::error_code error;
        held.push_back(mute.accept(error));
    });
    const auto start = std::chrono::steady_clock::now();
    try {
        ClientConnection connection("127.0.0.1", mute.local_endpoint().port(), {}, 700);
        FAIL() << "connected to a server that never answered";
    } catch (const ConnectionError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot connect to 127.0.0.1:" + std::to_string(mute.local_endpoint().port()) +
                                             ": no answer to the connection handshake within 700 ms");
    }
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, 650ms);
    EXPECT_LT(took, 1500ms);
    acceptor.join();
}

class CountingSink : public INotificationSink {
public:
    void OnMessage(const std::string& text) override
    {
        std::lock_guard lock(mutex);
        messages.push_back(text);
        changed.notify_all();
    }
    bool WaitFor(std::size_t count)
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, 5s, [&] { return messages.size() >= count; });
    }
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> messages;
};

TEST(RemoteTransportTest, NotificationsReachEverySubscriberOverItsOwnConnection)
{
    EchoHandler handler;
    Server server(Loopback(), handler);
    ClientConnection a("127.0.0.1", server.Port());
    ClientConnection b("127.0.0.1", server.Port());
    CountingSink sinkA, sinkB;
    a.Subscribe("42", &sinkA);
    b.Subscribe("42", &sinkB);
    b.Subscribe("7", &sinkB);
    EXPECT_EQ(server.SubscriberCount("42"), 2u);
    server.Publish<PatchNotification::OnMessage>("42", std::string("hello"));
    server.Publish<PatchNotification::OnMessage>("7", std::string("only b"));
    ASSERT_TRUE(sinkA.WaitFor(1));
    ASSERT_TRUE(sinkB.WaitFor(2));
    EXPECT_EQ(sinkA.messages, std::vector<std::string>{"hello"});
    a.Unsubscribe("42");
    EXPECT_EQ(server.SubscriberCount("42"), 1u);
}

// Calls read their own replies, and the notifications that come between
// them on the connection reach the sink, in order, on the reader thread:
// with several callers at once and a publisher that does not pause.
TEST(RemoteTransportTest, NotificationsBetweenRepliesReachTheSinkInOrderWhileCallsRun)
{
    EchoHandler handler;
    Server server(Loopback(), handler);
    ClientConnection connection("127.0.0.1", server.Port());
    CountingSink sink;
    connection.Subscribe("42", &sink);
    constexpr int kNotifications = 3000;
    constexpr int kCallers = 3;
    constexpr int kCalls = 1000;
    std::thread publisher([&] {
        for (int i = 0; i < kNotifications; ++i)
            server.Publish<PatchNotification::OnMessage>("42", std::to_string(i));
    });
    std::vector<std::thread> callers;
    std::atomic<int> answered{0};
    for (int c = 0; c < kCallers; ++c)
        callers.emplace_back([&] {
            KernelServicesClient services(connection);
            for (int i = 0; i < kCalls; ++i)
                if (services.GetMaxMessageSize() == 1234u)
                    ++answered;
        });
    for (std::thread& caller : callers)
        caller.join();
    publisher.join();
    EXPECT_EQ(answered.load(), kCallers * kCalls);
    ASSERT_TRUE(sink.WaitFor(kNotifications)) << sink.messages.size() << " notifications";
    std::lock_guard lock(sink.mutex);
    for (int i = 0; i < kNotifications; ++i)
        ASSERT_EQ(sink.messages[static_cast<std::size_t>(i)], std::to_string(i));
}

TEST(RemoteTransportTest, KeyFilesMustBeTheOwnersOnly)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("qev_key_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "key").string();
    std::ofstream(path) << "abc\n";
    std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_EQ(ReadKeyFile(path), "abc");
    std::filesystem::permissions(path, std::filesystem::perms::group_read, std::filesystem::perm_options::add);
    EXPECT_THROW(ReadKeyFile(path), std::runtime_error);
    EXPECT_THROW(ReadKeyFile(folder.string()), std::runtime_error);
    std::filesystem::remove_all(folder);
}

}  // namespace transport_test
}  // namespace Qev::remote
