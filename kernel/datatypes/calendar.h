#pragma once
// Calendar arithmetic of the date datatypes: validation with the texts of the
// date library, day numbers of the proleptic Gregorian calendar, and the ISO 8601
// basic texts.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Qev::calendar {

struct Date {
    std::int32_t year;
    std::int32_t month;
    std::int32_t day;
};

inline constexpr std::int64_t kMicrosecondsPerDay = 86400LL * 1000000;

// Throws std::out_of_range: day outside 1..31, month outside 1..12, year outside
// 1400..10000, then a day that the month does not have, in this order.
void Validate(const Date& date);

// Days since 1 January 1970 of a valid date, and back.
std::int64_t DayNumber(const Date& date);
Date FromDayNumber(std::int64_t dayNumber);

// A valid date plus a time of day in microseconds, normalised so that the time of
// day lies in [0, one day); throws std::out_of_range when the date leaves the range.
struct DateAndTime {
    Date date;
    std::int64_t microseconds;
};
DateAndTime Normalise(const Date& date, std::int64_t microseconds);

std::string DateText(const Date& date);
// "HHMMSS", then ".ffffff" when the microseconds have a fraction of a second.
std::string TimeText(std::int64_t microseconds);

// "YYYYMMDD" ("YYYYYMMDD" for the year 10000); pieces cut short or missing
// count as 0; the date must validate.
std::optional<Date> ParseDate(std::string_view text);
// "[-]HHMMSS" with an optional fraction piece (its first character skipped, at
// most six digits); no range checks. Microseconds, negative for a leading "-".
std::optional<std::int64_t> ParseTime(std::string_view text);

}  // namespace Qev::calendar
