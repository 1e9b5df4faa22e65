#pragma once
// Text forms, masks and reading of the date-time and time-span rows, without
// the toolkit. Dates are CTQDateTime ticks, spans CTQTimeSpan ticks; the span
// of the largest tick count is "Infinite", that of the smallest "Unknown".
//
// A date row writes "%d/%m/%Y" whatever the locale and reads its own text back
// with CTQDateTime's reader (day first, or ISO) after the masked edit's date and
// time separators are put back to '/' and ':'; the locale's short date form
// (month first in en_US) never takes part.
#include <cstdint>
#include <optional>

#include "common/base/export.h"
#include "common/text/tq_string.h"

namespace tqc {

inline constexpr std::int64_t kSpanInfinite = INT64_MAX;
inline constexpr std::int64_t kSpanUnknown = INT64_MIN;
inline constexpr const char* kSpanInfiniteText = "Infinite";
inline constexpr const char* kSpanUnknownText = "Unknown";

// Date-time row: mode 0 date, 1 time, 2 both; precision 0 seconds, 1 minutes,
// 2 milliseconds, 3 frames at 25 per second, 4 frames at 30 per second.
struct CTQDateTimeForm {
    int mode = 2;
    int precision = 0;
};
QEV_EXPORT const char* DateTimeMask(const CTQDateTimeForm& form) noexcept;
QEV_EXPORT const char* DateTimeFormat(const CTQDateTimeForm& form) noexcept;
QEV_EXPORT CTQString DateTimeText(std::int64_t ticks, const CTQDateTimeForm& form);
// The ticks of a text, or nothing when it does not read. `dateSeparator` and
// `timeSeparator` are the masked edit's.
QEV_EXPORT std::optional<std::int64_t> ParseDateTime(const char* text, const CTQDateTimeForm& form,
                                                     char dateSeparator = '/', char timeSeparator = ':');

// Span row: format 0..6, hour digits (formats 0..4), smallest and largest unit
// index (formats 5 and 6: 0 ns, 1 us, 2 ms, 3 s, 4 min, 5 h, 6 days).
struct CTQSpanForm {
    int format = 1;
    int hourDigits = 2;
    int smallestUnit = 3;
    int largestUnit = 5;
};
QEV_EXPORT CTQString SpanMask(const CTQSpanForm& form);
// The prompt character of the span edit: '0', a blank for the free-text formats.
QEV_EXPORT char SpanPrompt(const CTQSpanForm& form) noexcept;
QEV_EXPORT CTQString SpanText(std::int64_t ticks, const CTQSpanForm& form);
QEV_EXPORT std::optional<std::int64_t> ParseSpan(const char* text, const CTQSpanForm& form, char timeSeparator = ':');

}  // namespace tqc
