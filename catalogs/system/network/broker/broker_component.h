#pragma once
// A small component layer over the broker client: a named component with its
// own thread, the receivers it listens with and the senders it answers
// through, and a runner that starts the threads of its components and, when
// destroyed, asks each to exit, joins it and deletes it.
//
// Messages travel as text messages; what they are about rides in message
// properties: "datatype", "source", "event", "content-id",
// "content-creation-time", "content-type" and "usertime". STOMP keeps the
// header "content-type" for the body's own type, so that property travels
// as the header kContentTypeHeader. A component's user time is the
// milliseconds since its meta messenger (the component) started.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "catalogs/system/network/broker/broker_client.h"

namespace Qev::system::broker {

inline constexpr const char* kDatatypeProperty = "datatype";
inline constexpr const char* kSourceProperty = "source";
inline constexpr const char* kEventProperty = "event";
inline constexpr const char* kContentIdProperty = "content-id";
inline constexpr const char* kContentCreationTimeProperty = "content-creation-time";
inline constexpr const char* kContentTypeProperty = "content-type";
inline constexpr const char* kUserTimeProperty = "usertime";
inline constexpr const char* kContentTypeHeader = "component-content-type";

// A message that lacks what its reader asks of it.
class MessageFormatException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A received message with the readers of its properties.
class ComponentMessage {
public:
    explicit ComponentMessage(BrokerMessage message) : m_message(std::move(message)) {}
    // Empty when the property is absent.
    std::string Datatype() const;
    std::string ContentType() const;
    std::string ContentId() const;
    // MessageFormatException when the message has no "event".
    std::string EventType() const;
    // -1 when absent; MessageFormatException when it is not a 64-bit integer.
    std::int64_t ContentCreationTime() const;
    // MessageFormatException for a message that is not a text message.
    std::string Text() const;
    const BrokerMessage& Raw() const { return m_message; }

private:
    std::string PropertyOr(const char* name) const;
    BrokerMessage m_message;
};

class Component;

// Listens on a topic; what arrives is handed to its component's thread.
class Receiver {
public:
    Receiver(std::string uri, std::string topic) : m_uri(std::move(uri)), m_topic(std::move(topic)) {}
    const std::string& Topic() const { return m_topic; }

private:
    friend class Component;
    std::string m_uri;
    std::string m_topic;
    std::unique_ptr<IBrokerConnection> m_connection;
    std::unique_ptr<IBrokerConsumer> m_consumer;
};

// Publishes text messages of one datatype and source on a topic.
class Sender {
public:
    Sender(std::string uri, std::string topic, std::string datatype, std::string source)
        : m_uri(std::move(uri)), m_topic(std::move(topic)), m_datatype(std::move(datatype)),
          m_source(std::move(source))
    {
    }
    const std::string& Topic() const { return m_topic; }
    // One text message with the values as its properties; BrokerError when
    // it cannot go out.
    void SendTextMessage(const std::string& text, std::int64_t userTime, const std::string& event,
                         const std::string& contentId, std::int64_t contentCreationTime,
                         const std::string& contentType);

private:
    friend class Component;
    std::string m_uri;
    std::string m_topic;
    std::string m_datatype;
    std::string m_source;
    std::unique_ptr<IBrokerConnection> m_connection;
    std::unique_ptr<IBrokerProducer> m_producer;
};

// Where the text of a failure in a component's handler goes.
using ComponentErrorHandler = std::function<void(const std::string& text)>;

class Component {
public:
    explicit Component(std::string name) : m_name(std::move(name)) {}
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    // Disconnects receivers and senders (the runner joined the thread before).
    virtual ~Component();

    const std::string& Name() const { return m_name; }
    // The meta messenger's time: milliseconds since the component started.
    std::int64_t MetaTime() const;
    // Before the runner starts it; the standard error stream unless set.
    void SetErrorHandler(ComponentErrorHandler handler) { m_onError = std::move(handler); }
    // Before the runner starts it: told on the broker client's thread each
    // time a connection of its receivers or senders breaks, with why, while
    // the connection mends itself (a failover address); nothing unless set.
    void SetBrokenHandler(ComponentErrorHandler handler) { m_onBroken = std::move(handler); }

protected:
    // Called on the component's thread for each message of its receivers.
    virtual void HandleMessage(const ComponentMessage& message, const Receiver& receiver) = 0;
    Receiver& AddReceiver(std::unique_ptr<Receiver> receiver);
    Sender& AddSender(std::unique_ptr<Sender> sender);

private:
    friend class ComponentRunner;
    // Connects receivers and senders and starts the thread; BrokerError
    // when a connection cannot be made (nothing stays open then).
    void Start();
    void RequestExit();
    void Join();
    void Run();
    void Disconnect() noexcept;

    const std::string m_name;
    std::vector<std::unique_ptr<Receiver>> m_receivers;
    std::vector<std::unique_ptr<Sender>> m_senders;
    std::chrono::steady_clock::time_point m_started = std::chrono::steady_clock::now();
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_exit = false;
    std::deque<std::pair<ComponentMessage, const Receiver*>> m_inbox;
    std::thread m_thread;
    ComponentErrorHandler m_onError;
    ComponentErrorHandler m_onBroken;
};

// Owns its components; the destructor asks each to exit, joins and deletes it.
class ComponentRunner {
public:
    explicit ComponentRunner(std::vector<std::unique_ptr<Component>> components)
        : m_components(std::move(components))
    {
    }
    ComponentRunner(const ComponentRunner&) = delete;
    ComponentRunner& operator=(const ComponentRunner&) = delete;
    ~ComponentRunner();
    // Starts every component; the first failure stops those started and is thrown.
    void Go();

private:
    std::vector<std::unique_ptr<Component>> m_components;
};

}  // namespace Qev::system::broker
