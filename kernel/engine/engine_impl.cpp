// The engine object: phases with their log lines, reports and profiling, the
// clock, the event dispatcher's running flag and the buffer owner table, over
// the patch engine.
#include "kernel/engine/engine_impl.h"

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include "kernel/engine/engine_messages.h"
#include "kernel/engine/engine_registry.h"
#include "kernel/engine/executable_block.h"
#include "kernel/engine/multimedia_clock.h"
#include "kernel/objects/module.h"
#include "kernel/objects/profiling.h"
#include "kernel/patch/patch_impl.h"
#include "kernel/patch/patch_model_support.h"
#include "kernel/patch/pin_signature_impl.h"
#include "kernel/patch/profiling_names.h"
#include "kernel/objects/remembered_cast.h"
#include "qev/ICatalog.h"
#include "qev/IObjectClass.h"
#include "qev/ISubpatchPinBlocks.h"

namespace Qev {

namespace {

namespace messages = engine_messages;

constexpr TIME kDefaultClockPeriod = 1000000;  // 100 ms

// Whether the thread is posting a report of the engine's own (see
// CEngineReports::Note).
thread_local bool t_engineReporting = false;

IKernelServices* RequireKernel(const CEngineEnvironment& environment)
{
    if (!environment.kernel || !environment.services)
        throw CLogicExceptionImpl(messages::kNullKernel);
    return environment.services;
}

std::string LabelOf(IBlock* block)
{
    return TextOrEmpty(PatchModelServices(block->GetKernelServices()).GetBlockLabel(block));
}

}  // namespace

IEngine* CreateEngine(const CEngineEnvironment& environment) { return new CEngineImpl(environment); }

CEngineImpl::CEngineImpl(const CEngineEnvironment& environment)
    : CObjectImpl<IEngine>(RequireKernel(environment), nullptr),
      m_environment(environment),
      m_excludedBlocks(new CObjectCollectionImpl<IBlock>),
      m_patchEngine([this](IObject* source, const std::string& text,
                           std::int32_t level) { Report(source, text, level); },
                    environment.converters)
{
    IEventDispatcher* dispatcher = PatchModelServices(environment.services).GetEventDispatcher();
    m_eventSourceParent = remembered_cast<IEventSource>(dispatcher);
    if (m_environment.flushNotifications) {
        Runner().SetPassEndHook([this](TIME current) {
            if (!Runner().IsNested())
                m_environment.flushNotifications(m_eventOwner, current);
        });
    }
    if (m_environment.registry)
        m_environment.registry->Add(this);
}

// An engine destroyed while it still runs a patch stops and deinitializes it
// first, so that no block stays attached to it and no clock calls it.
CEngineImpl::~CEngineImpl()
{
    if (m_patch) {
        try {
            Stop();
            Deinitialize();
        } catch (const std::exception&) {
            // The patch lets go of the engine below whatever the blocks did.
        }
        if (m_patch && m_patch->GetEngine() == this)
            m_patch->SetEngine(nullptr);
    }
    EndReports();
    if (m_environment.registry)
        m_environment.registry->Remove(this);
}

bool CEngineImpl::IsPaused() const { return Runner().IsPaused(); }

namespace {

template <std::size_t N>
void CopyCut(char (&field)[N], const std::string& text)
{
    const std::size_t length = std::min(text.size(), N - 1);
    text.copy(field, length);
    field[length] = '\0';
}

void DescribeCall(IBlock* block, CEngineRunner::CallMethod method, SEngineCallInProgress* call)
{
    const IObjectClass* blockClass = block->GetClass();
    CopyCut(call->label, LabelOf(block));
    CopyCut(call->catalogID, CatalogIDOf(block->GetKernelServices(), blockClass));
    CopyCut(call->classID, blockClass ? TextOrEmpty(blockClass->GetID()) : "");
    CopyCut(call->method, CEngineRunner::CallMethodName(method));
}

}  // namespace

bool CEngineImpl::GetCallInProgress(SEngineCallInProgress* call) const
{
    CEngineRunner::CallMethod method = CEngineRunner::kNoCall;
    IBlock* block = Runner().GetCallInProgress(&method);
    if (!call || !block)
        return false;
    DescribeCall(block, method, call);
    return true;
}

bool CEngineImpl::GetFailedCall(SEngineCallInProgress* call) const
{
    const std::lock_guard lock(m_failedCallLock);
    if (!call || !m_hasFailedCall)
        return false;
    *call = m_failedCall;
    return true;
}

namespace {

std::int32_t CopyText(const std::string& from, char* text, std::int32_t size)
{
    if (text && size > 0) {
        const std::size_t length = std::min(from.size(), static_cast<std::size_t>(size - 1));
        from.copy(text, length);
        text[length] = '\0';
    }
    return static_cast<std::int32_t>(std::min<std::size_t>(from.size(), INT32_MAX));
}

std::string BlockNamed(const SEngineCallInProgress& call)
{
    return CEngineReports::BlockNamed(call.label, call.catalogID, call.classID);
}

}  // namespace

// On the thread of the phases, while the patch still holds the block.
void CEngineImpl::RecordFailedCall(CEngineReports::Phase phase)
{
    CEngineRunner::CallMethod method = CEngineRunner::kNoCall;
    IBlock* block = Runner().GetFailedCall(&method);
    SEngineCallInProgress call{};
    std::string failure;
    if (block) {
        DescribeCall(block, method, &call);
        const std::string reason = m_reports->ReasonOf(block, phase);
        failure = BlockNamed(call) + " failed in " + call.method + ": " + (reason.empty() ? "it gave no reason" : reason);
    } else {
        failure = m_ownReports->PatchErrorsOf(phase);
    }
    const std::lock_guard lock(m_failedCallLock);
    m_hasFailedCall = block != nullptr;
    m_failedCall = call;
    m_failure = failure;
}

void CEngineImpl::RecordPatchFailure(CEngineReports::Phase phase, const std::string& fallback)
{
    std::string failure = m_ownReports->PatchErrorsOf(phase);
    if (failure.empty())
        failure = fallback;
    const std::lock_guard lock(m_failedCallLock);
    m_hasFailedCall = false;
    m_failure = failure;
}

std::int32_t CEngineImpl::GetFailure(char* text, std::int32_t size) const
{
    const std::lock_guard lock(m_failedCallLock);
    return CopyText(m_failure, text, size);
}

std::int32_t CEngineImpl::GetRunErrorCount() const
{
    return static_cast<std::int32_t>(m_reports->RunErrors().size());
}

std::int32_t CEngineImpl::GetRunError(std::int32_t index, SEngineCallInProgress* block, char* text,
                                      std::int32_t size) const
{
    const std::vector<CEngineReports::RunError> errors = m_reports->RunErrors();
    if (index < 0 || static_cast<std::size_t>(index) >= errors.size())
        return -1;
    const CEngineReports::RunError& error = errors[static_cast<std::size_t>(index)];
    const CEngineReports::Named named = m_reports->NameOf(error.block);
    SEngineCallInProgress call{};
    CopyCut(call.label, named.label);
    CopyCut(call.catalogID, named.catalogID);
    CopyCut(call.classID, named.classID);
    CopyCut(call.method, error.method);
    if (block)
        *block = call;
    return CopyText(m_reports->RunErrorLine(error), text, size);
}

void CEngineImpl::BeginReports()
{
    EndReports();
    // The engine of an inner patch reports into the outer run's record, its
    // blocks named with the subpatch blocks that hold them.
    const auto* outer = dynamic_cast<const CPatchEngine*>(m_patchEngine.GetParentEngine());
    m_innerReports = outer && outer->GetReportsScope().reports;
    m_reports = m_innerReports ? outer->GetReportsScope().reports : m_ownReports;
    m_within.clear();
    if (m_innerReports) {
        auto* holder = m_patch ? dynamic_cast<IBlock*>(m_patch->GetSubpatchBlock()) : nullptr;
        const std::string& outerWithin = outer->GetReportsScope().within;
        m_within = outerWithin + (outerWithin.empty() ? "" : "/") + (holder ? LabelOf(holder) : std::string());
    }
    m_patchEngine.SetReportsScope({m_reports, m_within});
    const void* noter = m_innerReports ? this : nullptr;
    std::map<const IObject*, CEngineReports::Named> blocks;
    IObjectCollection<IBlock>* collection = m_patch ? m_patch->GetBlocks() : nullptr;
    for (std::int32_t i = 0; collection && i < collection->GetCount(); ++i) {
        IBlock* block = collection->GetAt(i);
        const IObjectClass* blockClass = block->GetClass();
        blocks[block] = {LabelOf(block), CatalogIDOf(block->GetKernelServices(), blockClass),
                         blockClass ? TextOrEmpty(blockClass->GetID()) : "", m_within, noter};
    }
    // The patch's own errors are the engine's own record's either way.
    if (m_innerReports) {
        m_reports->AddBlocks(blocks);
        m_ownReports->Begin(m_patch.get(), {});
    } else {
        m_reports->Begin(m_patch.get(), std::move(blocks));
    }
    m_patchEngine.SetRunFailureReport([this](const IBlock* block, const std::string& text) {
        CEngineRunner::CallMethod method = CEngineRunner::kNoCall;
        const IBlock* called = Runner().GetCallInProgress(&method);
        m_reports->NoteRunFailure(block, text, called == block ? CEngineRunner::CallMethodName(method) : nullptr);
    });
    if (!m_environment.watchMessages)
        return;
    m_unwatch = m_environment.watchMessages(
        [this, noter](const IObject* source, std::int32_t level, const std::string& text) {
            CEngineRunner::CallMethod method = CEngineRunner::kNoCall;
            const IObject* called = Runner().GetCallInProgress(&method);
            const char* in = called && called == source ? CEngineRunner::CallMethodName(method) : nullptr;
            m_reports->Note(source, level, text, in, t_engineReporting, noter);
            if (m_innerReports)
                m_ownReports->Note(source, level, text, in, t_engineReporting);
        });
}

void CEngineImpl::EndReports()
{
    if (const std::function<void()> unwatch = std::exchange(m_unwatch, {}))
        unwatch();
    // The outer run's record goes on with its own run.
    m_ownReports->End();
}

// ---- Phases ------------------------------------------------------------------

template <class R>
R CEngineImpl::RunPhase(const std::function<R()>& phase)
{
    return Runner().RunPhase<R>(phase);
}

bool CEngineImpl::Initialize(IPatch* patch, IClock* clock, ERunLevel runLevel, EClockMode clockMode)
{
    return RunPhase<bool>([&] { return InitializePhase(patch, clock, runLevel, clockMode); });
}

bool CEngineImpl::Check()
{
    return RunPhase<bool>([this] { return CheckPhase(); });
}

bool CEngineImpl::Start()
{
    return RunPhase<bool>([this] { return StartPhase(); });
}

void CEngineImpl::Stop()
{
    Runner().MarkStopRequested();
    RunPhase<void>([this] { StopPhase(); });
}

void CEngineImpl::Deinitialize()
{
    RunPhase<void>([this] { DeinitializePhase(); });
}

namespace {

// Before its blocks are initialised, the subpatch parameter pin blocks of the
// patch that ask for it hand their values to the parameters they are linked to.
void PropagateParametersBeforeInit(CPatchImpl& patch)
{
    IObjectCollection<IBlock>* blocks = patch.GetBlocks();
    for (std::int32_t i = 0; i < blocks->GetCount(); ++i)
        if (auto* pin = remembered_cast<ISubpatchParameterPropagation>(blocks->GetAt(i)); pin && pin->GetSetParamsBeforeInit())
            pin->PropagateBeforeInit();
}

}  // namespace

bool CEngineImpl::InitializePhase(IPatch* patch, IClock* clock, ERunLevel runLevel, EClockMode clockMode)
{
    try {
        // The patch and the clock of a run in progress stay as they are.
        if (Runner().IsInitialized())
            throw CLogicExceptionImpl(messages::kAlreadyInitialized);
        if (!patch)
            throw CLogicExceptionImpl(messages::kNullPatch);
        {
            const std::lock_guard lock(m_failedCallLock);
            m_hasFailedCall = false;
            m_failure.clear();
        }
        m_patch.reset(CheckCastResult(remembered_cast<CPatchImpl>(patch)));
        BeginReports();
        Log(messages::Fill(messages::kInitializing, PatchName(), std::to_string(runLevel)));
        CreateProfilingInfos();
        const profiling_scope profiling(Profiling(profiling::kInit), 0);
        // A given clock is used as it is; the engine's own clock calls the
        // engine back and ticks on the kernel's clock period. A nested engine
        // shares its parent's clock.
        counted<IClock> held(clock);
        if (!clock && Runner().IsNested())
            throw CLogicExceptionImpl(messages::kNullClock);
        if (!clock)
            held = MakeClock();
        PropagateParametersBeforeInit(*m_patch);
        m_patch->SetEngine(this);
        SetEngineRunning(true);
        bool compiled = false;
        {
            const profiling_scope loops(Profiling(profiling::kLoopsSolver), 0);
            compiled = m_patchEngine.Compile(*m_patch, runLevel, [this] { ReportExcludedBlocks(); });
        }
        if (!compiled || !m_patchEngine.InitializePhase(held.get(), !clock, ClockPeriod(), runLevel, clockMode)) {
            if (compiled)
                RecordFailedCall(CEngineReports::Phase::Init);
            else
                RecordPatchFailure(CEngineReports::Phase::Init, "");
            DeinitializePhase();
            return false;
        }
        return true;
    } catch (const IException& e) {
        const std::string text = messages::Fill(messages::kInitializeError, e.GetDescription());
        Report(m_patch.get(), text, CBlockRunState::kError);
        RecordPatchFailure(CEngineReports::Phase::Init, text);
        return false;
    }
}

bool CEngineImpl::CheckPhase()
{
    if (!m_patch)
        throw messages::Exception(messages::kNotInitialized);
    const profiling_scope profiling(Profiling(profiling::kCheck), 0);
    Log(messages::Fill(messages::kChecking, PatchName()));
    SetReportPhase(CEngineReports::Phase::Check);
    if (!m_patchEngine.CheckPhase()) {
        RecordFailedCall(CEngineReports::Phase::Check);
        DeinitializePhase();
        return false;
    }
    ReportConverters(false);
    ReportConverters(true);
    return true;
}

bool CEngineImpl::StartPhase()
{
    const profiling_scope profiling(Profiling(profiling::kStart), 0);
    Log(messages::Fill(messages::kStarting, PatchName()));
    SetReportPhase(CEngineReports::Phase::Start);
    if (Runner().StartPhase()) {
        SetReportPhase(CEngineReports::Phase::Running);
        return true;
    }
    RecordFailedCall(CEngineReports::Phase::Start);
    return false;
}

void CEngineImpl::StopPhase()
{
    if (!m_patch)
        throw messages::Exception(messages::kNotInitialized);
    const profiling_scope profiling(Profiling(profiling::kStop), 0);
    Log(messages::Fill(messages::kStopping, PatchName()));
    Runner().StopPhase();
}

void CEngineImpl::DeinitializePhase()
{
    {
        const profiling_scope profiling(Profiling(profiling::kDone), 0);
        Log(messages::Fill(messages::kDeinitializing, PatchName()));
        m_patchEngine.DeinitializePhase();
        if (m_patch)
            m_patch->SetEngine(nullptr);
        // The patch's events left queued are delivered while the engine
        // still holds the patch: their sources are alive.
        SetEngineRunning(false);
        m_patch.reset();
        m_excludedBlocks->Clear();
    }
    ReleaseProfilingInfos();
    EndReports();
}

// ---- Clock -------------------------------------------------------------------

counted<IClock> CEngineImpl::MakeClock()
{
    if (m_environment.createClock) {
        counted<IClock> clock(m_environment.createClock());
        if (!clock)
            throw CLogicExceptionImpl(messages::kNullClock);
        return clock;
    }
    OBJECT_CREATIONCTX context;
    MakeCreationContext(&context, GetKernelServices(), nullptr);
    return counted<IClock>(new CMultimediaClockImpl(&context));
}

TIME CEngineImpl::ClockPeriod() const
{
    IKernelServices* services = m_environment.services;
    if (!services->HasProperty("kernel", "clock_period"))
        return kDefaultClockPeriod;
    return services->GetPropertyTime("kernel", "clock_period");
}

// ---- Logs and reports --------------------------------------------------------

std::string CEngineImpl::PatchName() const { return m_patch ? m_patch->GetPathnameString() : messages::kUnknownPatch; }

void CEngineImpl::Log(const std::string& text) const
{
    if (ILogger* logger = PatchModelServices(m_environment.services).GetLogger())
        logger->Log(MESSAGE_LEVEL_MESSAGE, text.c_str());
}

void CEngineImpl::Report(IObject* source, const std::string& text, std::int32_t level) const
{
    if (IEventDispatcher* dispatcher = PatchModelServices(m_environment.services).GetEventDispatcher()) {
        const bool outer = std::exchange(t_engineReporting, true);
        dispatcher->FireMessage(source, level, text.c_str());
        t_engineReporting = outer;
    }
}

// The kernel is no IObject here; messages about the whole run name no source.
void CEngineImpl::ReportExcludedBlocks()
{
    const std::vector<IBlock*>& excluded = m_patchEngine.ExcludedBlocks();
    m_excludedBlocks->Clear();
    for (IBlock* block : excluded)
        m_excludedBlocks->Add(block);
    if (excluded.empty())
        return;
    Report(nullptr, messages::kExcludedBlocks, MESSAGE_LEVEL_DEBUG);
    for (IBlock* block : excluded) {
        const IObjectClass* blockClass = block->GetClass();
        Report(block,
               messages::Fill(messages::kExcludedBlock, LabelOf(block),
                              CatalogIDOf(block->GetKernelServices(), blockClass),
                              blockClass ? TextOrEmpty(blockClass->GetID()) : ""),
               MESSAGE_LEVEL_DEBUG);
    }
    // Why, for each block the run leaves out against the patch's intent (a
    // block of a lower run level is left out on purpose).
    const auto named = [](IBlock* block) {
        const IObjectClass* blockClass = block->GetClass();
        return "\"" + LabelOf(block) + "\" (" + CatalogIDOf(block->GetKernelServices(), blockClass) + ", " +
               (blockClass ? TextOrEmpty(blockClass->GetID()) : "") + ")";
    };
    for (const CPatchCompilation::Exclusion& exclusion : m_patchEngine.Exclusions()) {
        if (exclusion.intended)
            continue;
        std::string text;
        switch (exclusion.why) {
        case CPatchCompilation::Exclusion::kUnfedInput:
            text = messages::Fill(messages::kExcludedUnfed, named(exclusion.block), m_patchEngine.PinID(exclusion.input));
            break;
        case CPatchCompilation::Exclusion::kFedByExcluded:
            text = messages::Fill(messages::kExcludedFed, named(exclusion.block), m_patchEngine.PinID(exclusion.input),
                                  exclusion.by ? LabelOf(exclusion.by) : "");
            break;
        case CPatchCompilation::Exclusion::kPlaceholder:
            text = messages::Fill(messages::kExcludedPlaceholder, named(exclusion.block));
            break;
        case CPatchCompilation::Exclusion::kRunLevel:
            continue;
        }
        Report(exclusion.block, text, MESSAGE_LEVEL_WARNING);
    }
}

void CEngineImpl::ReportConverters(bool parameters)
{
    const char* header = parameters ? messages::kParameterConverters : messages::kInputConverters;
    bool headerPosted = false;
    // In the order of block identity, as compilation keeps its included
    // blocks: one array, sorted, rather than a tree node per block left as a
    // hole among the run's objects once the report is done.
    std::vector<std::pair<IBlock*, CExecutableBlock*>> blocks;
    blocks.reserve(m_patchEngine.ExecutableBlocks().size());
    for (CExecutableBlock* executable : m_patchEngine.ExecutableBlocks())
        blocks.emplace_back(executable->GetBlock(), executable);
    // Sorted in place (no buffer); of two executables of one block the first
    // in the array, which lies before the other, is kept.
    std::sort(blocks.begin(), blocks.end(), [](const auto& a, const auto& b) {
        return std::less<>()(a.first, b.first) || (a.first == b.first && std::less<>()(a.second, b.second));
    });
    blocks.erase(std::unique(blocks.begin(), blocks.end(),
                             [](const auto& a, const auto& b) { return a.first == b.first; }),
                 blocks.end());
    for (const auto& [block, executable] : blocks) {
        try {
            if (!executable->Info().IsAttached())
                continue;
            for (const auto& output : executable->RunState().ConverterUses(parameters)) {
                if (output.empty())
                    continue;
                if (!headerPosted)
                    Report(nullptr, header, MESSAGE_LEVEL_WARNING);
                headerPosted = true;
                for (const CBlockRunState::ConverterUse& use : output) {
                    IObject* target = use.target;
                    Report(block, messages::Fill(messages::kConverterSource, LabelOf(block)), MESSAGE_LEVEL_WARNING);
                    if (use.target)
                        Report(target, messages::Fill(messages::kConverterTarget, LabelOf(use.target)),
                               MESSAGE_LEVEL_WARNING);
                    else
                        Report(block, "\n", MESSAGE_LEVEL_WARNING);
                    for (const auto& converter : *use.converters) {
                        const IObjectClass* converterClass = converter->GetClass();
                        const ICatalog* catalog = converterClass ? converterClass->GetCatalog() : nullptr;
                        Report(target,
                               messages::Fill(messages::kConverterLine,
                                              catalog ? TextOrEmpty(catalog->GetName()) : "",
                                              converterClass ? TextOrEmpty(converterClass->GetName()) : "",
                                              converterClass ? TextOrEmpty(converterClass->GetDescription()) : ""),
                               MESSAGE_LEVEL_WARNING);
                    }
                    Report(target, "\n", MESSAGE_LEVEL_WARNING);
                }
            }
        } catch (const IException& e) {
            Report(block, e.GetDescription(), MESSAGE_LEVEL_DEBUG);
        } catch (const std::exception& e) {
            Report(block, e.what(), MESSAGE_LEVEL_DEBUG);
        }
    }
}

// ---- Profiling and the event dispatcher --------------------------------------

void CEngineImpl::CreateProfilingInfos()
{
    ReleaseProfilingInfos();
    IPatchModelProfiler* profiler = PatchModelServices(m_environment.services).GetProfiler();
    if (!profiler)
        return;
    for (int phase = 0; phase < profiling::kPhaseCount; ++phase) {
        IProfilingInfo* info =
            profiler->CreateProfilingInfo(m_patch.get(), profiling::kAll, profiling::kPhaseNames[phase]);
        if (info)
            info->AddRef();
        m_profiling[phase] = info;
    }
    Runner().SetPassProfiling(m_profiling[profiling::kExecute]);
}

void CEngineImpl::ReleaseProfilingInfos()
{
    Runner().SetPassProfiling(nullptr);
    for (IProfilingInfo*& info : m_profiling) {
        if (info)
            info->Release();
        info = nullptr;
    }
}

// The flag belongs to the top-level run: a nested engine leaves it alone.
void CEngineImpl::SetEngineRunning(bool running)
{
    if (Runner().IsNested())
        return;
    if (running && m_patch)
        m_eventOwner = static_cast<const IPatch*>(m_patch.get());
    if (m_environment.setEngineRunning)
        m_environment.setEngineRunning(m_eventOwner, running);
    if (m_environment.flushNotifications)
        m_environment.flushNotifications(m_eventOwner, TIME_UNKNOWN);
}

// ---- Parameter changes and commands ------------------------------------------

void CEngineImpl::SetBlockParameterValue(IBlock* block, IParameterPinSignature* parameter, IDatatype* value,
                                         IPatchModelEvents::IParameterValueChangedCallback* originator)
{
    Runner().QueueDeferredCall(block, ParameterChangeCall(block, parameter, value, originator, {}));
}

// The change as the worker thread makes it, inside the caller's frame.
std::function<void()> CEngineImpl::ParameterChangeCall(IBlock* block, IParameterPinSignature* parameter,
                                                       IDatatype* value,
                                                       IPatchModelEvents::IParameterValueChangedCallback* originator,
                                                       ChangeFrame frame)
{
    auto* operations = CheckCastResult(remembered_cast<IBlockOperations>(block));
    const counted<IBlockOperations> heldBlock(operations);
    const counted<IDatatype> heldValue(value);
    return [this, heldBlock, parameter, heldValue, originator, frame = std::move(frame)] {
        const auto change = [&] { return heldBlock->SetParameterValue(parameter, heldValue.get()); };
        if (frame ? frame(change) : change())
            FireParameterChanged(heldBlock.get(), parameter, originator);
    };
}

void CEngineImpl::FireParameterChanged(IBlock* block, IParameterPinSignature* parameter,
                                       IPatchModelEvents::IParameterValueChangedCallback* originator) const
{
    auto* events = remembered_cast<IPatchModelEvents>(PatchModelServices(m_environment.services).GetEventDispatcher());
    if (events)
        events->FireParameterValueChanged(block, parameter, parameter->GetDatatype(), originator);
}

void CEngineImpl::PostParameterChange(IBlock* block, IParameterPinSignature* parameter, IDatatype* value,
                                      void* originator, const ChangeFrame& frame)
{
    Runner().QueueDeferredCall(
        block, ParameterChangeCall(block, parameter, value,
                                   static_cast<IPatchModelEvents::IParameterValueChangedCallback*>(originator), frame));
}

// The list is queued under one hold of the deferred-call lock: no pass sees a
// part of it.
void CEngineImpl::PostParameterChanges(const std::vector<ParameterChange>& changes)
{
    std::vector<std::pair<IBlock*, std::function<void()>>> calls;
    calls.reserve(changes.size());
    for (const ParameterChange& change : changes)
        calls.emplace_back(change.block,
                           ParameterChangeCall(change.block, change.parameter, change.value, nullptr, change.frame));
    Runner().QueueDeferredCalls(std::move(calls));
}

// Behind the block's queued changes: the calls of a block run in their order.
void CEngineImpl::PostAfterParameterChanges(IBlock* block, std::function<void()> call)
{
    Runner().QueueDeferredCall(block, std::move(call));
}

// A set-parameter command is queued like any parameter change of the block that
// owns the parameter; a command that cannot be applied answers false.
bool CEngineImpl::ExecuteCommand(ICommand* command)
{
    try {
        if (!command || command->GetCommandType() != COMMAND_SET_PARAMETER)
            return false;
        auto* setParameter = CheckCastResult(remembered_cast<ISetParamCommand>(command));
        auto* parameter = remembered_cast<CParameterPinSignatureImpl>(setParameter->GetParameterSignature());
        if (!parameter || !parameter->GetOwnerBlock() || !setParameter->GetValue())
            return false;
        SetBlockParameterValue(parameter->GetOwnerBlock(), parameter, setParameter->GetValue(), nullptr);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// ---- Nesting -------------------------------------------------------------------

void CEngineImpl::SetParentEngine(ISchedulingEngine* parent, IEngineServices* parentServices)
{
    m_patchEngine.SetParent(parent, parentServices);
}

bool CEngineImpl::AnyExecutableActivatedBy(std::int32_t kind, TIME time)
{
    return m_patchEngine.AnyExecutableActivatedBy(kind, time);
}

}  // namespace Qev
