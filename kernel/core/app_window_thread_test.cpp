#include "kernel/core/app_window_thread.h"

#include <unistd.h>

#include <atomic>

#include <gtest/gtest.h>

#include "common/threads/worker_thread.h"
#include "kernel/core/event_dispatcher_impl.h"
#include "kernel/core/msg_event_sinks.h"
#include "kernel/core/testing/fake_objects.h"
#include "kernel/objects/module.h"
#include "kernel/objects/test_fixtures/fake_kernel_services.h"

namespace Qev {
namespace app_window_thread_test {

constexpr TIME kAbortTimeout = 300000000;  // 30 s

TEST(AppWndThreadTest, MakesAHiddenWindowOwnedByItsThreadAndDestroysItOnStop)
{
    std::unique_ptr<CAppWndThread> first = StartAppWndThread(kAbortTimeout);
    std::unique_ptr<CAppWndThread> second = StartAppWndThread(kAbortTimeout);
    HWND window = first->GetWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(IsWindow(window));
    EXPECT_EQ(GetWindowThreadProcessId(window, nullptr), first->GetThreadId());
    const std::string pid = std::to_string(::getpid());
    const std::string prefix = "Norvak_" + pid + "_";
    const std::string& name = first->GetClassName();
    EXPECT_EQ(name.compare(0, prefix.size(), prefix), 0) << name;
    EXPECT_GT(name.size(), prefix.size());
    EXPECT_EQ(name.find_first_not_of("0123456789", prefix.size()), std::string::npos) << name;
    EXPECT_NE(first->GetClassName(), second->GetClassName());
    EXPECT_EQ(first->GetExitTimeout(), 30000u);

    EXPECT_TRUE(first->Stop(first->GetExitTimeout()));
    EXPECT_EQ(first->GetWindow(), nullptr);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_TRUE(first->GetClassName().empty());
    // The second one is stopped by its destructor.
}

TEST(AppWndThreadTest, ConvertsTimeOutsToMilliseconds)
{
    EXPECT_EQ(CAppWndThread::ToMilliseconds(1200000000000), 120000000u);
    EXPECT_EQ(CAppWndThread::ToMilliseconds(9999), 0u);
    EXPECT_EQ(CAppWndThread::ToMilliseconds(-1), 0u);
}

// A sink attached on a worker thread runs its handlers when that thread's own
// waiting loop dispatches the posted message.
class CountingSink : public CMsgPatchTopologyChangedEventSinkImpl {
public:
    void HandlePatchTopologyChanged(const IObject*) override
    {
        thread = GetCurrentThreadId();
        ++count;
    }
    std::atomic<int> count{0};
    std::atomic<DWORD> thread{0};
};

TEST(AppWndThreadTest, SinksOnAWorkerThreadAreDrainedByItsLoop)
{
    CreateModuleMutexes();
    testing::FakeKernelServices services;
    const OBJECT_CREATIONCTX context = testing::ContextOf(services);
    CEventDispatcherImpl dispatcher(&context);
    testing::FakeSource source;
    CountingSink sink;
    tqc::worker_thread worker("sink-owner");
    DWORD workerThread = 0;
    worker.execute([&] {
        sink.AttachToCurrentThread();
        workerThread = GetCurrentThreadId();
    });
    dispatcher.RegisterPatchTopologyChangedCallback(&source, &sink);
    dispatcher.FirePatchTopologyChanged(&source);
    // The worker dispatches messages while it waits for work; a queued call
    // behind the posted message runs after it.
    worker.execute([] {
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessage(&msg);
    });
    EXPECT_EQ(sink.count, 1);
    EXPECT_EQ(sink.thread, workerThread);
    dispatcher.UnregisterPatchTopologyChangedCallback(&source, &sink);
    worker.execute([&] { sink.DetachFromThread(); });
    worker.stop_and_wait();
}

}  // namespace app_window_thread_test
}  // namespace Qev
