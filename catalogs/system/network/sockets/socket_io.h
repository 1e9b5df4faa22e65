#pragma once
// Whole messages over stream sockets: sending every byte of a block, and
// reading exactly a number of bytes, with an optional time limit and an
// optional descriptor whose readiness abandons the wait (a block stopping).
#include <netinet/in.h>

#include <cstddef>
#include <string>

namespace Qev::system::sockets {

enum class IoStatus {
    Done,
    Closed,    // the peer ended the stream
    Failed,    // a socket error (errno in IoResult::error); a full socket counts as one
    TimedOut,  // the time limit passed
    Aborted,   // the abort descriptor became readable
};

struct IoResult {
    IoStatus status = IoStatus::Done;
    int error = 0;
    std::size_t done = 0;  // the bytes sent or received before a failure
    explicit operator bool() const { return status == IoStatus::Done; }
};

// Sends all the bytes; a socket that would block fails with EAGAIN (a peer
// that cannot take a whole message is not waited for).
IoResult SendAll(int socket, const void* data, std::size_t size);
// Reads exactly `size` bytes, waiting while none are there. A negative
// timeout waits without limit; abortDescriptor -1 has none.
IoResult ReceiveExact(int socket, void* data, std::size_t size, int timeoutMilliseconds = -1,
                      int abortDescriptor = -1);

// "<errno> (<strerror>)" for the result of a failed call; "connection closed
// by the peer" and "time-out" for the other failures.
std::string DescribeFailure(const IoResult& result);

// "<errno> (<strerror>)" for the errno of a failed call.
std::string DescribeError(int error);

// The first IPv4 address of the host (a name or a dotted address), with the
// port; false when the name does not resolve, with the resolver's reason in
// `why` when one is given.
bool ResolveIPv4(const char* host, int port, sockaddr_in& address, std::string* why = nullptr);

// How a block names its peer: "\"host\", port 5000".
std::string PeerName(const std::string& host, int port);

// Sets or clears O_NONBLOCK; false on failure.
bool SetNonBlocking(int socket, bool nonBlocking);

}  // namespace Qev::system::sockets
