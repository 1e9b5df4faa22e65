// The legacy GUI thread and the two legacy commands: the thread's start, its
// apartment and its timeout, and what both command targets accept.
#include <pthread.h>

#include <atomic>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "catalogs/legacy/gui_thread.h"
#include "kernel/core/counted_ref.h"

namespace Qev {
namespace {

constexpr TIME kCatalogTimeout = 1200000000000;

std::atomic<std::int32_t> g_lastUser{0};
std::atomic<int> g_calls{0};
std::string g_threadName;

void RecordCall(std::int32_t user)
{
    g_lastUser = user;
    ++g_calls;
}

// A custom command of another id.
class COtherCommand final : public CCustomCommandImpl {
public:
    COtherCommand() : CCustomCommandImpl(2) {}
};

// A custom command of id 1 that is neither legacy command.
class CForeignCommand final : public CCustomCommandImpl {
public:
    CForeignCommand() : CCustomCommandImpl(kLegacyCustomCommandID) {}
};

class CNamedThread : public CLegacyGUIThread {
public:
    explicit CNamedThread(HRESULT apartment) : CLegacyGUIThread(kCatalogTimeout), m_apartment(apartment) {}
    ~CNamedThread() override
    {
        if (IsRunning())
            Stop(INFINITE);
    }
    std::string name;

protected:
    HRESULT InitializeApartment() override
    {
        char buffer[32] = {};
        pthread_getname_np(pthread_self(), buffer, sizeof buffer);
        name = buffer;
        return legacy::com::Failed(m_apartment) ? m_apartment : CLegacyGUIThread::InitializeApartment();
    }

private:
    HRESULT m_apartment;
};

TEST(LegacyGUIThread, KeepsTheTimeoutInMillisecondsAndAMultiThreadedApartment)
{
    const CLegacyGUIThread thread(kCatalogTimeout);
    EXPECT_EQ(thread.GetExitTimeout(), 120000000u);
    EXPECT_EQ(thread.GetComInitKind(), 2);
    EXPECT_EQ(thread.GetComFlags(), 0u);
}

TEST(LegacyGUIThread, StartsNamedAndStopsWhenAsked)
{
    CNamedThread thread(S_OK);
    thread.Start();
    ASSERT_TRUE(thread.JoinInit(INFINITE));
    EXPECT_FALSE(thread.InitFailed());
    EXPECT_EQ(thread.name, "LegacyGUIThread");
    EXPECT_TRUE(thread.Stop(INFINITE));
}

TEST(LegacyGUIThread, AFailingApartmentFailsTheStart)
{
    CNamedThread thread(E_FAIL);
    thread.Start();
    ASSERT_TRUE(thread.JoinInit(INFINITE));
    EXPECT_TRUE(thread.InitFailed());
}

TEST(LegacyGUIThread, RunsTheCallbackOnTheCallingThreadAndWaits)
{
    CLegacyGUIThread thread(kCatalogTimeout);
    thread.Start();
    ASSERT_TRUE(thread.JoinInit(INFINITE));
    g_calls = 0;
    EXPECT_EQ(InvokeGUICallback(thread, &RecordCall, 77), S_OK);
    EXPECT_EQ(g_calls, 1) << "the callback has run when the hand-over returns";
    EXPECT_EQ(g_lastUser, 77);
    EXPECT_TRUE(thread.Stop(INFINITE));
}

TEST(LegacyGUIThread, ANullCallbackIsRefusedWithoutACommand)
{
    // A target that counts what reaches it.
    struct Counting final : ICommandTarget {
        int commands = 0;
        bool ExecuteCommand(ICommand*) override { return ++commands, true; }
    } target;
    EXPECT_EQ(InvokeGUICallback(target, nullptr, 1), E_POINTER);
    EXPECT_EQ(target.commands, 0);
}

TEST(LegacyCommands, BothTargetsTakeOnlyTheirOwnCommand)
{
    CLegacyGUIThread thread(kCatalogTimeout);
    int initialised = 0;
    const auto block = [&initialised](ICommand* command) {
        return ExecuteLegacyBlockCommand(command, [&initialised](const CInitInstanceCommand&) { ++initialised; });
    };
    const counted_ref<COtherCommand> other(new COtherCommand());
    const counted_ref<CForeignCommand> foreign(new CForeignCommand());
    const counted_ref<CInvokeGUICallbackCommand> callback(new CInvokeGUICallbackCommand(&RecordCall, 5));
    const counted_ref<CInitInstanceCommand> init(new CInitInstanceCommand(nullptr, nullptr, nullptr));

    struct Case {
        ICommand* command;
        bool guiThread;
        std::optional<bool> block;
    };
    const Case cases[] = {
        {other.get(), false, std::nullopt},       // custom id 2: neither takes it (the block base refuses it)
        {foreign.get(), false, false},            // id 1 of another class: a cast exception, false
        {callback.get(), true, false},            // the GUI callback is the thread's only
        {init.get(), false, true},                // the initialisation the block's only
        {nullptr, false, std::nullopt},
    };
    g_calls = 0;
    for (const Case& c : cases) {
        EXPECT_EQ(thread.ExecuteCommand(c.command), c.guiThread);
        EXPECT_EQ(block(c.command), c.block);
    }
    EXPECT_EQ(g_calls, 1);
    EXPECT_EQ(initialised, 1);
}

TEST(LegacyCommands, TheInitialisationKeepsANullTextAsEmptyAndStopsOnAnException)
{
    const counted_ref<CInitInstanceCommand> init(new CInitInstanceCommand(nullptr, nullptr, nullptr));
    EXPECT_EQ(init->GetPrivateDataText(), "");
    EXPECT_EQ(init->GetCommandType(), COMMAND_CUSTOM);
    EXPECT_EQ(init->GetCustomCommandID(), 1);
    EXPECT_EQ(ExecuteLegacyBlockCommand(init.get(), [](const CInitInstanceCommand&) { throw CCastExceptionImpl(); }),
              false);
}

}  // namespace
}  // namespace Qev
