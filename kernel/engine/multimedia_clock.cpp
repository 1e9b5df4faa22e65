// The kernel's multimedia clock over the common library's system clock.
#include "kernel/engine/multimedia_clock.h"

#include "common/threads/precise_time.h"

namespace Qev {

namespace {

using Lock = boost::unique_lock<boost::recursive_mutex>;

tqc::xtime TimePoint(TIME time) { return tqc::ticks_to_xtime(time); }

}  // namespace

CMultimediaClockImpl::CMultimediaClockImpl(const OBJECT_CREATIONCTX* context) : CClockImpl<IClock>(context) {}

CMultimediaClockImpl::~CMultimediaClockImpl()
{
    try {
        Lock lock(m_lock);
        m_clock.clear_alarms();
        m_alarms.clear();
        m_tickAlarm.reset();
    } catch (const std::exception&) {
        // The system clock's destructor still ends its thread.
    }
}

TIME CMultimediaClockImpl::GridPoint(TIME now, TIME origin, TIME period)
{
    return origin + ((now - origin) / period) * period;
}

tqc::xtime CMultimediaClockImpl::TimePointOf(TIME time) const
{
    return TimePoint(m_startTime.load(std::memory_order_relaxed) + time);
}

void CMultimediaClockImpl::Start()
{
    RethrowStdExceptions([this] {
        {
            // A running clock keeps its origin: its time and alarms go on.
            Lock lock(m_lock);
            const bool stopped = m_clock.is_paused();
            const tqc::xtime now = m_clock.start(true);
            if (stopped) {
                m_startTime.store(tqc::xtime_to_ticks(now), std::memory_order_relaxed);
                m_running.store(true, std::memory_order_release);
            }
        }
        const TIME origin = GetTickOrigin();
        ScheduleTick(origin, GetPeriod(), origin);
    });
}

// Lock-free: every pass and every alarm reads the time.
TIME CMultimediaClockImpl::GetTime()
{
    if (!m_running.load(std::memory_order_acquire))
        return 0;
    return tqc::xtime_to_ticks(tqc::precise_now()) - m_startTime.load(std::memory_order_relaxed);
}

void CMultimediaClockImpl::Stop()
{
    RethrowStdExceptions([this] {
        Lock lock(m_lock);
        m_running.store(false, std::memory_order_release);
        m_clock.pause();
        m_clock.clear_alarms();
        m_alarms.clear();
        if (m_tickAlarm)
            m_tickAlarm->cancel();
        m_tickAlarm.reset();
    });
}

void CMultimediaClockImpl::ScheduleTick(TIME time, TIME period, TIME origin)
{
    Lock lock(m_lock);
    if (m_tickAlarm)
        m_tickAlarm->cancel();
    m_tickAlarm.reset();
    if (period <= 0 || m_clock.is_paused() || m_ticksKeptByCallback.load(std::memory_order_relaxed))
        return;
    m_tickAlarm = m_clock.add_alarm(
        [this, period, origin](const alarm_ptr& fired) { Tick(fired, period, origin); }, TimePoint(time));
}

void CMultimediaClockImpl::Tick(const alarm_ptr& fired, TIME period, TIME origin)
{
    {
        // A tick whose schedule was replaced or dropped (Stop, a new Start) ends here.
        Lock lock(m_lock);
        if (m_tickAlarm != fired)
            return;
    }
    const TIME tick = GridPoint(GetTime(), origin, period);
    if (IClockCallback* callback = GetClockCallback())
        callback->OnClockTick(tick, this);
    Lock lock(m_lock);
    if (m_tickAlarm == fired)
        ScheduleTick(tick + period, period, origin);
}

std::uint32_t CMultimediaClockImpl::AddAlarm(TIME at, std::int64_t target, std::int64_t cookie)
{
    const std::uint32_t id = m_nextAlarmID.fetch_add(1) + 1;
    Lock lock(m_lock);
    m_alarms[id] = m_clock.add_alarm(
        [this, id, target, cookie](const alarm_ptr& fired) { OneShot(fired, id, target, cookie); }, TimePoint(at));
    return id;
}

void CMultimediaClockImpl::OneShot(const alarm_ptr& fired, std::uint32_t id, std::int64_t target,
                                   std::int64_t cookie)
{
    const TIME requested = tqc::xtime_to_ticks(fired->get_time());
    const TIME current = GetTime();
    if (IClockCallback* callback = GetClockCallback())
        callback->OnAlarm(requested, current, id, target, cookie);
    Lock lock(m_lock);
    const auto entry = m_alarms.find(id);
    if (entry != m_alarms.end() && entry->second == fired)
        m_alarms.erase(entry);
}

std::uint32_t CMultimediaClockImpl::AddPeriodicAlarm(TIME period, TIME start, std::int64_t target,
                                                     std::int64_t cookie)
{
    const std::uint32_t id = m_nextAlarmID.fetch_add(1) + 1;
    Lock lock(m_lock);
    m_alarms[id] = AddPeriodicTimePoint(start, id, period, start, target, cookie);
    return id;
}

CMultimediaClockImpl::alarm_ptr CMultimediaClockImpl::AddPeriodicTimePoint(TIME at, std::uint32_t id, TIME period,
                                                                            TIME start, std::int64_t target,
                                                                            std::int64_t cookie)
{
    return m_clock.add_alarm(
        [this, id, period, start, target, cookie](const alarm_ptr& fired) {
            Periodic(fired, id, period, start, target, cookie);
        },
        TimePoint(at));
}

void CMultimediaClockImpl::Periodic(const alarm_ptr& fired, std::uint32_t id, TIME period, TIME start,
                                    std::int64_t target, std::int64_t cookie)
{
    if (!IsCurrentAlarm(id, fired))
        return;
    const TIME now = GetTime();
    // A period of 0 or less would fire without end at the same time point: the
    // alarm fires once at its start, like a one-shot alarm that keeps its id.
    const TIME tick = period > 0 ? GridPoint(now, start, period) : start;
    if (IClockCallback* callback = GetClockCallback())
        callback->OnPeriodicAlarm(tick, now, period, id, target, cookie);
    if (period <= 0)
        return;
    Lock lock(m_lock);
    const auto entry = m_alarms.find(id);
    if (entry != m_alarms.end() && entry->second == fired)
        entry->second = AddPeriodicTimePoint(tick + period, id, period, start, target, cookie);
}

bool CMultimediaClockImpl::IsCurrentAlarm(std::uint32_t id, const alarm_ptr& record)
{
    Lock lock(m_lock);
    const auto entry = m_alarms.find(id);
    return entry != m_alarms.end() && entry->second == record;
}

void CMultimediaClockImpl::RemoveAlarm(std::uint32_t alarmID)
{
    RethrowStdExceptions([this, alarmID] {
        Lock lock(m_lock);
        const auto entry = m_alarms.find(alarmID);
        if (entry == m_alarms.end())
            return;
        entry->second->cancel();
        m_alarms.erase(entry);
    });
}

void CMultimediaClockImpl::RemoveAllAlarms()
{
    RethrowStdExceptions([this] {
        // The tick is an alarm of the system clock as well; it keeps running.
        Lock lock(m_lock);
        for (auto& [id, alarm] : m_alarms)
            alarm->cancel();
        m_alarms.clear();
    });
}

}  // namespace Qev
