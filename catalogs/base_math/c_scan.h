#pragma once
// Numbers read as the C library's scans "%d" and "%f" read them, in the C
// locale whatever locale the host set: leading white space skipped, the
// longest number at the start taken, the rest left. `end` (when given)
// receives where the number ends, or `text` when none starts there.
#include <cstdint>

namespace Qev::math {

// "%d": an int, held at the int limits.
std::int32_t ScanInt(const char* text, const char** end = nullptr);
// "%f": a float.
float ScanFloat(const char* text, const char** end = nullptr);

}  // namespace Qev::math
