#pragma once
// SemaineQevraCommunication ("SemaineQevraCommunication"): runs the component
// "SemaineQevraComponent" between Init and Done. It listens on the topic
// "semaine.data.action.selected.function" and answers every FML message with
// "<bml></bml>" on "semaine.data.action.selected.behaviour" (datatype "BML",
// the component's name as source), carrying over the message's event, content
// id and content creation time (-1 when absent); the content type is kept
// when it is "utterance", else "visual-only". The broker is reached at
// "failover:(tcp://host:port)", connected again by itself when it restarts.
// No pins; the block never executes.
//
// Parameters (design and run time; read at the next Init):
//   "SemaineQevraCommunicationIP"    "Host/IP" string, kDefaultBrokerHost
//   "SemaineQevraCommunicationPort"  "Port"    int,    kDefaultBrokerPort
//   "SemaineQevraCommunicationTopic" "Topic"   string, kDefaultTopicName (kept,
//                                    not used: the topics are fixed)
#include <memory>
#include <string>

#include "catalogs/system/network/broker/broker_component.h"
#include "sdk/catalog_block.h"

namespace Qev::system {

inline constexpr const char* kFunctionTopic = "semaine.data.action.selected.function";
inline constexpr const char* kBehaviourTopic = "semaine.data.action.selected.behaviour";
inline constexpr const char* kQevraComponentName = "SemaineQevraComponent";
inline constexpr const char* kEmptyBml = "<bml></bml>";

// "failover:(tcp://" + host + ":" + port + ")".
std::string FailoverBrokerUri(const std::string& host, std::int32_t port);

class CSemaineQevraComponent final : public broker::Component {
public:
    explicit CSemaineQevraComponent(const std::string& uri);

protected:
    void HandleMessage(const broker::ComponentMessage& message, const broker::Receiver& receiver) override;

private:
    broker::Sender* m_bmlSender = nullptr;
};

class CSemaineQevraCommunication final : public CCatalogBlock {
public:
    explicit CSemaineQevraCommunication(const OBJECT_CREATIONCTX* context);
    ~CSemaineQevraCommunication() override;

protected:
    void InitSignature() override;
    bool OnInit() override;
    void OnDone() override;

private:
    std::string m_topic;
    std::string m_uri;
    std::unique_ptr<broker::ComponentRunner> m_runner;
    bool m_holdsLibrary = false;
};

}  // namespace Qev::system
