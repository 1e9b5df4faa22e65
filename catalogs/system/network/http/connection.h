#pragma once
// One client of the video server: one request read (in chunks of up to 8192
// bytes), one reply written, then the connection is closed. A connection that
// sends nothing for the idle time, or has not been answered whole within the
// request time, is closed. The manager admits the connections (caps in all
// and per peer address, the connection that waited longest without asking
// anything making room for a new one at a cap) and holds them, so that the
// server's stop can close them all.
#include <array>
#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>

#include "common/net/connection_admission.h"
#include "common/net/throttled_log.h"

#include "catalogs/system/network/http/reply.h"
#include "catalogs/system/network/http/request_handler.h"
#include "catalogs/system/network/http/request_parser.h"

namespace http::server {

class connection_manager;

// How long a connection may stay silent, and how long it may take from its
// accept until its reply has been written.
struct connection_times {
    std::chrono::milliseconds idle{10000};
    std::chrono::milliseconds whole{30000};
};

class connection : public std::enable_shared_from_this<connection> {
public:
    static constexpr std::size_t kBufferSize = 8192;

    connection(boost::asio::io_context& io, connection_manager& manager, request_handler& handler, bool http,
               connection_times times);
    connection(const connection&) = delete;
    connection& operator=(const connection&) = delete;

    boost::asio::ip::tcp::socket& socket() { return m_socket; }
    void start(tqc::net::ConnectionAdmission::Id admitted);
    void stop();
    tqc::net::ConnectionAdmission::Id admitted() const { return m_admitted; }

private:
    void read();
    // Both protocols: the chunk to the connection's parser, then a reply or
    // another read.
    void handle_read(const boost::system::error_code& error, std::size_t bytes);
    void write(bool whole_reply);
    void handle_write(const boost::system::error_code& error);
    // The next deadline: the idle time from now while the request is read,
    // never later than the whole request's time.
    void arm_deadline(bool reading);

    boost::asio::ip::tcp::socket m_socket;
    boost::asio::steady_timer m_deadline;
    const connection_times m_times;
    std::chrono::steady_clock::time_point m_accepted;
    tqc::net::ConnectionAdmission::Id m_admitted = 0;
    connection_manager& m_manager;
    request_handler& m_handler;
    const bool m_http;
    std::array<char, kBufferSize> m_buffer;
    request m_request;
    request_parser m_parser;
    frame_request_parser m_frameParser;
    reply m_reply;
};

using connection_ptr = std::shared_ptr<connection>;

class connection_manager {
public:
    using log_function = std::function<void(const std::string&)>;

    connection_manager(tqc::net::ConnectionAdmission::Limits limits, log_function log)
        : m_admission(limits), m_log(std::move(log))
    {
    }

    // Admits the accepted connection from the peer and starts it, closing a
    // waiting one to make room, or closes it with a logged refusal.
    void start(const connection_ptr& c, const std::string& peer);
    // The connection is heard from / has asked for something whole.
    void touch(const connection& c);
    void busy(const connection& c);
    void stop(const connection_ptr& c);
    void stop_all();
    std::size_t size() const { return m_connections.size(); }

private:
    tqc::net::ConnectionAdmission m_admission;
    std::map<tqc::net::ConnectionAdmission::Id, connection_ptr> m_connections;
    log_function m_log;
    tqc::net::ThrottledLog m_refused;
    tqc::net::ThrottledLog m_displaced;
};

}  // namespace http::server
