#pragma once
// For the legacy catalog's tests: kernel services that make a clock of the
// test's own for ("kernel", "multimedia") and new instance ids, and nothing
// else; the clock's alarms fire when the test says so.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "kernel/datatypes/fake_kernel_services.h"
#include "qev/IClock.h"
#include "qev/IKernelServices.h"

namespace Qev::legacy::testing {

// A clock whose alarms the test fires; it records what it was asked.
class FiredClock final : public IClock {
public:
    explicit FiredClock(std::vector<FiredClock*>& alive) : m_alive(alive) { m_alive.push_back(this); }
    ~FiredClock() { std::erase(m_alive, this); }

    TIME now = 0;
    TIME period = 0;
    bool started = false;
    bool stopped = false;
    IClockCallback* callback = nullptr;
    std::map<std::uint32_t, TIME> alarms;

    // Fires the earliest alarm at its time; false when none is set.
    bool FireNext()
    {
        if (alarms.empty())
            return false;
        auto earliest = alarms.begin();
        for (auto i = alarms.begin(); i != alarms.end(); ++i)
            if (i->second < earliest->second)
                earliest = i;
        const auto [id, at] = *earliest;
        now = at;
        callback->OnAlarm(at, at, id, 0, 0);
        return true;
    }

    void Destroy() override {}
    std::int32_t AddRef() override { return ++m_references; }
    std::int32_t Release() override
    {
        const std::int32_t left = --m_references;
        if (left == 0)
            delete this;
        return left;
    }
    void DeleteInstance() override {}
    INST_ID GetInstanceID() const override { return 1; }
    IObjectClass* GetClass() override { return nullptr; }
    const IObjectClass* GetClass() const override { return nullptr; }
    IKernelServices* GetKernelServices() override { return nullptr; }
    const IKernelServices* GetKernelServices() const override { return nullptr; }
    void SetClockCallback(IClockCallback* c) override { callback = c; }
    IClockCallback* GetClockCallback() override { return callback; }
    const IClockCallback* GetClockCallback() const override { return callback; }
    void SetPeriod(TIME p) override { period = p; }
    TIME GetPeriod() const override { return period; }
    void SetTickOrigin(TIME) override {}
    TIME GetTickOrigin() const override { return 0; }
    std::uint32_t AddAlarm(TIME at, std::int64_t, std::int64_t) override
    {
        alarms[++m_nextAlarm] = at;
        return m_nextAlarm;
    }
    std::uint32_t AddPeriodicAlarm(TIME, TIME, std::int64_t, std::int64_t) override { return 0; }
    void RemoveAlarm(std::uint32_t id) override { alarms.erase(id); }
    void RemoveAllAlarms() override { alarms.clear(); }
    void Start() override { started = true; }
    TIME GetTime() override { return now; }
    void SetReservedTime1(TIME) override {}
    void Stop() override { stopped = true; }
    TIME GetReservedTime() override { return 0; }
    void SetReservedTime2(TIME) override {}

private:
    std::vector<FiredClock*>& m_alive;
    std::int32_t m_references = 0;
    std::uint32_t m_nextAlarm = 100;
};

class ClockServices final : public Qev::testing::NoProperties<IKernelServices> {
public:
    std::vector<FiredClock*> alive;
    std::vector<std::string> asked;
    bool refuse = false;
    TIME startAt = 0;

    FiredClock& Clock() { return *alive.back(); }

    IClock* CreateClock(const char* catalogID, const char* classID) override
    {
        asked.push_back(std::string(catalogID) + "/" + classID);
        if (refuse || asked.back() != "kernel/multimedia")
            return nullptr;
        auto* clock = new FiredClock(alive);
        clock->now = startAt;
        return clock;
    }
    void Destroy() override {}
    std::int32_t AddRef() override { return 1; }
    std::int32_t Release() override { return 1; }
    INST_ID NewInstanceID() override { return ++m_ids; }
    void DestroyObject(IObject*) override {}
    IDatatype* CreateDatatype(const char*, const char*) override { return nullptr; }
    IDatatypeInitInfo* CreateDatatypeInitInfo(const char*, const char*) override { return nullptr; }
    IDatatypeDomain* CreateDatatypeDomain(const char*, const char*) override { return nullptr; }
    IBlock* CreateBlock(const char*, const char*) override { return nullptr; }
    IBlockSignature* CreateBlockSignature(IBlock*) override { return nullptr; }
    IBlockLayout* CreateBlockLayout(IBlock*) override { return nullptr; }

private:
    INST_ID m_ids = 0;
};

}  // namespace Qev::legacy::testing
