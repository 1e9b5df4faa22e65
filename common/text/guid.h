#pragma once
// GUIDs and their registry text form: "{0F3C2A9E-71B8-4D0F-A6E2-91F7C03B58D4}",
// 32 hexadecimal digits in groups of 8, 4, 4, 4 and 12 between braces.
#include <cstdint>

#include "common/text/tq_string.h"

struct GUID {
    std::uint32_t Data1;
    std::uint16_t Data2;
    std::uint16_t Data3;
    std::uint8_t Data4[8];
};

namespace tqc {

// The registry form, with upper-case digits.
CTQString GuidToString(const GUID& guid);
// Reads the registry form (digits of either case, nothing before or after the
// braces). False for any other text, which leaves the GUID as it was.
bool StringToGuid(const char* text, GUID& guid);

}  // namespace tqc
