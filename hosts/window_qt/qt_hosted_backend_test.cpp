// The backend for a host that owns the application object: the host's GUI
// thread is the backend's, calls from other threads are served by the host's
// loop, and destroying the backend leaves that loop running.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>

#include <dlfcn.h>

#include "common/windows/window_backend.h"
#include "hosts/qt_support/pooled_threads.h"

namespace {

class HostedBackend {
public:
    HostedBackend()
    {
        m_module = ::dlopen(QEV_QT_BACKEND, RTLD_NOW | RTLD_LOCAL);
        if (!m_module) return;
        create = reinterpret_cast<QevWindows_CreateHostedBackendFunction>(
            ::dlsym(m_module, "QevWindows_CreateHostedBackend"));
        destroy = reinterpret_cast<QevWindows_DestroyBackendFunction>(::dlsym(m_module, "QevWindows_DestroyBackend"));
        hold = reinterpret_cast<QevWindows_HoldThreadQueueFunction>(::dlsym(m_module, "QevWindows_HoldThreadQueue"));
    }
    QevWindows_CreateHostedBackendFunction create = nullptr;
    QevWindows_DestroyBackendFunction destroy = nullptr;
    QevWindows_HoldThreadQueueFunction hold = nullptr;

private:
    void* m_module = nullptr;  // stays loaded, as in a host
};

// Runs the host's loop until the condition holds (at most ten seconds).
template <class Condition>
bool RunLoopUntil(Condition condition)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition() && std::chrono::steady_clock::now() < end)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return condition();
}

TEST(HostedQtBackend, TheHostsThreadIsTheUserInterfaceThreadAndServesInvokeAndPost)
{
    HostedBackend module;
    ASSERT_NE(module.create, nullptr);
    ASSERT_NE(module.hold, nullptr);
    std::string error;
    tqc::windows::IWindowBackend* backend = module.create(&error);
    ASSERT_NE(backend, nullptr) << error;
    EXPECT_TRUE(backend->IsUserInterfaceThread());

    std::atomic<bool> onWorker{true};
    std::atomic<int> invoked{0};
    std::atomic<int> posted{0};
    std::atomic<bool> threw{false};
    std::atomic<bool> finished{false};
    std::thread worker([&] {
        onWorker = !backend->IsUserInterfaceThread();
        backend->Invoke([&] { invoked = backend->IsUserInterfaceThread() ? 1 : -1; });
        backend->Post([&] { ++posted; });
        try {
            backend->Invoke([] { throw std::runtime_error("failed on the GUI thread"); });
        } catch (const std::runtime_error&) {
            threw = true;
        }
        finished = true;
    });
    EXPECT_TRUE(RunLoopUntil([&] { return finished.load() && posted.load() == 1; }));
    worker.join();
    EXPECT_TRUE(onWorker);
    EXPECT_EQ(invoked, 1);
    EXPECT_TRUE(threw);

    // Gone, the backend leaves the host's loop running.
    module.destroy(backend);
    bool fired = false;
    QTimer::singleShot(20, [&] { fired = true; });
    EXPECT_TRUE(RunLoopUntil([&] { return fired; }));
    // A second backend of the same host installs nothing twice and works alike.
    backend = module.create(&error);
    ASSERT_NE(backend, nullptr) << error;
    module.hold(true);
    module.hold(false);
    module.destroy(backend);
}

TEST(HostedQtBackend, AThreadOtherThanTheApplicationsIsRefused)
{
    HostedBackend module;
    ASSERT_NE(module.create, nullptr);
    std::string error;
    tqc::windows::IWindowBackend* backend = nullptr;
    std::thread([&] { backend = module.create(&error); }).join();
    EXPECT_EQ(backend, nullptr);
    EXPECT_NE(error.find("thread"), std::string::npos) << error;
}

}  // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("DISPLAY") && !std::getenv("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    tqc::qt::EndPooledThreads();
    return result;
}
