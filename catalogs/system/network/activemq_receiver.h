#pragma once
// ActiveMQReceiver ("ActiveMQReceiver"): every message of a broker's topic or
// queue as output values. A map message's items go to the features' outputs
// by label (and, when asked for, its "id", "timestamp" and "duration" items
// to the metadata outputs); a text message's body goes to the first output.
// Messages arrive on the broker client's thread: they are kept there under
// the block's lock and the block asks for an activation, whose Execute puts
// the latest values on the outputs and stamps them. A broker that cannot be
// reached, or a connection that breaks, is tried again every 10 s.
//
// Parameters: the shared broker parameters (broker_block.h, prefix
//             "ActiveMQReceiver", count "ActiveMQReciverNumOutput"), and
//   "ActiveMQReceiverIgnoreMessageType" bool, false, group 1, run-time
//   "ActiveMQReceiverSetID"             bool, false, group 1
//   "ActiveMQReceiverSetTimestamp"      bool, false, group 1
//   "ActiveMQReceiverSetDuration"       bool, false, group 1
// Outputs:    "ActiveMQReciverOutputID" (string), "ActiveMQReciverOutputTimestamp"
//             (int), "ActiveMQReciverOutputDuration" (int) while extracted,
//             then "ActiveMQReciverOutput"+n per feature.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "catalogs/system/network/broker/broker_block.h"

namespace Qev::system {

class CActiveMQReceiver final : public broker::CBrokerBlock {
public:
    explicit CActiveMQReceiver(const OBJECT_CREATIONCTX* context);
    ~CActiveMQReceiver() override;

    // The wait before another try at a broker that could not be reached (100 ns units).
    static constexpr TIME kRetryDelay = 100000000;

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;
    void OnChangedParameter(const std::string& id) override;
    void Reconnect() override;
    void OnMessageTypeChanged(bool text) override;

private:
    // Values received and not yet on the outputs.
    struct Pending {
        std::optional<std::string> id;
        std::optional<std::int32_t> timestamp;
        std::optional<std::int32_t> duration;
        std::vector<std::optional<broker::PinValue>> features;
    };

    bool Connect();
    void OnMessage(const broker::BrokerMessage& message);
    void OnConnectionBroken(std::uint64_t attempt, const std::string& reason);
    void RetryLater();
    void RebuildOutputs();
    void ResetOutputs();
    bool Extracts(const char* parameter) const;

    std::atomic<bool> m_connected{false};
    // Which connection attempt a broken connection belongs to: one that
    // breaks while Connect still runs is Connect's to report, once.
    std::mutex m_attemptLock;
    std::uint64_t m_attempt = 0;      // the latest attempt
    bool m_attemptOpen = false;       // it succeeded
    std::string m_brokeWhileOpening;  // why it broke before it succeeded
    std::mutex m_lock;  // guards m_pending
    Pending m_pending;
};

}  // namespace Qev::system
