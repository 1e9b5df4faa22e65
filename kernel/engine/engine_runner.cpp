// Phases, passes and pending flags of the engine.
#include "kernel/engine/engine_runner.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "kernel/engine/engine_messages.h"
#include "kernel/engine/huge_pages.h"
#include "kernel/engine/multimedia_clock.h"
#include "kernel/objects/exception_impl.h"
#include "kernel/objects/profiling.h"
#include "kernel/patch/patch_model_support.h"
#include "qev/IEngineStop.h"
#include "qev/IObjectClass.h"
#include "qev/IBlockOperations.h"

namespace Qev {

namespace {

using FlagLock = std::lock_guard<std::mutex>;
using StateLock = std::lock_guard<std::recursive_mutex>;

constexpr std::int32_t kPassOf[] = {PASS_CLOCK_TICK, PASS_ALARM, PASS_REQUEST};

using TimelineLock = std::lock_guard<std::mutex>;

std::int64_t SteadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// "label" (catalog, class) of a block, as the logs name blocks.
std::string NamedBlock(IBlock* block)
{
    if (!block)
        return "(none)";
    try {
        IKernelServices* services = block->GetKernelServices();
        const IObjectClass* blockClass = block->GetClass();
        return "\"" + std::string(TextOrEmpty(PatchModelServices(services).GetBlockLabel(block))) + "\" (" +
               CatalogIDOf(services, blockClass) + ", " + (blockClass ? TextOrEmpty(blockClass->GetID()) : "") + ")";
    } catch (const std::exception&) {
        return "(unnamed)";
    }
}

}  // namespace

// Records the call of one block's method for GetCallInProgress, and gives
// back what was recorded before when it ends (a pass run from inside a
// block's Execute).
// The call is this thread's block in hand too, which a fatal signal's report
// names (a pass's scope has no block: the pass sets each as it calls it).
class CEngineRunner::CallScope {
public:
    CallScope(CEngineRunner& runner, CallMethod method, CExecutableObject* executable, IBlock* block = nullptr)
        : m_runner(runner),
          m_executable(runner.m_callExecutable.exchange(executable, std::memory_order_relaxed)),
          m_block(runner.m_callBlock.exchange(block, std::memory_order_relaxed)),
          m_method(runner.m_callMethod.exchange(method, std::memory_order_release)),
          m_ownHand(block && !executable ? DescribeBlockHand(nullptr, block, nullptr) : BlockHand()),
          m_inHand(CallMethodName(method),
                   executable ? &executable->Hand() : block ? &m_ownHand : nullptr)
    {
    }
    ~CallScope()
    {
        m_runner.m_callMethod.store(m_method, std::memory_order_release);
        m_runner.m_callBlock.store(m_block, std::memory_order_relaxed);
        m_runner.m_callExecutable.store(m_executable, std::memory_order_relaxed);
    }
    CallScope(const CallScope&) = delete;
    CallScope& operator=(const CallScope&) = delete;

private:
    CEngineRunner& m_runner;
    CExecutableObject* const m_executable;
    IBlock* const m_block;
    const std::int32_t m_method;
    const BlockHand m_ownHand;
    const BlockInHandScope m_inHand;
};

IBlock* CEngineRunner::GetCallInProgress(CallMethod* method) const
{
    const auto call = static_cast<CallMethod>(m_callMethod.load(std::memory_order_acquire));
    CExecutableObject* executable = m_callExecutable.load(std::memory_order_relaxed);
    IBlock* block = executable ? executable->GetBlock() : m_callBlock.load(std::memory_order_relaxed);
    if (call == kNoCall || !block)
        return nullptr;
    if (method)
        *method = call;
    return block;
}

const char* CEngineRunner::CallMethodName(CallMethod method)
{
    switch (method) {
    case kInitCall:
        return "Init";
    case kCheckCall:
        return "Check";
    case kStartCall:
        return "Start";
    case kExecuteCall:
        return "Execute";
    case kSetParameterValueCall:
        return "SetParameterValue";
    case kStopCall:
        return "Stop";
    case kDoneCall:
        return "Done";
    default:
        return "";
    }
}

CEngineRunner::CEngineRunner(CEventMonitor::RequestFunction request, CEventMonitor::ReportFunction report)
    : m_report(report),
      m_monitor(std::make_unique<CEventMonitor>(std::move(request), std::move(report))),
      m_hugePages(std::make_unique<CHugePageCollapse>())
{
}

CEngineRunner::~CEngineRunner()
{
    // A runner destroyed while it still holds its clock: the clock's callbacks
    // return at once from now on, and the clock no longer calls this runner.
    {
        StateLock lock(m_stateLock);
        m_stopping = true;
    }
    m_timeline.store(nullptr, std::memory_order_release);
    if (IClock* clock = m_clock.exchange(nullptr, std::memory_order_acq_rel)) {
        if (m_ownsCallback) {
            clock->Stop();
            clock->SetClockCallback(nullptr);
        }
        clock->Release();
    }
    try {
        if (m_worker)
            m_worker->abort_and_wait();
    } catch (const std::exception&) {
        // The thread has ended whatever the abandoned calls say.
    }
    m_worker.reset();
    m_monitor.reset();
    m_hugePages->Stop();
}

// ---- The stop request ----------------------------------------------------------

void CEngineRunner::MarkStopRequested()
{
    std::int64_t unset = 0;
    m_stopRequestedAt.compare_exchange_strong(unset, SteadyNs(), std::memory_order_acq_rel);
    m_stopRequested.store(true, std::memory_order_release);
}

void CEngineRunner::ClearStopRequest()
{
    m_stopRequested.store(false, std::memory_order_release);
    m_stopRequestedAt.store(0, std::memory_order_release);
    m_patchEnded.store(false, std::memory_order_release);
    m_cutReported.store(false, std::memory_order_relaxed);
}

bool CEngineRunner::PassGraceOver() const
{
    const std::int64_t at = StopRequestTime()->load(std::memory_order_acquire);
    return at == 0 || SteadyNs() - at >= m_passGraceNs;
}

void CEngineRunner::ReportCut(CExecutableObject* outlasting, CExecutableObject* cut)
{
    if (m_cutReported.exchange(true, std::memory_order_relaxed) || !m_report)
        return;
    const std::int64_t at = StopRequestTime()->load(std::memory_order_acquire);
    const double since = at == 0 ? 0.0 : static_cast<double>(SteadyNs() - at) / 1e9;
    char when[160];
    std::snprintf(when, sizeof when, "%.2f s after the stop, past the pass's grace of %.2f s.\n", since,
                  static_cast<double>(m_passGraceNs) / 1e9);
    IBlock* cutBlock = cut ? cut->GetBlock() : nullptr;
    std::string text = "The stop cut the pass in progress before the block " + NamedBlock(cutBlock) + ": ";
    text += outlasting ? "the block " + NamedBlock(outlasting->GetBlock()) + " returned " + when
                       : std::string("the pass began ") + when;
    m_report(cutBlock, text);
}

// ---- Phases ------------------------------------------------------------------

tqc::worker_thread& CEngineRunner::Worker()
{
    std::lock_guard<std::mutex> lock(m_workerLock);
    if (!m_worker)
        m_worker = std::make_unique<tqc::worker_thread>("CEngineImpl::m_worker_thread");
    return *m_worker;
}

// A top-level runner waits for the phase on its worker thread, dispatching
// what is posted to the waiting thread meanwhile.
template <class R>
R CEngineRunner::RunPhase(const std::function<R()>& phase)
{
    if (IsNested())
        return phase();
    return Worker().execute<R>([&phase]() -> R {
        try {
            return phase();
        } catch (const IException& e) {
            throw std::runtime_error(e.GetDescription());
        }
    });
}

template <>
void CEngineRunner::RunPhase<void>(const std::function<void()>& phase)
{
    if (IsNested()) {
        phase();
        return;
    }
    Worker().execute([&phase] {
        try {
            phase();
        } catch (const IException& e) {
            throw std::runtime_error(e.GetDescription());
        }
    });
}

template bool CEngineRunner::RunPhase<bool>(const std::function<bool()>&);

bool CEngineRunner::Initialize(ExecutableList order, IClock* clock, bool takeClock, TIME period,
                               std::int32_t runLevel, std::int32_t clockMode)
{
    return RunPhase<bool>(
        [&] { return InitializePhase(std::move(order), clock, takeClock, period, runLevel, clockMode); });
}

bool CEngineRunner::Check()
{
    return RunPhase<bool>([this] { return CheckPhase(); });
}

bool CEngineRunner::Start()
{
    return RunPhase<bool>([this] { return StartPhase(); });
}

void CEngineRunner::Stop()
{
    MarkStopRequested();
    RunPhase<void>([this] { StopPhase(); });
}

void CEngineRunner::Deinitialize()
{
    RunPhase<void>([this] { DeinitializePhase(); });
}

bool CEngineRunner::InitializePhase(ExecutableList order, IClock* clock, bool takeClock, TIME period,
                                    std::int32_t runLevel, std::int32_t clockMode)
{
    // A run in progress keeps its blocks and its clock.
    if (m_initialized)
        throw CLogicExceptionImpl(engine_messages::kAlreadyInitialized);
    ClearStopRequest();
    m_failedBlock = nullptr;
    m_failedMethod = kNoCall;
    m_executables = std::move(order);
    m_initialized = true;
    clock->AddRef();
    m_clock.store(clock, std::memory_order_release);
    m_ownsCallback = takeClock;
    if (takeClock) {
        clock->SetClockCallback(this);
        clock->SetPeriod(period);
        // The engine's own kernel clock: its ticks and the engine's alarms
        // become times the worker sleeps until.
        if (auto* own = dynamic_cast<CMultimediaClockImpl*>(clock); own && !IsNested()) {
            own->SetTicksKeptByCallback(true);
            Worker().set_timer_function([this] { OnTimeline(); });
            m_timeline.store(own, std::memory_order_release);
        }
    }
    for (const auto& executable : m_executables) {
        executable->SetHand(DescribeBlockHand(nullptr, executable->GetBlock(), nullptr));
        executable->Attach();
    }
    return InitOrDeinitialize(kInitCall, [=](CExecutableObject& e) { return e.Init(runLevel, clockMode); });
}

bool CEngineRunner::CheckPhase()
{
    if (!CheckExecutables())
        return false;
    SetPassRegions();
    return true;
}

bool CEngineRunner::CheckExecutables()
{
    RequireInitialized();
    return InitOrDeinitialize(kCheckCall, [](CExecutableObject& e) { return e.Check(); });
}

void CEngineRunner::SetPassRegions()
{
    // What the passes read stays where it is from here on: its regions are
    // made over into huge pages once the run has started.
    CHugePageRegions regions;
    regions.Add(m_executables.data());
    for (const auto& executable : m_executables)
        executable->AddPassAddresses(regions);
    m_hugePages->SetRegions(regions.Regions());
}

template <class Hook>
bool CEngineRunner::InitOrDeinitialize(CallMethod method, const Hook& hook)
{
    for (const auto& executable : m_executables) {
        // A stop requested meanwhile: the blocks not yet called are not.
        bool done = !IsStopRequested();
        if (done) {
            const CallScope call(*this, method, executable.get());
            done = hook(*executable);
            if (!done) {
                m_failedBlock = executable->GetBlock();
                m_failedMethod = method;
            }
        }
        if (!done) {
            DeinitializePhase();
            return false;
        }
    }
    return true;
}

void CEngineRunner::RequireInitialized() const
{
    if (!m_clock)
        throw engine_messages::Exception(engine_messages::kNotInitialized);
}

bool CEngineRunner::StartPhase()
{
    RequireInitialized();
    // The fast counter that times the passes is calibrated once per process
    // (about a millisecond): before the clock starts, not inside a pass.
    tqc::fast_counter_calibration();
    ClearStopRequest();
    {
        const TIME period = m_clock.load()->GetPeriod();
        const auto least = static_cast<std::int64_t>(ENGINE_PASS_STOP_GRACE_SECONDS * 1e9);
        m_passGraceNs = period > 0 && period < TIME(1) << 40 ? std::max<std::int64_t>(least, period * 100) : least;
    }
    {
        StateLock lock(m_stateLock);
        m_stopping = false;
    }
    // A nested runner shares its parent's clock and is driven by the parent's
    // passes: it starts no clock and runs no pass of its own.
    if (!IsNested()) {
        m_clock.load()->Start();
        StartTimeline();
    }
    for (const auto& executable : m_executables) {
        // The clock keeps running until Stop, but no pass executes a block of
        // a patch whose Start failed.
        const CallScope call(*this, kStartCall, executable.get());
        if (!executable->Start()) {
            m_failedBlock = executable->GetBlock();
            m_failedMethod = kStartCall;
            return false;
        }
    }
    {
        FlagLock lock(m_flagLock);
        m_started = true;
    }
    if (IsNested())
        return true;
    Sweep(PASS_PATCH_START);
    m_running = true;
    // A request that came before the start runs now; the start always ends
    // with an alarm pass; ticks owed by an earlier run resume.
    bool request = false;
    {
        FlagLock lock(m_flagLock);
        request = m_pending[kRequestPending].set && !m_pending[kRequestPending].queued;
        if (request)
            m_pending[kRequestPending] = {};
        m_pending[kAlarmPending] = {};
    }
    if (request)
        Sweep(PASS_REQUEST);
    Sweep(PASS_ALARM);
    PostOwedPasses();
    m_hugePages->Start();
    return true;
}

void CEngineRunner::StopPhase()
{
    RequireInitialized();
    m_hugePages->Stop();
    {
        StateLock lock(m_stateLock);
        m_stopping = true;
    }
    for (const auto& executable : m_executables) {
        const CallScope call(*this, kStopCall, executable.get());
        executable->Stop();
    }
    if (!IsNested()) {
        m_clock.load()->Stop();
        ClearTimeline();
    }
    FlagLock lock(m_flagLock);
    m_started = false;
}

void CEngineRunner::DeinitializePhase()
{
    // A failed Init or Check has deinitialized the blocks already.
    if (!m_initialized)
        return;
    m_initialized = false;
    m_hugePages->SetRegions({});
    for (const auto& executable : m_executables) {
        const CallScope call(*this, kDoneCall, executable.get());
        executable->Done();
    }
    for (const auto& executable : m_executables)
        executable->Detach();
    ClearTimeline();
    if (CMultimediaClockImpl* own = m_timeline.exchange(nullptr, std::memory_order_acq_rel))
        own->SetTicksKeptByCallback(false);
    IClock* clock = m_clock.exchange(nullptr, std::memory_order_acq_rel);
    if (clock && m_ownsCallback)
        clock->SetClockCallback(nullptr);
    if (clock)
        clock->Release();
    m_ownsCallback = false;
    // Nothing owed by this run is carried into the next one.
    FlagLock lock(m_flagLock);
    m_started = false;
    m_pending = {};
}

// ---- Pending flags -----------------------------------------------------------

bool CEngineRunner::TrySetPending(Pending kind)
{
    {
        StateLock lock(m_stateLock);
        if (m_stopping)
            return false;
    }
    FlagLock lock(m_flagLock);
    PendingFlag& flag = m_pending[kind];
    if (flag.set)
        return false;
    flag.set = true;
    flag.queued = m_started && !m_paused;
    return flag.queued;
}

void CEngineRunner::PostPass(Pending kind)
{
    try {
        if (IsNested())
            throw std::logic_error("a nested engine posts no pass");
        Worker().async_execute([this, kind] { RunPendingPass(kind); });
    } catch (const std::exception&) {
        // The worker is stopping: the engine is being destroyed.
        FlagLock lock(m_flagLock);
        m_pending[kind] = {};
    }
}

void CEngineRunner::RunPendingPass(Pending kind)
{
    {
        FlagLock lock(m_flagLock);
        m_pending[kind] = {};
    }
    Sweep(kPassOf[kind]);
}

void CEngineRunner::PostOwedPasses()
{
    std::array<bool, kPendingKinds> owed{};
    {
        FlagLock lock(m_flagLock);
        if (!m_started || m_paused)
            return;
        for (int kind = 0; kind < kPendingKinds; ++kind) {
            PendingFlag& flag = m_pending[kind];
            owed[kind] = flag.set && !flag.queued;
            if (owed[kind])
                flag.queued = true;
        }
    }
    for (int kind = 0; kind < kPendingKinds; ++kind)
        if (owed[kind])
            PostPass(static_cast<Pending>(kind));
}

void CEngineRunner::SetPaused(bool paused)
{
    {
        FlagLock lock(m_flagLock);
        m_paused = paused;
    }
    if (!paused)
        PostOwedPasses();
}

bool CEngineRunner::IsPaused() const
{
    FlagLock lock(m_flagLock);
    return m_paused;
}

void CEngineRunner::Step()
{
    if (IsPaused() && !IsNested())
        Worker().async_execute([this] { RunPendingPass(kTickPending); });
}

void CEngineRunner::RequestActivation()
{
    if (TrySetPending(kRequestPending))
        PostPass(kRequestPending);
}

void CEngineRunner::AddRequestAlarm(TIME time)
{
    if (m_timeline.load(std::memory_order_acquire))
        AddTimelineAlarm(time, kRequestPending);
    else
        GetClock()->AddAlarm(time, 0, kRequestCookie);
}

void CEngineRunner::AddActivationAlarm(TIME time)
{
    if (m_timeline.load(std::memory_order_acquire))
        AddTimelineAlarm(time, kAlarmPending);
    else
        GetClock()->AddAlarm(time, 0, kActivationCookie);
}

// ---- The worker's timeline ---------------------------------------------------

namespace {

// The heap's order: the earliest time on top.
struct LaterDue {
    template <class Due>
    bool operator()(const Due& a, const Due& b) const
    {
        return a.at > b.at;
    }
};

}  // namespace

void CEngineRunner::AddTimelineAlarm(TIME time, Pending kind)
{
    {
        TimelineLock lock(m_timelineLock);
        m_dues.push_back({time, kind});
        std::push_heap(m_dues.begin(), m_dues.end(), LaterDue{});
    }
    ArmTimeline();
}

// While the clock runs, the timer waits for the earliest time due; a pass on
// the worker that adds the next alarm sets it without a system call.
void CEngineRunner::ArmTimeline()
{
    CMultimediaClockImpl* clock = m_timeline.load(std::memory_order_acquire);
    if (!clock)
        return;
    TimelineLock lock(m_timelineLock);
    if (!m_timelineRunning)
        return;
    const bool ticks = m_tickPeriod > 0;
    if (m_dues.empty() && !ticks) {
        Worker().cancel_timer();
        return;
    }
    TIME earliest = ticks ? m_nextTick : m_dues.front().at;
    if (!m_dues.empty())
        earliest = std::min(earliest, m_dues.front().at);
    Worker().set_timer(clock->TimePointOf(earliest));
}

// Right after the clock's start, on the worker: the ticks on the clock's grid
// from its origin, as the clock would give them, and the alarms added so far.
void CEngineRunner::StartTimeline()
{
    CMultimediaClockImpl* clock = m_timeline.load(std::memory_order_acquire);
    if (!clock)
        return;
    {
        TimelineLock lock(m_timelineLock);
        m_timelineRunning = true;
        m_tickPeriod = clock->GetPeriod();
        m_tickOrigin = clock->GetTickOrigin();
        m_nextTick = m_tickOrigin;
    }
    ArmTimeline();
}

// With the clock's stop, its alarms go, the engine's as well.
void CEngineRunner::ClearTimeline()
{
    if (!m_timeline.load(std::memory_order_acquire))
        return;
    TimelineLock lock(m_timelineLock);
    m_timelineRunning = false;
    m_dues.clear();
    m_tickPeriod = 0;
    Worker().cancel_timer();
}

// The passes due run here, on the worker that woke for them, one per kind as
// the pending flags have it (a pass of a kind already queued or owed takes
// this one in).
void CEngineRunner::OnTimeline()
{
    CMultimediaClockImpl* clock = m_timeline.load(std::memory_order_acquire);
    if (!clock)
        return;
    {
        StateLock lock(m_stateLock);
        if (m_stopping)
            return;
    }
    // The stop waits behind: nothing due runs before it, and the timer is
    // not set again.
    if (IsStopRequested())
        return;
    const TIME now = clock->GetTime();
    std::array<bool, kPendingKinds> due{};
    {
        TimelineLock lock(m_timelineLock);
        if (!m_timelineRunning)
            return;
        while (!m_dues.empty() && m_dues.front().at <= now) {
            due[m_dues.front().kind] = true;
            std::pop_heap(m_dues.begin(), m_dues.end(), LaterDue{});
            m_dues.pop_back();
        }
        if (m_tickPeriod > 0 && now >= m_nextTick) {
            due[kTickPending] = m_running;
            m_nextTick = CMultimediaClockImpl::GridPoint(now, m_tickOrigin, m_tickPeriod) + m_tickPeriod;
        }
    }
    for (const Pending kind : {kTickPending, kRequestPending, kAlarmPending})
        if (due[kind] && TrySetPending(kind))
            RunPendingPass(kind);
    ArmTimeline();
}

// ---- Clock callbacks ---------------------------------------------------------

void CEngineRunner::OnClockTick(TIME, IClock*)
{
    {
        StateLock lock(m_stateLock);
        if (m_stopping)
            return;
    }
    if (m_running && TrySetPending(kTickPending))
        PostPass(kTickPending);
}

void CEngineRunner::OnAlarm(TIME requested, TIME current, std::uint32_t alarmID, std::int64_t target,
                            std::int64_t cookie)
{
    if (target != 0) {
        // A block's own alarm: delivered here, on the clock's thread; the alarm
        // stays the block's to remove.
        reinterpret_cast<IAlarmTarget*>(target)->OnAlarm(requested, current, alarmID, cookie);
        return;
    }
    {
        StateLock lock(m_stateLock);
        if (m_stopping)
            return;
    }
    const Pending kind = cookie == kRequestCookie ? kRequestPending : kAlarmPending;
    if (TrySetPending(kind))
        PostPass(kind);
    if (IClock* clock = GetClock())
        clock->RemoveAlarm(alarmID);
}

void CEngineRunner::OnPeriodicAlarm(TIME tick, TIME current, TIME period, std::uint32_t alarmID,
                                    std::int64_t target, std::int64_t cookie)
{
    if (target != 0)
        reinterpret_cast<IAlarmTarget*>(target)->OnPeriodicAlarm(tick, current, period, alarmID, cookie);
}

// ---- Passes ------------------------------------------------------------------

bool CEngineRunner::RunPass(std::int32_t kind) { return Sweep(kind); }

bool CEngineRunner::RunPassAfter(IBlock* block, std::int32_t kind)
{
    auto next = m_executables.cbegin();
    while (next != m_executables.cend() && (*next)->GetBlock() != block)
        ++next;
    if (next != m_executables.cend())
        ++next;
    std::size_t executed = 0;
    return ExecuteFrom(next, GetCurrentTime(), kind, &executed);
}

bool CEngineRunner::Sweep(std::int32_t kind)
{
    {
        // A pass that was queued before Stop, or after a failed Start, runs no block.
        FlagLock lock(m_flagLock);
        if (!m_started) {
            m_lastPassExecuted.store(0, std::memory_order_relaxed);
            return true;
        }
    }
    // A pass that begins once the stop is requested executes no block (a
    // nested one, a part of the outer pass, goes on as that pass does); the
    // deferred calls still apply.
    const bool stopped = !IsNested() && IsStopRequested();
    // The one clock reading of the pass: its time stamps the outputs, and the
    // fast counter read beside it times the pass and gives the clock's time at
    // its end.
    const std::int64_t start = tqc::fast_counter();
    const TIME now = m_parent ? m_parent->GetCurrentTime() : m_clock.load(std::memory_order_relaxed)->GetTime();
    m_currentTime.store(now, std::memory_order_relaxed);
    ApplyDeferredCalls();
    std::size_t executed = 0;
    const bool result = stopped || ExecuteFrom(m_executables.cbegin(), now, kind, &executed);
    m_lastPassExecuted.store(executed, std::memory_order_relaxed);
    ApplyDeferredCalls();
    if (m_passEnd)
        m_passEnd(now + tqc::fast_counter_ns(tqc::fast_counter() - start) / 100);
    // Passes in which no block ran are not worth a sample.
    if (m_passProfiling && executed != 0)
        if (IProfilingStatistics* statistics = m_passProfiling->GetStatistics())
            AddSampleSince(statistics, start);
    return result;
}

// The loop of every pass: no allocation, no lock, one call per block. The
// blocks it executes can ask the kind of their pass; a pass run from inside
// another one (after a pin) gives the outer kind back when it ends.
bool CEngineRunner::ExecuteFrom(ExecutableList::const_iterator first, TIME now, std::int32_t kind,
                                std::size_t* executedCount)
{
    struct PassKindScope {
        std::atomic<std::int32_t>& current;
        const std::int32_t outer;
        // Released: a thread that reads PASS_NONE sees what the pass did.
        ~PassKindScope() { current.store(outer, std::memory_order_release); }
    } scope{m_passKind, m_passKind.exchange(kind, std::memory_order_relaxed)};
    bool result = true;
    std::size_t count = 0;
    std::int64_t lastCount = CExecutableObject::kNoCount;
    const auto end = m_executables.cend();
    const CallScope call(*this, kExecuteCall, nullptr);
    // The request that ends the pass: the top-level runner's, which a host
    // sets from another thread (a nested runner's own is set on this one,
    // between passes).
    const std::atomic<bool>& stopRequested = *StopRequestFlag();
    std::atomic<CExecutableObject*>& inHand = m_callExecutable;
    BlockInHand& threadInHand = ThreadBlockInHand();
    CExecutableObject* previous = nullptr;
    // How many objects ahead of the executed one the object itself and each
    // stage of what it reads are fetched, and how many of the object's first
    // lines (an executable block keeps what an activation reads there).
    constexpr std::ptrdiff_t kObjectAhead = 10;
    constexpr int kObjectLines = 6;
    constexpr std::ptrdiff_t kStageAhead[CExecutableObject::kPrefetchStages] = {7, 4, 2};
    for (; first != end; ++first) {
        const std::ptrdiff_t left = end - first;
        if (left > kObjectAhead) {
            const char* object = reinterpret_cast<const char*>(first[kObjectAhead].get());
            for (int line = 0; line < kObjectLines; ++line)
                __builtin_prefetch(object + line * 64);
        }
        for (int stage = 0; stage < CExecutableObject::kPrefetchStages; ++stage)
            if (left > kStageAhead[stage])
                first[kStageAhead[stage]]->Prefetch(stage);
        // A stop requested: the pass goes on while its blocks return within
        // the grace; after it, the blocks after the one in hand wait for the
        // next start.
        if (stopRequested.load(std::memory_order_relaxed) && PassGraceOver()) {
            ReportCut(previous, first->get());
            break;
        }
        previous = first->get();
        inHand.store(first->get(), std::memory_order_relaxed);
        threadInHand.hand = &(*first)->Hand();
        bool executed = false;
        result = (*first)->Execute(now, kind, &executed, lastCount) && result;
        count += executed ? 1 : 0;
    }
    *executedCount = count;
    return result;
}

// ---- Deferred calls ----------------------------------------------------------

void CEngineRunner::QueueDeferredCall(IBlock* block, std::function<void()> call)
{
    std::lock_guard<std::mutex> lock(m_deferredLock);
    m_deferred[block].push_back(std::move(call));
    m_deferredCount.fetch_add(1, std::memory_order_release);
}

void CEngineRunner::QueueDeferredCalls(std::vector<std::pair<IBlock*, std::function<void()>>> calls)
{
    std::lock_guard<std::mutex> lock(m_deferredLock);
    for (auto& [block, call] : calls)
        m_deferred[block].push_back(std::move(call));
    m_deferredCount.fetch_add(calls.size(), std::memory_order_release);
}

void CEngineRunner::RunDeferredCalls(IBlock* block)
{
    std::vector<std::function<void()>> calls;
    {
        std::lock_guard<std::mutex> lock(m_deferredLock);
        const auto entry = m_deferred.find(block);
        if (entry == m_deferred.end())
            return;
        calls.swap(entry->second);
        m_deferred.erase(entry);
        m_deferredCount.fetch_sub(calls.size(), std::memory_order_release);
    }
    const CallScope scope(*this, kSetParameterValueCall, nullptr, block);
    for (auto& call : calls)
        call();
}

void CEngineRunner::ApplyDeferredCalls()
{
    if (m_deferredCount.load(std::memory_order_acquire) == 0)
        return;
    std::map<IBlock*, std::vector<std::function<void()>>> table;
    {
        std::lock_guard<std::mutex> lock(m_deferredLock);
        table.swap(m_deferred);
        m_deferredCount.store(0, std::memory_order_release);
    }
    for (auto& [block, calls] : table) {
        const CallScope scope(*this, kSetParameterValueCall, nullptr, block);
        for (auto& call : calls)
            call();
    }
}

}  // namespace Qev
