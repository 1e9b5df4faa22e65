#include "kernel/patch/pin_signature_impl.h"

#include "kernel/objects/remembered_cast.h"
#include "kernel/patch/activation_infos.h"
#include "kernel/patch/block_signature_impl.h"
#include "kernel/patch/patch_messages.h"
#include "kernel/patch/patch_model_support.h"
#include "kernel/patch/scheduling_info_impl.h"

namespace Qev {

namespace {

std::atomic<std::uint64_t> g_valueListenerGeneration{0};

void NoteValueListenerChange() { g_valueListenerGeneration.fetch_add(1, std::memory_order_acq_rel); }

// The kernel-wide default of remove duplicates: true unless the kernel property
// says otherwise.
bool KernelRemoveDuplicates(IKernelServices* services)
{
    try {
        if (services->HasProperty("kernel", "remove_duplicates"))
            return services->GetPropertyBool("kernel", "remove_duplicates");
    } catch (...) {
        // A property that cannot be read leaves the default.
    }
    return true;
}

}  // namespace

const char* BlockClassPinText(IBlock* block, PinTextTable table, bool name, const char* pinID)
{
    auto* operations = remembered_cast<IBlockOperations>(block);
    auto* signature = operations ? remembered_cast<IBlockSignatureOperations>(operations->GetSignature()) : nullptr;
    if (!signature || !signature->GetClassTexts())
        return nullptr;
    const auto* texts = remembered_cast<const IBlockClass>(block->GetClass());
    if (!texts)
        return nullptr;
    switch (table) {
    case PinTextTable::Input:
        return name ? texts->GetInputName(pinID) : texts->GetInputDescription(pinID);
    case PinTextTable::Output:
        return name ? texts->GetOutputName(pinID) : texts->GetOutputDescription(pinID);
    case PinTextTable::Parameter:
        return name ? texts->GetParameterName(pinID) : texts->GetParameterDescription(pinID);
    case PinTextTable::None:
        break;
    }
    return nullptr;
}

// ---- Inputs -----------------------------------------------------------------

CInputPinSignatureImpl::CInputPinSignatureImpl(IObjectClass* datatypeClass, CBlockInputPinImpl* pin,
                                               IKernelServices* services, IBlock* block, const char* id,
                                               bool requiredForInitialization, bool requiredForExecution,
                                               bool readWrite)
    : CBlockPinSignatureImpl(datatypeClass, pin, services, block, id, "", "", PinTextTable::Input),
      m_requiredForInitialization(requiredForInitialization),
      m_requiredForExecution(requiredForExecution),
      m_readWrite(readWrite)
{
}

void CInputPinSignatureImpl::UpdateCopyPolicy()
{
    // No copy when the block runs only when this input brings new data.
    bool copyNeeded = true;
    auto* block = remembered_cast<IBlockOperations>(GetOwnerBlock());
    auto* scheduling = block ? remembered_cast<CBlockSchedulingInfoImpl>(block->GetSchedulingInfo()) : nullptr;
    if (scheduling && scheduling->IsEventBasedActivation() && !scheduling->IsOnRequestActivation() &&
        !scheduling->IsTimeBasedActivation()) {
        const CEventBasedActivationInfoImpl& events = scheduling->EventInfo();
        copyNeeded = !(events.ActivatingPinCount() == 1 && events.KernelEventCount() == 0);
    }
    IDatatype* datatype = GetDatatype();
    if (!datatype)
        copyNeeded = false;
    m_copyNeeded = copyNeeded;
    if (!copyNeeded)
        return;
    counted<IDatatype> copy(NewDatatypeOfClass(GetServices(), datatype->GetClass(), datatype->GetInitInfo()));
    copy->CopyFrom(datatype);
    CopyTimesAndReliability(copy.get(), datatype);
    m_inputCopy = copy;
}

void CInputPinSignatureImpl::SetValueListener(ValueListener listener)
{
    if (!listener && !m_listener.made())
        return;
    Listener& state = m_listener.get();
    std::lock_guard<std::mutex> lock(state.lock);
    m_hasListener.store(static_cast<bool>(listener), std::memory_order_release);
    state.function = std::move(listener);
    NoteValueListenerChange();
}

void CInputPinSignatureImpl::SetCallback(ICallback* callback)
{
    if (!callback) {
        SetValueListener({});
        return;
    }
    SetValueListener([callback](IInputPinSignature* input, IDatatype* value) { callback->OnInputValue(input, value); });
}

// The listener runs outside the lock, so that it may replace itself.
void CInputPinSignatureImpl::NotifyValueListener(IDatatype* value)
{
    Listener* state = m_listener.made();
    if (!state)
        return;
    ValueListener listener;
    {
        std::lock_guard<std::mutex> lock(state->lock);
        listener = state->function;
    }
    if (listener)
        listener(this, value);
}

void CInputPinSignatureImpl::SnapshotInput()
{
    if (!m_copyNeeded || !m_inputCopy || !GetDatatype())
        return;
    m_inputCopy->CopyFrom(GetDatatype());
    CopyTimesAndReliability(m_inputCopy.get(), GetDatatype());
}

void CInputPinSignatureImpl::RestoreInput()
{
    if (!m_copyNeeded || !m_inputCopy || !GetDatatype())
        return;
    GetDatatype()->CopyFrom(m_inputCopy.get());
    CopyTimesAndReliability(GetDatatype(), m_inputCopy.get());
}

// ---- Outputs ----------------------------------------------------------------

COutputPinSignatureImpl::COutputPinSignatureImpl(IObjectClass* datatypeClass, CBlockOutputPinImpl* pin,
                                                 IKernelServices* services, IBlock* block, const char* id,
                                                 const char* inPlaceID, const char* inheritedID)
    : CBlockPinSignatureImpl(datatypeClass, pin, services, block, id, "", "", PinTextTable::Output),
      m_inPlaceID(inPlaceID),
      m_inheritedID(inheritedID)
{
}

IInputPinSignature* COutputPinSignatureImpl::InputNamed(const tqc::shared_text& id) const
{
    // Asked at every link made to the output: the casts are remembered.
    auto* block = remembered_cast<IBlockOperations>(GetOwnerBlock());
    IBlockSignatureOperations* signature =
        block ? remembered_cast<IBlockSignatureOperations>(block->GetSignature()) : nullptr;
    if (!signature)
        throw CCollectionExceptionImpl(id.c_str());
    return signature->GetInputs()->GetItem(id.c_str());
}

void COutputPinSignatureImpl::CreateDatatype(const char* catalogID, const char* classID)
{
    if (GetDatatype())
        throw MessageException(patch_messages::kDatatypeAlreadyCreated);
    counted<IDatatype> datatype(CDatatypeFactory<IDatatype>::Create(GetServices(), catalogID, classID));
    SetDatatype(datatype.get());
}

COutputPinSignatureImpl::ListenerHandle COutputPinSignatureImpl::AddValueListener(ValueListener listener)
{
    auto handle = std::make_shared<ValueListener>(std::move(listener));
    Listeners& listeners = m_listeners.get();
    std::lock_guard<std::recursive_mutex> guard(listeners.lock);
    listeners.list.push_back(handle);
    m_listenerCount.store(static_cast<std::uint32_t>(listeners.list.size()), std::memory_order_release);
    NoteValueListenerChange();
    return handle;
}

void COutputPinSignatureImpl::RemoveValueListener(const ListenerHandle& handle)
{
    Listeners* listeners = m_listeners.made();
    if (!listeners)
        return;
    std::lock_guard<std::recursive_mutex> guard(listeners->lock);
    listeners->list.remove(handle);
    m_listenerCount.store(static_cast<std::uint32_t>(listeners->list.size()), std::memory_order_release);
    NoteValueListenerChange();
}

const std::atomic<std::uint64_t>& ValueListenerGeneration() noexcept { return g_valueListenerGeneration; }

void COutputPinSignatureImpl::NotifyValueListeners(TIME time)
{
    if (m_listenerCount.load(std::memory_order_acquire) == 0)
        return;
    Listeners& listeners = *m_listeners.made();
    std::lock_guard<std::recursive_mutex> guard(listeners.lock);
    counted<IDatatype> value(GetDatatype());
    for (const ListenerHandle& listener : listeners.list)
        (*listener)(value.get(), time);
}

// ---- Parameters -------------------------------------------------------------

CParameterPinSignatureImpl::CParameterPinSignatureImpl(IObjectClass* datatypeClass, IKernelServices* services,
                                                       IBlock* block, const char* id, const char* domainCatalogID,
                                                       const char* domainClassID, IDatatypeInitInfo* initInfo,
                                                       std::int32_t groupIndex)
    : CBlockPinSignatureImpl(datatypeClass, nullptr, services, block, id, "", "", PinTextTable::Parameter)
{
    CreateParameterDatatype(initInfo);
    if (!IsEmptyText(domainCatalogID) && !IsEmptyText(domainClassID))
        CreateDomain(domainCatalogID, domainClassID);
    SetGroupIndex(groupIndex);
}

CParameterPinSignatureImpl::CParameterPinSignatureImpl(IObjectClass* datatypeClass, IKernelServices* services,
                                                       IBlock* block, const char* id, const char* name,
                                                       const char* description)
    : CBlockPinSignatureImpl(datatypeClass, nullptr, services, block, id, name, description,
                             PinTextTable::Parameter)
{
    CreateParameterDatatype(nullptr);
}

bool CParameterPinSignatureImpl::GetRemoveDuplicates() const
{
    switch (m_removeDuplicatesMode) {
    case 1:
        return true;
    case 2:
        return false;
    default:
        break;
    }
    std::int8_t known = m_kernelRemoveDuplicates.load(std::memory_order_relaxed);
    if (known < 0) {
        known = KernelRemoveDuplicates(GetServices()) ? 1 : 0;
        m_kernelRemoveDuplicates.store(known, std::memory_order_relaxed);
    }
    return known != 0;
}

void CParameterPinSignatureImpl::CreateParameterDatatype(IDatatypeInitInfo* initInfo)
{
    counted<IDatatype> datatype(NewDatatypeOfClass(GetServices(), GetDatatypeClass(), initInfo));
    SetDatatype(datatype.get());
}

void CParameterPinSignatureImpl::CreateDomain(const char* catalogID, const char* classID)
{
    if (m_domain)
        throw CLogicExceptionImpl("Pin already has a domain.\n");
    counted<IDatatypeDomain> domain(CDatatypeDomainFactory<IDatatypeDomain>::Create(GetServices(), catalogID, classID));
    if (!domain)
        throw MessageException(patch_messages::kDatatypeClassNotFound);
    m_domain = std::move(domain);
}

CBlockParameterPinImpl* CParameterPinSignatureImpl::CreatePin() const
{
    return new CBlockParameterPinImpl(GetServices(), GetOwnerBlock());
}

void CParameterPinSignatureImpl::DestroyPin(CBlockParameterPinImpl* pin) const
{
    if (pin)
        pin->Destroy();
}

CBlockParameterPinImpl* CParameterPinSignatureImpl::NewPin() const
{
    auto* block = remembered_cast<IBlockOperations>(GetOwnerBlock());
    auto* signature = block ? remembered_cast<CBlockSignatureImpl>(block->GetSignature()) : nullptr;
    CBlockParameterPinImpl* pin = CreatePin();
    pin->SetPinSignature(const_cast<CParameterPinSignatureImpl*>(this));
    pin->SetPatch(signature ? signature->GetPatch() : nullptr);
    return pin;
}

IBlockPin* MadeParameterPin(IParameterPinSignature* parameter)
{
    if (auto* own = remembered_cast<CParameterPinSignatureImpl>(parameter))
        return own->MadePin();
    return parameter->GetPin();
}

}  // namespace Qev
