#pragma once
// The part of the engine that runs a compiled patch: the phases and the
// execution passes on the engine's worker thread, the pending flags that make
// ticks, alarms and requests coalesce, pause and step, the clock's callbacks,
// the deferred calls and the event monitor.
//
// Threads: every phase and every pass runs on the worker thread
// "CEngineImpl::m_worker_thread", one at a time in posting order; the clock's
// thread, the event monitor's thread and any other thread only post to it. A
// caller that waits for a phase keeps dispatching what is posted to its own
// thread, so a block whose Init needs that thread does not deadlock it.
//
// With the engine's own kernel clock, the worker keeps the engine's timeline
// itself: the clock ticks and the engine's alarms (activation and request
// alarms) are times the worker sleeps until, running the pass when it wakes.
// A tick costs one wake-up of one thread, not one of the clock's thread that
// then wakes the worker (two scheduling delays on a loaded machine). The
// alarms of blocks (with a target) and any clock given by the host keep going
// through the clock and its thread.
//
// A nested runner (the inner patch of a subpatch block) has no worker thread:
// its phases and passes run on the caller's thread, its passes take the
// parent's current time, and it shares the parent's clock without starting or
// stopping it.
//
// At most one pass per kind (clock tick, alarm, request) is queued at a time.
// A tick, alarm or request that arrives while the patch is not started or is
// paused is owed: it is posted when the patch resumes or starts, so that no
// kind of pass stalls.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "common/threads/worker_thread.h"
#include "kernel/engine/event_monitor.h"
#include "kernel/engine/executable_object.h"
#include "kernel/patch/pass_kinds.h"
#include "qev/IClock.h"
#include "qev/IEngineServices.h"
#include "qev/IProfiler.h"

namespace Qev {

class CHugePageCollapse;
class CMultimediaClockImpl;

class CEngineRunner final : public IClockCallback {
public:
    // The cookies of the engine's own alarms.
    static constexpr std::int64_t kRequestCookie = 2;
    static constexpr std::int64_t kActivationCookie = 5;

    using ExecutableList = std::vector<std::shared_ptr<CExecutableObject>>;

    // Starts the event monitor; the worker thread starts with the first phase
    // of a runner that is not nested.
    CEngineRunner(CEventMonitor::RequestFunction request, CEventMonitor::ReportFunction report);
    // Abandons what is queued, ends the worker thread, then the monitor.
    ~CEngineRunner();
    CEngineRunner(const CEngineRunner&) = delete;
    CEngineRunner& operator=(const CEngineRunner&) = delete;

    // The phases; each runs on the worker thread while the caller waits. An
    // exception inside a phase reaches the caller as a std::exception with the
    // same text. The runner holds a reference to the clock from Initialize to
    // Deinitialize; with takeClock it becomes the clock's callback and sets its
    // period.
    bool Initialize(ExecutableList order, IClock* clock, bool takeClock, TIME period, std::int32_t runLevel,
                    std::int32_t clockMode);
    bool Check();
    bool Start();
    // Marks the stop as requested before it waits for the pass in progress.
    void Stop();
    // From a stop's request to the next Initialize or Start, from any thread:
    // a pass ends after the block it is executing, no pass executes a block,
    // the Init and Check phases end before the next block's, and blocks that
    // run long end early. A nested runner also follows its outer runner's
    // request.
    void MarkStopRequested();
    // A block's patch has come to its end (IBlockSchedulingInfo::RequestPatchEnd);
    // from any thread, cleared with the stop request.
    void MarkPatchEnded() { m_patchEnded.store(true, std::memory_order_release); }
    bool HasPatchEnded() const { return m_patchEnded.load(std::memory_order_acquire); }
    bool IsStopRequested() const
    {
        return m_stopRequested.load(std::memory_order_acquire) ||
               (m_outerStop && m_outerStop->load(std::memory_order_acquire));
    }
    // The request of the runner that runs this nested one's outer patch (null:
    // none); only between Deinitialize and Initialize.
    void SetOuterStopRequest(const std::atomic<bool>* outer, const std::atomic<std::int64_t>* outerAt)
    {
        m_outerStop = outer;
        m_outerStopAt = outerAt;
    }
    // The request that the runners nested under this one follow: the
    // top-level runner's (the one that a host stops from another thread).
    const std::atomic<bool>* StopRequestFlag() const { return m_outerStop ? m_outerStop : &m_stopRequested; }
    // When that request was made (steady clock, nanoseconds; 0: not made).
    const std::atomic<std::int64_t>* StopRequestTime() const
    {
        return m_outerStopAt ? m_outerStopAt : &m_stopRequestedAt;
    }
    void Deinitialize();

    // The methods of a block that the phases and passes call.
    enum CallMethod : std::int32_t {
        kNoCall,
        kInitCall,
        kCheckCall,
        kStartCall,
        kExecuteCall,
        kSetParameterValueCall,
        kStopCall,
        kDoneCall
    };
    // The block whose call the phase or pass in progress is in (null between
    // calls) and the method; from any thread.
    IBlock* GetCallInProgress(CallMethod* method) const;
    // The block whose Init, Check or Start returned false in the phase that
    // failed last, and the method (null: none since Initialize); on the
    // thread of the phases.
    IBlock* GetFailedCall(CallMethod* method) const
    {
        if (method)
            *method = m_failedMethod;
        return m_failedBlock;
    }
    static const char* CallMethodName(CallMethod method);

    // The same phases on the caller's thread, for callers that already run on
    // the thread of the phases (see RunPhase).
    bool InitializePhase(ExecutableList order, IClock* clock, bool takeClock, TIME period, std::int32_t runLevel,
                         std::int32_t clockMode);
    bool CheckPhase();
    // The check phase in two steps, for a caller that completes the
    // executables' run state between them: the executables' checks, then the
    // regions of what the passes read, taken from that run state.
    bool CheckExecutables();
    void SetPassRegions();
    bool StartPhase();
    void StopPhase();
    void DeinitializePhase();
    // Runs the function where phases run: on the worker thread while the
    // caller waits, or at once on the caller's thread when nested. Kernel
    // exceptions cross the worker thread as standard ones with the same text.
    template <class R>
    R RunPhase(const std::function<R()>& phase);

    // From Initialize (also one that failed with an exception) to Deinitialize.
    bool IsInitialized() const { return m_initialized; }

    // Makes the runner nested under the parent's engine services (null: top
    // level again). Only between Deinitialize and Initialize.
    void SetParent(IEngineServices* parent) { m_parent = parent; }
    bool IsNested() const { return m_parent != nullptr; }

    // Each pass in which a block executed adds its duration to the info (null:
    // no profiling); after every pass the hook runs (the event dispatcher's
    // delivery of what is due), given the clock's time at the end of the pass.
    void SetPassProfiling(IProfilingInfo* info) { m_passProfiling = info; }
    void SetPassEndHook(std::function<void(TIME current)> hook) { m_passEnd = std::move(hook); }

    void SetPaused(bool paused);
    bool IsPaused() const;
    // While paused: one clock-tick pass.
    void Step();

    // A request pass as soon as possible (from any thread).
    void RequestActivation();
    // Alarms on the clock that run a request pass or an alarm pass, once.
    void AddRequestAlarm(TIME time);
    void AddActivationAlarm(TIME time);

    // The kind of the pass executing blocks on this runner, PASS_NONE between
    // passes; read by the blocks a pass executes, and by another thread that
    // waits for a pass to end (it then sees what the pass did).
    std::int32_t GetPassKind() const { return m_passKind.load(std::memory_order_acquire); }
    // The time of the pass in progress, or of the last one.
    TIME GetCurrentTime() const { return m_currentTime.load(std::memory_order_relaxed); }
    // The number of blocks that the last pass executed.
    std::size_t GetLastPassExecutedCount() const { return m_lastPassExecuted.load(std::memory_order_relaxed); }
    IClock* GetClock() const { return m_clock.load(std::memory_order_acquire); }
    CEventMonitor& GetEventMonitor() { return *m_monitor; }
    const ExecutableList& Executables() const { return m_executables; }

    // Calls queued for a block, run on the thread of the passes just before the
    // block executes and at the beginning and the end of every pass.
    void QueueDeferredCall(IBlock* block, std::function<void()> call);
    // Several calls, each for its block, queued under one hold of the lock.
    void QueueDeferredCalls(std::vector<std::pair<IBlock*, std::function<void()>>> calls);
    // The common case, nothing queued, takes no lock and no call.
    void ApplyDeferredCalls(IBlock* block)
    {
        if (m_deferredCount.load(std::memory_order_acquire) != 0)
            RunDeferredCalls(block);
    }
    void ApplyDeferredCalls();
    bool HasDeferredCalls() const { return m_deferredCount.load(std::memory_order_acquire) != 0; }
    // The number of deferred calls queued (see CExecutableBlock::Run).
    const std::atomic<std::size_t>& DeferredCount() const { return m_deferredCount; }

    // One pass on the caller's thread (nested engines, benchmarks); the result
    // is the AND of the blocks' results.
    bool RunPass(std::int32_t kind);
    // Offers a pass of the kind, at the current time, to the executables that
    // follow the block's in the order; on the caller's thread.
    bool RunPassAfter(IBlock* block, std::int32_t kind);

    // IClockCallback, on the clock's thread.
    void OnClockTick(TIME tick, IClock* clock) override;
    void OnAlarm(TIME requested, TIME current, std::uint32_t alarmID, std::int64_t target,
                 std::int64_t cookie) override;
    // Alarms with a target (an IAlarmTarget) go to the target, on this thread.
    void OnPeriodicAlarm(TIME tick, TIME current, TIME period, std::uint32_t alarmID, std::int64_t target,
                         std::int64_t cookie) override;

private:
    enum Pending { kTickPending, kAlarmPending, kRequestPending, kPendingKinds };
    struct PendingFlag {
        bool set = false;     // a pass of this kind is queued or owed
        bool queued = false;  // ... and it has been posted
    };

    // Sets the flag; true when the caller must post the pass now.
    bool TrySetPending(Pending kind);
    void PostPass(Pending kind);
    void RunPendingPass(Pending kind);
    // Posts the passes owed while the patch was paused or not started.
    void PostOwedPasses();
    // The timeline the worker keeps (see the head of this file): a time of the
    // clock at which a pass of the kind is due, and the worker's timer set to
    // the earliest time due (ticks included) while the clock runs.
    void AddTimelineAlarm(TIME time, Pending kind);
    void ArmTimeline();
    void StartTimeline();
    void ClearTimeline();
    // On the worker, when the timer's time has come: the passes due.
    void OnTimeline();
    bool Sweep(std::int32_t kind);
    void RunDeferredCalls(IBlock* block);
    bool ExecuteFrom(ExecutableList::const_iterator first, TIME now, std::int32_t kind, std::size_t* executedCount);
    // The request stops the pass before this executable: the grace is over.
    bool PassGraceOver() const;
    void ReportCut(CExecutableObject* outlasting, CExecutableObject* cut);
    void ClearStopRequest();

    tqc::worker_thread& Worker();
    // Runs the hook of every executable in order; the first failure
    // deinitializes the engine.
    template <class Hook>
    bool InitOrDeinitialize(CallMethod method, const Hook& hook);
    // Raises "Engine has not been initialized.\n" before Initialize.
    void RequireInitialized() const;

    ExecutableList m_executables;
    std::atomic<IClock*> m_clock{nullptr};  // read by the clock's callbacks
    bool m_ownsCallback = false;
    bool m_initialized = false;  // from Initialize to Deinitialize
    std::atomic<TIME> m_currentTime{0};
    std::atomic<std::size_t> m_lastPassExecuted{0};
    std::atomic<std::int32_t> m_passKind{PASS_NONE};
    std::atomic<bool> m_running{false};  // since the first successful Start

    mutable std::mutex m_flagLock;
    std::array<PendingFlag, kPendingKinds> m_pending{};
    bool m_paused = false;
    bool m_started = false;  // from a successful Start to Stop

    std::recursive_mutex m_stateLock;
    bool m_stopping = false;
    std::atomic<bool> m_stopRequested{false};
    std::atomic<bool> m_patchEnded{false};
    std::atomic<std::int64_t> m_stopRequestedAt{0};
    const std::atomic<bool>* m_outerStop = nullptr;
    const std::atomic<std::int64_t>* m_outerStopAt = nullptr;
    // How long after a stop request a pass in progress goes on (see
    // IEngineStop), set at Start; and whether this stop's cut was reported.
    std::int64_t m_passGraceNs = 0;
    std::atomic<bool> m_cutReported{false};
    // Reports a block's error or warning (the monitor's report function).
    CEventMonitor::ReportFunction m_report;

    // The call in progress (see GetCallInProgress): the executable whose
    // method runs, or the block of a deferred call.
    class CallScope;
    std::atomic<CExecutableObject*> m_callExecutable{nullptr};
    std::atomic<IBlock*> m_callBlock{nullptr};
    std::atomic<std::int32_t> m_callMethod{kNoCall};
    // The failed call (see GetFailedCall), on the thread of the phases.
    IBlock* m_failedBlock = nullptr;
    CallMethod m_failedMethod = kNoCall;

    std::mutex m_deferredLock;
    std::atomic<std::size_t> m_deferredCount{0};
    std::map<IBlock*, std::vector<std::function<void()>>> m_deferred;

    IEngineServices* m_parent = nullptr;
    IProfilingInfo* m_passProfiling = nullptr;
    std::function<void(TIME current)> m_passEnd;

    struct Due {
        TIME at;
        Pending kind;
    };
    // The engine's own kernel clock from Initialize to Deinitialize when the
    // worker keeps its timeline; null otherwise.
    std::atomic<CMultimediaClockImpl*> m_timeline{nullptr};
    std::mutex m_timelineLock;
    std::vector<Due> m_dues;  // a heap, the earliest first
    bool m_timelineRunning = false;  // from the clock's start to its stop
    TIME m_tickPeriod = 0;
    TIME m_tickOrigin = 0;
    TIME m_nextTick = 0;

    std::unique_ptr<CEventMonitor> m_monitor;
    // Makes the regions of what the passes read over into huge pages, from a
    // while after Start to Stop.
    std::unique_ptr<CHugePageCollapse> m_hugePages;
    // Last: it runs on the members above. Made by the first phase of a runner
    // that is not nested.
    std::mutex m_workerLock;
    std::unique_ptr<tqc::worker_thread> m_worker;
};

template <>
void CEngineRunner::RunPhase<void>(const std::function<void()>& phase);
extern template bool CEngineRunner::RunPhase<bool>(const std::function<bool()>&);

}  // namespace Qev
