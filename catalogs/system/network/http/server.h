#pragma once
// The video server's TCP server: single-threaded (every handler runs on the
// thread that calls run), one request and one reply per connection, speaking
// HTTP/1.0 or the frame protocol as chosen at construction.
//
// Connections are capped in all and per peer address (server_limits); at a
// cap the connection that has waited longest without a whole request is
// closed to admit the new one, and only when every connection is being
// answered is the new one refused. A connection silent for the idle time, or
// not answered within the request time, is closed (connection.h). Refusals
// and displacements are reported through the log function, at most once a
// second, and those not reported yet are counted once more at the stop. An
// accept that fails (other than an aborted connection, which is simply
// accepted again) is reported the same way and accepting starts again after
// kAcceptRetryDelay.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>

#include "catalogs/system/network/http/connection.h"
#include "catalogs/system/network/http/request_handler.h"

namespace http::server {

struct server_limits {
    tqc::net::ConnectionAdmission::Limits connections{64, 32, true};
    connection_times times;
};

class server {
public:
    static constexpr std::chrono::milliseconds kAcceptRetryDelay{100};

    using log_function = std::function<void(const std::string&)>;

    // Resolves, binds (with address reuse) and listens; throws a
    // std::runtime_error naming the failed step ("resolve", "open",
    // "set_option", "bind", "listen") and the system's text.
    server(const std::string& address, std::uint16_t port, const std::string& doc_root, int input_count, bool http,
           log_function log = {}, server_limits limits = {});
    server(const server&) = delete;
    server& operator=(const server&) = delete;

    // Serves until stopped.
    void run();
    // Closes the listening socket and every open connection on the serving
    // thread; returns at once; callable from any thread.
    void stop();
    void set_frame(int index, const void* bytes, std::size_t length);

    // The port listened on (the one given, or the one the system chose for 0).
    std::uint16_t port() const { return m_port; }

private:
    void start_accept();
    void handle_accept(const boost::system::error_code& error);
    void handle_stop();

    boost::asio::io_context m_io;
    boost::asio::ip::tcp::acceptor m_acceptor;
    boost::asio::steady_timer m_retry;
    log_function m_log;
    const server_limits m_limits;
    connection_manager m_manager;
    request_handler m_handler;
    connection_ptr m_newConnection;
    const bool m_http;
    bool m_stopped = false;
    std::uint16_t m_port = 0;
};

}  // namespace http::server
