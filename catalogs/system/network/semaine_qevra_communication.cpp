#include "catalogs/system/network/semaine_qevra_communication.h"

#include <exception>

#include "catalogs/system/network/broker/broker_connection.h"
#include "catalogs/system/network/broker/broker_library.h"
#include "catalogs/system/network/broker/failover_connection.h"
#include "sdk/shared_parameters.h"

namespace Qev::system {

using namespace broker;

namespace {

constexpr const char* kIPParameter = "SemaineQevraCommunicationIP";
constexpr const char* kPortParameter = "SemaineQevraCommunicationPort";
constexpr const char* kTopicParameter = "SemaineQevraCommunicationTopic";
constexpr const char* kFmlDatatype = "FML";
constexpr const char* kBmlDatatype = "BML";
constexpr const char* kUtterance = "utterance";
constexpr const char* kVisualOnly = "visual-only";

}  // namespace

std::string FailoverBrokerUri(const std::string& host, std::int32_t port)
{
    return std::string(kFailoverScheme) + "(" + BrokerUri(host, port) + ")";
}

CSemaineQevraComponent::CSemaineQevraComponent(const std::string& uri) : Component(kQevraComponentName)
{
    AddReceiver(std::make_unique<Receiver>(uri, kFunctionTopic));
    m_bmlSender = &AddSender(std::make_unique<Sender>(uri, kBehaviourTopic, kBmlDatatype, kQevraComponentName));
}

void CSemaineQevraComponent::HandleMessage(const ComponentMessage& message, const Receiver&)
{
    if (message.Datatype() != kFmlDatatype) return;
    const std::string contentType = message.ContentType();
    static_cast<void>(message.Text());  // only a text message is FML
    const std::string answerType = contentType == kUtterance ? kUtterance : kVisualOnly;
    const std::string contentId = message.ContentId();
    const std::string event = message.EventType();
    const std::int64_t creationTime = message.ContentCreationTime();
    m_bmlSender->SendTextMessage(kEmptyBml, MetaTime(), event, contentId, creationTime, answerType);
}

CSemaineQevraCommunication::CSemaineQevraCommunication(const OBJECT_CREATIONCTX* context) : CCatalogBlock(context)
{
    GetSchedulingInfo()->SetOnRequestActivation(true);
}

CSemaineQevraCommunication::~CSemaineQevraCommunication()
{
    m_runner.reset();
    if (m_holdsLibrary) ReleaseBrokerLibrary();
    m_topic.clear();
    m_uri.clear();
}

void CSemaineQevraCommunication::InitSignature()
{
    RegisterParameter(pin_info(kIPParameter).opens(OPENED_HOST).name("Host/IP").description("Host/IP").string_type());
    GetParameterDatatype<IString>(kIPParameter)->SetValue(kDefaultBrokerHost);
    pin_info port(kPortParameter);
    port.name("Port").description("Port");
    RegisterParameter(WithPortDomain(port));
    GetParameterDatatype<IInt>(kPortParameter)->SetValue(kDefaultBrokerPort);
    RegisterParameter(pin_info(kTopicParameter).name("Topic").description("Topic name").string_type());
    GetParameterDatatype<IString>(kTopicParameter)->SetValue(kDefaultTopicName);
}

bool CSemaineQevraCommunication::OnInit()
{
    try {
        const std::string host = GetParameterDatatype<IString>(kIPParameter)->GetValue();
        const std::int32_t port = GetParameterDatatype<IInt>(kPortParameter)->GetValue();
        m_topic = GetParameterDatatype<IString>(kTopicParameter)->GetValue();
        m_uri = FailoverBrokerUri(host, port);
        // The module's one count of broker users: the receivers and senders
        // that run beside this block keep the library.
        if (!m_holdsLibrary) {
            AcquireBrokerLibrary();
            m_holdsLibrary = true;
        }
        std::vector<std::unique_ptr<Component>> components;
        auto component = std::make_unique<CSemaineQevraComponent>(m_uri);
        // A message the component cannot answer is told as the block's
        // warning (posted from the component's thread; Done joins it first).
        component->SetErrorHandler([this](const std::string& text) {
            NotifyWarning("%s: %s\n", kQevraComponentName, text.c_str());
        });
        // Its broker gone is an error of the run (the connection tries again
        // by itself meanwhile).
        component->SetBrokenHandler([this](const std::string& text) {
            NotifyError("%s: %s\n A new connection is being tried\n", kQevraComponentName, text.c_str());
        });
        components.push_back(std::move(component));
        auto runner = std::make_unique<ComponentRunner>(std::move(components));
        runner->Go();
        m_runner = std::move(runner);
        return true;
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    } catch (const std::exception& e) {
        NotifyError("%s", e.what());
    }
    return false;
}

void CSemaineQevraCommunication::OnDone()
{
    m_runner.reset();
    // Released only when this block's Init acquired it.
    if (m_holdsLibrary) {
        m_holdsLibrary = false;
        ReleaseBrokerLibrary();
    }
}

}  // namespace Qev::system
