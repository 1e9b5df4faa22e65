#include "catalogs/rgbd_openni2/thread_checks.h"

#include <dlfcn.h>
#include <pthread.h>
#include <signal.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string_view>

#include "common/system/library_import.h"

namespace Qev::openni2 {

namespace {

constexpr const char* kGuardedSymbol = "pthread_kill";

int AnswerWithoutReading(pthread_t thread, int signal)
{
    if (signal == 0)
        return 0;
    return ::pthread_kill(thread, signal);
}

// The drivers OpenNI 2 loads from its folder.
bool IsDriverObject(std::string_view name) { return name.find("/OpenNI2/Drivers/") != std::string_view::npos; }

// The OpenNI 2 library and its drivers.
bool IsOpenNIObject(std::string_view name)
{
    const std::size_t slash = name.rfind('/');
    const std::string_view file = slash == std::string_view::npos ? name : name.substr(slash + 1);
    return file.starts_with("libOpenNI2.so") || IsDriverObject(name);
}

bool NamedAs(std::string_view name, std::string_view wanted)
{
    return name == wanted || (name.size() > wanted.size() && name.ends_with(wanted) &&
                              name[name.size() - wanted.size() - 1] == '/');
}

struct Pass {
    int bound = 0;  // slots written, or slots found bound to the guard
    int other = 0;  // slots of the symbol bound elsewhere
};

Pass Visit(const std::function<bool(std::string_view)>& which, bool bind)
{
    Pass pass;
    void* const guard = reinterpret_cast<void*>(&AnswerWithoutReading);
    for (const LibraryImport& import : LibraryImport::FindAll(which, kGuardedSymbol)) {
        if (import.Get() == guard || (bind && import.Set(guard)))
            ++pass.bound;
        else
            ++pass.other;
    }
    return pass;
}

}  // namespace

struct DriverThread {
    mutable std::mutex lock;
    std::condition_variable changed;
    bool ended = false;  // under lock
};

namespace {

constexpr const char* kCreateSymbol = "pthread_create";

// The threads the drivers start on this thread while a call is noted.
thread_local DriverThreads* t_noted = nullptr;

struct DriverStart {
    void* (*routine)(void*);
    void* argument;
    std::shared_ptr<DriverThread> thread;
};

// Marks the thread ended as its routine returns, or as the thread exits or
// is cancelled inside it (the unwinding runs this).
struct EndMark {
    std::shared_ptr<DriverThread> thread;
    ~EndMark()
    {
        {
            const std::lock_guard guard(thread->lock);
            thread->ended = true;
        }
        thread->changed.notify_all();
    }
};

void* RunDriverThread(void* data)
{
    std::unique_ptr<DriverStart> start(static_cast<DriverStart*>(data));
    const EndMark mark{start->thread};
    void* (*routine)(void*) = start->routine;
    void* argument = start->argument;
    start.reset();
    return routine(argument);
}

int CreateDriverThread(pthread_t* thread, const pthread_attr_t* attributes, void* (*routine)(void*), void* argument)
{
    auto start = std::make_unique<DriverStart>(DriverStart{routine, argument, std::make_shared<DriverThread>()});
    std::shared_ptr<DriverThread> noted = start->thread;
    const int created = ::pthread_create(thread, attributes, &RunDriverThread, start.get());
    if (created != 0)
        return created;
    start.release();
    if (t_noted)
        t_noted->push_back(std::move(noted));
    return 0;
}

// Whether the import still reaches the C library's function, directly or
// through the object's own lazy binding (not another copy of this code).
bool ReachesTheCLibrary(const LibraryImport& import, void* own)
{
    void* const now = import.Get();
    if (now == own)
        return true;
    if (now == reinterpret_cast<void*>(&::pthread_create))
        return true;
    Dl_info where{}, library{};
    if (!::dladdr(now, &where) || !::dladdr(reinterpret_cast<void*>(&::pthread_create), &library))
        return false;
    // An unresolved slot points back into the importing object itself.
    return where.dli_fbase == library.dli_fbase || IsDriverObject(where.dli_fname ? where.dli_fname : "");
}

}  // namespace

int GuardDriverThreads()
{
    int bound = 0;
    void* const own = reinterpret_cast<void*>(&CreateDriverThread);
    for (const LibraryImport& import : LibraryImport::FindAll(&IsDriverObject, kCreateSymbol))
        if (ReachesTheCLibrary(import, own) && (import.Get() == own || import.Set(own)))
            ++bound;
    return bound;
}

DriverThreads DriverThreadsStartedBy(const std::function<void()>& call)
{
    DriverThreads started;
    DriverThreads* const outer = t_noted;
    t_noted = &started;
    try {
        call();
    } catch (...) {
        t_noted = outer;
        throw;
    }
    t_noted = outer;
    if (outer)
        outer->insert(outer->end(), started.begin(), started.end());
    return started;
}

bool AwaitDriverThreadsEnd(const DriverThreads& threads, std::chrono::milliseconds most)
{
    const auto limit = std::chrono::steady_clock::now() + most;
    bool all = true;
    for (const std::shared_ptr<DriverThread>& thread : threads) {
        std::unique_lock guard(thread->lock);
        all = thread->changed.wait_until(guard, limit, [&] { return thread->ended; }) && all;
    }
    return all;
}

bool DriverThreadEnded(const DriverThread& thread)
{
    const std::lock_guard guard(thread.lock);
    return thread.ended;
}

int GuardThreadChecks() { return Visit(&IsOpenNIObject, true).bound; }

bool ThreadChecksGuarded(const char* objectName)
{
    const std::string_view wanted = objectName ? objectName : "";
    const Pass pass = Visit([wanted](std::string_view name) { return NamedAs(name, wanted); }, false);
    return pass.bound > 0 && pass.other == 0;
}

}  // namespace Qev::openni2
