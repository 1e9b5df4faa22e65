// One connection of the video server with its manager and request handler,
// without the server around them: an acceptor of the test's own on a loopback
// port hands each client to a new connection, and a raw client on the other
// end sends requests in pieces, leaves and comes back a thousand times.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>

#include "catalogs/system/network/http/connection.h"
#include "catalogs/system/network/http/testing/raw_client.h"
#include "common/files/test_folder.h"

namespace http::server {
namespace connection_test {

using namespace std::chrono_literals;
using boost::asio::ip::tcp;
using testing::RawClient;

const std::string kIndex = "<p>index</p>";
const std::string kIndexReply =
    "HTTP/1.0 200 OK\r\nContent-Length: 12\r\nContent-Type: text/html\r\n\r\n" + kIndex;
const std::string kBadRequest =
    "HTTP/1.0 400 Bad Request\r\nContent-Length: 89\r\nContent-Type: text/html\r\n\r\n"
    "<html><head><title>Bad Request</title></head><body><h1>400 Bad Request</h1></body></html>";

// The connections of every client accepted, on an I/O thread of their own.
class Connections {
public:
    explicit Connections(const std::string& root)
        : m_handler(root, 2), m_acceptor(m_io, tcp::endpoint(boost::asio::ip::address_v4::loopback(), 0))
    {
        Accept();
        m_thread = std::thread([this] { m_io.run(); });
    }
    ~Connections()
    {
        OnIo([this] {
            m_acceptor.close();
            m_manager.stop_all();
        });
        m_work.reset();
        m_thread.join();
    }
    std::uint16_t port() const { return m_acceptor.local_endpoint().port(); }

    // Runs on the I/O thread and waits for it (at most 5 s).
    template <class F>
    auto OnIo(F f) -> decltype(f())
    {
        std::packaged_task<decltype(f())()> task(std::move(f));
        auto done = task.get_future();
        boost::asio::post(m_io, [&task] { task(); });
        EXPECT_EQ(done.wait_for(5s), std::future_status::ready);
        return done.get();
    }
    std::size_t Open() { return OnIo([this] { return m_manager.size(); }); }
    // Whether the open count reaches `count` within 5 s.
    bool OpenBecomes(std::size_t count)
    {
        for (auto end = std::chrono::steady_clock::now() + 5s; std::chrono::steady_clock::now() < end;
             std::this_thread::sleep_for(5ms)) {
            if (Open() == count)
                return true;
        }
        return false;
    }
    std::vector<std::weak_ptr<connection>> made;
    connection_manager& Manager() { return m_manager; }

private:
    void Accept()
    {
        auto next = std::make_shared<connection>(m_io, m_manager, m_handler, true, connection_times{});
        made.push_back(next);
        m_acceptor.async_accept(next->socket(), [this, next](const boost::system::error_code& error) {
            if (error)
                return;
            m_manager.start(next, "127.0.0.1");
            Accept();
        });
    }

    boost::asio::io_context m_io;
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> m_work{m_io.get_executor()};
    connection_manager m_manager{{64, 32, true}, {}};
    request_handler m_handler;
    tcp::acceptor m_acceptor;
    std::thread m_thread;
};

class ConnectionTest : public ::testing::Test {
protected:
    void SetUp() override { std::ofstream(folder.Path() + "/index.html", std::ios::binary) << kIndex; }
    tqc::testing::TestFolder folder;
};

TEST_F(ConnectionTest, ARequestSplitOverTwoReadsIsParsedAcrossBothAndAnsweredOnce)
{
    Connections connections(folder.Path());
    RawClient client;
    ASSERT_TRUE(client.Connect(connections.port()));
    ASSERT_TRUE(client.Send("GET /index.html HT"));
    ASSERT_TRUE(connections.OpenBecomes(1));
    std::this_thread::sleep_for(50ms);
    ASSERT_TRUE(client.Send("TP/1.0\r\nHost: a\r\n\r\n"));
    bool closed = false;
    EXPECT_EQ(client.ReadToEnd(&closed), kIndexReply);
    EXPECT_TRUE(closed);
    EXPECT_TRUE(connections.OpenBecomes(0));
}

TEST_F(ConnectionTest, AMalformedRequestGetsTheStockReply400ByteForByte)
{
    Connections connections(folder.Path());
    for (const char* request : {"G(T / HTTP/1.0\r\n\r\n", "GET / FTP/1.0\r\n\r\n", "GET / HTTP/1.0\r\nNo colon\r\n\r\n"}) {
        SCOPED_TRACE(request);
        RawClient client;
        ASSERT_TRUE(client.Connect(connections.port()));
        ASSERT_TRUE(client.Send(request));
        EXPECT_EQ(client.ReadToEnd(), kBadRequest);
    }
    EXPECT_TRUE(connections.OpenBecomes(0));
}

TEST_F(ConnectionTest, AReadAbortedByStoppingTheConnectionLeavesItAloneAndAClosedPeerStopsIt)
{
    Connections connections(folder.Path());
    RawClient aborted;
    ASSERT_TRUE(aborted.Connect(connections.port()));
    ASSERT_TRUE(aborted.Send("GET / HTTP/1.0\r\n"));
    ASSERT_TRUE(connections.OpenBecomes(1));
    // The socket closed under the pending read: the read ends aborted and
    // the manager is not asked to stop the connection a second time.
    connections.OnIo([&] {
        for (const auto& made : connections.made) {
            if (auto c = made.lock())
                c->stop();
        }
    });
    bool closed = false;
    EXPECT_EQ(aborted.ReadToEnd(&closed), "");
    EXPECT_TRUE(closed);
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(connections.Open(), 1u);

    // Any other read error (here the end of the stream) stops it.
    {
        RawClient leaving;
        ASSERT_TRUE(leaving.Connect(connections.port()));
        ASSERT_TRUE(leaving.Send("GET / HT"));
        ASSERT_TRUE(connections.OpenBecomes(2));
    }
    EXPECT_TRUE(connections.OpenBecomes(1));
}

TEST_F(ConnectionTest, AThousandConnectionsOpenedAndClosedLeaveNoConnectionBehind)
{
    constexpr int kClients = 1000;
    Connections connections(folder.Path());
    for (int i = 0; i < kClients; ++i) {
        RawClient client;
        ASSERT_TRUE(client.Connect(connections.port())) << i;
        if (i % 2 == 0) {
            ASSERT_TRUE(client.Send("GET /ind"));
        }
    }
    // Once every client is accepted and gone, every connection made but the
    // one waiting for the next client is destroyed: no pending operation or
    // manager keeps it.
    std::size_t made = 0, alive = 0, open = 0;
    for (auto end = std::chrono::steady_clock::now() + 10s; std::chrono::steady_clock::now() < end;
         std::this_thread::sleep_for(10ms)) {
        std::tie(made, alive, open) = connections.OnIo([&] {
            std::size_t n = 0;
            for (const auto& c : connections.made)
                n += c.expired() ? 0 : 1;
            return std::tuple(connections.made.size(), n, connections.Manager().size());
        });
        if (made == std::size_t(kClients + 1) && alive == 1 && open == 0)
            break;
    }
    EXPECT_EQ(made, std::size_t(kClients + 1));
    EXPECT_EQ(alive, 1u);
    EXPECT_EQ(open, 0u);
}

}  // namespace connection_test
}  // namespace http::server
