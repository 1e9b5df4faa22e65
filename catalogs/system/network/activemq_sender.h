#pragma once
// ActiveMQSender ("ActiveMQSender"): one message to a broker's topic or queue
// per activation (new data on any input). A map message carries "id"
// ("Qevra_message_" and the message number), "timestamp" (the number),
// "duration" (0) and then one item per feature under its label; a text
// message carries the first input's text. Messages are not persistent. The
// number counts from 1 after every connect; a broker that cannot be reached,
// or a connection that broke, is connected again at the next activation. A
// connection that breaks is an error as it breaks, sending or not.
//
// Parameters: the shared broker parameters (broker_block.h, prefix
//             "ActiveMQSender", count "ActiveMQSenderNumInput").
// Inputs:     "ActiveMQSenderInput"+n per feature.
#include <atomic>
#include <cstdint>
#include <string>

#include "catalogs/system/network/broker/broker_block.h"

namespace Qev::system {

// The number after a message's number: signed 32 bits, the lowest value after
// the highest.
constexpr std::int32_t NextMessageNumber(std::int32_t number)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(number) + 1U);
}
// The "id" item of the message of that number.
inline std::string MessageId(std::int32_t number) { return "Qevra_message_" + std::to_string(number); }

class CActiveMQSender final : public broker::CBrokerBlock {
public:
    explicit CActiveMQSender(const OBJECT_CREATIONCTX* context);
    ~CActiveMQSender() override;

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;
    void Reconnect() override;

private:
    bool Connect();
    void Disconnect();
    void Send();

    std::int32_t m_counter = 0;
    bool m_connected = false;
    // Set by the client's thread when the connection breaks.
    std::atomic<bool> m_broken{false};
};

}  // namespace Qev::system
