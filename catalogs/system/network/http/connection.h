#pragma once
// One client of the video server: one request read (in chunks of up to 8192
// bytes), one reply written, then the connection is closed. The manager holds
// the open connections so that the server's stop can close them all.
#include <array>
#include <cstddef>
#include <memory>
#include <set>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include "catalogs/system/network/http/reply.h"
#include "catalogs/system/network/http/request_handler.h"
#include "catalogs/system/network/http/request_parser.h"

namespace http::server {

class connection_manager;

class connection : public std::enable_shared_from_this<connection> {
public:
    static constexpr std::size_t kBufferSize = 8192;

    connection(boost::asio::io_context& io, connection_manager& manager, request_handler& handler, bool http);
    connection(const connection&) = delete;
    connection& operator=(const connection&) = delete;

    boost::asio::ip::tcp::socket& socket() { return m_socket; }
    void start();
    void stop();

private:
    void read();
    // Both protocols: the chunk to the connection's parser, then a reply or
    // another read.
    void handle_read(const boost::system::error_code& error, std::size_t bytes);
    void write(bool whole_reply);
    void handle_write(const boost::system::error_code& error);

    boost::asio::ip::tcp::socket m_socket;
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
    void start(const connection_ptr& c);
    void stop(const connection_ptr& c);
    void stop_all();
    std::size_t size() const { return m_connections.size(); }

private:
    std::set<connection_ptr> m_connections;
};

}  // namespace http::server
