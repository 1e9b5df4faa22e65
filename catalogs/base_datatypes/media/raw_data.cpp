#include "catalogs/base_datatypes/media/raw_data.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "catalogs/base_datatypes/base_messages.h"
#include "kernel/datatypes/binary_form.h"

namespace Qev {

SERIALIZATION_BUFFER* CRawDataImpl::Serialize()
{
    SERIALIZATION_BUFFER* buffer = AllocSerializationBuffer(GetSize());
    if (!buffer)
        throw CMemoryExceptionImpl(base::BaseMessage(base::MSG_ALLOCATION_FAILED));
    datatypes::PayloadWriter(buffer).PutBytes(m_bytes.data(), m_bytes.size());
    return buffer;
}

bool CRawDataImpl::Unserialize(const SERIALIZATION_BUFFER* buffer)
{
    const std::uint32_t size = datatypes::PayloadSize(buffer);
    const std::uint8_t* bytes = size ? SerializationBufferData(buffer) : nullptr;
    std::vector<std::uint8_t>(bytes, bytes + size).swap(m_bytes);
    return true;
}

// The empty text is the empty buffer (the default reads it as "no change").
bool CRawDataImpl::UnserializeFromText(const char* text)
{
    if (text && *text == '\0') {
        m_bytes.clear();
        return true;
    }
    return CDatatypeImpl::UnserializeFromText(text);
}

void CRawDataImpl::SetSize(std::uint32_t size)
{
    try {
        m_bytes.resize(size, 0);
    } catch (const std::bad_alloc&) {
        throw CMemoryExceptionImpl(base::BaseMessage(base::MSG_ALLOCATION_FAILED));
    }
}

void CRawDataImpl::Fill(std::uint8_t byte) { std::fill(m_bytes.begin(), m_bytes.end(), byte); }

void CRawDataImpl::CopyFromBuffer(const void* buffer, std::uint32_t)
{
    if (!buffer)
        throw base::BaseError(base::MSG_NULL_POINTER);
    if (!m_bytes.empty())
        std::memcpy(m_bytes.data(), buffer, m_bytes.size());
}

void CRawDataImpl::CopyToBuffer(void* buffer, std::uint32_t)
{
    if (!buffer)
        throw base::BaseError(base::MSG_NULL_POINTER);
    if (!m_bytes.empty())
        std::memcpy(buffer, m_bytes.data(), m_bytes.size());
}

}  // namespace Qev
