#include "catalogs/system/network/http/connection.h"

#include <algorithm>

#include <boost/asio/error.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>

namespace http::server {

connection::connection(boost::asio::io_context& io, connection_manager& manager, request_handler& handler, bool http,
                       connection_times times)
    : m_socket(io), m_deadline(io), m_times(times), m_manager(manager), m_handler(handler), m_http(http)
{
}

void connection::start(tqc::net::ConnectionAdmission::Id admitted)
{
    m_admitted = admitted;
    m_accepted = std::chrono::steady_clock::now();
    arm_deadline(true);
    read();
}

void connection::stop()
{
    boost::system::error_code ignored;
    m_deadline.cancel();
    m_socket.close(ignored);
}

void connection::arm_deadline(bool reading)
{
    const auto whole = m_accepted + m_times.whole;
    const auto next = reading ? std::min(std::chrono::steady_clock::now() + m_times.idle, whole) : whole;
    m_deadline.expires_at(next);
    auto self = shared_from_this();
    m_deadline.async_wait([this, self](const boost::system::error_code& error) {
        if (!error)
            m_manager.stop(shared_from_this());
    });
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
    const parse_result parsed = m_http ? m_parser.parse(m_request, begin, begin + bytes)
                                       : m_frameParser.parse(m_request, begin, begin + bytes);
    if (parsed == parse_result::indeterminate) {
        m_manager.touch(*this);
        arm_deadline(true);
    } else {
        // Asked whole: it is answered within what is left of its time.
        m_manager.busy(*this);
        arm_deadline(false);
    }
    switch (parsed) {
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

void connection_manager::start(const connection_ptr& c, const std::string& peer)
{
    const tqc::net::ConnectionAdmission::Decision decision = m_admission.Admit(peer);
    if (!decision.admitted) {
        m_refused.Write(m_log, "Refused a connection from " + peer + ": " + decision.refusal);
        c->stop();
        return;
    }
    if (decision.displaced) {
        if (auto it = m_connections.find(*decision.displaced); it != m_connections.end()) {
            connection_ptr waiting = it->second;
            m_connections.erase(it);
            waiting->stop();
        }
        m_displaced.Write(m_log, std::string("Closed the connection that had waited longest without a request, for ") +
                                     "one from " + peer);
    }
    m_connections[decision.id] = c;
    c->start(decision.id);
}

void connection_manager::touch(const connection& c) { m_admission.Touch(c.admitted()); }

void connection_manager::busy(const connection& c) { m_admission.MarkBusy(c.admitted()); }

void connection_manager::stop(const connection_ptr& c)
{
    if (auto it = m_connections.find(c->admitted()); it != m_connections.end() && it->second == c) {
        m_connections.erase(it);
        m_admission.Release(c->admitted());
    }
    c->stop();
}

void connection_manager::stop_all()
{
    for (const auto& [id, c] : m_connections) {
        c->stop();
        m_admission.Release(id);
    }
    m_connections.clear();
    // What the last second's lines left untold is told as the server stops.
    m_refused.Flush(m_log, [](std::uint64_t count) {
        return "Refused " + std::to_string(count) + " more connections before stopping";
    });
    m_displaced.Flush(m_log, [](std::uint64_t count) {
        return "Closed " + std::to_string(count) +
               " more connections that had waited longest without a request before stopping";
    });
}

}  // namespace http::server
