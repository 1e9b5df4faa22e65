#include "catalogs/system/network/broker/broker_block.h"

#include "catalogs/system/network/broker/broker_library.h"
#include "kernel/objects/kernel_time_texts.h"
#include "qev/IBlockLayoutOperations.h"
#include "sdk/block_limits.h"

#include <stdexcept>
#include <type_traits>
#include <variant>
#include "sdk/shared_parameters.h"

namespace Qev::system::broker {

const BrokerBlockKind kReceiverKind = {
    "ActiveMQReceiver",
    "ActiveMQReciverNumOutput",
    "Number of outputs",
    "The number of outputs for the block, each one corresponding to an item of a map message with a different "
    "feature name.",
    true,
    "ActiveMQReciverOutput",
    "Output_",
    "Port the receiver is listening on.",
};
const BrokerBlockKind kSenderKind = {
    "ActiveMQSender",
    "ActiveMQSenderNumInput",
    "Number of inputs",
    "The number of inputs for the block, each one corresponding to an item of a map message with a different "
    "feature name.",
    false,
    "ActiveMQSenderInput",
    "Input_",
    "Port the sender is transmitting over.",
};

namespace {

const std::vector<std::string>& ItemTypeTexts()
{
    static const std::vector<std::string> texts = [] {
        std::vector<std::string> all;
        for (int code = 0; code < kItemTypeCount; ++code) all.emplace_back(ItemTypeOf(code).text);
        return all;
    }();
    return texts;
}

IParameterPinSignature* Grouped(IParameterPinSignature* parameter, std::int32_t group)
{
    parameter->SetGroupIndex(group);
    return parameter;
}

}  // namespace

CBrokerBlock::CBrokerBlock(const OBJECT_CREATIONCTX* context, const BrokerBlockKind& kind)
    : CCatalogBlock(context), m_kind(kind)
{
}

std::string CBrokerBlock::CurrentBrokerUri() const
{
    return BrokerUri(GetParameterDatatype<IString>(ParameterID("IP").c_str())->GetValue(),
                     GetParameterDatatype<IInt>(ParameterID("Port").c_str())->GetValue());
}

std::string CBrokerBlock::DestinationName() const
{
    return GetParameterDatatype<IString>(ParameterID("Topic").c_str())->GetValue();
}

bool CBrokerBlock::UsesTopic() const
{
    return GetParameterDatatype<IInt>(ParameterID("ConnectTo").c_str())->GetValue() != kConnectToQueue;
}

std::int32_t CBrokerBlock::MessageType() const
{
    return GetParameterDatatype<IInt>(ParameterID("MessageType").c_str())->GetValue();
}

void CBrokerBlock::DeclareBrokerSignature()
{
    Grouped(RegisterParameter(pin_info(ParameterID("IP")).opens(OPENED_HOST).name("Host/IP").description("IP address of the ActiveMQ broker.").string_type()), 0);
    GetParameterDatatype<IString>(ParameterID("IP").c_str())->SetValue(kDefaultBrokerHost);
    pin_info port(ParameterID("Port"));
    port.name("Port").description(m_kind.portDescription);
    Grouped(RegisterParameter(WithPortDomain(port)), 0);
    GetParameterDatatype<IInt>(ParameterID("Port").c_str())->SetValue(kDefaultBrokerPort);
    pin_info connectTo(ParameterID("ConnectTo"));
    connectTo.name("Connect to")
        .description("The user can choose to connect to a topic or a queue")
        .run_time(false)
        .combo({"Topic", "Queue"}, true, true);
    Grouped(RegisterParameter(connectTo), 0);
    GetParameterDatatype<IInt>(ParameterID("ConnectTo").c_str())->SetValue(kConnectToTopic);
    DeclareDestination(false);

    pin_info messageType(ParameterID("MessageType"));
    messageType.name("Message Type")
        .description("The type of message that will be used during the communication")
        .run_time(false)
        .combo({"Map", "Text"}, true, true);
    Grouped(RegisterParameter(messageType), 1);
    GetParameterDatatype<IInt>(ParameterID("MessageType").c_str())->SetValue(kMapMessage);
    pin_info count(m_kind.countID);
    count.name(m_kind.countName)
        .description(m_kind.countDescription)
        .run_time(false)
        .int_domain(true)
        .lower_bound(1, true)
        .upper_bound(limits::kMaxDeclaredPins, true).bounds(BOUNDED_COUNT, limits::kMaxDeclaredPins);
    Grouped(RegisterParameter(count), 1);
    GetParameterDatatype<IInt>(m_kind.countID)->SetValue(kDefaultFeatureCount);

    m_features.clear();
    for (std::size_t i = 0; i < static_cast<std::size_t>(kDefaultFeatureCount); ++i) DeclareFeature(i);
}

void CBrokerBlock::DeclareDestination(bool queue)
{
    const std::string id = ParameterID("Topic");
    RemoveParameter(id.c_str());
    Grouped(RegisterParameter(pin_info(id)
                                  .name(queue ? "Queue" : "Topic")
                                  .description(queue ? "The ActiveMQ queue to be subscribed."
                                                     : "The ActiveMQ topic to be subscribed.")
                                  .string_type()),
            0);
    GetParameterDatatype<IString>(id.c_str())->SetValue(queue ? kDefaultQueueName : kDefaultTopicName);
}

void CBrokerBlock::DeclareFeature(std::size_t index)
{
    const std::string n = std::to_string(index + 1);
    FeatureRecord feature;
    feature.labelID = ParameterID("FeatureId") + n;
    feature.typeID = ParameterID("FeatureType") + n;
    feature.pinID = m_kind.pinIDPrefix + n;
    feature.label = "FEATURE_" + n;
    feature.code = kDefaultItemType;
    Grouped(RegisterParameter(pin_info(feature.labelID)
                                  .name("Feature " + n)
                                  .description("Label of feature number " + n + ".")
                                  .run_time(false)
                                  .string_type()),
            2);
    GetParameterDatatype<IString>(feature.labelID.c_str())->SetValue(feature.label.c_str());
    pin_info type(feature.typeID);
    type.name("Type of feature " + n)
        .description("The ActiveMQ type for feature number " + n + ".")
        .run_time(false)
        .combo(ItemTypeTexts(), true, true);
    Grouped(RegisterParameter(type), 2);
    GetParameterDatatype<IInt>(feature.typeID.c_str())->SetValue(feature.code);
    ConverterFor(feature.code);
    RegisterPin(feature);
    if (m_features.size() <= index) m_features.resize(index + 1);
    m_features[index] = feature;
}

void CBrokerBlock::RestoreFeatures()
{
    const std::int32_t count = GetParameterDatatype<IInt>(m_kind.countID)->GetValue();
    if (count < 1) throw CLogicExceptionImpl("The number of features is out of range.\n");
    m_features.assign(static_cast<std::size_t>(count), FeatureRecord{});
    for (std::size_t i = 0; i < m_features.size(); ++i) {
        const std::string n = std::to_string(i + 1);
        FeatureRecord& feature = m_features[i];
        feature.labelID = ParameterID("FeatureId") + n;
        feature.typeID = ParameterID("FeatureType") + n;
        feature.pinID = m_kind.pinIDPrefix + n;
        feature.label = GetParameterDatatype<IString>(feature.labelID.c_str())->GetValue();
        feature.code = GetParameterDatatype<IInt>(feature.typeID.c_str())->GetValue();
        ConverterFor(feature.code);
        if (m_kind.outputs) {
            GetOutputSignature(feature.pinID.c_str());
        } else {
            GetInputSignature(feature.pinID.c_str());
            SetActivatingInput(feature.pinID.c_str(), true);
        }
    }
}

void CBrokerBlock::RegisterPin(const FeatureRecord& feature)
{
    const ItemTypeRecord& type = ItemTypeOf(feature.code);
    const std::string n = feature.pinID.substr(std::string(m_kind.pinIDPrefix).size());
    pin_info pin(feature.pinID);
    pin.name(m_kind.pinNamePrefix + n).description("ActiveMQ map message feature number " + n + ".");
    if (m_kind.outputs) {
        RegisterKernelOutput(pin, type.pinClass);
    } else {
        RegisterKernelInput(pin, type.pinClass);
        SetActivatingInput(feature.pinID.c_str(), true);
    }
}

void CBrokerBlock::UnregisterPin(const FeatureRecord& feature)
{
    if (m_kind.outputs) {
        Signature().RemoveOutput(feature.pinID.c_str());
    } else {
        SetActivatingInput(feature.pinID.c_str(), false);
        RemoveInput(feature.pinID.c_str());
    }
}

void CBrokerBlock::RebuildPins()
{
    for (const FeatureRecord& feature : m_features) UnregisterPin(feature);
    for (FeatureRecord& feature : m_features) {
        feature.code = GetParameterDatatype<IInt>(feature.typeID.c_str())->GetValue();
        ConverterFor(feature.code);
        RegisterPin(feature);
    }
}

void CBrokerBlock::RemoveFeature(std::size_t index)
{
    const FeatureRecord& feature = m_features[index];
    UnregisterPin(feature);
    RemoveParameter(feature.labelID.c_str());
    RemoveParameter(feature.typeID.c_str());
    if (auto* layout = dynamic_cast<IBlockLayoutOperations*>(GetLayout())) {
        layout->RemoveParameterLayout(feature.typeID.c_str());
    }
}

void CBrokerBlock::SetEnabled(const std::string& id, bool enabled)
{
    GetParameterSignature(id.c_str())->SetEnabled(enabled);
}

void CBrokerBlock::SetFeatureParametersEnabled(bool enabled)
{
    SetEnabled(m_kind.countID, enabled);
    SetEnabled(m_features.front().labelID, enabled);
    SetEnabled(m_features.front().typeID, enabled);
}

void CBrokerBlock::OnChangedParameter(const std::string& id)
{
    try {
        // 1. Where the broker is: reconnect now only while active.
        if (id == ParameterID("IP") || id == ParameterID("Port") || id == ParameterID("Topic")) {
            auto* scheduling = GetSchedulingInfo();
            if (scheduling != nullptr && scheduling->GetRunState() != 0) Reconnect();
        }
        // 2. Topic or queue: the destination parameter again, with its default.
        if (id == ParameterID("ConnectTo")) {
            DeclareDestination(!UsesTopic());
            FireSignatureChanged();
        }
        // 3. Map or text messages.
        if (id == ParameterID("MessageType")) {
            const bool text = MessageType() == kTextMessage;
            if (text) {
                GetParameterDatatype<IInt>(m_kind.countID)->SetValue(1);
                for (std::size_t i = m_features.size(); i-- > 1;) RemoveFeature(i);
                m_features.resize(1);
                GetParameterDatatype<IInt>(m_features.front().typeID.c_str())->SetValue(
                    static_cast<std::int32_t>(ItemType::String));
            }
            SetFeatureParametersEnabled(!text);
            OnMessageTypeChanged(text);
            if (text) RebuildPins();
            FireSignatureChanged();
        }
        // 4. The count of features.
        if (id == m_kind.countID) {
            const auto count = static_cast<std::size_t>(GetParameterDatatype<IInt>(m_kind.countID)->GetValue());
            if (count != m_features.size()) {
                for (std::size_t i = m_features.size(); i < count; ++i) DeclareFeature(i);
                for (std::size_t i = count; i < m_features.size(); ++i) RemoveFeature(i);
                m_features.resize(count);
                FireSignatureChanged();
            }
        }
        // 5. and 6. A feature's type or label.
        for (FeatureRecord& feature : m_features) {
            if (id == feature.typeID) {
                RebuildPins();
                FireSignatureChanged();
                break;
            }
            if (id == feature.labelID) {
                feature.label = GetParameterDatatype<IString>(feature.labelID.c_str())->GetValue();
                break;
            }
        }
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    } catch (const std::logic_error& e) {
        NotifyError("%s", e.what());
    }
}

namespace {

IDatatype* PinDatatype(IDatatype* datatype)
{
    if (datatype == nullptr) throw std::logic_error("The feature's pin has no value.");
    return datatype;
}

}  // namespace

void CBrokerBlock::SetPinValue(const FeatureRecord& feature, const PinValue& value)
{
    IDatatype* datatype = PinDatatype(m_kind.outputs ? GetOutputSignature(feature.pinID.c_str())->GetDatatype()
                                                     : GetInputSignature(feature.pinID.c_str())->GetDatatype());
    const bool set = std::visit(
        [&](const auto& v) -> bool {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, bool>) {
                auto* pin = dynamic_cast<IBool*>(datatype);
                return pin != nullptr && (pin->SetValue(v), true);
            } else if constexpr (std::is_same_v<V, unsigned char>) {
                auto* pin = dynamic_cast<IByte*>(datatype);
                return pin != nullptr && (pin->SetValue(v), true);
            } else if constexpr (std::is_same_v<V, std::int32_t>) {
                auto* pin = dynamic_cast<IInt*>(datatype);
                return pin != nullptr && (pin->SetValue(v), true);
            } else if constexpr (std::is_same_v<V, double>) {
                auto* pin = dynamic_cast<IDouble*>(datatype);
                return pin != nullptr && (pin->SetValue(v), true);
            } else {
                auto* pin = dynamic_cast<IString*>(datatype);
                return pin != nullptr && (pin->SetValue(v.c_str()), true);
            }
        },
        value);
    if (!set) throw std::logic_error("The feature's pin is not of the feature's type.");
}

PinValue CBrokerBlock::PinValueOf(const FeatureRecord& feature) const
{
    IDatatype* datatype = PinDatatype(m_kind.outputs ? GetOutputSignature(feature.pinID.c_str())->GetDatatype()
                                                     : GetInputSignature(feature.pinID.c_str())->GetDatatype());
    if (auto* pin = dynamic_cast<IBool*>(datatype)) return PinValue(pin->GetValue());
    if (auto* pin = dynamic_cast<IByte*>(datatype)) return PinValue(static_cast<unsigned char>(pin->GetValue()));
    if (auto* pin = dynamic_cast<IInt*>(datatype)) return PinValue(static_cast<std::int32_t>(pin->GetValue()));
    if (auto* pin = dynamic_cast<IDouble*>(datatype)) return PinValue(pin->GetValue());
    if (auto* pin = dynamic_cast<IString*>(datatype)) return PinValue(std::string(pin->GetValue()));
    throw std::logic_error("The feature's pin is not of the feature's type.");
}

std::string CBrokerBlock::ClockTime()
{
    IClock* clock = GetClock();
    return FormatTime(clock != nullptr ? clock->GetTime() : 0, "%4_H:%2M:%2S.%3m");
}

void CBrokerBlock::AcquireLibrary()
{
    if (!m_holdsLibrary) {
        AcquireBrokerLibrary();
        m_holdsLibrary = true;
    }
}

void CBrokerBlock::ReleaseLibrary()
{
    m_connection.Close();
    if (m_holdsLibrary) {
        m_holdsLibrary = false;
        ReleaseBrokerLibrary();
    }
}

}  // namespace Qev::system::broker
