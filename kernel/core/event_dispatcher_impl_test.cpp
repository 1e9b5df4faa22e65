#include "kernel/core/event_dispatcher_impl.h"

#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "kernel/core/logger_impl.h"
#include "kernel/core/testing/fake_objects.h"
#include "kernel/objects/module.h"
#include "kernel/objects/test_fixtures/fake_kernel_services.h"

namespace Qev {
namespace event_dispatcher_impl_test {

using testing::FakeSource;

// Records what it receives, as "<name>:<what>".
class Recorder : public IKernelEventDispatcher::IMessageCallback,
                 public IKernelEventDispatcher::IParameterValueChangedCallback,
                 public IKernelEventDispatcher::IOwnerDrawnAreaChangedCallback,
                 public IKernelEventDispatcher::IBlockSignatureChangedCallback,
                 public IKernelEventDispatcher::IParameterEnabledCallback {
public:
    Recorder(std::vector<std::string>& log, std::string name) : m_log(log), m_name(std::move(name)) {}

    void OnMessage(const IObject*, IKernelEventDispatcher::EMessageLevel level, const char* text) override
    {
        if (throwOn == text)
            throw std::runtime_error("callback failure");
        m_log.push_back(m_name + ":" + std::to_string(level) + text);
        if (onMessage)
            onMessage();
    }
    void OnParameterValueChanged(const IObject*, const IParameterPinSignature*, const IDatatype*) override
    {
        m_log.push_back(m_name + ":value");
    }
    void OnOwnerDrawnAreaChanged(const IObject*) override { m_log.push_back(m_name + ":area"); }
    void OnBlockSignatureChanged(const IObject*, const IBlockSignature* signature) override
    {
        m_log.push_back(m_name + (signature ? ":signature" : ":null"));
    }
    void OnParameterEnabled(const IObject*, const char* id, bool enabled) override
    {
        m_log.push_back(m_name + ":" + id + (enabled ? "+" : "-"));
    }

    std::string throwOn;
    std::function<void()> onMessage;

private:
    std::vector<std::string>& m_log;
    std::string m_name;
};

class EventDispatcherTest : public ::testing::Test {
protected:
    EventDispatcherTest()
    {
        const OBJECT_CREATIONCTX context = testing::ContextOf(m_services);
        m_dispatcher.reset(new CEventDispatcherImpl(&context));
        m_logger = new CLoggerImpl(&context);
        m_logger->AddRef();
        m_logger->AddSink([this](std::int32_t, std::int32_t level, const std::string& text) {
            logged.push_back(std::to_string(level) + text);
        });
        m_dispatcher->SetMessageLogger(m_logger);
    }
    ~EventDispatcherTest() override
    {
        m_dispatcher.reset();
        m_logger->Release();
    }

    testing::FakeKernelServices m_services;
    CLoggerImpl* m_logger;
    std::unique_ptr<CEventDispatcherImpl> m_dispatcher;
    FakeSource a;
    FakeSource b;
    std::vector<std::string> log;
    std::vector<std::string> logged;
};

TEST_F(EventDispatcherTest, ImmediateModeDeliversBeforeFireReturnsToTheSourcesCallbacksOnly)
{
    Recorder first(log, "first");
    Recorder second(log, "second");
    m_dispatcher->RegisterMessageCallback(&a, &first);
    m_dispatcher->RegisterMessageCallback(&a, &first);
    m_dispatcher->RegisterMessageCallback(&b, &second);
    m_dispatcher->FireMessage(&a, MESSAGE_LEVEL_WARNING, "hello");
    EXPECT_EQ(log, std::vector<std::string>{"first:2hello"});
    EXPECT_EQ(logged, std::vector<std::string>{"2hello"});

    m_dispatcher->UnregisterMessageCallback(&a, &first);
    m_dispatcher->UnregisterMessageCallback(&a, &second);  // not registered there: ignored
    m_dispatcher->FireMessage(&a, MESSAGE_LEVEL_ERROR, "again");
    EXPECT_EQ(log.size(), 1u);
    // Still logged without any callback.
    EXPECT_EQ(logged.back(), "3again");
}

TEST_F(EventDispatcherTest, DeferredModeQueuesUntilTheEnginePassAndKeepsFireOrder)
{
    Recorder recorder(log, "r");
    m_dispatcher->RegisterMessageCallback(&a, &recorder);
    m_dispatcher->RegisterOwnerDrawnAreaChangedCallback(&a, &recorder);
    m_dispatcher->SetDeferredDelivery(true);
    m_dispatcher->FireOwnerDrawnAreaChanged(&a, 500);
    m_dispatcher->FireMessage(&a, MESSAGE_LEVEL_MESSAGE, "m");
    m_dispatcher->FireOwnerDrawnAreaChanged(&a, 100);
    EXPECT_TRUE(log.empty());

    m_dispatcher->DispatchPendingEvents(99);
    EXPECT_EQ(log, std::vector<std::string>{"r:1m"});
    m_dispatcher->DispatchPendingEvents(100);
    EXPECT_EQ(log, (std::vector<std::string>{"r:1m", "r:area"}));
    m_dispatcher->DispatchPendingEvents(499);
    EXPECT_EQ(log.size(), 2u);

    // Taken together, entries run in fire order whatever their due times.
    m_dispatcher->FireOwnerDrawnAreaChanged(&a, 50);
    m_dispatcher->FireMessage(&a, MESSAGE_LEVEL_MESSAGE, "n");
    m_dispatcher->DispatchPendingEvents(1000);
    EXPECT_EQ(log, (std::vector<std::string>{"r:1m", "r:area", "r:area", "r:area", "r:1n"}));

    m_dispatcher->DispatchPendingEvents(TIME_UNKNOWN);  // empty queue: nothing
    EXPECT_EQ(log.size(), 5u);
}

TEST_F(EventDispatcherTest, DeferredDeliveryLastsWhileAnyEngineHoldsIt)
{
    Recorder recorder(log, "r");
    m_dispatcher->RegisterMessageCallback(&a, &recorder);
    m_dispatcher->SetDeferredDelivery(true);
    m_dispatcher->SetDeferredDelivery(true);
    m_dispatcher->SetDeferredDelivery(false);
    EXPECT_TRUE(m_dispatcher->IsDeferredDelivery());
    m_dispatcher->FireMessage(&a, MESSAGE_LEVEL_MESSAGE, "queued");
    EXPECT_TRUE(log.empty());
    m_dispatcher->SetDeferredDelivery(false);
    m_dispatcher->SetDeferredDelivery(false);  // more releases than holds: stays immediate
    EXPECT_FALSE(m_dispatcher->IsDeferredDelivery());
    m_dispatcher->DispatchPendingEvents(TIME_UNKNOWN);
    m_dispatcher->FireMessage(&a, MESSAGE_LEVEL_MESSAGE, "now");
    EXPECT_EQ(log, (std::vector<std::string>{"r:1queued", "r:1now"}));
}

TEST_F(EventDispatcherTest, ParameterValueChangedSkipsTheExcludedCallback)
{
    Recorder x(log, "x");
    Recorder y(log, "y");
    m_dispatcher->RegisterParameterValueChangedCallback(&a, &x);
    m_dispatcher->RegisterParameterValueChangedCallback(&a, &y);
    m_dispatcher->FireParameterValueChanged(&a, nullptr, nullptr, &x);
    EXPECT_EQ(log, std::vector<std::string>{"y:value"});
    log.clear();
    m_dispatcher->FireParameterValueChanged(&a, nullptr, nullptr);
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(EventDispatcherTest, AThrowingCallbackCostsNoOtherEvent)
{
    Recorder bad(log, "bad");
    Recorder good(log, "good");
    bad.throwOn = "boom";
    m_dispatcher->RegisterMessageCallback(&a, &bad);
    m_dispatcher->RegisterMessageCallback(&a, &good);
    m_dispatcher->SetDeferredDelivery(true);
    m_dispatcher->FireMessage(&a, MESSAGE_LEVEL_MESSAGE, "boom");
    m_dispatcher->FireMessage(&a, MESSAGE_LEVEL_MESSAGE, "after");
    EXPECT_NO_THROW(m_dispatcher->DispatchPendingEvents(TIME_UNKNOWN));
    // Callbacks of one event run in ascending address.
    const auto* badCallback = static_cast<IKernelEventDispatcher::IMessageCallback*>(&bad);
    const auto* goodCallback = static_cast<IKernelEventDispatcher::IMessageCallback*>(&good);
    const std::vector<std::string> after = badCallback < goodCallback
                                               ? std::vector<std::string>{"bad:1after", "good:1after"}
                                               : std::vector<std::string>{"good:1after", "bad:1after"};
    EXPECT_EQ(log, (std::vector<std::string>{"good:1boom", after[0], after[1]}));
    EXPECT_NE(std::find(logged.begin(), logged.end(), "3An event callback failed: callback failure"), logged.end());
}

TEST_F(EventDispatcherTest, ACallbackThatFiresIsServedAtOnceInImmediateMode)
{
    Recorder outer(log, "outer");
    Recorder inner(log, "inner");
    outer.onMessage = [&] {
        outer.onMessage = nullptr;
        m_dispatcher->FireParameterEnabled(&b, "gain", true);
        log.push_back("outer:returned");
    };
    m_dispatcher->RegisterMessageCallback(&a, &outer);
    m_dispatcher->RegisterParameterEnabledCallback(&b, &inner);
    m_dispatcher->FireMessage(&a, MESSAGE_LEVEL_MESSAGE, "x");
    EXPECT_EQ(log, (std::vector<std::string>{"outer:1x", "inner:gain+", "outer:returned"}));
}

TEST_F(EventDispatcherTest, HoldsEventObjectsUntilDeliveredOrDiscarded)
{
    testing::LiveCount live;
    Recorder recorder(log, "r");
    m_dispatcher->RegisterBlockSignatureChangedCallback(&a, &recorder);
    m_dispatcher->SetDeferredDelivery(true);
    {
        auto* delivered = new testing::FakeBlockSignature(&live);
        m_dispatcher->FireBlockSignatureChanged(&a, delivered);
    }
    EXPECT_EQ(live.alive, 1);  // the queue holds the only reference
    m_dispatcher->DispatchPendingEvents(TIME_UNKNOWN);
    EXPECT_EQ(log, std::vector<std::string>{"r:signature"});
    EXPECT_EQ(live.alive, 0);

    m_dispatcher->FireBlockSignatureChanged(&a, new testing::FakeBlockSignature(&live));
    EXPECT_EQ(live.alive, 1);
    m_dispatcher.reset();  // discarded undelivered
    EXPECT_EQ(live.alive, 0);
    EXPECT_EQ(log.size(), 1u);
}

// Addresses are reused: an object made where a watched one went (its watcher
// not told) gets none of the watcher's callbacks; what the watched one fired
// before it went still reaches them, and the new one is watched once it is
// registered itself.
TEST_F(EventDispatcherTest, AnObjectMadeWhereAWatchedOneWentGetsNoneOfItsCallbacks)
{
    Recorder watcher(log, "w");
    m_dispatcher->RegisterMessageCallback(&a, &watcher);
    m_dispatcher->RegisterBlockSignatureChangedCallback(&a, &watcher);
    m_dispatcher->RegisterParameterEnabledCallback(&a, &watcher);
    m_dispatcher->RegisterOwnerDrawnAreaChangedCallback(&a, &watcher);
    const auto fireAll = [&] {
        m_dispatcher->FireMessage(&a, MESSAGE_LEVEL_WARNING, "m");
        m_dispatcher->FireBlockSignatureChanged(&a, new testing::FakeBlockSignature);
        m_dispatcher->FireParameterEnabled(&a, "p", true);
        m_dispatcher->FireOwnerDrawnAreaChanged(&a, TIME_UNKNOWN);
    };
    const std::vector<std::string> all{"w:2m", "w:signature", "w:p+", "w:area"};

    m_dispatcher->SetDeferredDelivery(true);
    fireAll();
    a.instanceID = 2;  // `a` went; another object is made at its address
    m_dispatcher->SetDeferredDelivery(false);
    m_dispatcher->DispatchPendingEvents(TIME_UNKNOWN);
    EXPECT_EQ(log, all) << "fired by the object the watcher watched";

    log.clear();
    fireAll();
    EXPECT_TRUE(log.empty()) << ::testing::PrintToString(log);
    EXPECT_EQ(logged.size(), 2u) << "its messages are logged all the same";

    m_dispatcher->RegisterMessageCallback(&a, &watcher);
    m_dispatcher->RegisterBlockSignatureChangedCallback(&a, &watcher);
    m_dispatcher->RegisterParameterEnabledCallback(&a, &watcher);
    m_dispatcher->RegisterOwnerDrawnAreaChangedCallback(&a, &watcher);
    fireAll();
    EXPECT_EQ(log, all);
    m_dispatcher->UnregisterMessageCallback(&a, &watcher);
    fireAll();
    EXPECT_EQ(log.size(), all.size() + 3);
}

TEST_F(EventDispatcherTest, FiresFromManyThreadsAreAllDelivered)
{
    std::atomic<int> received{0};
    struct Counter : IKernelEventDispatcher::IPatchTopologyChangedCallback {
        explicit Counter(std::atomic<int>& n) : count(n) {}
        void OnPatchTopologyChanged(const IObject*) override { ++count; }
        std::atomic<int>& count;
    } counter(received);
    m_dispatcher->RegisterPatchTopologyChangedCallback(&a, &counter);
    m_dispatcher->SetDeferredDelivery(true);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 250; ++i) {
                m_dispatcher->FirePatchTopologyChanged(&a);
                if (i % 50 == 0)
                    m_dispatcher->DispatchPendingEvents(0);
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    m_dispatcher->SetDeferredDelivery(false);
    m_dispatcher->DispatchPendingEvents(TIME_UNKNOWN);
    EXPECT_EQ(received, 1000);
}

TEST_F(EventDispatcherTest, ImmediateFiresAreDeliveredOnTheirOwnThreads)
{
    struct ThreadRecorder : IKernelEventDispatcher::IParameterEnabledCallback {
        void OnParameterEnabled(const IObject*, const char* id, bool) override
        {
            seen.emplace_back(id, std::this_thread::get_id());
        }
        std::vector<std::pair<std::string, std::thread::id>> seen;
    } recorder;
    m_dispatcher->RegisterParameterEnabledCallback(&a, &recorder);
    std::thread::id ids[2];
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t)
        threads.emplace_back([&, t] {
            ids[t] = std::this_thread::get_id();
            for (int i = 0; i < 500; ++i)
                m_dispatcher->FireParameterEnabled(&a, t == 0 ? "t0" : "t1", true);
        });
    for (std::thread& thread : threads)
        thread.join();
    ASSERT_EQ(recorder.seen.size(), 1000u);
    for (const auto& [id, thread] : recorder.seen)
        EXPECT_EQ(thread, ids[id == "t0" ? 0 : 1]);
}

// A patch's events wait only for the engine that runs that patch, which
// delivers them and the kernel's; another patch's events are delivered on the
// thread that fires them (the one that loads, edits or closes it), never by
// the running engine; an object outside every patch is its firing thread's;
// the kernel's own wait while any engine runs.
TEST_F(EventDispatcherTest, AnEngineDefersAndDeliversOnlyTheEventsOfThePatchItRuns)
{
    FakeSource kernel;
    FakeSource loose;
    int patches[2];
    const auto* running = reinterpret_cast<const IPatch*>(&patches[0]);
    const auto* loading = reinterpret_cast<const IPatch*>(&patches[1]);
    using Owner = CEventDispatcherImpl::EventOwner;
    m_dispatcher->SetOwnerResolver([&](const IObject* source) -> Owner {
        if (source == &a)
            return {Owner::Kind::kPatch, running};
        if (source == &b)
            return {Owner::Kind::kPatch, loading};
        if (source == &loose)
            return {Owner::Kind::kFirer, nullptr};
        return {};
    });
    struct ThreadRecorder : IKernelEventDispatcher::IParameterEnabledCallback {
        void OnParameterEnabled(const IObject*, const char* id, bool) override
        {
            std::lock_guard lock(mutex);
            seen.emplace_back(id, std::this_thread::get_id());
        }
        std::vector<std::pair<std::string, std::thread::id>> Seen()
        {
            std::lock_guard lock(mutex);
            return seen;
        }
        std::mutex mutex;
        std::vector<std::pair<std::string, std::thread::id>> seen;
    } recorder;
    for (const IObject* source : {static_cast<const IObject*>(&a), static_cast<const IObject*>(&b),
                                  static_cast<const IObject*>(&kernel), static_cast<const IObject*>(&loose)})
        m_dispatcher->RegisterParameterEnabledCallback(source, &recorder);

    m_dispatcher->SetDeferredDelivery(running, true);  // an engine runs `running`
    EXPECT_TRUE(m_dispatcher->IsDeferredDelivery(running));
    EXPECT_FALSE(m_dispatcher->IsDeferredDelivery(loading));
    std::thread::id firer;
    std::thread other([&] {
        firer = std::this_thread::get_id();
        m_dispatcher->FireParameterEnabled(&a, "running", true);
        m_dispatcher->FireParameterEnabled(&b, "loading", true);
        m_dispatcher->FireParameterEnabled(&kernel, "kernel", true);
        m_dispatcher->FireParameterEnabled(&loose, "loose", true);
    });
    other.join();
    // Delivered on the firing thread: the patch no engine runs, the loose object.
    using Seen = std::vector<std::pair<std::string, std::thread::id>>;
    EXPECT_EQ(recorder.Seen(), (Seen{{"loading", firer}, {"loose", firer}}));

    // The engine's pass delivers its patch's and the kernel's, in fire order.
    m_dispatcher->DispatchPendingEvents(running, TIME_UNKNOWN);
    const std::thread::id engineThread = std::this_thread::get_id();
    EXPECT_EQ(recorder.Seen(),
              (Seen{{"loading", firer}, {"loose", firer}, {"running", engineThread}, {"kernel", engineThread}}));

    // Another engine's pass delivers none of the running patch's events.
    m_dispatcher->FireParameterEnabled(&a, "later", true);
    m_dispatcher->DispatchPendingEvents(loading, TIME_UNKNOWN);
    EXPECT_EQ(recorder.Seen().size(), 4u);
    m_dispatcher->SetDeferredDelivery(running, false);
    EXPECT_FALSE(m_dispatcher->IsDeferredDelivery());
    // What the run left is delivered before the next immediate event of its patch.
    m_dispatcher->FireParameterEnabled(&a, "after", true);
    const Seen seen = recorder.Seen();
    ASSERT_EQ(seen.size(), 6u);
    EXPECT_EQ(seen[4].first, "later");
    EXPECT_EQ(seen[5].first, "after");
}

TEST_F(EventDispatcherTest, IsThePatchModelsEventsToo)
{
    IEventDispatcher* dispatcher = m_dispatcher.get();
    EXPECT_EQ(dynamic_cast<IPatchModelEvents*>(dispatcher), static_cast<IPatchModelEvents*>(m_dispatcher.get()));
}

TEST(EventDispatcherConstructionTest, RejectsABadCreationContext)
{
    EXPECT_THROW(CEventDispatcherImpl(nullptr), ILogicException);
    OBJECT_CREATIONCTX context;
    EXPECT_THROW(CEventDispatcherImpl{&context}, ILogicException);
}

}  // namespace event_dispatcher_impl_test
}  // namespace Qev
