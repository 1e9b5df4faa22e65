#include "catalogs/system/network/broker/broker_component.h"

#include <charconv>
#include <iostream>

#include "common/threads/threads.h"

namespace Qev::system::broker {

std::string ComponentMessage::PropertyOr(const char* name) const
{
    const std::string* value = m_message.Property(name);
    return value != nullptr ? *value : std::string();
}

std::string ComponentMessage::Datatype() const { return PropertyOr(kDatatypeProperty); }
std::string ComponentMessage::ContentType() const { return PropertyOr(kContentTypeHeader); }
std::string ComponentMessage::ContentId() const { return PropertyOr(kContentIdProperty); }

std::string ComponentMessage::EventType() const
{
    const std::string* value = m_message.Property(kEventProperty);
    if (value == nullptr) throw MessageFormatException("Message is not event-based, cannot provide event type");
    return *value;
}

std::int64_t ComponentMessage::ContentCreationTime() const
{
    const std::string* value = m_message.Property(kContentCreationTimeProperty);
    if (value == nullptr) return -1;
    std::int64_t time = 0;
    const char* end = value->data() + value->size();
    auto [last, error] = std::from_chars(value->data(), end, time);
    if (value->empty() || error != std::errc() || last != end) {
        throw MessageFormatException("The content creation time \"" + *value + "\" is not a 64-bit integer");
    }
    return time;
}

std::string ComponentMessage::Text() const
{
    if (m_message.kind != BrokerMessage::Kind::Text) {
        throw MessageFormatException("Cannot get text for a message of type MapMessage");
    }
    return m_message.text;
}

void Sender::SendTextMessage(const std::string& text, std::int64_t userTime, const std::string& event,
                             const std::string& contentId, std::int64_t contentCreationTime,
                             const std::string& contentType)
{
    if (!m_producer) throw BrokerError("The sender on \"" + m_topic + "\" is not connected.");
    BrokerMessage message;
    message.kind = BrokerMessage::Kind::Text;
    message.text = text;
    message.SetProperty(kDatatypeProperty, m_datatype);
    message.SetProperty(kSourceProperty, m_source);
    message.SetProperty(kEventProperty, event);
    message.SetProperty(kContentIdProperty, contentId);
    message.SetProperty(kContentCreationTimeProperty, std::to_string(contentCreationTime));
    message.SetProperty(kContentTypeHeader, contentType);
    message.SetProperty(kUserTimeProperty, std::to_string(userTime));
    m_producer->Send(message);
}

Component::~Component() { Disconnect(); }

std::int64_t Component::MetaTime() const
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - m_started)
        .count();
}

Receiver& Component::AddReceiver(std::unique_ptr<Receiver> receiver)
{
    m_receivers.push_back(std::move(receiver));
    return *m_receivers.back();
}

Sender& Component::AddSender(std::unique_ptr<Sender> sender)
{
    m_senders.push_back(std::move(sender));
    return *m_senders.back();
}

void Component::Start()
{
    try {
        for (auto& sender : m_senders) {
            sender->m_connection = ConnectToBroker(sender->m_uri, m_onBroken);
            sender->m_producer = sender->m_connection->CreateProducer(BrokerDestination{true, sender->m_topic});
        }
        for (auto& receiver : m_receivers) {
            const Receiver* source = receiver.get();
            receiver->m_connection = ConnectToBroker(receiver->m_uri, m_onBroken);
            receiver->m_consumer = receiver->m_connection->CreateConsumer(
                BrokerDestination{true, receiver->m_topic}, [this, source](const BrokerMessage& message) {
                    {
                        std::lock_guard lock(m_mutex);
                        if (m_exit) return;
                        m_inbox.emplace_back(ComponentMessage(message), source);
                    }
                    m_wake.notify_all();
                });
        }
    } catch (...) {
        Disconnect();
        throw;
    }
    m_started = std::chrono::steady_clock::now();
    m_thread = std::thread([this] { Run(); });
}

void Component::Run()
{
    tqc::SetThreadName(m_name.substr(0, 15).c_str());
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [&] { return m_exit || !m_inbox.empty(); });
        if (m_exit) return;
        auto [message, receiver] = std::move(m_inbox.front());
        m_inbox.pop_front();
        lock.unlock();
        try {
            HandleMessage(message, *receiver);
        } catch (const std::exception& error) {
            if (m_onError) {
                m_onError(error.what());
            } else {
                std::cerr << m_name << ": " << error.what() << '\n';
            }
        }
        lock.lock();
    }
}

void Component::RequestExit()
{
    {
        std::lock_guard lock(m_mutex);
        m_exit = true;
    }
    m_wake.notify_all();
}

void Component::Join()
{
    if (m_thread.joinable()) m_thread.join();
}

void Component::Disconnect() noexcept
{
    for (auto& receiver : m_receivers) {
        receiver->m_consumer.reset();
        if (receiver->m_connection) receiver->m_connection->Close();
        receiver->m_connection.reset();
    }
    for (auto& sender : m_senders) {
        sender->m_producer.reset();
        if (sender->m_connection) sender->m_connection->Close();
        sender->m_connection.reset();
    }
}

ComponentRunner::~ComponentRunner()
{
    for (auto& component : m_components) {
        component->RequestExit();
        component->Join();
        component.reset();
    }
    m_components.clear();
}

void ComponentRunner::Go()
{
    std::size_t started = 0;
    try {
        for (; started < m_components.size(); ++started) m_components[started]->Start();
    } catch (...) {
        for (std::size_t i = 0; i < started; ++i) {
            m_components[i]->RequestExit();
            m_components[i]->Join();
            m_components[i]->Disconnect();
        }
        throw;
    }
}

}  // namespace Qev::system::broker
