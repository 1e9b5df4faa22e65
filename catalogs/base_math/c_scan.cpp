#include "catalogs/base_math/c_scan.h"

#include <locale.h>

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace Qev::math {

namespace {

locale_t CLocale()
{
    static const locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
    return c;
}

}  // namespace

std::int32_t ScanInt(const char* text, const char** end)
{
    char* stop = nullptr;
    const long long value = ::strtoll_l(text, &stop, 10, CLocale());
    if (end)
        *end = stop;
    return static_cast<std::int32_t>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

float ScanFloat(const char* text, const char** end)
{
    char* stop = nullptr;
    const float value = ::strtof_l(text, &stop, CLocale());
    if (end)
        *end = stop;
    return value;
}

}  // namespace Qev::math
