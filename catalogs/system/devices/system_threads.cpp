#include "catalogs/system/devices/system_threads.h"

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <exception>
#include <stdexcept>

namespace Qev::system {

namespace {

// Polls the descriptor for reading up to timeoutMs (-1: no limit), going on
// after interruptions with the time already waited counted.
bool PollReadable(int fd, std::int32_t timeoutMs)
{
    using clock = std::chrono::steady_clock;
    const auto deadline = clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    for (;;) {
        int wait = -1;
        if (timeoutMs >= 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now()).count();
            wait = left > 0 ? static_cast<int>(left) : 0;
        }
        pollfd item{fd, POLLIN, 0};
        const int result = ::poll(&item, 1, wait);
        if (result > 0)
            return true;
        if (result == 0)
            return false;
        if (errno != EINTR)
            throw std::exception();
    }
}

}  // namespace

CManualResetEvent::CManualResetEvent() : m_fd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
    if (m_fd < 0)
        throw std::exception();
}

CManualResetEvent::~CManualResetEvent() { ::close(m_fd); }

void CManualResetEvent::Set()
{
    // The counter stays above zero until Reset: the descriptor stays readable.
    const std::uint64_t one = 1;
    while (::write(m_fd, &one, sizeof one) < 0 && errno == EINTR) {
    }
}

void CManualResetEvent::Reset()
{
    std::uint64_t value = 0;
    while (::read(m_fd, &value, sizeof value) < 0 && errno == EINTR) {
    }
}

bool CManualResetEvent::IsSet() const { return PollReadable(m_fd, 0); }

bool CManualResetEvent::Wait(std::int32_t timeoutMs) const { return PollReadable(m_fd, timeoutMs); }

bool CAutoResetEvent::Take()
{
    std::uint64_t value = 0;
    ssize_t got;
    while ((got = ::read(m_event.FileDescriptor(), &value, sizeof value)) < 0 && errno == EINTR) {
    }
    return got == sizeof value;
}

bool CAutoResetEvent::Wait(std::int32_t timeoutMs)
{
    while (m_event.Wait(timeoutMs))
        if (Take())
            return true;
    return false;
}

int CAutoResetEvent::WaitOr(const CManualResetEvent& abort, std::int32_t timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    while (true) {
        if (abort.IsSet())
            return 0;
        pollfd fds[2] = {{abort.FileDescriptor(), POLLIN, 0}, {m_event.FileDescriptor(), POLLIN, 0}};
        int wait = -1;
        if (timeoutMs >= 0) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            wait = static_cast<int>(std::max<std::int64_t>(left.count(), 0));
        }
        const int ready = ::poll(fds, 2, wait);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return -1;
        if (fds[0].revents & POLLIN)
            return 0;
        if ((fds[1].revents & POLLIN) && Take())
            return 1;
    }
}

std::string ThreadNameFor(const std::string& name)
{
    constexpr std::size_t kLimit = 15;
    if (name.size() <= kLimit)
        return name;
    std::size_t end = kLimit;
    // Back to the first byte of the character that would be cut.
    while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80)
        --end;
    return name.substr(0, end);
}

void SetThreadName(const std::string& name) { ::pthread_setname_np(::pthread_self(), ThreadNameFor(name).c_str()); }

CWin32Thread::CWin32Thread()
{
    try {
        m_thread = std::thread([this] { Routine(); });
    } catch (const std::system_error&) {
        throw std::exception();
    }
}

CWin32Thread::~CWin32Thread()
{
    {
        std::lock_guard guard(m_lock);
        m_stopping = true;
    }
    m_changed.notify_all();
    if (IsCurrentThread())
        m_thread.detach();
    else if (m_thread.joinable())
        m_thread.join();
}

void CWin32Thread::Start()
{
    {
        std::lock_guard guard(m_lock);
        if (m_started)
            throw std::exception();
        m_started = true;
    }
    m_changed.notify_all();
}

void CWin32Thread::Routine()
{
    {
        std::unique_lock guard(m_lock);
        m_changed.wait(guard, [this] { return m_started || m_stopping; });
        if (!m_started) {
            m_ended = true;
            m_changed.notify_all();
            return;
        }
    }
    bool initialised = false;
    try {
        initialised = Init();
    } catch (...) {
        initialised = false;
    }
    {
        std::lock_guard guard(m_lock);
        m_initialised = initialised;
        m_initEnded = true;
    }
    m_changed.notify_all();
    if (initialised) {
        try {
            Run();
        } catch (...) {
        }
    }
    try {
        Exit();
    } catch (...) {
    }
    {
        std::lock_guard guard(m_lock);
        m_ended = true;
    }
    m_changed.notify_all();
}

bool CWin32Thread::JoinInit(std::int32_t timeoutMs)
{
    if (timeoutMs != 0 && IsCurrentThread())
        throw std::exception();
    std::unique_lock guard(m_lock);
    const auto initEnded = [this] { return m_initEnded; };
    if (timeoutMs < 0)
        m_changed.wait(guard, initEnded);
    else if (!m_changed.wait_for(guard, std::chrono::milliseconds(timeoutMs), initEnded))
        return false;
    if (!m_initialised)
        m_changed.wait(guard, [this] { return m_ended; });
    return true;
}

bool CWin32Thread::InitFailed() const
{
    std::lock_guard guard(m_lock);
    if (!m_initEnded)
        throw std::exception();
    return !m_initialised;
}

bool CWin32Thread::WaitForEnd(std::int32_t timeoutMs)
{
    if (timeoutMs != 0 && IsCurrentThread())
        throw std::exception();
    std::unique_lock guard(m_lock);
    // A thread never started runs nothing: there is nothing to wait for.
    const auto ended = [this] { return m_ended || !m_started; };
    if (timeoutMs < 0) {
        m_changed.wait(guard, ended);
        return true;
    }
    return m_changed.wait_for(guard, std::chrono::milliseconds(timeoutMs), ended);
}

bool CWin32AbortableThread::Abort(std::int32_t timeoutMs)
{
    if (timeoutMs != 0 && IsCurrentThread())
        throw std::exception();
    m_abort.Set();
    return WaitForEnd(timeoutMs);
}

}  // namespace Qev::system
