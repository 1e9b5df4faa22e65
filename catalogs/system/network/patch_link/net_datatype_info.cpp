#include "catalogs/system/network/patch_link/net_datatype_info.h"

#include <cstring>
#include <new>

namespace Qev {

namespace {

constexpr std::uint64_t kFieldsSize = 20;  // total and the four lengths

void PutWord(std::uint8_t* at, std::uint32_t value) { std::memcpy(at, &value, sizeof value); }

std::uint32_t GetWord(const std::uint8_t* at)
{
    std::uint32_t value = 0;
    std::memcpy(&value, at, sizeof value);
    return value;
}

}  // namespace

bool CNetDatatypeInfo::Allocate(std::uint32_t catalogLength, std::uint32_t classLength, std::uint32_t filterLength,
                                std::uint32_t initInfoLength)
{
    Free();
    const std::uint64_t data =
        std::uint64_t{catalogLength} + classLength + filterLength + initInfoLength;
    if (data + kFieldsSize > UINT32_MAX)
        return false;
    try {
        m_data.assign(static_cast<std::size_t>(data), 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    m_total = static_cast<std::uint32_t>(data + 16);
    m_catalogLength = catalogLength;
    m_classLength = classLength;
    m_filterLength = filterLength;
    m_initInfoLength = initInfoLength;
    return true;
}

void CNetDatatypeInfo::Copy(std::uint64_t offset, const void* source, std::uint32_t length)
{
    if (length > 0 && source && offset + length <= m_data.size())
        std::memcpy(m_data.data() + offset, source, length);
}

void CNetDatatypeInfo::SetCatalogId(const char* catalogID) { Copy(0, catalogID, m_catalogLength); }

void CNetDatatypeInfo::SetClassId(const char* classID) { Copy(m_catalogLength, classID, m_classLength); }

void CNetDatatypeInfo::SetFilter(const char* filter)
{
    Copy(std::uint64_t{m_catalogLength} + m_classLength, filter, m_filterLength);
}

void CNetDatatypeInfo::SetInitInfo(const SERIALIZATION_BUFFER* initInfo)
{
    // The whole block: its length word, then its bytes.
    Copy(std::uint64_t{m_catalogLength} + m_classLength + m_filterLength, initInfo, m_initInfoLength);
}

void CNetDatatypeInfo::Free()
{
    m_data.clear();
    m_data.shrink_to_fit();
    m_total = m_catalogLength = m_classLength = m_filterLength = m_initInfoLength = 0;
}

system::patch_link::SerializedBlock CNetDatatypeInfo::ToMessage() const
{
    system::patch_link::SerializedBlock message = system::patch_link::NewBlock(kFieldsSize + m_data.size());
    if (!message)
        return message;
    std::uint8_t* at = SerializationBufferData(message.get());
    PutWord(at, m_total);
    PutWord(at + 4, m_catalogLength);
    PutWord(at + 8, m_classLength);
    PutWord(at + 12, m_filterLength);
    PutWord(at + 16, m_initInfoLength);
    if (!m_data.empty())
        std::memcpy(at + kFieldsSize, m_data.data(), m_data.size());
    return message;
}

bool CNetDatatypeInfo::FromMessage(const SERIALIZATION_BUFFER* message, std::string* reason)
{
    Free();
    auto refuse = [&](const char* why) {
        if (reason)
            *reason = why;
        return false;
    };
    if (!message)
        return refuse("no message");
    const std::uint64_t n = message->size;
    if (n < kFieldsSize)
        return refuse("message shorter than its fields");
    const std::uint8_t* at = SerializationBufferData(message);
    const std::uint64_t total = GetWord(at);
    const std::uint64_t catalogLength = GetWord(at + 4);
    const std::uint64_t classLength = GetWord(at + 8);
    const std::uint64_t filterLength = GetWord(at + 12);
    const std::uint64_t initInfoLength = GetWord(at + 16);
    if (total != n - 4)
        return refuse("total does not match the message length");
    if (catalogLength + classLength + filterLength + initInfoLength + 16 != total)
        return refuse("lengths do not add up to the total");
    const std::uint8_t* data = at + kFieldsSize;
    if (initInfoLength != 0) {
        if (initInfoLength < 4)
            return refuse("init-info block shorter than its length");
        const std::uint64_t m = GetWord(data + catalogLength + classLength + filterLength);
        if (m != initInfoLength - 4)
            return refuse("init-info block length does not match");
    }
    if (!Allocate(static_cast<std::uint32_t>(catalogLength), static_cast<std::uint32_t>(classLength),
                  static_cast<std::uint32_t>(filterLength), static_cast<std::uint32_t>(initInfoLength)))
        return refuse("out of memory");
    if (!m_data.empty())
        std::memcpy(m_data.data(), data, m_data.size());
    return true;
}

system::patch_link::SerializedBlock CNetDatatypeInfo::GetInitInfo() const
{
    const std::uint64_t before = std::uint64_t{m_catalogLength} + m_classLength + m_filterLength;
    if (m_total <= 16 + before || m_initInfoLength < 4)
        return {};
    const std::uint64_t m = GetWord(m_data.data() + before);
    if (m + 4 > m_initInfoLength)
        return {};
    system::patch_link::SerializedBlock block = system::patch_link::NewBlock(m);
    if (block && m > 0)
        std::memcpy(SerializationBufferData(block.get()), m_data.data() + before + 4, static_cast<std::size_t>(m));
    return block;
}

std::string CNetDatatypeInfo::Part(std::uint64_t offset, std::uint32_t length) const
{
    if (offset + length > m_data.size())
        return {};
    return std::string(reinterpret_cast<const char*>(m_data.data() + offset), length);
}

}  // namespace Qev
