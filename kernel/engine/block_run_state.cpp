// The data flow of one block: output objects, link records, conversions and
// change flags.
#include "kernel/engine/block_run_state.h"

#include <algorithm>
#include <utility>

#include "kernel/engine/engine_messages.h"
#include "kernel/engine/huge_pages.h"
#include "kernel/objects/datatype_helpers.h"
#include "kernel/objects/exception_impl.h"
#include "kernel/objects/profiling.h"
#include "kernel/patch/block_signature_impl.h"
#include "kernel/patch/patch_impl.h"
#include "kernel/patch/patch_model_support.h"
#include "kernel/patch/profiling_statistics.h"
#include "kernel/objects/remembered_cast.h"

namespace Qev {

namespace {

template <class T, class S>
T* RuntimePinOf(S* signature)
{
    return CheckCastResult(remembered_cast<T>(signature->GetPin()));
}

template <class... Kinds>
IPatchLinkage* LinkageOf(IBlockPin* pin)
{
    IPatchLinkage* linkage = nullptr;
    static_cast<void>(((linkage = remembered_cast<CBlockPinImpl<Kinds>>(pin)
                                      ? static_cast<CBlockPinImpl<Kinds>*>(pin)->GetPatch()
                                      : nullptr) ||
                       ...));
    return linkage;
}

// A new object of an output's class. It starts without an init info, or from
// its class's default one, when it can; an object that needs its block's init
// info (an image needs its size) is left for the block's Init to initialise,
// whether its class refuses to start with an exception of the system's
// family or a standard one.
IDatatype* NewOutputDatatype(IKernelServices* services, const IObjectClass* datatypeClass)
{
    const auto uninitialised = [&] {
        return services->CreateDatatype(CatalogIDOf(services, datatypeClass).c_str(), datatypeClass->GetID());
    };
    try {
        return NewDatatypeOfClass(services, datatypeClass, nullptr);
    } catch (const IException&) {
        if (IDatatype* created = uninitialised())
            return created;
        throw;
    } catch (const std::exception&) {
        if (IDatatype* created = uninitialised())
            return created;
        throw;
    }
}

// The patch that holds the pin's block, or null.
CPatchImpl* PatchOf(IBlockPin* pin)
{
    IPatchLinkage* linkage = LinkageOf<IInputPin, IOutputPin, ISyncInPin, ISyncOutPin>(pin);
    return linkage ? remembered_cast<CPatchImpl>(linkage) : nullptr;
}

// Same init info, or neither has one.
bool SameInitInfo(IDatatype& source, IDatatype* target)
{
    IDatatypeInitInfo* targetInfo = target ? target->GetInitInfo() : nullptr;
    if (!targetInfo)
        return true;
    IDatatypeInitInfo* sourceInfo = source.GetInitInfo();
    return sourceInfo && sourceInfo->IsEqual(targetInfo);
}

}  // namespace

CBlockRunState::CBlockRunState(IBlockOperations& block, CBlockSchedulingInfoImpl& info, const Shared& shared)
    : m_block(block),
      m_signature(*CheckCastResult(remembered_cast<IBlockSignatureOperations>(block.GetSignature()))),
      m_exactSignature(ExactBlockSignature(&m_signature)),
      m_info(info),
      m_shared(shared)
{
}

void CBlockRunState::PrepareInit()
{
    RememberGenericOutputs();
    m_illFormed = false;
    m_inputs.clear();
    IPinSignatureCollection<IInputPinSignature>* inputs = m_signature.GetInputs();
    for (std::int32_t i = 0; i < inputs->GetCount(); ++i) {
        auto* input = CheckCastResult(remembered_cast<CInputPinSignatureImpl>(inputs->GetAt(i)));
        m_inputs.push_back(input);
        // A run starts with no new data on any input, whatever the last run left.
        RuntimePinOf<CBlockInputPinImpl>(input)->SetChanged(false);
        ResolveInputSource(*input);
    }
    IPinSignatureCollection<IOutputPinSignature>* outputs = m_signature.GetOutputs();
    for (std::int32_t i = 0; i < outputs->GetCount(); ++i)
        PrepareOutput(*CheckCastResult(remembered_cast<COutputPinSignatureImpl>(outputs->GetAt(i))));
}

void CBlockRunState::RememberGenericOutputs()
{
    m_genericOutputs.reset();
    IKernelServices* services = m_block.GetKernelServices();
    IPinSignatureCollection<IOutputPinSignature>* outputs = m_signature.GetOutputs();
    for (std::int32_t i = 0; i < outputs->GetCount(); ++i) {
        auto* output = CheckCastResult(remembered_cast<COutputPinSignatureImpl>(outputs->GetAt(i)));
        const IObjectClass* declared = output->GetDatatypeClass();
        if (output->HasInPlaceId() || !IsGenericClass(services, declared))
            continue;
        if (!m_genericOutputs)
            m_genericOutputs = std::make_unique<std::vector<GenericOutput>>();
        m_genericOutputs->push_back(
            {TextOrEmpty(output->GetID()), CatalogIDOf(services, declared), TextOrEmpty(declared->GetID())});
    }
}

void CBlockRunState::RestoreGenericOutputs()
{
    if (const std::unique_ptr<std::vector<GenericOutput>> generic = std::move(m_genericOutputs))
        for (const GenericOutput& output : *generic)
            m_signature.SetOutputDatatype(output.id.c_str(), output.catalogID.c_str(), output.classID.c_str());
}

void CBlockRunState::ResolveInputSource(CInputPinSignatureImpl& input)
{
    CPatchImpl* patch = PatchOf(input.GetPin());
    auto* source = patch ? remembered_cast<IBlockPin>(patch->GetFeedingPin(input.GetPin())) : nullptr;
    if (!source) {
        if (input.IsRequired())
            m_shared.report(&m_block, engine_messages::Text(engine_messages::kRequiredInputMissing), kError);
        return;
    }
    auto* sourceOutput = remembered_cast<COutputPinSignatureImpl>(source->GetPinSignature());
    if (sourceOutput && NeedsClone(input.GetDatatype(), sourceOutput)) {
        if (CBlockRunState* sourceState = m_shared.table->RunStateOf(sourceOutput->GetOwnerBlock()))
            if (IDatatype* clone = sourceState->CloneOutput(sourceOutput))
                input.SetDatatype(clone);
    }
    if (m_shared.table && input.IsReadWrite() && input.GetDatatype())
        m_shared.table->ReplaceBufferOwner(input.GetDatatype(), &m_block);
}

bool CBlockRunState::NeedsClone(IDatatype* datatype, COutputPinSignatureImpl* source) const
{
    if (!m_shared.table || !datatype || datatype != source->GetDatatype())
        return false;
    IObject* owner = m_shared.table->GetBufferOwner(datatype);
    return owner && owner != source->GetOwnerBlock() && owner != &m_block;
}

IDatatype* CBlockRunState::CloneOutput(COutputPinSignatureImpl* output)
{
    for (OutputRecord& record : m_outputs) {
        if (record.signature != output || !record.datatype)
            continue;
        IDatatype* source = record.datatype;
        CDatatypeMirror clone(
            NewDatatypeOfClass(m_block.GetKernelServices(), source->GetClass(), source->GetInitInfo()));
        clone.Update(source);
        record.Rare().clones.push_back(clone);
        return clone.Get();
    }
    return nullptr;
}

void CBlockRunState::PrepareOutput(COutputPinSignatureImpl& output)
{
    if (output.HasInPlaceId()) {
        IInputPinSignature* input = output.GetInPlaceInput();
        if (!input->IsReadWrite())
            output.SetDatatype(input->GetDatatype());
        // The block writes the object it passes on in place.
        if (m_shared.table && output.GetDatatype())
            m_shared.table->SetBufferOwner(output.GetDatatype(), &m_block);
        return;
    }
    IKernelServices* services = m_block.GetKernelServices();
    const IObjectClass* datatypeClass = output.GetDatatypeClass();
    if (IsGenericClass(services, datatypeClass) && output.HasInheritedId()) {
        IDatatype* inherited = output.GetInheritedInput()->GetDatatype();
        datatypeClass = inherited ? inherited->GetClass() : datatypeClass;
    }
    if (!datatypeClass || IsGenericClass(services, datatypeClass)) {
        output.SetDatatype(nullptr);
        return;
    }
    const counted<IDatatype> datatype(NewOutputDatatype(services, datatypeClass));
    output.SetDatatype(datatype.get());
    if (m_shared.table)
        m_shared.table->SetBufferOwner(datatype.get(), &m_block);
}

void CBlockRunState::InitLinks()
{
    m_outputs.clear();
    // The block may have replaced its outputs' objects in its Init.
    IPinSignatureCollection<IOutputPinSignature>* declared = m_signature.GetOutputs();
    for (std::int32_t i = 0; m_shared.table && i < declared->GetCount(); ++i)
        if (IDatatype* datatype = declared->GetAt(i)->GetDatatype())
            m_shared.table->ReplaceBufferOwner(datatype, &m_block);
    for (CInputPinSignatureImpl* input : m_inputs)
        RuntimePinOf<CBlockInputPinImpl>(input)->SetEngineFlag(false);
    IPinSignatureCollection<IOutputPinSignature>* outputs = m_signature.GetOutputs();
    for (std::int32_t i = 0; i < outputs->GetCount(); ++i) {
        OutputRecord record;
        record.signature = CheckCastResult(remembered_cast<COutputPinSignatureImpl>(outputs->GetAt(i)));
        record.signature->ForgetProduced();
        record.pin = RuntimePinOf<CBlockOutputPinImpl>(record.signature);
        if (record.signature->HasInPlaceId())
        {
            // The engine flag of an input marks it as in place: its change flag
            // passes to the output instead of being cleared by the execution.
            record.inPlacePin = RuntimePinOf<CBlockInputPinImpl>(record.signature->GetInPlaceInput());
            record.inPlacePin->SetEngineFlag(true);
        }
        record.engineFlag = record.pin->GetEngineFlag();
        InitOutputLinks(record);
        // A value the block wrote before its run's first pass (a generator
        // in its Init) is one it produced: no hand-over tells it.
        if (record.datatype && record.lastCreationTime != TIME_UNKNOWN)
            record.signature->MarkProduced(record.lastCreationTime);
        m_outputs.push_back(std::move(record));
    }
    m_consumedPins.clear();
    for (CInputPinSignatureImpl* input : m_inputs) {
        auto* pin = RuntimePinOf<CBlockInputPinImpl>(input);
        if (!pin->GetEngineFlag())
            m_consumedPins.push_back(pin);
    }
    m_bufferedInputs.clear();
    m_sync.reset();
    const auto sync = [this]() -> SyncLinks& {
        if (!m_sync)
            m_sync = std::make_unique<SyncLinks>();
        return *m_sync;
    };
    // A sync pin not made yet has no links, and is not made here.
    if (ISyncInPinSignature* syncInSignature = MadeSyncInSignature(m_signature))
        sync().syncIn = RuntimePinOf<CBlockSyncInPinImpl>(syncInSignature);
    ISyncOutPinSignature* syncOutSignature = MadeSyncOutSignature(m_signature);
    IBlockPin* syncOut = syncOutSignature ? syncOutSignature->GetPin() : nullptr;
    if (CPatchImpl* patch = syncOut ? PatchOf(syncOut) : nullptr) {
        for (IPin* pin : patch->GetLinkedPins(syncOut, false))
            if (auto* syncIn = remembered_cast<CBlockSyncInPinImpl>(pin))
                sync().syncOutTargets.push_back(syncIn);
    }
}

void CBlockRunState::InitOutputLinks(OutputRecord& record)
{
    IDatatype* datatype = record.signature->GetDatatype();
    record.datatype = datatype;
    record.lastCreationTime = datatype ? datatype->GetCreationTime() : 0;
    if (!datatype) {
        // Without its datatype an output can neither be linked nor change.
        if (!m_illFormed)
            m_shared.report(&m_block, engine_messages::kIllFormed, kWarning);
        m_illFormed = true;
        return;
    }
    CPatchImpl* patch = PatchOf(record.pin);
    if (!patch)
        return;
    IKernelServices* services = m_block.GetKernelServices();
    for (IPin* pin : patch->GetLinkedPins(record.pin, false)) {
        if (auto* syncIn = remembered_cast<CBlockSyncInPinImpl>(pin)) {
            record.Rare().linkedSyncIns.push_back(syncIn);
            continue;
        }
        if (auto* parameterPin = remembered_cast<CBlockParameterPinImpl>(pin)) {
            auto* parameter =
                CheckCastResult(remembered_cast<CParameterPinSignatureImpl>(parameterPin->GetPinSignature()));
            record.Rare().feeds.push_back(MakeParameterFeed(*datatype, *parameter));
            continue;
        }
        auto* inputPin = remembered_cast<CBlockInputPinImpl>(pin);
        if (!inputPin)
            continue;
        auto* input = CheckCastResult(remembered_cast<CInputPinSignatureImpl>(inputPin->GetPinSignature()));
        record.linkedInputs.push_back(inputPin);
        record.linkedInputSignatures.push_back(input);
        const IObjectClass* target = ConversionTarget(*datatype, *input);
        if (!NeedsConversion(*datatype, target)) {
            if (!SameInitInfo(*datatype, input->GetDatatype()))
                throw engine_messages::Exception(engine_messages::kDifferentInitInfo);
            input->SetDatatype(datatype);
            record.linkedInputValues.push_back(datatype);
            continue;
        }
        Conversion conversion = BuildConversion(*datatype, CatalogIDOf(services, target), target->GetID());
        conversion.target = inputPin->GetBlock();
        input->SetDatatype(conversion.intermediates.back().get());
        record.linkedInputValues.push_back(input->GetDatatype());
        record.Rare().conversions.push_back(std::move(conversion));
    }
}

bool CBlockRunState::NeedsConversion(IDatatype& source, const IObjectClass* target) const
{
    IKernelServices* services = m_block.GetKernelServices();
    return target && !IsGenericClass(services, target) && !SameClass(services, source.GetClass(), target);
}

namespace {

bool ProvidesAll(const IObjectClass* objectClass, const IObjectClassReferenceCollection& required)
{
    const auto* datatypeClass = remembered_cast<const IDatatypeClass>(objectClass);
    return datatypeClass && datatypeClass->GetInterfaces() && datatypeClass->GetInterfaces()->ContainsAll(&required);
}

}  // namespace

const IObjectClass* CBlockRunState::ConversionTarget(IDatatype& source, CInputPinSignatureImpl& input) const
{
    IKernelServices* services = m_block.GetKernelServices();
    const IObjectClass* declared = input.GetDatatypeClass();
    const IObjectClassReferenceCollection* required = input.GetRequiredInterfaces();
    if (!IsGenericClass(services, declared) || !required || required->GetCount() == 0 ||
        ProvidesAll(source.GetClass(), *required))
        return declared;
    IPatchModelServices& model = PatchModelServices(services);
    const std::string sourceCatalogID = CatalogIDOf(services, source.GetClass());
    for (std::int32_t i = 0; i < model.GetDatatypeClassCount(); ++i) {
        const IDatatypeClass* candidate = model.GetDatatypeClassAt(i);
        if (candidate && ProvidesAll(candidate, *required) &&
            model.CanConvert(sourceCatalogID.c_str(), source.GetClass()->GetID(),
                             CatalogIDOf(services, candidate).c_str(), candidate->GetID()))
            return candidate;
    }
    return nullptr;
}

CBlockRunState::ParameterFeed CBlockRunState::MakeParameterFeed(IDatatype& source,
                                                                CParameterPinSignatureImpl& parameter)
{
    ParameterFeed feed;
    feed.targetBlock = parameter.GetOwnerBlock();
    auto* target = CheckCastResult(remembered_cast<IBlockOperations>(feed.targetBlock));
    feed.targetInfo = CheckCastResult(remembered_cast<CBlockSchedulingInfoImpl>(target->GetSchedulingInfo()));
    feed.parameter = &parameter;
    const IObjectClass* targetClass = parameter.GetDatatypeClass();
    if (NeedsConversion(source, targetClass)) {
        IKernelServices* services = m_block.GetKernelServices();
        feed.conversion = BuildConversion(source, CatalogIDOf(services, targetClass), targetClass->GetID());
        feed.value = feed.conversion.intermediates.back();
    } else {
        feed.value.reset(NewDatatypeOfClass(m_block.GetKernelServices(), source.GetClass(), source.GetInitInfo()));
    }
    return feed;
}

void CBlockRunState::Feed(ParameterFeed& feed, IDatatype* source)
{
    if (feed.conversion.converters.empty())
        CopyDatatype(feed.value.get(), source);
    else
        RunConversion(feed.conversion, source);
    m_info.OnKernelParameterChanged(feed.targetBlock, feed.targetInfo, feed.parameter, feed.value.get());
}

CBlockRunState::Conversion CBlockRunState::BuildConversion(IDatatype& source, const std::string& catalogID,
                                                           const char* classID)
{
    IKernelServices* services = m_block.GetKernelServices();
    Conversion conversion;
    if (m_shared.converters) {
        conversion.converters = m_shared.converters->CreateConverterChain(
            CatalogIDOf(services, source.GetClass()).c_str(), source.GetClass()->GetID(), catalogID.c_str(),
            classID);
    }
    if (conversion.converters.empty())
        throw CLogicExceptionImpl(engine_messages::kNoConversion);
    for (const counted<IDatatypeConverterOperations>& converter : conversion.converters) {
        conversion.intermediates.emplace_back(
            services->CreateDatatype(converter->GetDestCatalogID(), converter->GetDestClassID()));
        if (!conversion.intermediates.back())
            throw CLogicExceptionImpl(engine_messages::kNoConversion);
    }
    return conversion;
}

void CBlockRunState::PrepareCheck()
{
    for (CInputPinSignatureImpl* input : m_inputs) {
        if (RuntimePinOf<CBlockInputPinImpl>(input)->GetEngineFlag() || !input->GetDatatype())
            continue;  // in place, or nothing to share
        for (const OutputRecord& record : m_outputs) {
            if (record.datatype == input->GetDatatype()) {
                if (IDatatype* clone = CloneOutput(record.signature))
                    input->SetDatatype(clone);
                break;
            }
        }
    }
}

void CBlockRunState::AfterCheck()
{
    m_bufferedInputs.clear();
    for (CInputPinSignatureImpl* input : m_inputs) {
        input->UpdateCopyPolicy();
        if (input->IsCopyNeeded())
            m_bufferedInputs.push_back(input);
    }
}

void CBlockRunState::AfterPatchCheck()
{
    m_readObjects.clear();
    for (CInputPinSignatureImpl* input : m_inputs)
        if (const IDatatype* datatype = input->GetDatatype())
            m_readObjects.push_back(datatype);
    IPinSignatureCollection<IParameterPinSignature>* parameters = m_signature.GetParameters();
    for (std::int32_t i = 0; parameters && i < parameters->GetCount(); ++i)
        if (const IDatatype* datatype = parameters->GetAt(i)->GetDatatype())
            m_readObjects.push_back(datatype);
    for (OutputRecord& record : m_outputs) {
        if (record.rare)
            record.rare->bufferingInputs.clear();
        for (CInputPinSignatureImpl* input : record.linkedInputSignatures)
            if (input->IsCopyNeeded())
                record.Rare().bufferingInputs.push_back(input);
    }
}

bool CBlockRunState::ExecuteBlock(TIME now, std::int32_t kind)
{
    if (m_illFormed) {
        m_info.OnActivated(now);
        return true;
    }
    for (OutputRecord& record : m_outputs) {
        record.lastCreationTime = record.datatype->GetCreationTime();
        if (!record.inPlacePin)
            record.datatype->SetPresentationTime(static_cast<TIME>(0x8000000000000000ULL));
    }
    for (CInputPinSignatureImpl* input : m_bufferedInputs)
        input->RestoreInput();
    m_info.OnActivated(now);
    static_cast<void>(kind);  // the block base does not use the pass kind
    // A failed execution adds no sample; neither does one left by an exception.
    const bool timed = TimesActivations(true);
    const std::int64_t start = timed ? tqc::fast_counter() : 0;
    if (!m_block.Execute())
        return false;
    if (timed)
        AddActivationSample(true, start);
    for (CBlockInputPinImpl* pin : m_consumedPins)
        pin->SetChanged(false);
    if (m_sync && m_sync->syncIn)
        m_sync->syncIn->SetChanged(false);
    return true;
}

void CBlockRunState::PropagateOutputs(TIME now)
{
    if (m_illFormed)
        return;
    for (OutputRecord& record : m_outputs)
        PropagateOutput(record, now);
}

void CBlockRunState::SignalSyncOut()
{
    if (m_illFormed || !m_sync)
        return;
    for (CBlockSyncInPinImpl* target : m_sync->syncOutTargets)
        target->SetChanged(true);
}

void CBlockRunState::PropagateOutputNow(const IBlockPin* pin, TIME now)
{
    if (m_illFormed || !pin)
        return;
    for (OutputRecord& record : m_outputs)
        if (static_cast<const IBlockPin*>(record.pin) == pin) {
            PropagateOutput(record, now, true);
            return;
        }
}

bool CBlockRunState::PropagateOutput(OutputRecord& record, TIME now, bool changedAnyway)
{
    IDatatype* datatype = record.datatype;
    bool changed = changedAnyway || datatype->GetCreationTime() != record.lastCreationTime;
    if (changed != record.engineFlag) {
        record.pin->SetEngineFlag(changed);
        record.engineFlag = changed;
    }
    if (record.inPlacePin) {
        changed = changed || record.inPlacePin->IsChanged();
        record.inPlacePin->SetChanged(false);
    }
    if (!changed)
        return false;
    record.signature->MarkProduced(datatype->GetCreationTime());
    for (CBlockInputPinImpl* pin : record.linkedInputs)
        pin->SetChanged(true);
    RareLinks* rare = record.rare.get();
    if (rare)
        for (CBlockSyncInPinImpl* pin : rare->linkedSyncIns)
            pin->SetChanged(true);
    if (IsUnknown(datatype->GetPresentationTime()))
        datatype->SetPresentationTime(now);
    const bool listened = Listened(record);
    if (listened)
        record.signature->NotifyValueListeners(now);
    if (rare) {
        for (CDatatypeMirror& clone : rare->clones)
            clone.Update(datatype);
        for (Conversion& conversion : rare->conversions)
            RunConversion(conversion, datatype);
    }
    for (std::size_t i = 0; listened && i < record.linkedInputSignatures.size(); ++i)
        if (record.linkedInputSignatures[i]->HasValueListener())
            record.linkedInputSignatures[i]->NotifyValueListener(record.linkedInputValues[i]);
    if (rare) {
        for (ParameterFeed& feed : rare->feeds)
            Feed(feed, datatype);
        for (CInputPinSignatureImpl* input : rare->bufferingInputs)
            input->SnapshotInput();
    }
    record.lastCreationTime = datatype->GetCreationTime();
    return true;
}

bool CBlockRunState::Listened(OutputRecord& record)
{
    const std::uint64_t generation = ValueListenerGeneration().load(std::memory_order_acquire);
    if (record.listenerGeneration != generation) {
        record.listenerGeneration = generation;
        record.listened = record.signature->HasValueListeners() ||
                          std::any_of(record.linkedInputSignatures.begin(), record.linkedInputSignatures.end(),
                                      [](const CInputPinSignatureImpl* input) { return input->HasValueListener(); });
    }
    return record.listened;
}

void CBlockRunState::RunConversion(Conversion& conversion, IDatatype* source)
{
    IDatatype* current = source;
    for (std::size_t i = 0; i < conversion.converters.size(); ++i) {
        IDatatype* next = conversion.intermediates[i].get();
        conversion.converters[i]->Convert(current, next);
        CopyTimeAttributes(next, current);
        current = next;
    }
}

std::vector<std::vector<CBlockRunState::ConverterUse>> CBlockRunState::ConverterUses(bool parameters) const
{
    std::vector<std::vector<ConverterUse>> uses;
    for (const OutputRecord& record : m_outputs) {
        std::vector<ConverterUse>& output = uses.emplace_back();
        if (!record.rare)
            continue;
        if (parameters) {
            for (const ParameterFeed& feed : record.rare->feeds)
                if (!feed.conversion.converters.empty())
                    output.push_back({nullptr, &feed.conversion.converters});
        } else {
            for (const Conversion& conversion : record.rare->conversions)
                output.push_back({conversion.target, &conversion.converters});
        }
    }
    return uses;
}

void CBlockRunState::LeaveProfilingEntries() noexcept
{
    for (std::size_t user = 0; user < m_activationValues.size(); ++user)
        if (profiling_statistics_values* values = std::exchange(m_activationValues[user], nullptr))
            values->Leave(&m_activationSamples[user]);
}

void CBlockRunState::FindProfilingEntries()
{
    LeaveProfilingEntries();
    IPatchModelProfiler* profiler = PatchModelServices(m_block.GetKernelServices()).GetProfiler();
    // Only the statistics are timed into: a profiler that keeps them without
    // their infos is not made to make the infos.
    auto* source = remembered_cast<IProfilingStatisticsSource>(profiler);
    for (std::int32_t phase = 0; phase < profiling::kBlockPhaseCount; ++phase) {
        for (int user = 0; user < 2; ++user) {
            const char* className = profiling::kClasses[user];
            const char* infoName = profiling::kPhaseNames[phase];
            IProfilingStatistics* statistics = nullptr;
            if (source) {
                statistics = source->GetProfilingStatistics(&m_block, className, infoName);
            } else if (profiler) {
                IProfilingInfo* info = profiler->CreateProfilingInfo(&m_block, className, infoName);
                statistics = info ? info->GetStatistics() : nullptr;
            }
            m_profiling[phase][user].reset(statistics);
        }
    }
    for (int user = 0; source && user < 2; ++user) {
        IProfilingStatistics* statistics = m_profiling[profiling::kExecute][user].get();
        if (profiling_statistics_values* values = statistics ? source->GetStatisticsValues(statistics) : nullptr) {
            values->Join(&m_activationSamples[user]);
            m_activationValues[user] = values;
        }
    }
}

namespace {

// The lines of an object of the type, up to four.
template <class T>
void PrefetchObject(const T* object) noexcept
{
    constexpr std::size_t kLine = 64;
    constexpr std::size_t kLines = std::min<std::size_t>((sizeof(T) + kLine - 1) / kLine, 4);
    const char* at = reinterpret_cast<const char*>(object);
    for (std::size_t line = 0; line < kLines; ++line)
        __builtin_prefetch(at + line * kLine);
}

// The first lines from the address.
void PrefetchLines(const void* object, int lines) noexcept
{
    for (int line = 0; line < lines; ++line)
        __builtin_prefetch(static_cast<const char*>(object) + line * 64);
}

// The first two lines from the address: an object whose members lie past its
// first line (a datatype's times, a statistics object's counts).
void PrefetchTwoLines(const void* object) noexcept { PrefetchLines(object, 2); }

}  // namespace

void CBlockRunState::AddPassAddresses(CHugePageRegions& regions) const
{
    regions.Add({m_exactSignature, m_outputs.data(), m_readObjects.data()});
    regions.AddAll(m_consumedPins);
    regions.AddAll(m_readObjects);
    for (const auto& entry : m_profiling[profiling::kExecute])
        regions.Add(entry.get());
    for (const OutputRecord& record : m_outputs) {
        regions.Add({record.datatype, record.pin, record.signature, record.linkedInputs.data(),
                     record.linkedInputSignatures.data()});
        regions.AddAll(record.linkedInputs);
    }
}

void CBlockRunState::Prefetch(int stage) const noexcept
{
    if (m_illFormed)
        return;
    switch (stage) {
    case 0:
        for (const OutputRecord& record : m_outputs)
            PrefetchObject(&record);
        for (CBlockInputPinImpl* pin : m_consumedPins)
            pin->PrefetchChangedForWrite();
        __builtin_prefetch(m_readObjects.data());
        break;
    case 1:
        if (m_exactSignature)
            m_exactSignature->PrefetchHeldValue(StandardParameter::LogLevel);
        for (std::size_t user = 0; user < m_activationSamples.size(); ++user) {
            if (m_activationValues[user])
                PrefetchObject(&m_activationSamples[user]);
            else if (const auto& entry = m_profiling[profiling::kExecute][user])
                PrefetchTwoLines(entry.get());
        }
        // A scalar datatype's value lies past its times and the pointers of
        // its interfaces, in its third or fourth line.
        for (const IDatatype* object : m_readObjects)
            PrefetchLines(object, 4);
        for (const OutputRecord& record : m_outputs) {
            PrefetchTwoLines(record.datatype);
            if (record.inPlacePin)
                record.inPlacePin->PrefetchChangedForWrite();
            __builtin_prefetch(record.linkedInputs.data());
            // The signatures are read only for listeners.
            if (record.listened || record.listenerGeneration == kNoGeneration) {
                record.signature->PrefetchListeners();
                __builtin_prefetch(record.linkedInputSignatures.data());
            }
        }
        break;
    default:
        for (const OutputRecord& record : m_outputs) {
            for (CBlockInputPinImpl* pin : record.linkedInputs)
                pin->PrefetchChangedForWrite();
            if (record.listened || record.listenerGeneration == kNoGeneration)
                for (CInputPinSignatureImpl* input : record.linkedInputSignatures)
                    input->PrefetchValueListener();
        }
        break;
    }
}

void CBlockRunState::ResetPins()
{
    for (CInputPinSignatureImpl* input : m_inputs)
        input->SetDatatype(nullptr);
    IPinSignatureCollection<IOutputPinSignature>* outputs = m_signature.GetOutputs();
    for (std::int32_t i = 0; i < outputs->GetCount(); ++i)
        outputs->GetAt(i)->SetDatatype(nullptr);
    m_outputs.clear();
    m_bufferedInputs.clear();
    m_consumedPins.clear();
    if (m_sync)
        m_sync->syncOutTargets.clear();
    m_readObjects.clear();
}

}  // namespace Qev
