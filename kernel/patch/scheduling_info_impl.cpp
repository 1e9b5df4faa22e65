#include "kernel/patch/scheduling_info_impl.h"

#include <cstring>
#include <type_traits>

#include "kernel/patch/block_pins.h"
#include "kernel/patch/block_signature_impl.h"
#include "kernel/patch/pass_kinds.h"
#include "kernel/patch/patch_messages.h"
#include "kernel/patch/patch_model_support.h"
#include "kernel/objects/remembered_cast.h"
#include "qev/IScalarDatatypes.h"

namespace Qev {

namespace {

IBlockSignatureOperations* SignatureOf(IBlock* block)
{
    auto* operations = remembered_cast<IBlockOperations>(block);
    return operations ? remembered_cast<IBlockSignatureOperations>(operations->GetSignature()) : nullptr;
}

template <class V, class P>
bool ReadValue(P* parameter, V& value)
{
    if (!parameter)
        return false;
    IDatatype* datatype = parameter->GetDatatype();
    if (auto* boolean = remembered_cast<IBool>(datatype)) {
        value = static_cast<V>(boolean->GetValue());
        return true;
    }
    if (auto* integer = remembered_cast<IInt>(datatype)) {
        value = static_cast<V>(integer->GetValue());
        return true;
    }
    return false;
}

IPatchModelEvents* EventsOf(IKernelServices* services)
{
    return remembered_cast<IPatchModelEvents>(PatchModelServices(services).GetEventDispatcher());
}

}  // namespace

CBlockSchedulingInfoImpl::CBlockSchedulingInfoImpl(IKernelServices* services, IBlock* block)
    : m_block(block),
      m_services(services),
      m_eventInfo(new CEventBasedActivationInfoImpl(this)),
      m_isSubpatch(remembered_cast<ISubpatchBlock>(block) != nullptr)
{
    if (IBlockSignatureOperations* signature = SignatureOf(block)) {
        // The kernel's signature gives the values it holds without making the
        // parameters; a made parameter (or another signature) is read.
        const auto* holder = ExactBlockSignature(signature);
        const auto read = [&](StandardParameter which, IParameterPinSignature* (IBlockSignatureOperations::*get)(),
                              auto& value) {
            std::int32_t held = 0;
            if (holder && holder->HeldStandardValue(which, held)) {
                value = static_cast<std::remove_reference_t<decltype(value)>>(held);
                return true;
            }
            return ReadValue((signature->*get)(), value);
        };
        bool active = true;
        if (read(StandardParameter::ActiveStatus, &IBlockSignatureOperations::GetActiveStatusParameter, active))
            SetActive(active);
        read(StandardParameter::SyncInMode, &IBlockSignatureOperations::GetSyncInModeParameter, m_syncInMode);
        read(StandardParameter::RunLevel, &IBlockSignatureOperations::GetRunLevelParameter, m_runLevel);
    }
    m_effectiveSyncInMode = m_syncInMode;
}

CBlockSchedulingInfoImpl::~CBlockSchedulingInfoImpl()
{
    if (COnRequestActivationInfoImpl* request = m_requestInfo.made())
        request->SetRequest(nullptr);
}

void CBlockSchedulingInfoImpl::NoteActivationChange()
{
    if (ISchedulingEngine* engine = GetEngine())
        engine->NoteActivationChange(this);
}

void CBlockSchedulingInfoImpl::MarkTimingDirty()
{
    if (ISchedulingEngine* engine = GetEngine())
        engine->MarkTimingDirty();
}

void CBlockSchedulingInfoImpl::SetTimeBasedActivation(bool on)
{
    if (on == m_timeBased)
        return;
    m_timeBased = on;
    TimeInfo().Reset(on && IsAttached());
    NoteActivationChange();
}

void CBlockSchedulingInfoImpl::SetEventBasedActivation(bool on)
{
    if (on == m_eventBased)
        return;
    m_eventBased = on;
    m_eventInfo->Reset();
    NoteActivationChange();
}

void CBlockSchedulingInfoImpl::SetOnRequestActivation(bool on)
{
    if (on == m_onRequest)
        return;
    m_onRequest = on;
    COnRequestActivationInfoImpl& request = RequestInfo();
    if (on) {
        request.SetRequest(new CBlockActivationRequestImpl(&request));
        request.RegisterEventHandle();
    } else {
        // A handle of a kind that is off no longer wakes the block.
        request.SetRequest(nullptr);
        request.UnregisterEventHandle();
    }
    NoteActivationChange();
}

void CBlockSchedulingInfoImpl::SetOnPredicateActivation(bool on)
{
    if (on == m_onPredicate)
        return;
    if (on)
        PredicateInfo();  // made here, not in the activation test of a pass
    m_onPredicate = on;
    NoteActivationChange();
}

ITimeBasedActivationInfo* CBlockSchedulingInfoImpl::GetTimeBasedActivationInfo()
{
    if (!m_timeBased)
        throw MessageException(patch_messages::kNotTimeBased);
    return &TimeInfo();
}

const ITimeBasedActivationInfo* CBlockSchedulingInfoImpl::GetTimeBasedActivationInfo() const
{
    return const_cast<CBlockSchedulingInfoImpl*>(this)->GetTimeBasedActivationInfo();
}

IEventBasedActivationInfo* CBlockSchedulingInfoImpl::GetEventBasedActivationInfo()
{
    if (!m_eventBased)
        throw MessageException(patch_messages::kNotEventBased);
    return m_eventInfo.get();
}

const IEventBasedActivationInfo* CBlockSchedulingInfoImpl::GetEventBasedActivationInfo() const
{
    return const_cast<CBlockSchedulingInfoImpl*>(this)->GetEventBasedActivationInfo();
}

IOnRequestActivationInfo* CBlockSchedulingInfoImpl::GetOnRequestActivationInfo()
{
    if (!m_onRequest)
        throw MessageException(patch_messages::kNotOnRequest);
    return &RequestInfo();
}

const IOnRequestActivationInfo* CBlockSchedulingInfoImpl::GetOnRequestActivationInfo() const
{
    return const_cast<CBlockSchedulingInfoImpl*>(this)->GetOnRequestActivationInfo();
}

IOnPredicateActivationInfo* CBlockSchedulingInfoImpl::GetOnPredicateActivationInfo()
{
    if (!m_onPredicate)
        throw MessageException(patch_messages::kNotOnPredicate);
    return &PredicateInfo();
}

const IOnPredicateActivationInfo* CBlockSchedulingInfoImpl::GetOnPredicateActivationInfo() const
{
    return const_cast<CBlockSchedulingInfoImpl*>(this)->GetOnPredicateActivationInfo();
}

void CBlockSchedulingInfoImpl::SetSyncInMode(std::int32_t mode)
{
    if (mode == m_syncInMode)
        return;
    m_syncInMode = mode;
    if (!IsAttached())
        return;
    UpdateEffectiveSyncInMode();
    NoteActivationChange();
}

void CBlockSchedulingInfoImpl::UpdateEffectiveSyncInMode()
{
    // Exclusive and Additive act only while the sync-in pin is connected. The
    // kernel's signature may not have made its sync-in pin yet (then it has no
    // links), or have made it since the engine came.
    bool hasSyncIn = m_syncInPin != nullptr;
    if (!hasSyncIn)
        if (const auto* holder = remembered_cast<const CBlockSignatureImpl>(SignatureOf(m_block))) {
            hasSyncIn = true;
            if (ISyncInPinSignature* made = holder->MadeSyncInSignature())
                m_syncInPin = CheckCastResult(remembered_cast<CBlockSyncInPinImpl>(made->GetPin()));
        }
    if (!hasSyncIn || static_cast<std::uint32_t>(m_syncInMode) > 1 ||
        (m_syncInPin && HasIncomingLinks(*m_syncInPin)))
        m_effectiveSyncInMode = m_syncInMode;
    else
        m_effectiveSyncInMode = 2;
}

void CBlockSchedulingInfoImpl::DisableActivations()
{
    SetOnRequestActivation(false);
    SetEventBasedActivation(false);
    SetTimeBasedActivation(false);
    SetOnPredicateActivation(false);
}

void CBlockSchedulingInfoImpl::AttachEngine(ISchedulingEngine* engine)
{
    if (!engine) {
        m_engine.store(nullptr, std::memory_order_release);
        m_syncInPin = nullptr;
        if (CTimeBasedActivationInfoImpl* time = m_timeInfo.made())
            time->Reset(false);
        m_eventInfo->Reset();
        m_effectiveSyncInMode = m_syncInMode;
        // Last: the block is detached whatever the event monitor answers.
        if (COnRequestActivationInfoImpl* request = m_requestInfo.made())
            request->UnregisterEventHandle();
        m_engineReference.reset();
        return;
    }
    // The sync-in pin is the kernel's own, or the block cannot run.
    // (The kernel's signature makes it when first asked for, not here.)
    IBlockSignatureOperations* signature = SignatureOf(m_block);
    ISyncInPinSignature* syncInSignature = signature ? MadeSyncInSignature(*signature) : nullptr;
    CBlockSyncInPinImpl* syncIn =
        syncInSignature ? CheckCastResult(remembered_cast<CBlockSyncInPinImpl>(syncInSignature->GetPin())) : nullptr;
    m_engineReference.reset(engine);
    m_engine.store(engine, std::memory_order_release);
    // A new run starts afresh: no activation yet, nothing on the sync-in pin.
    SetActivationTime(0);
    m_syncInPin = syncIn;
    if (m_syncInPin)
        m_syncInPin->SetChanged(false);
    if (m_timeBased)
        TimeInfo().Reset(true);
    if (m_eventBased)
        m_eventInfo->Reset();
    if (m_onRequest)
        RequestInfo().RegisterEventHandle();
    UpdateEffectiveSyncInMode();
}

bool CBlockSchedulingInfoImpl::ShouldExecute(TIME now, std::int32_t kind) const
{
    if (!IsActive())
        return false;
    switch (m_effectiveSyncInMode) {
    case 0:
        return m_syncInPin && m_syncInPin->IsChanged();
    case 1:
        return (m_syncInPin && m_syncInPin->IsChanged()) || IsActivated(now, kind);
    default:
        return IsActivated(now, kind);
    }
}

bool CBlockSchedulingInfoImpl::IsActivatedByInputsAlone() const
{
    return m_eventBased && !m_timeBased && !m_onRequest && !m_onPredicate && m_effectiveSyncInMode != 0 &&
           m_effectiveSyncInMode != 1 && m_eventInfo->KernelEventCount() == 0;
}

void CBlockSchedulingInfoImpl::PrefetchActivation() const noexcept
{
    if (m_syncInPin)
        m_syncInPin->PrefetchChanged();
    if (m_eventBased && m_eventInfo)
        m_eventInfo->PrefetchPins();
}

bool CBlockSchedulingInfoImpl::IsActivated(TIME now, std::int32_t kind) const
{
    if (m_eventBased && m_eventInfo->IsTriggered(kind))
        return true;
    if (m_timeBased && TimeInfo().IsDue(now))
        return true;
    // A request is served by the passes where the blocks it feeds can run on
    // their inputs: one pending at the patch start waits for the request pass
    // that follows it, or its first output would be overwritten unseen.
    if (m_onRequest && kind >= PASS_REQUEST && RequestInfo().IsRequestDue(now))
        return true;
    if (m_onPredicate) {
        IBlockActivationPredicate* predicate = PredicateInfo().GetPredicate();
        if (predicate && predicate->Evaluate())
            return true;
    }
    // A block without any activation runs whenever it is offered, but a
    // subpatch block runs only when something inside or an activating input
    // asks for it (the requests of its inner blocks are its own): it would
    // otherwise run its whole inner patch on every pass.
    return !m_isSubpatch && !m_eventBased && !m_timeBased && !m_onRequest && !m_onPredicate;
}

void CBlockSchedulingInfoImpl::OnActivated(TIME now)
{
    if (m_onRequest) {
        SetActivationTime(now);
        RequestInfo().ClearPending();
    }
    if (m_timeBased)
        TimeInfo().Advance(now);
}

void CBlockSchedulingInfoImpl::OnKernelParameterChanged(IBlock* targetBlock, CBlockSchedulingInfoImpl* targetInfo,
                                                        IParameterPinSignature* parameter, IDatatype* value)
{
    if (IDatatypeDomain* domain = parameter->GetDomain())
        domain->Clamp(value);
    if (targetInfo->GetRunState() != 2)
        return;
    const char* id = parameter->GetID();
    IPatchModelEvents* events = EventsOf(m_services);
    if (std::strcmp(id, "kernel::active_status") == 0) {
        auto* flag = CheckCastResult(remembered_cast<IBool>(value));
        if (flag->GetValue() == targetInfo->IsActive())
            return;
        targetInfo->SetActive(flag->GetValue());
        if (events)
            events->FireParameterValueChanged(targetBlock, parameter, value);
    } else if (std::strcmp(id, "kernel::active_trigger") == 0) {
        const bool active = !targetInfo->IsActive();
        targetInfo->SetActive(active);
        IParameterPinSignature* status = CheckCastResult(SignatureOf(targetBlock))->GetActiveStatusParameter();
        auto* statusValue = CheckCastResult(remembered_cast<IBool>(status->GetDatatype()));
        statusValue->SetValue(active);
        if (events)
            events->FireParameterValueChanged(targetBlock, status, statusValue);
    } else if (std::strcmp(id, "kernel::sync_in_mode") == 0) {
        targetInfo->SetSyncInMode(CheckCastResult(remembered_cast<IInt>(value))->GetValue());
        if (events)
            events->FireParameterValueChanged(targetBlock, parameter, value);
    } else if (std::strcmp(id, "kernel::run_level") != 0) {
        ISchedulingEngine* engine = targetInfo->GetEngine() ? targetInfo->GetEngine() : GetEngine();
        if (engine)
            engine->SetBlockParameterValue(targetBlock, parameter, value);
    }
}

}  // namespace Qev
