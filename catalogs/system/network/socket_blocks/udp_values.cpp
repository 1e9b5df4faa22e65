#include "catalogs/system/network/socket_blocks/udp_values.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace Qev::system::udp {

namespace {

template <class U>
void PutLittleEndian(std::vector<std::uint8_t>& bytes, U value)
{
    for (std::size_t i = 0; i < sizeof(U); ++i) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

template <class U>
U GetLittleEndian(const std::uint8_t* bytes)
{
    U value = 0;
    for (std::size_t i = 0; i < sizeof(U); ++i) value |= static_cast<U>(bytes[i]) << (8 * i);
    return value;
}

}  // namespace

const char* PinClassOf(std::int32_t code)
{
    switch (code) {
    case kString:
        return "string";
    case kInteger:
        return "int";
    case kDouble:
        return "double";
    case kByte:
        return "byte";
    default:
        return nullptr;
    }
}

std::vector<std::uint8_t> EncodeString(const std::string& text)
{
    std::vector<std::uint8_t> bytes(text.begin(), text.end());
    bytes.push_back(0);
    return bytes;
}

std::vector<std::uint8_t> EncodeInteger(std::int32_t value)
{
    std::vector<std::uint8_t> bytes;
    PutLittleEndian(bytes, static_cast<std::uint32_t>(value));
    return bytes;
}

std::vector<std::uint8_t> EncodeDouble(double value)
{
    std::vector<std::uint8_t> bytes;
    PutLittleEndian(bytes, std::bit_cast<std::uint64_t>(value));
    return bytes;
}

Values CDatagramReader::Read(std::int32_t code, const std::uint8_t* data, std::size_t size)
{
    Values values;
    switch (code) {
    case kString: {
        const std::uint8_t* end = data + size;
        while (data < end) {
            const std::uint8_t* nul = std::find(data, end, std::uint8_t{0});
            // The text grows to the cap at most: beyond it, it is taken as it is.
            while (static_cast<std::size_t>(nul - data) + m_pending.size() > kPendingTextCap) {
                const std::size_t room = kPendingTextCap - m_pending.size();
                m_pending.append(reinterpret_cast<const char*>(data), room);
                values.strings.push_back(std::move(m_pending));
                m_pending.clear();
                values.capped = true;
                data += room;
            }
            m_pending.append(reinterpret_cast<const char*>(data), static_cast<std::size_t>(nul - data));
            if (nul == end)
                break;
            values.strings.push_back(std::move(m_pending));
            m_pending.clear();
            data = nul + 1;
        }
        break;
    }
    case kInteger:
        for (; size >= 4; data += 4, size -= 4)
            values.integers.push_back(static_cast<std::int32_t>(GetLittleEndian<std::uint32_t>(data)));
        values.partialBytes = size;
        break;
    case kDouble:
        for (; size >= 8; data += 8, size -= 8)
            values.doubles.push_back(std::bit_cast<double>(GetLittleEndian<std::uint64_t>(data)));
        values.partialBytes = size;
        break;
    case kByte:
        values.bytes.assign(data, data + size);
        break;
    default:
        break;
    }
    return values;
}

}  // namespace Qev::system::udp
