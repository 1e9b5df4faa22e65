#include "catalogs/system/network/broker/failover_connection.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "common/threads/threads.h"

namespace Qev::system::broker {

std::vector<std::string> ParseFailoverUri(const std::string& uri)
{
    const std::string scheme = kFailoverScheme;
    if (uri.compare(0, scheme.size(), scheme) != 0) {
        throw BrokerError("The broker address \"" + uri + "\" does not start with " + scheme + ".");
    }
    std::string list = uri.substr(scheme.size());
    if (!list.empty() && list.front() == '(') {
        if (list.back() != ')') throw BrokerError("The broker address \"" + uri + "\" has no closing parenthesis.");
        list = list.substr(1, list.size() - 2);
    }
    std::vector<std::string> addresses;
    std::size_t start = 0;
    while (start <= list.size()) {
        const std::size_t comma = std::min(list.find(',', start), list.size());
        std::string address = list.substr(start, comma - start);
        if (!address.empty()) addresses.push_back(std::move(address));
        start = comma + 1;
    }
    if (addresses.empty()) throw BrokerError("The broker address \"" + uri + "\" names no broker.");
    return addresses;
}

namespace {

using std::chrono::milliseconds;

// The bound of each connect while mending (Close waits for the one under way).
constexpr int kMendConnectMs = 2000;

struct Subscription {
    BrokerDestination destination;
    MessageListener listener;
    // The subscription on the current connection; null while none is up.
    std::unique_ptr<IBrokerConsumer> inner;
    // Unsubscribed: a consumer made for it meanwhile is dropped.
    bool removed = false;
};

class FailoverState : public std::enable_shared_from_this<FailoverState> {
public:
    FailoverState(std::vector<std::string> addresses, int timeoutMs, FailureListener onBroken)
        : addresses_(std::move(addresses)), timeoutMs_(timeoutMs), onBroken_(std::move(onBroken))
    {
    }
    ~FailoverState()
    {
        if (mender_.joinable()) mender_.detach();
    }

    // The first connection, on the caller's thread; then the mender waits.
    void Start(const StopCheck& stopped)
    {
        const long generation = ++pending_;
        current_ = ConnectRound(generation, timeoutMs_, stopped);
        generation_ = generation;
        mender_ = std::thread([this] {
            tqc::SetThreadName("BrokerFailover");
            Mend();
        });
    }

    std::shared_ptr<IBrokerConnection> Current()
    {
        std::lock_guard lock(mutex_);
        return current_;
    }

    std::shared_ptr<Subscription> Subscribe(const BrokerDestination& destination, MessageListener listener)
    {
        auto subscription = std::make_shared<Subscription>();
        subscription->destination = destination;
        subscription->listener = std::move(listener);
        std::shared_ptr<IBrokerConnection> connection;
        {
            std::lock_guard lock(mutex_);
            subscriptions_.push_back(subscription);
            connection = current_;
        }
        // Without a connection the mender subscribes it once one is up.
        if (connection) {
            try {
                Attach(*subscription, connection->CreateConsumer(destination, subscription->listener));
            } catch (...) {
                Unsubscribe(subscription);
                throw;
            }
        }
        return subscription;
    }

    void Unsubscribe(const std::shared_ptr<Subscription>& subscription)
    {
        std::unique_ptr<IBrokerConsumer> inner;
        {
            std::lock_guard lock(mutex_);
            subscriptions_.erase(std::remove(subscriptions_.begin(), subscriptions_.end(), subscription),
                                 subscriptions_.end());
            subscription->removed = true;
            inner = std::move(subscription->inner);
        }
    }

    void Close() noexcept
    {
        {
            std::lock_guard lock(mutex_);
            if (closing_) return;
            closing_ = true;
        }
        wake_.notify_all();
        if (mender_.joinable() && mender_.get_id() != std::this_thread::get_id()) mender_.join();
        std::shared_ptr<IBrokerConnection> connection;
        std::vector<std::unique_ptr<IBrokerConsumer>> consumers;
        {
            std::lock_guard lock(mutex_);
            connection = std::move(current_);
            for (auto& subscription : subscriptions_) consumers.push_back(std::move(subscription->inner));
        }
        consumers.clear();
        if (connection) connection->Close();
    }

private:
    // A subscription made on a connection: kept unless one was made
    // meanwhile or it was unsubscribed. A consumer not kept ends outside the
    // lock (its end waits for a delivery that may be sending).
    void Attach(Subscription& subscription, std::unique_ptr<IBrokerConsumer> consumer)
    {
        {
            std::lock_guard lock(mutex_);
            if (!subscription.inner && !subscription.removed) subscription.inner = std::move(consumer);
        }
        consumer.reset();
    }

    // Each address once, in order; the last failure when none answers.
    std::shared_ptr<IBrokerConnection> ConnectRound(long generation, int timeoutMs, const StopCheck& stopped = {})
    {
        std::weak_ptr<FailoverState> weak = weak_from_this();
        std::string reason = "No broker answered.";
        for (const std::string& address : addresses_) {
            if (stopped && stopped()) throw BrokerError(kConnectStopped);
            try {
                return ConnectToBroker(
                    address,
                    [weak, generation](const std::string& why) {
                        if (auto self = weak.lock()) self->Broke(generation, why);
                    },
                    timeoutMs, stopped);
            } catch (const BrokerError& error) {
                reason = error.what();
            }
        }
        throw BrokerError(reason);
    }

    // On the client's thread: the connection of that generation broke.
    void Broke(long generation, const std::string& why)
    {
        bool told = false;
        {
            std::lock_guard lock(mutex_);
            if (generation != generation_ && generation != pending_) return;
            told = generation == generation_ && !broken_ && !closing_;
            broken_ = true;
        }
        wake_.notify_all();
        // The connection's Close waits for this thread: nothing is told after it.
        if (told && onBroken_) onBroken_(why);
    }

    void Mend()
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return broken_ || closing_; });
            if (closing_) return;
            broken_ = false;
            std::shared_ptr<IBrokerConnection> old = std::move(current_);
            std::vector<std::unique_ptr<IBrokerConsumer>> consumers;
            for (auto& subscription : subscriptions_) consumers.push_back(std::move(subscription->inner));
            lock.unlock();
            consumers.clear();
            if (old) old->Close();
            old.reset();
            const bool mended = Reconnect();
            lock.lock();
            if (!mended) return;
        }
    }

    // Connects again with a growing wait between rounds; false once closing.
    bool Reconnect()
    {
        int waitMs = kFailoverFirstWaitMs;
        for (;;) {
            long generation = 0;
            {
                std::lock_guard lock(mutex_);
                if (closing_) return false;
                generation = ++pending_;
            }
            std::shared_ptr<IBrokerConnection> fresh;
            try {
                fresh = ConnectRound(generation, std::min(timeoutMs_, kMendConnectMs));
                std::vector<std::shared_ptr<Subscription>> subscriptions;
                {
                    std::lock_guard lock(mutex_);
                    subscriptions = subscriptions_;
                }
                for (const auto& subscription : subscriptions) {
                    Attach(*subscription, fresh->CreateConsumer(subscription->destination, subscription->listener));
                }
                std::lock_guard lock(mutex_);
                if (!closing_) {
                    generation_ = generation;
                    current_ = fresh;
                    return true;
                }
            } catch (const BrokerError&) {
                std::vector<std::unique_ptr<IBrokerConsumer>> consumers;
                {
                    std::lock_guard lock(mutex_);
                    for (auto& subscription : subscriptions_) consumers.push_back(std::move(subscription->inner));
                }
                consumers.clear();
            }
            if (fresh) fresh->Close();
            std::unique_lock lock(mutex_);
            if (wake_.wait_for(lock, milliseconds(waitMs), [&] { return closing_; })) return false;
            waitMs = std::min(2 * waitMs, kFailoverLongestWaitMs);
        }
    }

    const std::vector<std::string> addresses_;
    const int timeoutMs_;
    const FailureListener onBroken_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::shared_ptr<IBrokerConnection> current_;
    // The generation of current_ and of the connection being made.
    long generation_ = 0;
    long pending_ = 0;
    bool broken_ = false;
    bool closing_ = false;
    std::vector<std::shared_ptr<Subscription>> subscriptions_;
    std::thread mender_;
};

class FailoverProducer : public IBrokerProducer {
public:
    FailoverProducer(std::shared_ptr<FailoverState> state, BrokerDestination destination)
        : state_(std::move(state)), destination_(std::move(destination))
    {
    }

    void Send(const BrokerMessage& message) override
    {
        std::shared_ptr<IBrokerConnection> connection = state_->Current();
        if (!connection) throw BrokerError("The connection to the broker is lost and not restored yet.");
        std::lock_guard lock(mutex_);
        if (connection != connection_.lock() || !producer_) {
            producer_ = connection->CreateProducer(destination_);
            connection_ = connection;
        }
        producer_->Send(message);
    }

private:
    std::shared_ptr<FailoverState> state_;
    BrokerDestination destination_;
    std::mutex mutex_;
    // The producer of the connection it was made on.
    std::weak_ptr<IBrokerConnection> connection_;
    std::unique_ptr<IBrokerProducer> producer_;
};

class FailoverConsumer : public IBrokerConsumer {
public:
    FailoverConsumer(std::shared_ptr<FailoverState> state, std::shared_ptr<Subscription> subscription)
        : state_(std::move(state)), subscription_(std::move(subscription))
    {
    }
    ~FailoverConsumer() override { state_->Unsubscribe(subscription_); }

private:
    std::shared_ptr<FailoverState> state_;
    std::shared_ptr<Subscription> subscription_;
};

class FailoverConnection : public IBrokerConnection {
public:
    explicit FailoverConnection(std::shared_ptr<FailoverState> state) : state_(std::move(state)) {}
    ~FailoverConnection() override { Close(); }

    std::unique_ptr<IBrokerProducer> CreateProducer(const BrokerDestination& destination) override
    {
        if (destination.name.empty()) throw BrokerError("Destination name cannot be empty.");
        return std::make_unique<FailoverProducer>(state_, destination);
    }

    std::unique_ptr<IBrokerConsumer> CreateConsumer(const BrokerDestination& destination,
                                                    MessageListener listener) override
    {
        if (destination.name.empty()) throw BrokerError("Destination name cannot be empty.");
        return std::make_unique<FailoverConsumer>(state_, state_->Subscribe(destination, std::move(listener)));
    }

    void Close() noexcept override { state_->Close(); }

private:
    std::shared_ptr<FailoverState> state_;
};

}  // namespace

std::unique_ptr<IBrokerConnection> ConnectFailover(const std::string& uri, int timeoutMs, const StopCheck& stopped,
                                                   FailureListener onBroken)
{
    auto state = std::make_shared<FailoverState>(ParseFailoverUri(uri), timeoutMs, std::move(onBroken));
    state->Start(stopped);
    return std::make_unique<FailoverConnection>(std::move(state));
}

}  // namespace Qev::system::broker
