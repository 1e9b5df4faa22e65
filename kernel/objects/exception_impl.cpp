#include "kernel/objects/exception_impl.h"

#include <cinttypes>
#include <cstdio>

#include "common/base/system_error.h"

namespace Qev::detail {

std::string FormatBounded(const char* format, std::va_list args) noexcept
{
    char buffer[512];
    const int written = std::vsnprintf(buffer, sizeof buffer, format ? format : "", args);
    buffer[sizeof buffer - 1] = '\0';
    if (written < 0)
        buffer[0] = '\0';
    try {
        return buffer;
    } catch (...) {
        return {};
    }
}

std::string FormatBoundedf(const char* format, ...) noexcept
{
    std::va_list args;
    va_start(args, format);
    std::string text = FormatBounded(format, args);
    va_end(args);
    return text;
}

std::string PointerText(const void* pointer)
{
    char buffer[2 + 2 * sizeof(void*) + 1];
    std::snprintf(buffer, sizeof buffer, "0x%0*" PRIXPTR, static_cast<int>(2 * sizeof(void*)),
                  reinterpret_cast<std::uintptr_t>(pointer));
    return buffer;
}

}  // namespace Qev::detail

namespace Qev {

std::string CIOExceptionImpl::FileMessage(const char* fileName, std::uint32_t errorCode)
{
    std::string message = std::string("Error accessing file \"") + (fileName ? fileName : "") + "\".\n";
    std::string systemText;
    if (qev::GetErrorText(errorCode, systemText))
        message += systemText;
    return message;
}

}  // namespace Qev
