#include "kernel/datatypes/scalar_datatypes.h"

#include "kernel/datatypes/number_texts.h"

namespace Qev {

namespace {

// Reads the whole text as a 32-bit decimal integer; a null text fails.
bool ReadInteger(const char* text, std::int32_t& value)
{
    return text && datatypes::ParseInt32(text, value);
}

}  // namespace

// ---- Trigger ------------------------------------------------------------------

CTriggerImpl::CTriggerImpl(const OBJECT_CREATIONCTX* context) : CKernelDatatypeImpl(context) {}

void CTriggerImpl::Init(IDatatypeInitInfo* initInfo)
{
    datatypes::RefuseInitInfo(initInfo, datatype_messages::kTriggerNoInitInfo);
}

void CTriggerImpl::Swap(IDatatype* other)
{
    CheckDatatypesCompatible(this, other);
    datatypes::CastToSameClass<CTriggerImpl>(other);
}

// ---- Bool ---------------------------------------------------------------------

CBoolImpl::CBoolImpl(const OBJECT_CREATIONCTX* context) : CKernelScalarLeafImpl(context) {}

bool CBoolImpl::Unserialize(const SERIALIZATION_BUFFER* buffer)
{
    std::uint8_t byte = 0;
    if (!datatypes::UnserializeValue(buffer, byte))
        return false;
    Value() = byte != 0;
    return true;
}

char* CBoolImpl::SerializeAsText() { return datatypes::DuplicateText(Value() ? "1" : "0"); }

// True exactly for the integer 1; any other integer is false.
bool CBoolImpl::UnserializeFromText(const char* text)
{
    std::int32_t number = 0;
    if (!ReadInteger(text, number))
        return false;
    Value() = number == 1;
    return true;
}

bool CBoolImpl::Other(IDatatype* other) { return datatypes::CastToSameClass<CBoolImpl>(other).Value(); }

void CBoolImpl::And(IDatatype* other) { Value() = Other(other) && Value(); }
void CBoolImpl::Or(IDatatype* other) { Value() = Other(other) || Value(); }
void CBoolImpl::Xor(IDatatype* other) { Value() = Other(other) != Value(); }
void CBoolImpl::Nand(IDatatype* other) { Value() = !(Other(other) && Value()); }
void CBoolImpl::Nor(IDatatype* other) { Value() = !(Other(other) || Value()); }
void CBoolImpl::Xnor(IDatatype* other) { Value() = Other(other) == Value(); }
void CBoolImpl::Not() { Value() = !Value(); }

// ---- Byte ---------------------------------------------------------------------

CByteImpl::CByteImpl(const OBJECT_CREATIONCTX* context) : CKernelScalarLeafImpl(context) {}

char* CByteImpl::SerializeAsText() { return datatypes::DuplicateText(datatypes::FormatInt(Value())); }

bool CByteImpl::UnserializeFromText(const char* text)
{
    std::int32_t number = 0;
    if (!ReadInteger(text, number))
        return false;
    Value() = datatypes::FromInt<std::uint8_t>(number);
    return true;
}

// ---- Int ----------------------------------------------------------------------

CIntImpl::CIntImpl(const OBJECT_CREATIONCTX* context) : CKernelScalarLeafImpl(context) {}

char* CIntImpl::SerializeAsText() { return datatypes::DuplicateText(datatypes::FormatInt(Value())); }

bool CIntImpl::UnserializeFromText(const char* text) { return ReadInteger(text, Value()); }

}  // namespace Qev
