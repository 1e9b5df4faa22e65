#include "catalogs/3d/datatypes/datatype_3d_base.h"

#include <cstdarg>
#include <cstdio>

#include "common/text/c_locale.h"

namespace Qev::datatypes_3d {

namespace {
constexpr int kSummaryBuffer = 1024;
}  // namespace

std::string Summary(const char* format, ...)
{
    char buffer[kSummaryBuffer];
    std::va_list args;
    va_start(args, format);
    {
        const tqc::detail::CLocaleScope locale;
        const int written = std::vsnprintf(buffer, sizeof buffer, format, args);
        if (written < 0)
            buffer[0] = '\0';
    }
    va_end(args);
    return buffer;
}

}  // namespace Qev::datatypes_3d
