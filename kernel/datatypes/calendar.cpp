#include "kernel/datatypes/calendar.h"

#include <cstdio>
#include <stdexcept>

namespace Qev::calendar {

namespace {

constexpr std::int32_t kMinYear = 1400;
constexpr std::int32_t kMaxYear = 10000;

bool IsLeapYear(std::int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

std::int32_t DaysInMonth(std::int32_t year, std::int32_t month)
{
    static constexpr std::int32_t kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

std::int64_t FloorDivide(std::int64_t a, std::int64_t b)
{
    const std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// An unsigned decimal made of digits only; the empty text is not one.
std::optional<std::int64_t> ParseDigits(std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    std::int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

// The piece of `size` characters at `offset`: nullopt when it is cut short or
// missing, else its digits (or a failure).
struct Piece {
    std::string_view text;
    bool complete;
};
Piece PieceAt(std::string_view text, std::size_t offset, std::size_t size)
{
    if (offset >= text.size())
        return {{}, false};
    const std::string_view piece = text.substr(offset, size);
    return {piece, piece.size() == size};
}

}  // namespace

void Validate(const Date& date)
{
    if (date.day < 1 || date.day > 31)
        throw std::out_of_range("Day of month value is out of range 1..31");
    if (date.month < 1 || date.month > 12)
        throw std::out_of_range("Month number is out of range 1..12");
    if (date.year < kMinYear || date.year > kMaxYear)
        throw std::out_of_range("Year is out of valid range: 1400..10000");
    if (date.day > DaysInMonth(date.year, date.month))
        throw std::out_of_range("Day of month is not valid for year");
}

std::int64_t DayNumber(const Date& date)
{
    const std::int64_t y = date.year - (date.month <= 2 ? 1 : 0);
    const std::int64_t era = FloorDivide(y, 400);
    const std::int64_t yearOfEra = y - era * 400;
    const std::int64_t m = date.month;
    const std::int64_t dayOfYear = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + date.day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

Date FromDayNumber(std::int64_t dayNumber)
{
    const std::int64_t z = dayNumber + 719468;
    const std::int64_t era = FloorDivide(z, 146097);
    const std::int64_t dayOfEra = z - era * 146097;
    const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t mp = (5 * dayOfYear + 2) / 153;
    const std::int64_t day = dayOfYear - (153 * mp + 2) / 5 + 1;
    const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
    const std::int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    return {static_cast<std::int32_t>(year), static_cast<std::int32_t>(month), static_cast<std::int32_t>(day)};
}

DateAndTime Normalise(const Date& date, std::int64_t microseconds)
{
    Validate(date);
    const std::int64_t total = DayNumber(date) * kMicrosecondsPerDay + microseconds;
    const std::int64_t day = FloorDivide(total, kMicrosecondsPerDay);
    const Date normalised = FromDayNumber(day);
    Validate(normalised);
    return {normalised, total - day * kMicrosecondsPerDay};
}

std::string DateText(const Date& date)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d%02d%02d", date.year, date.month, date.day);
    return buffer;
}

std::string TimeText(std::int64_t microseconds)
{
    const auto seconds = microseconds / 1000000;
    const auto fraction = microseconds % 1000000;
    char buffer[48];
    int length = std::snprintf(buffer, sizeof buffer, "%02lld%02lld%02lld", static_cast<long long>(seconds / 3600),
                               static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
    if (fraction != 0)
        std::snprintf(buffer + length, sizeof buffer - static_cast<std::size_t>(length), ".%06lld",
                      static_cast<long long>(fraction));
    return buffer;
}

std::optional<Date> ParseDate(std::string_view text)
{
    // The year 10000 is the one year of five digits: a text that starts with
    // five digits whose first four give a year before the range (such as
    // "100000101") has a five-digit year. No text that reads with four digits
    // reads otherwise.
    const std::size_t yearDigits =
        text.size() >= 5 && ParseDigits(text.substr(0, 5)) && *ParseDigits(text.substr(0, 4)) < kMinYear ? 5 : 4;
    std::int64_t fields[3] = {0, 0, 0};
    const std::size_t offsets[3] = {0, yearDigits, yearDigits + 2};
    const std::size_t sizes[3] = {yearDigits, 2, 2};
    for (int i = 0; i < 3; ++i) {
        const Piece piece = PieceAt(text, offsets[i], sizes[i]);
        if (!piece.complete)
            continue;
        const auto value = ParseDigits(piece.text);
        if (!value)
            return std::nullopt;
        fields[i] = *value;
    }
    const Date date{static_cast<std::int32_t>(fields[0]), static_cast<std::int32_t>(fields[1]),
                    static_cast<std::int32_t>(fields[2])};
    try {
        Validate(date);
    } catch (const std::out_of_range&) {
        return std::nullopt;
    }
    return date;
}

std::optional<std::int64_t> ParseTime(std::string_view text)
{
    const bool negative = !text.empty() && text.front() == '-';
    if (negative)
        text.remove_prefix(1);
    std::int64_t units[3] = {0, 0, 0};
    for (std::size_t i = 0; i < 3; ++i) {
        const Piece piece = PieceAt(text, 2 * i, 2);
        if (piece.text.empty())
            continue;
        const auto value = ParseDigits(piece.text);
        if (!value)
            return std::nullopt;
        units[i] = *value;
    }
    std::int64_t microseconds = 0;
    const Piece fraction = PieceAt(text, 6, 7);
    if (fraction.text.size() > 1) {
        const std::string_view digits = fraction.text.substr(1);
        const auto value = ParseDigits(digits);
        if (!value)
            return std::nullopt;
        microseconds = *value;
        for (std::size_t padding = digits.size(); padding < 6; ++padding)
            microseconds *= 10;
    }
    const std::int64_t total = ((units[0] * 60 + units[1]) * 60 + units[2]) * 1000000 + microseconds;
    return negative ? -total : total;
}

}  // namespace Qev::calendar
