#include "catalogs/system/network/activemq_sender.h"

#include <exception>

namespace Qev::system {

using namespace broker;

CActiveMQSender::CActiveMQSender(const OBJECT_CREATIONCTX* context) : CBrokerBlock(context, kSenderKind)
{
    ActivateOn({});
}

CActiveMQSender::~CActiveMQSender() { m_connection.Close(); }

void CActiveMQSender::InitSignature() { DeclareBrokerSignature(); }

void CActiveMQSender::CheckSignature() { RestoreFeatures(); }

void CActiveMQSender::DoneSignature() { ClearFeatures(); }

bool CActiveMQSender::OnInit()
{
    try {
        AcquireLibrary();
    } catch (const IException& e) {
        NotifyError("%s ActiveMq Sender: %s\n", ClockTime().c_str(), e.GetDescription());
        return false;
    } catch (const std::exception& e) {
        NotifyError("%s ActiveMq Sender: %s\n", ClockTime().c_str(), e.what());
        return false;
    }
    m_connected = false;
    m_connected = Connect();
    return true;
}

bool CActiveMQSender::Connect()
{
    m_broken = false;
    std::string reason;
    try {
        m_connection.Open(CurrentBrokerUri(), DestinationName(), UsesTopic(),
                          [this](const std::string& why) {
                              // Told as it happens, though nothing is sent now.
                              m_broken = true;
                              NotifyError("%s ActiveMq Sender: the connection to the broker broke (%s)\n",
                                          ClockTime().c_str(), why.c_str());
                          },
                          StopCheckOfTheEngine());
        m_connection.CreateProducer();
        m_counter = 0;
        return true;
    } catch (const BrokerError& e) {
        reason = e.what();
    } catch (const IException& e) {
        reason = e.GetDescription();
    }
    m_connection.Close();
    NotifyError("%s ActiveMq Sender: Error trying to connect to ActiveMq server: %s\n", ClockTime().c_str(),
                reason.c_str());
    return false;
}

void CActiveMQSender::Disconnect()
{
    m_connection.Close();
    m_connected = false;
}

void CActiveMQSender::Reconnect()
{
    m_connection.Close();
    m_connected = false;
    m_connected = Connect();
}

bool CActiveMQSender::OnExecute()
{
    // A connection that broke since the last message is connected afresh.
    if (m_connected && m_broken) Disconnect();
    if (!m_connected) {
        m_connected = Connect();
        if (!m_connected) return true;
    }
    m_counter = NextMessageNumber(m_counter);
    try {
        Send();
    } catch (const BrokerError& e) {
        NotifyError("ActiveMq Sender: %s\n", e.what());
        // The connection is no longer of use: the next activation connects again.
        Disconnect();
    } catch (const IException& e) {
        NotifyError("ActiveMq Sender: %s\n", e.GetDescription());
    } catch (const std::exception& e) {
        NotifyError("ActiveMq Sender: %s\n", e.what());
    }
    return true;
}

void CActiveMQSender::Send()
{
    BrokerMessage message;
    const std::int32_t type = MessageType();
    if (type == kMapMessage) {
        message.kind = BrokerMessage::Kind::Map;
        message.type = "Map";
        message.map.Set("id", MessageId(m_counter));
        message.map.Set("timestamp", m_counter);
        message.map.Set("duration", std::int32_t{0});
        for (const FeatureRecord& feature : Features())
            ConverterOf(feature).Write(PinValueOf(feature), message.map, feature.label);
    } else if (type == kTextMessage) {
        message.kind = BrokerMessage::Kind::Text;
        message.type = "Text";
        const PinValue text = PinValueOf(Features().front());
        const auto* body = std::get_if<std::string>(&text);
        if (body == nullptr) throw std::logic_error("The first input is not a string input.");
        message.text = *body;
    } else {
        return;
    }
    IBrokerProducer* producer = m_connection.Producer();
    if (producer == nullptr) throw BrokerError("the sender has no producer");
    producer->Send(message);
}

void CActiveMQSender::OnDone()
{
    ReleaseLibrary();
    m_connected = false;
}

}  // namespace Qev::system
