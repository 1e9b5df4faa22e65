#include "catalogs/system/network/http/connection.h"

#include <boost/asio/error.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>

namespace http::server {

connection::connection(boost::asio::io_context& io, connection_manager& manager, request_handler& handler, bool http)
    : m_socket(io), m_manager(manager), m_handler(handler), m_http(http)
{
}

void connection::start() { read(); }

void connection::stop()
{
    boost::system::error_code ignored;
    m_socket.close(ignored);
}

void connection::read()
{
    auto self = shared_from_this();
    m_socket.async_read_some(boost::asio::buffer(m_buffer),
                             [this, self](const boost::system::error_code& error, std::size_t bytes) {
                                 handle_read(error, bytes);
                             });
}

void connection::handle_read(const boost::system::error_code& error, std::size_t bytes)
{
    if (error) {
        if (error != boost::asio::error::operation_aborted)
            m_manager.stop(shared_from_this());
        return;
    }
    const char* begin = m_buffer.data();
    switch (m_http ? m_parser.parse(m_request, begin, begin + bytes)
                   : m_frameParser.parse(m_request, begin, begin + bytes)) {
    case parse_result::good:
        if (m_http) {
            m_handler.handle_request(m_request, m_reply);
            write(true);
        } else {
            m_handler.handle_frame_request(m_request.method, m_reply);
            // A frame goes out bare; a refusal as the whole HTTP reply text.
            write(m_reply.status != reply::ok);
        }
        break;
    case parse_result::bad:
        m_reply = reply::stock_reply(reply::bad_request);
        write(true);
        break;
    case parse_result::indeterminate:
        read();
        break;
    }
}

void connection::write(bool whole_reply)
{
    auto self = shared_from_this();
    boost::asio::async_write(m_socket, whole_reply ? m_reply.to_buffers() : m_reply.content_buffers(),
                             [this, self](const boost::system::error_code& error, std::size_t) {
                                 handle_write(error);
                             });
}

void connection::handle_write(const boost::system::error_code& error)
{
    if (error != boost::asio::error::operation_aborted) {
        // Close gracefully: the client reads the reply up to the end of the stream.
        boost::system::error_code ignored;
        m_socket.shutdown(boost::asio::ip::tcp::socket::shutdown_both, ignored);
        m_manager.stop(shared_from_this());
    }
}

void connection_manager::start(const connection_ptr& c)
{
    m_connections.insert(c);
    c->start();
}

void connection_manager::stop(const connection_ptr& c)
{
    m_connections.erase(c);
    c->stop();
}

void connection_manager::stop_all()
{
    for (const connection_ptr& c : m_connections)
        c->stop();
    m_connections.clear();
}

}  // namespace http::server
