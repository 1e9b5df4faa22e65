#include "hosts/console/signal_watcher.h"
#include "common/threads/signal_stack.h"

#include <pthread.h>

namespace Qev::console {

namespace {

// Sent by the destructor to end the watcher thread.
constexpr int QUIT_SIGNAL = SIGUSR2;

}  // namespace

SignalWatcher::SignalWatcher(std::function<void(int)> onSignal) : m_onSignal(std::move(onSignal))
{
    sigemptyset(&m_watched);
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, QUIT_SIGNAL})
        sigaddset(&m_watched, signal);
    pthread_sigmask(SIG_BLOCK, &m_watched, &m_previous);
    m_thread = std::thread(tqc::WithSignalStack([this] { Watch(); }));
}

SignalWatcher::~SignalWatcher()
{
    pthread_kill(m_thread.native_handle(), QUIT_SIGNAL);
    m_thread.join();
    pthread_sigmask(SIG_SETMASK, &m_previous, nullptr);
}

void SignalWatcher::Watch()
{
    for (;;) {
        int signal = 0;
        if (sigwait(&m_watched, &signal) != 0)
            continue;
        if (signal == QUIT_SIGNAL)
            return;
        m_onSignal(signal);
    }
}

}  // namespace Qev::console
