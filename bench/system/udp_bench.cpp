// Strings of 31 characters (32 bytes with their NUL) from a UdpClient to a
// UdpServer on loopback, both made by the kernel library and driven through
// their Execute: each iteration the client executes once and the server
// executes until the string is on its output (it was read on the socket
// notifier's thread). Beside it, the same datagrams from a plain socket to a
// plain socket that waits for each and reads it (poll, then recv). Items per
// second are strings. Names: udp/32B/<blocks|sockets>.
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <thread>

#include "qev/IStringDatatypes.h"
#include "sdk/testing/catalog_kernel.h"

namespace {

using namespace Qev;
using namespace Qev::testing;

const std::string kText(31, 'u');

// A datagram socket bound to a loopback port of its own; its port.
int BoundSocket(int& port)
{
    const int socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    return socket;
}

void UdpBlocks(benchmark::State& state)
{
    // A port nobody holds once this socket is closed.
    int port = 0;
    ::close(BoundSocket(port));
    DrivenBlock server("server_udp", "system");
    server.SetInt("UDP Port", port);
    if (!server.Start()) {
        state.SkipWithError("the server did not start");
        return;
    }
    server.Renewed("output_data");
    DrivenBlock client("client_upd", "system");
    client.SetInt("UDP Port", port);
    client.FeedString("input_data", kText);
    if (!client.Start()) {
        state.SkipWithError("the client did not start");
        return;
    }
    auto through = [&] {
        for (long i = 0; i < (1L << 30); ++i) {
            server.Execute();
            if (server.Renewed("output_data"))
                return true;
            if (i % 64 == 63)
                std::this_thread::yield();
        }
        return false;
    };
    for (auto _ : state) {
        client.Execute();
        if (!through()) {
            state.SkipWithError("a string was lost");
            break;
        }
    }
    if (server.OutputString("output_data") != kText)
        state.SkipWithError("the string arrived changed");
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kText.size() + 1));
    client.Finish();
    server.Finish();
}

void UdpSockets(benchmark::State& state)
{
    int port = 0;
    const int receiver = BoundSocket(port);
    int unused = 0;
    const int sender = BoundSocket(unused);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    const std::string datagram(kText.c_str(), kText.size() + 1);
    char back[1025];
    for (auto _ : state) {
        if (::sendto(sender, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&address),
                     sizeof address) != static_cast<ssize_t>(datagram.size())) {
            state.SkipWithError("the send failed");
            break;
        }
        pollfd polled{receiver, POLLIN, 0};
        if (::poll(&polled, 1, 5000) <= 0 ||
            ::recv(receiver, back, sizeof back, 0) != static_cast<ssize_t>(datagram.size())) {
            state.SkipWithError("a datagram was lost");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(datagram.size()));
    ::close(sender);
    ::close(receiver);
}

BENCHMARK(UdpBlocks)->Name("udp/32B/blocks")->UseRealTime();
BENCHMARK(UdpSockets)->Name("udp/32B/sockets")->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
