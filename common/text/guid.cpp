#include "common/text/guid.h"

#include <cstring>

#include "common/text/ascii.h"

namespace tqc {

namespace {

// Positions of the group dashes in the 38-character registry form.
constexpr bool IsDashPosition(std::size_t i) { return i == 9 || i == 14 || i == 19 || i == 24; }
constexpr std::size_t kGuidTextLength = 38;

}  // namespace

CTQString GuidToString(const GUID& guid)
{
    CTQString text;
    text.Format("{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", guid.Data1, guid.Data2, guid.Data3,
                guid.Data4[0], guid.Data4[1], guid.Data4[2], guid.Data4[3], guid.Data4[4], guid.Data4[5],
                guid.Data4[6], guid.Data4[7]);
    return text;
}

bool StringToGuid(const char* text, GUID& guid)
{
    if (text == nullptr || std::strlen(text) != kGuidTextLength || text[0] != '{' ||
        text[kGuidTextLength - 1] != '}')
        return false;
    // The 16 bytes in text order, two digits each.
    std::uint8_t bytes[16];
    std::size_t count = 0;
    for (std::size_t i = 1; i + 1 < kGuidTextLength; i += IsDashPosition(i) ? 1 : 2) {
        if (IsDashPosition(i)) {
            if (text[i] != '-')
                return false;
            continue;
        }
        const int high = ascii::HexValue(text[i]);
        const int low = ascii::HexValue(text[i + 1]);
        if (high < 0 || low < 0)
            return false;
        bytes[count++] = static_cast<std::uint8_t>(high << 4 | low);
    }
    guid.Data1 = static_cast<std::uint32_t>(bytes[0]) << 24 | static_cast<std::uint32_t>(bytes[1]) << 16 |
                 static_cast<std::uint32_t>(bytes[2]) << 8 | bytes[3];
    guid.Data2 = static_cast<std::uint16_t>(bytes[4] << 8 | bytes[5]);
    guid.Data3 = static_cast<std::uint16_t>(bytes[6] << 8 | bytes[7]);
    std::memcpy(guid.Data4, bytes + 8, sizeof guid.Data4);
    return true;
}

}  // namespace tqc
