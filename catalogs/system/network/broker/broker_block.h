#pragma once
// What the broker receiver and sender blocks share: their connection
// parameters, message type and count of features, the features (per
// feature a label and an item type parameter and one pin: an output of the
// receiver, an input of the sender), the reshaping of the signature when
// those parameters change, and the module's broker library held between
// Init and Done.
//
// Parameters (prefix "ActiveMQReceiver" or "ActiveMQSender"):
//   prefix+"IP"          "Host/IP"      string, kDefaultBrokerHost       group 0, run-time
//   prefix+"Port"        "Port"         int >= 1, kDefaultBrokerPort     group 0, run-time
//   prefix+"ConnectTo"   "Connect to"   combo Topic/Queue, 0             group 0
//   prefix+"Topic"       "Topic"/"Queue" string, kDefaultTopicName       group 0, run-time
//   prefix+"MessageType" "Message Type" combo Map/Text, 0                group 1
//   count                "Number of outputs"/"Number of inputs", int >= 1, 1   group 1
//   per feature n: prefix+"FeatureId"+n "Feature n" string "FEATURE_n",
//                  prefix+"FeatureType"+n "Type of feature n" combo of the item
//                  types, kDefaultItemType (group 2), and the pin.
#include <cstdint>
#include <string>
#include <vector>

#include "catalogs/system/network/broker/broker_connection.h"
#include "catalogs/system/network/broker/broker_items.h"
#include "sdk/catalog_block.h"

namespace Qev::system::broker {

// The ids and texts that tell the two blocks apart.
struct BrokerBlockKind {
    const char* prefix;
    const char* countID;
    const char* countName;
    const char* countDescription;
    // Feature pins: outputs (receiver) or inputs (sender).
    bool outputs;
    const char* pinIDPrefix;
    const char* pinNamePrefix;
    const char* portDescription;
};
extern const BrokerBlockKind kReceiverKind;
extern const BrokerBlockKind kSenderKind;

inline constexpr std::int32_t kMapMessage = 0;
inline constexpr std::int32_t kTextMessage = 1;
inline constexpr std::int32_t kConnectToTopic = 0;
inline constexpr std::int32_t kConnectToQueue = 1;
inline constexpr std::int32_t kDefaultFeatureCount = 1;

class CBrokerBlock : public CCatalogBlock {
public:
    CBrokerBlock(const OBJECT_CREATIONCTX* context, const BrokerBlockKind& kind);

    // One feature: its pin, label and type parameter ids, the label its pin
    // carries and its item type.
    struct FeatureRecord {
        std::string pinID;
        std::string labelID;
        std::string typeID;
        std::string label;
        int code = kDefaultItemType;
    };
    const std::vector<FeatureRecord>& Features() const { return m_features; }
    // The converter of the feature's item type.
    const ItemConverter& ConverterOf(const FeatureRecord& feature) const { return ConverterFor(feature.code); }

    std::string ParameterID(const char* suffix) const { return std::string(m_kind.prefix) + suffix; }
    // "tcp://" + host + ":" + port from the current parameter values.
    std::string CurrentBrokerUri() const;
    std::string DestinationName() const;
    bool UsesTopic() const;
    std::int32_t MessageType() const;

protected:
    // InitSignature: the parameters and the default features.
    void DeclareBrokerSignature();
    // CheckSignature: the features of a loaded signature.
    void RestoreFeatures();
    // DoneSignature.
    void ClearFeatures() { m_features.clear(); }

    // The rules of a changed parameter; an IException is posted as the
    // block's error.
    void OnChangedParameter(const std::string& id) override;
    // Host, port or destination changed while the block is active: close
    // and connect again (the blocks' own connect routines).
    virtual void Reconnect() {}
    // The message type changed to Text (true) or Map (false), after the
    // shared steps and before the pins are rebuilt.
    virtual void OnMessageTypeChanged(bool /*text*/) {}
    // The block's broker library: acquired in Init, released in Done.
    void AcquireLibrary();
    void ReleaseLibrary();

    // Every feature pin removed and declared again, in feature order, with
    // the current item types (after the pins that the block declares first).
    void RebuildPins();
    // The engine clock's time as the blocks' messages show it ("%4_H:%2M:%2S.%3m").
    std::string ClockTime();
    // The engine's stop request, for a connect that waits on the broker (in
    // Init among others): a stop gives the connect up at once.
    StopCheck StopCheckOfTheEngine()
    {
        return [this] { return IsStopRequested(); };
    }
    // The value of a feature's pin: the receiver's output takes it, the
    // sender's input gives it. std::logic_error when the pin's datatype is
    // not the feature's.
    void SetPinValue(const FeatureRecord& feature, const PinValue& value);
    PinValue PinValueOf(const FeatureRecord& feature) const;

    BrokerConnection m_connection;

private:
    void DeclareFeature(std::size_t index);
    void RemoveFeature(std::size_t index);
    void RegisterPin(const FeatureRecord& feature);
    void UnregisterPin(const FeatureRecord& feature);
    void DeclareDestination(bool queue);
    void SetFeatureParametersEnabled(bool enabled);
    void SetEnabled(const std::string& id, bool enabled);

    const BrokerBlockKind& m_kind;
    std::vector<FeatureRecord> m_features;
    bool m_holdsLibrary = false;
};

}  // namespace Qev::system::broker
