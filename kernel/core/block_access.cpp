#include "kernel/core/block_access.h"

#include <cstring>

namespace Qev {

namespace {

template <class From, class To>
using same_const_t = std::conditional_t<std::is_const_v<From>, const To, To>;

template <class Block>
counted_ref<same_const_t<Block, IBlockSignatureOperations>> SignatureOf(Block* block)
{
    auto* operations = GuardedCast<IBlockOperations>(block);
    using Signature = same_const_t<Block, IBlockSignatureOperations>;
    return counted_ref<Signature>(GuardedCast<IBlockSignatureOperations>(operations->GetSignature()));
}

// The collection of the kind, from the signature of the block.
template <class Pin, class Block>
auto CollectionOf(Block* block)
{
    const auto signature = SignatureOf(block);
    using Collection = same_const_t<Block, IPinSignatureCollection<Pin>>;
    Collection* collection = nullptr;
    if constexpr (std::is_same_v<Pin, IInputPinSignature>)
        collection = signature->GetInputs();
    else if constexpr (std::is_same_v<Pin, IOutputPinSignature>)
        collection = signature->GetOutputs();
    else
        collection = signature->GetParameters();
    return counted_ref<Collection>(collection);
}

template <class Pin, class Block>
auto GetSignature(Block* block, const std::string& id)
{
    return RethrowStdExceptions([&] {
        const auto collection = CollectionOf<Pin>(block);
        return counted_ref<same_const_t<Block, Pin>>(collection->GetItem(id.c_str()));
    });
}

template <class Pin, class Block>
auto FindSignature(Block* block, const std::string& id) noexcept
{
    using Result = counted_ref<same_const_t<Block, Pin>>;
    try {
        const auto collection = CollectionOf<Pin>(block);
        // Looking for an id changes nothing in the collection.
        auto* searchable = const_cast<IPinSignatureCollection<Pin>*>(collection.get());
        if (searchable->Contains(id.c_str()))
            return Result(collection->GetItem(id.c_str()));
    } catch (...) {
    }
    return Result();
}

template <class PinSignature>
auto PinOf(const counted_ref<PinSignature>& signature)
{
    using Pin = same_const_t<PinSignature, IBlockPin>;
    return counted_ref<Pin>(CheckCastResult(signature->GetPin()));
}

template <class Pin, class Block>
auto GetPin(Block* block, const std::string& id)
{
    return RethrowStdExceptions([&] { return PinOf(GetSignature<Pin>(block, id)); });
}

template <class Pin, class Block>
auto FindPin(Block* block, const std::string& id) noexcept
{
    using Result = counted_ref<same_const_t<Block, IBlockPin>>;
    try {
        const auto signature = FindSignature<Pin>(block, id);
        if (signature)
            return PinOf(signature);
    } catch (...) {
    }
    return Result();
}

}  // namespace

counted_ref<IBlockSignatureOperations> GetBlockSignature(IBlock* block)
{
    return RethrowStdExceptions([&] { return SignatureOf(block); });
}

counted_ref<const IBlockSignatureOperations> GetBlockSignature(const IBlock* block)
{
    return RethrowStdExceptions([&] { return SignatureOf(block); });
}

#define QEV_DEFINE_PIN_ACCESS(Kind, Kinds)                                                                       \
    counted_ref<IPinSignatureCollection<I##Kind##PinSignature>> GetBlock##Kinds(IBlock* block)                   \
    {                                                                                                            \
        return RethrowStdExceptions([&] { return CollectionOf<I##Kind##PinSignature>(block); });               \
    }                                                                                                            \
    counted_ref<const IPinSignatureCollection<I##Kind##PinSignature>> GetBlock##Kinds(const IBlock* block)       \
    {                                                                                                            \
        return RethrowStdExceptions([&] { return CollectionOf<I##Kind##PinSignature>(block); });               \
    }                                                                                                            \
    counted_ref<I##Kind##PinSignature> GetBlock##Kind##Signature(IBlock* block, const std::string& id)           \
    {                                                                                                            \
        return GetSignature<I##Kind##PinSignature>(block, id);                                                   \
    }                                                                                                            \
    counted_ref<const I##Kind##PinSignature> GetBlock##Kind##Signature(const IBlock* block, const std::string& id) \
    {                                                                                                            \
        return GetSignature<I##Kind##PinSignature>(block, id);                                                   \
    }                                                                                                            \
    counted_ref<I##Kind##PinSignature> FindBlock##Kind##Signature(IBlock* block, const std::string& id)          \
    {                                                                                                            \
        return FindSignature<I##Kind##PinSignature>(block, id);                                                  \
    }                                                                                                            \
    counted_ref<const I##Kind##PinSignature> FindBlock##Kind##Signature(const IBlock* block, const std::string& id) \
    {                                                                                                            \
        return FindSignature<I##Kind##PinSignature>(block, id);                                                  \
    }                                                                                                            \
    counted_ref<IBlockPin> GetBlock##Kind##Pin(IBlock* block, const std::string& id)                             \
    {                                                                                                            \
        return GetPin<I##Kind##PinSignature>(block, id);                                                         \
    }                                                                                                            \
    counted_ref<const IBlockPin> GetBlock##Kind##Pin(const IBlock* block, const std::string& id)                 \
    {                                                                                                            \
        return GetPin<I##Kind##PinSignature>(block, id);                                                         \
    }                                                                                                            \
    counted_ref<IBlockPin> FindBlock##Kind##Pin(IBlock* block, const std::string& id)                            \
    {                                                                                                            \
        return FindPin<I##Kind##PinSignature>(block, id);                                                        \
    }                                                                                                            \
    counted_ref<const IBlockPin> FindBlock##Kind##Pin(const IBlock* block, const std::string& id)                \
    {                                                                                                            \
        return FindPin<I##Kind##PinSignature>(block, id);                                                        \
    }
QEV_DEFINE_PIN_ACCESS(Input, Inputs)
QEV_DEFINE_PIN_ACCESS(Output, Outputs)
QEV_DEFINE_PIN_ACCESS(Parameter, Parameters)
#undef QEV_DEFINE_PIN_ACCESS

counted_ref<ISyncInPinSignature> GetBlockSyncInPinSignature(IBlock* block)
{
    return RethrowStdExceptions([&] { return counted_ref<ISyncInPinSignature>(SignatureOf(block)->GetSyncInSignature()); });
}

counted_ref<const ISyncInPinSignature> GetBlockSyncInPinSignature(const IBlock* block)
{
    return RethrowStdExceptions(
        [&] { return counted_ref<const ISyncInPinSignature>(SignatureOf(block)->GetSyncInSignature()); });
}

counted_ref<ISyncOutPinSignature> GetBlockSyncOutPinSignature(IBlock* block)
{
    return RethrowStdExceptions(
        [&] { return counted_ref<ISyncOutPinSignature>(SignatureOf(block)->GetSyncOutSignature()); });
}

counted_ref<const ISyncOutPinSignature> GetBlockSyncOutPinSignature(const IBlock* block)
{
    return RethrowStdExceptions(
        [&] { return counted_ref<const ISyncOutPinSignature>(SignatureOf(block)->GetSyncOutSignature()); });
}

counted_ref<CBlockSchedulingInfoImpl> GetBlockSchedulingInfoImpl(IBlock* block)
{
    auto* operations = dynamic_cast<IBlockOperations*>(block);
    return counted_ref<CBlockSchedulingInfoImpl>(
        operations ? dynamic_cast<CBlockSchedulingInfoImpl*>(operations->GetSchedulingInfo()) : nullptr);
}

counted_ref<const CBlockSchedulingInfoImpl> GetBlockSchedulingInfoImpl(const IBlock* block)
{
    auto* operations = dynamic_cast<const IBlockOperations*>(block);
    return counted_ref<const CBlockSchedulingInfoImpl>(
        operations ? dynamic_cast<const CBlockSchedulingInfoImpl*>(operations->GetSchedulingInfo()) : nullptr);
}

std::int32_t GetBlockAsyncMode(const IBlock* block)
{
    const auto& operations = *GuardedCast<IBlockOperations>(block);
    const counted_ref<const IBlockSchedulingInfo> scheduling(operations.GetSchedulingInfo());
    return scheduling->GetAsyncMode();
}

void SetBlockAsyncMode(IBlock* block, std::int32_t mode)
{
    CheckCastResult(GetBlockSchedulingInfoImpl(block).get())->SetAsyncMode(mode);
}

bool IsInplaceInput(const IInputPinSignature* input, const IBlockSignatureOperations* signature)
{
    const std::string id = input->GetID() ? input->GetID() : "";
    for (std::int32_t i = 0; i < signature->GetOutputs()->GetSize(); ++i) {
        const IOutputPinSignature* output = signature->GetOutputs()->GetAt(i);
        const char* inPlace = output->HasInPlaceId() ? output->GetInPlaceId() : nullptr;
        const bool matches = inPlace && *inPlace ? id == inPlace : id.empty();
        if (matches)
            return true;
    }
    return false;
}

}  // namespace Qev
