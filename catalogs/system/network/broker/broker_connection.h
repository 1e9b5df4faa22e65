#pragma once
// What a broker block owns of its broker: the connection with its session,
// the destination (a topic or a queue), and the block's producer (sender)
// or consumer (receiver). Open connects; Close returns everything to empty
// and never fails.
#include <cstdint>
#include <memory>
#include <string>

#include "catalogs/system/network/broker/broker_client.h"

namespace Qev::system::broker {

// The connection parameters' defaults as patches store them.
inline constexpr const char* kDefaultBrokerHost = "127.0.0.1";
inline constexpr std::int32_t kDefaultBrokerPort = 61616;
inline constexpr const char* kDefaultTopicName = "Qevra topic";
inline constexpr const char* kDefaultQueueName = "Qevra queue";

// "tcp://" + host as typed + ":" + the port in decimal.
std::string BrokerUri(const std::string& host, std::int32_t port);

class BrokerConnection {
public:
    BrokerConnection() = default;
    BrokerConnection(const BrokerConnection&) = delete;
    BrokerConnection& operator=(const BrokerConnection&) = delete;
    ~BrokerConnection() { Close(); }

    // Connects to the broker at the URI with an automatically acknowledging
    // session, for the topic (useTopic) or queue of that name. BrokerError
    // with the reason when it fails (among them "Destination name cannot be
    // empty."); nothing stays open then.
    // With a stop check, the connect is given up when it answers true
    // (ConnectToBroker).
    void Open(std::string uri, std::string destinationName, bool useTopic, FailureListener onFailure = {},
              const StopCheck& stopped = {});
    // The sender's producer and the receiver's consumer on the destination.
    void CreateProducer();
    void CreateConsumer(MessageListener listener);

    bool IsOpen() const { return connection_ != nullptr; }
    // Null before CreateProducer.
    IBrokerProducer* Producer() const { return producer_.get(); }
    const BrokerDestination& Destination() const { return destination_; }

    // Ends consumer, producer and connection (each when present); failures
    // go to the standard error stream.
    void Close() noexcept;

private:
    std::unique_ptr<IBrokerConnection> connection_;
    std::unique_ptr<IBrokerProducer> producer_;
    std::unique_ptr<IBrokerConsumer> consumer_;
    BrokerDestination destination_;
};

}  // namespace Qev::system::broker
