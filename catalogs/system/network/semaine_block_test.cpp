// The SemaineQevraCommunication block of the module against the real broker
// (its STOMP connector, QEV_BROKER_URI): another component played by
// python3-stomp (testing/component_peer.py) sends FML and reads the BML
// answers; the cases that stop the broker run one of their own
// (scripts/broker.sh) and talk to it with the test program's broker client.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "catalogs/system/network/broker/broker_client.h"
#include "catalogs/system/network/broker/broker_component.h"
#include "catalogs/system/network/broker/broker_library.h"
#include "common/files/programs.h"
#include "catalogs/system/network/broker/testing/broker_inbox.h"
#include "catalogs/system/network/broker/testing/broker_services.h"
#include "qev/IScalarDatatypes.h"
#include "sdk/testing/catalog_kernel.h"

namespace Qev::system {
namespace semaine_block_test {

using broker::BrokerDestination;
using broker::BrokerMessage;
using broker::testing::Inbox;
using Qev::testing::DrivenBlock;
using Qev::testing::RunningPatch;

constexpr const char* kFunction = "semaine.data.action.selected.function";
constexpr const char* kBehaviour = "semaine.data.action.selected.behaviour";

using broker::testing::OwnBroker;
using broker::testing::PortOf;
using broker::testing::Unique;
using broker::testing::Within30s;
using broker::testing::CountHolding;

// The test program's own component: FML out on the function topic, the
// answers heard on the behaviour topic.
class Peer {
public:
    explicit Peer(const std::string& uri) : connection_(broker::ConnectToBroker(uri, {}))
    {
        consumer_ = connection_->CreateConsumer(BrokerDestination{true, kBehaviour}, inbox_.Listener());
        producer_ = connection_->CreateProducer(BrokerDestination{true, kFunction});
    }
    ~Peer()
    {
        consumer_.reset();
        connection_->Close();
    }
    void SendFml(const std::string& contentId)
    {
        BrokerMessage message;
        message.text = "<fml/>";
        message.SetProperty("datatype", "FML");
        message.SetProperty("event", "single");
        message.SetProperty("content-id", contentId);
        producer_->Send(message);
    }
    // Whether an answer for that content id came within the wait.
    bool Answered(const std::string& contentId, int count)
    {
        for (const BrokerMessage& answer : inbox_.WaitFor(static_cast<std::size_t>(count))) {
            const std::string* id = answer.Property("content-id");
            if (id != nullptr && *id == contentId) return true;
        }
        return false;
    }
    Inbox inbox_;

private:
    std::unique_ptr<broker::IBrokerConnection> connection_;
    std::unique_ptr<broker::IBrokerConsumer> consumer_;
    std::unique_ptr<broker::IBrokerProducer> producer_;
};

class SemaineQevraCommunication : public broker::testing::RealBrokerTest {
protected:
    static void Place(DrivenBlock& block, const std::string& uri)
    {
        ASSERT_TRUE(block.SetString("SemaineQevraCommunicationIP", "127.0.0.1"));
        ASSERT_TRUE(block.SetInt("SemaineQevraCommunicationPort", PortOf(uri)));
    }
    // The component on the broker at the URI, started, and answering a first FML message.
    static void StartAnswering(DrivenBlock& component, const std::string& uri)
    {
        Place(component, uri);
        ASSERT_TRUE(component.Start()) << ::testing::PrintToString(component.Messages());
        Peer peer(uri);
        peer.SendFml("first");
        ASSERT_TRUE(peer.Answered("first", 1));
    }
};

using Fields = std::map<std::string, std::string>;

Fields ParseAnswer(const std::string& line)
{
    Fields fields;
    std::size_t start = 0;
    while (start < line.size()) {
        std::size_t end = line.find('\t', start);
        if (end == std::string::npos) end = line.size();
        const std::string field = line.substr(start, end - start);
        const std::size_t equals = field.find('=');
        if (equals != std::string::npos) fields[field.substr(0, equals)] = field.substr(equals + 1);
        start = end + 1;
    }
    return fields;
}

TEST_F(SemaineQevraCommunication, AnswersEachFmlMessageWithEmptyBmlCarryingItsProperties)
{
    DrivenBlock block("SemaineQevraCommunication", "system");
    Place(block, uri_);
    // The topic parameter takes no part: the component's topics are fixed.
    ASSERT_TRUE(block.SetString("SemaineQevraCommunicationTopic", Unique("unused")));
    ASSERT_TRUE(block.Start()) << ::testing::PrintToString(block.Messages());

    // Sent in this order; those without an answer come before the last
    // answered one, so that its answer shows they were all handled.
    const std::string messages = R"([
 {"headers": {"datatype": "FML", "event": "single", "content-id": "a", "content-creation-time": "1234567890123",
              "component-content-type": "utterance"}, "body": "<fml>hello</fml>"},
 {"headers": {"datatype": "FML", "event": "start", "content-id": "b", "content-creation-time": "5",
              "component-content-type": "gesture"}, "body": "<fml/>"},
 {"headers": {"datatype": "FML", "event": "end", "content-id": "c", "content-creation-time": "7"}, "body": "<fml/>"},
 {"headers": {"datatype": "FML", "event": "single", "content-id": "d", "component-content-type": "utterance"},
  "body": "<fml/>"},
 {"headers": {"datatype": "fml", "event": "single", "content-id": "lower"}, "body": "<fml/>"},
 {"headers": {"datatype": "BML", "event": "single", "content-id": "bml"}, "body": "<bml/>"},
 {"headers": {"event": "single", "content-id": "none"}, "body": "<fml/>"},
 {"headers": {"datatype": "FML", "content-id": "no event", "component-content-type": "utterance"}, "body": "<fml/>"},
 {"headers": {"datatype": "FML", "event": "single", "content-id": "map", "content-type": "application/x-qevra-map"},
  "body": ""},
 {"headers": {"datatype": "FML", "event": "single", "content-creation-time": "99",
              "component-content-type": "utterance"}, "body": "<fml/>"}
])";
    const std::string file = "/tmp/qev_component_messages_" + std::to_string(::getpid()) + ".json";
    std::ofstream(file) << messages;
    const std::string output =
        tqc::RunProgramForOutput(
            {"/usr/bin/python3", QEV_COMPONENT_PEER, std::to_string(PortOf(uri_)), kFunction, kBehaviour, "5", file})
            .output;
    std::remove(file.c_str());
    std::vector<Fields> answers;
    std::size_t start = 0;
    while (start < output.size()) {
        const std::size_t end = output.find('\n', start);
        const std::string line = output.substr(start, (end == std::string::npos ? output.size() : end) - start);
        if (line.find("datatype=") == 0) answers.push_back(ParseAnswer(line));
        start = end == std::string::npos ? output.size() : end + 1;
    }
    ASSERT_EQ(answers.size(), 5u) << output;

    struct Expected {
        const char* contentId;
        const char* event;
        const char* contentType;
        const char* creationTime;
    };
    const Expected expected[] = {
        {"a", "single", "utterance", "1234567890123"},  // kept as it came, 64 bits
        {"b", "start", "visual-only", "5"},             // another content type
        {"c", "end", "visual-only", "7"},               // no content type
        {"d", "single", "utterance", "-1"},             // no creation time
        {"", "single", "utterance", "99"},              // no content id
    };
    for (std::size_t i = 0; i < answers.size(); ++i) {
        SCOPED_TRACE(expected[i].contentId);
        Fields& answer = answers[i];
        EXPECT_EQ(answer["body"], "<bml></bml>");
        EXPECT_EQ(answer["datatype"], "BML");
        EXPECT_EQ(answer["source"], "SemaineQevraComponent");
        EXPECT_EQ(answer["content-id"], expected[i].contentId);
        EXPECT_EQ(answer["event"], expected[i].event);
        EXPECT_EQ(answer["component-content-type"], expected[i].contentType);
        EXPECT_EQ(answer["content-creation-time"], expected[i].creationTime);
        // Milliseconds since the component started: the whole case is shorter than a minute.
        const long long userTime = std::stoll(answer["usertime"]);
        EXPECT_GE(userTime, 0);
        EXPECT_LT(userTime, 60000);
    }
    // No event and a map message: their texts, as warnings.
    const std::vector<std::string> said = block.Messages();
    EXPECT_EQ(CountHolding(said, "2: SemaineQevraComponent: Message is not event-based, cannot provide event type"), 1)
        << ::testing::PrintToString(said);
    EXPECT_EQ(CountHolding(said, "2: SemaineQevraComponent: Cannot get text for a message of type "), 1)
        << ::testing::PrintToString(said);
    block.Finish();
}

// Fixed topics: the cases with a broker of their own run alone.
TEST_F(SemaineQevraCommunication, OwnBrokerInitDoneAndAFailedInitLeaveTheBrokerBlocksWorking)
{
    const std::string topic = Unique("beside the component");
    // A broker block on the shared broker with one Integer feature "x".
    auto place = [&](DrivenBlock& block, const std::string& prefix) {
        EXPECT_TRUE(block.SetString((prefix + "IP").c_str(), "127.0.0.1"));
        EXPECT_TRUE(block.SetInt((prefix + "Port").c_str(), PortOf(uri_)));
        EXPECT_TRUE(block.SetString((prefix + "Topic").c_str(), topic));
        EXPECT_TRUE(block.SetString((prefix + "FeatureId1").c_str(), "x"));
        EXPECT_TRUE(block.SetInt((prefix + "FeatureType1").c_str(), 4));  // Integer
    };
    DrivenBlock receiver("ActiveMQReceiver", "system");
    place(receiver, "ActiveMQReceiver");
    DrivenBlock sender("ActiveMQSender", "system");
    place(sender, "ActiveMQSender");
    ASSERT_TRUE(receiver.Start()) << ::testing::PrintToString(receiver.Messages());
    ASSERT_TRUE(sender.Start()) << ::testing::PrintToString(sender.Messages());
    std::int32_t value = 0;
    // One message from the sender to the receiver.
    auto carries = [&] {
        ++value;
        auto* input = dynamic_cast<IInt*>(sender.Feed("ActiveMQSenderInput1", "int"));
        if (input == nullptr) return false;
        input->SetValue(value);
        if (!sender.Execute()) return false;
        return RunningPatch::WaitFor([&] {
            return receiver.Execute() && dynamic_cast<IInt*>(receiver.Output("ActiveMQReciverOutput1"))->GetValue() == value;
        });
    };
    ASSERT_TRUE(carries());

    OwnBroker own;
    ASSERT_FALSE(own.Uri().empty()) << "the broker script did not start a broker";
    {
        DrivenBlock component("SemaineQevraCommunication", "system");
        ASSERT_NO_FATAL_FAILURE(StartAnswering(component, own.Uri()));
        EXPECT_TRUE(carries());
        component.Finish();
        EXPECT_TRUE(carries()) << "the component's Done ended the broker blocks' library";

        // Its broker stopped: Init fails with the reason, Done after it.
        own.Down();
        EXPECT_FALSE(component.Start());
        EXPECT_EQ(CountHolding(component.Messages(), "3: Connecting to the broker at 127.0.0.1:" +
                                                         std::to_string(PortOf(own.Uri())) + ": Connection refused."),
                  1)
            << ::testing::PrintToString(component.Messages());
        EXPECT_TRUE(carries());
        component.Finish();
    }
    EXPECT_TRUE(carries()) << "a Done after a failed Init ended the broker blocks' library";
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(carries());
    sender.Finish();
    receiver.Finish();
}

TEST_F(SemaineQevraCommunication, OwnBrokerRestartedUnderARunningComponentIsConnectedAgain)
{
    OwnBroker own;
    ASSERT_FALSE(own.Uri().empty()) << "the broker script did not start a broker";
    DrivenBlock component("SemaineQevraCommunication", "system");
    ASSERT_NO_FATAL_FAILURE(StartAnswering(component, own.Uri()));
    own.Down();
    // Its broker gone is an error that names it, while it tries again.
    const std::string gone = std::to_string(MESSAGE_LEVEL_ERROR) + ": SemaineQevraComponent: The broker at 127.0.0.1:" +
                             std::to_string(PortOf(own.Uri()));
    EXPECT_TRUE(Within30s([&] { return CountHolding(component.Messages(), gone) >= 1; }))
        << ::testing::PrintToString(component.Messages());
    own.Up();
    // The component connects again by itself; until it subscribed again, an
    // FML message is heard by nobody: sent again until answered (bounded).
    Peer peer(own.Uri());
    int sent = 0;
    const bool answered = Within30s([&] {
        peer.SendFml("after " + std::to_string(++sent));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        for (int i = 1; i <= sent; ++i) {
            if (peer.Answered("after " + std::to_string(i), 0)) return true;
        }
        return false;
    });
    EXPECT_TRUE(answered) << sent << " sent";
    component.Finish();
}

}  // namespace semaine_block_test
}  // namespace Qev::system
