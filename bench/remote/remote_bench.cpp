// The cost of one remote call: reading the demo patch's "scale" output through
// the client from QevConsole in server mode, beside a plain request and reply
// of the same sizes over a loopback socket to a thread that answers at once.
// Each reports calls per second and the 99th percentile of the call's time;
// the client's run also reports its ratios to the baseline of the same run.
#include <benchmark/benchmark.h>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "common/files/test_folder.h"
#include "common/files/test_process.h"
#include "kernel/remote/wire/testing/free_port.h"
#include "kernel/remote/wire/testing/loopback_listener.h"
#include "qev/remote/RemoteTransport.h"

namespace {

using namespace Qev::remote;
using Qev::output_value;
using Clock = std::chrono::steady_clock;

// The sizes of one output read on the wire.
std::size_t g_requestBytes = 0;
std::size_t g_replyBytes = 0;
double g_baselineCallsPerSecond = 0;
double g_baselineP99 = 0;

double P99Microseconds(std::vector<double>& samples)
{
    if (samples.empty())
        return 0;
    const std::size_t index = std::min(samples.size() - 1, samples.size() * 99 / 100);
    std::nth_element(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(index), samples.end());
    return samples[index];
}

class Console {
public:
    Console() : port(Qev::remote::testing::FreeTcpPort())
    {
        m_process.emplace(std::vector<std::string>{QEV_CONSOLE, "--rcf-server", "--nowindow", "--server-port",
                                                   std::to_string(port), "--server-path", QEV_EXAMPLES,
                                                   std::string(QEV_EXAMPLES) + "/demo.qevx"},
                          m_folder / "out", m_folder / "err");
        const auto limit = Clock::now() + std::chrono::seconds(60);
        while (!connection) {
            try {
                connection = std::make_unique<ClientConnection>("127.0.0.1", port, "", 10000);
            } catch (const ConnectionError&) {
                if (Clock::now() > limit)
                    throw;
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        }
    }
    ~Console()
    {
        connection.reset();
        m_process->Signal(SIGTERM);
        m_process->Wait();
    }
    const std::uint16_t port;
    std::unique_ptr<ClientConnection> connection;

private:
    tqc::testing::TestFolder m_folder;
    std::optional<tqc::testing::TestProcess> m_process;
};

// One output read's sizes on the wire, frame lengths included: the request
// as the client writes it, the reply as the server answers a number.
void MeasureSizes(std::uint64_t token)
{
    WireOArchive request;
    RequestHeader header;
    header.target = PATCH_CONTROL_CHANNEL_INTERFACE;
    header.token = token;
    header.function = PatchControl::GetBlockOutputValue::id;
    header.requestID = 1;
    WriteRequestHeader(request, header);
    const PatchControl::GetBlockOutputValue::arguments arguments{std::string("scale"), std::string("output")};
    WriteArguments(request, arguments);
    g_requestBytes = 4 + request.Bytes().size();
    WireOArchive reply;
    const std::uint8_t kind = REPLY;
    const std::uint8_t status = REPLY_OK;
    reply << kind << std::uint64_t{1} << status << output_value(10.0);
    g_replyBytes = 4 + reply.Bytes().size();
}

void ReadAll(int fd, char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::read(fd, data, size);
        if (n <= 0)
            throw std::runtime_error("the loopback peer went");
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}
void WriteAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n <= 0)
            throw std::runtime_error("the loopback peer went");
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

void BM_PlainLoopbackRequestReply(benchmark::State& state)
{
    MeasureSizes(1);
    const Qev::remote::testing::LoopbackListener listener(1);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(listener.Port());
    const std::size_t requestBytes = g_requestBytes;
    const std::size_t replyBytes = g_replyBytes;
    std::thread answerer([&] {
        const int peer = ::accept(listener.Socket(), nullptr, nullptr);
        const int on = 1;
        ::setsockopt(peer, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        std::vector<char> request(requestBytes);
        const std::vector<char> reply(replyBytes, 'r');
        try {
            for (;;) {
                ReadAll(peer, request.data(), request.size());
                WriteAll(peer, reply.data(), reply.size());
            }
        } catch (const std::exception&) {
        }
        ::close(peer);
    });
    const int client = ::socket(AF_INET, SOCK_STREAM, 0);
    ::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address);
    const int on = 1;
    ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    const std::vector<char> request(requestBytes, 'q');
    std::vector<char> reply(replyBytes);
    std::vector<double> samples;
    const auto begin = Clock::now();
    for (auto _ : state) {
        const auto start = Clock::now();
        WriteAll(client, request.data(), request.size());
        ReadAll(client, reply.data(), reply.size());
        samples.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
    ::close(client);
    answerer.join();
    g_baselineCallsPerSecond = static_cast<double>(samples.size()) / seconds;
    g_baselineP99 = P99Microseconds(samples);
    state.counters["calls_per_s"] = g_baselineCallsPerSecond;
    state.counters["p99_us"] = g_baselineP99;
    state.counters["request_bytes"] = static_cast<double>(requestBytes);
    state.counters["reply_bytes"] = static_cast<double>(replyBytes);
}

void BM_ClientReadsABlockOutput(benchmark::State& state)
{
    Console console;
    KernelServicesClient services(*console.connection);
    PatchControlChannelClient channel(*console.connection, services.ConnectPatch("demo.qevx", 0));
    channel.StartPatch();
    const auto limit = Clock::now() + std::chrono::seconds(20);
    while (Clock::now() < limit) {
        const output_value value = channel.GetBlockOutputValue("scale", "output");
        if (boost::get<double>(&value) != nullptr)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    MeasureSizes(channel.GetToken().id);
    std::vector<double> samples;
    const auto begin = Clock::now();
    for (auto _ : state) {
        const auto start = Clock::now();
        benchmark::DoNotOptimize(channel.GetBlockOutputValue("scale", "output"));
        samples.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
    channel.StopPatch();
    const double callsPerSecond = static_cast<double>(samples.size()) / seconds;
    const double p99 = P99Microseconds(samples);
    state.counters["calls_per_s"] = callsPerSecond;
    state.counters["p99_us"] = p99;
    state.counters["request_bytes"] = static_cast<double>(g_requestBytes);
    state.counters["reply_bytes"] = static_cast<double>(g_replyBytes);
    if (g_baselineCallsPerSecond > 0) {
        state.counters["calls_ratio_to_plain"] = callsPerSecond / g_baselineCallsPerSecond;
        state.counters["p99_ratio_to_plain"] = p99 / g_baselineP99;
    }
}

// The baseline first: the client's run reports its ratios to it.
BENCHMARK(BM_PlainLoopbackRequestReply)->MinTime(3.0)->UseRealTime();
BENCHMARK(BM_ClientReadsABlockOutput)->MinTime(3.0)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
