#pragma once
// An engine for one patch object: compiles it, wraps each included block in an
// executable block and runs it through the engine runner. It is the scheduling
// engine that the blocks' scheduling infos call and the engine services that
// the blocks receive at Init.
#include <memory>
#include <string>
#include <vector>

#include "kernel/engine/block_run_state.h"
#include "kernel/engine/engine_runner.h"
#include "kernel/engine/patch_compilation.h"
#include "kernel/patch/scheduling_engine.h"
#include "qev/IEngineServices.h"

namespace Qev {

class CPatchImpl;

class CPatchEngine final : public ISchedulingEngine, public IEngineServices {
public:
    // The level is a message level: 2 warning, 3 error.
    using ReportFunction = std::function<void(IObject* source, const std::string& text, std::int32_t level)>;

    // Reports errors and warnings of blocks and of the patch (loops). Links that
    // need a conversion take their converters from the factory.
    explicit CPatchEngine(ReportFunction report, IConverterChainFactory* converters = nullptr);
    ~CPatchEngine();
    CPatchEngine(const CPatchEngine&) = delete;
    CPatchEngine& operator=(const CPatchEngine&) = delete;

    // Compiles the patch at the run level and initialises its blocks; a patch
    // that contains loops reports "Patch contains loops.\n" and gives false.
    bool Initialize(CPatchImpl& patch, IClock* clock, bool takeClock, TIME period, std::int32_t runLevel,
                    std::int32_t clockMode);
    bool Check() { return m_runner.Check(); }
    bool Start() { return m_runner.Start(); }
    void Stop() { m_runner.Stop(); }
    void Deinitialize();
    CEngineRunner& Runner() { return m_runner; }
    // The blocks that compilation left out of the run.
    const std::vector<IBlock*>& ExcludedBlocks() const { return m_excluded; }

    // ISchedulingEngine: the engine belongs to its owner, not to the infos.
    void Destroy() override {}
    std::int32_t AddRef() override { return 1; }
    std::int32_t Release() override { return 1; }
    void NoteActivationChange(CBlockSchedulingInfoImpl*) override {}
    void MarkTimingDirty() override {}
    void AddActivationAlarm(IBlock*, TIME time) override { m_runner.AddActivationAlarm(time); }
    void AddRequestAlarm(IBlock*, TIME time) override { m_runner.AddRequestAlarm(time); }
    void RequestActivation(IBlock*) override { m_runner.RequestActivation(); }
    void AddEvent(HANDLE handle, IBlock* block) override { m_runner.GetEventMonitor().AddEvent(handle, block); }
    void RemoveEvent(HANDLE handle) override { m_runner.GetEventMonitor().RemoveEvent(handle); }
    void SetBlockParameterValue(IBlock* block, IParameterPinSignature* parameter, IDatatype* value) override;

    // IEngineServices.
    IClock* GetClock() override { return m_runner.GetClock(); }
    std::uint32_t AddAlarm(TIME at, IAlarmTarget* target, std::int64_t cookie) override;
    std::uint32_t AddPeriodicAlarm(TIME period, TIME start, IAlarmTarget* target, std::int64_t cookie) override;
    void RemoveAlarm(std::uint32_t alarmID) override { GetClock()->RemoveAlarm(alarmID); }
    TIME GetCurrentTime() override { return m_runner.GetCurrentTime(); }
    TIME GetOutputTime(IPinSignature*) override { return m_runner.GetCurrentTime(); }
    TIME GetCurrentTime(const void*) override { return m_runner.GetCurrentTime(); }
    TIME GetBlockTimeOffset(const void*) override { return 0; }
    bool ExecuteAfterPin(IBlockPin* pin) override;

private:
    ReportFunction m_report;
    IConverterChainFactory* m_converters;
    std::vector<IBlock*> m_excluded;
    std::vector<IBlock*> m_order;
    CEngineRunner m_runner;
};

}  // namespace Qev
