#pragma once
// Fixed texts and small helpers shared by the date and span values.
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>
#include <string_view>

#include "common/base/exceptions.h"
#include "common/text/ascii.h"
#include "common/text/time_span.h"

namespace tqc::detail {

inline constexpr const char* kSpanStorageFormat = "%D.%H.%M.%S";
inline constexpr const char* kDefaultDateTimeFormat = "%d/%m/%Y %H:%M:%S";
inline constexpr const char* kDateFormat = "%d/%m/%Y";
inline constexpr const char* kTimeOfDayFormat = "%H:%M:%S";
inline constexpr const char* kSortableFormat = "%Y-%m-%d_%H.%M.%S";
inline constexpr const char* kHMSFormat = "%H hours, %M minutes, %S seconds";
inline constexpr const char* kDHMSFormat = "%D days, %H hours, %M minutes, %S seconds";
inline constexpr const char* kNullText = "Null";
inline constexpr const char* kInvalidText = "Invalid";
inline constexpr const char* kStorageDateFormat = "%Y-%m-%d";
inline constexpr const char* kStorageTimeFormat = "%H.%M.%S";
inline constexpr const char* kStorageSubsecondFormat = "%s.%u.%n";

// The text without white space at either end.
inline std::string Trimmed(const char* text)
{
    std::string_view view(text == nullptr ? "" : text);
    while (!view.empty() && ascii::IsSpace(view.front()))
        view.remove_prefix(1);
    while (!view.empty() && ascii::IsSpace(view.back()))
        view.remove_suffix(1);
    return std::string(view);
}

// The body of a storage text, trimmed. Throws CTQLogicException for an empty
// text; "Null" and "Invalid" set that status on the value and give "".
inline std::string StorageBody(const char* text, CTQTimeStatusWord& value)
{
    std::string body = Trimmed(text);
    if (body.empty())
        throw CTQLogicException();
    if (body == kNullText || body == kInvalidText) {
        value.SetStatus(body == kNullText ? CTQTimeNull : CTQTimeInvalid);
        body.clear();
    }
    return body;
}

// A non-empty field that strtol converts completely, within the int range.
inline bool ParseIntField(std::string_view field, int& value)
{
    if (field.empty())
        return false;
    const std::string text(field);
    char* end = nullptr;
    errno = 0;
    const long parsed = std::strtol(text.c_str(), &end, 10);
    if (*end != '\0' || errno == ERANGE || parsed < INT_MIN || parsed > INT_MAX)
        return false;
    value = static_cast<int>(parsed);
    return true;
}

// Status of a value made of two operands: null wins over invalid.
inline CTQTimeStatus CombinedStatus(CTQTimeStatus a, CTQTimeStatus b)
{
    if (a == CTQTimeNull || b == CTQTimeNull)
        return CTQTimeNull;
    if (a == CTQTimeInvalid || b == CTQTimeInvalid)
        return CTQTimeInvalid;
    return CTQTimeValid;
}

}  // namespace tqc::detail
