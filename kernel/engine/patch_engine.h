#pragma once
// An engine for one patch object: compiles it, wraps each included block in an
// executable block and runs it through the engine runner. It is the scheduling
// engine that the blocks' scheduling infos call and the engine services that
// the blocks receive at Init.
#include <atomic>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "kernel/engine/block_run_state.h"
#include "kernel/engine/engine_reports.h"
#include "kernel/engine/engine_runner.h"
#include "kernel/engine/executable_block.h"
#include "kernel/engine/patch_compilation.h"
#include "kernel/patch/scheduling_engine.h"
#include "qev/IEngineReports.h"
#include "qev/IEngineServices.h"

namespace Qev {

class CPatchCompilationGraph;
class CPatchImpl;

class CPatchEngine final : public ISchedulingEngine,
                           public IEngineServices,
                           public IEngineRunReport,
                           public IRunStateTable {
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
    bool Check();
    bool Start() { return m_runner.Start(); }
    void Stop() { m_runner.Stop(); }
    void Deinitialize();
    CEngineRunner& Runner() { return m_runner; }
    const CEngineRunner& Runner() const { return m_runner; }

    // ---- IEngineRunReport: handed to the hook (none: dropped).
    using RunFailureFunction = std::function<void(const IBlock* block, const std::string& text)>;
    void SetRunFailureReport(RunFailureFunction report) { m_runFailure = std::move(report); }
    void ReportRunFailure(const IBlock* block, const char* text) override
    {
        if (m_runFailure)
            m_runFailure(block, text ? text : "");
    }

    // Initialize in two steps, on the thread of the phases: compilation (false
    // when the patch contains loops, reported after the hook has run), then the
    // blocks' Init.
    bool Compile(CPatchImpl& patch, std::int32_t runLevel, const std::function<void()>& beforeLoopCheck = {});
    bool InitializePhase(IClock* clock, bool takeClock, TIME period, std::int32_t runLevel, std::int32_t clockMode);
    bool CheckPhase();
    void DeinitializePhase();

    // The blocks that compilation left out of the run.
    const std::vector<IBlock*>& ExcludedBlocks() const { return m_excluded; }
    // Why each was excluded, and the ids of the inputs concerned, while the
    // run's compilation lasts (empty otherwise).
    const std::vector<CPatchCompilation::Exclusion>& Exclusions() const { return m_exclusions; }
    std::string PinID(CPatchCompilation::Pin pin) const;
    // The blocks of the run, each with its run-time state.
    const std::vector<CExecutableBlock*>& ExecutableBlocks() const { return m_executableBlocks; }

    // Nested engines: the engine that runs the block holding this patch, and
    // the engine services that block received (null: the parent's own).
    // Requests and alarms of blocks that have no owning subpatch block to go to
    // are passed to the parent; passes take the parent's current time.
    void SetParent(ISchedulingEngine* parent, IEngineServices* parentServices);
    ISchedulingEngine* GetParentEngine() const { return m_parent; }
    // The record that the reports of the run go to, and the labels of the
    // subpatch blocks that hold the patch ("/" between them, empty for the
    // outermost patch): the engines of inner patches report there too.
    struct ReportsScope {
        std::shared_ptr<CEngineReports> reports;
        std::string within;
    };
    void SetReportsScope(ReportsScope scope) { m_reportsScope = std::move(scope); }
    const ReportsScope& GetReportsScope() const { return m_reportsScope; }

    // False when `to` comes before `from` in the order; otherwise whether `to`
    // can be reached from `from` without walking through a block that runs
    // before `from`.
    bool IsDownstream(IBlock* from, IBlock* to) const;
    // Whether an alarm pass of the kind at the time would activate a block.
    bool AnyExecutableActivatedBy(std::int32_t kind, TIME time) const;
    // The scheduling infos whose activation changed since Initialize.
    std::size_t GetActivationChangeCount() const;
    // Set by a successful Init and whenever a block changes a delay.
    bool IsTimingDirty() const;

    // ISchedulingEngine: the engine belongs to its owner, not to the infos.
    void Destroy() override {}
    std::int32_t AddRef() override { return 1; }
    std::int32_t Release() override { return 1; }
    void NoteActivationChange(CBlockSchedulingInfoImpl* info) override;
    void MarkTimingDirty() override;
    void AddActivationAlarm(IBlock* block, TIME time) override;
    void AddRequestAlarm(IBlock* block, TIME time) override;
    void RequestActivation(IBlock* block) override;
    void AddEvent(HANDLE handle, IBlock* block) override { m_runner.GetEventMonitor().AddEvent(handle, block); }
    void RemoveEvent(HANDLE handle) override { m_runner.GetEventMonitor().RemoveEvent(handle); }
    void SetBlockParameterValue(IBlock* block, IParameterPinSignature* parameter, IDatatype* value) override;
    std::int32_t GetPassKind() const override { return m_runner.GetPassKind(); }
    bool IsStopRequested() const override
    {
        return m_runner.IsStopRequested() || (m_parent && m_parent->IsStopRequested());
    }
    // Noted by the outermost engine: the host stops the patch it runs.
    void RequestPatchEnd() override
    {
        if (m_parent)
            m_parent->RequestPatchEnd();
        else
            m_runner.MarkPatchEnded();
    }

    // IEngineServices.
    IClock* GetClock() override { return m_runner.GetClock(); }
    std::uint32_t AddAlarm(TIME at, IAlarmTarget* target, std::int64_t cookie) override;
    std::uint32_t AddPeriodicAlarm(TIME period, TIME start, IAlarmTarget* target, std::int64_t cookie) override;
    void RemoveAlarm(std::uint32_t alarmID) override { GetClock()->RemoveAlarm(alarmID); }
    TIME GetCurrentTime() override { return m_runner.GetCurrentTime(); }
    // Block latencies are not modelled: every output is due at the pass time.
    TIME GetOutputTime(IPinSignature*) override { return m_runner.GetCurrentTime(); }
    TIME GetCurrentTime(const void*) override { return m_runner.GetCurrentTime(); }
    TIME GetBlockTimeOffset(const void*) override { return 0; }
    bool ExecuteAfterPin(IBlockPin* pin) override;

    // IRunStateTable: the buffer owner table, emptied by Initialize and
    // Deinitialize, and the run states of the blocks of the run.
    void SetBufferOwner(IObject* buffer, IObject* owner) override;
    void ReplaceBufferOwner(IObject* buffer, IObject* owner) override;
    IObject* GetBufferOwner(IObject* buffer) const override;
    CBlockRunState* RunStateOf(IBlock* block) override;

private:
    // The requests of an inner patch's blocks go to the block that holds it.
    void SetSubpatchOwner(IBlockOperations* owner);
    // Releases the owners outside the table's lock.
    void ClearBufferOwners();

    ReportFunction m_report;
    RunFailureFunction m_runFailure;
    IConverterChainFactory* m_converters;
    ISchedulingEngine* m_parent = nullptr;
    ReportsScope m_reportsScope;
    IEngineServices* m_parentServices = nullptr;
    IBlockOperations* m_subpatchOwner = nullptr;
    std::unique_ptr<CPatchCompilationGraph> m_graph;
    std::unique_ptr<CPatchCompilation> m_compilation;
    std::vector<IBlock*> m_excluded;
    std::vector<CPatchCompilation::Exclusion> m_exclusions;
    std::vector<IBlock*> m_order;
    // What the executables share (the engine's parts), before them: they
    // hold it by reference.
    CExecutableBlock::Run m_run;
    std::vector<CExecutableBlock*> m_executableBlocks;
    CEngineRunner::ExecutableList m_pendingExecutables;  // from Compile to InitializePhase

    mutable std::mutex m_activationLock;
    std::set<CBlockSchedulingInfoImpl*> m_changedActivations;
    // Raised after every change of a block's activation (see
    // CExecutableBlock::Run).
    std::atomic<std::uint64_t> m_activationGeneration{0};
    mutable std::mutex m_timingLock;
    bool m_timingDirty = false;
    mutable std::mutex m_bufferOwnerLock;
    std::map<IObject*, counted<IObject>> m_bufferOwners;

    CEngineRunner m_runner;  // last: its threads call back into the members above
};

}  // namespace Qev
