// Map messages of four doubles (with the id, timestamp and duration items the
// sender writes first) through the broker of QEV_BROKER_URI: from an
// ActiveMQSender block to an ActiveMQReceiver block, both driven through the
// kernel library, and, as the baseline, the same STOMP frames written on one
// plain socket and read on another by the benchmark itself. Messages per
// second are those of a batch of kBatch, from the first send until the last
// one arrived.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>

#include "catalogs/system/network/broker/broker_message.h"
#include "qev/IScalarDatatypes.h"
#include "qev/IStringDatatypes.h"
#include "sdk/testing/catalog_kernel.h"

namespace broker_bench {

using namespace Qev;
using Qev::system::broker::EncodeMapBody;
using Qev::system::broker::MapBody;

constexpr int kBatch = 2000;

std::string BrokerUri()
{
    const char* uri = std::getenv("QEV_BROKER_URI");
    return uri != nullptr ? uri : "";
}
int BrokerPort() { return std::stoi(BrokerUri().substr(BrokerUri().rfind(':') + 1)); }
std::string Topic(const char* name) { return std::string(name) + " " + std::to_string(::getpid()); }

void BlockRoundTrip(benchmark::State& state)
{
    if (BrokerUri().empty()) {
        state.SkipWithError("no broker: QEV_BROKER_URI is not set (eval \"$(scripts/broker.sh start)\")");
        return;
    }
    const std::string topic = Topic("bench blocks");
    testing::DrivenBlock sender("ActiveMQSender", "system");
    testing::DrivenBlock receiver("ActiveMQReceiver", "system");
    for (auto* block : {&sender, &receiver}) {
        const std::string p = block == &sender ? "ActiveMQSender" : "ActiveMQReceiver";
        block->SetString((p + "IP").c_str(), "127.0.0.1");
        block->SetInt((p + "Port").c_str(), BrokerPort());
        block->SetString((p + "Topic").c_str(), topic);
        block->SetInt(block == &sender ? "ActiveMQSenderNumInput" : "ActiveMQReciverNumOutput", 4);
        for (int i = 1; i <= 4; ++i)
            block->SetString((p + "FeatureId" + std::to_string(i)).c_str(), "x" + std::to_string(i));
    }
    receiver.SetBool("ActiveMQReceiverSetID", true);
    IDouble* inputs[4];
    for (int i = 0; i < 4; ++i)
        inputs[i] = dynamic_cast<IDouble*>(sender.Feed(("ActiveMQSenderInput" + std::to_string(i + 1)).c_str(), "double"));
    if (!receiver.Start() || !sender.Start()) {
        state.SkipWithError("the blocks did not start");
        return;
    }
    std::int64_t sent = 0;
    for (auto _ : state) {
        for (int m = 0; m < kBatch; ++m) {
            ++sent;
            for (int i = 0; i < 4; ++i) inputs[i]->SetValue(static_cast<double>(sent) + i * 0.25);
            sender.Execute();
        }
        const std::string last = "Qevra_message_" + std::to_string(sent);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (true) {
            receiver.Execute();
            if (dynamic_cast<IString*>(receiver.Output("ActiveMQReciverOutputID"))->GetValue() == last) break;
            if (std::chrono::steady_clock::now() > deadline) {
                state.SkipWithError("the receiver did not get the last message");
                break;
            }
            std::this_thread::yield();
        }
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
    sender.Finish();
    receiver.Finish();
}
BENCHMARK(BlockRoundTrip)->Name("broker_map4/blocks")->Unit(benchmark::kMillisecond)->UseRealTime();

// One STOMP connection on a plain socket.
class PlainStomp {
public:
    PlainStomp()
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(BrokerPort()));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            throw std::runtime_error("no connection");
        int on = 1;
        ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        Write(std::string("CONNECT\naccept-version:1.2\nhost:127.0.0.1\nheart-beat:0,0\n\n") + '\0');
        ReadFrames(1);
    }
    ~PlainStomp() { ::close(fd_); }
    void Write(const std::string& bytes)
    {
        for (std::size_t done = 0; done < bytes.size();) {
            const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
            if (n <= 0) throw std::runtime_error("write failed");
            done += static_cast<std::size_t>(n);
        }
    }
    // Reads until `count` frames (NUL-ended) have come.
    void ReadFrames(int count)
    {
        char buffer[65536];
        while (count > 0) {
            const ssize_t n = ::read(fd_, buffer, sizeof buffer);
            if (n <= 0) throw std::runtime_error("read failed");
            for (ssize_t i = 0; i < n; ++i) count -= buffer[i] == '\0' ? 1 : 0;
        }
    }

private:
    int fd_ = -1;
};

void PlainRoundTrip(benchmark::State& state)
{
    if (BrokerUri().empty()) {
        state.SkipWithError("no broker: QEV_BROKER_URI is not set (eval \"$(scripts/broker.sh start)\")");
        return;
    }
    const std::string destination = "/topic/" + Topic("bench plain");
    PlainStomp consumer;
    PlainStomp producer;
    consumer.Write("SUBSCRIBE\nid:0\ndestination:" + destination + "\nack:auto\nreceipt:subscribed\n\n" + '\0');
    consumer.ReadFrames(1);
    std::int64_t sent = 0;
    for (auto _ : state) {
        std::thread reader([&] { consumer.ReadFrames(kBatch); });
        for (int m = 0; m < kBatch; ++m) {
            ++sent;
            MapBody map;
            map.Set("id", "Qevra_message_" + std::to_string(sent));
            map.Set("timestamp", static_cast<std::int32_t>(sent));
            map.Set("duration", std::int32_t{0});
            for (int i = 0; i < 4; ++i) map.Set("x" + std::to_string(i + 1), static_cast<double>(sent) + i * 0.25);
            const std::string body = EncodeMapBody(map);
            producer.Write("SEND\ndestination:" + destination +
                           "\ntype:Map\ncontent-type:application/x-qevra-map\ncontent-length:" +
                           std::to_string(body.size()) + "\n\n" + body + '\0');
        }
        reader.join();
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(PlainRoundTrip)->Name("broker_map4/plain_sockets")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace broker_bench

BENCHMARK_MAIN();
