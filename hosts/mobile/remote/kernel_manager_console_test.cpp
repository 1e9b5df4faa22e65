// The kernel manager against QevConsole in server mode with the demo patch
// (generator 2.5 -> scale x 4 -> delay -> offset): on loopback, and from
// outside a network namespace whose kernel needs an access key; and with the
// remote tests' pins patch, whose top level has patch pins.
#include "hosts/mobile/testing/console_kernel_test_support.h"
#include "hosts/mobile/remote/kernel_manager.h"
#include "hosts/mobile/testing/test_support.h"

#include "common/files/test_folder.h"
#include "common/files/test_process.h"
#include "kernel/remote/wire/testing/free_port.h"
#include "kernel/remote/wire/testing/key_file.h"
#include "kernel/remote/wire/testing/network_namespace.h"
#include "qev/remote/RemoteTransport.h"
#include "tools/remote_client/pins_patch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <optional>
#include <thread>

namespace Qev::mobile {
namespace {

using namespace std::chrono_literals;
using remote::testing::NetworkNamespace;
using testing::deliverMessagesUntil;
using testing::MemorySecretStore;
using testing::ConsoleKernel;
using testing::RecordingReporter;
using tqc::testing::TestFolder;
using tqc::testing::TestProcess;

const char* const kDemo = "demo.qevx";

struct Recorder final : QevLocalMessageListener, QevOutputChangeListener, QevParameterChangeListener,
                        QevKernelStateChangeListener {
    void localMessageReceived(const juce::String& message) override { local.add(message); }
    void parameterChanged(const ItemLink&, const parameter_value& value) override
    {
        if (const double* held = boost::get<double>(&value))
            parameters.push_back(*held);
    }
    void outputChanged(const ItemLink&, const output_value& value, const datatype_info&) override
    {
        ++calls;
        if (const double* held = boost::get<double>(&value))
            last = *held;
    }
    void kernelStateChanged(int previous, int now) override { states.emplace_back(previous, now); }
    juce::StringArray local;
    std::uint64_t calls = 0;
    std::optional<double> last;
    std::vector<double> parameters;
    std::vector<std::pair<int, int>> states;
};

const ItemLink kScaleOutput = ItemLink{LinkType::BlockOutput, "scale", "output"};
const ItemLink kGeneratorValue = ItemLink{LinkType::BlockParameter, "generator", "value"};

struct Panel {
    Panel(const std::string& host, std::uint16_t port, SecretStore* store = nullptr, const char* patch = kDemo)
        : name(patch), keys(store), manager((params.host = host, params.port = port, params), keys, reporter)
    {
        manager.addLocalMessageListener(&recorder);
        manager.addKernelStateChangeListener(name, &recorder);
    }
    bool connect(bool createNew = false)
    {
        const bool connected = manager.connectPatch(name, createNew, 20);
        if (connected)
            manager.setPatchState(name, manager.getPatchState(name));
        return connected;
    }
    void start()
    {
        manager.startPatch(name);
        manager.setPatchState(name, manager.getPatchState(name));
    }
    bool waitForLast(double value, int timeoutMs = 20000)
    {
        return deliverMessagesUntil([&] { return recorder.last == value; }, timeoutMs);
    }
    // Reads the output until it holds the value (the patch runs on its own clock).
    bool pollOutput(double value)
    {
        const auto limit = std::chrono::steady_clock::now() + 20s;
        while (std::chrono::steady_clock::now() < limit) {
            try {
                if (const double* held = boost::get<double>(&(last_ = manager.getOutputValue(kDemo, kScaleOutput)));
                    held && *held == value)
                    return true;
            } catch (const remote::RemoteError&) {
                // Not written yet.
            }
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }
    const juce::String name;
    output_value last_;
    RecordingReporter reporter;
    AccessKeys keys;
    ConnectionParams params;
    Recorder recorder;
    QevKernelManager manager;
};

TEST(KernelManagerWithAConsole, ReuseStartReadSetNotifyStopDisconnectAndFiftyOneCycles)
{
    ConsoleKernel kernel;
    ASSERT_TRUE(kernel.WaitListening("127.0.0.1")) << kernel.Log();
    // Another client has the demo patch open (and keeps it while it is connected).
    remote::ClientConnection probe("127.0.0.1", kernel.port, {}, 20000);
    remote::KernelServicesClient probeServices(probe);
    remote::PatchControlChannelClient probeChannel(probe, probeServices.ConnectPatch(kDemo, 0));
    const std::uint64_t demo = probeChannel.GetInstanceID();
    const std::size_t openBefore = probeServices.GetOpenPatches().size();

    Panel panel("127.0.0.1", kernel.port);
    ASSERT_TRUE(panel.connect());
    EXPECT_EQ(panel.manager.getPatchState(kDemo), kConnectedStopped);
    EXPECT_EQ(boost::get<double>(panel.manager.getParameterValue(kDemo, kGeneratorValue)), 2.5);
    EXPECT_EQ(panel.manager.getTimeString(kDemo), "0000:00:00:00");  // not running: no time
    ASSERT_TRUE(panel.manager.addOutputChangeListener(kDemo, kScaleOutput, &panel.recorder));
    panel.start();
    EXPECT_EQ(panel.manager.getPatchState(kDemo), kRunning);
    EXPECT_EQ(panel.manager.subscriptionCount(), 1);
    ASSERT_TRUE(panel.pollOutput(10.0));
    panel.manager.setParameterValue(kDemo, kGeneratorValue, parameter_value(3.0));
    ASSERT_TRUE(panel.waitForLast(12.0)) << panel.recorder.local.joinIntoString("\n");
    // A burst while the message thread is busy: one call per drain, the last value last.
    // (each value has the time to reach the panel before the next is set).
    const std::uint64_t callsBefore = panel.recorder.calls;
    const std::uint64_t receivedBefore = panel.manager.outputNotificationsReceived();
    for (int value = 1; value <= 20; ++value) {
        panel.manager.setParameterValue(kDemo, kGeneratorValue, parameter_value(double(value)));
        std::this_thread::sleep_for(30ms);
    }
    ASSERT_TRUE(panel.waitForLast(80.0));
    deliverMessagesUntil([] { return false; }, 300);
    const std::uint64_t calls = panel.recorder.calls - callsBefore;
    const std::uint64_t received = panel.manager.outputNotificationsReceived() - receivedBefore;
    EXPECT_LT(calls, received);
    EXPECT_LE(calls, 3u) << received << " received";
    EXPECT_EQ(panel.recorder.last, 80.0);
    // The kernel's last value (a read can meet the block between two writes).
    EXPECT_TRUE(panel.pollOutput(80.0));
    EXPECT_EQ(boost::get<double>(panel.last_), 80.0);
    EXPECT_NE(panel.manager.getTimeString(kDemo), QevKernelManager::kCommError);

    panel.manager.stopPatch(kDemo);
    EXPECT_EQ(panel.manager.getPatchState(kDemo), kConnectedStopped);
    EXPECT_EQ(panel.manager.subscriptionCount(), 0);
    EXPECT_TRUE(probeChannel.IsStopped());
    panel.manager.disconnectPatch(kDemo);
    EXPECT_EQ(panel.manager.getPatchState(kDemo), kNotConnected);
    deliverMessagesUntil([&] { return panel.recorder.local.contains("Disconnected"); });
    const juce::StringArray expected{
        "Connecting to 127.0.0.1:" + juce::String(kernel.port),
        "  a patch with the same name (demo.qevx) is already loaded. Trying to reuse patch " + juce::String(demo),
        "Connection succeeded. Patch is not running",
        "Starting patch",
        "Started",
        "Stopping patch",
        "Stopped",
        "Disconnecting",
        "Disconnected"};
    EXPECT_EQ(panel.recorder.local, expected) << panel.recorder.local.joinIntoString("\n");
    EXPECT_EQ(panel.recorder.states, (std::vector<std::pair<int, int>>{{0, 1}, {1, 2}, {2, 1}, {1, 0}}));
    EXPECT_TRUE(panel.reporter.warnings.empty());

    // The kernel's fifty channels are not used up by channels that were let go.
    for (int cycle = 0; cycle < 51; ++cycle) {
        ASSERT_TRUE(panel.connect()) << "cycle " << cycle;
        panel.manager.disconnectPatch(kDemo);
        ASSERT_EQ(panel.manager.getPatchState(kDemo), kNotConnected) << "cycle " << cycle;
    }
    EXPECT_EQ(probeServices.GetOpenPatches().size(), openBefore);
    // Asking for a new patch loads demo.qevx from the patches folder.
    ASSERT_TRUE(panel.connect(true));
    EXPECT_GT(probeServices.GetOpenPatches().size(), openBefore);
    panel.manager.disconnectPatch(kDemo);

    // Patch pins of the top patch: the demo patch has none, so an output pin
    // reads as a trigger and both listeners are refused, without an error.
    ASSERT_TRUE(panel.connect());
    EXPECT_EQ(panel.manager.getOutputValue(kDemo, ItemLink{LinkType::SubpatchOutput, "", "out"}).which(),
              WIRE_TRIGGER);
    EXPECT_FALSE(panel.manager.addOutputChangeListener(kDemo, ItemLink{LinkType::SubpatchOutput, "", "out"},
                                                       &panel.recorder));
    EXPECT_FALSE(panel.manager.addParameterChangeListener(kDemo, ItemLink{LinkType::SubpatchParameter, "", "in"},
                                                          nullptr));
    deliverMessagesUntil([] { return false; }, 100);
    EXPECT_EQ(std::count_if(panel.recorder.local.begin(), panel.recorder.local.end(),
                            [](const juce::String& line) { return line.contains("exception"); }),
              0);
    panel.manager.disconnectPatch(kDemo);
}

TEST(KernelManagerWithAConsole, PatchPinsOfTheTopPatchReadRealValuesAndNotifyTheirListeners)
{
    // generator 2 -> scale (x "gain" 4) -> "result"; the console serves the
    // pins patch's folder and loads it on the panel's connect.
    remote::testing::PinsPatch pins;
    ASSERT_TRUE(pins.written);
    ConsoleKernel kernel({}, {}, pins.Patches());
    ASSERT_TRUE(kernel.WaitListening("127.0.0.1")) << kernel.Log();
    Panel panel("127.0.0.1", kernel.port, nullptr, remote::testing::PinsPatch::kName);
    ASSERT_TRUE(panel.connect());
    const ItemLink result{LinkType::SubpatchOutput, "", "result"};
    const ItemLink gain{LinkType::SubpatchParameter, "", "gain"};
    EXPECT_EQ(boost::get<double>(panel.manager.getParameterValue(panel.name, gain)), 4.0);
    ASSERT_TRUE(panel.manager.addOutputChangeListener(panel.name, result, &panel.recorder));
    ASSERT_TRUE(panel.manager.addParameterChangeListener(panel.name, gain, &panel.recorder));
    panel.start();
    ASSERT_EQ(panel.manager.getPatchState(panel.name), kRunning);

    const auto resultIs = [&](double expected) {
        const auto limit = std::chrono::steady_clock::now() + 20s;
        while (std::chrono::steady_clock::now() < limit) {
            if (const output_value value = panel.manager.getOutputValue(panel.name, result);
                value.which() == WIRE_DOUBLE && boost::get<double>(value) == expected)
                return true;
            std::this_thread::sleep_for(10ms);
        }
        return false;
    };
    // (The first value is written at the start, before the panel subscribes.)
    EXPECT_TRUE(resultIs(8.0));
    // The pin's change reaches its listener; the product changes with the
    // generator's next value.
    panel.manager.setParameterValue(panel.name, gain, parameter_value(5.0));
    EXPECT_TRUE(deliverMessagesUntil([&] {
        return std::find(panel.recorder.parameters.begin(), panel.recorder.parameters.end(), 5.0) !=
               panel.recorder.parameters.end();
    }));
    panel.manager.setParameterValue(panel.name, ItemLink{LinkType::BlockParameter, "generator", "value"},
                                    parameter_value(3.0));
    EXPECT_TRUE(panel.waitForLast(15.0));
    EXPECT_TRUE(resultIs(15.0));
    EXPECT_TRUE(panel.reporter.warnings.empty());
    panel.manager.stopPatch(panel.name);
    panel.manager.disconnectPatch(panel.name);
    EXPECT_EQ(panel.manager.getPatchState(panel.name), kNotConnected);
}

// Receives the notifications of another client of the same patch.
class LastValue final : public remote::INotificationSink {
public:
    void OnBlockOutputChanged(const std::string& label, const std::string&, const output_value& value,
                              const datatype_info&) override
    {
        std::lock_guard lock(mutex);
        if (const double* held = boost::get<double>(&value); held && label == "scale")
            last = *held;
        changed.notify_all();
    }
    bool WaitFor(double value)
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, 20s, [&] { return last == value; });
    }
    std::mutex mutex;
    std::condition_variable changed;
    std::optional<double> last;
};

TEST(KernelManagerWithAConsole, ADisconnectWhileRunningEndsTheSubscription)
{
    ConsoleKernel kernel;
    ASSERT_TRUE(kernel.WaitListening("127.0.0.1")) << kernel.Log();
    // Another client runs the patch and listens to the scale's output; the
    // patch's notifications go to every subscriber of it.
    remote::ClientConnection other("127.0.0.1", kernel.port, {}, 20000);
    remote::PatchControlChannelClient channel(other, remote::KernelServicesClient(other).ConnectPatch(kDemo, 0));
    ASSERT_TRUE(channel.StartPatch());
    ASSERT_TRUE(channel.AddBlockOutputListener("scale", "output"));
    LastValue otherSees;
    other.Subscribe(channel.GetPublisherName(), &otherSees);

    Panel panel("127.0.0.1", kernel.port);
    ASSERT_TRUE(panel.connect());
    EXPECT_EQ(panel.manager.getPatchState(kDemo), kRunning);
    EXPECT_EQ(panel.manager.subscriptionCount(), 1);
    ASSERT_TRUE(panel.manager.addOutputChangeListener(kDemo, kScaleOutput, &panel.recorder));
    channel.set_block_parameter_value("generator", "value", parameter_value(3.0));
    ASSERT_TRUE(panel.waitForLast(12.0));
    ASSERT_TRUE(otherSees.WaitFor(12.0));

    panel.manager.disconnectPatch(kDemo);
    EXPECT_EQ(panel.recorder.states, (std::vector<std::pair<int, int>>{{0, 2}, {2, 0}}));
    EXPECT_EQ(panel.manager.subscriptionCount(), 0);
    deliverMessagesUntil([] { return false; }, 200);
    const std::uint64_t callsBefore = panel.recorder.calls;
    channel.set_block_parameter_value("generator", "value", parameter_value(4.0));
    ASSERT_TRUE(otherSees.WaitFor(16.0));
    deliverMessagesUntil([] { return false; }, 500);
    EXPECT_EQ(panel.recorder.calls, callsBefore);
    EXPECT_EQ(panel.recorder.last, 12.0);
}

TEST(KernelManagerWithAConsole, AProtectedKernelInANetworkNamespaceServesOnlyThePanelThatHasItsKey)
{
    NetworkNamespace ns;
    if (!ns.Failure().empty())
        GTEST_SKIP() << "cannot make a network namespace here (needs root: " << ns.Failure() << ")";
    TestFolder folder;
    const std::string key = "the namespace's key";
    const std::string keyFile = remote::testing::WriteKeyFile(folder, key);
    ConsoleKernel kernel({"--server-interface", "0.0.0.0", "--server-key-file", keyFile},
                         ns.Command({}));
    ASSERT_TRUE(kernel.WaitListening(ns.PeerAddress(), key)) << kernel.Log();

    {
        Panel panel(ns.PeerAddress(), kernel.port);  // no key stored
        EXPECT_FALSE(panel.connect());
    }
    {
        NetworkNamespace::Entered inside(ns);
        ASSERT_TRUE(inside.Ok());
        Panel panel("127.0.0.1", kernel.port);
        EXPECT_FALSE(panel.connect());
    }
    MemorySecretStore store;
    const juce::String connectionKey = juce::String(ns.PeerAddress()) + ":" + juce::String(kernel.port);
    ASSERT_EQ(AccessKeys(&store).setKey(connectionKey, juce::String(key)), SecretStatus::Done);
    Panel panel(ns.PeerAddress(), kernel.port, &store);
    ASSERT_TRUE(panel.connect());
    ASSERT_TRUE(panel.manager.addOutputChangeListener(kDemo, kScaleOutput, &panel.recorder));
    panel.start();
    ASSERT_EQ(panel.manager.getPatchState(kDemo), kRunning);
    ASSERT_TRUE(panel.pollOutput(10.0));
    panel.manager.setParameterValue(kDemo, kGeneratorValue, parameter_value(3.0));
    ASSERT_TRUE(panel.waitForLast(12.0));
    panel.manager.stopPatch(kDemo);
    panel.manager.disconnectPatch(kDemo);
    EXPECT_EQ(kernel.Log().find(key), std::string::npos);
}

}  // namespace
}  // namespace Qev::mobile
