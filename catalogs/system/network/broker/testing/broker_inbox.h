#pragma once
// The broker tests' receiving end: what a listener got, in arrival order.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <vector>

#include "catalogs/system/network/broker/broker_client.h"

namespace Qev::system::broker::testing {

// The messages a listener got, waited for with a bound.
class Inbox {
public:
    MessageListener Listener()
    {
        return [this](const BrokerMessage& message) {
            std::lock_guard lock(mutex_);
            messages_.push_back(message);
            arrived_.notify_all();
        };
    }
    std::vector<BrokerMessage> WaitFor(std::size_t count)
    {
        std::unique_lock lock(mutex_);
        arrived_.wait_for(lock, std::chrono::seconds(20), [&] { return messages_.size() >= count; });
        return messages_;
    }

private:
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<BrokerMessage> messages_;
};

}  // namespace Qev::system::broker::testing
