// The broker client against the real broker (its STOMP connector, address in
// QEV_BROKER_URI) and an independent STOMP peer (testing/stomp_peer.py).
#include "catalogs/system/network/broker/broker_client.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <string>
#include <vector>

#include "catalogs/system/network/broker/broker_connection.h"
#include "catalogs/system/network/broker/broker_items.h"
#include "catalogs/system/network/broker/broker_library.h"
#include "catalogs/system/network/broker/testing/broker_inbox.h"
#include "catalogs/system/network/broker/testing/broker_services.h"
#include "common/files/programs.h"

namespace Qev::system::broker {
namespace {

using testing::Inbox;
using testing::Variable;

using namespace std::chrono_literals;

// Each case holds the broker library, like a block between Init and Done.
class RealBroker : public testing::RealBrokerTest {
protected:
    int Port() const { return std::stoi(uri_.substr(uri_.rfind(':') + 1)); }
    // Names of this process alone (several runs may share the broker).
    static std::string Unique(const std::string& name) { return name + " " + std::to_string(::getpid()); }
};

// The peer as a process whose lines the test reads.
class Peer {
public:
    Peer(int port, const std::string& listen, const std::string& reply, int count)
        : program_({"/usr/bin/python3", QEV_STOMP_PEER, std::to_string(port), listen, reply, std::to_string(count)},
                   Piped())
    {
    }
    // The next line without its end; empty when the peer ended.
    std::string Line()
    {
        if (program_.Output() == nullptr) return "";
        std::string line;
        char chunk[4096];
        while (std::fgets(chunk, sizeof chunk, program_.Output()) != nullptr) {
            line += chunk;
            if (!line.empty() && line.back() == '\n') {
                line.pop_back();
                return line;
            }
        }
        return line;
    }
    // Its exit status.
    int Wait() { return program_.Wait(); }

private:
    static tqc::ProgramOptions Piped()
    {
        tqc::ProgramOptions options;
        options.out = tqc::ProgramStream::kPipe;
        return options;
    }
    tqc::ChildProgram program_;
};

// One map message per item type, with the item type's extreme values, and a
// text message.
std::vector<BrokerMessage> Messages()
{
    const ItemValue values[kItemTypeCount] = {true,
                                              static_cast<unsigned char>(0xfe),
                                              std::int16_t{-32768},
                                              'Q',
                                              std::numeric_limits<std::int32_t>::min(),
                                              std::int64_t{-4294967297},
                                              0.1f,
                                              1.0 / 3.0,
                                              std::string("a text: with\\escapes\nand blanks "),
                                              Bytes{0x00, 0x61, 0xff}};
    std::vector<BrokerMessage> messages;
    for (int code = 0; code < kItemTypeCount; ++code) {
        BrokerMessage message;
        message.kind = BrokerMessage::Kind::Map;
        message.type = "Map";
        message.map.Set("FEATURE_1", values[code]);
        message.map.Set("timestamp", std::int32_t{code});
        message.SetProperty("origin", "qevra test");
        message.SetProperty("item-type", ItemTypeOf(code).text);
        messages.push_back(message);
    }
    BrokerMessage text;
    text.type = "Text";
    text.text = "a text message: two\nlines";
    text.SetProperty("origin", "qevra test");
    messages.push_back(text);
    return messages;
}

TEST_F(RealBroker, EveryItemTypeRoundTripsThroughAnIndependentPeer)
{
    const BrokerDestination topic{true, Unique("Qevra topic")};
    const BrokerDestination queue{false, Unique("Qevra queue")};
    const std::vector<BrokerMessage> sent = Messages();

    auto connection = ConnectToBroker(uri_, {});
    Inbox inbox;
    auto consumer = connection->CreateConsumer(queue, inbox.Listener());
    Peer peer(Port(), topic.Address(), queue.Address(), static_cast<int>(sent.size()));
    ASSERT_EQ(peer.Line(), "ready");
    auto producer = connection->CreateProducer(topic);
    for (const BrokerMessage& message : sent) producer->Send(message);

    // What the peer saw: the type header, the content type, the properties.
    for (std::size_t i = 0; i < sent.size(); ++i) {
        const std::string line = peer.Line();
        const bool map = sent[i].kind == BrokerMessage::Kind::Map;
        EXPECT_NE(line.find(map ? "\"type\": \"Map\"" : "\"type\": \"Text\""), std::string::npos) << line;
        EXPECT_NE(line.find("\"origin\": \"qevra test\""), std::string::npos) << line;
        EXPECT_EQ(line.find("\"content-type\": \"application/x-qevra-map\"") != std::string::npos, map) << line;
        EXPECT_EQ(line.find("content-length"), std::string::npos) << "a text message to a JMS peer: " << line;
    }
    EXPECT_EQ(peer.Wait(), 0);

    // And back: the same kind, type, items (with their types) and properties.
    const std::vector<BrokerMessage> back = inbox.WaitFor(sent.size());
    ASSERT_EQ(back.size(), sent.size());
    for (std::size_t i = 0; i < sent.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(back[i].kind, sent[i].kind);
        EXPECT_EQ(back[i].type, sent[i].type);
        EXPECT_EQ(back[i].text, sent[i].text);
        ASSERT_EQ(back[i].map.Items().size(), sent[i].map.Items().size());
        for (const auto& [name, value] : sent[i].map.Items()) {
            ASSERT_NE(back[i].map.Find(name), nullptr) << name;
            EXPECT_EQ(back[i].map.Find(name)->index(), value.index()) << name;
            EXPECT_EQ(*back[i].map.Find(name), value) << name;
        }
        for (const auto& [name, value] : sent[i].properties) {
            ASSERT_NE(back[i].Property(name), nullptr) << name;
            EXPECT_EQ(*back[i].Property(name), value);
        }
    }
    connection->Close();
}

TEST_F(RealBroker, APortThatSpeaksOpenWireIsNamed)
{
    const std::string openWire = Variable("QEV_BROKER_OPENWIRE_URI");
    ASSERT_FALSE(openWire.empty()) << "QEV_BROKER_OPENWIRE_URI is not set";
    try {
        ConnectToBroker(openWire, {});
        ADD_FAILURE() << "connected to OpenWire";
    } catch (const BrokerError& error) {
        EXPECT_STREQ(error.what(), kOpenWireRefusal);
    }
}

TEST_F(RealBroker, ASenderAndAReceiverOfTheBlocksMeetOnAQueue)
{
    BrokerConnection receiver;
    BrokerConnection sender;
    Inbox inbox;
    receiver.Open(uri_, Unique(kDefaultQueueName), false);
    receiver.CreateConsumer(inbox.Listener());
    sender.Open(uri_, Unique(kDefaultQueueName), false);
    sender.CreateProducer();

    BrokerMessage message;
    message.kind = BrokerMessage::Kind::Map;
    message.type = "Map";
    for (int code = 0; code < kItemTypeCount; ++code) {
        const PinValue pins[kItemTypeCount] = {true, static_cast<unsigned char>(7), std::int32_t{70000},
                                               std::string("xyz"), std::int32_t{-1}, std::int32_t{-5},
                                               0.1, 0.25, std::string("s"), std::string("abc")};
        ConverterFor(code).Write(pins[code], message.map, "FEATURE_" + std::to_string(code + 1));
    }
    sender.Producer()->Send(message);
    const std::vector<BrokerMessage> got = inbox.WaitFor(1);
    ASSERT_EQ(got.size(), 1u);
    const PinValue expected[kItemTypeCount] = {true, static_cast<unsigned char>(7), std::int32_t{4464},
                                               std::string("x"), std::int32_t{-1}, std::int32_t{-5},
                                               static_cast<double>(0.1f), 0.25, std::string("s"), std::string("abc")};
    for (int code = 0; code < kItemTypeCount; ++code) {
        EXPECT_EQ(ConverterFor(code).Read(got[0].map, "FEATURE_" + std::to_string(code + 1)), expected[code]) << code;
    }
    EXPECT_EQ(got[0].map.GetLong("FEATURE_6"), -5);
    sender.Close();
    receiver.Close();
    EXPECT_FALSE(receiver.IsOpen());
}

TEST_F(RealBroker, ADestinationNameWithBlanksKeepsThem)
{
    // A peer subscribed by the exact name gets what the client sent to it.
    const BrokerDestination topic{true, Unique("Qevra topic")};
    Peer peer(Port(), topic.Address(), "/queue/" + Unique("unused"), 1);
    ASSERT_EQ(peer.Line(), "ready");
    auto connection = ConnectToBroker(uri_, {});
    BrokerMessage message;
    message.type = "Text";
    message.text = "x";
    connection->CreateProducer(topic)->Send(message);
    EXPECT_NE(peer.Line().find("\"destination\": \"/topic/" + topic.name + "\""), std::string::npos);
    EXPECT_EQ(peer.Wait(), 0);
}

}  // namespace
}  // namespace Qev::system::broker
