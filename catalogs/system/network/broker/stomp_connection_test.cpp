// The client against scripted brokers on loopback: a broken connection and a
// broker whose heart-beats stop reach the failure callback; the broker's
// ERROR frame and a port that is no STOMP one are refused with their reason.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "catalogs/system/network/broker/broker_client.h"
#include "catalogs/system/network/broker/broker_library.h"
#include "catalogs/system/network/broker/failover_connection.h"

namespace Qev::system::broker {
namespace stomp_connection_test {

using namespace std::chrono_literals;

// One connection on a loopback port, served by the script on a thread of
// its own (given the accepted socket).
class ScriptedBroker {
public:
    explicit ScriptedBroker(std::function<void(int)> script)
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 || ::listen(listener_, 1) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
            ADD_FAILURE() << "no loopback listener";
        }
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this, script = std::move(script)] {
            const int peer = ::accept(listener_, nullptr, nullptr);
            if (peer >= 0) {
                script(peer);
                ::close(peer);
            }
        });
    }
    ~ScriptedBroker()
    {
        ::shutdown(listener_, SHUT_RDWR);
        thread_.join();
        ::close(listener_);
    }
    std::string Uri() const { return "tcp://127.0.0.1:" + std::to_string(port_); }

    // Reads the client's first frame (up to its zero byte).
    static std::string ReadFrame(int peer)
    {
        std::string frame;
        char c = 0;
        while (::read(peer, &c, 1) == 1 && c != '\0') frame += c;
        return frame;
    }
    static void Write(int peer, const std::string& text) { ASSERT_EQ(::write(peer, text.data(), text.size()), static_cast<ssize_t>(text.size())); }

private:
    int listener_ = -1;
    int port_ = 0;
    std::thread thread_;
};

std::string Connected(const char* heartBeat)
{
    return std::string("CONNECTED\nversion:1.2\nheart-beat:") + heartBeat + "\n\n" + std::string(1, '\0');
}

// Connects the client with those heart-beats, then waits until the gate
// opens and closes the connection.
std::function<void(int)> AnswerThenWait(const char* heartBeat, std::shared_future<void> gate)
{
    return [heartBeat, gate](int peer) {
        ScriptedBroker::ReadFrame(peer);
        ScriptedBroker::Write(peer, Connected(heartBeat));
        gate.wait();
    };
}

class Failures {
public:
    FailureListener Listener()
    {
        return [this](const std::string& reason) {
            std::lock_guard lock(mutex_);
            reasons_.push_back(reason);
            changed_.notify_all();
        };
    }
    std::vector<std::string> WaitFor(std::chrono::seconds bound)
    {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, bound, [&] { return !reasons_.empty(); });
        return reasons_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> reasons_;
};

class ScriptedConnection : public ::testing::Test {
protected:
    void SetUp() override { AcquireBrokerLibrary(); }
    void TearDown() override { ReleaseBrokerLibrary(); }
};

TEST_F(ScriptedConnection, TheClientAsksForStomp12WithHeartBeats)
{
    std::string connect;
    {
        ScriptedBroker broker([&](int peer) {
            connect = ScriptedBroker::ReadFrame(peer);
            ScriptedBroker::Write(peer, Connected("0,0"));
            ScriptedBroker::ReadFrame(peer);  // until the client ends
        });
        auto connection = ConnectToBroker(broker.Uri(), {});
        connection->Close();
    }
    EXPECT_EQ(connect, "CONNECT\naccept-version:1.2\nhost:127.0.0.1\nheart-beat:10000,10000\n\n");
}

TEST_F(ScriptedConnection, ABrokenConnectionReachesTheFailureCallbackOnce)
{
    Failures failures;
    std::promise<void> gate;
    ScriptedBroker broker(AnswerThenWait("0,0", gate.get_future().share()));  // closes when the test says so
    auto connection = ConnectToBroker(broker.Uri(), failures.Listener());
    auto producer = connection->CreateProducer(BrokerDestination{true, "t"});
    gate.set_value();
    const std::vector<std::string> reasons = failures.WaitFor(10s);
    ASSERT_EQ(reasons.size(), 1u);
    EXPECT_EQ(reasons[0], "The broker at " + broker.Uri().substr(6) + " closed the connection.");
    BrokerMessage message;
    EXPECT_THROW(producer->Send(message), BrokerError);
    connection->Close();
    EXPECT_EQ(failures.WaitFor(0s).size(), 1u);
}

// A broker that goes away while the client's frames are on their way: the
// write in flight when the session shuts completes after its queue was
// emptied, which must leave the queue alone (it freed a frame twice), and
// the loss is one failure naming the broker.
TEST_F(ScriptedConnection, ABrokerThatGoesAwayWhileFramesAreWrittenIsOneFailure)
{
    constexpr int kRounds = 30;
    for (int round = 0; round < kRounds; ++round) {
        Failures failures;
        ScriptedBroker broker([](int peer) {
            ScriptedBroker::ReadFrame(peer);
            ScriptedBroker::Write(peer, Connected("0,0"));
            ScriptedBroker::ReadFrame(peer);  // the first message, then away with the others unread
        });
        auto connection = ConnectToBroker(broker.Uri(), failures.Listener());
        auto producer = connection->CreateProducer(BrokerDestination{true, "t"});
        BrokerMessage message;
        message.kind = BrokerMessage::Kind::Text;
        message.text = "x";
        const auto until = std::chrono::steady_clock::now() + 10s;
        try {
            while (std::chrono::steady_clock::now() < until) producer->Send(message);
        } catch (const BrokerError&) {
        }
        const std::vector<std::string> reasons = failures.WaitFor(10s);
        ASSERT_EQ(reasons.size(), 1u) << "round " << round;
        EXPECT_NE(reasons[0].find(broker.Uri().substr(6)), std::string::npos) << reasons[0];
        connection->Close();
    }
}

TEST_F(ScriptedConnection, ABrokerWhoseHeartBeatsStopIsAFailure)
{
    Failures failures;
    std::promise<void> gate;
    ScriptedBroker broker(AnswerThenWait("10000,10000", gate.get_future().share()));  // silent, the socket open
    const auto start = std::chrono::steady_clock::now();
    auto connection = ConnectToBroker(broker.Uri(), failures.Listener());
    const std::vector<std::string> reasons = failures.WaitFor(30s);
    const auto waited = std::chrono::steady_clock::now() - start;
    gate.set_value();
    ASSERT_EQ(reasons.size(), 1u);
    EXPECT_EQ(reasons[0], "The heart-beats of the broker at " + broker.Uri().substr(6) +
                              " stopped (nothing heard for 20 s).");
    EXPECT_GE(waited, 19s);
    connection->Close();
}

TEST_F(ScriptedConnection, RefusedConnectsSayWhy)
{
    struct Case {
        const char* answer;
        const char* text;
    };
    const std::string openWire = std::string("\0\0\1R\1ActiveMQ\0\0\0\x0c", 17);
    const Case cases[] = {
        {"ERROR\nmessage:login refused\n\ndetails", "The broker reported an error: login refused."},
        {openWire.c_str(), nullptr},
    };
    for (const Case& c : cases) {
        const std::string answer = c.text != nullptr ? std::string(c.answer) + std::string(1, '\0') : openWire;
        ScriptedBroker broker([&](int peer) {
            if (c.text != nullptr) ScriptedBroker::ReadFrame(peer);
            ScriptedBroker::Write(peer, answer);
            ScriptedBroker::ReadFrame(peer);
        });
        try {
            ConnectToBroker(broker.Uri(), {});
            ADD_FAILURE() << "connected";
        } catch (const BrokerError& error) {
            EXPECT_STREQ(error.what(), c.text != nullptr ? c.text : kOpenWireRefusal);
        }
    }
}

TEST_F(ScriptedConnection, ABrokerThatNeverAnswersTimesOut)
{
    ScriptedBroker broker([](int peer) {
        ScriptedBroker::ReadFrame(peer);
        ScriptedBroker::ReadFrame(peer);  // silent until the client gives up
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_THROW(ConnectToBroker(broker.Uri(), {}, 300), BrokerError);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
}

TEST(FailoverAddress, ListsItsBrokersAndRefusesABrokenForm)
{
    using List = std::vector<std::string>;
    EXPECT_EQ(ParseFailoverUri("failover:(tcp://127.0.0.1:61616)"), List{"tcp://127.0.0.1:61616"});
    EXPECT_EQ(ParseFailoverUri("failover:(tcp://a:1,tcp://b:2)"), (List{"tcp://a:1", "tcp://b:2"}));
    EXPECT_EQ(ParseFailoverUri("failover:tcp://a:1"), List{"tcp://a:1"});
    for (const char* broken : {"failover:()", "failover:(tcp://a:1", "tcp://a:1", "failover:"}) {
        EXPECT_THROW(ParseFailoverUri(broken), BrokerError) << broken;
    }
}

TEST(FailoverAddress, AFirstConnectThatNobodyAnswersFailsWithItsReason)
{
    AcquireBrokerLibrary();
    try {
        ConnectToBroker("failover:(tcp://127.0.0.1:1)", {});
        ADD_FAILURE() << "connected to port 1";
    } catch (const BrokerError& error) {
        EXPECT_STREQ(error.what(), "Connecting to the broker at 127.0.0.1:1: Connection refused.");
    }
    ReleaseBrokerLibrary();
}

}  // namespace stomp_connection_test
}  // namespace Qev::system::broker
