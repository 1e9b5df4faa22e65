#include "hosts/console/signal_watcher.h"

#include <unistd.h>

#include <chrono>
#include <future>

#include <gtest/gtest.h>

namespace Qev::console {
namespace signal_watcher_test {

TEST(SignalWatcher, StopSignalsReachTheCallbackOnItsThread)
{
    std::promise<int> received;
    {
        const SignalWatcher watcher([&received](int signal) { received.set_value(signal); });
        kill(getpid(), SIGHUP);
        std::future<int> signal = received.get_future();
        ASSERT_EQ(signal.wait_for(std::chrono::seconds(60)), std::future_status::ready);
        EXPECT_EQ(signal.get(), SIGHUP);
    }
    // The watcher gave the signals back.
    sigset_t blocked;
    pthread_sigmask(SIG_BLOCK, nullptr, &blocked);
    EXPECT_FALSE(sigismember(&blocked, SIGHUP));
}

}  // namespace signal_watcher_test
}  // namespace Qev::console
