// Values of 1 KiB on the wire (a string of 1020 characters and its length
// word) from a NetSender to a NetReceiver on loopback, both made by the
// kernel library and driven through their Execute: each iteration the sender
// executes once and the receiver executes until the value is on its output
// (it was read on the socket notifier's thread). Beside it, the same 1024
// bytes sent over a plain loopback connection to a thread that echoes them
// back, read whole before the next send. Items per second are values.
// Names: net_link/1KiB/<blocks|socket_echo>.
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "kernel/remote/wire/testing/free_port.h"
#include "qev/IStringDatatypes.h"
#include "sdk/testing/catalog_kernel.h"

namespace net_link_bench {

using namespace Qev;
using namespace Qev::testing;

constexpr std::size_t kWireBytes = 1024;
constexpr std::size_t kTextLength = kWireBytes - 4;

void NetLinkBlocks(benchmark::State& state)
{
    const int port = remote::testing::FreeTcpPort();
    DrivenBlock sender("net_sender", "system");
    IDatatype* input = sender.Feed("input_data", "string");
    const std::string text(kTextLength, 'v');
    dynamic_cast<IString&>(*input).SetValue(text.c_str());
    sender.SetInt("TCP Port", port);
    if (!sender.Start()) {
        state.SkipWithError("the sender did not start");
        return;
    }
    DrivenBlock receiver("net_receiver", "system");
    receiver.SetString("Host", "127.0.0.1");
    receiver.SetInt("TCP Port", port);
    if (!receiver.Start()) {
        state.SkipWithError("the receiver did not start");
        return;
    }
    receiver.Renewed("output_data");
    // Until the sender has the receiver in its list.
    auto through = [&](int tries) {
        for (int i = 0; i < tries; ++i) {
            receiver.Execute();
            if (receiver.Renewed("output_data"))
                return true;
            if (i % 64 == 63)
                std::this_thread::yield();
        }
        return false;
    };
    bool joined = false;
    for (int i = 0; i < 1000 && !joined; ++i) {
        sender.Execute();
        joined = through(20000);
    }
    if (!joined) {
        state.SkipWithError("no value arrived");
        return;
    }
    for (auto _ : state) {
        sender.Execute();
        if (!through(1 << 30)) {
            state.SkipWithError("a value was lost");
            break;
        }
    }
    if (std::string(dynamic_cast<IString&>(*receiver.Output("output_data")).GetValue()) != text)
        state.SkipWithError("the value arrived changed");
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kWireBytes));
    receiver.Finish();
    sender.Finish();
}

bool ReadAll(int socket, std::uint8_t* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t got = ::recv(socket, data, size, 0);
        if (got <= 0)
            return false;
        data += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

void SocketEcho(benchmark::State& state)
{
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener, 1);
    socklen_t length = sizeof address;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    std::thread echo([listener] {
        const int peer = ::accept(listener, nullptr, nullptr);
        std::vector<std::uint8_t> bytes(kWireBytes);
        while (ReadAll(peer, bytes.data(), bytes.size()))
            if (::send(peer, bytes.data(), bytes.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(bytes.size()))
                break;
        ::close(peer);
    });
    const int client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address);
    std::vector<std::uint8_t> bytes(kWireBytes, 'v');
    std::vector<std::uint8_t> back(kWireBytes);
    for (auto _ : state) {
        if (::send(client, bytes.data(), bytes.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(bytes.size()) ||
            !ReadAll(client, back.data(), back.size())) {
            state.SkipWithError("the echo failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kWireBytes));
    ::close(client);
    echo.join();
    ::close(listener);
}

BENCHMARK(NetLinkBlocks)->Name("net_link/1KiB/blocks")->UseRealTime();
BENCHMARK(SocketEcho)->Name("net_link/1KiB/socket_echo")->UseRealTime();

}  // namespace net_link_bench

BENCHMARK_MAIN();
