#pragma once
// The kernel catalog's trigger, bool, byte and int datatypes.
#include <cstdint>

#include "kernel/datatypes/scalar_leaf.h"
#include "kernel/datatypes/scalar_mixins.h"
#include "qev/IScalarDatatypes.h"

namespace Qev {

// No value: a trigger carries only its times.
class CTriggerImpl final : public CKernelDatatypeImpl<ITrigger> {
public:
    explicit CTriggerImpl(const OBJECT_CREATIONCTX* context);

    SERIALIZATION_BUFFER* Serialize() override { return nullptr; }
    void FreeSerializeBuffer(SERIALIZATION_BUFFER*) override {}
    bool Unserialize(const SERIALIZATION_BUFFER*) override { return true; }
    char* SerializeAsText() override { return nullptr; }
    bool UnserializeFromText(const char*) override { return true; }
    void CopyFrom(ISerialize*) override {}
    bool IsEqual(ISerialize* other) override { return other == static_cast<ISerialize*>(this); }
    void Init(IDatatypeInitInfo* initInfo) override;
    void Swap(IDatatype* other) override;
};

class CBoolImpl final : public CKernelScalarLeafImpl<CScalarValueImpl<CKernelDatatypeImpl<IBool>, bool>, IBool,
                                                     CBoolImpl, datatype_messages::kBoolNoInitInfo> {
public:
    explicit CBoolImpl(const OBJECT_CREATIONCTX* context);

    // Any non-zero first byte is true.
    bool Unserialize(const SERIALIZATION_BUFFER* buffer) override;
    char* SerializeAsText() override;
    bool UnserializeFromText(const char* text) override;

    void And(IDatatype* other) override;
    void Or(IDatatype* other) override;
    void Xor(IDatatype* other) override;
    void Nand(IDatatype* other) override;
    void Nor(IDatatype* other) override;
    void Xnor(IDatatype* other) override;
    void Not() override;

private:
    static bool Other(IDatatype* other);
};

// The integral numeric scalars: the mix-in chain, the own arithmetic and logic.
template <class I, class T, class C, int InitMessage>
using CKernelIntegralScalarImpl = CKernelScalarLeafImpl<
    CKernelIntegralLogicOpImpl<CKernelScalarOwnOpsImpl<CKernelNumericScalarChain<I, T>, T, C>, T, C>, I, C,
    InitMessage>;

class CByteImpl final
    : public CKernelIntegralScalarImpl<IByte, std::uint8_t, CByteImpl, datatype_messages::kByteNoInitInfo> {
public:
    explicit CByteImpl(const OBJECT_CREATIONCTX* context);

    char* SerializeAsText() override;
    // A 32-bit decimal integer; the value is its low eight bits.
    bool UnserializeFromText(const char* text) override;
    void Not() override { Value() = Value() == 0 ? 1 : 0; }

    static std::uint8_t AbsoluteDifference(std::uint8_t v, std::uint8_t o) { return datatypes::Distance(v, o); }
};

class CIntImpl final
    : public CKernelIntegralScalarImpl<IInt, std::int32_t, CIntImpl, datatype_messages::kIntNoInitInfo> {
public:
    explicit CIntImpl(const OBJECT_CREATIONCTX* context);

    char* SerializeAsText() override;
    bool UnserializeFromText(const char* text) override;
    void Not() override { Value() = Value() == 0 ? 1 : 0; }

    // The absolute value of the wrapped 32-bit difference.
    static std::int32_t AbsoluteDifference(std::int32_t v, std::int32_t o)
    {
        return datatypes::AbsoluteValue(datatypes::WrapSubtract(v, o));
    }
};

}  // namespace Qev
