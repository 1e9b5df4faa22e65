#pragma once
// A TCP port of the loopback interface that nothing listens on at the moment
// of the call, for tests that start a server in another process.
#include <cstdint>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

namespace Qev::remote::testing {

inline std::uint16_t FreeTcpPort()
{
    boost::asio::io_context io;
    boost::asio::ip::tcp::acceptor acceptor(io, {boost::asio::ip::make_address("127.0.0.1"), 0});
    return acceptor.local_endpoint().port();
}

}  // namespace Qev::remote::testing
