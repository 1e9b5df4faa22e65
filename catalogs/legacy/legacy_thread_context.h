#pragma once
// What lives on the legacy catalog's COM thread: the thread context, which
// starts the legacy GUI thread (gui_thread.h) on its first use and stops it on its last, and
// the discovery of the registered components (legacy_discovery.cpp).
//
// Every call into the component layer of a catalog runs on its COM thread;
// RunOnComThread carries the result, or whatever the call threw, back to the
// caller, which waits.
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "catalogs/legacy/gui_thread.h"
#include "common/threads/worker_thread.h"
#include "qev/types.h"

namespace Qev {

class CLegacyCatalogImpl;

class CLegacyThreadContext {
public:
    explicit CLegacyThreadContext(CLegacyCatalogImpl* catalog) : m_catalog(catalog) {}
    CLegacyThreadContext(const CLegacyThreadContext&) = delete;
    CLegacyThreadContext& operator=(const CLegacyThreadContext&) = delete;

    // The first acquisition starts the GUI thread with the timeout (logic
    // exception 320 when it fails to start, memory exception 319 when memory
    // runs out); the last release stops it.
    void Acquire(TIME guiTimeout);
    void Release();
    CLegacyGUIThread* GetGUIThread() { return m_guiThread.get(); }
    CLegacyCatalogImpl* GetCatalog() const { return m_catalog; }
    std::int32_t GetUseCount() const { return m_useCount; }

    // Makes a class of every registered legacy block and datatype component,
    // then the fixed classes; true when it completed. Throws CTQCOMException.
    bool DiscoverComponents();

private:
    CLegacyCatalogImpl* m_catalog;
    std::recursive_mutex m_lock;
    std::unique_ptr<CLegacyGUIThread> m_guiThread;
    std::int32_t m_useCount = 0;
};

// Runs f on the thread and waits; what f throws is thrown here.
template <class R>
R RunOnComThread(tqc::worker_thread& thread, const std::function<R()>& f)
{
    std::exception_ptr error;
    R result{};
    thread.execute(boost::function<void()>([&] {
        try {
            result = f();
        } catch (...) {
            error = std::current_exception();
        }
    }));
    if (error)
        std::rethrow_exception(error);
    return result;
}

inline void RunOnComThread(tqc::worker_thread& thread, const std::function<void()>& f)
{
    RunOnComThread<bool>(thread, [&f] {
        f();
        return true;
    });
}

}  // namespace Qev
