#include "kernel/blocks/subpatch/subpatch_block_base.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "kernel/blocks/subpatch/subpatch_activation_pin.h"
#include "kernel/blocks/subpatch/subpatch_input_pin.h"
#include "kernel/blocks/subpatch/subpatch_output_pin.h"
#include "kernel/blocks/subpatch/subpatch_parameter_pin.h"
#include "kernel/objects/datatype_helpers.h"
#include "kernel/patch/block_pins.h"
#include "kernel/patch/opened_names.h"
#include "kernel/patch/pin_signature_impl.h"
#include "kernel/patch/scheduling_engine.h"
#include "kernel/patch/scheduling_info_impl.h"
#include "qev/IEngineReports.h"
#include "qev/IEngineServices.h"
#include "qev/IKernel.h"
#include "qev/IPins.h"

namespace Qev {

namespace {

constexpr const char* kPropertySet = "subpatch";
constexpr const char* kOwnerDrawnProperty = "owner_drawn_block";
constexpr const char* kNoDrawingBlock = "***";

IBlockOperations& OperationsOf(IBlock* block) { return *interface_cast<IBlockOperations>(block); }

IBlockLayoutOperations* LayoutOf(IBlock* block)
{
    return dynamic_cast<IBlockLayoutOperations*>(OperationsOf(block).GetLayout());
}

// Removes every link of the pin, in both directions.
void UnlinkPin(IPatch& patch, IBlockPin* pin)
{
    if (!pin)
        return;
    while (HasIncomingLinks(*pin))
        patch.Unlink(pin->GetIncomingLinks()->GetAt(0)->GetSourcePin(), pin);
    while (HasOutgoingLinks(*pin))
        patch.Unlink(pin, pin->GetOutgoingLinks()->GetAt(0)->GetTargetPin());
}

template <class T>
void UnlinkPins(IPatch& patch, IPinSignatureCollection<T>* pins)
{
    for (std::int32_t i = 0; i < pins->GetCount(); ++i)
        UnlinkPin(patch, pins->GetAt(i)->GetPin());
}

// The pin's id, or the pin block's label while the pin block has none.
template <class P>
std::string PinIDOf(IPatch& patch, P* pinBlock)
{
    const char* id = pinBlock->GetID();
    return IsEmptyText(id) ? TextOrEmpty(patch.GetBlockLabel(pinBlock)) : id;
}

// Two pin blocks that would give one pin: the rebuild fails instead of
// merging them into one pin.
template <class T>
void RequireNewPinID(IPinSignatureCollection<T>* pins, const std::string& id, const char* kind)
{
    if (pins->Contains(id.c_str()))
        throw CLogicExceptionImpl("Two subpatch %s pin blocks have the id \"%s\".\n", kind, id.c_str());
}

}  // namespace

CSubpatchBlockBaseImpl::CSubpatchBlockBaseImpl(const OBJECT_CREATIONCTX* context, IKernel* kernel)
    : CSubpatchKernelBlock(context, kernel)
{
}

CSubpatchBlockBaseImpl::~CSubpatchBlockBaseImpl()
{
    try {
        // Unregistered while the pin blocks live: they go with the inner patch.
        if (IKernelEventDispatcher* events = KernelEvents())
            for (IBlock* block : std::exchange(m_watched, {})) {
                events->UnregisterParameterLayoutChangedCallback(block, this);
                events->UnregisterParameterValueChangedCallback(block, this);
                events->UnregisterBlockSignatureChangedCallback(block, this);
            }
        DropDrawingBlock();
        SetPatch(nullptr);
    } catch (const IException&) {
        // A destructor lets nothing escape.
    }
}

// ---- The inner patch ----------------------------------------------------------

IPatch* CSubpatchBlockBaseImpl::GetInnerPatch() { return m_patch.get(); }

IPatch* CSubpatchBlockBaseImpl::GetPatch()
{
    if (!m_patch)
        throw CLogicExceptionImpl("The Subpatch block has no subpatch assigned to it. Assign a patch before calling "
                                  "SetPatch.\n");
    return m_patch.get();
}

void CSubpatchBlockBaseImpl::SetPatch(IPatch* patch)
{
    if (m_patch) {
        m_patch->SetSubpatchBlock(nullptr);
        if (IKernelEventDispatcher* events = KernelEvents())
            events->UnregisterPatchTopologyChangedCallback(m_patch.get(), this);
    }
    m_patch.reset(dynamic_cast<CPatchImpl*>(patch));
    if (!m_patch)
        return;
    OnPatchAssigned(m_patch.get());
    if (m_patch->HasProperty(kPropertySet, kOwnerDrawnProperty)) {
        char label[512] = {};
        m_patch->GetPropertyString(kPropertySet, kOwnerDrawnProperty, label, sizeof label);
        label[sizeof label - 1] = '\0';
        m_ownerDrawnLabel = label;
    }
    RebuildSignature();
    if (IKernelEventDispatcher* events = KernelEvents())
        events->RegisterPatchTopologyChangedCallback(m_patch.get(), this);
    m_patch->SetSubpatchBlock(this);
}

// ---- Signature ------------------------------------------------------------------

void CSubpatchBlockBaseImpl::UnlinkOuterPins()
{
    CPatchImpl* outer = PatchOf(this);
    if (!outer)
        return;
    IBlockSignatureOperations& signature = Signature();
    UnlinkPins(*outer, signature.GetInputs());
    UnlinkPins(*outer, signature.GetOutputs());
    UnlinkPins(*outer, signature.GetParameters());
}

void CSubpatchBlockBaseImpl::RebuildSignature()
{
    std::vector<IBlock*> previous = std::exchange(m_watched, {});
    UnlinkOuterPins();
    Signature().Clear();
    if (auto* layout = dynamic_cast<IBlockLayoutOperations*>(GetLayout()))
        layout->RemoveAllParameterLayouts();
    m_ownerDrawnParameter = nullptr;
    m_outerMirror.clear();
    m_innerMirror.clear();
    m_inputs.clear();
    m_outputs.clear();
    if (m_patch) {
        DeriveInputs();
        DeriveOutputs();
        DeriveParameters();
        DeclareOwnerDrawnParameter();
        UpdateSchedulingInfo();
    }
    WatchPinBlocks(previous);
    m_builtShape = PinShape();
    FireSignatureChanged();
}

void CSubpatchBlockBaseImpl::DeriveInputs()
{
    IObjectCollection<IBlock>* blocks = m_patch->GetBlocks();
    for (std::int32_t i = 0; i < blocks->GetCount(); ++i) {
        auto* pinBlock = dynamic_cast<CSubpatchInputPinBlockImpl*>(blocks->GetAt(i));
        if (!pinBlock)
            continue;
        m_watched.push_back(pinBlock);
        const std::string id = PinIDOf(*m_patch, pinBlock);
        RequireNewPinID(Signature().GetInputs(), id, "input");
        IObjectClass* datatypeClass = pinBlock->GetDatatypeClass();
        IInputPinSignature* input = Signature().AddInputEx(
            id.c_str(), pinBlock->GetName(), pinBlock->GetDescription(),
            datatypeClass ? CatalogIDOf(GetKernelServices(), datatypeClass).c_str() : kKernelCatalogID,
            datatypeClass ? datatypeClass->GetID() : "generic_datatype", pinBlock->IsRequiredForInitialization(),
            pinBlock->IsRequiredForExecution(), pinBlock->IsInplace(), 0);
        pinBlock->SetSubpatchInputPin(dynamic_cast<IInputPin*>(input->GetPin()));
        m_inputs.emplace_back(input, pinBlock);
        input->GetRequiredInterfaces()->AddAll(pinBlock->GetRequiredInterfaces());
    }
}

void CSubpatchBlockBaseImpl::DeriveOutputs()
{
    IObjectCollection<IBlock>* blocks = m_patch->GetBlocks();
    for (std::int32_t i = 0; i < blocks->GetCount(); ++i) {
        auto* pinBlock = dynamic_cast<CSubpatchOutputPinBlockImpl*>(blocks->GetAt(i));
        if (!pinBlock)
            continue;
        m_watched.push_back(pinBlock);
        const std::string id = PinIDOf(*m_patch, pinBlock);
        RequireNewPinID(Signature().GetOutputs(), id, "output");
        IObjectClass* datatypeClass = pinBlock->GetDatatypeClass();
        IOutputPinSignature* output = Signature().AddOutputEx(
            id.c_str(), pinBlock->GetName(), pinBlock->GetDescription(),
            datatypeClass ? CatalogIDOf(GetKernelServices(), datatypeClass).c_str() : kKernelCatalogID,
            datatypeClass ? datatypeClass->GetID() : "generic_datatype", "", "", 0);
        pinBlock->SetSubpatchOutputPin(dynamic_cast<IOutputPin*>(output->GetPin()));
        m_outputs.emplace_back(output, pinBlock);
    }
}

// Each typed parameter pin block gives a parameter under its label ("pin::"
// before labels that begin with the reserved "kernel"), starting with the pin
// block's value.
void CSubpatchBlockBaseImpl::DeriveParameters()
{
    IKernelServices* services = GetKernelServices();
    IObjectCollection<IBlock>* blocks = m_patch->GetBlocks();
    for (std::int32_t i = 0; i < blocks->GetCount(); ++i) {
        auto* pinBlock = dynamic_cast<CSubpatchParameterPinBlockImpl*>(blocks->GetAt(i));
        if (!pinBlock || !pinBlock->GetDatatypeClass())
            continue;
        const std::string label = TextOrEmpty(m_patch->GetBlockLabel(pinBlock));
        const std::string id = label.rfind("kernel", 0) == 0 ? "pin::" + label : label;
        RequireNewPinID(Signature().GetParameters(), id, "parameter");
        m_watched.push_back(pinBlock);
        IParameterPinSignature* inner = pinBlock->GetParameterPin();
        if (!inner)
            throw CCollectionExceptionImpl("parameter");
        IDatatypeDomain* innerDomain = inner->GetDomain();
        pin_info info(id);
        info.name(TextOrEmpty(inner->GetName()))
            .description(TextOrEmpty(inner->GetDescription()))
            .type_catalog_id(CatalogIDOf(services, pinBlock->GetDatatypeClass()))
            .type_class_id(pinBlock->GetDatatypeClass()->GetID())
            .init_info(inner->GetDatatype()->GetInitInfo())
            .design_time(inner->IsDesignTime())
            .run_time(inner->IsRunTime())
            .design_time_init_info(inner->IsDesignTimeInitInfo())
            .run_time_init_info(inner->IsRunTimeInitInfo());
        if (innerDomain)
            info.domain_catalog_id(CatalogIDOf(services, innerDomain->GetClass()))
                .domain_class_id(ClassIDOf(innerDomain));
        IParameterPinSignature* outer = RegisterParameter(info);
        // It opens what the pin block's parameter feeds inside.
        if (auto* own = dynamic_cast<CParameterPinSignatureImpl*>(outer))
            own->SetOpenedNames(OpenedNamesOf(pinBlock, "parameter"));
        if (innerDomain && outer->GetDomain())
            outer->GetDomain()->CopyFrom(innerDomain);
        CopyDatatype(outer->GetDatatype(), inner->GetDatatype());
        IBlockLayoutOperations* innerLayout = LayoutOf(pinBlock);
        auto* ownLayout = dynamic_cast<IBlockLayoutOperations*>(GetLayout());
        if (IDatatypeLayout* parameterLayout = innerLayout ? innerLayout->GetParameterLayout("parameter") : nullptr;
            parameterLayout && ownLayout) {
            if (IDatatypeLayout* copy = ownLayout->CreateParameterLayout(
                    id.c_str(), CatalogIDOf(services, parameterLayout->GetClass()).c_str(),
                    ClassIDOf(parameterLayout).c_str()))
                copy->CopyFrom(parameterLayout);
        }
        m_outerMirror[outer] = {pinBlock, inner->GetDatatype(), inner};
        m_innerMirror[inner] = {outer->GetDatatype(), inner->GetDatatype(), outer};
    }
}

void CSubpatchBlockBaseImpl::WatchPinBlocks(const std::vector<IBlock*>& previous)
{
    // Registered afresh each time: a pin block made where one that went had
    // been is another source to the dispatcher.
    IKernelEventDispatcher* events = KernelEvents();
    if (!events)
        return;
    for (IBlock* block : previous) {
        events->UnregisterParameterLayoutChangedCallback(block, this);
        events->UnregisterParameterValueChangedCallback(block, this);
        events->UnregisterBlockSignatureChangedCallback(block, this);
    }
    for (IBlock* block : m_watched) {
        events->RegisterParameterLayoutChangedCallback(block, this);
        events->RegisterParameterValueChangedCallback(block, this);
        events->RegisterBlockSignatureChangedCallback(block, this);
    }
}

void CSubpatchBlockBaseImpl::DoneSignature()
{
    DropDrawingBlock();
    m_ownerDrawnParameter = nullptr;
    m_ownerDrawnLabel.clear();
    m_inputs.clear();
    m_outputs.clear();
    m_innerMirror.clear();
    m_outerMirror.clear();
}

// ---- Parameter mirroring ----------------------------------------------------------

void CSubpatchBlockBaseImpl::OnChangedParameter(IParameterPinSignature* parameter)
{
    if (parameter == m_ownerDrawnParameter && m_ownerDrawnParameter) {
        SelectDrawingBlock(interface_cast<IInt>(parameter->GetDatatype())->GetValue());
        FireSignatureChanged();
        return;
    }
    const auto found = m_outerMirror.find(parameter);
    if (found == m_outerMirror.end() || !m_patch)
        return;
    const OuterMirror& mirror = found->second;
    // The inner block refused: the outer parameter shows the value it kept.
    const auto revert = [&] {
        parameter->GetDatatype()->CopyFrom(mirror.inner);
        if (auto* events = dynamic_cast<IPatchModelEvents*>(GetEventDispatcher()))
            events->FireParameterValueChanged(this, parameter, parameter->GetDatatype(), this);
    };
    if (!m_patch->SetBlockParameterValue(mirror.pinBlock, mirror.innerParameter, parameter->GetDatatype(), this)) {
        revert();
        return;
    }
    if (m_engine) {
        Flush();
        Flush();
        // While running the change was queued: a refusal shows only now.
        if (!mirror.inner->IsEqual(parameter->GetDatatype()))
            revert();
    }
}

void CSubpatchBlockBaseImpl::OnInnerParameterChanged(IBlock*, IParameterPinSignature* parameter)
{
    MirrorInnerToOuter(parameter);
}

void CSubpatchBlockBaseImpl::MirrorInnerToOuter(const IParameterPinSignature* inner)
{
    const auto found = m_innerMirror.find(inner);
    if (found == m_innerMirror.end())
        return;
    const InnerMirror& mirror = found->second;
    CopyDatatype(mirror.outer, mirror.inner);
    if (auto* events = dynamic_cast<IPatchModelEvents*>(GetEventDispatcher()))
        events->FireParameterValueChanged(this, mirror.outerParameter, mirror.outer, this);
}

// ---- Event callbacks ----------------------------------------------------------------

// Edits inside the inner patch reshape the block; while the patch runs its
// pins stay as they are (the pin blocks refuse such edits then). A failing
// rebuild is reported here, not thrown into the event dispatcher.
// An event that changes nothing the signature is made of leaves the pins,
// and the links of the outer patch, as they are: while any engine runs, the
// events of a patch being loaded are delivered after its links were made,
// and a rebuild then would drop them.
void CSubpatchBlockBaseImpl::RebuildOnEvent()
{
    if (m_firingGuard || IsRunning())
        return;
    try {
        if (PinShape() == m_builtShape)
            return;
        RebuildSignature();
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    }
}

void CSubpatchBlockBaseImpl::OnPatchTopologyChanged(const IObject*) { RebuildOnEvent(); }

void CSubpatchBlockBaseImpl::OnParameterLayoutChanged(const IObject*, const char*, const IDatatypeLayout*)
{
    RebuildOnEvent();
}

void CSubpatchBlockBaseImpl::OnBlockSignatureChanged(const IObject*, const IBlockSignature*) { RebuildOnEvent(); }

void CSubpatchBlockBaseImpl::OnParameterValueChanged(const IObject* source, const IParameterPinSignature* parameter,
                                                     const IDatatype*)
{
    CheckCastResult(dynamic_cast<const IBlock*>(source));
    MirrorInnerToOuter(parameter);
}

void CSubpatchBlockBaseImpl::OnOwnerDrawnAreaChanged(const IObject* source)
{
    if (!m_drawingBlock || source != static_cast<const IObject*>(m_drawingBlock.get()))
        return;
    if (IKernelEventDispatcher* events = KernelEvents())
        events->FireOwnerDrawnAreaChanged(this, TIME_UNKNOWN);
}

void CSubpatchBlockBaseImpl::FireInnerSignatureChanged(IBlock* block)
{
    const bool guard = std::exchange(m_firingGuard, true);
    try {
        if (auto* events = dynamic_cast<IPatchModelEvents*>(GetEventDispatcher()))
            events->FireBlockSignatureChanged(block, OperationsOf(block).GetSignature());
    } catch (...) {
        m_firingGuard = guard;
        throw;
    }
    m_firingGuard = guard;
}

// ---- Activation -----------------------------------------------------------------

void CSubpatchBlockBaseImpl::ResetActivation()
{
    IBlockSchedulingInfo* scheduling = GetSchedulingInfo();
    if (scheduling->IsEventBasedActivation()) {
        IEventBasedActivationInfo* events = scheduling->GetEventBasedActivationInfo();
        std::vector<std::pair<std::string, std::string>> ids;
        IEventIDCollection* subscribed = events->GetEventIDs();
        for (std::int32_t i = 0; i < subscribed->GetCount(); ++i)
            ids.emplace_back(subscribed->GetAt(i)->GetCatalogID(), subscribed->GetAt(i)->GetID());
        for (const auto& [catalogID, eventID] : ids)
            events->RemoveKernelEvent(catalogID.c_str(), eventID.c_str());
        IPinSignatureCollection<IInputPinSignature>* inputs = Signature().GetInputs();
        for (std::int32_t i = 0; i < inputs->GetCount(); ++i)
            events->SetInputActivation(inputs->GetAt(i)->GetID(), false);
    }
    scheduling->SetEventBasedActivation(false);
    scheduling->SetOnRequestActivation(false);
    scheduling->SetTimeBasedActivation(false);
    scheduling->SetOnPredicateActivation(false);
}

// The union of the inner blocks' activations: their kernel events, on request
// when one of them is (inner requests reach this block as its own), and the
// inputs whose pin blocks activate the subpatch; by predicate, the inner
// engine's time-based blocks when one is due and the changes queued for inner
// blocks, which a pass applies. Nothing else runs it: an inner patch that
// nothing activates is not run on every outer pass.
void CSubpatchBlockBaseImpl::UpdateSchedulingInfo()
{
    ResetActivation();
    m_activationPins.clear();
    m_hasTimeBasedBlocks = m_subscribesPatchStart = m_subscribesClockTick = false;
    if (!m_patch)
        return;
    IBlockSchedulingInfo* scheduling = GetSchedulingInfo();
    IObjectCollection<IBlock>* blocks = m_patch->GetBlocks();
    for (std::int32_t i = 0; i < blocks->GetCount(); ++i) {
        IBlock* block = blocks->GetAt(i);
        IBlockSchedulingInfo* inner = OperationsOf(block).GetSchedulingInfo();
        if (inner && inner->IsEventBasedActivation()) {
            IEventIDCollection* ids = inner->GetEventBasedActivationInfo()->GetEventIDs();
            for (std::int32_t k = 0; k < ids->GetCount(); ++k) {
                IEventID* id = ids->GetAt(k);
                scheduling->SetEventBasedActivation(true);
                scheduling->GetEventBasedActivationInfo()->AddKernelEvent(id->GetCatalogID(), id->GetID());
                const bool kernelEvent = std::strcmp(id->GetCatalogID(), kKernelCatalogID) == 0;
                m_subscribesPatchStart |= kernelEvent && std::strcmp(id->GetID(), kPatchStartEvent) == 0;
                m_subscribesClockTick |= kernelEvent && std::strcmp(id->GetID(), kClockTickEvent) == 0;
            }
        }
        if (inner && inner->IsOnRequestActivation())
            scheduling->SetOnRequestActivation(true);
        if (inner && inner->IsTimeBasedActivation())
            m_hasTimeBasedBlocks = true;
        if (auto* activationPin = dynamic_cast<CSubpatchActivationPinBlockImpl*>(block))
            m_activationPins.push_back(activationPin);
    }
    for (const auto& [input, pinBlock] : m_inputs) {
        if (!pinBlock->ActivatesSubpatch())
            continue;
        scheduling->SetEventBasedActivation(true);
        scheduling->GetEventBasedActivationInfo()->SetInputActivation(input->GetID(), true);
    }
    scheduling->SetOnPredicateActivation(true);
    scheduling->GetOnPredicateActivationInfo()->SetPredicate(this);
}

bool CSubpatchBlockBaseImpl::Evaluate()
{
    if (!m_nesting)
        return false;
    if (m_nesting->HasDeferredCalls())
        return true;
    IEngineServices* services = GetEngineServices();
    return m_hasTimeBasedBlocks && services &&
           m_nesting->AnyExecutableActivatedBy(PASS_ALARM, services->GetCurrentTime());
}

// ---- Life -------------------------------------------------------------------------

bool CSubpatchBlockBaseImpl::Init(IClock* clock, IEngineServices* engineServices, std::int32_t runLevel,
                                  std::int32_t clockMode)
{
    CSubpatchKernelBlock::Init(clock, engineServices, runLevel, clockMode);
    try {
        IPatch* patch = GetPatch();
        m_engine.reset(GetKernel()->CreateEngine());
        m_nesting = CheckCastResult(dynamic_cast<IEngineNesting*>(m_engine.get()));
        auto* scheduling = interface_cast<CBlockSchedulingInfoImpl>(GetSchedulingInfo());
        m_nesting->SetParentEngine(scheduling->GetEngine(), InnerParentServices(engineServices));
        if (!InnerPhase(m_engine->Initialize(patch, InnerClock(), static_cast<ERunLevel>(runLevel), clockMode)))
            return false;
        IPinSignatureCollection<IOutputPinSignature>* outputs = Signature().GetOutputs();
        for (std::int32_t i = 0; i < outputs->GetCount(); ++i) {
            IOutputPinSignature* output = outputs->GetAt(i);
            if (output->GetDatatype())
                continue;
            const auto found = std::find_if(m_outputs.begin(), m_outputs.end(),
                                            [output](const auto& entry) { return entry.first == output; });
            if (found == m_outputs.end()) {
                NotifyError("The output pin %s of this subpatch has not been initialized. The corresponding subpatch "
                            "pin could not be found\n",
                            output->GetID());
                return false;
            }
            IObjectClass* datatypeClass = found->second->GetDatatypeClass();
            if (!datatypeClass || IsGenericClass(GetKernelServices(), datatypeClass)) {
                NotifyError("The output pin %s of this subpatch has not been initialized. May be something "
                            "disconnected inside the subpatch?\n",
                            output->GetID());
                return false;
            }
            try {
                Signature().SetOutputDatatype(output->GetID(),
                                              CatalogIDOf(GetKernelServices(), datatypeClass).c_str(),
                                              datatypeClass->GetID());
            } catch (const std::exception& e) {
                NotifyError("The output pin %s of this subpatch failed to initialize: %s\n", output->GetID(),
                            e.what());
                return false;
            }
            if (!output->GetDatatype()) {
                NotifyError("The output pin %s of this subpatch has not been allocated.\n", output->GetID());
                return false;
            }
            output->GetDatatype()->Init(nullptr);
        }
        UpdateSchedulingInfo();
        m_activationChanges = m_nesting->GetActivationChangeCount();
        return true;
    } catch (const IException& e) {
        NotifyError("The initialization of the subpatch block has failed (\"%s\").\n", e.GetDescription());
        return false;
    }
}

bool CSubpatchBlockBaseImpl::OnCheck()
{
    return ExecutingSteps([this] { return m_engine && InnerPhase(m_engine->Check()); });
}

bool CSubpatchBlockBaseImpl::OnStart()
{
    m_firstExecution = true;
    return ExecutingSteps([this] { return m_engine && InnerPhase(m_engine->Start()); });
}

bool CSubpatchBlockBaseImpl::InnerPhase(bool succeeded)
{
    if (succeeded)
        return true;
    const auto* reports = dynamic_cast<const IEngineReports*>(m_engine.get());
    std::string failure(reports ? static_cast<std::size_t>(std::max(reports->GetFailure(nullptr, 0), 0)) : 0, '\0');
    if (!failure.empty())
        reports->GetFailure(failure.data(), static_cast<std::int32_t>(failure.size() + 1));
    if (!failure.empty())
        NotifyError("%s\n", failure.c_str());
    return false;
}

void CSubpatchBlockBaseImpl::OnStop()
{
    ExecutingSteps([this] {
        if (m_engine)
            m_engine->Stop();
        return true;
    });
}

void CSubpatchBlockBaseImpl::OnDone() { ReleaseEngine(); }

void CSubpatchBlockBaseImpl::ReleaseEngine()
{
    if (!m_engine)
        return;
    ExecutingSteps([this] {
        m_engine->Deinitialize();
        return true;
    });
    m_nesting = nullptr;
    m_engine.reset();
}

// ---- Execution steps ----------------------------------------------------------------

void CSubpatchBlockBaseImpl::SampleInputs()
{
    for (const auto& entry : m_inputs)
        entry.second->TakeInputValue();
}

void CSubpatchBlockBaseImpl::TakeFeedbackValues()
{
    for (const auto& entry : m_inputs)
        entry.second->TakeFeedbackValue();
}

void CSubpatchBlockBaseImpl::ArmActivationPins()
{
    for (CSubpatchActivationPinBlockImpl* pin : m_activationPins)
        pin->Activate();
}

// The inner pass has the kind of the outer pass executing the block. An engine
// that cannot tell leaves a guess: the patch-start pass is the first execution
// after Start of a block that listens to patch start; inner clock-tick
// listeners make it a tick pass; otherwise an alarm pass, which offers changed
// inputs and due times.
std::int32_t CSubpatchBlockBaseImpl::PassKind() const
{
    if (const ISchedulingEngine* outer = m_nesting->GetParentEngine())
        if (const std::int32_t kind = outer->GetPassKind(); kind != PASS_NONE)
            return kind;
    if (m_firstExecution && m_subscribesPatchStart)
        return PASS_PATCH_START;
    return m_subscribesClockTick ? PASS_CLOCK_TICK : PASS_ALARM;
}

bool CSubpatchBlockBaseImpl::RunOnce()
{
    if (!m_nesting)
        throw CLogicExceptionImpl("Engine has not been initialized.\n");
    const std::int32_t kind = PassKind();
    bool result = m_nesting->RunPass(kind);
    // As the start of a patch does, an alarm pass follows the patch-start pass:
    // what the start produced reaches the blocks that wait for changed inputs.
    if (kind == PASS_PATCH_START)
        result = m_nesting->RunPass(PASS_ALARM) && result;
    // Inner blocks that changed their activation while running change ours.
    if (const std::size_t changes = m_nesting->GetActivationChangeCount(); changes != m_activationChanges) {
        m_activationChanges = changes;
        UpdateSchedulingInfo();
    }
    return result;
}

void CSubpatchBlockBaseImpl::Flush()
{
    if (m_nesting)
        m_nesting->ApplyDeferredCalls();
}

bool CSubpatchBlockBaseImpl::StopRequested() const
{
    const ISchedulingEngine* outer = m_nesting ? m_nesting->GetParentEngine() : nullptr;
    return outer && outer->IsStopRequested();
}

void CSubpatchBlockBaseImpl::PublishOutputs()
{
    for (const auto& entry : m_outputs)
        entry.second->PublishOutputValue();
    m_firstExecution = false;
}

// ---- Owner-drawn face -----------------------------------------------------------------

namespace {

bool CanDraw(IBlock* block)
{
    IBlockLayoutOperations* layout = LayoutOf(block);
    return layout && layout->GetBlockDisplayLayout();
}

}  // namespace

namespace {

// The text form of a serialisable part, empty for none.
std::string SerializedText(ISerialize* serialized)
{
    if (!serialized)
        return {};
    char* text = serialized->SerializeAsText();
    std::string copy = TextOrEmpty(text);
    if (text)
        serialized->FreeSerializeText(text);
    return copy;
}

// One field of a shape: its length first, so that no text can pass for two.
void AppendField(std::string& shape, const std::string& field)
{
    shape += std::to_string(field.size());
    shape += ':';
    shape += field;
}

}  // namespace

std::string CSubpatchBlockBaseImpl::PinShape()
{
    std::string shape;
    if (!m_patch)
        return shape;
    IKernelServices* services = GetKernelServices();
    const auto datatypeClass = [&](const IObjectClass* datatype) {
        return datatype ? CatalogIDOf(services, datatype) + "::" + TextOrEmpty(datatype->GetID()) : std::string();
    };
    AppendField(shape, m_ownerDrawnLabel);
    IObjectCollection<IBlock>* blocks = m_patch->GetBlocks();
    for (std::int32_t i = 0; i < blocks->GetCount(); ++i) {
        IBlock* block = blocks->GetAt(i);
        const IObjectClass* blockClass = block->GetClass();
        AppendField(shape, TextOrEmpty(m_patch->GetBlockLabel(block)));
        AppendField(shape, blockClass ? TextOrEmpty(blockClass->GetID()) : "");
        shape += CanDraw(block) ? 'd' : '-';
        if (IBlockSchedulingInfo* scheduling = OperationsOf(block).GetSchedulingInfo()) {
            shape += scheduling->IsOnRequestActivation() ? 'r' : '-';
            shape += scheduling->IsTimeBasedActivation() ? 't' : '-';
            if (scheduling->IsEventBasedActivation()) {
                IEventIDCollection* ids = scheduling->GetEventBasedActivationInfo()->GetEventIDs();
                for (std::int32_t k = 0; k < ids->GetCount(); ++k) {
                    AppendField(shape, TextOrEmpty(ids->GetAt(k)->GetCatalogID()));
                    AppendField(shape, TextOrEmpty(ids->GetAt(k)->GetID()));
                }
            }
        }
        if (auto* input = dynamic_cast<CSubpatchInputPinBlockImpl*>(block)) {
            shape += 'I';
            AppendField(shape, PinIDOf(*m_patch, input));
            AppendField(shape, TextOrEmpty(input->GetName()));
            AppendField(shape, TextOrEmpty(input->GetDescription()));
            AppendField(shape, datatypeClass(input->GetDatatypeClass()));
            shape += input->IsRequiredForInitialization() ? '1' : '0';
            shape += input->IsRequiredForExecution() ? '1' : '0';
            shape += input->IsInplace() ? '1' : '0';
            shape += input->ActivatesSubpatch() ? '1' : '0';
            IObjectClassReferenceCollection* required = input->GetRequiredInterfaces();
            for (std::int32_t k = 0; required && k < required->GetCount(); ++k) {
                AppendField(shape, TextOrEmpty(required->GetAt(k)->GetCatalogID()));
                AppendField(shape, TextOrEmpty(required->GetAt(k)->GetClassID()));
            }
        } else if (auto* output = dynamic_cast<CSubpatchOutputPinBlockImpl*>(block)) {
            shape += 'O';
            AppendField(shape, PinIDOf(*m_patch, output));
            AppendField(shape, TextOrEmpty(output->GetName()));
            AppendField(shape, TextOrEmpty(output->GetDescription()));
            AppendField(shape, datatypeClass(output->GetDatatypeClass()));
        } else if (auto* parameter = dynamic_cast<CSubpatchParameterPinBlockImpl*>(block)) {
            shape += 'P';
            AppendField(shape, datatypeClass(parameter->GetDatatypeClass()));
            if (IParameterPinSignature* inner = parameter->GetParameterPin()) {
                AppendField(shape, TextOrEmpty(inner->GetName()));
                AppendField(shape, TextOrEmpty(inner->GetDescription()));
                shape += inner->IsDesignTime() ? '1' : '0';
                shape += inner->IsRunTime() ? '1' : '0';
                shape += inner->IsDesignTimeInitInfo() ? '1' : '0';
                shape += inner->IsRunTimeInitInfo() ? '1' : '0';
                IDatatypeDomain* domain = inner->GetDomain();
                AppendField(shape, domain ? datatypeClass(domain->GetClass()) : "");
                AppendField(shape, SerializedText(domain));
                AppendField(shape, SerializedText(inner->GetDatatype() ? inner->GetDatatype()->GetInitInfo() : nullptr));
            }
            IBlockLayoutOperations* layout = LayoutOf(parameter);
            IDatatypeLayout* parameterLayout = layout ? layout->GetParameterLayout("parameter") : nullptr;
            AppendField(shape, parameterLayout ? datatypeClass(parameterLayout->GetClass()) : "");
            AppendField(shape, SerializedText(parameterLayout));
            AppendField(shape, std::to_string(OpenedNamesOf(parameter, "parameter")));
        }
    }
    return shape;
}

void CSubpatchBlockBaseImpl::DeclareOwnerDrawnParameter()
{
    m_ownerDrawnParameter = Signature().AddParameterEx(kOwnerDrawnParameterID, "Owner drawn block",
                                                       "Specifies whether the subpatch is owner drawn, and, in such "
                                                       "case, which block is used to draw the subpatch.",
                                                       kKernelCatalogID, "int", kKernelCatalogID, "int-domain",
                                                       nullptr, 0);
    m_ownerDrawnParameter->SetRunTime(false);
    auto* layout = dynamic_cast<IBlockLayoutOperations*>(GetLayout());
    auto* combo = layout ? dynamic_cast<IComboDatatypeLayout*>(
                               layout->CreateParameterLayout(kOwnerDrawnParameterID, kKernelCatalogID, "combo"))
                         : nullptr;
    std::vector<std::string> items{kNoDrawingBlock};
    std::int32_t selected = 0;
    IObjectCollection<IBlock>* blocks = m_patch->GetBlocks();
    for (std::int32_t i = 0; i < blocks->GetCount(); ++i) {
        IBlock* block = blocks->GetAt(i);
        if (!CanDraw(block))
            continue;
        const std::string label = TextOrEmpty(m_patch->GetBlockLabel(block));
        if (label == m_ownerDrawnLabel)
            selected = static_cast<std::int32_t>(items.size());
        items.push_back(label);
    }
    if (combo) {
        combo->SetItemCount(static_cast<std::int32_t>(items.size()));
        for (std::size_t i = 0; i < items.size(); ++i)
            combo->SetItem(static_cast<std::int32_t>(i), items[i].c_str());
    }
    interface_cast<IInt>(m_ownerDrawnParameter->GetDatatype())->SetValue(selected);
    // The selection is by label: a removed drawing block is no longer offered.
    if (selected == 0 || !m_drawingBlock || !blocks->Contains(m_drawingBlock.get()))
        DropDrawingBlock();
    SelectDrawingBlock(selected);
}

void CSubpatchBlockBaseImpl::SelectDrawingBlock(std::int32_t index)
{
    auto* ownLayout = dynamic_cast<IBlockLayoutOperations*>(GetLayout());
    const bool hadDisplay = DrawingLayout() != nullptr;
    counted<IBlock> chosen;
    std::string label;
    if (index > 0 && m_patch) {
        label = TextOrEmpty(GetComboLayout(kOwnerDrawnParameterID)->GetItem(index));
        chosen.reset(m_patch->GetBlock(label.c_str()));
    }
    if (chosen.get() != m_drawingBlock.get()) {
        DropDrawingBlock();
        m_drawingBlock = chosen;
        if (IKernelEventDispatcher* events = KernelEvents(); events && m_drawingBlock)
            events->RegisterOwnerDrawnAreaChangedCallback(m_drawingBlock.get(), this);
    }
    if (ownLayout) {
        HBITMAP bitmap = nullptr;
        if (IBlockLayoutOperations* layout = m_drawingBlock ? LayoutOf(m_drawingBlock.get()) : nullptr) {
            bitmap = layout->GetBitmap();
            if (!bitmap && m_drawingBlock->GetClass())
                bitmap = m_drawingBlock->GetClass()->GetBitmap();
        }
        if (bitmap || !m_drawingBlock) {
            ownLayout->SetBitmap(bitmap);
            NotifyBitmapChanged();
        }
    }
    m_ownerDrawnLabel = m_drawingBlock ? label : "";
    if (m_patch) {
        if (!m_patch->HasPropertySet(kPropertySet))
            m_patch->AddPropertySet(kPropertySet);
        m_patch->SetPropertyString(kPropertySet, kOwnerDrawnProperty, m_ownerDrawnLabel.c_str());
    }
    if (!hadDisplay && DrawingLayout())
        FireInnerSignatureChanged(m_drawingBlock.get());
}

void CSubpatchBlockBaseImpl::DropDrawingBlock()
{
    if (!m_drawingBlock)
        return;
    if (IKernelEventDispatcher* events = KernelEvents())
        events->UnregisterOwnerDrawnAreaChangedCallback(m_drawingBlock.get(), this);
    m_drawingBlock.reset();
}

// The display layout of the drawing block while that block is still in the
// inner patch.
IBlockDisplayLayout* CSubpatchBlockBaseImpl::DrawingLayout()
{
    if (!m_drawingBlock || !m_patch || !m_patch->GetBlocks()->Contains(m_drawingBlock.get()))
        return nullptr;
    IBlockLayoutOperations* layout = LayoutOf(m_drawingBlock.get());
    return layout ? layout->GetBlockDisplayLayout() : nullptr;
}

SIZE CSubpatchBlockBaseImpl::GetDocumentSize()
{
    IBlockDisplayLayout* display = DrawingLayout();
    return display ? display->GetDocumentSize() : CSubpatchKernelBlock::GetDocumentSize();
}

bool CSubpatchBlockBaseImpl::InvalidateDrawingResources(std::int32_t value)
{
    IBlockDisplayLayout* display = DrawingLayout();
    return display ? display->InvalidateDrawingResources(value)
                   : CSubpatchKernelBlock::InvalidateDrawingResources(value);
}

void CSubpatchBlockBaseImpl::DrawOwnerDrawnArea(BlockCanvas* canvas, const BlockRect& area, const BlockRect& update,
                                                std::int32_t areaIndex)
{
    if (IBlockDisplayLayout* display = DrawingLayout())
        display->DrawOwnerDrawnArea(canvas, area, update, areaIndex);
}

void CSubpatchBlockBaseImpl::DrawNCAreas(BlockCanvas* canvas, const BlockRect* areas, std::int32_t count,
                                         std::int32_t value)
{
    if (IBlockDisplayLayout* display = DrawingLayout())
        display->DrawNCAreas(canvas, areas, count, value);
    else
        CSubpatchKernelBlock::DrawNCAreas(canvas, areas, count, value);
}

bool CSubpatchBlockBaseImpl::ReleaseDrawingResources()
{
    IBlockDisplayLayout* display = DrawingLayout();
    return display ? display->ReleaseDrawingResources() : CSubpatchKernelBlock::ReleaseDrawingResources();
}

}  // namespace Qev
