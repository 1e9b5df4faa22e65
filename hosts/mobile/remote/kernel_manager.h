#pragma once
// QevKernelManager: the panel's client of one remote kernel (one host and port).
// It opens a patch control channel per patch (patches are known by name),
// starts and stops them, reads and writes their parameters and outputs,
// registers interest in changes, and hands the kernel's notifications to
// listener objects on the message thread, newest value per binding only.
//
// Every connection it opens (the kernel services, each patch's channel, each
// running patch's notification subscription) presents the access key known
// for the connection key; notifications arrive on the subscription's own
// connection, so the panel listens on no port of its own.
//
// The manager follows the kernel: while a patch is connected it asks every
// kStateWatchIntervalMs whether it runs, so that a stop or start from
// elsewhere (another panel, the console, the patch's own end) reaches the
// listeners as if made here, and a connection that broke takes the patch to
// "not connected" with the reason kept (connectionLost) until it connects
// again. A connect that fails says why in the local messages and keeps the
// reason (connectFailure) for the caller to show.
//
// The window never waits on the kernel past kAnswerWaitMs: the watch (its
// state and time reads) runs on the manager's own call thread and posts what
// it finds; the reads and writes of values run there too, the message thread
// waiting for their answer at most kAnswerWaitMs (none at all while a call to
// the kernel has gone unanswered that long: the kernel is taken as silent and
// the call fails at once, said in the local messages). A connection that was
// lost is made again by itself: the call thread tries the kernel every watch
// interval, and once it answers the patch is connected again (to the very
// instance when the kernel still holds it), as Connect would.
//
// Threads: every public operation except the posting ones runs on the message
// thread; the notification servants run on their connections' reader threads
// and only post, and so does the call thread. One lock guards the pending
// queues, never held while a listener or a remote call runs.
#include "hosts/mobile/core/settings/access_keys.h"
#include "hosts/mobile/core/settings/connection_params.h"
#include "hosts/mobile/core/items/item_link.h"
#include "hosts/mobile/core/reporter.h"

#include "qev/remote/RemoteTransport.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace Qev::mobile {

using parameter_value = Qev::parameter_value;
using output_value = Qev::output_value;
using datatype_info = Qev::datatype_info;

// Patch states.
inline constexpr int kNotConnected = 0;
inline constexpr int kConnectedStopped = 1;
inline constexpr int kRunning = 2;

class QevKernelStateChangeListener {
public:
    virtual ~QevKernelStateChangeListener() = default;
    virtual void kernelStateChanged(int previousState, int newState) = 0;
};
class QevKernelMessageListener {
public:
    virtual ~QevKernelMessageListener() = default;
    virtual void kernelMessageReceived(const juce::String& message) = 0;
};
class QevLocalMessageListener {
public:
    virtual ~QevLocalMessageListener() = default;
    virtual void localMessageReceived(const juce::String& message) = 0;
};
class QevParameterChangeListener {
public:
    virtual ~QevParameterChangeListener() = default;
    virtual void parameterChanged(const ItemLink& binding, const parameter_value& value) = 0;
};
class QevOutputChangeListener {
public:
    virtual ~QevOutputChangeListener() = default;
    virtual void outputChanged(const ItemLink& binding, const output_value& value, const datatype_info& info) = 0;
};

// The data logging a manager drives: started with the first running patch,
// stopped when the last one stops, handed every output value before the
// output listeners.
class QevDataLogging {
public:
    virtual ~QevDataLogging() = default;
    virtual void startDataLogging() = 0;
    virtual void stopDataLogging() = 0;
    // An output registered while logging runs (the items of the main window
    // register after the start-up's first start) joins the running log.
    virtual void outputRegistered() {}
    virtual void logOutputValue(const ItemLink& binding, const output_value& value, const datatype_info& info) = 0;
};

class QevKernelManager : private juce::AsyncUpdater, private juce::Timer {
public:
    static constexpr int kKernelServicesTimeoutMs = 10000;
    static constexpr int kStateWatchIntervalMs = 500;
    // The longest the message thread waits for the kernel's answer to a
    // read or write of a value.
    static constexpr int kAnswerWaitMs = 500;
    // The time-out of each attempt to reach a kernel whose connection was lost.
    static constexpr int kReconnectTimeoutMs = 2000;
    // A watch's question unanswered this long takes the patch's connection
    // for lost (a stopped or hung kernel), whatever the channel's time-out.
    static constexpr int kUnansweredLostMs = 5000;
    static constexpr const char* kCommError = "Comm.Error";

    QevKernelManager(const ConnectionParams& connection, AccessKeys& keys, Reporter& reporter);
    ~QevKernelManager() override;
    QevKernelManager(const QevKernelManager&) = delete;
    QevKernelManager& operator=(const QevKernelManager&) = delete;

    // "host:port".
    juce::String connectionKey() const;
    // Why the last connect of the patch failed ("Cannot connect to ...: Connection
    // refused", "the server answered: ..."); empty after one that succeeded.
    juce::String connectFailure(const juce::String& patchName) const;
    // Why the patch's connection was lost, while it is not connected again;
    // empty otherwise.
    juce::String connectionLost(const juce::String& patchName) const;
    // Asks the kernel at once whether each connected patch runs, and waits
    // for the answers (the watch asks every kStateWatchIntervalMs on the call
    // thread and waits for nothing).
    void watchStates();
    // Whether a lost connection of the patch is being made again by itself.
    bool isReconnecting(const juce::String& patchName) const { return reconnects_.count(patchName) != 0; }
    // The watch's interval; 0 stops it (a test of the calls' own failures).
    void setStateWatchInterval(int milliseconds);
    void setDataLogging(QevDataLogging* logging) { dataLogging_ = logging; }

    // Patch control (message thread; each a synchronous remote call).
    bool connectPatch(const juce::String& patchName, bool alwaysCreateNewPatch, int timeoutSeconds);
    void disconnectPatch(const juce::String& patchName);
    void startPatch(const juce::String& patchName);
    void stopPatch(const juce::String& patchName);
    int getPatchState(const juce::String& patchName) const;
    bool isPatchConnected(const juce::String& patchName) const { return getPatchState(patchName) != kNotConnected; }
    bool isPatchRunning(const juce::String& patchName) const { return getPatchState(patchName) == kRunning; }
    // Reports a state change to the patch's state listeners and begins or ends
    // the patch's notification subscription; a failure to subscribe is thrown.
    void setPatchState(const juce::String& patchName, int state);
    juce::String getTimeString(const juce::String& patchName);
    // The patch time text of a duration in microseconds: "hhhh:mm:ss:cc".
    static juce::String formatPatchTime(std::int64_t microseconds);

    // At shut-down: ends every subscription and closes its connection, then
    // forgets the servants.
    void closeSubscriptions();
    void clearServants();

    // Values.
    parameter_value getParameterValue(const juce::String& patchName, const ItemLink& binding);
    void setParameterValue(const juce::String& patchName, const ItemLink& binding, const parameter_value& value);
    // Passes a failure on after posting it.
    output_value getOutputValue(const juce::String& patchName, const ItemLink& binding);

    // Listener registration.
    bool addParameterChangeListener(const juce::String& patchName, const ItemLink& binding,
                                    QevParameterChangeListener* listener);
    bool addOutputChangeListener(const juce::String& patchName, const ItemLink& binding,
                                 QevOutputChangeListener* listener);
    void removeParameterChangeListener(const juce::String& patchName, const ItemLink& binding,
                                       QevParameterChangeListener* listener);
    void removeOutputChangeListener(const juce::String& patchName, const ItemLink& binding,
                                    QevOutputChangeListener* listener);
    void addKernelStateChangeListener(const juce::String& patchName, QevKernelStateChangeListener* listener);
    void removeKernelStateChangeListener(const juce::String& patchName, QevKernelStateChangeListener* listener);
    void addKernelMessageListener(QevKernelMessageListener* listener);
    void removeKernelMessageListener(QevKernelMessageListener* listener);
    void addLocalMessageListener(QevLocalMessageListener* listener);
    void removeLocalMessageListener(QevLocalMessageListener* listener);

    // Posting (any thread).
    void postLocalMessage(const juce::String& text);
    void postKernelMessage(const juce::String& text);
    void postPendingState(const juce::String& patchName, int state);
    void postParameterValue(const ItemLink& binding, const parameter_value& value);
    void postOutputValue(const ItemLink& binding, const output_value& value, const datatype_info& info);

    // The bindings of the output registrations, each once, in binding order.
    std::vector<ItemLink> outputBindings() const;

    // What the manager holds, for the program's status and for tests.
    int subscriptionCount() const { return static_cast<int>(subscriptions_.size()); }
    bool hasChannel(const juce::String& patchName) const { return channels_.count(patchName) != 0; }
    // The channel's remote-call time-out in milliseconds (0 without a channel).
    std::uint32_t channelTimeout(const juce::String& patchName) const;
    std::uint32_t kernelServicesTimeout() const;
    // Output values the servants received (each record of a list counts).
    std::uint64_t outputNotificationsReceived() const { return outputNotifications_; }

    class PatchNotificationChannelImpl;

private:
    struct Channel;
    struct Subscription;
    struct CallThread;
    // What the call thread found out about a patch's channel.
    struct Probe {
        juce::String patchName;
        std::shared_ptr<Channel> channel;  // the one asked; another may have replaced it since
        std::optional<int> state;
        std::optional<std::int64_t> timeMicroseconds;
        juce::String failure;  // the call failed: why
        std::uint64_t epoch = 0;  // the patch's state epoch when it was asked
    };
    // A patch whose connection was lost, to connect again.
    struct Lost {
        std::uint64_t instance = 0;
        bool alwaysCreateNewPatch = false;
        int timeoutSeconds = 0;
        bool trying = false;  // an attempt runs on the call thread
    };

    // The watch's round on the call thread: a probe of each connected patch
    // not being probed, an attempt to reach the kernel for each lost one.
    void watchOnCallThread();
    void applyProbe(const Probe& probe);
    // Runs the call on the call thread and waits at most kAnswerWaitMs for
    // it; throws ConnectionError when it has not answered by then (or the
    // kernel is silent already).
    template <class R>
    R answered(const char* what, std::function<R()> call);
    bool kernelSilent() const;
    // Tells the listeners of a state the watch found.
    void followState(const juce::String& patchName, int now);
    // A lost patch's kernel answered the call thread (or not): connected again.
    void reconnectIfAnswered(const juce::String& patchName, bool answers);
    bool connectTo(const juce::String& patchName, std::uint64_t instance, bool alwaysCreateNewPatch,
                   int timeoutSeconds);

    void handleAsyncUpdate() override;
    void timerCallback() override;
    // Ends the patch's channel and subscription after its connection broke.
    void loseConnection(const juce::String& patchName, const juce::String& reason);
    void updateWatch();
    remote::KernelServicesClient kernelServices();
    std::unique_ptr<remote::ClientConnection> openConnection(std::uint32_t timeoutMs) const;
    Channel* channelOf(const juce::String& patchName);
    // Begins the patch's notification subscription (and, with `startLogging`,
    // the data logging; a subscription made before a start begins it once
    // the patch runs).
    void subscribe(const juce::String& patchName, bool startLogging = true);
    // `tellKernel`: the kernel is told (not when the connection was lost).
    void unsubscribe(const juce::String& patchName, bool tellKernel = true);
    void beginLogging();

    const juce::String host_;
    const int port_;
    AccessKeys& keys_;
    Reporter& reporter_;
    QevDataLogging* dataLogging_ = nullptr;

    std::unique_ptr<remote::ClientConnection> services_;
    std::uint32_t maxMessageSize_ = remote::DEFAULT_MAX_MESSAGE_SIZE;
    std::map<juce::String, std::shared_ptr<Channel>> channels_;
    std::map<juce::String, int> states_;
    std::map<juce::String, int> notifiedStates_;
    std::map<juce::String, std::unique_ptr<PatchNotificationChannelImpl>> servants_;
    std::map<juce::String, std::unique_ptr<Subscription>> subscriptions_;
    std::map<juce::String, juce::String> connectFailures_;
    std::map<juce::String, juce::String> lostConnections_;
    std::map<juce::String, Lost> reconnects_;
    // The patches whose probe runs, since when.
    std::map<juce::String, std::chrono::steady_clock::time_point> probing_;
    // Counts the changes of each patch's state made here: a probe asked
    // before one of them tells of a state that no longer holds.
    std::map<juce::String, std::uint64_t> stateEpochs_;
    std::map<juce::String, juce::String> timeTexts_;
    std::shared_ptr<CallThread> callThread_;
    int watchIntervalMs_ = kStateWatchIntervalMs;
    bool logging_ = false;  // the data logging was started and not stopped since

    std::vector<std::pair<juce::String, QevKernelStateChangeListener*>> stateListeners_;
    std::vector<QevKernelMessageListener*> kernelMessageListeners_;
    std::vector<QevLocalMessageListener*> localMessageListeners_;
    std::vector<std::pair<ItemLink, QevParameterChangeListener*>> parameterListeners_;
    std::vector<std::pair<ItemLink, QevOutputChangeListener*>> outputListeners_;

    std::atomic<std::uint64_t> outputNotifications_{0};
    std::mutex lock_;
    std::map<juce::String, int> pendingStates_;
    std::vector<juce::String> pendingKernelMessages_;
    std::vector<juce::String> pendingLocalMessages_;
    std::vector<Probe> pendingProbes_;
    std::vector<std::pair<juce::String, bool>> pendingAnswers_;  // a lost patch's kernel answered (or not)
    // Messages posted before any listener was there, for the first one.
    std::vector<juce::String> unheardKernelMessages_;
    std::vector<juce::String> unheardLocalMessages_;
    std::map<ItemLink, parameter_value> pendingParameters_;
    std::map<ItemLink, std::pair<output_value, datatype_info>> pendingOutputs_;
};

// The servant of one patch's notifications: records each event in its
// manager's pending queues.
class QevKernelManager::PatchNotificationChannelImpl final : public remote::INotificationSink {
public:
    PatchNotificationChannelImpl(QevKernelManager& manager, juce::String patchName)
        : manager_(manager), patchName_(std::move(patchName))
    {
    }
    void OnPatchStateChanged(bool stopped) override;
    void OnMessage(const std::string& text) override;
    void OnBlockParameterChanged(const std::string& label, const std::string& parameterID,
                                 const parameter_value& value) override;
    void OnSubpatchParameterPinChanged(const std::string& pinID, const parameter_value& value) override;
    void OnBlockOutputChanged(const std::string& label, const std::string& outputID, const output_value& value,
                              const datatype_info& info) override;
    void OnSubpatchOutputPinChanged(const std::string& pinID, const output_value& value,
                                    const datatype_info& info) override;
    void OnOutputsChanged(const std::list<Qev::output_info>& outputs) override;
    void OnParametersChanged(const std::list<Qev::parameter_info>& parameters) override;

private:
    QevKernelManager& manager_;
    const juce::String patchName_;
};

}  // namespace Qev::mobile
