// The kernel manager and the client stubs against a scripted kernel: an
// in-process server of the wire layer whose methods answer from a script and
// record what they were asked.
#include "hosts/mobile/remote/kernel_manager.h"
#include "hosts/mobile/testing/test_support.h"

#include "qev/remote/RemoteTransport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <thread>

namespace Qev::mobile {
namespace kernel_manager_test {

using namespace std::chrono_literals;
using namespace Qev::remote;
namespace ks = KernelServices;
namespace pc = PatchControl;
using testing::deliverMessagesUntil;
using testing::MemorySecretStore;
using testing::RecordingReporter;

// A kernel with two open patches, 7 "/patches/other.qevx" and 9
// "/patches/demo.qevx"; the publisher of every channel is "pub<token>".
class ScriptedKernel final : public IServerHandler {
public:
    explicit ScriptedKernel(std::string key = {})
    {
        ServerConfig config;
        config.port = 0;
        config.key = std::move(key);
        server = std::make_unique<Server>(config, *this);
    }
    ~ScriptedKernel() override
    {
        releaseStarts();
        server->Stop();
    }

    void Call(ConnectionID, const RequestHeader& header, WireIArchive& in, WireOArchive& out) override
    {
        std::lock_guard lock(mutex);
        calls.push_back(header.target == KERNEL_SERVICES_INTERFACE ? "ks" + std::to_string(header.function)
                                                                   : "pc" + std::to_string(header.function));
        if (header.target == KERNEL_SERVICES_INTERFACE) {
            switch (header.function) {
            case ks::ConnectPatch::id: {
                auto [name, id] = ReadArguments<ks::ConnectPatch::arguments>(in);
                connects.emplace_back(name, id);
                if (!connectFailure.empty())
                    throw std::runtime_error(connectFailure);
                out << Token{++lastToken};
                running[lastToken] = startRunning;
                return;
            }
            case ks::DisconnectPatch::id: {
                auto [token] = ReadArguments<ks::DisconnectPatch::arguments>(in);
                disconnects.push_back(token.id);
                return;
            }
            case ks::GetOpenPatches::id: out << std::set<std::uint64_t>{7, 9}; return;
            case ks::GetPatchName::id: {
                auto [id] = ReadArguments<ks::GetPatchName::arguments>(in);
                out << std::string(id == 9 ? "/patches/demo.qevx" : "/patches/other.qevx");
                return;
            }
            case ks::GetMaxMessageSize::id: out << std::uint32_t{1048576}; return;
            }
            throw std::runtime_error(INVALID_FUNCTION_ID);
        }
        const std::uint64_t token = header.token;
        switch (header.function) {
        case pc::GetPublisherName::id: out << "pub" + std::to_string(token); return;
        case pc::IsStopped::id: out << !running[token]; return;
        case pc::StartPatch::id:
            if (!startFailure.empty())
                throw std::runtime_error(startFailure);
            {
                std::unique_lock gate(startGateMutex);
                startGate.wait(gate, [this] { return !startsHeld; });
            }
            running[token] = true;
            out << true;
            return;
        case pc::GetPatchTime::id:
            if (timeDelayMs != 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(timeDelayMs.load()));
            out << time_duration(boost::posix_time::microseconds(patchTime));
            return;
        case pc::StopPatch::id:
            if (!stopFailure.empty())
                throw std::runtime_error(stopFailure);
            running[token] = false;
            return;
        case pc::get_block_parameter_value::id: {
            auto [label, id] = ReadArguments<pc::get_block_parameter_value::arguments>(in);
            if (label != "generator")
                throw std::runtime_error("Block " + label + " not found");
            out << parameter_value(2.5);
            return;
        }
        case pc::GetSubpatchOutputPinValue::id: {
            auto [pin] = ReadArguments<pc::GetSubpatchOutputPinValue::arguments>(in);
            arguments.push_back(pin);
            out << output_value(std::string("pin ") + pin);
            return;
        }
        case pc::AddBlockParameterListener::id:
        case pc::AddBlockOutputListener::id: {
            auto [label, id] = ReadArguments<std::tuple<std::string, std::string>>(in);
            arguments.push_back(label + "." + id);
            out << (label != "refused");
            return;
        }
        case pc::AddSubpatchParameterPinListener::id:
        case pc::AddSubpatchOutputPinListener::id: {
            auto [pin] = ReadArguments<std::tuple<std::string>>(in);
            arguments.push_back(pin);
            out << true;
            return;
        }
        }
        throw std::runtime_error("not scripted");
    }
    void ConnectionClosed(ConnectionID) override {}

    // StartPatch is answered only once the starts are released (at once unless held).
    void holdStarts()
    {
        std::lock_guard gate(startGateMutex);
        startsHeld = true;
    }
    void releaseStarts()
    {
        {
            std::lock_guard gate(startGateMutex);
            startsHeld = false;
        }
        startGate.notify_all();
    }

    std::size_t count(const std::string& call)
    {
        std::lock_guard lock(mutex);
        return static_cast<std::size_t>(std::count(calls.begin(), calls.end(), call));
    }
    // Points `params` at this kernel.
    ConnectionParams& aim(ConnectionParams& params) const
    {
        params.host = "127.0.0.1";
        params.port = server->Port();
        return params;
    }

    std::unique_ptr<Server> server;
    std::mutex mutex;
    std::vector<std::string> calls, arguments;
    std::vector<std::pair<std::string, std::uint64_t>> connects;
    std::vector<std::uint64_t> disconnects;
    std::map<std::uint64_t, bool> running;
    std::uint64_t lastToken = 0;
    bool startRunning = false;
    std::atomic<int> timeDelayMs{0};
    std::int64_t patchTime = 0;
    std::string startFailure, stopFailure, connectFailure;

private:
    std::mutex startGateMutex;
    std::condition_variable startGate;
    bool startsHeld = false;
};

struct Recorder final : QevKernelStateChangeListener, QevLocalMessageListener, QevKernelMessageListener,
                        QevParameterChangeListener, QevOutputChangeListener {
    void kernelStateChanged(int previous, int now) override { states.emplace_back(previous, now); }
    void localMessageReceived(const juce::String& message) override { local.add(message); }
    void kernelMessageReceived(const juce::String& message) override { kernel.add(message); }
    void parameterChanged(const ItemLink& binding, const parameter_value& value) override
    {
        parameters.emplace_back(binding, value);
    }
    void outputChanged(const ItemLink& binding, const output_value& value, const datatype_info&) override
    {
        outputs.emplace_back(binding, value);
    }
    std::vector<std::pair<int, int>> states;
    juce::StringArray local, kernel;
    std::vector<std::pair<ItemLink, parameter_value>> parameters;
    std::vector<std::pair<ItemLink, output_value>> outputs;
};

struct Logging final : QevDataLogging {
    void startDataLogging() override { events.add("start"); }
    void stopDataLogging() override { events.add("stop"); }
    void logOutputValue(const ItemLink& binding, const output_value&, const datatype_info&) override
    {
        events.add("log " + binding.getDescription());
    }
    juce::StringArray events;
};


// A manager of the scripted kernel with a recorder for every kind of listener.
struct Panel {
    explicit Panel(ScriptedKernel& kernel, SecretStore* store = nullptr)
        : keys(store), manager(kernel.aim(params), keys, reporter)
    {
        manager.addLocalMessageListener(&recorder);
        manager.addKernelMessageListener(&recorder);
        manager.addKernelStateChangeListener("demo.qevx", &recorder);
        manager.setDataLogging(&logging);
    }
    void deliver() { deliverMessagesUntil([] { return false; }, 50); }
    bool connectAndApply(const juce::String& name = "demo.qevx", bool createNew = false)
    {
        const bool connected = manager.connectPatch(name, createNew, 5);
        if (connected)
            manager.setPatchState(name, manager.getPatchState(name));
        deliver();
        return connected;
    }
    RecordingReporter reporter;
    AccessKeys keys;
    ConnectionParams params;
    Recorder recorder;
    Logging logging;
    QevKernelManager manager;
};

TEST(ClientStubs, OneWayCallsReturnTheDefaultAtOnceAndTwoWayCallsWait)
{
    ScriptedKernel kernel;
    ClientConnection connection("127.0.0.1", kernel.server->Port());
    const Token token = KernelServicesClient(connection).ConnectPatch("demo.qevx", 0);
    PatchControlChannelClient channel(connection, token);
    // The kernel answers no start until released: the one-way calls return
    // their defaults all the same, so they waited for no answer.
    kernel.holdStarts();
    EXPECT_FALSE(channel.Call<pc::StartPatch>(CallSemantics::OneWay));
    // A stub whose default is one-way: every named method returns its default.
    PatchControlChannelClient oneWay(connection, token, CallSemantics::OneWay);
    EXPECT_FALSE(oneWay.StartPatch());
    EXPECT_EQ(KernelServicesClient(connection, CallSemantics::OneWay).GetOpenPatches(), std::set<std::uint64_t>{});
    // A two-way call has no answer while the starts are held, and the kernel's
    // answer once they are released.
    auto twoWay = std::async(std::launch::async, [&] { return channel.StartPatch(); });
    EXPECT_EQ(twoWay.wait_for(300ms), std::future_status::timeout);
    kernel.releaseStarts();
    EXPECT_TRUE(twoWay.get());
}

TEST(ClientStubs, TimeOutAndServerErrorTexts)
{
    ScriptedKernel kernel;
    kernel.timeDelayMs = 1500;
    ClientConnection connection("127.0.0.1", kernel.server->Port(), {}, 300);
    PatchControlChannelClient channel(connection, KernelServicesClient(connection).ConnectPatch("demo.qevx", 0));
    try {
        channel.GetPatchTime();
        ADD_FAILURE() << "no time-out";
    } catch (const ConnectionError& e) {
        EXPECT_STREQ(e.what(), "server response timed out");
    }
    connection.SetTimeout(5000);
    try {
        channel.get_block_parameter_value("nobody", "value");
        ADD_FAILURE() << "no error";
    } catch (const RemoteError& e) {
        EXPECT_STREQ(e.what(), "Block nobody not found");
    }
    EXPECT_EQ(boost::get<double>(channel.get_block_parameter_value("generator", "value")), 2.5);
}

TEST(ClientStubs, TheMethodsThePanelCallsBeyondTheTableCarryTheirNumbersAndArguments)
{
    ScriptedKernel kernel;
    ClientConnection connection("127.0.0.1", kernel.server->Port());
    PatchControlChannelClient channel(connection, KernelServicesClient(connection).ConnectPatch("demo.qevx", 0));
    EXPECT_EQ(channel.GetPublisherName(), "pub1");
    EXPECT_EQ(boost::get<std::string>(channel.GetSubpatchOutputPinValue("level")), "pin level");
    EXPECT_TRUE(channel.AddBlockParameterListener("generator", "value"));
    EXPECT_TRUE(channel.AddSubpatchParameterPinListener("gain"));
    EXPECT_FALSE(channel.AddBlockOutputListener("refused", "output"));
    EXPECT_TRUE(channel.AddSubpatchOutputPinListener("level"));
    EXPECT_EQ(kernel.calls, (std::vector<std::string>{"ks0", "pc0", "pc12", "pc13", "pc14", "pc17", "pc18"}));
    EXPECT_EQ(kernel.arguments,
              (std::vector<std::string>{"level", "generator.value", "gain", "refused.output", "level"}));
}

// connectPatch's choice of instance: (name, always create new, instance sent,
// reuse line posted).
TEST(KernelManager, ConnectReusesAnOpenPatchByFileNameOrAsksForANewOne)
{
    struct Case {
        const char* name;
        bool createNew;
        std::uint64_t instance;
        const char* reuseLine;
    };
    const Case cases[] = {
        {"demo.qevx", false, 9,
         "  a patch with the same name (demo.qevx) is already loaded. Trying to reuse patch 9"},
        {"sub/demo.qevx", false, 9,
         "  a patch with the same name (sub/demo.qevx) is already loaded. Trying to reuse patch 9"},
        {"demo", false, 9, "  a patch with the same name (demo) is already loaded. Trying to reuse patch 9"},
        {"demo.qevx", true, 0, nullptr},
        {"missing.qevx", false, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedKernel kernel;
        Panel panel(kernel);
        EXPECT_TRUE(panel.connectAndApply(c.name, c.createNew));
        ASSERT_EQ(kernel.connects.size(), 1u);
        EXPECT_EQ(kernel.connects[0], std::make_pair(std::string(c.name), c.instance));
        EXPECT_EQ(kernel.count("ks2"), c.createNew ? 0u : 1u);
        juce::StringArray expected{"Connecting to " + panel.manager.connectionKey()};
        if (c.reuseLine)
            expected.add(c.reuseLine);
        expected.add("Connection succeeded. Patch is not running");
        EXPECT_EQ(panel.recorder.local, expected);
        EXPECT_EQ(panel.manager.getPatchState(c.name), kConnectedStopped);
    }
}

TEST(KernelManager, AChannelTakesTheConnectionTimeOutAndTheKernelServicesKeepTheirs)
{
    ScriptedKernel kernel;
    Panel panel(kernel);
    ASSERT_TRUE(panel.connectAndApply());
    EXPECT_EQ(panel.manager.channelTimeout("demo.qevx"), 5000u);
    EXPECT_EQ(panel.manager.kernelServicesTimeout(), 10000u);
    EXPECT_EQ(panel.manager.channelTimeout("other"), 0u);
}

TEST(KernelManager, StateChangesReachTheListenersOnceAndRunningHoldsASubscription)
{
    ScriptedKernel kernel;
    Panel panel(kernel);
    ASSERT_TRUE(panel.connectAndApply());
    panel.manager.setPatchState("demo.qevx", kConnectedStopped);  // already notified: no call
    panel.manager.startPatch("demo.qevx");
    panel.manager.setPatchState("demo.qevx", panel.manager.getPatchState("demo.qevx"));
    EXPECT_EQ(panel.manager.subscriptionCount(), 1);
    EXPECT_EQ(kernel.server->SubscriberCount("pub1"), 1u);
    panel.manager.stopPatch("demo.qevx");
    EXPECT_EQ(panel.manager.subscriptionCount(), 0);
    EXPECT_EQ(kernel.server->SubscriberCount("pub1"), 0u);
    panel.manager.disconnectPatch("demo.qevx");
    panel.deliver();
    EXPECT_EQ(panel.recorder.states, (std::vector<std::pair<int, int>>{{0, 1}, {1, 2}, {2, 1}, {1, 0}}));
    EXPECT_EQ(panel.logging.events, (juce::StringArray{"start", "stop"}));
    EXPECT_EQ(kernel.disconnects, std::vector<std::uint64_t>{1});
    EXPECT_FALSE(panel.manager.hasChannel("demo.qevx"));
    EXPECT_TRUE(panel.recorder.local.contains("Disconnected"));
}

TEST(KernelManager, ADisconnectWhileRunningEndsTheSubscriptionAndTheLogging)
{
    ScriptedKernel kernel;
    kernel.startRunning = true;
    Panel panel(kernel);
    ASSERT_TRUE(panel.connectAndApply());
    EXPECT_TRUE(panel.recorder.local.contains("Connection succeeded. Patch is already running"));
    EXPECT_EQ(panel.manager.subscriptionCount(), 1);
    panel.manager.disconnectPatch("demo.qevx");
    panel.deliver();
    EXPECT_EQ(panel.manager.subscriptionCount(), 0);
    EXPECT_EQ(kernel.server->SubscriberCount("pub1"), 0u);
    EXPECT_EQ(panel.logging.events, (juce::StringArray{"start", "stop"}));
    EXPECT_EQ(panel.recorder.states, (std::vector<std::pair<int, int>>{{0, 2}, {2, 0}}));
}

TEST(KernelManager, TwoRunningPatchesShareTheLoggingAndStoppingOneKeepsTheOther)
{
    ScriptedKernel kernel;
    Panel panel(kernel);
    ASSERT_TRUE(panel.connectAndApply("demo.qevx", true));
    ASSERT_TRUE(panel.connectAndApply("other.qevx", true));
    for (const char* name : {"demo.qevx", "other.qevx"}) {
        panel.manager.startPatch(name);
        panel.manager.setPatchState(name, panel.manager.getPatchState(name));
    }
    EXPECT_EQ(panel.manager.subscriptionCount(), 2);
    panel.manager.stopPatch("demo.qevx");
    EXPECT_EQ(panel.manager.subscriptionCount(), 1);
    EXPECT_EQ(kernel.server->SubscriberCount("pub2"), 1u);
    EXPECT_EQ(panel.logging.events, (juce::StringArray{"start", "start"}));
    panel.manager.closeSubscriptions();
    EXPECT_EQ(panel.manager.subscriptionCount(), 0);
    EXPECT_EQ(kernel.server->SubscriberCount("pub2"), 0u);
    EXPECT_EQ(panel.logging.events, (juce::StringArray{"start", "start", "stop"}));
}

TEST(KernelManager, ListenersRegisterAtTheKernelOncePerBinding)
{
    ScriptedKernel kernel;
    Panel panel(kernel);
    ASSERT_TRUE(panel.connectAndApply());
    Recorder other;
    const ItemLink scale = ItemLink{LinkType::BlockOutput, "scale", "output"};
    EXPECT_TRUE(panel.manager.addOutputChangeListener("demo.qevx", scale, &panel.recorder));
    EXPECT_TRUE(panel.manager.addOutputChangeListener("demo.qevx", scale, &other));
    EXPECT_TRUE(panel.manager.addOutputChangeListener("demo.qevx", scale, &panel.recorder));
    EXPECT_EQ(kernel.count("pc17"), 1u);
    EXPECT_FALSE(panel.manager.addOutputChangeListener("demo.qevx", ItemLink{LinkType::BlockOutput, "refused", "o"},
                                                       &panel.recorder));
    EXPECT_FALSE(panel.manager.addOutputChangeListener("demo.qevx", ItemLink{LinkType::BlockParameter, "a", "b"},
                                                       &panel.recorder));
    EXPECT_TRUE(panel.manager.addOutputChangeListener("demo.qevx", ItemLink{LinkType::SubpatchOutput, "", "level"},
                                                      &panel.recorder));
    EXPECT_TRUE(panel.manager.addParameterChangeListener("demo.qevx", ItemLink{LinkType::SubpatchParameter, "", "gain"},
                                                         &panel.recorder));
    EXPECT_EQ(kernel.arguments, (std::vector<std::string>{"scale.output", "refused.o", "level", "gain"}));
    // What the data logging takes: each registered output once, in binding order.
    EXPECT_EQ(panel.manager.outputBindings(),
              (std::vector<ItemLink>{scale, ItemLink{LinkType::SubpatchOutput, "", "level"}}));
    // One value reaches both listeners of the binding (the recorder once).
    panel.manager.postOutputValue(scale, output_value(1.0), {});
    panel.deliver();
    EXPECT_EQ(panel.recorder.outputs.size(), 1u);
    EXPECT_EQ(other.outputs.size(), 1u);
    // Removed: no more calls.
    panel.manager.removeOutputChangeListener("demo.qevx", scale, &other);
    panel.manager.postOutputValue(scale, output_value(2.0), {});
    panel.deliver();
    EXPECT_EQ(other.outputs.size(), 1u);
    EXPECT_EQ(panel.recorder.outputs.size(), 2u);
}

TEST(KernelManager, ValuesPostedBeforeTheMessageThreadRunsAreCoalescedPerBinding)
{
    ScriptedKernel kernel;
    Panel panel(kernel);
    const ItemLink scale = ItemLink{LinkType::BlockOutput, "scale", "output"};
    const ItemLink gain = ItemLink{LinkType::BlockParameter, "mixer", "gain"};
    panel.manager.addOutputChangeListener("demo.qevx", scale, &panel.recorder);     // no channel: false
    EXPECT_TRUE(panel.recorder.outputs.empty());
    ASSERT_TRUE(panel.connectAndApply());
    ASSERT_TRUE(panel.manager.addOutputChangeListener("demo.qevx", scale, &panel.recorder));
    ASSERT_TRUE(panel.manager.addParameterChangeListener("demo.qevx", gain, &panel.recorder));
    panel.manager.postOutputValue(scale, output_value(1.0), {});
    panel.manager.postOutputValue(scale, output_value(2.0), {});
    panel.manager.postParameterValue(gain, parameter_value(3));
    panel.manager.postParameterValue(gain, parameter_value(4));
    panel.manager.postKernelMessage("one");
    panel.manager.postKernelMessage("two");
    panel.deliver();
    ASSERT_EQ(panel.recorder.outputs.size(), 1u);
    EXPECT_EQ(boost::get<double>(panel.recorder.outputs[0].second), 2.0);
    ASSERT_EQ(panel.recorder.parameters.size(), 1u);
    EXPECT_EQ(boost::get<int>(panel.recorder.parameters[0].second), 4);
    EXPECT_EQ(panel.recorder.kernel, (juce::StringArray{"one", "two"}));
    EXPECT_EQ(panel.logging.events, (juce::StringArray{"log scale_output"}));
}

// Values reach their listeners in binding order (type, label, id); a call that
// changes the registrations ends that value's round.
TEST(KernelManager, DeliveryFollowsTheBindingOrderAndStopsWhenTheRegistrationsChange)
{
    ScriptedKernel kernel;
    Panel panel(kernel);
    ASSERT_TRUE(panel.connectAndApply());
    const ItemLink pin = ItemLink{LinkType::SubpatchOutput, "", "a"};
    const ItemLink bx = ItemLink{LinkType::BlockOutput, "b", "x"};
    const ItemLink ay = ItemLink{LinkType::BlockOutput, "a", "y"};
    for (const ItemLink& binding : {pin, bx, ay})
        ASSERT_TRUE(panel.manager.addOutputChangeListener("demo.qevx", binding, &panel.recorder));
    for (const ItemLink& binding : {pin, bx, ay})
        panel.manager.postOutputValue(binding, output_value(1), {});
    panel.deliver();
    ASSERT_EQ(panel.recorder.outputs.size(), 3u);
    EXPECT_EQ(panel.recorder.outputs[0].first, ay);
    EXPECT_EQ(panel.recorder.outputs[1].first, bx);
    EXPECT_EQ(panel.recorder.outputs[2].first, pin);

    struct Leaving final : QevOutputChangeListener {
        void outputChanged(const ItemLink& binding, const output_value&, const datatype_info&) override
        {
            ++calls;
            manager->removeOutputChangeListener("demo.qevx", binding, this);
        }
        QevKernelManager* manager = nullptr;
        int calls = 0;
    } leaving;
    leaving.manager = &panel.manager;
    const ItemLink c = ItemLink{LinkType::BlockOutput, "c", "z"};
    ASSERT_TRUE(panel.manager.addOutputChangeListener("demo.qevx", c, &leaving));
    ASSERT_TRUE(panel.manager.addOutputChangeListener("demo.qevx", c, &panel.recorder));
    panel.manager.postOutputValue(c, output_value(2), {});
    panel.deliver();
    EXPECT_EQ(leaving.calls, 1);
    EXPECT_EQ(panel.recorder.outputs.size(), 3u);  // the round ended with the change
    panel.manager.postOutputValue(c, output_value(3), {});
    panel.deliver();
    EXPECT_EQ(leaving.calls, 1);
    EXPECT_EQ(panel.recorder.outputs.size(), 4u);
}

// The servant's table: what each notification leaves for the message thread.
TEST(KernelManager, TheServantRecordsEachNotification)
{
    ScriptedKernel kernel;
    Panel panel(kernel);
    ASSERT_TRUE(panel.connectAndApply());
    const ItemLink scale = ItemLink{LinkType::BlockOutput, "scale", "output"};
    const ItemLink pin = ItemLink{LinkType::SubpatchOutput, "", "level"};
    ASSERT_TRUE(panel.manager.addOutputChangeListener("demo.qevx", scale, &panel.recorder));
    ASSERT_TRUE(panel.manager.addOutputChangeListener("demo.qevx", pin, &panel.recorder));
    QevKernelManager::PatchNotificationChannelImpl servant(panel.manager, "demo.qevx");

    servant.OnOutputsChanged({{block_output_identifier{"scale", "output"}, output_value(1.0), {}},
                              {block_output_identifier{"scale", "output"}, output_value(2.0), {}},
                              {block_output_identifier{"scale", "output"}, output_value(3.0), {}}});
    servant.OnSubpatchOutputPinChanged("level", output_value(std::string("high")), {});
    servant.OnParametersChanged({{pin_parameter_identifier{"gain"}, parameter_value(1.0)}});
    servant.OnMessage("kernel says");
    panel.deliver();
    ASSERT_EQ(panel.recorder.outputs.size(), 2u);
    EXPECT_EQ(panel.recorder.outputs[0].first, scale);
    EXPECT_EQ(boost::get<double>(panel.recorder.outputs[0].second), 3.0);
    EXPECT_EQ(panel.recorder.outputs[1].first, pin);
    EXPECT_TRUE(panel.recorder.parameters.empty());
    EXPECT_EQ(panel.recorder.kernel, juce::StringArray{"kernel says"});

    // The state notification: false means running (a subscription begins), true stopped.
    servant.OnPatchStateChanged(false);
    panel.deliver();
    EXPECT_EQ(panel.manager.getPatchState("demo.qevx"), kRunning);
    EXPECT_EQ(panel.manager.subscriptionCount(), 1);
    servant.OnPatchStateChanged(true);
    panel.deliver();
    EXPECT_EQ(panel.manager.getPatchState("demo.qevx"), kConnectedStopped);
    EXPECT_EQ(panel.manager.subscriptionCount(), 0);
    // A patch without a channel: the state is not applied, nothing subscribes.
    QevKernelManager::PatchNotificationChannelImpl stranger(panel.manager, "other.qevx");
    stranger.OnPatchStateChanged(false);
    panel.deliver();
    EXPECT_EQ(panel.manager.getPatchState("other.qevx"), kNotConnected);
    EXPECT_EQ(panel.manager.subscriptionCount(), 0);
}

TEST(KernelManager, NotificationsArriveOverTheSubscriptionsOwnConnection)
{
    ScriptedKernel kernel;
    kernel.startRunning = true;
    Panel panel(kernel);
    ASSERT_TRUE(panel.connectAndApply());
    const ItemLink scale = ItemLink{LinkType::BlockOutput, "scale", "output"};
    ASSERT_TRUE(panel.manager.addOutputChangeListener("demo.qevx", scale, &panel.recorder));
    kernel.server->Publish<PatchNotification::OnBlockOutputChanged>("pub1", std::string("scale"),
                                                                    std::string("output"), output_value(7.0),
                                                                    datatype_info{});
    kernel.server->Publish<PatchNotification::OnMessage>("pub1", std::string("hello"));
    EXPECT_TRUE(deliverMessagesUntil([&] { return !panel.recorder.kernel.isEmpty(); }, 5000));
    ASSERT_EQ(panel.recorder.outputs.size(), 1u);
    EXPECT_EQ(boost::get<double>(panel.recorder.outputs[0].second), 7.0);
}

TEST(KernelManager, TimeTextsAndCommunicationFailures)
{
    const std::pair<std::int64_t, const char*> cases[] = {
        {0, "0000:00:00:00"},
        {3723450000LL, "0001:02:03:45"},
        {999999, "0000:00:00:99"},
        {36000000000000LL, "10000:00:00:00"},
    };
    for (const auto& [microseconds, text] : cases)
        EXPECT_EQ(QevKernelManager::formatPatchTime(microseconds), text) << microseconds;

    ScriptedKernel kernel;
    Panel panel(kernel);
    // The calls' own failures: without the watch, which would find the
    // stopped server first and let the channel go.
    panel.manager.setStateWatchInterval(0);
    EXPECT_EQ(panel.manager.getTimeString("demo.qevx"), "Comm.Error");  // no channel
    ASSERT_TRUE(panel.connectAndApply());
    kernel.patchTime = 3723450000LL;
    EXPECT_EQ(panel.manager.getTimeString("demo.qevx"), "0001:02:03:45");
    kernel.server->Stop();
    EXPECT_EQ(panel.manager.getTimeString("demo.qevx"), "Comm.Error");
    panel.deliver();
    EXPECT_TRUE(panel.recorder.local[panel.recorder.local.size() - 1].startsWith(
        "QevKernelManager::getTimeString() exception: "));
    EXPECT_EQ(panel.manager.getParameterValue("demo.qevx", ItemLink{LinkType::BlockParameter, "g", "v"}).which(), 0);
    EXPECT_THROW(panel.manager.getOutputValue("demo.qevx", ItemLink{LinkType::BlockOutput, "g", "v"}),
                 ConnectionError);
    panel.deliver();
    EXPECT_TRUE(panel.recorder.local[panel.recorder.local.size() - 1].startsWith(
        "QevKernelManager::getOutputValue() exception: "));
    EXPECT_FALSE(panel.connectAndApply("other.qevx"));
}

TEST(KernelManager, StartAndStopFailuresAreWarnedThroughTheReporter)
{
    ScriptedKernel kernel;
    kernel.startFailure = "no engine";
    Panel panel(kernel);
    ASSERT_TRUE(panel.connectAndApply());
    panel.manager.startPatch("demo.qevx");
    EXPECT_EQ(panel.manager.getPatchState("demo.qevx"), kConnectedStopped);
    kernel.startFailure.clear();
    panel.manager.startPatch("demo.qevx");
    panel.manager.setPatchState("demo.qevx", panel.manager.getPatchState("demo.qevx"));
    kernel.stopFailure = "still busy";
    panel.manager.stopPatch("demo.qevx");
    EXPECT_EQ(panel.manager.getPatchState("demo.qevx"), kRunning);
    panel.deliver();
    EXPECT_EQ(panel.reporter.warnings,
              (std::vector<Warning>{{"QevVelmar Runtime", "Error starting the remote patch: no engine", ""},
                                    {"QevVelmar Runtime", "Error stopping the remote patch: still busy", ""}}));
    EXPECT_TRUE(panel.recorder.local.contains("Start failed: no engine"));
    EXPECT_TRUE(panel.recorder.local.contains("Stop failed: still busy"));
    // getParameterValue's failure: the server's text, the empty value.
    const parameter_value value =
        panel.manager.getParameterValue("demo.qevx", ItemLink{LinkType::BlockParameter, "nobody", "value"});
    EXPECT_EQ(value.which(), 0);
    panel.deliver();
    EXPECT_TRUE(panel.recorder.local.contains("QevKernelManager::getParameterValue() exception: Block nobody not found"));
}

TEST(KernelManager, EveryConnectionPresentsTheKeyStoredForTheConnectionKey)
{
    ScriptedKernel kernel("kernel key");
    MemorySecretStore store;
    {
        Panel panel(kernel, &store);
        EXPECT_FALSE(panel.connectAndApply());  // no key stored: refused
    }
    store.entries[{"kernel access key", "127.0.0.1:" + juce::String(kernel.server->Port())}] = {"label",
                                                                                               "kernel key"};
    Panel panel(kernel, &store);
    kernel.startRunning = true;
    ASSERT_TRUE(panel.connectAndApply());  // services, channel and subscription
    EXPECT_EQ(panel.manager.subscriptionCount(), 1);
    EXPECT_GE(store.lookups, 3);
}

TEST(KernelManager, ConnectionsThatCannotBeMadeEndConnectWithFalse)
{
    const std::pair<const char*, int> cases[] = {{"127.0.0.1", 0}, {"127.0.0.1", -1}, {"127.0.0.1", 65536},
                                                 {"127.0.0.1", 99999999}, {"no such host.invalid", 7834}};
    for (const auto& [host, port] : cases) {
        SCOPED_TRACE(std::string(host) + ":" + std::to_string(port));
        RecordingReporter reporter;
        AccessKeys keys(nullptr);
        ConnectionParams params;
        params.host = host;
        params.port = port;
        QevKernelManager manager(params, keys, reporter);
        EXPECT_FALSE(manager.connectPatch("demo.qevx", true, 5));
        EXPECT_EQ(manager.getPatchState("demo.qevx"), kNotConnected);
        EXPECT_FALSE(manager.hasChannel("demo.qevx"));
        manager.disconnectPatch("demo.qevx");  // nothing to do
        manager.startPatch("demo.qevx");
        EXPECT_TRUE(reporter.warnings.empty());
    }
}

TEST(KernelManager, AFailedConnectSaysWhyOnceInTheLocalMessagesAndKeepsTheReason)
{
    ScriptedKernel keyed("kernel key");
    ScriptedKernel failing;
    failing.connectFailure = "There is no patch \"nosuch.qevx\" in the patches folder";
    const std::uint16_t closedPort = [] {
        ScriptedKernel gone;
        return gone.server->Port();
    }();
    struct Case {
        const char* what;
        ScriptedKernel* kernel;  // nullptr: the closed port
        const char* reason;
    };
    const Case cases[] = {
        {"nothing listening", nullptr, ": Connection refused"},
        {"the key refused", &keyed,
         "closed the connection: its access key was not accepted (the Connect dialog takes the kernel's key)"},
        {"the server's error", &failing,
         "the server answered: There is no patch \"nosuch.qevx\" in the patches folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingReporter reporter;
        AccessKeys keys(nullptr);
        ConnectionParams params;
        if (c.kernel != nullptr) {
            c.kernel->aim(params);
        } else {
            params.host = "127.0.0.1";
            params.port = closedPort;
        }
        QevKernelManager manager(params, keys, reporter);
        Recorder recorder;
        manager.addLocalMessageListener(&recorder);
        EXPECT_FALSE(manager.connectPatch("nosuch.qevx", true, 5));
        deliverMessagesUntil([] { return false; }, 50);
        EXPECT_TRUE(manager.connectFailure("nosuch.qevx").contains(c.reason)) << manager.connectFailure("nosuch.qevx");
        ASSERT_EQ(recorder.local.size(), 2) << recorder.local.joinIntoString("\n");
        EXPECT_EQ(recorder.local[0], "Connecting to " + manager.connectionKey());
        EXPECT_EQ(recorder.local[1], "Connecting nosuch.qevx failed: " + manager.connectFailure("nosuch.qevx"));
        EXPECT_TRUE(reporter.warnings.empty());  // the caller shows it
        EXPECT_TRUE(manager.connectionLost("nosuch.qevx").isEmpty());
    }
    // A connect that succeeds forgets the last failure.
    failing.connectFailure = "busy";
    Panel panel(failing);
    EXPECT_FALSE(panel.manager.connectPatch("demo.qevx", true, 5));
    EXPECT_EQ(panel.manager.connectFailure("demo.qevx"), "the server answered: busy");
    failing.connectFailure.clear();
    EXPECT_TRUE(panel.manager.connectPatch("demo.qevx", true, 5));
    EXPECT_TRUE(panel.manager.connectFailure("demo.qevx").isEmpty());
}

TEST(KernelManager, TheWatchFollowsStopsAndStartsFromElsewhereAndTellsALostConnection)
{
    ScriptedKernel kernel;
    kernel.startRunning = true;
    Panel panel(kernel);
    ASSERT_TRUE(panel.connectAndApply());
    ASSERT_EQ(panel.manager.getPatchState("demo.qevx"), kRunning);
    EXPECT_EQ(panel.manager.subscriptionCount(), 1);
    panel.recorder.states.clear();
    const auto setRunning = [&kernel](bool running) {
        std::lock_guard lock(kernel.mutex);
        for (auto& entry : kernel.running)
            entry.second = running;
    };
    // Stopped elsewhere: the listeners hear it within a watch or two.
    setRunning(false);
    EXPECT_TRUE(deliverMessagesUntil([&] { return panel.manager.getPatchState("demo.qevx") == kConnectedStopped; },
                                     2000));
    panel.deliver();
    EXPECT_EQ(panel.recorder.states, (std::vector<std::pair<int, int>>{{kRunning, kConnectedStopped}}));
    EXPECT_TRUE(panel.recorder.local.contains("The patch demo.qevx was stopped on the kernel (not from this panel)"));
    EXPECT_EQ(panel.manager.subscriptionCount(), 0);
    // Started elsewhere: subscribed again.
    setRunning(true);
    EXPECT_TRUE(deliverMessagesUntil([&] { return panel.manager.getPatchState("demo.qevx") == kRunning; }, 2000));
    panel.deliver();
    EXPECT_EQ(panel.recorder.states.back(), std::make_pair(kConnectedStopped, kRunning));
    EXPECT_TRUE(panel.recorder.local.contains("The patch demo.qevx was started on the kernel (not from this panel)"));
    EXPECT_EQ(panel.manager.subscriptionCount(), 1);
    // The kernel gone: not connected, the reason kept until a connect.
    kernel.server->Stop();
    EXPECT_TRUE(deliverMessagesUntil([&] { return panel.manager.getPatchState("demo.qevx") == kNotConnected; },
                                     2000));
    panel.deliver();
    EXPECT_EQ(panel.recorder.states.back(), std::make_pair(kRunning, kNotConnected));
    EXPECT_FALSE(panel.manager.hasChannel("demo.qevx"));
    EXPECT_EQ(panel.manager.subscriptionCount(), 0);
    EXPECT_TRUE(panel.manager.connectionLost("demo.qevx").isNotEmpty());
    EXPECT_TRUE(panel.recorder.local.contains("The connection to " + panel.manager.connectionKey() + " was lost: "
                                              + panel.manager.connectionLost("demo.qevx")))
        << panel.recorder.local.joinIntoString("\n");
    EXPECT_EQ(panel.logging.events.joinIntoString(" "), "start stop start stop");
    EXPECT_TRUE(panel.reporter.warnings.empty());
}

// A kernel that answers the watch's time read only after 3 s: the message
// thread waits on it for nothing, and for a value at most kAnswerWaitMs (then
// not at all while the kernel is silent), each failure said.
TEST(KernelManager, TheWindowNeverWaitsLongOnAKernelThatDoesNotAnswer)
{
    ScriptedKernel kernel;
    kernel.startRunning = true;
    Panel panel(kernel);
    ASSERT_TRUE(panel.connectAndApply());
    kernel.timeDelayMs = 3000;
    const auto timed = [](const std::function<void()>& call) {
        const auto begin = std::chrono::steady_clock::now();
        call();
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - begin);
    };
    // The watch's probe is under way on the call thread.
    EXPECT_LT(timed([&] { deliverMessagesUntil([] { return false; }, 1500); }), std::chrono::milliseconds(1700));
    EXPECT_LT(timed([&] { panel.manager.getTimeString("demo.qevx"); }), std::chrono::milliseconds(50));
    const ItemLink generator{LinkType::BlockParameter, "generator", "value"};
    parameter_value read;
    EXPECT_LT(timed([&] { read = panel.manager.getParameterValue("demo.qevx", generator); }),
              std::chrono::milliseconds(50));
    EXPECT_EQ(read.which(), 0);
    EXPECT_LT(timed([&] { panel.manager.setParameterValue("demo.qevx", generator, 1.0); }),
              std::chrono::milliseconds(50));
    panel.deliver();
    EXPECT_TRUE(panel.recorder.local.joinIntoString("\n").contains("has not answered a call for more than 500 ms"))
        << panel.recorder.local.joinIntoString("\n");
    // Answering again: the reads are answered as before.
    kernel.timeDelayMs = 0;
    EXPECT_TRUE(deliverMessagesUntil(
        [&] { return panel.manager.getParameterValue("demo.qevx", generator).which() != 0; }, 10000));
    EXPECT_EQ(boost::get<double>(panel.manager.getParameterValue("demo.qevx", generator)), 2.5);
    EXPECT_EQ(panel.manager.getPatchState("demo.qevx"), kRunning);
}

// What the manager says before any listener is there reaches the first one.
TEST(KernelManager, AFailedConnectBeforeAnyListenerReachesTheFirstOne)
{
    ScriptedKernel kernel;
    kernel.connectFailure = "no such patch";
    RecordingReporter reporter;
    AccessKeys keys(nullptr);
    ConnectionParams params;
    QevKernelManager manager(kernel.aim(params), keys, reporter);
    EXPECT_FALSE(manager.connectPatch("demo.qevx", true, 5));
    deliverMessagesUntil([] { return false; }, 100);
    Recorder recorder;
    manager.addLocalMessageListener(&recorder);
    EXPECT_TRUE(deliverMessagesUntil([&] { return recorder.local.size() >= 2; }, 2000));
    EXPECT_EQ(recorder.local.joinIntoString("\n"), "Connecting to " + manager.connectionKey() +
                                                       "\nConnecting demo.qevx failed: the server answered: no such patch");
    manager.removeLocalMessageListener(&recorder);
}

TEST(AccessKeys, AKeyLastsForTheRunWhenTheStoreCannotBeReached)
{
    MemorySecretStore store;
    AccessKeys keys(&store);
    EXPECT_EQ(keys.keyFor("h:1"), "");
    EXPECT_EQ(keys.setKey("h:1", "stored"), SecretStatus::Done);
    EXPECT_EQ(store.entries.at({"kernel access key", "h:1"}).second, "stored");
    EXPECT_EQ(AccessKeys(&store).keyFor("h:1"), "stored");  // a later run finds it
    store.reachable = false;
    EXPECT_EQ(keys.setKey("h:2", "typed"), SecretStatus::Unreachable);
    EXPECT_EQ(keys.keyFor("h:2"), "typed");
    EXPECT_EQ(AccessKeys(&store).keyFor("h:2"), "");  // only for this run
    EXPECT_EQ(store.entries.count({"kernel access key", "h:2"}), 0u);
    AccessKeys noStore(nullptr);
    EXPECT_EQ(noStore.setKey("h:3", "typed"), SecretStatus::Unreachable);
    EXPECT_EQ(noStore.keyFor("h:3"), "typed");
}

}  // namespace kernel_manager_test
}  // namespace Qev::mobile
