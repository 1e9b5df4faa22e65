#include "catalogs/system/network/broker/broker_connection.h"

#include <exception>
#include <iostream>

namespace Qev::system::broker {

std::string BrokerUri(const std::string& host, std::int32_t port) { return "tcp://" + host + ":" + std::to_string(port); }

void BrokerConnection::Open(std::string uri, std::string destinationName, bool useTopic, FailureListener onFailure,
                            const StopCheck& stopped)
{
    Close();
    if (destinationName.empty()) throw BrokerError("Destination name cannot be empty.");
    connection_ = ConnectToBroker(uri, std::move(onFailure), kConnectTimeoutMs, stopped);
    destination_ = BrokerDestination{useTopic, std::move(destinationName)};
}

void BrokerConnection::CreateProducer()
{
    if (!connection_) throw BrokerError("The broker connection is closed.");
    producer_ = connection_->CreateProducer(destination_);
}

void BrokerConnection::CreateConsumer(MessageListener listener)
{
    if (!connection_) throw BrokerError("The broker connection is closed.");
    consumer_ = connection_->CreateConsumer(destination_, std::move(listener));
}

void BrokerConnection::Close() noexcept
{
    try {
        consumer_.reset();
    } catch (const std::exception& error) {
        std::cerr << "broker: closing the consumer: " << error.what() << '\n';
    }
    producer_.reset();
    if (connection_) {
        connection_->Close();
        connection_.reset();
    }
    destination_ = BrokerDestination{};
}

}  // namespace Qev::system::broker
