#pragma once
// A raw TCP connection to a remote-control server, for tests that play a
// misbehaving client: from a source address of the loopback net, optionally
// past the handshake, with what the server sends before it closes it.
#include <sys/socket.h>
#include <sys/time.h>

#include <cstdint>
#include <memory>
#include <string>

#include <boost/asio.hpp>

#include "qev/remote/RemoteProtocol.h"
#include "qev/remote/WireArchive.h"

namespace Qev::remote::testing {

struct RawConnection {
    std::unique_ptr<boost::asio::io_context> io = std::make_unique<boost::asio::io_context>();
    boost::asio::ip::tcp::socket socket{*io};
    // Whether the server answered the handshake HANDSHAKE_ACCEPTED.
    bool accepted = false;

    void Send(const std::string& bytes) { boost::asio::write(socket, boost::asio::buffer(bytes)); }
    // The bytes the server sends before it closes (up to 16, `seconds` at most).
    std::string AnswerBeforeTheEnd(int seconds = 5)
    {
        timeval limit{seconds, 0};
        ::setsockopt(socket.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        std::string answer;
        char bytes[16];
        for (;;) {
            const ssize_t got = ::recv(socket.native_handle(), bytes, sizeof bytes, 0);
            if (got <= 0 || answer.size() >= 16)
                return answer;
            answer.append(bytes, static_cast<std::size_t>(got));
        }
    }
};

// With `handshake`, the empty key is presented and the answer read.
inline RawConnection RawFrom(std::uint16_t port, const char* source, bool handshake)
{
    RawConnection raw;
    raw.socket.open(boost::asio::ip::tcp::v4());
    raw.socket.bind({boost::asio::ip::make_address(source), 0});
    raw.socket.connect({boost::asio::ip::make_address("127.0.0.1"), port});
    if (handshake) {
        std::string hello(HANDSHAKE_MAGIC, sizeof HANDSHAKE_MAGIC);
        hello += std::string(8, '\0');
        raw.Send(hello);
        char answer = 0;
        boost::system::error_code error;
        boost::asio::read(raw.socket, boost::asio::buffer(&answer, 1), error);
        raw.accepted = !error && answer == static_cast<char>(HANDSHAKE_ACCEPTED);
    }
    return raw;
}

// The first 10 bytes of a request of 100: a frame whose body never comes.
inline std::string HalfFrame() { return std::string("\x64\0\0\0", 4) + std::string(10, 'x'); }

// A whole request of the kernel services' GetPatchName with the argument: a
// call that the tests' handlers make last that many milliseconds.
inline std::string GetPatchNameFrame(std::uint64_t argument)
{
    RequestHeader header;
    header.requestID = 1;
    header.target = KERNEL_SERVICES_INTERFACE;
    header.function = KernelServices::GetPatchName::id;
    WireOArchive out;
    WriteRequestHeader(out, header);
    out << argument;
    const std::string body = out.Bytes();
    std::string frame(4, '\0');
    for (std::size_t i = 0; i < 4; ++i)
        frame[i] = static_cast<char>((body.size() >> (8 * i)) & 0xff);
    return frame + body;
}

}  // namespace Qev::remote::testing
