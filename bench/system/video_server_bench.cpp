// Requests per second for /0.jpg, a 640 x 480 JPEG (quality 80), one
// connection per request over loopback: the video server's HTTP server
// (its frame set as the HTTPVideoServer block sets it) beside a plain
// Boost.Asio server in this program that reads the request up to its empty
// line and writes the same reply bytes. The same blocking client asks both;
// each serves on a thread of its own. Names:
// video_server/640x480_jpeg/<server|plain_asio>; items per second are
// requests.
#include <FreeImage.h>
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/streambuf.hpp>
#include <boost/asio/write.hpp>

#include "catalogs/system/network/http/server.h"
#include "catalogs/system/network/http/testing/raw_client.h"

namespace {

namespace asio = boost::asio;
using asio::ip::tcp;

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kQuality = 80;
const std::string kRequest = "GET /0.jpg HTTP/1.0\r\n\r\n";

// A smooth colour picture as JPEG.
const std::string& Jpeg()
{
    static const std::string bytes = [] {
        FreeImage_Initialise(FALSE);
        FIBITMAP* bitmap = FreeImage_Allocate(kWidth, kHeight, 24);
        for (int y = 0; y < kHeight; ++y) {
            BYTE* row = FreeImage_GetScanLine(bitmap, y);
            for (int x = 0; x < kWidth; ++x) {
                row[3 * x + 0] = static_cast<BYTE>(x * 255 / kWidth);
                row[3 * x + 1] = static_cast<BYTE>(y * 255 / kHeight);
                row[3 * x + 2] = static_cast<BYTE>((x + y) % 256);
            }
        }
        FIMEMORY* memory = FreeImage_OpenMemory();
        FreeImage_SaveToMemory(FIF_JPEG, bitmap, memory, kQuality);
        BYTE* data = nullptr;
        DWORD size = 0;
        FreeImage_AcquireMemory(memory, &data, &size);
        std::string jpeg(reinterpret_cast<const char*>(data), size);
        FreeImage_CloseMemory(memory);
        FreeImage_Unload(bitmap);
        return jpeg;
    }();
    return bytes;
}

std::string Reply()
{
    return "HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(Jpeg().size()) +
           "\r\nContent-Type: image/jpeg\r\n\r\n" + Jpeg();
}

// The plain server: one connection at a time, read to the empty line, the
// reply written, closed.
class PlainServer {
public:
    PlainServer() : m_acceptor(m_io, tcp::endpoint(asio::ip::address_v4::loopback(), 0)), m_reply(Reply())
    {
        Accept();
        m_thread = std::thread([this] { m_io.run(); });
    }
    ~PlainServer()
    {
        asio::post(m_io, [this] {
            boost::system::error_code ignored;
            m_acceptor.close(ignored);
        });
        m_thread.join();
    }
    std::uint16_t port() const { return m_acceptor.local_endpoint().port(); }

private:
    struct Connection {
        explicit Connection(asio::io_context& io) : socket(io) {}
        tcp::socket socket;
        asio::streambuf request;
    };
    void Accept()
    {
        auto connection = std::make_shared<Connection>(m_io);
        m_acceptor.async_accept(connection->socket, [this, connection](const boost::system::error_code& error) {
            if (error)
                return;
            asio::async_read_until(connection->socket, connection->request, "\r\n\r\n",
                                   [this, connection](const boost::system::error_code& e, std::size_t) {
                                       if (e)
                                           return;
                                       asio::async_write(connection->socket, asio::buffer(m_reply),
                                                         [connection](const boost::system::error_code&, std::size_t) {
                                                             boost::system::error_code ignored;
                                                             connection->socket.shutdown(
                                                                 tcp::socket::shutdown_both, ignored);
                                                             connection->socket.close(ignored);
                                                         });
                                   });
            Accept();
        });
    }

    asio::io_context m_io;
    tcp::acceptor m_acceptor;
    const std::string m_reply;
    std::thread m_thread;
};

void Ask(benchmark::State& state, std::uint16_t port)
{
    const std::size_t expected = Reply().size();
    for (auto _ : state) {
        const std::string reply = http::server::testing::RawClient::Exchange(port, kRequest);
        if (reply.size() != expected) {
            state.SkipWithError("a reply of another length");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["reply_bytes"] = static_cast<double>(expected);
}

void VideoServer(benchmark::State& state)
{
    http::server::server server("127.0.0.1", 0, "", 1, true);
    server.set_frame(0, Jpeg().data(), Jpeg().size());
    std::thread serving([&] { server.run(); });
    Ask(state, server.port());
    server.stop();
    serving.join();
}

void PlainAsio(benchmark::State& state)
{
    PlainServer server;
    Ask(state, server.port());
}

BENCHMARK(VideoServer)->Name("video_server/640x480_jpeg/server")->UseRealTime()->MinTime(1.0);
BENCHMARK(PlainAsio)->Name("video_server/640x480_jpeg/plain_asio")->UseRealTime()->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();
