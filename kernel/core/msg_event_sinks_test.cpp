#include "kernel/core/msg_event_sinks.h"

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "common/threads/platform/win32_api.h"
#include "kernel/core/event_dispatcher_impl.h"
#include "kernel/core/testing/fake_objects.h"
#include "kernel/core/window_message_names.h"
#include "kernel/objects/module.h"
#include "kernel/objects/test_fixtures/fake_kernel_services.h"

namespace Qev {
namespace msg_event_sinks_test {

using testing::FakeSource;

class ModuleMutexes : public ::testing::Environment {
public:
    void SetUp() override { CreateModuleMutexes(); }
};
const auto* const kModuleMutexes = ::testing::AddGlobalTestEnvironment(new ModuleMutexes);

// A window-side class with four sinks: every handler records its event and the
// thread it ran on.
class Window : public CMsgMessageEventSinkImpl,
               public CMsgParameterEnabledEventSinkImpl,
               public CMsgDocumentSizeChangedEventSinkImpl,
               public CMsgBlockSignatureChangedEventSinkImpl {
public:
    struct Seen {
        std::string what;
        DWORD thread;
    };

    void HandleMessage(const IObject*, IKernelEventDispatcher::EMessageLevel, const std::string& text) override
    {
        if (text == "throw")
            throw std::runtime_error("handler failure");
        Record("message " + text);
    }
    void HandleParameterEnabled(const IObject*, std::string id, bool enabled) override
    {
        Record("enabled " + id + (enabled ? "+" : "-"));
    }
    void HandleDocumentSizeChanged(const IObject*) override { Record("size"); }
    void HandleBlockSignatureChanged(const IObject*, counted_ref<const IBlockSignature> signature) override
    {
        Record(signature ? "signature" : "no signature");
    }

    std::vector<std::string> Whats() const
    {
        std::vector<std::string> whats;
        for (const Seen& s : seen)
            whats.push_back(s.what);
        return whats;
    }

    std::vector<Seen> seen;

private:
    void Record(std::string what) { seen.push_back({std::move(what), GetCurrentThreadId()}); }
};

// Dispatches the calling thread's messages until done() or a generous time-out.
template <class Done>
bool PumpUntil(Done done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessage(&msg);
    }
    return true;
}

// Dispatches what is queued now (posts from this thread are already there).
void PumpQueued()
{
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessage(&msg);
}

int CountThreadWindows()
{
    int count = 0;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND, LPARAM counter) {
            ++*reinterpret_cast<int*>(counter);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&count));
    return count;
}

class MsgEventSinksTest : public ::testing::Test {
protected:
    MsgEventSinksTest()
    {
        const OBJECT_CREATIONCTX context = testing::ContextOf(m_services);
        dispatcher.reset(new CEventDispatcherImpl(&context));
    }

    void Register(Window& window)
    {
        dispatcher->RegisterMessageCallback(&source, &window);
        dispatcher->RegisterParameterEnabledCallback(&source, &window);
        dispatcher->RegisterDocumentSizeChangedCallback(&source, &window);
        dispatcher->RegisterBlockSignatureChangedCallback(&source, &window);
    }
    void Unregister(Window& window)
    {
        dispatcher->UnregisterMessageCallback(&source, &window);
        dispatcher->UnregisterParameterEnabledCallback(&source, &window);
        dispatcher->UnregisterDocumentSizeChangedCallback(&source, &window);
        dispatcher->UnregisterBlockSignatureChangedCallback(&source, &window);
    }

    testing::FakeKernelServices m_services;
    std::unique_ptr<CEventDispatcherImpl> dispatcher;
    FakeSource source;
};

TEST(SinkWindowMessageTest, IsOneRegisteredIdPerName)
{
    const UINT id = RegisterSinkWindowMessage();
    EXPECT_EQ(id, RegisterWindowMessageName(SINK_WINDOW_MESSAGE_NAME));
    EXPECT_EQ(GetSinkWindowMessage(), id);
    EXPECT_GE(id, 0xC000u);
    EXPECT_LE(id, 0xFFFFu);
    EXPECT_NE(RegisterWindowMessageName("Qevra::OtherMessage"), id);
    EXPECT_EQ(RegisterWindowMessageName(""), 0u);
    EXPECT_EQ(RegisterWindowMessageName(nullptr), 0u);
}

TEST_F(MsgEventSinksTest, OnTheOwnerThreadTheHandlerRunsBeforeTheCallbackReturns)
{
    Window window;
    window.AttachToCurrentThread();
    Register(window);
    dispatcher->FireMessage(&source, MESSAGE_LEVEL_MESSAGE, "now");
    EXPECT_EQ(window.Whats(), std::vector<std::string>{"message now"});
    Unregister(window);
    window.DetachFromThread();
}

TEST_F(MsgEventSinksTest, EventsFiredOnAWorkerArriveOnTheOwnerThreadInOrder)
{
    Window window;
    window.AttachToCurrentThread();
    Register(window);
    constexpr int kEvents = 60;
    std::thread worker([&] {
        for (int i = 0; i < kEvents; ++i) {
            if (i % 3 == 0)
                dispatcher->FireMessage(&source, MESSAGE_LEVEL_MESSAGE, std::to_string(i).c_str());
            else if (i % 3 == 1)
                dispatcher->FireParameterEnabled(&source, std::to_string(i).c_str(), i % 2 == 0);
            else
                dispatcher->FireBlockSignatureChanged(&source, new testing::FakeBlockSignature);
        }
    });
    worker.join();
    EXPECT_TRUE(window.seen.empty()) << "nothing runs before the owner thread looks at its messages";
    ASSERT_TRUE(PumpUntil([&] { return window.seen.size() == kEvents; }));
    for (int i = 0; i < kEvents; ++i) {
        const std::string expected = i % 3 == 0   ? "message " + std::to_string(i)
                                     : i % 3 == 1 ? "enabled " + std::to_string(i) + (i % 2 == 0 ? "+" : "-")
                                                  : "signature";
        EXPECT_EQ(window.seen[i].what, expected);
        EXPECT_EQ(window.seen[i].thread, GetCurrentThreadId());
    }
    Unregister(window);
    window.DetachFromThread();
}

TEST_F(MsgEventSinksTest, SinksOfOneThreadShareOneHiddenWindow)
{
    const int before = CountThreadWindows();
    Window first;
    Window second;
    first.AttachToCurrentThread();
    second.AttachToCurrentThread();
    EXPECT_EQ(CountThreadWindows(), before + 1);
    first.DetachFromThread();
    EXPECT_EQ(CountThreadWindows(), before + 1);
    second.DetachFromThread();
    EXPECT_EQ(CountThreadWindows(), before);
}

TEST_F(MsgEventSinksTest, ADetachedSinkKeepsItsCallsUntilAttachedAndNotifiedAgain)
{
    Window window;
    Register(window);
    dispatcher->FireDocumentSizeChanged(&source);  // never attached: collects
    window.AttachToCurrentThread();
    PumpQueued();
    EXPECT_TRUE(window.seen.empty()) << "attaching alone runs nothing";

    std::thread([&] { dispatcher->FireMessage(&source, MESSAGE_LEVEL_MESSAGE, "posted"); }).join();
    window.DetachFromThread();
    PumpQueued();  // the posted message finds no live sink
    EXPECT_TRUE(window.seen.empty());

    window.AttachToCurrentThread();
    dispatcher->FireMessage(&source, MESSAGE_LEVEL_MESSAGE, "next");
    EXPECT_EQ(window.Whats(), (std::vector<std::string>{"size", "message posted", "message next"}));
    Unregister(window);
    window.DetachFromThread();
}

TEST_F(MsgEventSinksTest, AThrowingHandlerDoesNotCostTheRestOfTheBatch)
{
    Window window;
    Register(window);
    dispatcher->FireMessage(&source, MESSAGE_LEVEL_MESSAGE, "throw");
    dispatcher->FireDocumentSizeChanged(&source);
    EXPECT_THROW(window.RunPendingCalls(), std::runtime_error);
    EXPECT_EQ(window.Whats(), std::vector<std::string>{"size"});
    Unregister(window);
}

TEST_F(MsgEventSinksTest, DetachOnAnotherThreadLeavesThatThreadsWindowAlone)
{
    const int before = CountThreadWindows();
    Window window;
    window.AttachToCurrentThread();
    std::thread([&] { RemoveThreadHook(&window); }).join();
    EXPECT_EQ(CountThreadWindows(), before + 1);
    window.DetachFromThread();
    EXPECT_EQ(CountThreadWindows(), before);
}

}  // namespace msg_event_sinks_test
}  // namespace Qev
