#include "catalogs/legacy/block/legacy_block.h"

#include <memory>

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

}  // namespace legacy

}  // namespace Qev
