#include "catalogs/system/network/activemq_receiver.h"

#include <exception>
#include <utility>

namespace Qev::system {

using namespace broker;

namespace {

constexpr const char* kIgnoreType = "ActiveMQReceiverIgnoreMessageType";
constexpr const char* kSetID = "ActiveMQReceiverSetID";
constexpr const char* kSetTimestamp = "ActiveMQReceiverSetTimestamp";
constexpr const char* kSetDuration = "ActiveMQReceiverSetDuration";
constexpr const char* kOutputID = "ActiveMQReciverOutputID";
constexpr const char* kOutputTimestamp = "ActiveMQReciverOutputTimestamp";
constexpr const char* kOutputDuration = "ActiveMQReciverOutputDuration";
// The map items that the metadata outputs read; never matched with labels.
constexpr const char* kIDItem = "id";
constexpr const char* kTimestampItem = "timestamp";
constexpr const char* kDurationItem = "duration";

constexpr const char* kTypeError =
    "ActiveMqReceiver: error, the received message type doesn't correspond to the block's settings\n";
constexpr const char* kOtherKindWarning =
    "ActiveMqReceiver: a %s message was received while the block reads %s messages; it is ignored\n";

// The metadata outputs in their order: parameter, output, name, description, datatype.
struct MetadataOutput {
    const char* parameter;
    const char* output;
    const char* name;
    const char* description;
    const char* classID;
};
constexpr MetadataOutput kMetadata[] = {
    {kSetID, kOutputID, "ID", "The ID of the ActiveMQ map message.", "string"},
    {kSetTimestamp, kOutputTimestamp, "Timestamp", "The timestamp of the ActiveMQ map message.", "int"},
    {kSetDuration, kOutputDuration, "Duration", "The duration of the ActiveMQ map message.", "int"},
};

}  // namespace

CActiveMQReceiver::CActiveMQReceiver(const OBJECT_CREATIONCTX* context) : CBrokerBlock(context, kReceiverKind)
{
    GetSchedulingInfo()->SetOnRequestActivation(true);
}

CActiveMQReceiver::~CActiveMQReceiver() { m_connection.Close(); }

void CActiveMQReceiver::InitSignature()
{
    DeclareBrokerSignature();
    auto grouped = [](IParameterPinSignature* parameter) { parameter->SetGroupIndex(1); };
    RegisterBoolParameter(pin_info(kIgnoreType)
                              .name("Ignore Message Type")
                              .description("Whether the block has to check the type associated to the received "
                                           "message or not\nWarning: without the check a message of another "
                                           "sender is read as the selected message type's content."),
                          false);
    grouped(GetParameterSignature(kIgnoreType));
    const struct {
        const char* id;
        const char* name;
        const char* description;
    } extracts[] = {
        {kSetID, "Extract ID", "If set, the ID of the ActiveMQ map message is extracted and returned as output."},
        {kSetTimestamp, "Extract timestamp",
         "If set, the timestamp of the ActiveMQ map message is extracted and returned as output."},
        {kSetDuration, "Extract duration",
         "If set, the duration associated to the ActiveMQ message is extracted and returned as output."},
    };
    for (const auto& extract : extracts) {
        RegisterBoolParameter(pin_info(extract.id).name(extract.name).description(extract.description).run_time(false),
                              false);
        grouped(GetParameterSignature(extract.id));
    }
}

void CActiveMQReceiver::CheckSignature()
{
    for (const char* id : {kIgnoreType, kSetID, kSetTimestamp, kSetDuration}) GetParameterSignature(id);
    RestoreFeatures();
}

void CActiveMQReceiver::DoneSignature() { ClearFeatures(); }

bool CActiveMQReceiver::Extracts(const char* parameter) const
{
    return GetParameterDatatype<IBool>(parameter)->GetValue();
}

bool CActiveMQReceiver::OnInit()
{
    try {
        AcquireLibrary();
        {
            std::lock_guard guard(m_lock);
            m_pending = Pending{};
            m_pending.features.resize(Features().size());
        }
        m_connected = false;
        m_connected = Connect();
        ResetOutputs();
        return true;
    } catch (const IException& e) {
        NotifyError("ActiveMq Receiver: %s\n", e.GetDescription());
    } catch (const std::exception& e) {
        NotifyError("ActiveMq Receiver: %s\n", e.what());
    }
    return false;
}

void CActiveMQReceiver::ResetOutputs()
{
    for (const MetadataOutput& metadata : kMetadata) {
        if (!Extracts(metadata.parameter)) continue;
        IDatatype* datatype = GetOutputSignature(metadata.output)->GetDatatype();
        if (auto* text = dynamic_cast<IString*>(datatype)) text->SetValue("");
        if (auto* number = dynamic_cast<IInt*>(datatype)) number->SetValue(0);
    }
    for (const FeatureRecord& feature : Features()) {
        IDatatype* datatype = GetOutputSignature(feature.pinID.c_str())->GetDatatype();
        if (auto* pin = dynamic_cast<IBool*>(datatype)) pin->SetValue(false);
        if (auto* pin = dynamic_cast<IByte*>(datatype)) pin->SetValue(0);
        if (auto* pin = dynamic_cast<IInt*>(datatype)) pin->SetValue(0);
        if (auto* pin = dynamic_cast<IDouble*>(datatype)) pin->SetValue(0.0);
        if (auto* pin = dynamic_cast<IString*>(datatype)) pin->SetValue("");
    }
}

bool CActiveMQReceiver::Connect()
{
    std::uint64_t attempt = 0;
    {
        std::lock_guard guard(m_attemptLock);
        attempt = ++m_attempt;
        m_attemptOpen = false;
        m_brokeWhileOpening.clear();
    }
    std::string reason;
    try {
        m_connection.Open(CurrentBrokerUri(), DestinationName(), UsesTopic(),
                          [this, attempt](const std::string& why) { OnConnectionBroken(attempt, why); },
                          StopCheckOfTheEngine());
        m_connection.CreateConsumer([this](const BrokerMessage& message) { OnMessage(message); });
        std::lock_guard guard(m_attemptLock);
        if (m_brokeWhileOpening.empty()) {
            m_attemptOpen = true;
            return true;
        }
        reason = m_brokeWhileOpening;
    } catch (const BrokerError& e) {
        reason = e.what();
    } catch (const IException& e) {
        reason = e.GetDescription();
    }
    m_connection.Close();
    NotifyError("%s ActiveMq Receiver failed to connect: %s\n A new connection will be tried in 10 seconds\n",
                ClockTime().c_str(), reason.c_str());
    RetryLater();
    return false;
}

void CActiveMQReceiver::RetryLater()
{
    GetSchedulingInfo()->GetOnRequestActivationInfo()->GetActivationRequest()->RequestActivation(kRetryDelay);
}

void CActiveMQReceiver::OnConnectionBroken(std::uint64_t attempt, const std::string& reason)
{
    {
        std::lock_guard guard(m_attemptLock);
        if (attempt != m_attempt)
            return;  // an attempt given up already
        if (!m_attemptOpen) {
            // Connect is still on its way: it reports the failure itself.
            if (m_brokeWhileOpening.empty())
                m_brokeWhileOpening = reason;
            return;
        }
        m_attemptOpen = false;
    }
    // A broker stopped or restarted: not connected any more, another try in 10 s.
    m_connected = false;
    NotifyError("%s ActiveMq Receiver: the connection to the broker broke (%s)\n A new connection will be tried in "
                "10 seconds\n",
                ClockTime().c_str(), reason.c_str());
    RetryLater();
}

void CActiveMQReceiver::Reconnect()
{
    m_connected = false;
    m_connection.Close();
    m_connected = Connect();
}

bool CActiveMQReceiver::OnExecute()
{
    try {
        if (!m_connected) {
            m_connection.Close();
            m_connected = Connect();
            return true;
        }
        Pending pending;
        {
            std::lock_guard guard(m_lock);
            pending = std::move(m_pending);
            m_pending = Pending{};
            m_pending.features.resize(Features().size());
        }
        const TIME now = GetClock()->GetTime();
        auto metadata = [&](const char* parameter, const char* output) -> IDatatype* {
            if (!Extracts(parameter)) return nullptr;
            IDatatype* datatype = GetOutputSignature(output)->GetDatatype();
            datatype->SetCreationTime(now);
            return datatype;
        };
        if (IDatatype* id = metadata(kSetID, kOutputID); id != nullptr && pending.id)
            interface_cast<IString>(id)->SetValue(pending.id->c_str());
        if (IDatatype* timestamp = metadata(kSetTimestamp, kOutputTimestamp); timestamp != nullptr && pending.timestamp)
            interface_cast<IInt>(timestamp)->SetValue(*pending.timestamp);
        if (IDatatype* duration = metadata(kSetDuration, kOutputDuration); duration != nullptr && pending.duration)
            interface_cast<IInt>(duration)->SetValue(*pending.duration);
        for (std::size_t i = 0; i < Features().size(); ++i) {
            const FeatureRecord& feature = Features()[i];
            if (i < pending.features.size() && pending.features[i]) SetPinValue(feature, *pending.features[i]);
            GetOutputSignature(feature.pinID.c_str())->GetDatatype()->SetCreationTime(now);
        }
    } catch (const IException& e) {
        NotifyError("ActiveMq Receiver: %s\n", e.GetDescription());
    } catch (const std::exception& e) {
        NotifyError("ActiveMq Receiver: %s\n", e.what());
    }
    return true;
}

void CActiveMQReceiver::OnDone()
{
    ReleaseLibrary();
}

void CActiveMQReceiver::OnMessage(const BrokerMessage& message)
{
    try {
        const std::int32_t configured = MessageType();
        if (configured != kMapMessage && configured != kTextMessage) return;
        const bool wantsMap = configured == kMapMessage;
        if (!GetParameterDatatype<IBool>(kIgnoreType)->GetValue()) {
            if (message.type != (wantsMap ? "Map" : "Text")) {
                NotifyError("%s", kTypeError);
                return;
            }
        }
        const bool isMap = message.kind == BrokerMessage::Kind::Map;
        if (isMap != wantsMap) {
            NotifyWarning(kOtherKindWarning, isMap ? "map" : "text", wantsMap ? "map" : "text");
            return;
        }
        // Read everything first: a failing item leaves the values kept as they were.
        Pending read;
        read.features.resize(Features().size());
        if (wantsMap) {
            const MapBody& map = message.map;
            for (const auto& [name, value] : map.Items()) {
                static_cast<void>(value);
                if (name == kIDItem) {
                    if (Extracts(kSetID)) read.id = map.GetString(name);
                } else if (name == kTimestampItem) {
                    if (Extracts(kSetTimestamp)) read.timestamp = map.GetInt(name);
                } else if (name == kDurationItem) {
                    if (Extracts(kSetDuration)) read.duration = map.GetInt(name);
                } else {
                    for (std::size_t i = 0; i < Features().size(); ++i) {
                        const FeatureRecord& feature = Features()[i];
                        if (feature.label == name) read.features[i] = ConverterOf(feature).Read(map, name);
                    }
                }
            }
        } else if (!read.features.empty()) {
            read.features[0] = PinValue(message.text);
        }
        {
            std::lock_guard guard(m_lock);
            if (read.id) m_pending.id = std::move(read.id);
            if (read.timestamp) m_pending.timestamp = read.timestamp;
            if (read.duration) m_pending.duration = read.duration;
            m_pending.features.resize(read.features.size());
            for (std::size_t i = 0; i < read.features.size(); ++i)
                if (read.features[i]) m_pending.features[i] = std::move(read.features[i]);
        }
        RequestActivation();
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    } catch (const std::exception& e) {
        NotifyError("%s\n", e.what());
    }
}

void CActiveMQReceiver::RebuildOutputs()
{
    for (const MetadataOutput& metadata : kMetadata) {
        if (FindOutputSignature(metadata.output) != nullptr) Signature().RemoveOutput(metadata.output);
    }
    for (const MetadataOutput& metadata : kMetadata) {
        if (Extracts(metadata.parameter))
            RegisterKernelOutput(pin_info(metadata.output).name(metadata.name).description(metadata.description),
                                 metadata.classID);
    }
    RebuildPins();
}

void CActiveMQReceiver::OnMessageTypeChanged(bool text)
{
    for (const MetadataOutput& metadata : kMetadata) {
        if (text) {
            GetParameterDatatype<IBool>(metadata.parameter)->SetValue(false);
            if (FindOutputSignature(metadata.output) != nullptr) Signature().RemoveOutput(metadata.output);
        }
        GetParameterSignature(metadata.parameter)->SetEnabled(!text);
    }
}

void CActiveMQReceiver::OnChangedParameter(const std::string& id)
{
    CBrokerBlock::OnChangedParameter(id);
    try {
        for (const MetadataOutput& metadata : kMetadata) {
            if (id != metadata.parameter) continue;
            RebuildOutputs();
            FireSignatureChanged();
        }
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    } catch (const std::exception& e) {
        NotifyError("%s", e.what());
    }
}

}  // namespace Qev::system
