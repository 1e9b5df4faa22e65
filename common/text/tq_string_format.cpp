// Formatting members of CTQString.
#include <cstdio>
#include <cstring>
#include <exception>
#include <limits>
#include <string>

#include "common/base/exceptions.h"
#include "common/text/c_locale.h"
#include "common/text/message_format.h"
#include "common/text/printf_format.h"
#include "common/text/tq_string.h"

namespace {

// Runs f and hands back what it threw, so that the caller can end its argument
// list before the exception goes on.
template <typename F>
std::exception_ptr Captured(F&& f) noexcept
{
    try {
        f();
        return nullptr;
    } catch (...) {
        return std::current_exception();
    }
}

}  // namespace

void CTQString::Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const std::exception_ptr failure = Captured([&] { FormatV(format, args); });
    va_end(args);
    if (failure)
        std::rethrow_exception(failure);
}

void CTQString::FormatV(const char* format, va_list args)
{
    const std::string cFormat = tqc::detail::RewriteFormatForCLibrary(format);
    va_list measured;
    va_copy(measured, args);
    const std::size_t total = tqc::detail::EstimateFormattedLength(cFormat.c_str(), measured);
    va_end(measured);
    const auto reported = static_cast<std::uint32_t>(std::min<std::size_t>(total, std::numeric_limits<std::uint32_t>::max()));
    if (total > static_cast<std::size_t>(std::numeric_limits<int>::max()) - kHeaderSize)
        throw CTQMemoryException(reported);

    // Formatted into a string of its own: the arguments may point into this one.
    CTQString result;
    char* buffer;
    try {
        buffer = result.AllocBuffer(static_cast<int>(total));
    } catch (const CTQMemoryException&) {
        throw CTQMemoryException(reported);
    }
    int length;
    {
        tqc::detail::CLocaleScope locale;
        length = std::vsnprintf(buffer, total + 1, cFormat.c_str(), args);
    }
    if (length < 0)
        throw CTQLogicException("The text cannot be formatted");
    if (static_cast<std::size_t>(length) > total)
        throw CTQMemoryException(reported);
    result.AllocBuffer(length)[length] = '\0';
    Swap(result);
}

void CTQString::FormatFromResource(unsigned id, ...)
{
    CTQString format;
    if (!format.LoadString(nullptr, id)) {
        *this = "";
        return;
    }
    va_list args;
    va_start(args, id);
    const std::exception_ptr failure = Captured([&] { FormatV(format, args); });
    va_end(args);
    if (failure)
        std::rethrow_exception(failure);
}

void CTQString::FormatMessageV(const char* format, va_list args)
{
    const std::string message = tqc::detail::FormatMessageText(format, args);
    Assign(message.data(), message.size());
    TrimRight("\n\r");
}
