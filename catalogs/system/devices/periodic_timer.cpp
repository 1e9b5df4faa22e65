#include "catalogs/system/devices/periodic_timer.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "catalogs/system/devices/system_threads.h"

namespace Qev::system {

namespace {

constexpr MonotonicTime kNanosecondsPerMillisecond = 1000000;
constexpr MonotonicTime kNanosecondsPerSecond = 1000000000;

class MonotonicClock final : public TimerClock {
public:
    MonotonicClock(int timer, int wake) : m_timer(timer), m_wake(wake) {}
    ~MonotonicClock() override
    {
        ::close(m_timer);
        ::close(m_wake);
    }
    MonotonicClock(const MonotonicClock&) = delete;
    MonotonicClock& operator=(const MonotonicClock&) = delete;

    MonotonicTime Now() override
    {
        timespec now{};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        return static_cast<MonotonicTime>(now.tv_sec) * kNanosecondsPerSecond + now.tv_nsec;
    }

    bool WaitUntil(MonotonicTime deadline) override
    {
        itimerspec when{};
        when.it_value.tv_sec = static_cast<time_t>(deadline / kNanosecondsPerSecond);
        when.it_value.tv_nsec = static_cast<long>(deadline % kNanosecondsPerSecond);
        if (when.it_value.tv_sec == 0 && when.it_value.tv_nsec == 0)
            when.it_value.tv_nsec = 1;  // zero would disarm the timer
        if (::timerfd_settime(m_timer, TFD_TIMER_ABSTIME, &when, nullptr) != 0)
            return false;
        pollfd fds[2] = {{m_timer, POLLIN, 0}, {m_wake, POLLIN, 0}};
        for (;;) {
            const int ready = ::poll(fds, 2, -1);
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready < 0 || (fds[1].revents & POLLIN))
                return false;
            if (fds[0].revents & POLLIN) {
                std::uint64_t expirations = 0;
                if (::read(m_timer, &expirations, sizeof expirations) < 0 && errno != EAGAIN)
                    return false;
                return true;
            }
        }
    }

    void Interrupt() override
    {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(m_wake, &one, sizeof one);
    }

private:
    int m_timer;
    int m_wake;
};

}  // namespace

MonotonicTime NextDeadline(MonotonicTime start, MonotonicTime period, MonotonicTime now)
{
    if (now < start + period)
        return start + period;
    return start + ((now - start) / period + 1) * period;
}

std::unique_ptr<TimerClock> MonotonicTimerClock()
{
    const int timer = ::timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
    if (timer < 0)
        return nullptr;
    const int wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake < 0) {
        ::close(timer);
        return nullptr;
    }
    return std::make_unique<MonotonicClock>(timer, wake);
}

std::unique_ptr<PeriodicTimer> PeriodicTimer::Create(std::uint32_t delayMilliseconds, Tick tick,
                                                     std::unique_ptr<TimerClock> clock)
{
    if (delayMilliseconds == 0 || !clock || !tick)
        return nullptr;
    return std::unique_ptr<PeriodicTimer>(new PeriodicTimer(
        static_cast<MonotonicTime>(delayMilliseconds) * kNanosecondsPerMillisecond, std::move(tick), std::move(clock)));
}

PeriodicTimer::PeriodicTimer(MonotonicTime period, Tick tick, std::unique_ptr<TimerClock> clock)
    : m_period(period), m_tick(std::move(tick)), m_clock(std::move(clock))
{
    const MonotonicTime start = m_clock->Now();
    m_thread = std::thread([this, start] {
        SetThreadName("PeriodicTimer");
        Run(start);
    });
}

PeriodicTimer::~PeriodicTimer() { Stop(); }

void PeriodicTimer::Stop()
{
    m_clock->Interrupt();
    if (m_thread.joinable())
        m_thread.join();
}

void PeriodicTimer::Run(MonotonicTime start)
{
    MonotonicTime deadline = start + m_period;
    while (m_clock->WaitUntil(deadline)) {
        m_tick();
        const MonotonicTime now = m_clock->Now();
        const MonotonicTime next = NextDeadline(start, m_period, now < deadline ? deadline : now);
        // The deadlines between this one and the next have passed unticked.
        m_dropped.fetch_add(static_cast<std::uint64_t>((next - deadline) / m_period - 1), std::memory_order_relaxed);
        deadline = next;
    }
    // Stopped: the deadlines that passed while the thread waited were not
    // ticked.
    const MonotonicTime now = m_clock->Now();
    if (now >= deadline)
        m_dropped.fetch_add(static_cast<std::uint64_t>((now - deadline) / m_period + 1), std::memory_order_relaxed);
}

}  // namespace Qev::system
