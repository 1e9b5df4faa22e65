#pragma once
// CNetDatatypeInfo: what a NetSender tells each receiver about the values it
// sends, its "ndif" message. Five unsigned 32-bit fields and a data block:
//
//   total                    length of the data block plus 16
//   catalog id length C      bytes of the catalog id
//   class id length K        bytes of the class id
//   filter length F          bytes of the sender's filter text
//   init-info length I       bytes of the init-info block, 0 when there is none
//   data block               catalog id, class id, filter, init-info block,
//                            back to back, no terminators
//
// The init-info block is a serialization block (a length m = I - 4, then the m
// bytes that the datatype's init info serialized to). On the wire the record
// is one message of n = C + K + F + I + 20 bytes: total, C, K, F, I, data.
#include <cstdint>
#include <string>
#include <vector>

#include "catalogs/system/network/patch_link/net_messages.h"

namespace Qev {

class CNetDatatypeInfo {
public:
    // Sets the lengths and the total and allocates the data block; false when
    // the lengths do not fit one message or the block cannot be allocated.
    bool Allocate(std::uint32_t catalogLength, std::uint32_t classLength, std::uint32_t filterLength,
                  std::uint32_t initInfoLength);
    // Copy the parts into the block, in the order catalog, class, filter, init
    // info; each takes as many bytes as Allocate was given for it.
    void SetCatalogId(const char* catalogID);
    void SetClassId(const char* classID);
    void SetFilter(const char* filter);
    void SetInitInfo(const SERIALIZATION_BUFFER* initInfo);
    void Free();

    // The ndif message as one serialization block.
    system::patch_link::SerializedBlock ToMessage() const;
    // Replaces the record by the content of a received ndif message; false,
    // with the record emptied and the reason told, when the message's lengths
    // do not add up (total = n - 4, C + K + F + I + 16 = total, and an
    // init-info block whose own length is I - 4).
    bool FromMessage(const SERIALIZATION_BUFFER* message, std::string* reason = nullptr);
    // The init-info payload as a new block of m bytes, or empty when the
    // record holds no init-info block.
    system::patch_link::SerializedBlock GetInitInfo() const;

    std::string CatalogId() const { return Part(0, m_catalogLength); }
    std::string ClassId() const { return Part(m_catalogLength, m_classLength); }
    std::string Filter() const { return Part(m_catalogLength + m_classLength, m_filterLength); }

    std::uint32_t Total() const { return m_total; }
    std::uint32_t CatalogLength() const { return m_catalogLength; }
    std::uint32_t ClassLength() const { return m_classLength; }
    std::uint32_t FilterLength() const { return m_filterLength; }
    std::uint32_t InitInfoLength() const { return m_initInfoLength; }

private:
    std::string Part(std::uint64_t offset, std::uint32_t length) const;
    void Copy(std::uint64_t offset, const void* source, std::uint32_t length);

    std::uint32_t m_total = 0;
    std::uint32_t m_catalogLength = 0;
    std::uint32_t m_classLength = 0;
    std::uint32_t m_filterLength = 0;
    std::uint32_t m_initInfoLength = 0;
    std::vector<std::uint8_t> m_data;
};

}  // namespace Qev
