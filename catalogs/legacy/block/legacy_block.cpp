#include "catalogs/legacy/block/legacy_block.h"

#include <memory>

#include "catalogs/legacy/legacy_messages.h"
#include "kernel/objects/exception_impl.h"
#include "qev/IScalarDatatypes.h"
#include "qev/IStringDatatypes.h"

namespace Qev {

namespace {

struct BufferDeleter {
    void operator()(SERIALIZATION_BUFFER* buffer) const { FreeSerializationBuffer(&buffer); }
};
using OwnedBuffer = std::unique_ptr<SERIALIZATION_BUFFER, BufferDeleter>;

}  // namespace

CLegacyBlockPrivateDataImpl::~CLegacyBlockPrivateDataImpl() { FreeSerializationBuffer(&m_buffer); }

SERIALIZATION_BUFFER* CLegacyBlockPrivateDataImpl::Serialize()
{
    const std::lock_guard<std::mutex> guard(m_lock);
    return m_buffer ? CloneSerializationBuffer(m_buffer) : nullptr;
}

bool CLegacyBlockPrivateDataImpl::Unserialize(const SERIALIZATION_BUFFER* buffer)
{
    const std::lock_guard<std::mutex> guard(m_lock);
    if (buffer && buffer->size > 0)
        ReplaceSerializationBuffer(&m_buffer, buffer);
    else
        FreeSerializationBuffer(&m_buffer);
    return true;
}

bool CLegacyBlockPrivateDataImpl::IsEmpty() const
{
    const std::lock_guard<std::mutex> guard(m_lock);
    return !m_buffer || m_buffer->size == 0;
}

void CLegacyBlockPrivateDataImpl::Clear()
{
    const std::lock_guard<std::mutex> guard(m_lock);
    FreeSerializationBuffer(&m_buffer);
}

void CLegacyBlockPrivateDataImpl::Adopt(SERIALIZATION_BUFFER* buffer)
{
    const std::lock_guard<std::mutex> guard(m_lock);
    FreeSerializationBuffer(&m_buffer);
    m_buffer = buffer;
}

namespace legacy {

void ReadPrivateData(com::ILegacyCOMBlock& component, const std::string& classID, CLegacyBlockPrivateDataImpl& data)
{
    if (classID == kPrivateDataExcludedClass) {
        data.Clear();
        return;
    }
    std::uint32_t size = 0;
    if (com::Failed(component.GetPrivateDataSize(&size)))
        return;
    if (size == 0) {
        data.Clear();
        return;
    }
    OwnedBuffer buffer(AllocSerializationBuffer(size));
    if (!buffer || com::Failed(component.GetPrivateData(SerializationBufferData(buffer.get())))) {
        data.Clear();
        return;
    }
    data.Adopt(buffer.release());
}

HRESULT PushPrivateData(com::ILegacyCOMBlock& component, CLegacyBlockPrivateDataImpl& data)
{
    OwnedBuffer buffer(data.Serialize());
    if (!buffer || buffer->size == 0)
        return S_FALSE;
    return component.SetPrivateData(buffer->size, SerializationBufferData(buffer.get()));
}

namespace {

[[noreturn]] void ThrowInvalidCast()
{
    throw CLogicExceptionImpl("%s", LegacyMessage(IDS_INVALID_PARAMETER_CAST).c_str());
}

template <class T>
T& As(IDatatype& datatype)
{
    T* typed = dynamic_cast<T*>(&datatype);
    if (!typed)
        ThrowInvalidCast();
    return *typed;
}

}  // namespace

LegacyParameterValue ParameterValueOf(std::int32_t type, IDatatype& datatype)
{
    LegacyParameterValue value;
    switch (type) {
    case PARAMETER_INT:
    case PARAMETER_COMBO:
        value.kind = VALUE_INTEGER;
        value.value.integer = As<IInt>(datatype).GetValue();
        break;
    case PARAMETER_DOUBLE:
        value.kind = VALUE_DOUBLE;
        value.value.real = As<IDouble>(datatype).GetValue();
        break;
    case PARAMETER_BOOL:
        value.kind = VALUE_INTEGER;
        value.value.integer = As<IBool>(datatype).GetValue() ? 1 : 0;
        break;
    case PARAMETER_STRING:
    case PARAMETER_FILE_NAME:
        value.kind = VALUE_STRING;
        value.value.text = As<IString>(datatype).GetValue();
        break;
    case PARAMETER_TRIGGER:
        value.kind = VALUE_BANG;
        break;
    default:
        ThrowInvalidCast();
    }
    return value;
}

void SetParameterDatatype(std::int32_t type, const LegacyParameterValue& value, IDatatype& datatype,
                          IDatatypeDomain* domain)
{
    switch (type) {
    case PARAMETER_INT:
    case PARAMETER_COMBO:
        As<IInt>(datatype).SetValue(value.value.integer);
        break;
    case PARAMETER_DOUBLE:
        As<IDouble>(datatype).SetValue(value.value.real);
        break;
    case PARAMETER_BOOL:
        As<IBool>(datatype).SetValue(value.value.integer != 0);
        break;
    case PARAMETER_STRING:
    case PARAMETER_FILE_NAME:
        As<IString>(datatype).SetValue(value.value.text);
        break;
    case PARAMETER_TRIGGER:
        break;
    default:
        ThrowInvalidCast();
    }
    if (domain)
        domain->Clamp(&datatype);
}

}  // namespace legacy

}  // namespace Qev
