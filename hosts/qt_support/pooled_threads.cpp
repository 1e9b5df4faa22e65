#include "hosts/qt_support/pooled_threads.h"

#include <QThreadPool>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <thread>

namespace tqc::qt {

namespace {
constexpr auto kMostWait = std::chrono::seconds(2);
constexpr const char* kPooledThreadName = "Thread (pooled)";
}  // namespace

bool PooledThreadsRemain()
{
    namespace fs = std::filesystem;
    std::error_code error;
    for (const fs::directory_entry& task : fs::directory_iterator("/proc/self/task", error)) {
        std::string name;
        std::getline(std::ifstream(task.path() / "comm"), name);
        if (name == kPooledThreadName)
            return true;
    }
    return false;
}

bool EndPooledThreads()
{
    // Its waitForDone() ends the pool's idle threads too (each is woken,
    // waited for and deleted), where a plain wait would leave them to expire.
    if (QThreadPool* pool = QThreadPool::globalInstance())
        pool->waitForDone();
    const auto deadline = std::chrono::steady_clock::now() + kMostWait;
    while (PooledThreadsRemain()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace tqc::qt
