#pragma once
// The kernel's engine object: one per patch that a host runs, and one per
// subpatch block for its inner patch. It is the IEngine of the hosts over the
// patch engine (compilation, executable blocks, passes): it logs the phases,
// makes the patch's clock, keeps the event dispatcher's running flag, reports
// the blocks left out of the run and the converters the links use, profiles
// the phases and passes, and keeps the blocks' buffer owner table. It is the
// engine services of its patch engine too, so that a host reaches the run's
// clock from the IEngine it holds (dynamic_cast to IEngineServices).
//
// The kernel makes engines with CreateEngine below, giving what the engine
// needs of it in a CEngineEnvironment.
#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "kernel/engine/block_run_state.h"
#include "kernel/engine/engine_reports.h"
#include "kernel/engine/patch_engine.h"
#include "kernel/objects/collection_impl.h"
#include "kernel/objects/object_impl.h"
#include "kernel/patch/counted.h"
#include "kernel/patch/patch_linkage.h"
#include "kernel/patch/profiling_names.h"
#include "qev/IEngine.h"
#include "qev/IEngineNesting.h"
#include "qev/IEngineReports.h"
#include "qev/IEngineStop.h"
#include "qev/IEngineServices.h"
#include "qev/IProfiler.h"

namespace Qev {

class CEngineRegistry;
class CPatchImpl;

// What the kernel hands to every engine it makes. The kernel and its services
// are required; the rest may stay empty.
struct CEngineEnvironment {
    IKernel* kernel = nullptr;
    // Kernel properties ("clock_period", "number_of_thread"), logger, event
    // dispatcher and profiler.
    IKernelServices* services = nullptr;
    // Where links find their datatype converters; without it a link that
    // needs a conversion fails the Init.
    IConverterChainFactory* converters = nullptr;
    // Makes the clock ("kernel", "multimedia") of a top-level engine that was
    // given none (a new object, reference count 0); empty: the kernel's
    // multimedia clock class is made here.
    std::function<IClock*()> createClock;
    // The event dispatcher's engine-running flag for the patch the engine
    // runs (its events wait for the engine's passes while it is set), and the
    // delivery of that patch's queued notifications due at a time
    // (TIME_UNKNOWN: all of them), on the engine's thread.
    std::function<void(const IPatch* patch, bool running)> setEngineRunning;
    std::function<void(const IPatch* patch, TIME upTo)> flushNotifications;
    // Where the engine is known while it is alive (none: nowhere).
    std::shared_ptr<CEngineRegistry> registry;
    // Has the watch see every message as it is posted, until the function it
    // returns is called (empty: the engine keeps no reports).
    using MessageWatch = std::function<void(const IObject* source, std::int32_t level, const std::string& text)>;
    std::function<std::function<void()>(MessageWatch watch)> watchMessages;
};

// A new engine with reference count 0. Without a kernel or services it throws
// the logic exception "Null pointer to kernel.\n".
IEngine* CreateEngine(const CEngineEnvironment& environment);

class CEngineImpl final : public CObjectImpl<IEngine>,
                          public ICommandTarget,
                          public IEngineServices,
                          public IEngineNesting,
                          public IEngineStop,
                          public IEngineReports,
                          public IPatchEngine {
public:
    explicit CEngineImpl(const CEngineEnvironment& environment);
    ~CEngineImpl() override;

    // The engine is the kernel's own object, made without a catalog (the
    // destroy of IEngineServices too).
    void Destroy() override { delete this; }

    // ---- IEngine ----------------------------------------------------------------
    IKernel* GetKernel() override { return m_environment.kernel; }
    const IKernel* GetKernel() const override { return m_environment.kernel; }
    IObjectCollection<IBlock>* GetBlocks() override { return m_excludedBlocks.get(); }
    void SetPaused(bool paused) override { Runner().SetPaused(paused); }
    bool IsPaused() const override;
    void Step() override { Runner().Step(); }
    void SetBlockParameterValue(IBlock* block, IParameterPinSignature* parameter, IDatatype* value,
                                IPatchModelEvents::IParameterValueChangedCallback* originator) override;
    bool Initialize(IPatch* patch, IClock* clock, ERunLevel runLevel, EClockMode clockMode) override;
    bool Check() override;
    bool Start() override;
    void Stop() override;
    void Deinitialize() override;

    // ---- IEventSource: the event dispatcher is the parent from construction on.
    void SetEventSourceParent(IEventSource* parent) override { m_eventSourceParent = parent; }
    IEventSource* GetEventSourceParent() override { return m_eventSourceParent; }
    const IEventSource* GetEventSourceParent() const override { return m_eventSourceParent; }

    // ---- ICommandTarget: a set-parameter command is accepted and has no effect
    // here (parameter changes reach the engine through SetBlockParameterValue).
    bool ExecuteCommand(ICommand* command) override;

    // ---- IEngineServices: those of the patch engine, which the blocks receive.
    IClock* GetClock() override { return m_patchEngine.GetClock(); }
    std::uint32_t AddAlarm(TIME at, IAlarmTarget* target, std::int64_t cookie) override
    {
        return m_patchEngine.AddAlarm(at, target, cookie);
    }
    std::uint32_t AddPeriodicAlarm(TIME period, TIME start, IAlarmTarget* target, std::int64_t cookie) override
    {
        return m_patchEngine.AddPeriodicAlarm(period, start, target, cookie);
    }
    void RemoveAlarm(std::uint32_t alarmID) override { m_patchEngine.RemoveAlarm(alarmID); }
    TIME GetCurrentTime() override { return m_patchEngine.GetCurrentTime(); }
    TIME GetOutputTime(IPinSignature* pin) override { return m_patchEngine.GetOutputTime(pin); }
    TIME GetCurrentTime(const void* unused) override { return m_patchEngine.GetCurrentTime(unused); }
    TIME GetBlockTimeOffset(const void* unused) override { return m_patchEngine.GetBlockTimeOffset(unused); }
    bool ExecuteAfterPin(IBlockPin* pin) override { return m_patchEngine.ExecuteAfterPin(pin); }

    // ---- IEngineNesting ---------------------------------------------------------
    void SetParentEngine(ISchedulingEngine* parent, IEngineServices* parentServices) override;
    ISchedulingEngine* GetParentEngine() const override { return m_patchEngine.GetParentEngine(); }
    bool RunPass(std::int32_t kind) override { return Runner().RunPass(kind); }
    void ApplyDeferredCalls() override { Runner().ApplyDeferredCalls(); }
    bool AnyExecutableActivatedBy(std::int32_t kind, TIME time) override;
    std::size_t GetActivationChangeCount() const override { return m_patchEngine.GetActivationChangeCount(); }
    bool HasDeferredCalls() const override { return Runner().HasDeferredCalls(); }

    // ---- IEngineStop ---------------------------------------------------------------
    void RequestStop() override { Runner().MarkStopRequested(); }
    bool IsStopRequested() const override { return Runner().IsStopRequested(); }
    bool HasPatchEnded() const override { return Runner().HasPatchEnded(); }
    bool GetCallInProgress(SEngineCallInProgress* call) const override;
    bool GetFailedCall(SEngineCallInProgress* call) const override;

    // ---- IEngineReports --------------------------------------------------------------
    std::int32_t GetFailure(char* text, std::int32_t size) const override;
    std::int32_t GetRunErrorCount() const override;
    std::int32_t GetRunError(std::int32_t index, SEngineCallInProgress* block, char* text,
                             std::int32_t size) const override;

    // ---- IPatchEngine: what the patch posts while its engine runs.
    void PostParameterChange(IBlock* block, IParameterPinSignature* parameter, IDatatype* value,
                             void* originator, const ChangeFrame& frame) override;
    void PostParameterChanges(const std::vector<ParameterChange>& changes) override;
    void PostAfterParameterChanges(IBlock* block, std::function<void()> call) override;

    // ---- Kernel side ------------------------------------------------------------
    // What the blocks' scheduling infos call and what the blocks receive at Init.
    CPatchEngine& PatchEngine() { return m_patchEngine; }
    bool IsDownstream(IBlock* from, IBlock* to) const { return m_patchEngine.IsDownstream(from, to); }
    // The buffer owner table of the blocks' run-time data flow (see
    // IRunStateTable); the owner is held, the key is not.
    void SetBufferOwner(IObject* key, IObject* value) { m_patchEngine.SetBufferOwner(key, value); }
    void ReplaceBufferOwner(IObject* key, IObject* value) { m_patchEngine.ReplaceBufferOwner(key, value); }
    IObject* GetBufferOwner(IObject* key) const { return m_patchEngine.GetBufferOwner(key); }

private:
    CEngineRunner& Runner() { return m_patchEngine.Runner(); }
    const CEngineRunner& Runner() const { return m_patchEngine.Runner(); }

    bool InitializePhase(IPatch* patch, IClock* clock, ERunLevel runLevel, EClockMode clockMode);
    bool CheckPhase();
    bool StartPhase();
    void StopPhase();
    void DeinitializePhase();

    // After a phase that failed: the block call that failed it, if any, as
    // GetFailedCall gives it, and why (GetFailure).
    void RecordFailedCall(CEngineReports::Phase phase);
    // A phase that failed without a block's call: the patch's own errors of
    // the phase, or the fallback when it reported none.
    void RecordPatchFailure(CEngineReports::Phase phase, const std::string& fallback);
    // The reports of a new run: the patch's messages and those of its blocks,
    // watched until EndReports.
    void BeginReports();
    void EndReports();
    void SetReportPhase(CEngineReports::Phase phase)
    {
        m_ownReports->SetPhase(phase);
    }

    // The patch's path name for the phase log lines, "(unknown)" without one.
    std::string PatchName() const;
    void Log(const std::string& text) const;
    void Report(IObject* source, const std::string& text, std::int32_t level) const;
    void ReportExcludedBlocks();
    void ReportConverters(bool parameters);
    counted<IClock> MakeClock();
    TIME ClockPeriod() const;
    void CreateProfilingInfos();
    void ReleaseProfilingInfos();
    IProfilingInfo* Profiling(profiling::Phase phase) const { return m_profiling[phase]; }
    void SetEngineRunning(bool running);
    void FireParameterChanged(IBlock* block, IParameterPinSignature* parameter,
                              IPatchModelEvents::IParameterValueChangedCallback* originator) const;
    std::function<void()> ParameterChangeCall(IBlock* block, IParameterPinSignature* parameter, IDatatype* value,
                                              IPatchModelEvents::IParameterValueChangedCallback* originator,
                                              ChangeFrame frame);
    // The thread on which the phase runs: the worker thread of a top-level
    // engine, the caller's of a nested one.
    template <class R>
    R RunPhase(const std::function<R()>& phase);

    CEngineEnvironment m_environment;
    IEventSource* m_eventSourceParent = nullptr;
    counted<CPatchImpl> m_patch;
    // The patch whose events this engine defers and delivers (set while the
    // flag is): kept past the patch's release, for the last delivery.
    const IPatch* m_eventOwner = nullptr;
    counted<CObjectCollectionImpl<IBlock>> m_excludedBlocks;
    std::array<IProfilingInfo*, profiling::kPhaseCount> m_profiling{};
    mutable std::mutex m_failedCallLock;  // guards the three below
    bool m_hasFailedCall = false;
    SEngineCallInProgress m_failedCall{};
    std::string m_failure;
    // The run's record: the engine's own, or, for the engine of an inner
    // patch, the one of the engine that runs the outermost patch (its phases
    // are that engine's); the labels of the subpatch blocks that hold the
    // patch.
    const std::shared_ptr<CEngineReports> m_ownReports = std::make_shared<CEngineReports>();
    std::shared_ptr<CEngineReports> m_reports = m_ownReports;
    bool m_innerReports = false;
    std::string m_within;
    std::function<void()> m_unwatch;

    // Last: its threads call back into the members above.
    CPatchEngine m_patchEngine;
};

}  // namespace Qev
