// The patch object seen by compilation.
#include "kernel/engine/patch_compilation_graph.h"

#include <cstring>

#include "kernel/objects/exception_impl.h"
#include "kernel/patch/block_signature_impl.h"
#include "kernel/patch/patch_impl.h"
#include "kernel/patch/patch_model_support.h"
#include "kernel/objects/remembered_cast.h"
#include "qev/IBlockOperations.h"
#include "qev/IBlockSchedulingInfo.h"
#include "qev/IPinSignatures.h"

namespace Qev {

namespace {

IPin* AsPin(CompilationGraph::Pin pin) { return static_cast<IPin*>(const_cast<void*>(pin)); }

IBlockOperations& Operations(IBlock* block) { return *CheckCastResult(remembered_cast<IBlockOperations>(block)); }

CBlockSignatureImpl& Signature(IBlock* block)
{
    return *CheckCastResult(remembered_cast<CBlockSignatureImpl>(Operations(block).GetSignature()));
}

template <class Collection, class Pins>
void AppendPins(Collection* signatures, Pins& pins)
{
    const std::int32_t count = signatures ? signatures->GetCount() : 0;
    for (std::int32_t i = 0; i < count; ++i)
        pins.push_back(static_cast<IPin*>(signatures->GetAt(i)->GetPin()));
}

// The pins of the parameters and standard parameters made so far.
template <class Pins>
void AppendParameterPins(const CBlockSignatureImpl& signature, Pins& pins)
{
    signature.ForEachMadeParameterPin([&](IBlockPin* pin) { pins.push_back(static_cast<IPin*>(pin)); });
}

template <class Collection>
std::vector<CompilationGraph::Pin> PinsOf(Collection* signatures)
{
    std::vector<CompilationGraph::Pin> pins;
    AppendPins(signatures, pins);
    return pins;
}

// The answer kept for the key, asked first when there is none yet.
template <class Map, class Ask>
const typename Map::mapped_type& KeptOrAsked(Map& kept, const typename Map::key_type& key, Ask&& ask)
{
    auto found = kept.find(key);
    if (found == kept.end())
        found = kept.emplace(key, ask()).first;
    return found->second;
}

// A kept list of pins as the graph's answer.
std::vector<CompilationGraph::Pin> Answer(const std::pmr::vector<CompilationGraph::Pin>& kept)
{
    return {kept.begin(), kept.end()};
}

template <class Signature>
CompilationGraph::Pin PinOf(Signature* signature)
{
    return signature ? static_cast<IPin*>(signature->GetPin()) : nullptr;
}

}  // namespace

std::vector<IBlock*> CPatchCompilationGraph::Blocks()
{
    std::vector<IBlock*> blocks;
    IObjectCollection<IBlock>* collection = m_patch.GetBlocks();
    for (std::int32_t i = 0; i < collection->GetCount(); ++i)
        blocks.push_back(collection->GetAt(i));
    return blocks;
}

// A block's pins, kept while a compilation runs, and what each of them is,
// read from the signature that holds it rather than asked of the pin.
CPatchCompilationGraph::BlockPins CPatchCompilationGraph::AllPinsOf(IBlock* block)
{
    CBlockSignatureImpl& signature = Signature(block);
    BlockPins pins{KeptPins(&m_kept->arena), KeptPins(&m_kept->arena), KeptPins(&m_kept->arena)};
    AppendPins(signature.GetInputs(), pins.inputs);
    AppendPins(signature.GetOutputs(), pins.outputs);
    AppendParameterPins(signature, pins.parameters);
    pins.syncIn = PinOf(signature.MadeSyncInSignature());
    pins.syncOut = PinOf(signature.MadeSyncOutSignature());
    auto keep = [&](Pin pin, PinKind kind) -> PinInfo& {
        PinInfo info;
        info.owner = block;
        info.kind = kind;
        return m_kept->described.emplace(pin, info).first->second;
    };
    IPinSignatureCollection<IInputPinSignature>* inputs = signature.GetInputs();
    for (std::size_t i = 0; i < pins.inputs.size(); ++i) {
        PinInfo& info = keep(pins.inputs[i], PinKind::Input);
        IInputPinSignature* input = inputs->GetAt(static_cast<std::int32_t>(i));
        info.requiredForInitialization = input->IsRequiredForInitialization();
        info.requiredForExecution = input->IsRequiredForExecution();
    }
    for (Pin pin : pins.outputs)
        keep(pin, PinKind::Output);
    for (Pin pin : pins.parameters)
        keep(pin, PinKind::Parameter);
    if (pins.syncIn)
        keep(pins.syncIn, PinKind::SyncIn);
    if (pins.syncOut)
        keep(pins.syncOut, PinKind::SyncOut);
    return pins;
}

const CPatchCompilationGraph::BlockPins& CPatchCompilationGraph::KeptPinsOf(IBlock* block)
{
    return KeptOrAsked(m_kept->blocks, block, [&] { return AllPinsOf(block); });
}

std::vector<CompilationGraph::Pin> CPatchCompilationGraph::Inputs(IBlock* block)
{
    if (m_kept)
        return Answer(KeptPinsOf(block).inputs);
    return PinsOf(Signature(block).GetInputs());
}

std::vector<CompilationGraph::Pin> CPatchCompilationGraph::Outputs(IBlock* block)
{
    if (m_kept)
        return Answer(KeptPinsOf(block).outputs);
    return PinsOf(Signature(block).GetOutputs());
}

std::vector<CompilationGraph::Pin> CPatchCompilationGraph::Parameters(IBlock* block)
{
    if (m_kept)
        return Answer(KeptPinsOf(block).parameters);
    CBlockSignatureImpl& signature = Signature(block);
    std::vector<Pin> pins;
    AppendParameterPins(signature, pins);
    return pins;
}

CompilationGraph::Pin CPatchCompilationGraph::SyncIn(IBlock* block)
{
    if (m_kept)
        return KeptPinsOf(block).syncIn;
    return PinOf(Signature(block).MadeSyncInSignature());
}

CompilationGraph::Pin CPatchCompilationGraph::SyncOut(IBlock* block)
{
    if (m_kept)
        return KeptPinsOf(block).syncOut;
    return PinOf(Signature(block).MadeSyncOutSignature());
}

std::vector<CompilationGraph::Pin> CPatchCompilationGraph::ConnectedPins(Pin pin)
{
    if (!m_kept)
        return AskConnectedPins(pin);
    return Answer(KeptOrAsked(m_kept->connected, pin, [&] {
        const std::vector<Pin> asked = AskConnectedPins(pin);
        return KeptPins(asked.begin(), asked.end(), &m_kept->arena);
    }));
}

std::vector<CompilationGraph::Pin> CPatchCompilationGraph::AskConnectedPins(Pin pin)
{
    IPin* start = AsPin(pin);
    const bool source = IsSource(pin);
    const CPatchImpl::PinSet pins = source ? m_patch.GetLinkedPins(start, false) : m_patch.GetConnectedPins(start, true);
    return {pins.begin(), pins.end()};
}

// What a block pin is, when known, else what the pin answers.
bool CPatchCompilationGraph::IsSource(Pin pin)
{
    if (m_kept) {
        const auto known = m_kept->described.find(pin);
        if (known != m_kept->described.end() && known->second.kind != PinKind::Other)
            return known->second.kind == PinKind::Output || known->second.kind == PinKind::SyncOut;
    }
    IPin* asked = AsPin(pin);
    return remembered_cast<IOutputPin>(asked) || remembered_cast<ISyncOutPin>(asked);
}

CompilationGraph::PinInfo CPatchCompilationGraph::Describe(Pin pin)
{
    if (!m_kept)
        return AskDescribe(pin);
    return KeptOrAsked(m_kept->described, pin, [&] { return AskDescribe(pin); });
}

CompilationGraph::PinInfo CPatchCompilationGraph::AskDescribe(Pin pin)
{
    PinInfo info;
    IPin* described = AsPin(pin);
    auto* blockPin = remembered_cast<IBlockPin>(described);
    if (!blockPin)
        return info;
    info.owner = blockPin->GetBlock();
    if (remembered_cast<IInputPin>(described)) {
        info.kind = PinKind::Input;
        auto* signature = CheckCastResult(remembered_cast<IInputPinSignature>(blockPin->GetPinSignature()));
        info.requiredForInitialization = signature->IsRequiredForInitialization();
        info.requiredForExecution = signature->IsRequiredForExecution();
    } else if (remembered_cast<IOutputPin>(described)) {
        info.kind = PinKind::Output;
    } else if (remembered_cast<IParameterPin>(described)) {
        info.kind = PinKind::Parameter;
    } else if (remembered_cast<ISyncInPin>(described)) {
        info.kind = PinKind::SyncIn;
    } else if (remembered_cast<ISyncOutPin>(described)) {
        info.kind = PinKind::SyncOut;
    }
    return info;
}

std::string CPatchCompilationGraph::PinID(Pin pin)
{
    auto* blockPin = remembered_cast<IBlockPin>(AsPin(pin));
    IPinSignature* signature = blockPin ? blockPin->GetPinSignature() : nullptr;
    const char* id = signature ? signature->GetID() : nullptr;
    return id ? id : "";
}

std::int32_t CPatchCompilationGraph::RunLevel(IBlock* block)
{
    return CheckCastResult(Operations(block).GetSchedulingInfo())->GetRunLevel();
}

// The kernel's placeholder, not a class of that id in another catalog.
bool CPatchCompilationGraph::IsPlaceholder(IBlock* block)
{
    const IObjectClass* blockClass = block->GetClass();
    return blockClass && std::strcmp(TextOrEmpty(blockClass->GetID()), "block_placeholder") == 0 &&
           CatalogIDOf(block->GetKernelServices(), blockClass) == "kernel";
}

}  // namespace Qev
