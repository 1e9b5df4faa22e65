#pragma once
// An engine stand-in that records what scheduling infos ask of it.
#include <string>
#include <utility>
#include <vector>

#include "kernel/patch/scheduling_engine.h"

namespace Qev::testing {

class FakeEngine final : public ISchedulingEngine {
public:
    void Destroy() override {}
    std::int32_t AddRef() override { return ++references; }
    std::int32_t Release() override { return --references; }

    void NoteActivationChange(CBlockSchedulingInfoImpl*) override { ++activationChanges; }
    void MarkTimingDirty() override { ++timingDirty; }
    void AddActivationAlarm(IBlock*, TIME time) override { activationAlarms.push_back(time); }
    void AddRequestAlarm(IBlock*, TIME time) override { requestAlarms.push_back(time); }
    void RequestActivation(IBlock*) override { ++requests; }
    void AddEvent(HANDLE handle, IBlock*) override { events.push_back(handle); }
    void RemoveEvent(HANDLE handle) override { std::erase(events, handle); }
    void SetBlockParameterValue(IBlock*, IParameterPinSignature*, IDatatype*) override { ++parameterChanges; }
    std::int32_t GetPassKind() const override { return passKind; }

    std::int32_t references = 0;
    int activationChanges = 0;
    int timingDirty = 0;
    std::vector<TIME> activationAlarms;
    std::vector<TIME> requestAlarms;
    int requests = 0;
    std::vector<HANDLE> events;
    int parameterChanges = 0;
    std::int32_t passKind = PASS_NONE;
};

}  // namespace Qev::testing
