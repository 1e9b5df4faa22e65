#pragma once
// The thread that turns signalled operating-system event handles into
// activation requests of the blocks that registered them.
//
// The thread waits in one poll() on the descriptors of all registered handles,
// so there is no fixed limit to their number. The handle set changes only
// while the thread is parked: an updater wakes it through the update event,
// waits until it has acknowledged, changes the set and lets it resume, so that
// a handle is never polled after RemoveEvent has returned and its owner may
// close it at once.
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "common/base/win32.h"
#include "common/threads/threads.h"
#include "qev/IBlock.h"

namespace Qev {

class CEventMonitor {
public:
    // Issues the activation request of a block; may throw an IException,
    // which is reported and does not end the monitor.
    using RequestFunction = std::function<void(IBlock* block)>;
    // Reports a failure for a block as an error message.
    using ReportFunction = std::function<void(IBlock* block, const std::string& text)>;

    // Starts the thread "EventMonitorThread".
    CEventMonitor(RequestFunction request, ReportFunction report);
    // Tells the thread to quit and joins it.
    ~CEventMonitor();
    CEventMonitor(const CEventMonitor&) = delete;
    CEventMonitor& operator=(const CEventMonitor&) = delete;

    // Registers a handle (an object that is already registered is replaced).
    // An invalid handle raises "Invalid Handle.\n".
    void AddEvent(HANDLE handle, IBlock* block);
    // Unregisters a handle; one that is not registered raises "Invalid Handle.\n"
    // and leaves the set unchanged.
    void RemoveEvent(HANDLE handle);
    std::size_t GetEventCount() const;

private:
    struct Entry {
        HANDLE handle;
        int fd;
        IBlock* block;
    };

    void ThreadRun();
    // Parks the thread, runs the change, resumes the thread.
    void Update(const std::function<void()>& change);
    void Park(std::unique_lock<std::mutex>& lock);
    // Takes the handle's signal; false when another waiter took it first.
    static bool TakeSignal(HANDLE handle);

    RequestFunction m_request;
    ReportFunction m_report;
    HANDLE m_quit = nullptr;
    HANDLE m_updateRequest = nullptr;

    std::mutex m_updateLock;  // one updater at a time; taken before m_stateLock
    mutable std::mutex m_stateLock;
    std::condition_variable m_stateChanged;
    std::vector<Entry> m_entries;  // in registration order
    bool m_parked = false;
    bool m_resume = false;
    bool m_ended = false;

    std::unique_ptr<tqc::named_thread> m_thread;  // last: it uses everything above
};

}  // namespace Qev
