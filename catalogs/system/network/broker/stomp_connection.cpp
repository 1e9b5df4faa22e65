// The broker client over STOMP 1.2 (the broker's STOMP connector), on the
// broker library's thread with Boost.Asio.
#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>
#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <deque>
#include <future>
#include <map>
#include <mutex>

#include "catalogs/system/network/broker/broker_client.h"
#include "catalogs/system/network/broker/broker_library.h"
#include "catalogs/system/network/broker/failover_connection.h"

namespace Qev::system::broker {

namespace {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using std::chrono::milliseconds;

// A frame (headers and body) larger than this breaks the connection.
constexpr std::size_t kMaxFrameBytes = 64u << 20;
// How long Close waits for the broker to confirm the end of the session.
constexpr int kCloseWaitMs = 3000;
constexpr int kReceiptWaitMs = 10000;
// How long a port that closed on our CONNECT is listened to for an OpenWire
// greeting.
constexpr int kProbeMs = 2000;

struct Frame {
    std::string command;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    const std::string* Header(const std::string& name) const
    {
        // A repeated header: the first one counts.
        for (const auto& header : headers) {
            if (header.first == name) return &header.second;
        }
        return nullptr;
    }
};

// The headers of a message frame that are no message properties.
bool IsProtocolHeader(const std::string& name)
{
    static constexpr const char* kNames[] = {
        "destination", "message-id", "subscription", "ack",        "content-length", "content-type",
        "type",        "timestamp",  "expires",      "priority",   "persistent",     "redelivered",
        "receipt",     "reply-to",   "correlation-id", "transformation"};
    return std::any_of(std::begin(kNames), std::end(kNames), [&](const char* n) { return name == n; });
}

std::string Serialize(const Frame& frame, bool escape)
{
    std::string text = frame.command + '\n';
    for (const auto& [name, value] : frame.headers) {
        text += escape ? EscapeHeader(name) : name;
        text += ':';
        text += escape ? EscapeHeader(value) : value;
        text += '\n';
    }
    if (frame.body.find('\0') != std::string::npos) {
        text += "content-length:" + std::to_string(frame.body.size()) + '\n';
    }
    text += '\n';
    text += frame.body;
    text += '\0';
    return text;
}

struct Address {
    std::string host;
    std::string port;
};

Address ParseUri(const std::string& uri)
{
    constexpr std::string_view kScheme = "tcp://";
    if (uri.compare(0, kScheme.size(), kScheme) != 0) {
        throw BrokerError("The broker address \"" + uri + "\" does not start with tcp://.");
    }
    const std::string rest = uri.substr(kScheme.size());
    const std::size_t colon = rest.rfind(':');
    if (colon == std::string::npos || colon == 0) {
        throw BrokerError("The broker address \"" + uri + "\" is not tcp://host:port.");
    }
    Address address{rest.substr(0, colon), rest.substr(colon + 1)};
    int port = 0;
    const char* end = address.port.data() + address.port.size();
    auto [last, error] = std::from_chars(address.port.data(), end, port);
    if (address.port.empty() || error != std::errc() || last != end || port < 1 || port > 65535) {
        throw BrokerError("The broker address \"" + uri + "\" has no port from 1 to 65535.");
    }
    if (address.host.size() > 2 && address.host.front() == '[' && address.host.back() == ']') {
        address.host = address.host.substr(1, address.host.size() - 2);
    }
    return address;
}

class StompSession : public std::enable_shared_from_this<StompSession> {
public:
    StompSession(asio::io_context& context, FailureListener onFailure)
        : context_(context), socket_(context), resolver_(context), sendBeat_(context), watch_(context),
          connectTimer_(context), onFailure_(std::move(onFailure))
    {
    }

    // On the caller's thread: the whole connect, bounded, given up when
    // `stopped` says so.
    void Connect(const Address& address, int timeoutMs, const StopCheck& stopped)
    {
        auto done = std::make_shared<std::promise<void>>();
        std::future<void> result = done->get_future();
        asio::post(context_, [self = shared_from_this(), address, timeoutMs, done] {
            self->connectDone_ = done;
            self->host_ = address.host;
            self->port_ = address.port;
            self->connectTimer_.expires_after(milliseconds(timeoutMs));
            self->connectTimer_.async_wait([self, address](const boost::system::error_code& error) {
                if (!error) {
                    self->Fail("Connecting to the broker at " + address.host + ":" + address.port + " timed out.");
                }
            });
            self->resolver_.async_resolve(
                address.host, address.port,
                [self](const boost::system::error_code& error, const tcp::resolver::results_type& endpoints) {
                    if (error) return self->Fail("The broker host \"" + self->host_ + "\": " + error.message() + ".");
                    asio::async_connect(self->socket_, endpoints,
                                        [self](const boost::system::error_code& connectError,
                                               const tcp::endpoint& endpoint) {
                                            if (connectError) {
                                                return self->Fail("Connecting to the broker at " + self->At() +
                                                                  ": " + connectError.message() + ".");
                                            }
                                            self->endpoint_ = endpoint;
                                            self->SendConnect();
                                        });
                });
        });
        if (stopped) {
            bool given = false;
            while (result.wait_for(milliseconds(kStopCheckMs)) != std::future_status::ready) {
                if (!given && stopped()) {
                    given = true;
                    asio::post(context_, [self = shared_from_this()] { self->Fail(kConnectStopped); });
                }
            }
        }
        result.get();
    }

    bool Usable() const { return state_.load() == State::Open && !closing_.load(); }

    // From any thread.
    void Write(std::string frame)
    {
        asio::post(context_, [self = shared_from_this(), frame = std::move(frame)]() mutable {
            self->Enqueue(std::move(frame));
        });
    }

    std::string NextId() { return std::to_string(++lastId_); }

    // Sends a frame with a receipt header and waits for its receipt.
    void WriteAndWait(Frame frame, int timeoutMs)
    {
        const std::string receipt = "r" + NextId();
        frame.headers.emplace_back("receipt", receipt);
        auto done = std::make_shared<std::promise<void>>();
        std::future<void> result = done->get_future();
        asio::post(context_, [self = shared_from_this(), receipt, done, text = Serialize(frame, true)]() mutable {
            if (self->state_.load() != State::Open) {
                done->set_exception(std::make_exception_ptr(BrokerError(self->ClosedText())));
                return;
            }
            self->receipts_[receipt] = done;
            self->Enqueue(std::move(text));
        });
        if (result.wait_for(milliseconds(timeoutMs)) != std::future_status::ready) {
            throw BrokerError("The broker did not answer within " + std::to_string(timeoutMs / 1000) + " s.");
        }
        result.get();
    }

    void AddListener(const std::string& id, MessageListener listener)
    {
        std::lock_guard lock(listenersMutex_);
        listeners_[id] = std::make_shared<MessageListener>(std::move(listener));
    }

    // Once it returned, the listener is not running and not called again
    // (on the client's thread: after the current delivery).
    void RemoveListener(const std::string& id)
    {
        {
            std::lock_guard lock(listenersMutex_);
            listeners_.erase(id);
        }
        std::lock_guard delivering(deliveryMutex_);
    }

    // Waits (bounded) for the broker to confirm the end, then closes.
    void Close(bool wait)
    {
        if (closing_.exchange(true)) return;
        auto done = std::make_shared<std::promise<void>>();
        std::future<void> result = done->get_future();
        asio::post(context_, [self = shared_from_this(), done] {
            self->closeDone_ = done;
            if (self->state_.load() != State::Open) return self->Shut();
            Frame disconnect{"DISCONNECT", {{"receipt", "close"}}, {}};
            self->Enqueue(Serialize(disconnect, true));
            self->connectTimer_.expires_after(milliseconds(kCloseWaitMs));
            self->connectTimer_.async_wait([self](const boost::system::error_code& error) {
                if (!error) self->Shut();
            });
        });
        if (wait) result.wait_for(milliseconds(kCloseWaitMs + 1000));
    }

    std::string ClosedText() const
    {
        std::lock_guard lock(failureMutex_);
        return failure_.empty() ? std::string("The broker connection is closed.") : failure_;
    }

private:
    enum class State { Connecting, Open, Closed };

    void SendConnect()
    {
        Frame connect{"CONNECT",
                      {{"accept-version", "1.2"},
                       {"host", host_},
                       {"heart-beat", std::to_string(kHeartBeatMs) + "," + std::to_string(kHeartBeatMs)}},
                      {}};
        Enqueue(Serialize(connect, false));
        Read();
    }

    void Enqueue(std::string frame)
    {
        if (!socket_.is_open()) return;
        queue_.push_back(std::move(frame));
        if (queue_.size() == 1) WriteNext();
    }

    // The queue's frames are written one at a time, the front one in
    // flight. A write whose queue was emptied meanwhile (the session shut,
    // or its port probed again) is of a round gone by: its completion, even
    // a successful one that was already on its way, leaves the queue alone.
    void WriteNext()
    {
        asio::async_write(socket_, asio::buffer(queue_.front()),
                          [self = shared_from_this(), round = writeRound_](const boost::system::error_code& error,
                                                                           std::size_t) {
                              if (round != self->writeRound_) return;
                              if (error)
                                  return self->Fail("Writing to the broker at " + self->At() + ": " +
                                                    error.message() + ".");
                              self->queue_.pop_front();
                              self->wroteSinceBeat_ = true;
                              if (!self->queue_.empty()) self->WriteNext();
                          });
    }

    void Read()
    {
        socket_.async_read_some(asio::buffer(chunk_), [self = shared_from_this()](const boost::system::error_code& error,
                                                                                  std::size_t count) {
            if (error) {
                if (self->state_.load() == State::Connecting && self->LooksLikeOpenWire()) {
                    return self->Fail(kOpenWireRefusal);
                }
                const std::string reason = error == asio::error::eof
                                               ? "The broker at " + self->At() + " closed the connection."
                                               : "Reading from the broker at " + self->At() + ": " +
                                                     error.message() + ".";
                if (self->state_.load() == State::Connecting && !self->probing_) return self->Probe(reason);
                return self->Fail(self->probing_ ? self->probeReason_ : reason);
            }
            self->lastHeard_ = std::chrono::steady_clock::now();
            self->buffer_.append(self->chunk_.data(), count);
            if (!self->Parse()) return;
            if (self->socket_.is_open()) self->Read();
        });
    }

    // A port that closed on our CONNECT before answering: an OpenWire
    // broker may read it before its own greeting went out. Connects once
    // more, saying nothing, and listens for that greeting a moment.
    void Probe(const std::string& reason)
    {
        probing_ = true;
        probeReason_ = reason;
        boost::system::error_code ignored;
        socket_.close(ignored);
        buffer_.clear();
        queue_.clear();
        ++writeRound_;
        socket_.async_connect(endpoint_, [self = shared_from_this()](const boost::system::error_code& error) {
            if (error) return self->Fail(self->probeReason_);
            self->sendBeat_.expires_after(milliseconds(kProbeMs));
            self->sendBeat_.async_wait([self](const boost::system::error_code& timerError) {
                if (!timerError && self->state_.load() == State::Connecting) self->Fail(self->probeReason_);
            });
            self->Read();
        });
    }

    // An OpenWire broker greets first: a 4-byte size, the command type and
    // its magic.
    bool LooksLikeOpenWire() const
    {
        return buffer_.size() >= 13 && buffer_[0] == '\0' && buffer_.compare(5, 8, "ActiveMQ") == 0;
    }

    // Takes the complete frames out of the buffer; false when the
    // connection failed.
    bool Parse()
    {
        for (;;) {
            std::size_t start = 0;
            while (start < buffer_.size() && (buffer_[start] == '\n' || buffer_[start] == '\r')) ++start;
            buffer_.erase(0, start);  // heart-beats
            if (buffer_.empty()) return true;
            if (state_.load() == State::Connecting && buffer_[0] == '\0') {
                if (LooksLikeOpenWire()) {
                    Fail(kOpenWireRefusal);
                    return false;
                }
                if (buffer_.size() < 13) return true;
                Fail(probing_ ? probeReason_ : std::string("The broker's port does not speak STOMP."));
                return false;
            }
            Frame frame;
            std::size_t position = 0;
            bool complete = false;
            bool inHeaders = false;
            while (true) {
                const std::size_t end = buffer_.find('\n', position);
                if (end == std::string::npos) break;
                std::string_view line(buffer_.data() + position, end - position);
                if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
                position = end + 1;
                if (!inHeaders) {
                    frame.command = line;
                    inHeaders = true;
                    continue;
                }
                if (line.empty()) {
                    complete = true;
                    break;
                }
                const std::size_t colon = line.find(':');
                if (colon == std::string_view::npos) {
                    Fail("A malformed frame from the broker (a header without a colon).");
                    return false;
                }
                try {
                    const bool escaped = frame.command != "CONNECTED";
                    std::string name(line.substr(0, colon));
                    std::string value(line.substr(colon + 1));
                    if (escaped) {
                        name = UnescapeHeader(name);
                        value = UnescapeHeader(value);
                    }
                    frame.headers.emplace_back(std::move(name), std::move(value));
                } catch (const BrokerError& error) {
                    Fail(std::string("A malformed frame from the broker: ") + error.what());
                    return false;
                }
            }
            if (!complete) return CheckSize();
            std::size_t bodyEnd = std::string::npos;
            if (const std::string* length = frame.Header("content-length")) {
                std::size_t size = 0;
                auto [last, error] = std::from_chars(length->data(), length->data() + length->size(), size);
                if (error != std::errc() || last != length->data() + length->size() || size > kMaxFrameBytes) {
                    Fail("A malformed frame from the broker (its content-length).");
                    return false;
                }
                if (buffer_.size() < position + size + 1) return CheckSize();
                if (buffer_[position + size] != '\0') {
                    Fail("A malformed frame from the broker (no zero after its body).");
                    return false;
                }
                bodyEnd = position + size;
            } else {
                bodyEnd = buffer_.find('\0', position);
                if (bodyEnd == std::string::npos) return CheckSize();
            }
            frame.body = buffer_.substr(position, bodyEnd - position);
            buffer_.erase(0, bodyEnd + 1);
            if (!Dispatch(frame)) return false;
        }
    }

    bool CheckSize()
    {
        if (buffer_.size() <= kMaxFrameBytes) return true;
        Fail("A frame from the broker exceeds " + std::to_string(kMaxFrameBytes >> 20) + " MiB.");
        return false;
    }

    bool Dispatch(const Frame& frame)
    {
        if (frame.command == "CONNECTED") {
            if (state_.load() != State::Connecting) return true;
            connectTimer_.cancel();
            StartHeartBeats(frame.Header("heart-beat"));
            State expected = State::Connecting;
            state_.compare_exchange_strong(expected, State::Open);
            if (auto done = std::exchange(connectDone_, nullptr)) done->set_value();
            return true;
        }
        if (frame.command == "MESSAGE") {
            Deliver(frame);
            return true;
        }
        if (frame.command == "RECEIPT") {
            const std::string* id = frame.Header("receipt-id");
            if (id != nullptr && *id == "close") {
                Shut();
                return false;
            }
            if (id != nullptr) {
                auto found = receipts_.find(*id);
                if (found != receipts_.end()) {
                    found->second->set_value();
                    receipts_.erase(found);
                }
            }
            return true;
        }
        if (frame.command == "ERROR") {
            const std::string* message = frame.Header("message");
            std::string text = "The broker reported an error: " + (message != nullptr ? *message : frame.body);
            if (!text.empty() && text.back() != '.') text += '.';
            Fail(text);
            return false;
        }
        Fail("An unknown frame \"" + frame.command + "\" from the broker.");
        return false;
    }

    void Deliver(const Frame& frame)
    {
        const std::string* subscription = frame.Header("subscription");
        if (subscription == nullptr) return;
        std::shared_ptr<MessageListener> listener;
        {
            std::lock_guard lock(listenersMutex_);
            auto found = listeners_.find(*subscription);
            if (found == listeners_.end()) return;
            listener = found->second;
        }
        BrokerMessage message;
        if (const std::string* type = frame.Header("type")) message.type = *type;
        for (const auto& [name, value] : frame.headers) {
            if (!IsProtocolHeader(name) && message.Property(name) == nullptr) message.properties.emplace_back(name, value);
        }
        const std::string* contentType = frame.Header("content-type");
        if (contentType != nullptr && *contentType == kMapContentType) {
            message.kind = BrokerMessage::Kind::Map;
            try {
                message.map = DecodeMapBody(frame.body);
            } catch (const BrokerError&) {
                // A map body that does not decode reaches the listener as
                // its text, so that the block can say what it got.
                message.kind = BrokerMessage::Kind::Text;
                message.text = frame.body;
            }
        } else {
            message.text = frame.body;
        }
        std::lock_guard delivering(deliveryMutex_);
        {
            // Removed meanwhile?
            std::lock_guard lock(listenersMutex_);
            if (listeners_.find(*subscription) == listeners_.end()) return;
        }
        (*listener)(message);
    }

    // Heart-beats as agreed: we send every max(ours, what the broker wants),
    // and expect to hear something every max(theirs, ours) - twice that
    // without a byte is a broken connection.
    void StartHeartBeats(const std::string* header)
    {
        int theirSend = 0, theirReceive = 0;
        if (header != nullptr) {
            const std::size_t comma = header->find(',');
            if (comma != std::string::npos) {
                std::from_chars(header->data(), header->data() + comma, theirSend);
                std::from_chars(header->data() + comma + 1, header->data() + header->size(), theirReceive);
            }
        }
        if (theirReceive > 0) {
            sendEvery_ = std::max(kHeartBeatMs, theirReceive);
            ArmSendBeat();
        }
        if (theirSend > 0) {
            hearEvery_ = std::max(kHeartBeatMs, theirSend);
            ArmWatch();
        }
    }

    void ArmSendBeat()
    {
        sendBeat_.expires_after(milliseconds(sendEvery_));
        sendBeat_.async_wait([self = shared_from_this()](const boost::system::error_code& error) {
            if (error || !self->socket_.is_open()) return;
            if (!self->wroteSinceBeat_) self->Enqueue("\n");
            self->wroteSinceBeat_ = false;
            self->ArmSendBeat();
        });
    }

    // Due twice the agreed interval after the last byte heard.
    void ArmWatch()
    {
        watch_.expires_at(lastHeard_ + milliseconds(2 * hearEvery_));
        watch_.async_wait([self = shared_from_this()](const boost::system::error_code& error) {
            if (error || !self->socket_.is_open()) return;
            if (std::chrono::steady_clock::now() - self->lastHeard_ >= milliseconds(2 * self->hearEvery_)) {
                return self->Fail("The heart-beats of the broker at " + self->At() + " stopped (nothing heard for " +
                                  std::to_string(2 * self->hearEvery_ / 1000) + " s).");
            }
            self->ArmWatch();
        });
    }

    // Ends the socket and the timers (on the client's thread).
    void Shut()
    {
        boost::system::error_code ignored;
        socket_.shutdown(tcp::socket::shutdown_both, ignored);
        socket_.close(ignored);
        resolver_.cancel();
        sendBeat_.cancel();
        watch_.cancel();
        connectTimer_.cancel();
        queue_.clear();
        ++writeRound_;
        for (auto& [id, done] : receipts_) done->set_exception(std::make_exception_ptr(BrokerError(ClosedText())));
        receipts_.clear();
        state_.store(State::Closed);
        if (auto done = std::exchange(closeDone_, nullptr)) done->set_value();
    }

    // The broker's address as a message names it, "host:port".
    std::string At() const
    {
        return (host_.find(':') != std::string::npos ? "[" + host_ + "]" : host_) + ":" + port_;
    }

    void Fail(const std::string& reason)
    {
        const State before = state_.load();
        if (before == State::Closed) return;
        {
            std::lock_guard lock(failureMutex_);
            if (failure_.empty()) failure_ = reason;
        }
        Shut();
        if (auto done = std::exchange(connectDone_, nullptr)) {
            done->set_exception(std::make_exception_ptr(BrokerError(reason)));
            return;
        }
        if (before == State::Open && !closing_.load() && onFailure_) onFailure_(reason);
    }

    asio::io_context& context_;
    tcp::socket socket_;
    tcp::resolver resolver_;
    asio::steady_timer sendBeat_;
    asio::steady_timer watch_;
    // The connect's and the close's time limit.
    asio::steady_timer connectTimer_;
    FailureListener onFailure_;
    std::string host_;
    std::string port_;
    tcp::endpoint endpoint_;
    bool probing_ = false;
    std::string probeReason_;
    std::atomic<State> state_{State::Connecting};
    std::atomic<bool> closing_{false};
    std::shared_ptr<std::promise<void>> connectDone_;
    std::shared_ptr<std::promise<void>> closeDone_;
    std::map<std::string, std::shared_ptr<std::promise<void>>> receipts_;
    std::array<char, 16384> chunk_{};
    std::string buffer_;
    std::deque<std::string> queue_;
    std::uint64_t writeRound_ = 0;  // counts the emptyings of queue_
    bool wroteSinceBeat_ = false;
    std::chrono::steady_clock::time_point lastHeard_ = std::chrono::steady_clock::now();
    int sendEvery_ = kHeartBeatMs;
    int hearEvery_ = kHeartBeatMs;
    std::atomic<long> lastId_{0};
    std::mutex listenersMutex_;
    std::recursive_mutex deliveryMutex_;
    std::map<std::string, std::shared_ptr<MessageListener>> listeners_;
    mutable std::mutex failureMutex_;
    std::string failure_;
};

// Producers and consumers keep the client's thread (and its I/O context)
// alive for their session, whatever order they are dropped in.
class StompProducer : public IBrokerProducer {
public:
    StompProducer(std::shared_ptr<BrokerRuntime> runtime, std::shared_ptr<StompSession> session,
                  BrokerDestination destination)
        : runtime_(std::move(runtime)), session_(std::move(session)), destination_(std::move(destination))
    {
    }

    void Send(const BrokerMessage& message) override
    {
        if (!session_->Usable()) throw BrokerError(session_->ClosedText());
        Frame frame{"SEND", {{"destination", destination_.Address()}}, {}};
        if (!message.type.empty()) frame.headers.emplace_back("type", message.type);
        if (message.kind == BrokerMessage::Kind::Map) {
            frame.headers.emplace_back("content-type", kMapContentType);
            frame.body = EncodeMapBody(message.map);
        } else {
            frame.body = message.text;
        }
        for (const auto& property : message.properties) {
            if (IsProtocolHeader(property.first)) {
                throw BrokerError("The message property \"" + property.first + "\" is a name the broker reserves.");
            }
            frame.headers.push_back(property);
        }
        session_->Write(Serialize(frame, true));
    }

private:
    std::shared_ptr<BrokerRuntime> runtime_;
    std::shared_ptr<StompSession> session_;
    BrokerDestination destination_;
};

class StompConsumer : public IBrokerConsumer {
public:
    StompConsumer(std::shared_ptr<BrokerRuntime> runtime, std::shared_ptr<StompSession> session, std::string id)
        : runtime_(std::move(runtime)), session_(std::move(session)), id_(std::move(id))
    {
    }
    ~StompConsumer() override
    {
        session_->RemoveListener(id_);
        if (session_->Usable()) session_->Write(Serialize(Frame{"UNSUBSCRIBE", {{"id", id_}}, {}}, true));
    }

private:
    std::shared_ptr<BrokerRuntime> runtime_;
    std::shared_ptr<StompSession> session_;
    std::string id_;
};

class StompConnection : public IBrokerConnection {
public:
    StompConnection(std::shared_ptr<BrokerRuntime> runtime, std::shared_ptr<StompSession> session)
        : runtime_(std::move(runtime)), session_(std::move(session))
    {
    }
    ~StompConnection() override { Close(); }

    std::unique_ptr<IBrokerProducer> CreateProducer(const BrokerDestination& destination) override
    {
        CheckDestination(destination);
        if (!session_->Usable()) throw BrokerError(session_->ClosedText());
        return std::make_unique<StompProducer>(runtime_, session_, destination);
    }

    std::unique_ptr<IBrokerConsumer> CreateConsumer(const BrokerDestination& destination,
                                                    MessageListener listener) override
    {
        CheckDestination(destination);
        if (!session_->Usable()) throw BrokerError(session_->ClosedText());
        const std::string id = "s" + session_->NextId();
        session_->AddListener(id, std::move(listener));
        try {
            session_->WriteAndWait(
                Frame{"SUBSCRIBE", {{"id", id}, {"destination", destination.Address()}, {"ack", "auto"}}, {}},
                kReceiptWaitMs);
        } catch (...) {
            session_->RemoveListener(id);
            throw;
        }
        return std::make_unique<StompConsumer>(runtime_, session_, id);
    }

    void Close() noexcept override
    {
        try {
            session_->Close(!OnRuntimeThread(*runtime_));
        } catch (...) {
        }
    }

private:
    static void CheckDestination(const BrokerDestination& destination)
    {
        if (destination.name.empty()) throw BrokerError("Destination name cannot be empty.");
    }

    std::shared_ptr<BrokerRuntime> runtime_;
    std::shared_ptr<StompSession> session_;
};

}  // namespace

std::unique_ptr<IBrokerConnection> ConnectToBroker(const std::string& uri, FailureListener onFailure, int timeoutMs,
                                                   const StopCheck& stopped)
{
    if (uri.rfind(kFailoverScheme, 0) == 0) return ConnectFailover(uri, timeoutMs, stopped, std::move(onFailure));
    const Address address = ParseUri(uri);
    std::shared_ptr<BrokerRuntime> runtime = CurrentBrokerRuntime();
    if (!runtime) throw BrokerError("The broker library is not initialised.");
    if (OnRuntimeThread(*runtime)) throw BrokerError("A broker connection cannot be opened from a listener.");
    auto session = std::make_shared<StompSession>(RuntimeContext(*runtime), std::move(onFailure));
    try {
        session->Connect(address, timeoutMs, stopped);
    } catch (...) {
        session->Close(true);
        throw;
    }
    return std::make_unique<StompConnection>(std::move(runtime), std::move(session));
}

}  // namespace Qev::system::broker
