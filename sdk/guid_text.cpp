#include "sdk/guid_text.h"

#include <cstdio>

#include "common/text/ascii.h"

namespace Qev {

namespace {

constexpr std::size_t kTextLength = 38;
// Where each of the 16 bytes of the GUID stands in its text, in byte order
// (Data1 to Data3 written most significant byte first).
constexpr std::size_t kBytePositions[16] = {1, 3, 5, 7, 10, 12, 15, 17, 20, 22, 25, 27, 29, 31, 33, 35};

}  // namespace

std::string GuidToString(const GUID& guid)
{
    char text[kTextLength + 1];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  static_cast<unsigned>(guid.Data1), guid.Data2, guid.Data3, guid.Data4[0], guid.Data4[1],
                  guid.Data4[2], guid.Data4[3], guid.Data4[4], guid.Data4[5], guid.Data4[6], guid.Data4[7]);
    return text;
}

bool GuidFromString(const std::string& text, GUID& guid)
{
    if (text.size() != kTextLength || text.front() != '{' || text.back() != '}' || text[9] != '-' ||
        text[14] != '-' || text[19] != '-' || text[24] != '-')
        return false;
    std::uint8_t bytes[16];
    for (std::size_t i = 0; i < 16; ++i) {
        const int high = tqc::ascii::HexValue(text[kBytePositions[i]]);
        const int low = tqc::ascii::HexValue(text[kBytePositions[i] + 1]);
        if (high < 0 || low < 0)
            return false;
        bytes[i] = static_cast<std::uint8_t>(high * 16 + low);
    }
    GUID read;
    read.Data1 = static_cast<std::uint32_t>(bytes[0]) << 24 | static_cast<std::uint32_t>(bytes[1]) << 16 |
                 static_cast<std::uint32_t>(bytes[2]) << 8 | bytes[3];
    read.Data2 = static_cast<std::uint16_t>(bytes[4] << 8 | bytes[5]);
    read.Data3 = static_cast<std::uint16_t>(bytes[6] << 8 | bytes[7]);
    for (std::size_t i = 0; i < 8; ++i)
        read.Data4[i] = bytes[8 + i];
    guid = read;
    return true;
}

}  // namespace Qev
