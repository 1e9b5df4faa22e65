#pragma once
// The broker client that the broker blocks and the component block use: a
// connection to a message broker ("tcp://host:port", the broker's STOMP
// connector), whose session acknowledges received messages automatically,
// producers and consumers on a topic or a queue, and a failure callback for
// a connection that breaks (a socket error, or the broker's heart-beats
// missing).
//
// Listeners and the failure callback run on the client's own thread (the
// broker library's, broker_library.h), never on the caller's; a listener may
// send, but must not close its own connection.
#include <functional>
#include <memory>
#include <string>

#include "catalogs/system/network/broker/broker_message.h"

namespace Qev::system::broker {

struct BrokerDestination {
    bool topic = true;
    std::string name;
    // "/topic/NAME" or "/queue/NAME".
    std::string Address() const { return (topic ? "/topic/" : "/queue/") + name; }
};

using MessageListener = std::function<void(const BrokerMessage&)>;
// The text says why the connection broke; called at most once per connection.
using FailureListener = std::function<void(const std::string&)>;
// Asked while a connect waits (at least every kStopCheckMs): true gives the
// connect up at once (a patch stopping while its blocks connect).
using StopCheck = std::function<bool()>;
inline constexpr int kStopCheckMs = 100;
// The longest a connect waits for the broker by default.
inline constexpr int kConnectTimeoutMs = 10000;
inline constexpr const char* kConnectStopped = "The connect to the broker was given up: the patch is stopping.";

class IBrokerProducer {
public:
    virtual ~IBrokerProducer() = default;
    // Queues the message for the destination (non-persistent). BrokerError
    // when the connection is closed or broken.
    virtual void Send(const BrokerMessage& message) = 0;
};

class IBrokerConsumer {
public:
    // Unsubscribes (the listener is not called once the destructor returned,
    // unless the destructor runs on the listener's own thread).
    virtual ~IBrokerConsumer() = default;
};

class IBrokerConnection {
public:
    // Closes the connection (see Close).
    virtual ~IBrokerConnection() = default;
    // A producer for the destination.
    virtual std::unique_ptr<IBrokerProducer> CreateProducer(const BrokerDestination& destination) = 0;
    // Subscribes the listener to the destination; returns once the broker
    // confirmed the subscription, so that what is sent afterwards reaches it.
    virtual std::unique_ptr<IBrokerConsumer> CreateConsumer(const BrokerDestination& destination,
                                                            MessageListener listener) = 0;
    // Ends the connection after the broker took everything sent before
    // (bounded wait); the failure callback is not called for it. Never throws.
    virtual void Close() noexcept = 0;
};

// Connects to the broker at "tcp://host:port" and opens its session; waits
// at most timeoutMs. Needs the broker library acquired (broker_library.h).
// BrokerError with the reason otherwise, among them an empty host, a port
// outside 1..65535, a refused or timed-out connection, and a port that
// speaks OpenWire instead of STOMP. An address "failover:(tcp://host:port)"
// gives a connection that connects again by itself when it breaks
// (failover_connection.h); its failure callback is told each break while it
// mends. With a stop
// check, a connect that it answers true to ends at once with
// kConnectStopped.
std::unique_ptr<IBrokerConnection> ConnectToBroker(const std::string& uri, FailureListener onFailure,
                                                   int timeoutMs = kConnectTimeoutMs, const StopCheck& stopped = {});

// The text for a port that answers with the OpenWire greeting.
inline constexpr const char* kOpenWireRefusal =
    "the broker speaks OpenWire on this port; the blocks need its STOMP connector";

// The heart-beats both sides promise (milliseconds): a connection that
// hears nothing for twice that long is broken.
inline constexpr int kHeartBeatMs = 10000;

}  // namespace Qev::system::broker
