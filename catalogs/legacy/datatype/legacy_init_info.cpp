#include "catalogs/legacy/datatype/legacy_init_info.h"

#include <cstring>

#include "kernel/objects/serialize_impl.h"

namespace Qev {

namespace {

// The length word that starts every init data block.
constexpr std::size_t kLengthWord = sizeof(std::uint32_t);

}  // namespace

CLegacyDatatypeInitInfoImpl::CLegacyDatatypeInitInfoImpl(const OBJECT_CREATIONCTX* context)
    : CDatatypeInitInfoImpl<ILegacyDatatypeInitInfo>(context)
{
}

SERIALIZATION_BUFFER* CLegacyDatatypeInitInfoImpl::Serialize()
{
    if (m_initData.size() < kLengthWord)
        return nullptr;
    // The bytes behind the block's own length word, which the buffer's length replaces.
    const auto size = static_cast<std::uint32_t>(m_initData.size() - kLengthWord);
    SERIALIZATION_BUFFER* buffer = AllocSerializationBuffer(size);
    if (buffer && size > 0)
        std::memcpy(SerializationBufferData(buffer), m_initData.data() + kLengthWord, size);
    return buffer;
}

bool CLegacyDatatypeInitInfoImpl::Unserialize(const SERIALIZATION_BUFFER* buffer)
{
    if (!buffer) {
        m_initData.clear();
        return true;
    }
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(buffer);
    m_initData.assign(bytes, bytes + kLengthWord + buffer->size);
    return true;
}

void CLegacyDatatypeInitInfoImpl::SetInitData(const void* data, std::int32_t length)
{
    if (!data || length <= 0) {
        m_initData.clear();
        return;
    }
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    m_initData.assign(bytes, bytes + length);
}

const void* CLegacyDatatypeInitInfoImpl::GetInitData() { return m_initData.empty() ? nullptr : m_initData.data(); }

std::int32_t CLegacyDatatypeInitInfoImpl::GetInitDataSize() { return static_cast<std::int32_t>(m_initData.size()); }

}  // namespace Qev
