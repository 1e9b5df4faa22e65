#pragma once
// A clock whose time a test sets, and engine services on it: blocks driven
// through their life hooks without an engine read their times from these.
#include <functional>

#include "qev/IClock.h"
#include "qev/IEngineReports.h"
#include "qev/IEngineServices.h"

namespace Qev::testing {

// A clock whose time the test sets.
class ManualClock final : public IClock {
public:
    TIME now = 0;

    void Destroy() override {}
    std::int32_t AddRef() override { return 1; }
    std::int32_t Release() override { return 1; }
    void DeleteInstance() override {}
    INST_ID GetInstanceID() const override { return 1; }
    IObjectClass* GetClass() override { return nullptr; }
    const IObjectClass* GetClass() const override { return nullptr; }
    IKernelServices* GetKernelServices() override { return nullptr; }
    const IKernelServices* GetKernelServices() const override { return nullptr; }
    void SetClockCallback(IClockCallback*) override {}
    IClockCallback* GetClockCallback() override { return nullptr; }
    const IClockCallback* GetClockCallback() const override { return nullptr; }
    void SetPeriod(TIME) override {}
    TIME GetPeriod() const override { return 0; }
    void SetTickOrigin(TIME) override {}
    TIME GetTickOrigin() const override { return 0; }
    std::uint32_t AddAlarm(TIME, std::int64_t, std::int64_t) override { return 0; }
    std::uint32_t AddPeriodicAlarm(TIME, TIME, std::int64_t, std::int64_t) override { return 0; }
    void RemoveAlarm(std::uint32_t) override {}
    void RemoveAllAlarms() override {}
    void Start() override {}
    TIME GetTime() override { return now; }
    void SetReservedTime1(TIME) override {}
    void Stop() override {}
    TIME GetReservedTime() override { return 0; }
    void SetReservedTime2(TIME) override {}
};

// Engine services whose step time is the manual clock's time; a block's
// signal that its output has a new value mid-Execute goes to `afterPin`, and
// what it reports as lost for the run (IEngineRunReport) to `runFailure`.
class ManualEngineServices final : public IEngineServices, public IEngineRunReport {
public:
    explicit ManualEngineServices(ManualClock& clock) : m_clock(clock) {}
    void Destroy() override {}
    IClock* GetClock() override { return &m_clock; }
    std::uint32_t AddAlarm(TIME, IAlarmTarget*, std::int64_t) override { return 0; }
    std::uint32_t AddPeriodicAlarm(TIME, TIME, IAlarmTarget*, std::int64_t) override { return 0; }
    void RemoveAlarm(std::uint32_t) override {}
    TIME GetCurrentTime() override { return m_clock.now; }
    TIME GetOutputTime(IPinSignature*) override { return m_clock.now; }
    TIME GetCurrentTime(const void*) override { return m_clock.now; }
    TIME GetBlockTimeOffset(const void*) override { return 0; }
    // The blocks after the pin would run now: the test's function hears of it.
    bool ExecuteAfterPin(IBlockPin* pin) override
    {
        if (afterPin)
            afterPin(pin);
        return true;
    }

    void ReportRunFailure(const IBlock* block, const char* text) override
    {
        if (runFailure)
            runFailure(block, text ? text : "");
    }

    std::function<void(IBlockPin*)> afterPin;
    std::function<void(const IBlock*, const char*)> runFailure;

private:
    ManualClock& m_clock;
};

}  // namespace Qev::testing
