#include "catalogs/base_datatypes/media/midi.h"

#include <cstring>

#include "catalogs/base_datatypes/base_messages.h"
#include "kernel/datatypes/binary_form.h"

namespace Qev {

SERIALIZATION_BUFFER* CMidiImpl::Serialize() { return datatypes::SerializeValue(m_word); }

bool CMidiImpl::Unserialize(const SERIALIZATION_BUFFER* buffer)
{
    return datatypes::PayloadSize(buffer) == sizeof m_word && datatypes::UnserializeValue(buffer, m_word);
}

void CMidiImpl::SetMessage(std::uint8_t status, std::uint8_t data1, std::uint8_t data2)
{
    m_word = std::uint32_t{status} | std::uint32_t{data1} << 8 | std::uint32_t{data2} << 16;
}

void CMidiImpl::SetMessageBytes(const std::uint8_t* bytes)
{
    if (!bytes)
        throw base::BaseError(base::MSG_NULL_POINTER);
    std::memcpy(&m_word, bytes, sizeof m_word);
}

}  // namespace Qev
