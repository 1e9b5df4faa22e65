#include "kernel/patch/patch_impl.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <new>
#include <span>
#include <stdexcept>

#include "kernel/objects/remembered_cast.h"
#include "kernel/patch/block_pins.h"
#include "kernel/patch/block_signature_impl.h"
#include "qev/IBlockLayoutOperations.h"
#include "qev/IBlockSchedulingInfo.h"
#include "kernel/patch/patch_messages.h"
#include "kernel/patch/patch_model_support.h"
#include "kernel/patch/profiling_names.h"
#include "kernel/patch/scheduling_info_impl.h"
#include "qev/IProfiler.h"
#include "qev/IScalarDatatypes.h"

namespace Qev {

namespace {

// The process-wide registry of open patches. It outlives every static
// object: a host that keeps its kernel in one ends it at exit, releasing
// patches after the statics made later than it are gone.
// Made in static storage and never destroyed (nor allocated, so nothing is
// left on the heap once the library is unloaded).
template <class T>
T& NeverDestroyed()
{
    alignas(T) static unsigned char storage[sizeof(T)];
    static T* object = new (storage) T;
    return *object;
}

std::recursive_mutex& RegistryLock() { return NeverDestroyed<std::recursive_mutex>(); }

std::set<CPatchImpl*>& Registry() { return NeverDestroyed<std::set<CPatchImpl*>>(); }

// Resolution epochs are unique across patches: a signature that moves to
// another patch never finds its old answers valid there.
std::uint64_t NewResolutionEpoch()
{
    static std::atomic<std::uint64_t> last{0};
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

// Marks the signatures on the walk of one resolution: meeting one again is a loop.
constexpr std::uint64_t kOnTheWalk = ~std::uint64_t{0};

IBlockOperations* OperationsOf(IBlock* block) { return CheckCastResult(remembered_cast<IBlockOperations>(block)); }

CBlockSignatureImpl* SignatureOf(IBlock* block)
{
    return CheckCastResult(remembered_cast<CBlockSignatureImpl>(OperationsOf(block)->GetSignature()));
}

CBlockSchedulingInfoImpl* SchedulingOf(IBlock* block)
{
    return remembered_cast<CBlockSchedulingInfoImpl>(OperationsOf(block)->GetSchedulingInfo());
}

bool IsPatchPin(const IPin* pin) { return remembered_cast<const CPatchPinImpl>(pin) != nullptr; }

bool IsSyncIn(const IPin* pin) { return remembered_cast<const CBlockSyncInPinImpl>(pin) != nullptr; }

// Every pin of a block: inputs, outputs, the pins of parameters and of
// standard parameters and the sync pins made so far (the others have no links).
std::vector<IBlockPin*> PinsOf(CBlockSignatureImpl& signature)
{
    std::vector<IBlockPin*> pins;
    const auto collect = [&pins](auto* collection) {
        for (std::int32_t i = 0; i < collection->GetCount(); ++i)
            pins.push_back(collection->GetAt(i)->GetPin());
    };
    collect(signature.GetInputs());
    collect(signature.GetOutputs());
    signature.ForEachMadeParameterPin([&](IBlockPin* pin) { pins.push_back(pin); });
    if (ISyncInPinSignature* syncIn = signature.MadeSyncInSignature())
        pins.push_back(syncIn->GetPin());
    if (ISyncOutPinSignature* syncOut = signature.MadeSyncOutSignature())
        pins.push_back(syncOut->GetPin());
    return pins;
}

}  // namespace

CPatchImpl::CPatchImpl(IKernelServices* services, IKernel* kernel)
    : CObjectImpl(services, nullptr),
      m_blocks(new CObjectCollectionImpl<IBlock>),
      m_links(new CLinkCollectionImpl),
      m_patchPins(new CObjectCollectionImpl<IPatchPin>),
      m_customObjects(new CCollectionImpl<ICollection<ICustomObject>>),
      m_resolutionEpoch(NewResolutionEpoch())
{
    if (!kernel)
        throw MessageException(patch_messages::kNullPointerToKernel);
    m_kernel = kernel;
    try {
        if (services->HasProperty("kernel", "min_parameter_value_changed_notification_level"))
            m_notificationLevel = services->GetPropertyInt("kernel", "min_parameter_value_changed_notification_level");
    } catch (const IException&) {
        // The default level stays.
    }
    m_dispatcher = PatchModelServices(services).GetEventDispatcher();
}

CPatchImpl::~CPatchImpl() { Clear(); }

std::int32_t CPatchImpl::AddRef()
{
    std::lock_guard<std::recursive_mutex> guard(RegistryLock());
    if (++m_references == 1)
        Registry().insert(this);
    return m_references;
}

std::int32_t CPatchImpl::Release()
{
    std::int32_t count = 0;
    {
        std::lock_guard<std::recursive_mutex> guard(RegistryLock());
        count = --m_references;
        if (count == 0)
            Registry().erase(this);
    }
    if (count == 0)
        delete this;
    else if (count == 1)
        LetTheProfilerGo();
    return count;
}

// The engines keep the patch's own profiling infos in the profiler, which
// holds one reference to the patch while it keeps any: with no other left,
// the infos go, and the patch with them. A patch closed by a host that keeps
// running (a remote client's, a document of the editor) was kept otherwise
// to the kernel's end, with every block of it.
void CPatchImpl::LetTheProfilerGo()
{
    IKernelServices* services = GetKernelServices();
    IProfiler* profiler = services ? services->GetKernelProfiler() : nullptr;
    if (!profiler)
        return;
    try {
        const counted<IProfilingInfoCollection> infos(profiler->GetObjectProfilingInfos(this));
        const std::int32_t count = infos ? infos->GetCount() : 0;
        // The last removal may end the patch: nothing of it is used after.
        for (std::int32_t i = 0; i < count; ++i)
            profiler->RemoveProfilingInfo(infos->GetAt(i));
    } catch (const IException&) {
        // A profiler that cannot say keeps the patch, as before.
    }
}

IPatch* CPatchImpl::get_open_patch(INST_ID instanceID)
{
    std::lock_guard<std::recursive_mutex> guard(RegistryLock());
    for (CPatchImpl* patch : Registry()) {
        if (patch->GetInstanceID() == instanceID) {
            patch->AddRef();
            return patch;
        }
    }
    throw std::runtime_error("CPatchImpl::get_open_patch( INST_ID instance_id = " + std::to_string(instanceID) +
                             " ) - not found");
}

std::set<INST_ID> CPatchImpl::GetOpenPatchIds(bool outermostOnly)
{
    std::lock_guard<std::recursive_mutex> guard(RegistryLock());
    std::set<INST_ID> ids;
    for (const CPatchImpl* patch : Registry())
        if (!outermostOnly || !patch->IsInnerPatch())
            ids.insert(patch->GetInstanceID());
    return ids;
}

void CPatchImpl::Clear()
{
    ForgetResolvedDatatypes();
    for (std::int32_t i = 0; i < m_links->GetCount(); ++i)
        if (ILink* link = m_links->GetAt(i))
            link->Disconnect();
    m_links->Clear();
    m_patchPins->Clear();
    m_subpatchInputPinBlocks.clear();
    m_subpatchOutputPinBlocks.clear();
    m_subpatchParameterPinBlocks.clear();
    m_labelToBlock.clear();
    m_blockToLabel.clear();
    // Blocks that outlive the patch no longer point to it. The profiler lets
    // each block go as RemoveBlock has it do: it holds every block of a patch
    // until then, and with the block whatever the block holds (a subpatch's
    // inner patch), so that a patch closed by a host that keeps running (a
    // remote client's, an editor's document) was kept to the kernel's end.
    // The collection holds the blocks until they are all let go.
    std::vector<IObject*> blocks;
    blocks.reserve(static_cast<std::size_t>(m_blocks->GetCount()));
    for (std::int32_t i = 0; i < m_blocks->GetCount(); ++i) {
        IBlock* block = m_blocks->GetAt(i);
        if (auto* signature = remembered_cast<CBlockSignatureImpl>(OperationsOf(block)->GetSignature()))
            signature->SetPatch(nullptr);
        blocks.push_back(block);
    }
    try {
        ReleaseProfilingInfos(blocks);
    } catch (const IException&) {
        // A profiler that cannot say costs the blocks' memory only.
    }
    m_blocks->Clear();
    m_members.clear();
    m_customObjects->Clear();
}

// ---- Update brackets --------------------------------------------------------

IPatch* CPatchImpl::BeginUpdate()
{
    ++m_updateCount;
    return this;
}

void CPatchImpl::EndUpdate()
{
    if (--m_updateCount <= 0)
        EndUpdateNotification();
}

IPatchModelEvents* CPatchImpl::Events() const { return remembered_cast<IPatchModelEvents>(m_dispatcher); }

void CPatchImpl::EndUpdateNotification()
{
    if (IPatchModelEvents* events = Events())
        events->FirePatchTopologyChanged(this);
    if (!m_pinBlocksChanged)
        return;
    counted<CCollectionImpl<ICollection<IBlock>>> outputs(new CCollectionImpl<ICollection<IBlock>>);
    for (IBlock* outputPinBlock : m_subpatchOutputPinBlocks)
        outputs->Add(outputPinBlock);
    for (IBlock* inputPinBlock : m_subpatchInputPinBlocks)
        remembered_cast<ISubpatchInputPinBlock>(inputPinBlock)->SetOutputPinBlocks(outputs.get());
    m_pinBlocksChanged = false;
}

// ---- Pin graph --------------------------------------------------------------

void CPatchImpl::Upstream(IPin* pin, PinSet& visited, PinSet& result)
{
    if (!pin || !visited.insert(pin).second)
        return;
    auto* patchPin = remembered_cast<CPatchPinImpl>(pin);
    if (!patchPin)
        result.insert(pin);
    ILinkCollection* links = HasIncomingLinks(*pin) ? pin->GetIncomingLinks() : nullptr;
    for (std::int32_t i = 0; links && i < links->GetCount(); ++i) {
        IPin* source = links->GetAt(i)->GetSourcePin();
        if (IsPatchPin(source))
            Upstream(source, visited, result);
        else if (source)
            result.insert(source);
    }
    if (patchPin && *patchPin->GetName())
        for (std::int32_t i = 0; i < m_patchPins->GetCount(); ++i)
            if (IPatchPin* other = m_patchPins->GetAt(i); std::strcmp(other->GetName(), patchPin->GetName()) == 0)
                Upstream(other, visited, result);
}

void CPatchImpl::Downstream(IPin* pin, bool leaveOutSyncIn, PinSet& visited, PinSet& result)
{
    if (!pin || !visited.insert(pin).second)
        return;
    auto* patchPin = remembered_cast<CPatchPinImpl>(pin);
    if (!patchPin)
        result.insert(pin);
    ILinkCollection* links = HasOutgoingLinks(*pin) ? pin->GetOutgoingLinks() : nullptr;
    for (std::int32_t i = 0; links && i < links->GetCount(); ++i) {
        IPin* target = links->GetAt(i)->GetTargetPin();
        if (IsPatchPin(target))
            Downstream(target, leaveOutSyncIn, visited, result);
        else if (target && !(leaveOutSyncIn && IsSyncIn(target)))
            result.insert(target);
    }
    if (patchPin && *patchPin->GetName())
        for (std::int32_t i = 0; i < m_patchPins->GetCount(); ++i)
            if (IPatchPin* other = m_patchPins->GetAt(i); std::strcmp(other->GetName(), patchPin->GetName()) == 0)
                Downstream(other, leaveOutSyncIn, visited, result);
}

CPatchImpl::PinSet CPatchImpl::UpstreamOf(IPin* pin)
{
    // A block pin that nothing feeds, most pins of a patch, needs no walk.
    if (pin && !HasIncomingLinks(*pin) && !IsPatchPin(pin))
        return {pin};
    PinSet visited, result;
    Upstream(pin, visited, result);
    return result;
}

CPatchImpl::PinSet CPatchImpl::DownstreamOf(IPin* pin, bool leaveOutSyncIn)
{
    // A block pin that feeds nothing needs no walk either.
    if (pin && !HasOutgoingLinks(*pin) && !IsPatchPin(pin))
        return {pin};
    PinSet visited, result;
    Downstream(pin, leaveOutSyncIn, visited, result);
    return result;
}

CPatchImpl::PinSet CPatchImpl::GetConnectedPins(IPin* pin, bool leaveOutStart)
{
    PinSet result = UpstreamOf(pin);
    if (leaveOutStart)
        result.erase(pin);
    return result;
}

CPatchImpl::PinSet CPatchImpl::GetLinkedPins(IPin* pin, bool leaveOutSyncIn)
{
    PinSet result = DownstreamOf(pin, leaveOutSyncIn);
    result.erase(pin);
    return result;
}

IPin* CPatchImpl::GetFeedingPin(IPin* pin)
{
    IPin* feeding = nullptr;
    for (IPin* candidate : GetConnectedPins(pin, true)) {
        if (!remembered_cast<IBlockPin>(candidate))
            continue;
        if (feeding)
            throw CLogicExceptionImpl();
        feeding = candidate;
    }
    return feeding;
}

bool CPatchImpl::PairsLinkable(const PinSet& sources, const PinSet& targets)
{
    for (IPin* source : sources)
        for (IPin* target : targets)
            if (!source->CanLinkTo(target) || !target->CanBeLinkedFrom(source))
                return false;
    return true;
}

bool CPatchImpl::CanLink(IPin* source, IPin* target)
{
    if (!source || !target)
        return false;
    const PinSet sources = UpstreamOf(source);
    const PinSet targets = DownstreamOf(target, true);
    if (!PairsLinkable(sources, targets))
        return false;
    // One source per input, also across patch pins.
    for (IPin* fed : targets) {
        auto* input = remembered_cast<IBlockPin>(fed);
        if (!input || !remembered_cast<IInputPinSignature>(input->GetPinSignature()))
            continue;
        PinSet feeding = sources;
        const PinSet existing = GetConnectedPins(fed, true);
        feeding.insert(existing.begin(), existing.end());
        if (feeding.size() > 1)
            return false;
    }
    return true;
}

void CPatchImpl::ValidatePinConnections(CPatchPinImpl* pin)
{
    if (!PairsLinkable(UpstreamOf(pin), DownstreamOf(pin, true)))
        throw MessageException(patch_messages::kBadConnection);
}

void CPatchImpl::ForgetResolvedDatatypes() { m_resolutionEpoch = NewResolutionEpoch(); }

IPin* CPatchImpl::FirstFeedingPin(IPin* pin)
{
    // An input fed by one link from a block pin, the usual case, needs no walk.
    if (!HasIncomingLinks(*pin) && !IsPatchPin(pin))
        return nullptr;
    ILinkCollection* links = pin->GetIncomingLinks();
    if (links->GetCount() == 1 && !IsPatchPin(pin)) {
        IPin* source = links->GetAt(0)->GetSourcePin();
        if (source && !IsPatchPin(source))
            return source;
    }
    const PinSet upstream = GetConnectedPins(pin, true);
    return upstream.empty() ? nullptr : *upstream.begin();
}

// Follows the pin back, through outputs in place of or inheriting from an
// input and through the pin that feeds a generic input, to a declared class;
// a loop or an unfed generic input leaves it unknown. Every signature on the
// way remembers the answer, so that the next link along a chain takes one
// step, whichever end the chain is linked from.
IObjectClass* CPatchImpl::ResolvePinDatatype(IBlockPinSignature* signature)
{
    // The signatures on the walk; they forget it again when a lookup throws.
    struct Walk {
        std::vector<ResolvedDatatype*> slots;
        bool done = false;
        ~Walk()
        {
            if (!done)
                for (ResolvedDatatype* slot : slots)
                    *slot = {};
        }
    } walk;
    const auto answer = [&](IObjectClass* datatypeClass) {
        for (ResolvedDatatype* slot : walk.slots)
            *slot = {datatypeClass, m_resolutionEpoch};
        walk.done = true;
        return datatypeClass;
    };
    // The slot's answer when it has one; otherwise the signature joins the walk.
    const auto known = [&](ResolvedDatatype& slot, IObjectClass*& result) {
        if (slot.epoch == m_resolutionEpoch || slot.epoch == kOnTheWalk) {
            result = slot.epoch == kOnTheWalk ? nullptr : slot.datatypeClass;
            return true;
        }
        slot.epoch = kOnTheWalk;
        walk.slots.push_back(&slot);
        return false;
    };
    IObjectClass* result = nullptr;
    while (signature) {
        if (auto* output = remembered_cast<COutputPinSignatureImpl>(signature)) {
            if (known(output->Resolved(), result))
                return answer(result);
            if (output->HasInPlaceId())
                signature = output->GetInPlaceInput();
            else if (output->HasInheritedId())
                signature = output->GetInheritedInput();
            else
                return answer(output->GetDatatypeClass());
            continue;
        }
        auto* input = remembered_cast<CInputPinSignatureImpl>(signature);
        if (!input)
            return answer(signature->GetDatatypeClass());
        if (known(input->Resolved(), result))
            return answer(result);
        IObjectClass* datatypeClass = input->GetDatatypeClass();
        const auto* declared = remembered_cast<const IDatatypeClass>(datatypeClass);
        const bool hasInterfaces =
            declared && declared->GetInterfaces() && declared->GetInterfaces()->GetCount() > 0;
        if (!IsGenericClass(GetKernelServices(), datatypeClass) || hasInterfaces)
            return answer(datatypeClass);
        auto* feeding = remembered_cast<IBlockPin>(FirstFeedingPin(input->GetPin()));
        signature = feeding ? feeding->GetPinSignature() : nullptr;
    }
    return answer(nullptr);
}

bool CPatchImpl::Forget(ResolvedDatatype& resolved) const
{
    if (resolved.epoch != m_resolutionEpoch)
        return false;
    resolved = {};
    return true;
}

void CPatchImpl::ForgetResolvedFrom(IPin* start)
{
    std::vector<IPin*> pending;
    if (IsPatchPin(start)) {
        for (IPin* pin : DownstreamOf(start, false))
            pending.push_back(pin);
    } else {
        pending.push_back(start);
    }
    while (!pending.empty()) {
        auto* pin = remembered_cast<IBlockPin>(pending.back());
        pending.pop_back();
        auto* input = pin ? remembered_cast<CInputPinSignatureImpl>(pin->GetPinSignature()) : nullptr;
        if (!input || !Forget(input->Resolved()))
            continue;
        auto* operations = remembered_cast<IBlockOperations>(input->GetOwnerBlock());
        auto* signature =
            operations ? remembered_cast<IBlockSignatureOperations>(operations->GetSignature()) : nullptr;
        if (!signature)
            continue;
        IPinSignatureCollection<IOutputPinSignature>* outputs = signature->GetOutputs();
        for (std::int32_t i = 0; i < outputs->GetCount(); ++i) {
            auto* output = remembered_cast<COutputPinSignatureImpl>(outputs->GetAt(i));
            const bool follows = output && (std::strcmp(output->GetInPlaceId(), input->GetID()) == 0 ||
                                            std::strcmp(output->GetInheritedId(), input->GetID()) == 0);
            if (follows && Forget(output->Resolved()))
                for (IPin* next : GetLinkedPins(output->GetPin(), false))
                    pending.push_back(next);
        }
    }
}

// ---- Links ------------------------------------------------------------------

void CPatchImpl::ValidatePin(IPin* pin) const
{
    if (!pin)
        throw MessageException(patch_messages::kNullPinPointer);
    if (auto* blockPin = remembered_cast<IBlockPin>(pin); blockPin && !blockPin->GetBlock())
        throw MessageException(patch_messages::kNullPointerToBlock);
}

ILink* CPatchImpl::Link(IPin* source, IPin* target)
{
    Bracket bracket(*this);
    ValidatePin(source);
    ValidatePin(target);
    if (!CanLink(source, target))
        throw MessageException(patch_messages::kPinsCannotBeLinked);
    counted<ILink> link(new CLinkImpl(GetKernelServices(), source, target));
    m_links->Add(link.get());
    ForgetResolvedFrom(target);
    ApplySubpatchPinNames(source, target);
    return link.get();
}

void CPatchImpl::InheritTexts(ISubpatchPinBlock& pinBlock, IBlockPin& other, const char* kind)
{
    IBlockPinSignature* signature = CheckCastResult(other.GetPinSignature());
    if (IsEmptyText(pinBlock.GetPinID()) && pinBlock.InheritsID()) {
        const auto labelled = m_blockToLabel.find(other.GetBlock());
        const std::string label = labelled != m_blockToLabel.end() ? *labelled->second : "";
        pinBlock.SetPinID((label + kind + signature->GetID()).c_str());
    }
    if (IsEmptyText(pinBlock.GetPinName()) && pinBlock.InheritsName())
        pinBlock.SetPinName(signature->GetName());
    if (IsEmptyText(pinBlock.GetPinDescription()) && pinBlock.InheritsDescription())
        pinBlock.SetPinDescription(signature->GetDescription());
}

void CPatchImpl::ApplySubpatchPinNames(IPin* source, IPin* target)
{
    auto* sourcePin = remembered_cast<IBlockPin>(source);
    auto* targetPin = remembered_cast<IBlockPin>(target);
    if (sourcePin && targetPin) {
        if (auto* pinBlock = remembered_cast<ISubpatchPinBlock>(sourcePin->GetBlock())) {
            IBlockPinSignature* signature = CheckCastResult(targetPin->GetPinSignature());
            auto* input = remembered_cast<IInputPinSignature>(signature);
            auto* parameter = remembered_cast<IParameterPinSignature>(signature);
            InheritTexts(*pinBlock, *targetPin, input ? "::input::" : parameter ? "::parameter::" : "::");
            if (auto* inputBlock = remembered_cast<ISubpatchInputPinBlock>(pinBlock); inputBlock && input) {
                if (!inputBlock->GetPinDatatypeClass()) {
                    inputBlock->SetPinDatatypeClass(input->GetDatatypeClass());
                    inputBlock->SetRequiredInterfaces(input->GetRequiredInterfaces());
                }
                if (inputBlock->InheritsRequiredForInitialization())
                    inputBlock->TakeRequiredForInitialization(input->IsRequiredForInitialization());
                if (inputBlock->InheritsRequiredForExecution())
                    inputBlock->TakeRequiredForExecution(input->IsRequiredForExecution());
                if (inputBlock->InheritsActivatesSubpatch()) {
                    IBlockSchedulingInfo* scheduling = OperationsOf(targetPin->GetBlock())->GetSchedulingInfo();
                    bool activates = false;
                    if (scheduling && scheduling->IsEventBasedActivation()) {
                        IEventBasedActivationInfo* events = scheduling->GetEventBasedActivationInfo();
                        if (!events)
                            throw CLogicExceptionImpl("NULL pointer returned by GetEventBasedActivationInfo()");
                        activates = events->IsInputActivation(input->GetID());
                    }
                    inputBlock->TakeActivatesSubpatch(activates);
                }
            }
            if (auto* parameterBlock = remembered_cast<ISubpatchParameterPinBlock>(pinBlock);
                parameterBlock && parameter && !parameterBlock->GetPinDatatypeClass()) {
                IBlock* owner = targetPin->GetBlock();
                auto* layout = owner ? remembered_cast<IBlockLayoutOperations>(OperationsOf(owner)->GetLayout()) : nullptr;
                parameterBlock->Configure(parameter, layout && layout->GetParameterFlag(parameter->GetID()));
            }
        }
    }
    if (sourcePin && targetPin) {
        if (auto* pinBlock = remembered_cast<ISubpatchPinBlock>(targetPin->GetBlock())) {
            IBlockPinSignature* signature = CheckCastResult(sourcePin->GetPinSignature());
            InheritTexts(*pinBlock, *sourcePin,
                         remembered_cast<IOutputPinSignature>(signature) ? "::output::" : "::");
            if (remembered_cast<ISubpatchOutputPinBlock>(pinBlock) && !pinBlock->GetPinDatatypeClass())
                pinBlock->SetPinDatatypeClass(signature->GetDatatypeClass());
        }
    }
}

void CPatchImpl::Unlink(IPin* source, IPin* target)
{
    Bracket bracket(*this);
    ValidatePin(source);
    ValidatePin(target);
    const std::int32_t index = m_links->IndexOf(source, target);
    counted<ILink> link(m_links->GetAt(index));
    m_links->RemoveAt(index);
    link->Disconnect();
    ForgetResolvedFrom(target);
}

IPatchPin* CPatchImpl::AddPatchPin()
{
    Bracket bracket(*this);
    try {
        counted<IPatchPin> pin(new CPatchPinImpl(GetKernelServices(), this));
        m_patchPins->Add(pin.get());
        return pin.get();
    } catch (const std::bad_alloc&) {
        throw MessageException(patch_messages::kOutOfMemory);
    }
}

void CPatchImpl::RemovePatchPin(IPatchPin* pin)
{
    Bracket bracket(*this);
    if (!pin)
        throw MessageException(patch_messages::kNullPinPointer);
    m_patchPins->Remove(pin);
    ForgetResolvedDatatypes();
}

ICustomObject* CPatchImpl::AddCustomObject()
{
    try {
        counted<ICustomObject> object(new CCustomObjectImpl(GetKernelServices()));
        m_customObjects->Add(object.get());
        return object.get();
    } catch (const std::bad_alloc&) {
        throw MessageException(patch_messages::kOutOfMemory);
    }
}

void CPatchImpl::RemoveCustomObject(ICustomObject* object)
{
    if (!object)
        throw CCollectionExceptionImpl();
    m_customObjects->Remove(object);
}

// ---- Blocks and labels ------------------------------------------------------

bool CPatchImpl::IsLabelTaken(const std::string& label) const { return m_labelToBlock.count(label) != 0; }

std::string CPatchImpl::MakeUniqueLabel(IBlock* block, const char* requested) const
{
    // The class name only when the label is made of it.
    auto className = [block] {
        const IObjectClass* blockClass = block->GetClass();
        return blockClass ? std::string(TextOrEmpty(blockClass->GetName())) : std::string();
    };
    std::string label = IsEmptyText(requested) ? className() + "_1" : requested;
    if (!IsLabelTaken(label))
        return label;
    std::string base = className();
    int number = 1;
    if (const auto underscore = label.rfind('_'); underscore != std::string::npos) {
        base = label.substr(0, underscore);
        number = underscore + 1 == label.size() ? 0 : 1;
    }
    std::string candidate;
    do
        candidate = base + "_" + std::to_string(++number);
    while (IsLabelTaken(candidate));
    return candidate;
}

void CPatchImpl::AddBlock(IBlock* block, const char* label)
{
    Bracket bracket(*this);
    if (!block)
        throw MessageException(patch_messages::kNullPointerToBlock);
    if (m_members.count(block))
        throw MessageException(patch_messages::kBlockAlreadyAdded);
    CBlockSignatureImpl* signature = SignatureOf(block);
    m_blocks->Add(block);
    m_members.insert(block);
    signature->SetPatch(this);
    if (CBlockSchedulingInfoImpl* scheduling = SchedulingOf(block))
        scheduling->SetRunState(0);
    SetBlockLabel(block, MakeUniqueLabel(block, label).c_str());
    DeclareProfilingInfos(block);
    const bool input = remembered_cast<ISubpatchInputPinBlock>(block) != nullptr;
    const bool output = remembered_cast<ISubpatchOutputPinBlock>(block) != nullptr;
    const bool parameter = remembered_cast<ISubpatchParameterPinBlock>(block) != nullptr;
    if (input)
        m_subpatchInputPinBlocks.insert(block);
    if (output)
        m_subpatchOutputPinBlocks.insert(block);
    if (parameter)
        m_subpatchParameterPinBlocks.insert(block);
    if (input || output || parameter)
        m_pinBlocksChanged = true;
}

namespace {

const std::span<const char* const> kBlockPhases(profiling::kPhaseNames, profiling::kBlockPhaseCount);

}  // namespace

void CPatchImpl::DeclareProfilingInfos(IBlock* block)
{
    if (IPatchModelProfiler* profiler = PatchModelServices(GetKernelServices()).GetProfiler())
        profiler->DeclareProfilingInfos(block, profiling::kClasses, kBlockPhases);
}

void CPatchImpl::ReleaseProfilingInfos(std::span<IObject* const> blocks)
{
    if (IPatchModelProfiler* profiler = PatchModelServices(GetKernelServices()).GetProfiler())
        profiler->ReleaseProfilingInfos(blocks, profiling::kClasses, kBlockPhases);
}

void CPatchImpl::UnlinkPinsOf(IBlock* block)
{
    for (IBlockPin* pin : PinsOf(*SignatureOf(block))) {
        while (HasIncomingLinks(*pin)) {
            ILink* link = pin->GetIncomingLinks()->GetAt(0);
            Unlink(link->GetSourcePin(), pin);
        }
        while (HasOutgoingLinks(*pin)) {
            ILink* link = pin->GetOutgoingLinks()->GetAt(0);
            Unlink(pin, link->GetTargetPin());
        }
    }
}

void CPatchImpl::RemoveBlock(IBlock* block)
{
    Bracket bracket(*this);
    if (!block || !m_members.count(block))
        throw MessageException(patch_messages::kBlockNeverAdded);
    // Held to the end: the profiler, which lets it go below, may have held
    // its last reference.
    const counted<IBlock> held(block);
    // A removed block takes its links with it.
    UnlinkPinsOf(block);
    const bool wasPinBlock = m_subpatchInputPinBlocks.erase(block) + m_subpatchOutputPinBlocks.erase(block) +
                                 m_subpatchParameterPinBlocks.erase(block) >
                             0;
    if (wasPinBlock)
        m_pinBlocksChanged = true;
    IObject* const leaving[] = {block};
    ReleaseProfilingInfos(leaving);
    SignatureOf(block)->SetPatch(nullptr);
    if (const auto found = m_blockToLabel.find(block); found != m_blockToLabel.end()) {
        m_labelToBlock.erase(*found->second);
        m_blockToLabel.erase(found);
    }
    m_blocks->Remove(block);
    m_members.erase(block);
}

const char* CPatchImpl::GetBlockLabel(IBlock* block)
{
    const auto found = m_blockToLabel.find(block);
    if (found == m_blockToLabel.end())
        throw CCollectionExceptionImpl(block ? block->GetInstanceID() : INST_ID{0});
    return found->second->c_str();
}

void CPatchImpl::SetBlockLabel(IBlock* block, const char* label)
{
    if (!block)
        throw MessageException(patch_messages::kNullPointerToBlock);
    if (IsEmptyText(label))
        throw MessageException(patch_messages::kEmptyLabel);
    if (const auto taken = m_labelToBlock.find(label);
        taken != m_labelToBlock.end() && taken->second->GetInstanceID() != block->GetInstanceID())
        throw MessageException(patch_messages::kDuplicateLabel);
    // A copy first: the label may be the block's own (GetBlockLabel), erased here.
    std::string text = label;
    if (const auto old = m_blockToLabel.find(block); old != m_blockToLabel.end())
        m_labelToBlock.erase(*old->second);
    const auto labelled = m_labelToBlock.insert_or_assign(std::move(text), block).first;
    m_blockToLabel[block] = &labelled->first;
    if (m_subpatchOutputPinBlocks.count(block))
        for (IBlock* inputPinBlock : m_subpatchInputPinBlocks)
            remembered_cast<ISubpatchInputPinBlock>(inputPinBlock)->OnOutputPinBlockRelabelled(block);
}

IBlock* CPatchImpl::GetBlock(const char* label)
{
    const auto found = m_labelToBlock.find(TextOrEmpty(label));
    if (found == m_labelToBlock.end())
        throw CCollectionExceptionImpl(TextOrEmpty(label));
    return found->second;
}

const IBlock* CPatchImpl::GetBlock(const char* label) const { return const_cast<CPatchImpl*>(this)->GetBlock(label); }

bool CPatchImpl::HasBlock(const char* label) const { return m_labelToBlock.count(TextOrEmpty(label)) != 0; }

// ---- Parameter changes ------------------------------------------------------

void CPatchImpl::SetEngine(IPatchEngine* engine)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_engine = engine;
}

IPatchEngine* CPatchImpl::GetEngine() const
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return m_engine;
}

namespace {

// The patch a block lies in (its signature's), or null.
const CPatchImpl* PatchOfBlock(const IObject* object)
{
    auto* operations = dynamic_cast<IBlockOperations*>(const_cast<IObject*>(object));
    auto* signature = operations ? dynamic_cast<CBlockSignatureImpl*>(operations->GetSignature()) : nullptr;
    return signature ? dynamic_cast<const CPatchImpl*>(signature->GetPatch()) : nullptr;
}

}  // namespace

const CPatchImpl& CPatchImpl::OutermostPatch() const
{
    const CPatchImpl* patch = this;
    // Bounded: a patch never holds itself, but a broken chain ends the walk.
    for (int depth = 0; depth < 1024; ++depth) {
        ISubpatchBlockOperations* holder = patch->m_subpatchBlock.load(std::memory_order_acquire);
        if (!holder)
            break;
        const CPatchImpl* outer = PatchOfBlock(dynamic_cast<const IObject*>(holder));
        if (!outer || outer == patch)
            break;
        patch = outer;
    }
    return *patch;
}

const CPatchImpl* CPatchImpl::OutermostPatchOf(const IObject* object)
{
    const auto* patch = dynamic_cast<const CPatchImpl*>(object);
    if (!patch)
        patch = PatchOfBlock(object);
    return patch ? &patch->OutermostPatch() : nullptr;
}

std::string CPatchImpl::OpenedNameRefusal(IBlock* block, const char* pinID, std::uint32_t kinds,
                                          const std::string& name) const
{
    const CPatchImpl& outermost = OutermostPatch();
    std::shared_ptr<const IOpenedNameRule> rule;
    {
        std::lock_guard guard(outermost.m_nameRuleLock);
        rule = outermost.m_nameRule;
    }
    return rule ? rule->Refusal(block, pinID ? pinID : "", kinds, name) : std::string();
}

void CPatchImpl::HoldNamesTo(std::shared_ptr<const IOpenedNameRule> rule)
{
    std::lock_guard guard(m_nameRuleLock);
    if (!m_nameRule)
        m_nameRule = std::move(rule);
}

bool CPatchImpl::NamesHeld() const
{
    std::lock_guard guard(m_nameRuleLock);
    return m_nameRule != nullptr;
}

ISubpatchBlockOperations* CPatchImpl::GetSubpatchBlock() const
{
    ISubpatchBlockOperations* block = m_subpatchBlock.load(std::memory_order_acquire);
    if (!block)
        throw MessageException(patch_messages::kNullPointerToSubpatch);
    return block;
}

bool CPatchImpl::SetBlockParameterValue(IBlock* block, const char* parameterID, IDatatype* value)
{
    if (!block)
        throw MessageException(patch_messages::kNullPointerToBlock);
    if (!parameterID)
        throw MessageException(patch_messages::kNullPinPointer);
    return SetBlockParameterValue(block, SignatureOf(block)->GetParameter(parameterID), value, nullptr);
}

bool CPatchImpl::SetBlockParameterValue(IBlock* block, IParameterPinSignature* parameter, IDatatype* value)
{
    return SetBlockParameterValue(block, parameter, value, nullptr);
}

bool CPatchImpl::SetBlockParameterValue(IBlock* block, IParameterPinSignature* parameter, IDatatype* value,
                                        ParameterChangedCallback* originator)
{
    return SetParameterValue(block, parameter, value, originator);
}

bool CPatchImpl::ApplyStandardParameter(IBlock* block, IParameterPinSignature* parameter, IDatatype* value,
                                        ParameterChangedCallback* originator, bool& handled)
{
    const char* id = parameter->GetID();
    handled = std::strncmp(id, "kernel::", 8) == 0 &&
              (std::strcmp(id, "kernel::active_trigger") == 0 || std::strcmp(id, "kernel::active_status") == 0 ||
               std::strcmp(id, "kernel::run_level") == 0 || std::strcmp(id, "kernel::sync_in_mode") == 0 ||
               std::strcmp(id, "kernel::log_level") == 0);
    if (!handled)
        return false;
    CBlockSchedulingInfoImpl* scheduling = CheckCastResult(SchedulingOf(block));
    CBlockSignatureImpl* signature = SignatureOf(block);
    IPatchModelEvents* events = Events();
    const auto fire = [&](IParameterPinSignature* changed, ParameterChangedCallback* on) {
        if (events)
            events->FireParameterValueChanged(block, changed, changed->GetDatatype(), on);
    };
    if (std::strcmp(id, "kernel::active_trigger") == 0) {
        const bool active = !scheduling->IsActive();
        scheduling->SetActive(active);
        fire(parameter, originator);
        IParameterPinSignature* status = signature->GetActiveStatusParameter();
        CheckCastResult(remembered_cast<IBool>(status->GetDatatype()))->SetValue(active);
        if (events)
            events->FireParameterValueChanged(block, status, status->GetDatatype());
    } else if (std::strcmp(id, "kernel::active_status") == 0) {
        const bool active = CheckCastResult(remembered_cast<IBool>(value))->GetValue();
        if (active != scheduling->IsActive()) {
            parameter->GetDatatype()->CopyFrom(value);
            scheduling->SetActive(active);
            fire(parameter, originator);
        }
    } else if (std::strcmp(id, "kernel::run_level") == 0) {
        parameter->GetDatatype()->CopyFrom(value);
        scheduling->SetRunLevel(CheckCastResult(remembered_cast<IInt>(value))->GetValue());
    } else if (std::strcmp(id, "kernel::sync_in_mode") == 0) {
        const std::int32_t mode = CheckCastResult(remembered_cast<IInt>(value))->GetValue();
        if (mode != scheduling->GetSyncInMode()) {
            parameter->GetDatatype()->CopyFrom(value);
            scheduling->SetSyncInMode(mode);
            fire(parameter, originator);
        }
    } else {
        parameter->GetDatatype()->CopyFrom(value);
        fire(parameter, originator);
    }
    return true;
}

bool CPatchImpl::SetParameterValue(IBlock* block, IParameterPinSignature* parameter, IDatatype* value,
                                   ParameterChangedCallback* originator)
{
    if (!block)
        return false;  // refused, like a change that the block does not take
    std::int32_t depth = 0;
    {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        if (m_parameterNesting > 0 && m_parameterOwner != std::this_thread::get_id())
            return false;
        depth = ++m_parameterNesting;
        m_parameterOwner = std::this_thread::get_id();
    }
    return ChangeParameterValue(block, parameter, value, originator, depth);
}

bool CPatchImpl::ChangeParameterValue(IBlock* block, IParameterPinSignature* parameter, IDatatype* value,
                                      ParameterChangedCallback* originator, std::int32_t depth,
                                      const ChangeFrame& frame, bool* queued)
{
    // Left also when something other than a kernel exception goes through:
    // a change left open would refuse every later one of other threads.
    struct Leave {
        CPatchImpl& patch;
        ~Leave() { patch.LeaveParameterChange(); }
    } leave{*this};
    bool result = false;
    try {
        if (!parameter || !value)
            throw MessageException(patch_messages::kNullPinPointer);
        bool handled = false;
        result = ApplyStandardParameter(block, parameter, value, originator, handled);
        if (!handled) {
            bool posted = false;
            CBlockSchedulingInfoImpl* scheduling = SchedulingOf(block);
            IPatchEngine* engine = GetEngine();
            if (scheduling && scheduling->GetRunState() != 0 && engine) {
                engine->PostParameterChange(block, parameter, value, originator, frame);
                result = posted = true;
                if (queued)
                    *queued = true;
            } else {
                const auto change = [&] { return OperationsOf(block)->SetParameterValue(parameter, value); };
                result = frame ? frame(change) : change();
                if (ISubpatchBlockOperations* holder = m_subpatchBlock.load(std::memory_order_acquire); result && holder)
                    holder->OnInnerParameterChanged(block, parameter);
            }
            // The caller's own change (at the notification level or above it)
            // is not told back to it, nor one the engine has taken to make
            // between executions; what blocks change in reply, and every
            // change inside a subpatch, is.
            IPatchModelEvents* events = Events();
            if (events && !posted && (depth > m_notificationLevel || m_subpatchBlock))
                events->FireParameterValueChanged(block, parameter, parameter->GetDatatype(), originator);
        }
    } catch (const IException&) {
        result = false;
    }
    return result;
}

void CPatchImpl::LeaveParameterChange()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (--m_parameterNesting == 0) {
        m_parameterOwner = std::thread::id();
        m_parameterChangeEnded.notify_all();
    }
}

CPatchImpl::OrderedChange CPatchImpl::SetBlockParameterValueInOrder(IBlock* block, IParameterPinSignature* parameter,
                                                                    IDatatype* value,
                                                                    std::chrono::steady_clock::duration wait,
                                                                    const ChangeFrame& frame)
{
    if (!block)
        return OrderedChange::kRefused;
    const std::thread::id self = std::this_thread::get_id();
    std::int32_t depth = 0;
    {
        std::unique_lock<std::recursive_mutex> guard(m_lock);
        if (!m_parameterChangeEnded.wait_for(guard, wait, [&] {
                return m_parameterNesting == 0 || m_parameterOwner == self;
            }))
            return OrderedChange::kBusy;
        depth = ++m_parameterNesting;
        m_parameterOwner = self;
    }
    bool queued = false;
    const bool taken = ChangeParameterValue(block, parameter, value, nullptr, depth, frame, &queued);
    return queued ? OrderedChange::kQueued : taken ? OrderedChange::kApplied : OrderedChange::kRefused;
}

void CPatchImpl::AfterParameterChanges(IBlock* block, std::function<void()> call)
{
    CBlockSchedulingInfoImpl* scheduling = block ? SchedulingOf(block) : nullptr;
    IPatchEngine* engine = GetEngine();
    if (scheduling && scheduling->GetRunState() != 0 && engine)
        engine->PostAfterParameterChanges(block, std::move(call));
    else
        call();
}

void CPatchImpl::ApplyParameterChanges(const std::vector<IPatchEngine::ParameterChange>& changes)
{
    if (IPatchEngine* engine = GetEngine()) {
        engine->PostParameterChanges(changes);
        return;
    }
    for (const auto& change : changes)
        SetBlockParameterValue(change.block, change.parameter, change.value, nullptr);
}

}  // namespace Qev
