#pragma once
// A TCP port that nothing is bound to at the moment of the call, for tests
// that start a server in another process.
//
// The port is taken below the system's ephemeral range
// (/proc/sys/net/ipv4/ip_local_port_range), where the kernel never places
// the local end of an outgoing connection: a port from the ephemeral range
// can be given to another process's connection between this call and the
// server's bind. Ports are tried from a place of their own for each process
// and call, so tests running side by side rarely try the same one.
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <fstream>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

namespace Qev::remote::testing {

inline std::uint16_t FreeTcpPort()
{
    constexpr unsigned kLowest = 10000;
    unsigned ephemeral = 32768;
    std::ifstream("/proc/sys/net/ipv4/ip_local_port_range") >> ephemeral;
    boost::asio::io_context io;
    if (ephemeral > kLowest + 1000) {
        static std::atomic<unsigned> calls{0};
        const unsigned span = ephemeral - kLowest;
        const unsigned start = (static_cast<unsigned>(::getpid()) * 7919u + calls.fetch_add(1) * 104729u) % span;
        for (unsigned k = 0; k < 200; ++k) {
            const auto port = static_cast<std::uint16_t>(kLowest + (start + k * 37u) % span);
            boost::system::error_code error;
            boost::asio::ip::tcp::acceptor acceptor(io);
            acceptor.open(boost::asio::ip::tcp::v4(), error);
            if (!error)
                acceptor.bind({boost::asio::ip::address_v4::any(), port}, error);
            if (!error)
                return port;
        }
    }
    boost::asio::ip::tcp::acceptor acceptor(io, {boost::asio::ip::make_address("127.0.0.1"), 0});
    return acceptor.local_endpoint().port();
}

}  // namespace Qev::remote::testing
