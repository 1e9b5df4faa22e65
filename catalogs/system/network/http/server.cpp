#include "catalogs/system/network/http/server.h"

#include <stdexcept>

#include <boost/asio/error.hpp>
#include <boost/asio/post.hpp>

namespace http::server {

namespace {

[[noreturn]] void fail(const char* step, const boost::system::error_code& error)
{
    throw std::runtime_error(std::string(step) + ": " + error.message());
}

}  // namespace

server::server(const std::string& address, std::uint16_t port, const std::string& doc_root, int input_count,
               bool http, log_function log, server_limits limits)
    : m_acceptor(m_io), m_retry(m_io), m_log(std::move(log)), m_limits(limits),
      m_manager(limits.connections, m_log), m_handler(doc_root, input_count), m_http(http)
{
    using boost::asio::ip::tcp;
    boost::system::error_code error;
    tcp::resolver resolver(m_io);
    const tcp::resolver::results_type endpoints = resolver.resolve(address, std::to_string(port), error);
    if (error)
        fail("resolve", error);
    if (endpoints.empty())
        fail("resolve", boost::asio::error::host_not_found);
    const tcp::endpoint endpoint = *endpoints.begin();
    if (m_acceptor.open(endpoint.protocol(), error))
        fail("open", error);
    if (m_acceptor.set_option(tcp::acceptor::reuse_address(true), error))
        fail("set_option", error);
    if (m_acceptor.bind(endpoint, error))
        fail("bind", error);
    if (m_acceptor.listen(tcp::socket::max_listen_connections, error))
        fail("listen", error);
    m_port = m_acceptor.local_endpoint(error).port();
    start_accept();
}

void server::run() { m_io.run(); }

void server::stop()
{
    boost::asio::post(m_io, [this] { handle_stop(); });
}

void server::set_frame(int index, const void* bytes, std::size_t length) { m_handler.set_frame(index, bytes, length); }

void server::start_accept()
{
    m_newConnection = std::make_shared<connection>(m_io, m_manager, m_handler, m_http, m_limits.times);
    m_acceptor.async_accept(m_newConnection->socket(),
                            [this](const boost::system::error_code& error) { handle_accept(error); });
}

void server::handle_accept(const boost::system::error_code& error)
{
    if (m_stopped || !m_acceptor.is_open())
        return;
    if (!error) {
        boost::system::error_code peerError;
        const auto peer = m_newConnection->socket().remote_endpoint(peerError);
        if (peerError)
            m_newConnection->stop();  // gone already
        else
            m_manager.start(m_newConnection, peer.address().to_string());
        start_accept();
        return;
    }
    if (error == boost::asio::error::connection_aborted) {
        m_acceptor.async_accept(m_newConnection->socket(),
                                [this](const boost::system::error_code& e) { handle_accept(e); });
        return;
    }
    if (m_log)
        m_log("accept: " + error.message());
    m_retry.expires_after(kAcceptRetryDelay);
    m_retry.async_wait([this](const boost::system::error_code& e) {
        if (!e && !m_stopped)
            start_accept();
    });
}

void server::handle_stop()
{
    m_stopped = true;
    m_retry.cancel();
    boost::system::error_code error;
    m_acceptor.close(error);
    m_manager.stop_all();
    if (error)
        fail("close", error);
}

}  // namespace http::server
