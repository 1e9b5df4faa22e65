#pragma once
// Texts of kernel times and dates by letter directives, and conversions of
// kernel times to and from the other time forms of the system.
//
// A kernel TIME counts 100-ns ticks as a signed 64-bit number; TIME_UNKNOWN and
// TIME_INFINITE are markers, not times.
//
// Time directives ("%" then options then a letter) print how many units of the
// letter fit into what the earlier directives left of the time:
//   D days, H hours, M minutes, S seconds, t tenths, h hundredths,
//   m milliseconds, c microseconds, d ticks, n nanoseconds,
//   p frames at 25/s, f frames at 30/s, s samples ("%width*rate s").
// Options are a zero-filled width; "_" just before the letter counts from the
// whole time instead. A backslash makes the next character literal.
//
// Date directives ("&" then options then a letter): Y year, m month, d day
// (numbers, zero-filled to the width in the options), M month name, D weekday
// name (English). "\&" is a literal "&"; other escapes are left for the time stage.
//
// Malformed formats throw Qev::CLogicExceptionImpl with "Incorrect format
// string\n", "Invalid options", "Invalid sampling rate" or "Unknown format option".
#include <cstdint>
#include <string>

#include <boost/date_time/posix_time/posix_time_types.hpp>

#include "common/threads/precise_time.h"
#include "qev/types.h"

namespace Qev {

// A calendar date: year, month (1-12), day (1-31).
struct DateValue {
    std::int32_t year = 0;
    std::int32_t month = 0;
    std::int32_t day = 0;
};

// "UNKNOWN" and "INFINITE" for the markers; the digits of |t| for an empty (or
// null) format; otherwise the format's text, with "-" in front of it when t is
// negative and the format holds a directive.
std::string FormatTime(TIME t, const char* format);

// The date directives of the format replaced. Month and weekday names need a
// valid date of the years 1400-9999 (else the calendar library's range
// exception, for the whole 32-bit fields: none is cut to 16 bits).
std::string FormatDate(const DateValue& date, const char* format);

// FormatDate, then FormatTime of its result; for an unknown or infinite time
// the date stage's text is returned as it is.
std::string FormatDateTime(const DateValue& date, TIME t, const char* format);

// Durations count microseconds: a tick is a tenth of one. Durations beyond the
// range of TIME are clamped to ±TIME_INFINITE; "not a date time" gives TIME_UNKNOWN.
TIME TimeDurationToTime(const boost::posix_time::time_duration& duration);
boost::posix_time::time_duration TimeToTimeDuration(TIME t);

// Precise times (seconds and nanoseconds) and back.
TIME TimeSpecToTime(const tqc::xtime& time);
tqc::xtime TimeToPreciseTime(TIME t);

// Milliseconds, truncated toward zero; and back from an unsigned 32-bit count.
std::int64_t TimeToMilliseconds(TIME t);
TIME MillisecondsToTime(std::uint32_t milliseconds);

}  // namespace Qev
