#pragma once
// GUIDs and their registry text form, "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}":
// the form of the GUID in a module identifier (there without the braces).
#include <cstdint>
#include <string>

namespace Qev {

struct GUID {
    std::uint32_t Data1 = 0;
    std::uint16_t Data2 = 0;
    std::uint16_t Data3 = 0;
    std::uint8_t Data4[8] = {};

    bool operator==(const GUID&) const = default;
};

// Braces around 32 upper-case hexadecimal digits in groups of 8, 4, 4, 4 and 12.
std::string GuidToString(const GUID& guid);
// Reads that form (digits in either case); false, with the GUID unchanged,
// for any other text.
bool GuidFromString(const std::string& text, GUID& guid);

}  // namespace Qev
