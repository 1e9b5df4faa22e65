#include <sys/socket.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>
#include <utility>

#include <boost/asio.hpp>
#include <gtest/gtest.h>

#include "qev/remote/RemoteTransport.h"

namespace Qev::remote {
namespace {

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

}  // namespace
}  // namespace Qev::remote
