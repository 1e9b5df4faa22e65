#include "hosts/mobile/remote/kernel_manager.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <filesystem>
#include <future>
#include <limits>
#include <string>
#include <thread>

namespace Qev::mobile {

namespace {

using remote::PatchControlChannelClient;

// A patch as the kernel names it and as the project names it compare by file
// name without folder and extension ("demo" is "/patches/demo.qevx").
std::string patchStem(const juce::String& name)
{
    return std::filesystem::path(name.replace("\\", "/").toStdString()).stem().string();
}

juce::String textOf(const std::exception& error) { return juce::String::fromUTF8(error.what()); }

// What a failed call says to the user: the client's own text for a connection
// that could not be made or broke, the server's text for an error it
// answered, with a word on the key when the server refused it.
juce::String reasonOf(const std::exception& error)
{
    juce::String text = textOf(error).trim();
    if (dynamic_cast<const remote::RemoteError*>(&error) != nullptr)
        return "the server answered: " + text;
    if (text == remote::RESPONSE_TIMED_OUT)
        return "no answer from the server within the time-out (" + text + ")";
    if (text.contains("access key was not accepted"))
        text << " (the Connect dialog takes the kernel's key)";
    return text;
}

juce::String valueOr(const std::map<juce::String, juce::String>& map, const juce::String& key)
{
    const auto found = map.find(key);
    return found != map.end() ? found->second : juce::String();
}

ItemLink binding(LinkType type, const std::string& label, const std::string& id)
{
    ItemLink link;
    link.type = type;
    link.label = juce::String::fromUTF8(label.c_str());
    link.id = juce::String::fromUTF8(id.c_str());
    return link;
}

// One registration of a value listener: a listener already registered for the
// binding answers true; a binding some other listener holds is subscribed at
// the kernel already; otherwise the kernel's answer decides.
template <class Listener, class SubscribeAtKernel>
bool addValueListener(std::vector<std::pair<ItemLink, Listener*>>& registrations, const ItemLink& binding,
                      Listener* listener, SubscribeAtKernel subscribeAtKernel)
{
    bool subscribed = false;
    for (const auto& [registered, who] : registrations) {
        if (registered == binding) {
            if (who == listener)
                return true;
            subscribed = true;
        }
    }
    if (!subscribed && !subscribeAtKernel())
        return false;
    registrations.emplace_back(binding, listener);
    return true;
}

template <class Listener>
void removeFirst(std::vector<std::pair<ItemLink, Listener*>>& registrations, const ItemLink& binding,
                 Listener* listener)
{
    auto it = std::find(registrations.begin(), registrations.end(), std::pair<ItemLink, Listener*>(binding, listener));
    if (it != registrations.end())
        registrations.erase(it);
}

template <class Listener>
void addOnce(std::vector<Listener*>& listeners, Listener* listener)
{
    if (std::find(listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back(listener);
}

template <class Listener>
void removeOnce(std::vector<Listener*>& listeners, Listener* listener)
{
    auto it = std::find(listeners.begin(), listeners.end(), listener);
    if (it != listeners.end())
        listeners.erase(it);
}

// Calls `call` on every registration of the binding; stops when a call
// changes the number of registrations.
template <class Listener, class Call>
void notifyRegistrations(const std::vector<std::pair<ItemLink, Listener*>>& registrations, const ItemLink& binding,
                         Call call)
{
    const std::size_t count = registrations.size();
    for (std::size_t i = 0; i < registrations.size(); ++i) {
        if (registrations[i].first == binding) {
            call(*registrations[i].second);
            if (registrations.size() != count)
                return;
        }
    }
}

// Keeps a message that no listener heard, the last kMostUnheard of them.
constexpr std::size_t kMostUnheard = 200;
void keepUnheard(std::vector<juce::String>& unheard, const juce::String& message)
{
    if (unheard.size() >= kMostUnheard)
        unheard.erase(unheard.begin());
    unheard.push_back(message);
}

}  // namespace

struct QevKernelManager::Channel {
    std::unique_ptr<remote::ClientConnection> connection;
    std::unique_ptr<PatchControlChannelClient> client;
    bool alwaysCreateNewPatch = false;
    int timeoutSeconds = 0;
    // The instance it is connected to, once known (0 before).
    std::atomic<std::uint64_t> instance{0};
};

// The manager's call thread: runs the calls posted to it in order, and hands
// what they found to the manager while it is there. It holds itself while it
// runs, so that a manager that goes does not wait for a call the kernel does
// not answer: the call ends at its time-out, its result unheard.
struct QevKernelManager::CallThread {
    using Clock = std::chrono::steady_clock;

    static std::shared_ptr<CallThread> make()
    {
        auto made = std::make_shared<CallThread>();
        made->thread = std::thread([self = made] { self->run(); });
        return made;
    }
    void post(std::function<void()> call)
    {
        {
            std::lock_guard lock(mutex);
            calls.push_back(std::move(call));
        }
        wake.notify_one();
    }
    // Calls `give` with the manager, unless it went.
    void deliver(const std::function<void(QevKernelManager&)>& give)
    {
        std::lock_guard lock(ownerMutex);
        if (owner != nullptr)
            give(*owner);
    }
    // How long the call under way has run (zero when none runs).
    Clock::duration busyFor() const
    {
        const std::int64_t since = busySince.load();
        return since == 0 ? Clock::duration::zero() : Clock::now().time_since_epoch() - Clock::duration(since);
    }
    // The calls not begun yet are dropped.
    void end(QevKernelManager& manager)
    {
        {
            std::lock_guard lock(ownerMutex);
            if (owner == &manager)
                owner = nullptr;
        }
        bool busy = false;
        {
            std::lock_guard lock(mutex);
            ending = true;
            calls.clear();
            busy = busySince.load() != 0;
        }
        wake.notify_one();
        // A thread in a call the kernel does not answer ends by itself.
        if (!thread.joinable())
            return;
        if (busy)
            thread.detach();
        else
            thread.join();
    }

    void run()
    {
        for (;;) {
            std::function<void()> call;
            {
                std::unique_lock lock(mutex);
                wake.wait(lock, [&] { return ending || !calls.empty(); });
                if (ending)
                    return;
                call = std::move(calls.front());
                calls.pop_front();
                busySince.store(Clock::now().time_since_epoch().count());
            }
            try {
                call();
            } catch (...) {
                // Each call hands its own failure on.
            }
            busySince.store(0);
        }
    }

    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> calls;
    bool ending = false;
    std::atomic<std::int64_t> busySince{0};  // the clock's ticks when the call under way began
    std::mutex ownerMutex;
    QevKernelManager* owner = nullptr;
    std::thread thread;
};

struct QevKernelManager::Subscription {
    std::unique_ptr<remote::ClientConnection> connection;
    std::string publisher;
};

QevKernelManager::QevKernelManager(const ConnectionParams& connection, AccessKeys& keys, Reporter& reporter)
    : host_(connection.host), port_(connection.port), keys_(keys), reporter_(reporter),
      callThread_(CallThread::make())
{
    callThread_->owner = this;
}

QevKernelManager::~QevKernelManager()
{
    stopTimer();
    callThread_->end(*this);
    // The subscriptions' reader threads call the servants and post: they end first.
    subscriptions_.clear();
    cancelPendingUpdate();
    servants_.clear();
    channels_.clear();
    services_.reset();
}

juce::String QevKernelManager::connectionKey() const { return host_ + ":" + juce::String(port_); }

juce::String QevKernelManager::connectFailure(const juce::String& patchName) const
{
    return valueOr(connectFailures_, patchName);
}

juce::String QevKernelManager::connectionLost(const juce::String& patchName) const
{
    return valueOr(lostConnections_, patchName);
}

std::unique_ptr<remote::ClientConnection> QevKernelManager::openConnection(std::uint32_t timeoutMs) const
{
    if (port_ <= 0 || port_ > std::numeric_limits<std::uint16_t>::max())
        throw remote::ConnectionError("The port " + std::to_string(port_) + " is not a TCP port");
    return std::make_unique<remote::ClientConnection>(host_.toStdString(), static_cast<std::uint16_t>(port_),
                                                      keys_.keyFor(connectionKey()).toStdString(), timeoutMs,
                                                      maxMessageSize_);
}

remote::KernelServicesClient QevKernelManager::kernelServices()
{
    if (!services_ || !services_->IsOpen())
        services_ = openConnection(kKernelServicesTimeoutMs);
    return remote::KernelServicesClient(*services_);
}

QevKernelManager::Channel* QevKernelManager::channelOf(const juce::String& patchName)
{
    auto it = channels_.find(patchName);
    return it == channels_.end() ? nullptr : it->second.get();
}

bool QevKernelManager::connectPatch(const juce::String& patchName, bool alwaysCreateNewPatch, int timeoutSeconds)
{
    // A connect of the user's own replaces one being made again by itself.
    reconnects_.erase(patchName);
    return connectTo(patchName, 0, alwaysCreateNewPatch, timeoutSeconds);
}

bool QevKernelManager::connectTo(const juce::String& patchName, std::uint64_t knownInstance, bool alwaysCreateNewPatch,
                                 int timeoutSeconds)
{
    states_.try_emplace(patchName, kNotConnected);
    notifiedStates_.try_emplace(patchName, kNotConnected);
    if (states_[patchName] == kNotConnected)
        postLocalMessage("Connecting to " + connectionKey());
    // A time-out of no seconds would fail every call: the client default holds.
    const std::uint32_t timeoutMs =
        timeoutSeconds > 0 ? static_cast<std::uint32_t>(std::min<std::int64_t>(std::int64_t{timeoutSeconds} * 1000,
                                                                                 std::numeric_limits<std::int32_t>::max()))
                           : kKernelServicesTimeoutMs;
    std::optional<Qev::Token> token;
    try {
        remote::KernelServicesClient services = kernelServices();
        if (const std::uint32_t size = services.GetMaxMessageSize(); size != 0) {
            maxMessageSize_ = size;
            services_->SetMaxMessageSize(size);
        }
        std::uint64_t instance = 0;
        if (knownInstance != 0) {
            const std::set<std::uint64_t> open = services.GetOpenPatches();
            if (open.count(knownInstance) != 0)
                instance = knownInstance;
        }
        if (instance == 0 && !alwaysCreateNewPatch) {
            const std::string wanted = patchStem(patchName);
            for (std::uint64_t id : services.GetOpenPatches()) {
                if (patchStem(juce::String::fromUTF8(services.GetPatchName(id).c_str())) == wanted) {
                    postLocalMessage("  a patch with the same name (" + patchName +
                                     ") is already loaded. Trying to reuse patch " + juce::String(id));
                    instance = id;
                    break;
                }
            }
        }
        token = services.ConnectPatch(patchName.toStdString(), instance);
        auto channel = std::make_shared<Channel>();
        channel->alwaysCreateNewPatch = alwaysCreateNewPatch;
        channel->timeoutSeconds = timeoutSeconds;
        channel->instance = instance;
        channel->connection = openConnection(timeoutMs);
        channel->client = std::make_unique<PatchControlChannelClient>(*channel->connection, *token);
        const bool stopped = channel->client->IsStopped();
        if (channels_.count(patchName) != 0) {
            // Connected already: the existing channel stays, the new one goes.
            services.DisconnectPatch(*token);
        } else {
            channels_[patchName] = std::move(channel);
        }
        postLocalMessage(juce::String("Connection succeeded. ") +
                         (stopped ? "Patch is not running" : "Patch is already running"));
        states_[patchName] = stopped ? kConnectedStopped : kRunning;
        ++stateEpochs_[patchName];
        connectFailures_.erase(patchName);
        lostConnections_.erase(patchName);
        updateWatch();
        return true;
    } catch (const std::exception& e) {
        // A channel that was made but cannot be used is not left to the kernel.
        if (token && services_ && services_->IsOpen()) {
            try {
                remote::KernelServicesClient(*services_).DisconnectPatch(*token);
            } catch (const std::exception&) {
            }
        }
        const juce::String reason = reasonOf(e);
        connectFailures_[patchName] = reason;
        postLocalMessage("Connecting " + patchName + " failed: " + reason);
        return false;
    }
}

void QevKernelManager::disconnectPatch(const juce::String& patchName)
{
    if (reconnects_.erase(patchName) != 0)
        updateWatch();
    const int state = getPatchState(patchName);
    auto it = channels_.find(patchName);
    if ((state != kConnectedStopped && state != kRunning) || it == channels_.end())
        return;
    postLocalMessage("Disconnecting");
    const Qev::Token token = it->second->client->GetToken();
    try {
        kernelServices().DisconnectPatch(token);
    } catch (const std::exception&) {
        // A kernel that is gone has dropped the channel with its connection.
    }
    channels_.erase(it);
    lostConnections_.erase(patchName);
    updateWatch();
    try {
        setPatchState(patchName, kNotConnected);
    } catch (const std::exception&) {
    }
    postLocalMessage("Disconnected");
}

void QevKernelManager::setStateWatchInterval(int milliseconds)
{
    watchIntervalMs_ = std::max(0, milliseconds);
    stopTimer();
    updateWatch();
}

void QevKernelManager::updateWatch()
{
    if ((channels_.empty() && reconnects_.empty()) || watchIntervalMs_ == 0)
        stopTimer();
    else if (!isTimerRunning())
        startTimer(watchIntervalMs_);
}

void QevKernelManager::timerCallback()
{
    if (getTimerInterval() != watchIntervalMs_)
        startTimer(watchIntervalMs_);
    watchOnCallThread();
}

void QevKernelManager::watchStates()
{
    std::vector<juce::String> names;
    for (const auto& entry : channels_)
        names.push_back(entry.first);
    for (const juce::String& name : names) {
        Channel* channel = channelOf(name);
        const int state = getPatchState(name);
        if (channel == nullptr || state == kNotConnected)
            continue;
        int now = state;
        try {
            now = channel->client->IsStopped() ? kConnectedStopped : kRunning;
        } catch (const std::exception& e) {
            loseConnection(name, reasonOf(e));
            continue;
        }
        followState(name, now);
    }
}

void QevKernelManager::followState(const juce::String& name, int now)
{
    const int state = getPatchState(name);
    if (now == state)
        return;
    postLocalMessage("The patch " + name + (now == kRunning ? " was started" : " was stopped")
                     + " on the kernel (not from this panel)");
    try {
        setPatchState(name, now);
    } catch (const std::exception& e) {
        postLocalMessage("QevKernelManager::setPatchState() exception: " + textOf(e));
    }
}

void QevKernelManager::watchOnCallThread()
{
    const std::shared_ptr<CallThread> calls = callThread_;
    // A probe the kernel has not answered for long: the connection is lost
    // (its answer, should it come, finds the channel gone).
    const auto now = std::chrono::steady_clock::now();
    std::vector<juce::String> unanswered;
    for (const auto& [name, since] : probing_)
        if (now - since > std::chrono::milliseconds(kUnansweredLostMs) && channels_.count(name) != 0)
            unanswered.push_back(name);
    for (const juce::String& name : unanswered) {
        probing_.erase(name);
        loseConnection(name, "no answer from the kernel within " + juce::String(kUnansweredLostMs / 1000) +
                                 " s (it may be stopped or hung); the panel connects again once it answers");
    }
    for (const auto& [name, channel] : channels_) {
        if (getPatchState(name) == kNotConnected || probing_.count(name) != 0)
            continue;
        probing_[name] = now;
        calls->post([calls, name = name, channel = channel, epoch = stateEpochs_[name]] {
            Probe probe{name, channel, std::nullopt, std::nullopt, {}, epoch};
            try {
                probe.state = channel->client->IsStopped() ? kConnectedStopped : kRunning;
                probe.timeMicroseconds = channel->client->GetPatchTime().total_microseconds();
            } catch (const std::exception& e) {
                probe.failure = reasonOf(e);
            }
            // Known once, for connecting the same instance again.
            if (probe.failure.isEmpty() && channel->instance == 0) {
                try {
                    channel->instance = channel->client->GetInstanceID();
                } catch (const std::exception&) {
                }
            }
            calls->deliver([&probe](QevKernelManager& manager) {
                std::lock_guard lock(manager.lock_);
                manager.pendingProbes_.push_back(std::move(probe));
                manager.triggerAsyncUpdate();
            });
        });
    }
    for (auto& [name, lost] : reconnects_) {
        if (lost.trying)
            continue;
        lost.trying = true;
        const std::string host = host_.toStdString();
        const auto port = static_cast<std::uint16_t>(port_);
        const std::string key = keys_.keyFor(connectionKey()).toStdString();
        calls->post([calls, name = name, host, port, key] {
            bool answers = false;
            try {
                remote::ClientConnection connection(host, port, key, kReconnectTimeoutMs);
                remote::KernelServicesClient(connection).GetMaxMessageSize();
                answers = true;
            } catch (const std::exception&) {
            }
            calls->deliver([&](QevKernelManager& manager) {
                std::lock_guard lock(manager.lock_);
                manager.pendingAnswers_.emplace_back(name, answers);
                manager.triggerAsyncUpdate();
            });
        });
    }
}

void QevKernelManager::applyProbe(const Probe& probe)
{
    const auto it = channels_.find(probe.patchName);
    // The probe of a channel that is gone (lost, disconnected, replaced) ends
    // nothing of the one there now.
    if (it == channels_.end() || it->second != probe.channel) {
        if (it == channels_.end())
            probing_.erase(probe.patchName);
        return;
    }
    probing_.erase(probe.patchName);
    if (getPatchState(probe.patchName) == kNotConnected)
        return;
    if (probe.timeMicroseconds)
        timeTexts_[probe.patchName] = formatPatchTime(*probe.timeMicroseconds);
    if (probe.failure.isNotEmpty()) {
        loseConnection(probe.patchName, probe.failure);
        return;
    }
    // A start or stop made here since the probe was asked: its state is old.
    if (probe.state && probe.epoch == stateEpochs_[probe.patchName])
        followState(probe.patchName, *probe.state);
}

bool QevKernelManager::kernelSilent() const
{
    return callThread_->busyFor() > std::chrono::milliseconds(kAnswerWaitMs);
}

template <class R>
R QevKernelManager::answered(const char* what, std::function<R()> call)
{
    if (kernelSilent())
        throw remote::ConnectionError("The kernel at " + connectionKey().toStdString() +
                                      " has not answered a call for more than " + std::to_string(kAnswerWaitMs) +
                                      " ms: " + what + " is not sent");
    auto task = std::make_shared<std::packaged_task<R()>>(std::move(call));
    std::future<R> answer = task->get_future();
    // A call given up on before it began is not made later.
    auto givenUp = std::make_shared<std::atomic<bool>>(false);
    callThread_->post([task, givenUp] {
        if (!*givenUp)
            (*task)();
    });
    if (answer.wait_for(std::chrono::milliseconds(kAnswerWaitMs)) != std::future_status::ready) {
        *givenUp = true;
        throw remote::ConnectionError("No answer from the kernel at " + connectionKey().toStdString() + " to " + what +
                                      " within " + std::to_string(kAnswerWaitMs) + " ms; the panel does not wait longer");
    }
    return answer.get();
}

void QevKernelManager::loseConnection(const juce::String& patchName, const juce::String& reason)
{
    postLocalMessage("The connection to " + connectionKey() + " was lost: " + reason);
    lostConnections_[patchName] = reason;
    if (const auto it = channels_.find(patchName); it != channels_.end()) {
        // Made again by itself once the kernel answers.
        Lost& lost = reconnects_[patchName];
        lost.instance = it->second->instance;
        lost.alwaysCreateNewPatch = it->second->alwaysCreateNewPatch;
        lost.timeoutSeconds = it->second->timeoutSeconds;
        channels_.erase(it);
    }
    timeTexts_.erase(patchName);
    // The subscription's connection goes without a word to the kernel, which
    // may not answer.
    unsubscribe(patchName, false);
    updateWatch();
    try {
        setPatchState(patchName, kNotConnected);
    } catch (const std::exception&) {
    }
    // A broken connection is opened anew at the next call.
    if (services_ && !services_->IsOpen())
        services_.reset();
}

void QevKernelManager::startPatch(const juce::String& patchName)
{
    Channel* channel = channelOf(patchName);
    if (channel == nullptr)
        return;
    postLocalMessage("Starting patch");
    // Subscribed before the start: the values of the patch's first pass come
    // as notifications (a subscription made once the start has returned
    // missed them, and a restarted patch's outputs kept what they showed).
    bool subscribedHere = getPatchState(patchName) != kRunning && subscriptions_.count(patchName) == 0;
    if (subscribedHere) {
        try {
            subscribe(patchName, false);
        } catch (const std::exception&) {
            // The start goes on; the subscription is tried again, and its
            // failure told, once the patch runs (setPatchState).
            subscribedHere = false;
        }
    }
    ++stateEpochs_[patchName];
    try {
        channel->client->StartPatch();
        const bool stopped = channel->client->IsStopped();
        postLocalMessage(stopped ? "Not started" : "Started");
        states_[patchName] = stopped ? kConnectedStopped : kRunning;
        if (stopped && subscribedHere)
            unsubscribe(patchName);
    } catch (const std::exception& e) {
        if (subscribedHere)
            unsubscribe(patchName);
        postLocalMessage("Start failed: " + textOf(e));
        reporter_.warn({kMessageBoxTitle, "Error starting the remote patch: " + textOf(e), {}});
    }
}

void QevKernelManager::stopPatch(const juce::String& patchName)
{
    if (getPatchState(patchName) != kRunning)
        return;
    postLocalMessage("Stopping patch");
    ++stateEpochs_[patchName];
    try {
        if (Channel* channel = channelOf(patchName))
            channel->client->StopPatch();
        postLocalMessage("Stopped");
        setPatchState(patchName, kConnectedStopped);
    } catch (const std::exception& e) {
        postLocalMessage("Stop failed: " + textOf(e));
        reporter_.warn({kMessageBoxTitle, "Error stopping the remote patch: " + textOf(e), {}});
    }
}

int QevKernelManager::getPatchState(const juce::String& patchName) const
{
    auto it = states_.find(patchName);
    return it == states_.end() ? kNotConnected : it->second;
}

void QevKernelManager::setPatchState(const juce::String& patchName, int state)
{
    ++stateEpochs_[patchName];
    int& notified = notifiedStates_.try_emplace(patchName, kNotConnected).first->second;
    int& current = states_.try_emplace(patchName, kNotConnected).first->second;
    if (notified == state)
        return;
    const int previous = notified;
    // A running patch is subscribed before its listeners hear of it: they
    // read the outputs they show, and every value the patch gives after that
    // read comes as a notification (subscribed after them, a restarted
    // patch's first values went unseen and its outputs kept what the reads
    // found until they changed).
    std::exception_ptr subscribeFailure;
    if (state == kRunning) {
        try {
            subscribe(patchName);
        } catch (const std::exception&) {
            subscribeFailure = std::current_exception();
        }
    }
    // A listener may remove itself (or another) while it is called.
    const auto listeners = stateListeners_;
    for (const auto& [name, listener] : listeners) {
        const bool registered = std::find(stateListeners_.begin(), stateListeners_.end(),
                                          std::make_pair(name, listener)) != stateListeners_.end();
        if (name == patchName && registered)
            listener->kernelStateChanged(previous, state);
    }
    notified = current;
    current = state;
    if (state != kRunning)
        unsubscribe(patchName);  // every change out of the running state, a disconnect too
    notified = state;
    if (subscribeFailure)
        std::rethrow_exception(subscribeFailure);
}

juce::String QevKernelManager::formatPatchTime(std::int64_t microseconds)
{
    const std::int64_t t = microseconds;
    return juce::String::formatted("%04lld:%02lld:%02lld:%02lld", static_cast<long long>(t / 3600000000LL),
                                   static_cast<long long>((t / 60000000LL) % 60),
                                   static_cast<long long>((t / 1000000LL) % 60),
                                   static_cast<long long>((t % 1000000LL) * 100 / 1000000LL));
}

juce::String QevKernelManager::getTimeString(const juce::String& patchName)
{
    Channel* channel = channelOf(patchName);
    if (channel == nullptr)
        return kCommError;
    // While the watch runs, its probes read the time on the call thread: the
    // window shows the last one and asks for the next.
    if (watchIntervalMs_ > 0) {
        if (probing_.count(patchName) == 0)
            watchOnCallThread();
        const auto known = timeTexts_.find(patchName);
        return known != timeTexts_.end() ? known->second : formatPatchTime(0);
    }
    try {
        return formatPatchTime(channel->client->GetPatchTime().total_microseconds());
    } catch (const std::exception& e) {
        postLocalMessage("QevKernelManager::getTimeString() exception: " + textOf(e));
        // A connection that broke is found out at once, not at the next watch.
        if (dynamic_cast<const remote::ConnectionError*>(&e) != nullptr && watchIntervalMs_ > 0)
            startTimer(1);
        return kCommError;
    }
}

void QevKernelManager::subscribe(const juce::String& patchName, bool startLogging)
{
    Channel* channel = channelOf(patchName);
    if (channel == nullptr)
        return;
    if (subscriptions_.count(patchName) != 0) {
        // Subscribed before a start of this panel's: the logging starts now.
        if (startLogging)
            beginLogging();
        return;
    }
    auto& servant = servants_[patchName];
    if (!servant)
        servant = std::make_unique<PatchNotificationChannelImpl>(*this, patchName);
    auto subscription = std::make_unique<Subscription>();
    subscription->publisher = channel->client->GetPublisherName();
    subscription->connection = openConnection(kKernelServicesTimeoutMs);
    subscription->connection->Subscribe(subscription->publisher, servant.get());
    subscriptions_[patchName] = std::move(subscription);
    if (startLogging)
        beginLogging();
}

void QevKernelManager::beginLogging()
{
    if (dataLogging_ != nullptr)
        dataLogging_->startDataLogging();
    logging_ = true;
}

void QevKernelManager::unsubscribe(const juce::String& patchName, bool tellKernel)
{
    auto it = subscriptions_.find(patchName);
    if (it == subscriptions_.end())
        return;
    std::unique_ptr<Subscription> subscription = std::move(it->second);
    subscriptions_.erase(it);
    try {
        if (tellKernel)
            subscription->connection->Unsubscribe(subscription->publisher);
    } catch (const std::exception&) {
        // Closing the connection ends the subscription all the same.
    }
    subscription.reset();  // closes the connection: its reader calls no servant any more
    if (subscriptions_.empty()) {
        servants_.erase(patchName);
        if (dataLogging_ != nullptr && logging_)
            dataLogging_->stopDataLogging();
        logging_ = false;
    }
}

void QevKernelManager::closeSubscriptions()
{
    while (!subscriptions_.empty())
        unsubscribe(juce::String(subscriptions_.begin()->first));  // a copy: the entry goes
}

void QevKernelManager::clearServants()
{
    closeSubscriptions();
    servants_.clear();
}

std::uint32_t QevKernelManager::channelTimeout(const juce::String& patchName) const
{
    auto it = channels_.find(patchName);
    return it == channels_.end() ? 0 : it->second->connection->Timeout();
}

std::uint32_t QevKernelManager::kernelServicesTimeout() const
{
    return services_ ? services_->Timeout() : kKernelServicesTimeoutMs;
}

// ---- Values -----------------------------------------------------------------------

parameter_value QevKernelManager::getParameterValue(const juce::String& patchName, const ItemLink& binding)
{
    const auto found = channels_.find(patchName);
    if (found == channels_.end())
        return {};
    try {
        return answered<parameter_value>("a read of a parameter", [channel = found->second, binding]() -> parameter_value {
            switch (binding.type) {
            case LinkType::BlockParameter:
                return channel->client->get_block_parameter_value(binding.label.toStdString(),
                                                                  binding.id.toStdString());
            case LinkType::SubpatchParameter:
                return channel->client->get_subpatch_parameter_pin_value(binding.id.toStdString());
            default: return {};
            }
        });
    } catch (const std::exception& e) {
        postLocalMessage("QevKernelManager::getParameterValue() exception: " + textOf(e));
        return {};
    }
}

void QevKernelManager::setParameterValue(const juce::String& patchName, const ItemLink& binding,
                                         const parameter_value& value)
{
    const auto found = channels_.find(patchName);
    if (found == channels_.end())
        return;
    try {
        answered<void>("a set of a parameter", [channel = found->second, binding, value] {
            if (binding.type == LinkType::BlockParameter)
                channel->client->set_block_parameter_value(binding.label.toStdString(), binding.id.toStdString(),
                                                           value);
            else if (binding.type == LinkType::SubpatchParameter)
                channel->client->set_subpatch_parameter_pin_value(binding.id.toStdString(), value);
        });
    } catch (const std::exception& e) {
        postLocalMessage("QevKernelManager::setParameterValue() exception: " + textOf(e));
    }
}

output_value QevKernelManager::getOutputValue(const juce::String& patchName, const ItemLink& binding)
{
    const auto found = channels_.find(patchName);
    if (found == channels_.end())
        return {};
    try {
        return answered<output_value>("a read of an output", [channel = found->second, binding]() -> output_value {
            switch (binding.type) {
            case LinkType::BlockOutput:
                return channel->client->GetBlockOutputValue(binding.label.toStdString(), binding.id.toStdString());
            case LinkType::SubpatchOutput:
                return channel->client->GetSubpatchOutputPinValue(binding.id.toStdString());
            default: return {};
            }
        });
    } catch (const std::exception& e) {
        // An output that has no value yet is no fault to tell.
        if (std::string(e.what()).find(remote::OUTPUT_HAS_NO_VALUE_YET) == std::string::npos)
            postLocalMessage("QevKernelManager::getOutputValue() exception: " + textOf(e));
        throw;
    }
}

// ---- Listeners --------------------------------------------------------------------

bool QevKernelManager::addParameterChangeListener(const juce::String& patchName, const ItemLink& binding,
                                                  QevParameterChangeListener* listener)
{
    try {
        return addValueListener(parameterListeners_, binding, listener, [&] {
            Channel* channel = channelOf(patchName);
            if (channel == nullptr)
                return false;
            if (binding.type == LinkType::BlockParameter)
                return channel->client->AddBlockParameterListener(binding.label.toStdString(),
                                                                  binding.id.toStdString());
            if (binding.type == LinkType::SubpatchParameter)
                return channel->client->AddSubpatchParameterPinListener(binding.id.toStdString());
            return false;
        });
    } catch (const std::exception& e) {
        postLocalMessage("QevKernelManager::addParameterChangeListener() exception: " + textOf(e));
        return false;
    }
}

bool QevKernelManager::addOutputChangeListener(const juce::String& patchName, const ItemLink& binding,
                                               QevOutputChangeListener* listener)
{
    try {
        const bool added = addValueListener(outputListeners_, binding, listener, [&] {
            Channel* channel = channelOf(patchName);
            if (channel == nullptr)
                return false;
            if (binding.type == LinkType::BlockOutput)
                return channel->client->AddBlockOutputListener(binding.label.toStdString(), binding.id.toStdString());
            if (binding.type == LinkType::SubpatchOutput)
                return channel->client->AddSubpatchOutputPinListener(binding.id.toStdString());
            return false;
        });
        if (added && dataLogging_ != nullptr)
            dataLogging_->outputRegistered();
        return added;
    } catch (const std::exception& e) {
        // The same line as for parameters.
        postLocalMessage("QevKernelManager::addParameterChangeListener() exception: " + textOf(e));
        return false;
    }
}

std::vector<ItemLink> QevKernelManager::outputBindings() const
{
    std::set<ItemLink> bindings;
    for (const auto& registration : outputListeners_)
        bindings.insert(registration.first);
    return {bindings.begin(), bindings.end()};
}

void QevKernelManager::removeParameterChangeListener(const juce::String&, const ItemLink& binding,
                                                     QevParameterChangeListener* listener)
{
    removeFirst(parameterListeners_, binding, listener);
}

void QevKernelManager::removeOutputChangeListener(const juce::String&, const ItemLink& binding,
                                                  QevOutputChangeListener* listener)
{
    removeFirst(outputListeners_, binding, listener);
}

void QevKernelManager::addKernelStateChangeListener(const juce::String& patchName,
                                                    QevKernelStateChangeListener* listener)
{
    for (const auto& entry : stateListeners_)
        if (entry.second == listener)
            return;
    stateListeners_.emplace_back(patchName, listener);
}

void QevKernelManager::removeKernelStateChangeListener(const juce::String&, QevKernelStateChangeListener* listener)
{
    auto it = std::find_if(stateListeners_.begin(), stateListeners_.end(),
                           [&](const auto& entry) { return entry.second == listener; });
    if (it != stateListeners_.end())
        stateListeners_.erase(it);
}

void QevKernelManager::addKernelMessageListener(QevKernelMessageListener* listener)
{
    addOnce(kernelMessageListeners_, listener);
    // What came before any listener was there reaches the first one.
    if (!unheardKernelMessages_.empty()) {
        std::lock_guard lock(lock_);
        pendingKernelMessages_.insert(pendingKernelMessages_.begin(), unheardKernelMessages_.begin(),
                                      unheardKernelMessages_.end());
        unheardKernelMessages_.clear();
        triggerAsyncUpdate();
    }
}
void QevKernelManager::removeKernelMessageListener(QevKernelMessageListener* listener)
{
    removeOnce(kernelMessageListeners_, listener);
}
void QevKernelManager::addLocalMessageListener(QevLocalMessageListener* listener)
{
    addOnce(localMessageListeners_, listener);
    if (!unheardLocalMessages_.empty()) {
        std::lock_guard lock(lock_);
        pendingLocalMessages_.insert(pendingLocalMessages_.begin(), unheardLocalMessages_.begin(),
                                     unheardLocalMessages_.end());
        unheardLocalMessages_.clear();
        triggerAsyncUpdate();
    }
}
void QevKernelManager::removeLocalMessageListener(QevLocalMessageListener* listener)
{
    removeOnce(localMessageListeners_, listener);
}

// ---- Posting and delivery ---------------------------------------------------------

void QevKernelManager::postLocalMessage(const juce::String& text)
{
    std::lock_guard lock(lock_);
    pendingLocalMessages_.push_back(text);
    triggerAsyncUpdate();
}

void QevKernelManager::postKernelMessage(const juce::String& text)
{
    std::lock_guard lock(lock_);
    pendingKernelMessages_.push_back(text);
    triggerAsyncUpdate();
}

void QevKernelManager::postPendingState(const juce::String& patchName, int state)
{
    std::lock_guard lock(lock_);
    pendingStates_[patchName] = state;
    triggerAsyncUpdate();
}

void QevKernelManager::postParameterValue(const ItemLink& binding, const parameter_value& value)
{
    std::lock_guard lock(lock_);
    pendingParameters_.insert_or_assign(binding, value);
    triggerAsyncUpdate();
}

void QevKernelManager::postOutputValue(const ItemLink& binding, const output_value& value, const datatype_info& info)
{
    std::lock_guard lock(lock_);
    pendingOutputs_.insert_or_assign(binding, std::make_pair(value, info));
    triggerAsyncUpdate();
}

void QevKernelManager::handleAsyncUpdate()
{
    std::map<juce::String, int> states;
    std::map<ItemLink, parameter_value> parameters;
    std::map<ItemLink, std::pair<output_value, datatype_info>> outputs;
    std::vector<juce::String> kernelMessages, localMessages;
    std::vector<Probe> probes;
    std::vector<std::pair<juce::String, bool>> answers;
    {
        std::lock_guard lock(lock_);
        probes.swap(pendingProbes_);
        answers.swap(pendingAnswers_);
        states.swap(pendingStates_);
        parameters.swap(pendingParameters_);
        outputs.swap(pendingOutputs_);
        kernelMessages.swap(pendingKernelMessages_);
        localMessages.swap(pendingLocalMessages_);
    }
    for (const auto& [patchName, state] : states) {
        // A patch disconnected meanwhile keeps its state.
        if (!hasChannel(patchName))
            continue;
        try {
            setPatchState(patchName, state);
        } catch (const std::exception& e) {
            postLocalMessage("QevKernelManager::setPatchState() exception: " + textOf(e));
        }
    }
    // Named references rather than structured bindings: clang 14 lambdas capture none.
    for (const auto& parameter : parameters) {
        const auto& binding = parameter.first;
        const auto& value = parameter.second;
        notifyRegistrations(parameterListeners_, binding,
                            [&](QevParameterChangeListener& listener) { listener.parameterChanged(binding, value); });
    }
    for (const auto& output : outputs) {
        const auto& binding = output.first;
        const auto& entry = output.second;
        if (dataLogging_ != nullptr)
            dataLogging_->logOutputValue(binding, entry.first, entry.second);
        notifyRegistrations(outputListeners_, binding, [&](QevOutputChangeListener& listener) {
            listener.outputChanged(binding, entry.first, entry.second);
        });
    }
    for (const juce::String& message : kernelMessages) {
        const auto listeners = kernelMessageListeners_;
        if (listeners.empty())
            keepUnheard(unheardKernelMessages_, message);
        for (QevKernelMessageListener* listener : listeners)
            listener->kernelMessageReceived(message);
    }
    for (const juce::String& message : localMessages) {
        const auto listeners = localMessageListeners_;
        if (listeners.empty())
            keepUnheard(unheardLocalMessages_, message);
        for (QevLocalMessageListener* listener : listeners)
            listener->localMessageReceived(message);
    }
    for (const Probe& probe : probes)
        applyProbe(probe);
    for (const auto& [name, answer] : answers)
        reconnectIfAnswered(name, answer);
}

void QevKernelManager::reconnectIfAnswered(const juce::String& patchName, bool answers)
{
    const auto it = reconnects_.find(patchName);
    if (it == reconnects_.end())
        return;
    it->second.trying = false;
    if (!answers || channels_.count(patchName) != 0)
        return;
    const Lost lost = it->second;
    postLocalMessage("The kernel at " + connectionKey() + " answers again: connecting " + patchName);
    if (!connectTo(patchName, lost.instance, lost.alwaysCreateNewPatch, lost.timeoutSeconds))
        return;
    reconnects_.erase(patchName);
    try {
        setPatchState(patchName, getPatchState(patchName));
    } catch (const std::exception& e) {
        postLocalMessage("QevKernelManager::setPatchState() exception: " + textOf(e));
    }
}

// ---- The servant ------------------------------------------------------------------

void QevKernelManager::PatchNotificationChannelImpl::OnPatchStateChanged(bool stopped)
{
    manager_.postPendingState(patchName_, stopped ? kConnectedStopped : kRunning);
}

void QevKernelManager::PatchNotificationChannelImpl::OnMessage(const std::string& text)
{
    manager_.postKernelMessage(juce::String::fromUTF8(text.c_str()));
}

void QevKernelManager::PatchNotificationChannelImpl::OnBlockParameterChanged(const std::string& label,
                                                                            const std::string& parameterID,
                                                                            const parameter_value& value)
{
    manager_.postParameterValue(binding(LinkType::BlockParameter, label, parameterID), value);
}

void QevKernelManager::PatchNotificationChannelImpl::OnSubpatchParameterPinChanged(const std::string& pinID,
                                                                                  const parameter_value& value)
{
    manager_.postParameterValue(binding(LinkType::SubpatchParameter, {}, pinID), value);
}

void QevKernelManager::PatchNotificationChannelImpl::OnBlockOutputChanged(const std::string& label,
                                                                         const std::string& outputID,
                                                                         const output_value& value,
                                                                         const datatype_info& info)
{
    ++manager_.outputNotifications_;
    manager_.postOutputValue(binding(LinkType::BlockOutput, label, outputID), value, info);
}

void QevKernelManager::PatchNotificationChannelImpl::OnSubpatchOutputPinChanged(const std::string& pinID,
                                                                               const output_value& value,
                                                                               const datatype_info& info)
{
    ++manager_.outputNotifications_;
    manager_.postOutputValue(binding(LinkType::SubpatchOutput, {}, pinID), value, info);
}

void QevKernelManager::PatchNotificationChannelImpl::OnOutputsChanged(const std::list<Qev::output_info>& outputs)
{
    struct Identify {
        ItemLink operator()(const Qev::block_output_identifier& id) const
        {
            return binding(LinkType::BlockOutput, id.block_id, id.output_id);
        }
        ItemLink operator()(const Qev::pin_output_identifier& id) const
        {
            return binding(LinkType::SubpatchOutput, {}, id.pin_id);
        }
    };
    manager_.outputNotifications_ += outputs.size();
    for (const Qev::output_info& output : outputs)
        manager_.postOutputValue(boost::apply_visitor(Identify{}, output.identifier), output.value, output.info);
}

void QevKernelManager::PatchNotificationChannelImpl::OnParametersChanged(const std::list<Qev::parameter_info>&)
{
    // Received and dropped: parameter lists are not shown.
}

}  // namespace Qev::mobile
