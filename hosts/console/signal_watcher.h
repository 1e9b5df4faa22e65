#pragma once
// Stop signals (SIGINT, SIGTERM, SIGHUP, SIGQUIT) handled on a thread of
// their own instead of in a signal handler, so that what they do may take
// locks.
//
// The object is made on the main thread before any other thread starts:
// the signals are blocked there and so in every thread started later, and
// only the watcher thread takes them. It gives the signals back when it goes.
#include <csignal>
#include <functional>
#include <thread>

namespace Qev::console {

class SignalWatcher {
public:
    explicit SignalWatcher(std::function<void(int signal)> onSignal);
    ~SignalWatcher();
    SignalWatcher(const SignalWatcher&) = delete;
    SignalWatcher& operator=(const SignalWatcher&) = delete;

private:
    void Watch();

    std::function<void(int)> m_onSignal;
    sigset_t m_previous{};
    sigset_t m_watched{};
    std::thread m_thread;
};

}  // namespace Qev::console
