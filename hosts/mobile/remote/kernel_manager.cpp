#include "hosts/mobile/remote/kernel_manager.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <limits>
#include <string>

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

}  // namespace

struct QevKernelManager::Channel {
    std::unique_ptr<remote::ClientConnection> connection;
    std::unique_ptr<PatchControlChannelClient> client;
};

struct QevKernelManager::Subscription {
    std::unique_ptr<remote::ClientConnection> connection;
    std::string publisher;
};

QevKernelManager::QevKernelManager(const ConnectionParams& connection, AccessKeys& keys, Reporter& reporter)
    : host_(connection.host), port_(connection.port), keys_(keys), reporter_(reporter)
{
}

QevKernelManager::~QevKernelManager()
{
    stopTimer();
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
        if (!alwaysCreateNewPatch) {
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
        auto channel = std::make_unique<Channel>();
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
    if (channels_.empty() || watchIntervalMs_ == 0)
        stopTimer();
    else if (!isTimerRunning())
        startTimer(watchIntervalMs_);
}

void QevKernelManager::timerCallback()
{
    if (getTimerInterval() != watchIntervalMs_)
        startTimer(watchIntervalMs_);
    watchStates();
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
        if (now == state)
            continue;
        postLocalMessage("The patch " + name + (now == kRunning ? " was started" : " was stopped")
                         + " on the kernel (not from this panel)");
        try {
            setPatchState(name, now);
        } catch (const std::exception& e) {
            postLocalMessage("QevKernelManager::setPatchState() exception: " + textOf(e));
        }
    }
}

void QevKernelManager::loseConnection(const juce::String& patchName, const juce::String& reason)
{
    postLocalMessage("The connection to " + connectionKey() + " was lost: " + reason);
    lostConnections_[patchName] = reason;
    channels_.erase(patchName);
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

void QevKernelManager::unsubscribe(const juce::String& patchName)
{
    auto it = subscriptions_.find(patchName);
    if (it == subscriptions_.end())
        return;
    std::unique_ptr<Subscription> subscription = std::move(it->second);
    subscriptions_.erase(it);
    try {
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
    Channel* channel = channelOf(patchName);
    if (channel == nullptr)
        return {};
    try {
        switch (binding.type) {
        case LinkType::BlockParameter:
            return channel->client->get_block_parameter_value(binding.label.toStdString(), binding.id.toStdString());
        case LinkType::SubpatchParameter:
            return channel->client->get_subpatch_parameter_pin_value(binding.id.toStdString());
        default: return {};
        }
    } catch (const std::exception& e) {
        postLocalMessage("QevKernelManager::getParameterValue() exception: " + textOf(e));
        return {};
    }
}

void QevKernelManager::setParameterValue(const juce::String& patchName, const ItemLink& binding,
                                         const parameter_value& value)
{
    Channel* channel = channelOf(patchName);
    if (channel == nullptr)
        return;
    try {
        if (binding.type == LinkType::BlockParameter)
            channel->client->set_block_parameter_value(binding.label.toStdString(), binding.id.toStdString(), value);
        else if (binding.type == LinkType::SubpatchParameter)
            channel->client->set_subpatch_parameter_pin_value(binding.id.toStdString(), value);
    } catch (const std::exception& e) {
        postLocalMessage("QevKernelManager::setParameterValue() exception: " + textOf(e));
    }
}

output_value QevKernelManager::getOutputValue(const juce::String& patchName, const ItemLink& binding)
{
    Channel* channel = channelOf(patchName);
    if (channel == nullptr)
        return {};
    try {
        switch (binding.type) {
        case LinkType::BlockOutput:
            return channel->client->GetBlockOutputValue(binding.label.toStdString(), binding.id.toStdString());
        case LinkType::SubpatchOutput: return channel->client->GetSubpatchOutputPinValue(binding.id.toStdString());
        default: return {};
        }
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
}
void QevKernelManager::removeKernelMessageListener(QevKernelMessageListener* listener)
{
    removeOnce(kernelMessageListeners_, listener);
}
void QevKernelManager::addLocalMessageListener(QevLocalMessageListener* listener)
{
    addOnce(localMessageListeners_, listener);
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
    {
        std::lock_guard lock(lock_);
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
        for (QevKernelMessageListener* listener : listeners)
            listener->kernelMessageReceived(message);
    }
    for (const juce::String& message : localMessages) {
        const auto listeners = localMessageListeners_;
        for (QevLocalMessageListener* listener : listeners)
            listener->localMessageReceived(message);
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
