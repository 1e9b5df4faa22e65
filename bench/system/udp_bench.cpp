// Strings of 31 characters (32 bytes with their NUL) from a UdpClient to a
// UdpServer on loopback, both made by the kernel library and driven through
// their Execute: each iteration the client executes for a burst of 64
// strings, one datagram each, and the server executes until the burst's last
// string is on its output (the datagrams were read on the socket notifier's
// thread while the client sent). Beside it, the same 64 datagrams a burst
// from a plain socket, read by a plain socket in the same thread (poll, then
// recv each). Items per second are strings. Names:
// udp/32B_burst64/<blocks|sockets>.
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "qev/IStringDatatypes.h"
#include "sdk/testing/catalog_kernel.h"

namespace udp_bench {

using namespace Qev;
using namespace Qev::testing;

constexpr int kBurst = 64;
constexpr std::size_t kLength = 31;

// The burst's strings, each of its own.
std::vector<std::string> Burst()
{
    std::vector<std::string> texts;
    for (int k = 0; k < kBurst; ++k) {
        std::string text = "string " + std::to_string(k) + " ";
        text.resize(kLength, 'u');
        texts.push_back(text);
    }
    return texts;
}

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
    const std::vector<std::string> texts = Burst();
    // A port nobody holds once this socket is closed.
    int port = 0;
    ::close(BoundSocket(port));
    DrivenBlock server("server_udp", "system");
    server.SetInt("UDP Port", port);
    if (!server.Start()) {
        state.SkipWithError("the server did not start");
        return;
    }
    DrivenBlock client("client_upd", "system");
    client.SetInt("UDP Port", port);
    client.FeedString("input_data", texts[0]);
    if (!client.Start()) {
        state.SkipWithError("the client did not start");
        return;
    }
    auto& input = dynamic_cast<IString&>(*Pins(client.Block()).GetInputs()->GetItem("input_data")->GetDatatype());
    auto& output = dynamic_cast<IString&>(*server.Output("output_data"));
    auto through = [&] {
        for (long i = 0; i < (1L << 30); ++i) {
            server.Execute();
            if (texts.back() == output.GetValue())
                return true;
            if (i % 64 == 63)
                std::this_thread::yield();
        }
        return false;
    };
    for (auto _ : state) {
        for (const std::string& text : texts) {
            input.SetValue(text.c_str());
            client.Execute();
        }
        if (!through()) {
            state.SkipWithError("a string was lost");
            break;
        }
        output.SetValue("");
    }
    state.SetItemsProcessed(state.iterations() * kBurst);
    state.SetBytesProcessed(state.iterations() * kBurst * static_cast<std::int64_t>(kLength + 1));
    client.Finish();
    server.Finish();
}

void UdpSockets(benchmark::State& state)
{
    const std::vector<std::string> texts = Burst();
    int port = 0;
    const int receiver = BoundSocket(port);
    int unused = 0;
    const int sender = BoundSocket(unused);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    char back[1025];
    for (auto _ : state) {
        for (const std::string& text : texts)
            if (::sendto(sender, text.c_str(), text.size() + 1, 0, reinterpret_cast<sockaddr*>(&address),
                         sizeof address) != static_cast<ssize_t>(text.size() + 1)) {
                state.SkipWithError("the send failed");
                break;
            }
        for (int k = 0; k < kBurst; ++k) {
            pollfd polled{receiver, POLLIN, 0};
            if (::poll(&polled, 1, 5000) <= 0 || ::recv(receiver, back, sizeof back, 0) != kLength + 1) {
                state.SkipWithError("a datagram was lost");
                break;
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * kBurst);
    state.SetBytesProcessed(state.iterations() * kBurst * static_cast<std::int64_t>(kLength + 1));
    ::close(sender);
    ::close(receiver);
}

BENCHMARK(UdpBlocks)->Name("udp/32B_burst64/blocks")->UseRealTime();
BENCHMARK(UdpSockets)->Name("udp/32B_burst64/sockets")->UseRealTime();

}  // namespace udp_bench

BENCHMARK_MAIN();
