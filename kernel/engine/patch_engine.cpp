// Compilation, executable blocks and the runner, joined for one patch.
#include "kernel/engine/patch_engine.h"

#include <new>
#include <utility>
#include <vector>

#include "kernel/engine/engine_messages.h"
#include "kernel/engine/executable_block.h"
#include "kernel/engine/patch_compilation_graph.h"
#include "kernel/objects/exception_impl.h"
#include "kernel/patch/counted.h"
#include "kernel/patch/patch_impl.h"
#include "kernel/patch/patch_model_support.h"
#include "qev/IBlockOperations.h"
#include "qev/IPins.h"

namespace Qev {

namespace {

// The executable blocks of a run, one after the other, each at the start of a
// cache line: a pass reads the first lines of each (see
// CEngineRunner::ExecuteFrom). Made in order; destroyed in reverse.
class ExecutableArray {
public:
    explicit ExecutableArray(std::size_t capacity)
        : m_storage(static_cast<CExecutableBlock*>(
              ::operator new[](capacity * sizeof(CExecutableBlock), std::align_val_t{alignof(CExecutableBlock)})))
    {
    }
    ~ExecutableArray()
    {
        while (m_size > 0)
            m_storage[--m_size].~CExecutableBlock();
        ::operator delete[](m_storage, std::align_val_t{alignof(CExecutableBlock)});
    }
    ExecutableArray(const ExecutableArray&) = delete;
    ExecutableArray& operator=(const ExecutableArray&) = delete;

    template <class... Args>
    CExecutableBlock& Emplace(Args&&... args)
    {
        CExecutableBlock* made = new (m_storage + m_size) CExecutableBlock(std::forward<Args>(args)...);
        ++m_size;
        return *made;
    }

private:
    CExecutableBlock* m_storage;
    std::size_t m_size = 0;
};

// A signalled event handle requests its block's activation.
void RequestFromEvent(IBlock* block)
{
    auto* operations = CheckCastResult(dynamic_cast<IBlockOperations*>(block));
    CheckCastResult(dynamic_cast<CBlockSchedulingInfoImpl*>(operations->GetSchedulingInfo()))
        ->RequestInfo()
        .Request(false, 0);
}

}  // namespace

CPatchEngine::CPatchEngine(ReportFunction report, IConverterChainFactory* converters)
    : m_report(std::move(report)),
      m_converters(converters),
      m_runner(RequestFromEvent,
               [this](IBlock* block, const std::string& text) { m_report(block, text, CBlockRunState::kError); })
{
    m_run.converters = m_converters;
    m_run.report = [this](IBlock* b, const std::string& text, std::int32_t level) { m_report(b, text, level); };
    m_run.table = this;
    m_run.engine = this;
    m_run.services = this;
    m_run.applyDeferred = [this](IBlock* b) { m_runner.ApplyDeferredCalls(b); };
    m_run.activationGeneration = &m_activationGeneration;
    m_run.deferredCount = &m_runner.DeferredCount();
}

CPatchEngine::~CPatchEngine() = default;

bool CPatchEngine::Initialize(CPatchImpl& patch, IClock* clock, bool takeClock, TIME period, std::int32_t runLevel,
                              std::int32_t clockMode)
{
    // A clock handed over without a reference goes away when the run does not start.
    const counted<IClock> held(clock);
    if (!Compile(patch, runLevel))
        return false;
    return m_runner.RunPhase<bool>(
        [&] { return InitializePhase(clock, takeClock, period, runLevel, clockMode); });
}

bool CPatchEngine::Compile(CPatchImpl& patch, std::int32_t runLevel, const std::function<void()>& beforeLoopCheck)
{
    // The blocks of a run in progress stay as they are.
    if (m_runner.IsInitialized())
        throw CLogicExceptionImpl(engine_messages::kAlreadyInitialized);
    m_graph = std::make_unique<CPatchCompilationGraph>(patch);
    m_compilation = std::make_unique<CPatchCompilation>(*m_graph);
    m_graph->BeginCompilation();
    try {
        m_order = m_compilation->Compile(runLevel);
    } catch (...) {
        m_graph->EndCompilation();
        throw;
    }
    m_graph->EndCompilation();
    m_excluded = m_compilation->ExcludedBlocks();
    m_exclusions = m_compilation->Exclusions();
    m_executableBlocks.clear();
    m_pendingExecutables.clear();
    if (beforeLoopCheck)
        beforeLoopCheck();
    // A patch whose every end is left out computes nothing a user would see:
    // an error of its run, with the blocks and why (the run goes on, as a
    // host may yet link what is missing).
    if (m_compilation->EveryEndExcluded()) {
        std::string why;
        const auto label = [](IBlock* block) {
            return "\"" + std::string(TextOrEmpty(PatchModelServices(block->GetKernelServices()).GetBlockLabel(block))) +
                   "\"";
        };
        for (const CPatchCompilation::Exclusion& exclusion : m_exclusions) {
            if (exclusion.intended)
                continue;
            std::string clause = label(exclusion.block) + ": ";
            switch (exclusion.why) {
            case CPatchCompilation::Exclusion::kUnfedInput:
                clause += "its required input \"" + PinID(exclusion.input) + "\" is not linked";
                break;
            case CPatchCompilation::Exclusion::kFedByExcluded:
                clause += "its required input \"" + PinID(exclusion.input) + "\" is fed by the excluded block " +
                          (exclusion.by ? label(exclusion.by) : std::string("\"\""));
                break;
            case CPatchCompilation::Exclusion::kPlaceholder:
                clause += "it stands in for a block whose class could not be made";
                break;
            case CPatchCompilation::Exclusion::kRunLevel:
                continue;
            }
            why += (why.empty() ? "" : "; ") + clause;
        }
        m_report(&patch, engine_messages::Fill(engine_messages::kEveryEndExcluded, why), CBlockRunState::kError);
    }
    const bool ordered = m_order.size() == m_compilation->IncludedBlocks().size();
    // The run needs only the order; the compilation's sets for it go before
    // the run's own objects are made, which take their place.
    m_compilation->ReleaseOrderingSets();
    if (!ordered) {
        m_report(&patch, engine_messages::Text(engine_messages::kPatchContainsLoops), CBlockRunState::kError);
        m_order.clear();
        return false;
    }
    // The executables lie in one array in their execution order: a pass walks
    // them as they lie in memory, and the run makes them in one allocation
    // rather than one for each block between the compilation's leftovers.
    // Each shares the ownership of the whole array.
    auto executables = std::make_shared<ExecutableArray>(m_order.size());
    m_executableBlocks.reserve(m_order.size());
    m_pendingExecutables.reserve(m_order.size());
    for (std::size_t i = 0; i < m_order.size(); ++i) {
        CExecutableBlock& executable = executables->Emplace(m_order[i], m_run);
        m_executableBlocks.push_back(&executable);
        m_pendingExecutables.push_back(std::shared_ptr<CExecutableObject>(executables, &executable));
    }
    m_subpatchOwner = m_parent ? dynamic_cast<IBlockOperations*>(patch.GetSubpatchBlock()) : nullptr;
    return true;
}

bool CPatchEngine::InitializePhase(IClock* clock, bool takeClock, TIME period, std::int32_t runLevel,
                                   std::int32_t clockMode)
{
    ClearBufferOwners();
    {
        std::lock_guard<std::mutex> lock(m_activationLock);
        m_changedActivations.clear();
    }
    {
        std::lock_guard<std::mutex> lock(m_timingLock);
        m_timingDirty = false;
    }
    SetSubpatchOwner(m_subpatchOwner);
    const bool initialized =
        m_runner.InitializePhase(std::move(m_pendingExecutables), clock, takeClock, period, runLevel, clockMode);
    m_pendingExecutables.clear();
    if (initialized)
        MarkTimingDirty();
    return initialized;
}

bool CPatchEngine::Check()
{
    return m_runner.RunPhase<bool>([this] { return CheckPhase(); });
}

bool CPatchEngine::CheckPhase()
{
    if (!m_runner.CheckExecutables())
        return false;
    // The objects each block reads are known once every block is checked;
    // the passes' regions are taken after them, so that they hold them too.
    for (CExecutableBlock* executable : m_executableBlocks)
        executable->RunState().AfterPatchCheck();
    m_runner.SetPassRegions();
    return true;
}

void CPatchEngine::Deinitialize()
{
    m_runner.RunPhase<void>([this] { DeinitializePhase(); });
}

std::string CPatchEngine::PinID(CPatchCompilation::Pin pin) const { return m_graph ? m_graph->PinID(pin) : std::string(); }

void CPatchEngine::DeinitializePhase()
{
    m_runner.DeinitializePhase();
    SetSubpatchOwner(nullptr);
    m_excluded.clear();
    m_exclusions.clear();
    ClearBufferOwners();
}

// ---- Buffer owners -------------------------------------------------------------

void CPatchEngine::SetBufferOwner(IObject* buffer, IObject* owner)
{
    std::lock_guard<std::mutex> lock(m_bufferOwnerLock);
    m_bufferOwners[buffer].reset(owner);
}

void CPatchEngine::ReplaceBufferOwner(IObject* buffer, IObject* owner)
{
    std::lock_guard<std::mutex> lock(m_bufferOwnerLock);
    const auto entry = m_bufferOwners.find(buffer);
    if (entry != m_bufferOwners.end())
        entry->second.reset(owner);
}

IObject* CPatchEngine::GetBufferOwner(IObject* buffer) const
{
    std::lock_guard<std::mutex> lock(m_bufferOwnerLock);
    const auto entry = m_bufferOwners.find(buffer);
    return entry == m_bufferOwners.end() ? nullptr : entry->second.get();
}

void CPatchEngine::ClearBufferOwners()
{
    std::map<IObject*, counted<IObject>> owners;
    {
        std::lock_guard<std::mutex> lock(m_bufferOwnerLock);
        owners.swap(m_bufferOwners);
    }
}

CBlockRunState* CPatchEngine::RunStateOf(IBlock* block)
{
    for (CExecutableBlock* executable : m_executableBlocks)
        if (executable->GetBlock() == block)
            return &executable->RunState();
    return nullptr;
}

void CPatchEngine::SetSubpatchOwner(IBlockOperations* owner)
{
    for (CExecutableBlock* executable : m_executableBlocks)
        executable->Info().SetSubpatchOwner(owner);
}

void CPatchEngine::SetParent(ISchedulingEngine* parent, IEngineServices* parentServices)
{
    m_parent = parent;
    m_parentServices = parentServices ? parentServices : dynamic_cast<IEngineServices*>(parent);
    if (parent && !m_parentServices)
        throw CCastExceptionImpl();
    m_runner.SetParent(m_parentServices);
    // The passes of a nested run end as soon as the outer run's stop is
    // requested; an outer engine of another kind is asked between passes.
    const auto* outer = dynamic_cast<CPatchEngine*>(parent);
    m_runner.SetOuterStopRequest(outer ? outer->Runner().StopRequestFlag() : nullptr,
                                 outer ? outer->Runner().StopRequestTime() : nullptr);
}

// ---- Scheduling --------------------------------------------------------------

void CPatchEngine::NoteActivationChange(CBlockSchedulingInfoImpl* info)
{
    {
        std::lock_guard<std::mutex> lock(m_activationLock);
        m_changedActivations.insert(info);
    }
    m_activationGeneration.fetch_add(1, std::memory_order_acq_rel);
}

std::size_t CPatchEngine::GetActivationChangeCount() const
{
    std::lock_guard<std::mutex> lock(m_activationLock);
    return m_changedActivations.size();
}

void CPatchEngine::MarkTimingDirty()
{
    std::lock_guard<std::mutex> lock(m_timingLock);
    m_timingDirty = true;
}

bool CPatchEngine::IsTimingDirty() const
{
    std::lock_guard<std::mutex> lock(m_timingLock);
    return m_timingDirty;
}

void CPatchEngine::AddActivationAlarm(IBlock* block, TIME time)
{
    if (m_parent)
        m_parent->AddActivationAlarm(block, time);
    else
        m_runner.AddActivationAlarm(time);
}

void CPatchEngine::AddRequestAlarm(IBlock* block, TIME time)
{
    if (m_parent)
        m_parent->AddRequestAlarm(block, time);
    else
        m_runner.AddRequestAlarm(time);
}

void CPatchEngine::RequestActivation(IBlock* block)
{
    if (m_parent)
        m_parent->RequestActivation(block);
    else
        m_runner.RequestActivation();
}

bool CPatchEngine::IsDownstream(IBlock* from, IBlock* to) const
{
    if (!m_compilation)
        return false;
    std::set<IBlock*> earlier;
    for (IBlock* block : m_order) {
        if (block == from)
            return m_compilation->IsReachable(from, to, earlier);
        if (block == to)
            return false;
        earlier.insert(block);
    }
    return false;
}

bool CPatchEngine::AnyExecutableActivatedBy(std::int32_t kind, TIME time) const
{
    bool any = false;
    for (const auto& executable : m_runner.Executables())
        any = executable->IsActivatedByAlarm(kind, time) || any;
    return any;
}

void CPatchEngine::SetBlockParameterValue(IBlock* block, IParameterPinSignature* parameter, IDatatype* value)
{
    auto* operations = CheckCastResult(dynamic_cast<IBlockOperations*>(block));
    counted<IDatatype> held(value);
    m_runner.QueueDeferredCall(block, [operations, parameter, held] {
        operations->SetParameterValue(parameter, held.get());
    });
}

std::uint32_t CPatchEngine::AddAlarm(TIME at, IAlarmTarget* target, std::int64_t cookie)
{
    return GetClock()->AddAlarm(at, reinterpret_cast<std::int64_t>(target), cookie);
}

std::uint32_t CPatchEngine::AddPeriodicAlarm(TIME period, TIME start, IAlarmTarget* target, std::int64_t cookie)
{
    return GetClock()->AddPeriodicAlarm(period, start, reinterpret_cast<std::int64_t>(target), cookie);
}

bool CPatchEngine::ExecuteAfterPin(IBlockPin* pin)
{
    // The output's new value reaches the blocks it feeds before they are
    // offered the pass.
    if (CBlockRunState* state = RunStateOf(pin->GetBlock()))
        state->PropagateOutputNow(pin, m_runner.GetCurrentTime());
    return m_runner.RunPassAfter(pin->GetBlock(), PASS_ALARM);
}

}  // namespace Qev
