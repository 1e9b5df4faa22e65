#include "catalogs/legacy/legacy_timer_service.h"

#include <algorithm>
#include <memory>

#include "kernel/objects/exception_impl.h"

namespace Qev::legacy {

namespace {

// Ticks of 100 ns in a millisecond.
constexpr TIME kTicksPerMillisecond = 10000;

CMMediaTimerInfo* FindTimer(const std::set<CMMediaTimerInfo*>& timers, std::uint32_t timerID)
{
    const auto found =
        std::find_if(timers.begin(), timers.end(), [timerID](const CMMediaTimerInfo* t) { return t->timerID == timerID; });
    return found == timers.end() ? nullptr : *found;
}

}  // namespace

CLegacyTimerService::CLegacyTimerService(IKernelServices* services) : m_services(services) {}

CLegacyTimerService::~CLegacyTimerService()
{
    counted_ref<IClock> clock;
    {
        const std::lock_guard<std::recursive_mutex> guard(m_timerLock);
        std::swap(clock, m_clock);
    }
    if (clock) {
        clock->RemoveAllAlarms();
        clock->Stop();
    }
    const std::lock_guard<std::recursive_mutex> guard(m_timerLock);
    for (CMMediaTimerInfo* timer : m_timers)
        delete timer;
    m_timers.clear();
}

IClock& CLegacyTimerService::Clock()
{
    if (!m_clock)
        throw CLogicExceptionImpl();
    return *m_clock.get();
}

std::uint32_t CLegacyTimerService::AddTimer(std::uint32_t interval, std::uint32_t, std::uintptr_t callback,
                                            std::uintptr_t user, std::uint32_t flags, std::uint32_t firstDelay)
{
    const std::lock_guard<std::recursive_mutex> service(m_serviceLock);
    auto timer = std::make_unique<CMMediaTimerInfo>(CMMediaTimerInfo{interval, firstDelay, 0, 0, callback, user, flags});
    if (!m_clock) {
        counted_ref<IClock> clock(m_services ? m_services->CreateClock("kernel", "multimedia") : nullptr);
        if (!clock)
            throw CLogicExceptionImpl();
        clock->SetClockCallback(this);
        clock->SetPeriod(kTimerClockPeriod);
        clock->Start();
        const std::lock_guard<std::recursive_mutex> guard(m_timerLock);
        m_clock = clock;
    }
    CMMediaTimerInfo* added = timer.get();
    {
        const std::lock_guard<std::recursive_mutex> guard(m_timerLock);
        m_timers.insert(timer.release());
        // The alarm is set under the set lock, so that it cannot fire before
        // the record knows its id.
        const TIME at = Clock().GetTime() + static_cast<TIME>(firstDelay);
        added->alarmID = Clock().AddAlarm(at, 0, 0);
        added->timerID = added->alarmID;
    }
    return added->timerID;
}

void CLegacyTimerService::ChangeTimer(std::uint32_t timerID, std::uint32_t, std::uint32_t alarmTime)
{
    const std::lock_guard<std::recursive_mutex> service(m_serviceLock);
    const std::lock_guard<std::recursive_mutex> guard(m_timerLock);
    CMMediaTimerInfo* timer = FindTimer(m_timers, timerID);
    if (!timer)
        return;
    Clock().RemoveAlarm(timer->alarmID);
    timer->alarmID = Clock().AddAlarm(static_cast<TIME>(alarmTime), 0, 0);
}

void CLegacyTimerService::RemoveTimer(std::uint32_t timerID)
{
    const std::lock_guard<std::recursive_mutex> service(m_serviceLock);
    counted_ref<IClock> dropped;
    {
        const std::lock_guard<std::recursive_mutex> guard(m_timerLock);
        CMMediaTimerInfo* timer = FindTimer(m_timers, timerID);
        if (!timer)
            return;
        Clock().RemoveAlarm(timer->alarmID);
        m_timers.erase(timer);
        delete timer;
        if (m_timers.empty())
            std::swap(dropped, m_clock);
    }
    // Stopped without the set lock: the clock's thread may be waiting for it.
    if (dropped)
        dropped->Stop();
}

bool CLegacyTimerService::HasClock()
{
    const std::lock_guard<std::recursive_mutex> service(m_serviceLock);
    return static_cast<bool>(m_clock);
}

IClock* CLegacyTimerService::GetClock()
{
    const std::lock_guard<std::recursive_mutex> service(m_serviceLock);
    return m_clock.get();
}

std::size_t CLegacyTimerService::TimerCount()
{
    const std::lock_guard<std::recursive_mutex> guard(m_timerLock);
    return m_timers.size();
}

void CLegacyTimerService::OnAlarm(TIME requested, TIME, std::uint32_t alarmID, std::int64_t, std::int64_t)
{
    CMMediaTimerInfo fired{};
    IClock* clock = nullptr;
    {
        const std::lock_guard<std::recursive_mutex> guard(m_timerLock);
        const auto found = std::find_if(m_timers.begin(), m_timers.end(),
                                        [alarmID](const CMMediaTimerInfo* t) { return t->alarmID == alarmID; });
        if (found == m_timers.end())
            return;
        clock = m_clock.get();
        if (clock)
            clock->RemoveAlarm(alarmID);
        fired = **found;
    }
    // Notified from the copy, without a lock: the callback may remove the timer.
    if (fired.flags & kTimerSetEvent)
        reinterpret_cast<com::LegacyEvent*>(fired.callback)->Set();
    else if (fired.flags & kTimerPulseEvent)
        reinterpret_cast<com::LegacyEvent*>(fired.callback)->Pulse();
    else if (fired.callback)
        reinterpret_cast<LegacyTimerProc>(fired.callback)(fired.timerID, 0, fired.user, 0, 0);

    if ((fired.flags & kTimerPeriodic) == 0)
        return;
    const std::lock_guard<std::recursive_mutex> guard(m_timerLock);
    // Re-armed only while it is still the timer that fired and still waits for
    // this alarm (neither removed nor moved by the callback).
    CMMediaTimerInfo* timer = FindTimer(m_timers, fired.timerID);
    if (!timer || timer->alarmID != alarmID || m_clock.get() != clock || !clock)
        return;
    timer->alarmID = clock->AddAlarm(requested + static_cast<TIME>(fired.interval) * kTicksPerMillisecond, 0, 0);
}

}  // namespace Qev::legacy
