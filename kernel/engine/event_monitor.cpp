// The event monitor's thread and the handshake that changes its handle set.
#include "kernel/engine/event_monitor.h"

#include <poll.h>

#include <cerrno>
#include <stdexcept>

#include "common/threads/platform/win32_api.h"
#include "kernel/engine/engine_messages.h"
#include "kernel/objects/exception_impl.h"

namespace Qev {

namespace {

HANDLE NewEvent()
{
    HANDLE event = CreateEventQ(FALSE, FALSE);
    if (!event)
        throw std::runtime_error(engine_messages::kEventsNotCreated);
    return event;
}

pollfd Readable(int fd) { return pollfd{fd, POLLIN, 0}; }

}  // namespace

CEventMonitor::CEventMonitor(RequestFunction request, ReportFunction report)
    : m_request(std::move(request)), m_report(std::move(report))
{
    m_quit = NewEvent();
    try {
        m_updateRequest = NewEvent();
        m_thread = std::make_unique<tqc::named_thread>([this] { ThreadRun(); }, "EventMonitorThread");
    } catch (...) {
        if (m_updateRequest)
            CloseHandle(m_updateRequest);
        CloseHandle(m_quit);
        throw;
    }
}

CEventMonitor::~CEventMonitor()
{
    SetEvent(m_quit);
    if (m_thread && m_thread->joinable())
        m_thread->join();
    CloseHandle(m_updateRequest);
    CloseHandle(m_quit);
}

bool CEventMonitor::TakeSignal(HANDLE handle) { return WaitForSingleObject(handle, 0) == WAIT_OBJECT_0; }

void CEventMonitor::ThreadRun()
{
    std::vector<pollfd> fds;
    std::vector<Entry> polled;
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(m_stateLock);
            polled = m_entries;
        }
        fds.assign({Readable(QevGetHandleFd(m_quit)), Readable(QevGetHandleFd(m_updateRequest))});
        for (const Entry& entry : polled)
            fds.push_back(Readable(entry.fd));

        if (::poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if ((fds[0].revents & POLLIN) && TakeSignal(m_quit))
            break;
        if ((fds[1].revents & POLLIN) && TakeSignal(m_updateRequest)) {
            std::unique_lock<std::mutex> lock(m_stateLock);
            Park(lock);
            continue;
        }
        for (std::size_t i = 0; i < polled.size(); ++i) {
            const short events = fds[i + 2].revents;
            if (events == 0)
                continue;
            std::unique_lock<std::mutex> lock(m_stateLock);
            if (events & (POLLNVAL | POLLERR)) {
                // The object went away while registered: stop watching it.
                m_report(polled[i].block, engine_messages::Text(engine_messages::kInvalidHandle));
                std::erase_if(m_entries, [&](const Entry& e) { return e.handle == polled[i].handle; });
                continue;
            }
            if (!TakeSignal(polled[i].handle))
                continue;
            try {
                m_request(polled[i].block);
            } catch (const IException& e) {
                m_report(polled[i].block, e.GetDescription());
            } catch (const std::exception& e) {
                m_report(polled[i].block, e.what());
            }
        }
    }
    std::lock_guard<std::mutex> lock(m_stateLock);
    m_ended = true;
    m_stateChanged.notify_all();
}

void CEventMonitor::Park(std::unique_lock<std::mutex>& lock)
{
    m_parked = true;
    m_stateChanged.notify_all();
    m_stateChanged.wait(lock, [this] { return m_resume; });
    m_resume = false;
    m_parked = false;
}

void CEventMonitor::Update(const std::function<void()>& change)
{
    std::lock_guard<std::mutex> updater(m_updateLock);
    std::unique_lock<std::mutex> lock(m_stateLock);
    if (m_ended || !SetEvent(m_updateRequest))
        throw engine_messages::Exception(engine_messages::kSetEventFailed);
    // A thread that is parked but already released by the previous updater
    // has not seen this request yet: wait until it parks for this one.
    m_stateChanged.wait(lock, [this] { return (m_parked && !m_resume) || m_ended; });
    if (m_ended)
        throw engine_messages::Exception(engine_messages::kSetEventFailed);
    struct Resume {
        CEventMonitor& monitor;
        ~Resume()
        {
            monitor.m_resume = true;
            monitor.m_stateChanged.notify_all();
        }
    } resume{*this};
    change();
}

void CEventMonitor::AddEvent(HANDLE handle, IBlock* block)
{
    const int fd = QevGetHandleFd(handle);
    if (fd < 0)
        throw engine_messages::Exception(engine_messages::kInvalidHandle);
    Update([&] {
        for (Entry& entry : m_entries) {
            if (entry.handle == handle) {
                entry.block = block;
                return;
            }
        }
        m_entries.push_back({handle, fd, block});
    });
}

void CEventMonitor::RemoveEvent(HANDLE handle)
{
    Update([&] {
        if (std::erase_if(m_entries, [&](const Entry& e) { return e.handle == handle; }) == 0)
            throw engine_messages::Exception(engine_messages::kInvalidHandle);
    });
}

std::size_t CEventMonitor::GetEventCount() const
{
    std::lock_guard<std::mutex> lock(m_stateLock);
    return m_entries.size();
}

}  // namespace Qev
