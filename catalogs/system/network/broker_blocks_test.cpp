// The ActiveMQReceiver and ActiveMQSender blocks of the module, driven through
// their hooks, against the real broker (its STOMP connector, address in
// QEV_BROKER_URI) with the broker client of the test program on the other
// end; the restart cases run a broker of their own (scripts/broker.sh).
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <optional>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "catalogs/system/network/activemq_sender.h"
#include "catalogs/system/network/broker/broker_client.h"
#include "catalogs/system/network/broker/broker_library.h"
#include "catalogs/system/network/broker/testing/broker_inbox.h"
#include "catalogs/system/network/broker/testing/broker_services.h"
#include "kernel/remote/wire/testing/loopback_listener.h"
#include "qev/IScalarDatatypes.h"
#include "qev/IStringDatatypes.h"
#include "sdk/testing/catalog_kernel.h"

namespace Qev::system {
namespace broker_blocks_test {

using broker::BrokerDestination;
using broker::BrokerMessage;
using broker::IBrokerConnection;
using broker::IBrokerConsumer;
using broker::IBrokerProducer;
using broker::testing::Inbox;
using Qev::testing::DrivenBlock;
using Qev::testing::Pins;
using Qev::testing::RunningPatch;

using broker::testing::OwnBroker;
using broker::testing::PortOf;
using broker::testing::Unique;
using broker::testing::Within30s;

// The test program's own end of the broker: a connection, a producer and consumers.
class Peer {
public:
    explicit Peer(const std::string& uri) : connection_(broker::ConnectToBroker(uri, {})) {}
    ~Peer() { connection_->Close(); }
    void Send(const std::string& topic, const BrokerMessage& message)
    {
        connection_->CreateProducer(BrokerDestination{true, topic})->Send(message);
    }
    std::unique_ptr<IBrokerConsumer> Listen(const std::string& topic, Inbox& inbox)
    {
        return connection_->CreateConsumer(BrokerDestination{true, topic}, inbox.Listener());
    }

private:
    std::unique_ptr<IBrokerConnection> connection_;
};

BrokerMessage MapMessage(const std::string& type, const std::vector<std::pair<std::string, broker::ItemValue>>& items)
{
    BrokerMessage message;
    message.kind = BrokerMessage::Kind::Map;
    message.type = type;
    for (const auto& [name, value] : items) message.map.Set(name, value);
    return message;
}

BrokerMessage TextMessage(const std::string& type, const std::string& text)
{
    BrokerMessage message;
    message.kind = BrokerMessage::Kind::Text;
    message.type = type;
    message.text = text;
    return message;
}

class BrokerBlocks : public broker::testing::RealBrokerTest {
protected:
    // A block of the class on the broker at the URI and the topic.
    static void Place(DrivenBlock& block, const char* prefix, const std::string& uri, const std::string& topic)
    {
        const std::string p = prefix;
        ASSERT_TRUE(block.SetString((p + "IP").c_str(), "127.0.0.1"));
        ASSERT_TRUE(block.SetInt((p + "Port").c_str(), PortOf(uri)));
        ASSERT_TRUE(block.SetString((p + "Topic").c_str(), topic));
    }
    // Features of a block: (label, item type code) in order.
    static void Features(DrivenBlock& block, const char* prefix, const char* countID,
                         const std::vector<std::pair<std::string, int>>& features)
    {
        const std::string p = prefix;
        ASSERT_TRUE(block.SetInt(countID, static_cast<std::int32_t>(features.size())));
        for (std::size_t i = 0; i < features.size(); ++i) {
            const std::string n = std::to_string(i + 1);
            ASSERT_TRUE(block.SetString((p + "FeatureId" + n).c_str(), features[i].first));
            ASSERT_TRUE(block.SetInt((p + "FeatureType" + n).c_str(), features[i].second));
        }
    }
    static double DoubleOf(DrivenBlock& block, const char* id) { return dynamic_cast<IDouble*>(block.Output(id))->GetValue(); }
    static std::int32_t IntOf(DrivenBlock& block, const char* id) { return dynamic_cast<IInt*>(block.Output(id))->GetValue(); }
    static std::string TextOf(DrivenBlock& block, const char* id) { return dynamic_cast<IString*>(block.Output(id))->GetValue(); }
    // Executes the receiver (as its activations do) until the condition holds; at most 20 s.
    static bool ExecuteUntil(DrivenBlock& block, const std::function<bool()>& condition)
    {
        return RunningPatch::WaitFor([&] { return block.Execute() && condition(); });
    }
    static int Count(const std::vector<std::string>& messages, const std::string& part)
    {
        return broker::testing::CountHolding(messages, part);
    }
};

constexpr int kDouble = 7, kString = 8, kInteger = 4, kLong = 5;
constexpr const char* kTypeError = "the received message type doesn't correspond to the block's settings";

// ---- Refusals, on a port of the test's own ----------------------------------------------

// A port on loopback that answers a broker client as the script says: with an
// OpenWire greeting, or as a STOMP broker that takes the connection and then
// refuses the subscription. It counts the connections it took.
class ScriptedBrokerPort {
public:
    enum class Script { kOpenWire, kRefuseSubscription };

    explicit ScriptedBrokerPort(Script script) : m_script(script), m_thread([this] { Serve(); }) {}
    ~ScriptedBrokerPort()
    {
        m_stop = true;
        m_thread.join();
    }
    int Port() const { return m_listener.Port(); }
    int Connections() const { return m_connections; }

private:
    // Waits up to 100 ms for the socket to be readable.
    static bool Readable(int socket)
    {
        pollfd polled{socket, POLLIN, 0};
        return ::poll(&polled, 1, 100) > 0;
    }
    // Reads up to and with the next NUL (a STOMP frame's end); false when the
    // peer went or 10 s passed.
    bool ReadFrame(int socket) const
    {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!m_stop && std::chrono::steady_clock::now() < limit) {
            if (!Readable(socket))
                continue;
            char c = 0;
            if (::recv(socket, &c, 1, 0) != 1)
                return false;
            if (c == '\0')
                return true;
        }
        return false;
    }
    static void Send(int socket, const std::string& bytes)
    {
        [[maybe_unused]] const ssize_t sent = ::send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    }
    void Serve()
    {
        while (!m_stop) {
            if (!Readable(m_listener.Socket()))
                continue;
            const int client = ::accept4(m_listener.Socket(), nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                continue;
            ++m_connections;
            if (m_script == Script::kOpenWire) {
                Send(client, std::string("\0\0\0\x10\x01", 5) + "ActiveMQ" + std::string(4, '\0'));
            } else if (ReadFrame(client)) {
                Send(client, std::string("CONNECTED\nversion:1.2\nheart-beat:0,0\n\n") + '\0');
                if (ReadFrame(client))
                    Send(client, std::string("ERROR\nmessage:subscription refused\n\n") + '\0');
            }
            // The client closes its end; the test's end goes once it has.
            const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            char c = 0;
            while (!m_stop && std::chrono::steady_clock::now() < limit)
                if (Readable(client) && ::recv(client, &c, 1, 0) <= 0)
                    break;
            ::close(client);
        }
    }

    const Script m_script;
    Qev::remote::testing::LoopbackListener m_listener;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_connections{0};
    std::thread m_thread;
};

struct RefusalCase {
    const char* what;
    const char* classID;
    const char* prefix;
    std::optional<ScriptedBrokerPort::Script> script;  // none: port 1, where nothing listens
    const char* topic;
    std::string message;  // the block's one error, without the clock time before it
};

class BrokerRefusal : public ::testing::TestWithParam<RefusalCase> {};

// Each refusal reaches the block's messages whole, once, and once only.
TEST_P(BrokerRefusal, ReachesTheBlocksMessagesWholeAndOnce)
{
    const RefusalCase& c = GetParam();
    std::optional<ScriptedBrokerPort> port;
    if (c.script)
        port.emplace(*c.script);
    DrivenBlock block(c.classID, "system");
    const std::string p = c.prefix;
    ASSERT_TRUE(block.SetString((p + "IP").c_str(), "127.0.0.1"));
    ASSERT_TRUE(block.SetInt((p + "Port").c_str(), port ? port->Port() : 1));
    ASSERT_TRUE(block.SetString((p + "Topic").c_str(), c.topic));
    block.Start();
    // Done lets the broker library go, and with it the client's thread: what
    // that thread had to say has been said.
    block.Finish();
    const std::vector<std::string> messages = block.Messages();
    ASSERT_EQ(messages.size(), 1u) << ::testing::PrintToString(messages);
    const std::string& message = messages.front();
    ASSERT_GT(message.size(), 3u + 12u);
    // "3: " and the clock time ("   0:00:00.000 ") before the text.
    EXPECT_EQ(message.substr(message.find(" ActiveMq") + 1), c.message) << message;
    if (port && c.script == ScriptedBrokerPort::Script::kRefuseSubscription) {
        EXPECT_EQ(port->Connections(), 1);
    }
}

const std::string kRetry = "\n A new connection will be tried in 10 seconds\n";

INSTANTIATE_TEST_SUITE_P(
    Table, BrokerRefusal,
    ::testing::Values(
        RefusalCase{"receiver, empty topic", "ActiveMQReceiver", "ActiveMQReceiver", std::nullopt, "",
                    "ActiveMq Receiver failed to connect: Destination name cannot be empty." + kRetry},
        RefusalCase{"sender, empty topic", "ActiveMQSender", "ActiveMQSender", std::nullopt, "",
                    "ActiveMq Sender: Error trying to connect to ActiveMq server: Destination name cannot be empty.\n"},
        RefusalCase{"receiver, OpenWire", "ActiveMQReceiver", "ActiveMQReceiver", ScriptedBrokerPort::Script::kOpenWire,
                    "t", std::string("ActiveMq Receiver failed to connect: ") + broker::kOpenWireRefusal + kRetry},
        RefusalCase{"sender, OpenWire", "ActiveMQSender", "ActiveMQSender", ScriptedBrokerPort::Script::kOpenWire, "t",
                    std::string("ActiveMq Sender: Error trying to connect to ActiveMq server: ") +
                        broker::kOpenWireRefusal + "\n"},
        RefusalCase{"receiver, subscription refused", "ActiveMQReceiver", "ActiveMQReceiver",
                    ScriptedBrokerPort::Script::kRefuseSubscription, "t",
                    "ActiveMq Receiver failed to connect: The broker reported an error: subscription refused." +
                        kRetry}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) {
        std::string name = info.param.what;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

TEST_F(BrokerBlocks, TheReceiverMapsItemsByLabelAndRejectsMessagesOfTheOtherType)
{
    const std::string topic = Unique("receiver items");
    DrivenBlock receiver("ActiveMQReceiver", "system");
    Place(receiver, "ActiveMQReceiver", uri_, topic);
    Features(receiver, "ActiveMQReceiver", "ActiveMQReciverNumOutput",
             {{"x", kDouble}, {"id", kString}, {"n", kInteger}, {"n", kLong}});
    ASSERT_TRUE(receiver.SetBool("ActiveMQReceiverSetID", true));
    EXPECT_EQ(Pins(receiver.Block()).GetOutputs()->GetCount(), 5);
    EXPECT_FALSE(Pins(receiver.Block()).GetOutputs()->Contains("ActiveMQReciverOutputTimestamp"));
    ASSERT_TRUE(receiver.Start()) << ::testing::PrintToString(receiver.Messages());
    Peer peer(uri_);

    // id m1, timestamp 5, x 2.5: the ID output and feature x; "id" is never a label.
    peer.Send(topic, MapMessage("Map", {{"id", std::string("m1")}, {"timestamp", std::int32_t{5}}, {"x", 2.5},
                                        {"n", std::int32_t{7}}}));
    ASSERT_TRUE(ExecuteUntil(receiver, [&] { return TextOf(receiver, "ActiveMQReciverOutputID") == "m1"; }));
    EXPECT_EQ(DoubleOf(receiver, "ActiveMQReciverOutput1"), 2.5);
    EXPECT_EQ(TextOf(receiver, "ActiveMQReciverOutput2"), "");
    // Two features on one label read the same item, each as its own type.
    EXPECT_EQ(IntOf(receiver, "ActiveMQReciverOutput3"), 7);
    EXPECT_EQ(IntOf(receiver, "ActiveMQReciverOutput4"), 7);

    // A missing key keeps its output.
    peer.Send(topic, MapMessage("Map", {{"id", std::string("m2")}, {"n", std::int32_t{8}}}));
    ASSERT_TRUE(ExecuteUntil(receiver, [&] { return TextOf(receiver, "ActiveMQReciverOutputID") == "m2"; }));
    EXPECT_EQ(DoubleOf(receiver, "ActiveMQReciverOutput1"), 2.5);
    EXPECT_EQ(IntOf(receiver, "ActiveMQReciverOutput3"), 8);

    // Text, lower-case "map" and an empty type: each rejected, nothing changes.
    peer.Send(topic, TextMessage("Text", "not a map"));
    peer.Send(topic, MapMessage("map", {{"id", std::string("lower")}, {"x", 9.0}}));
    peer.Send(topic, MapMessage("", {{"id", std::string("empty")}, {"x", 9.0}}));
    peer.Send(topic, MapMessage("Map", {{"id", std::string("m3")}}));
    ASSERT_TRUE(ExecuteUntil(receiver, [&] { return TextOf(receiver, "ActiveMQReciverOutputID") == "m3"; }));
    EXPECT_EQ(DoubleOf(receiver, "ActiveMQReciverOutput1"), 2.5) << "a rejected message's x (9) was read";
    // (The block's repeat filter shows a run of equal messages once.)
    const int typeErrors = Count(receiver.Messages(), kTypeError);
    EXPECT_GE(typeErrors, 1);

    // Without the check a text message is still not read as a map: a warning.
    ASSERT_TRUE(receiver.SetBool("ActiveMQReceiverIgnoreMessageType", true));
    peer.Send(topic, TextMessage("Map", "text under the map type"));
    peer.Send(topic, MapMessage("anything", {{"id", std::string("m4")}, {"x", 4.5}}));
    ASSERT_TRUE(ExecuteUntil(receiver, [&] { return TextOf(receiver, "ActiveMQReciverOutputID") == "m4"; }));
    EXPECT_EQ(DoubleOf(receiver, "ActiveMQReciverOutput1"), 4.5);
    EXPECT_EQ(Count(receiver.Messages(), "2: ActiveMqReceiver: a text message was received"), 1);
    EXPECT_EQ(Count(receiver.Messages(), kTypeError), typeErrors);
    receiver.Finish();
}

TEST_F(BrokerBlocks, TheReceiverInTextModeTakesTheBodyOnItsFirstOutput)
{
    const std::string topic = Unique("receiver text");
    DrivenBlock receiver("ActiveMQReceiver", "system");
    Place(receiver, "ActiveMQReceiver", uri_, topic);
    ASSERT_TRUE(receiver.SetBool("ActiveMQReceiverSetID", true));
    ASSERT_TRUE(receiver.SetInt("ActiveMQReceiverMessageType", 1));
    EXPECT_EQ(Pins(receiver.Block()).GetOutputs()->GetCount(), 1);
    ASSERT_TRUE(receiver.Start()) << ::testing::PrintToString(receiver.Messages());
    Peer peer(uri_);
    peer.Send(topic, MapMessage("Text", {{"x", 1.0}}));
    peer.Send(topic, TextMessage("Text", "hello broker"));
    ASSERT_TRUE(ExecuteUntil(receiver, [&] { return TextOf(receiver, "ActiveMQReciverOutput1") == "hello broker"; }));
    EXPECT_EQ(Count(receiver.Messages(), "2: ActiveMqReceiver: a map message was received"), 1);
    receiver.Finish();
}

TEST_F(BrokerBlocks, TheMetadataOutputsComeAndGoWithTheirParameters)
{
    DrivenBlock receiver("ActiveMQReceiver", "system");
    auto outputs = [&] {
        std::vector<std::string> ids;
        auto* pins = Pins(receiver.Block()).GetOutputs();
        for (std::int32_t i = 0; i < pins->GetCount(); ++i) ids.push_back(pins->GetAt(i)->GetID());
        return ids;
    };
    using Ids = std::vector<std::string>;
    ASSERT_TRUE(receiver.SetBool("ActiveMQReceiverSetDuration", true));
    ASSERT_TRUE(receiver.SetBool("ActiveMQReceiverSetTimestamp", true));
    ASSERT_TRUE(receiver.SetBool("ActiveMQReceiverSetID", true));
    EXPECT_EQ(outputs(), (Ids{"ActiveMQReciverOutputID", "ActiveMQReciverOutputTimestamp",
                              "ActiveMQReciverOutputDuration", "ActiveMQReciverOutput1"}));
    ASSERT_TRUE(receiver.SetBool("ActiveMQReceiverSetTimestamp", false));
    EXPECT_EQ(outputs(), (Ids{"ActiveMQReciverOutputID", "ActiveMQReciverOutputDuration", "ActiveMQReciverOutput1"}));
    ASSERT_TRUE(receiver.SetBool("ActiveMQReceiverSetDuration", false));
    EXPECT_EQ(outputs(), (Ids{"ActiveMQReciverOutputID", "ActiveMQReciverOutput1"}));
    // Text messages have no metadata: the outputs go, the parameters are off and disabled.
    ASSERT_TRUE(receiver.SetInt("ActiveMQReceiverMessageType", 1));
    EXPECT_EQ(outputs(), (Ids{"ActiveMQReciverOutput1"}));
    EXPECT_FALSE(Pins(receiver.Block()).GetParameters()->GetItem("ActiveMQReceiverSetID")->IsEnabled());
    ASSERT_TRUE(receiver.SetInt("ActiveMQReceiverMessageType", 0));
    EXPECT_TRUE(Pins(receiver.Block()).GetParameters()->GetItem("ActiveMQReceiverSetID")->IsEnabled());
}

TEST_F(BrokerBlocks, AReceiverWithoutBrokerAtInitStartsAndConnectsAtALaterActivation)
{
    const std::string topic = Unique("receiver late");
    DrivenBlock receiver("ActiveMQReceiver", "system");
    Place(receiver, "ActiveMQReceiver", uri_, topic);
    // A port where nothing listens (the broker's own OpenWire port is taken, its
    // STOMP port + 0 is the live one): port 1 refuses on loopback.
    ASSERT_TRUE(receiver.SetInt("ActiveMQReceiverPort", 1));
    ASSERT_TRUE(receiver.Start()) << ::testing::PrintToString(receiver.Messages());
    // The reason of the refused connection is told.
    EXPECT_EQ(Count(receiver.Messages(), "ActiveMq Receiver failed to connect: Connecting to the broker at 127.0.0.1:1: "),
              1)
        << ::testing::PrintToString(receiver.Messages());
    EXPECT_EQ(Count(receiver.Messages(), "\n A new connection will be tried in 10 seconds\n"), 1);
    ASSERT_TRUE(receiver.SetInt("ActiveMQReceiverPort", PortOf(uri_)));
    ASSERT_TRUE(receiver.Execute());  // the retry's activation
    Peer peer(uri_);
    peer.Send(topic, MapMessage("Map", {{"FEATURE_1", 3.25}}));
    ASSERT_TRUE(ExecuteUntil(receiver, [&] { return DoubleOf(receiver, "ActiveMQReciverOutput1") == 3.25; }));
    EXPECT_EQ(Count(receiver.Messages(), "failed to connect"), 1);
    receiver.Finish();
}

// In a running patch the port changed reconnects at once: no 10 s wait.
TEST_F(BrokerBlocks, APortChangedWhileThePatchRunsReconnectsAtOnce)
{
    const std::string topic = Unique("receiver running");
    RunningPatch patch;
    IBlock* receiver = patch.Add("system", "ActiveMQReceiver", "recv");
    ASSERT_TRUE(Qev::testing::SetString(receiver, "ActiveMQReceiverTopic", topic));
    ASSERT_TRUE(Qev::testing::SetInt(receiver, "ActiveMQReceiverPort", 1));
    ASSERT_TRUE(patch.Start());
    const auto changed = std::chrono::steady_clock::now();
    ASSERT_TRUE(Qev::testing::SetInt(receiver, "ActiveMQReceiverPort", PortOf(uri_)));
    Peer peer(uri_);
    auto value = [&] {
        auto* output = Pins(receiver).GetOutputs()->GetItem("ActiveMQReciverOutput1")->GetDatatype();
        return output != nullptr ? dynamic_cast<IDouble*>(output)->GetValue() : 0.0;
    };
    ASSERT_TRUE(RunningPatch::WaitFor([&] {
        peer.Send(topic, MapMessage("Map", {{"FEATURE_1", 6.5}}));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return value() == 6.5;
    }));
    EXPECT_LT(std::chrono::steady_clock::now() - changed, std::chrono::seconds(5));
    patch.Stop();
}

// Sender cases: the features, the inputs' values and the items expected besides.
TEST_F(BrokerBlocks, TheSenderNumbersItsMapMessagesAndWritesTheFeaturesAfterTheReservedItems)
{
    const std::string topic = Unique("sender map");
    Peer peer(uri_);
    Inbox inbox;
    auto consumer = peer.Listen(topic, inbox);
    DrivenBlock sender("ActiveMQSender", "system");
    Place(sender, "ActiveMQSender", uri_, topic);
    Features(sender, "ActiveMQSender", "ActiveMQSenderNumInput", {{"x", kDouble}, {"x", kDouble}, {"y", kString}});
    auto* first = dynamic_cast<IDouble*>(sender.Feed("ActiveMQSenderInput1", "double"));
    auto* second = dynamic_cast<IDouble*>(sender.Feed("ActiveMQSenderInput2", "double"));
    sender.FeedString("ActiveMQSenderInput3", "why");
    ASSERT_TRUE(sender.Start()) << ::testing::PrintToString(sender.Messages());
    for (int i = 1; i <= 3; ++i) {
        first->SetValue(i);
        second->SetValue(10 * i);
        ASSERT_TRUE(sender.Execute());
    }
    const auto got = inbox.WaitFor(3);
    ASSERT_EQ(got.size(), 3u) << ::testing::PrintToString(sender.Messages());
    for (int i = 1; i <= 3; ++i) {
        const BrokerMessage& message = got[i - 1];
        EXPECT_EQ(message.type, "Map");
        EXPECT_EQ(message.map.GetString("id"), "Qevra_message_" + std::to_string(i));
        EXPECT_EQ(message.map.GetInt("timestamp"), i);
        EXPECT_EQ(message.map.GetInt("duration"), 0);
        // The later of two equal labels wins.
        EXPECT_EQ(message.map.GetDouble("x"), 10.0 * i);
        EXPECT_EQ(message.map.GetString("y"), "why");
    }
    sender.Finish();
}

TEST_F(BrokerBlocks, ASenderFeatureNamedLikeAReservedItemOverridesIt)
{
    const std::string topic = Unique("sender reserved");
    Peer peer(uri_);
    Inbox inbox;
    auto consumer = peer.Listen(topic, inbox);
    DrivenBlock sender("ActiveMQSender", "system");
    Place(sender, "ActiveMQSender", uri_, topic);
    Features(sender, "ActiveMQSender", "ActiveMQSenderNumInput", {{"id", kString}, {"duration", kInteger}});
    sender.FeedString("ActiveMQSenderInput1", "mine");
    dynamic_cast<IInt*>(sender.Feed("ActiveMQSenderInput2", "int"))->SetValue(42);
    ASSERT_TRUE(sender.Start()) << ::testing::PrintToString(sender.Messages());
    ASSERT_TRUE(sender.Execute());
    const auto got = inbox.WaitFor(1);
    ASSERT_EQ(got.size(), 1u) << ::testing::PrintToString(sender.Messages());
    EXPECT_EQ(got[0].map.GetString("id"), "mine");
    EXPECT_EQ(got[0].map.GetInt("duration"), 42);
    EXPECT_EQ(got[0].map.GetInt("timestamp"), 1);
    EXPECT_EQ(got[0].map.Items().size(), 3u);
    sender.Finish();
}

TEST_F(BrokerBlocks, TheSenderInTextModeSendsTheFirstInputsText)
{
    const std::string topic = Unique("sender text");
    Peer peer(uri_);
    Inbox inbox;
    auto consumer = peer.Listen(topic, inbox);
    DrivenBlock sender("ActiveMQSender", "system");
    Place(sender, "ActiveMQSender", uri_, topic);
    ASSERT_TRUE(sender.SetInt("ActiveMQSenderMessageType", 1));
    sender.FeedString("ActiveMQSenderInput1", "plain words");
    ASSERT_TRUE(sender.Start()) << ::testing::PrintToString(sender.Messages());
    ASSERT_TRUE(sender.Execute());
    ASSERT_TRUE(sender.Execute());
    const auto got = inbox.WaitFor(2);
    ASSERT_EQ(got.size(), 2u) << ::testing::PrintToString(sender.Messages());
    for (const BrokerMessage& message : got) {
        EXPECT_EQ(message.kind, BrokerMessage::Kind::Text);
        EXPECT_EQ(message.type, "Text");
        EXPECT_EQ(message.text, "plain words");
    }
    sender.Finish();
}

TEST_F(BrokerBlocks, AfterABrokerRestartTheSenderNumbersFromOneAndTheReceiverHearsItAgain)
{
    OwnBroker own;
    ASSERT_FALSE(own.Uri().empty()) << "the broker script did not start a broker";
    const std::string topic = Unique("restart");
    DrivenBlock receiver("ActiveMQReceiver", "system");
    Place(receiver, "ActiveMQReceiver", own.Uri(), topic);
    ASSERT_TRUE(receiver.SetBool("ActiveMQReceiverSetID", true));
    ASSERT_TRUE(receiver.SetString("ActiveMQReceiverFeatureId1", "x"));
    DrivenBlock sender("ActiveMQSender", "system");
    Place(sender, "ActiveMQSender", own.Uri(), topic);
    ASSERT_TRUE(sender.SetString("ActiveMQSenderFeatureId1", "x"));
    auto* x = dynamic_cast<IDouble*>(sender.Feed("ActiveMQSenderInput1", "double"));
    ASSERT_TRUE(receiver.Start()) << ::testing::PrintToString(receiver.Messages());
    ASSERT_TRUE(sender.Start()) << ::testing::PrintToString(sender.Messages());
    x->SetValue(1.0);
    ASSERT_TRUE(sender.Execute());
    ASSERT_TRUE(ExecuteUntil(receiver, [&] { return DoubleOf(receiver, "ActiveMQReciverOutput1") == 1.0; }));

    own.Down();
    // The receiver learns of it from its connection, not from a message.
    ASSERT_TRUE(Within30s([&] { return Count(receiver.Messages(), "connection to the broker broke") == 1; }))
        << ::testing::PrintToString(receiver.Messages());
    // While the broker is away every activation fails (its message shown once in
    // a row by the block's repeat filter) and sends nothing.
    x->SetValue(2.0);
    ASSERT_TRUE(Within30s([&] {
        sender.Execute();
        return Count(sender.Messages(), "ActiveMq Sender: Error trying to connect to ActiveMq server") >= 1;
    })) << ::testing::PrintToString(sender.Messages());
    ASSERT_TRUE(receiver.Execute());  // the 10 s retry, with the broker still away
    EXPECT_GE(Count(receiver.Messages(), "ActiveMq Receiver failed to connect"), 1);

    own.Up();
    std::unique_ptr<Peer> peer;
    ASSERT_TRUE(Within30s([&] {
        try {
            peer = std::make_unique<Peer>(own.Uri());
        } catch (const broker::BrokerError&) {
        }
        return peer != nullptr;
    }));
    Inbox inbox;
    auto consumer = peer->Listen(topic, inbox);
    x->SetValue(3.0);
    ASSERT_TRUE(sender.Execute());
    const auto got = inbox.WaitFor(1);
    ASSERT_FALSE(got.empty()) << ::testing::PrintToString(sender.Messages());
    EXPECT_EQ(got[0].map.GetString("id"), "Qevra_message_1");
    EXPECT_EQ(got[0].map.GetDouble("x"), 3.0);
    // The receiver, connected again by its retry, gets the sender's next messages.
    x->SetValue(4.0);
    ASSERT_TRUE(Within30s([&] {
        sender.Execute();
        receiver.Execute();
        return DoubleOf(receiver, "ActiveMQReciverOutput1") == 4.0;
    })) << ::testing::PrintToString(receiver.Messages());
    EXPECT_EQ(TextOf(receiver, "ActiveMQReciverOutputID").rfind("Qevra_message_", 0), 0u);
    receiver.Finish();
    sender.Finish();
}

// The numbering of the sender's messages past the highest signed 32-bit number.
TEST(SenderNumbers, WrapToTheLowestWithTheMinusSignInTheId)
{
    const struct {
        std::int32_t last;
        std::int32_t next;
        const char* id;
    } rows[] = {{0, 1, "Qevra_message_1"},
                {2147483646, 2147483647, "Qevra_message_2147483647"},
                {2147483647, -2147483647 - 1, "Qevra_message_-2147483648"},
                {-1, 0, "Qevra_message_0"}};
    for (const auto& row : rows) {
        EXPECT_EQ(NextMessageNumber(row.last), row.next) << row.last;
        EXPECT_EQ(MessageId(NextMessageNumber(row.last)), row.id) << row.last;
    }
}

}  // namespace broker_blocks_test
}  // namespace Qev::system
