#pragma once
// Free functions that reach the parts of a block's signature from the block:
// its signature, its pin-signature collections, one pin signature by id and the
// pin behind it. The Get functions report what is missing (the collection's
// exception, or the cast exception for a missing pin); the Find functions give
// null instead. Every result is a counted reference for the caller.
#include <string>
#include <type_traits>

#include "kernel/core/counted_ref.h"
#include "kernel/objects/exception_impl.h"
#include "kernel/patch/scheduling_info_impl.h"
#include "qev/IBlockOperations.h"
#include "qev/IPinSignatures.h"
#include "qev/IPins.h"

namespace Qev {

// The object viewed as T, checked at run time; the cast exception when it is
// not one ("Invalid type cast.\n").
template <class T, class S>
T* GuardedCast(S* object)
{
    return CheckCastResult(dynamic_cast<T*>(object));
}
template <class T, class S>
const T* GuardedCast(const S* object)
{
    return CheckCastResult(dynamic_cast<const T*>(object));
}

counted_ref<IBlockSignatureOperations> GetBlockSignature(IBlock* block);
counted_ref<const IBlockSignatureOperations> GetBlockSignature(const IBlock* block);

#define QEV_DECLARE_PIN_ACCESS(Kind, Kinds)                                                                     \
    counted_ref<IPinSignatureCollection<I##Kind##PinSignature>> GetBlock##Kinds(IBlock* block);                 \
    counted_ref<const IPinSignatureCollection<I##Kind##PinSignature>> GetBlock##Kinds(const IBlock* block);     \
    counted_ref<I##Kind##PinSignature> GetBlock##Kind##Signature(IBlock* block, const std::string& id);         \
    counted_ref<const I##Kind##PinSignature> GetBlock##Kind##Signature(const IBlock* block, const std::string& id); \
    counted_ref<I##Kind##PinSignature> FindBlock##Kind##Signature(IBlock* block, const std::string& id);        \
    counted_ref<const I##Kind##PinSignature> FindBlock##Kind##Signature(const IBlock* block, const std::string& id); \
    counted_ref<IBlockPin> GetBlock##Kind##Pin(IBlock* block, const std::string& id);                           \
    counted_ref<const IBlockPin> GetBlock##Kind##Pin(const IBlock* block, const std::string& id);               \
    counted_ref<IBlockPin> FindBlock##Kind##Pin(IBlock* block, const std::string& id);                          \
    counted_ref<const IBlockPin> FindBlock##Kind##Pin(const IBlock* block, const std::string& id);
QEV_DECLARE_PIN_ACCESS(Input, Inputs)
QEV_DECLARE_PIN_ACCESS(Output, Outputs)
QEV_DECLARE_PIN_ACCESS(Parameter, Parameters)
#undef QEV_DECLARE_PIN_ACCESS

counted_ref<ISyncInPinSignature> GetBlockSyncInPinSignature(IBlock* block);
counted_ref<const ISyncInPinSignature> GetBlockSyncInPinSignature(const IBlock* block);
counted_ref<ISyncOutPinSignature> GetBlockSyncOutPinSignature(IBlock* block);
counted_ref<const ISyncOutPinSignature> GetBlockSyncOutPinSignature(const IBlock* block);

// The block's scheduling info as the kernel's implementation, or null when the
// block has none or one of another class.
counted_ref<CBlockSchedulingInfoImpl> GetBlockSchedulingInfoImpl(IBlock* block);
counted_ref<const CBlockSchedulingInfoImpl> GetBlockSchedulingInfoImpl(const IBlock* block);

// The block's async mode (IBlockSchedulingInfo::GetAsyncMode); the block must
// have a scheduling info.
std::int32_t GetBlockAsyncMode(const IBlock* block);
// Stores the mode that GetAsyncMode answers; a block whose scheduling info is
// missing or not the kernel's throws the cast exception and keeps its mode.
void SetBlockAsyncMode(IBlock* block, std::int32_t mode);

// Whether one of the block's outputs reuses the input's buffer: an output whose
// in-place input id equals the input's id (byte for byte), or, for an input
// with an empty id, an output without an in-place input.
bool IsInplaceInput(const IInputPinSignature* input, const IBlockSignatureOperations* signature);

}  // namespace Qev
