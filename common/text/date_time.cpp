#include "common/text/date_time.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "common/base/exceptions.h"
#include "common/text/time_texts.h"

// A status word followed by the 64-bit tick count, for dates and spans alike.
static_assert(sizeof(CTQDateTime) == 16 && sizeof(CTQTimeSpan) == 16);

namespace {

constexpr std::int64_t kTicksPerSecond = 10'000'000;
constexpr std::int64_t kSecondsPerDay = 86'400;
constexpr int kCumulativeDays[13] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};
constexpr int kDaysPerMonth[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
// Days from 1601-01-01 to 1970-01-01 and to 1899-12-30.
constexpr std::int64_t kUnixEpochDay = 134'774;
constexpr std::int64_t kOleEpochDay = 109'205;
constexpr double kOleMinimum = -657'434.0;
constexpr double kOleMaximum = 2'958'465.0;

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

int DaysInMonth(int year, int month)
{
    return month == 2 && CTQDateTime::IsLeapYear(year) ? 29 : kDaysPerMonth[month - 1];
}

// Day number of a date, 0 on 1601-01-01: the leap days of the years up to this
// one are counted with floor division, so years before 0 follow the same
// calendar.
std::int64_t DayNumber(int year, int month, int day)
{
    const std::int64_t y = year;
    std::int64_t d = y * 365 + FloorDiv(y, 4) - FloorDiv(y, 100) + FloorDiv(y, 400) + kCumulativeDays[month - 1] +
                     day - 584'754;
    if (CTQDateTime::IsLeapYear(year) && month <= 2)
        --d;
    return d;
}

// The date `dayNumber` days after 1601-01-01, with its day of year and weekday.
void DayToDate(std::int64_t dayNumber, CTQDateTimeParts& parts)
{
    // Civil date from days counted from 0000-03-01, in 400-year eras.
    const std::int64_t z = dayNumber - kUnixEpochDay + 719'468;
    const std::int64_t era = FloorDiv(z, 146'097);
    const std::int64_t dayOfEra = z - era * 146'097;
    const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1'460 + dayOfEra / 36'524 - dayOfEra / 146'096) / 365;
    const std::int64_t dayOfMarchYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t mp = (5 * dayOfMarchYear + 2) / 153;
    parts.day = static_cast<int>(dayOfMarchYear - (153 * mp + 2) / 5 + 1);
    parts.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    parts.year = static_cast<int>(yearOfEra + era * 400 + (parts.month <= 2 ? 1 : 0));
    parts.dayOfYear = kCumulativeDays[parts.month - 1] + parts.day +
                      (parts.month > 2 && CTQDateTime::IsLeapYear(parts.year) ? 1 : 0);
    parts.dayOfWeek = static_cast<int>(((dayNumber + 584'753) % 7 + 7) % 7) + 1;
}

// Ticks of a time_t (seconds since 1970-01-01) plus milliseconds.
std::int64_t UnixToTicks(std::time_t seconds, int milliseconds)
{
    return (static_cast<std::int64_t>(seconds) + kUnixEpochDay * kSecondsPerDay) * kTicksPerSecond +
           static_cast<std::int64_t>(milliseconds) * 10'000;
}

// Replaces the sub-second directives %s, %u, %n (and %#s, %#u, %#n) of a date
// format by their numbers; "%%" stays for strftime.
std::string WithSubseconds(const char* format, const CTQDateTimeParts& parts)
{
    std::string edited;
    for (const char* p = format; *p != '\0'; ++p) {
        if (*p != '%') {
            edited += *p;
            continue;
        }
        const bool plain = p[1] == '#';
        const char letter = plain ? p[2] : p[1];
        const int value = letter == 's' ? parts.millisecond : letter == 'u' ? parts.microsecond : parts.nanosecond;
        if (letter == 's' || letter == 'u' || letter == 'n') {
            char number[16];
            std::snprintf(number, sizeof number, plain ? "%d" : "%03d", std::abs(value));
            edited += number;
            p += plain ? 2 : 1;
        } else {
            edited += '%';
            if (p[1] == '%')
                edited += *++p;
        }
    }
    return edited;
}

// The year of a storage text: four digits (zero-filled) for the years 0 to
// 9999, all its digits beyond, "-" and at least four digits before the year 0.
std::string StorageYear(int year)
{
    char text[16];
    std::snprintf(text, sizeof text, year < 0 ? "-%04d" : "%04d", year < 0 ? -year : year);
    return text;
}

// The year of a storage date group at the front of `group`, moved past: an
// optional "-", then four to six digits.
bool TakeStorageYear(std::string_view& group, int& year)
{
    const bool negative = !group.empty() && group.front() == '-';
    if (negative)
        group.remove_prefix(1);
    std::size_t digits = 0;
    while (digits < group.size() && tqc::ascii::IsDigit(group[digits]))
        ++digits;
    if (digits < 4 || digits > 6)
        return false;
    year = 0;
    for (std::size_t i = 0; i < digits; ++i)
        year = year * 10 + (group[i] - '0');
    if (negative)
        year = -year;
    group.remove_prefix(digits);
    return true;
}

// A number of 1 to `maxDigits` digits at the front of `text`, moved past.
bool TakeNumber(std::string_view& text, std::size_t minDigits, std::size_t maxDigits, int& value)
{
    std::size_t n = 0;
    value = 0;
    while (n < text.size() && n < maxDigits && tqc::ascii::IsDigit(text[n]))
        value = value * 10 + (text[n++] - '0');
    text.remove_prefix(n);
    return n >= minDigits;
}

bool TakeChar(std::string_view& text, char c)
{
    if (text.empty() || text.front() != c)
        return false;
    text.remove_prefix(1);
    return true;
}

bool TakeTime(std::string_view& text, CTQDateTimeParts& parts)
{
    if (!TakeNumber(text, 1, 2, parts.hour) || !TakeChar(text, ':') || !TakeNumber(text, 1, 2, parts.minute))
        return false;
    parts.second = 0;
    return !TakeChar(text, ':') || TakeNumber(text, 1, 2, parts.second);
}

// The date and time forms of CTQDateTime::operator=(const char*).
bool ParseDateTimeText(std::string_view text, CTQDateTimeParts& parts)
{
    const std::size_t colon = text.find(':');
    const std::size_t dateEnd = text.find_first_of(" \tT");
    if (colon != std::string_view::npos && (dateEnd == std::string_view::npos || colon < dateEnd)) {
        parts.year = 1899, parts.month = 12, parts.day = 30;  // a time alone: OLE day 0
        return TakeTime(text, parts) && text.empty();
    }
    std::string_view rest = text;
    int first = 0;
    const std::size_t digits = rest.find_first_not_of("0123456789");
    if (digits == 4) {
        TakeNumber(rest, 4, 4, parts.year);
        const char separator = rest.empty() ? '\0' : rest.front();
        if ((separator != '-' && separator != '/') || !TakeChar(rest, separator) ||
            !TakeNumber(rest, 1, 2, parts.month) || !TakeChar(rest, separator) || !TakeNumber(rest, 1, 2, parts.day))
            return false;
        if (TakeChar(rest, 'T'))
            return TakeTime(rest, parts) && rest.empty();
    } else {
        if (!TakeNumber(rest, 1, 2, first) || !TakeChar(rest, '/') || !TakeNumber(rest, 1, 2, parts.month) ||
            !TakeChar(rest, '/') || !TakeNumber(rest, 4, 4, parts.year))
            return false;
        parts.day = first;
    }
    if (rest.empty())
        return true;
    if (!tqc::ascii::IsSpace(rest.front()))
        return false;
    while (!rest.empty() && tqc::ascii::IsSpace(rest.front()))
        rest.remove_prefix(1);
    return TakeTime(rest, parts) && rest.empty();
}

}  // namespace

// ---- Calendar arithmetic ----------------------------------------------------------

bool CTQDateTime::IsLeapYear(int year) noexcept
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

bool CTQDateTime::PartsToTicks(int year, int month, int day, int hour, int minute, int second, int millisecond,
                               int microsecond, int nanosecond, std::int64_t& ticks) noexcept
{
    if (year > 29'000 || year < -29'000 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) ||
        static_cast<unsigned>(hour) > 23 || static_cast<unsigned>(minute) > 59 || static_cast<unsigned>(second) > 59)
        return false;
    // Sub-second fields are unsigned and carry into the larger units; nanoseconds
    // go to the nearest tick, halves up.
    const std::int64_t subTicks = static_cast<std::int64_t>(static_cast<std::uint32_t>(millisecond)) * 10'000 +
                                  static_cast<std::int64_t>(static_cast<std::uint32_t>(microsecond)) * 10 +
                                  (static_cast<std::int64_t>(static_cast<std::uint32_t>(nanosecond)) + 50) / 100;
    const std::int64_t seconds = DayNumber(year, month, day) * kSecondsPerDay + hour * 3'600 + minute * 60 + second;
    std::int64_t whole;
    return !__builtin_mul_overflow(seconds, kTicksPerSecond, &whole) && !__builtin_add_overflow(whole, subTicks, &ticks);
}

void CTQDateTime::TicksToParts(std::int64_t ticks, CTQDateTimeParts& parts) noexcept
{
    const std::int64_t s = FloorDiv(ticks, kTicksPerSecond);
    const std::int64_t dayNumber = FloorDiv(s, kSecondsPerDay);
    const std::int64_t secondOfDay = s - dayNumber * kSecondsPerDay;
    const std::int64_t r = ticks - s * kTicksPerSecond;
    DayToDate(dayNumber, parts);
    parts.hour = static_cast<int>(secondOfDay / 3'600);
    parts.minute = static_cast<int>((secondOfDay / 60) % 60);
    parts.second = static_cast<int>(secondOfDay % 60);
    parts.millisecond = static_cast<int>(r / 10'000);
    parts.microsecond = static_cast<int>((r / 10) % 1'000);
    parts.nanosecond = static_cast<int>((r % 10) * 100);
}

void CTQDateTime::PartsToTm(const CTQDateTimeParts& parts, std::tm& time) noexcept
{
    time = std::tm{};
    time.tm_year = parts.year - 1900;
    time.tm_mon = parts.month - 1;
    time.tm_mday = parts.day;
    time.tm_hour = parts.hour;
    time.tm_min = parts.minute;
    time.tm_sec = parts.second;
    time.tm_wday = parts.dayOfWeek - 1;
    time.tm_yday = parts.dayOfYear - 1;
    time.tm_isdst = 0;
}

bool CTQDateTime::PartsToOleDate(unsigned short year, unsigned short month, unsigned short day, unsigned short hour,
                                 unsigned short minute, unsigned short second, DATE& date) noexcept
{
    if (year > 9'999 || month < 1 || month > 12 || day == 0 || day > DaysInMonth(year, month) || hour > 23 ||
        minute > 59 || second > 59)
        return false;
    long days = static_cast<long>(year) * 365 + year / 4 - year / 100 + year / 400 + kCumulativeDays[month - 1] + day -
                693'959;
    if (IsLeapYear(year) && month <= 2)
        --days;
    const double fraction = (hour * 3'600 + minute * 60 + second) / 86'400.0;
    date = days >= 0 ? static_cast<double>(days) + fraction : static_cast<double>(days) - fraction;
    return true;
}

bool CTQDateTime::OleDateToParts(DATE date, CTQDateTimeParts& parts) noexcept
{
    if (!(date >= kOleMinimum && date <= kOleMaximum))
        return false;
    // Half a second away from zero, so that the seconds round.
    const double moved = date + (date >= 0 ? 1.0 / 172'800 : -1.0 / 172'800);
    const double whole = std::trunc(moved);
    const double magnitude = std::fabs(moved);
    const auto secondOfDay = static_cast<std::int64_t>((magnitude - std::floor(magnitude)) * 86'400.0);
    DayToDate(static_cast<std::int64_t>(whole) + kOleEpochDay, parts);
    parts.hour = static_cast<int>(secondOfDay / 3'600);
    parts.minute = static_cast<int>((secondOfDay / 60) % 60);
    parts.second = static_cast<int>(secondOfDay % 60);
    parts.millisecond = parts.microsecond = parts.nanosecond = 0;
    return true;
}

// ---- Construction and assignment -----------------------------------------------

CTQDateTime::CTQDateTime(int year, int month, int day, int hour, int minute, int second, int millisecond,
                         int microsecond, int nanosecond)
    : CTQTimeStatusWord(CTQTimeNull)
{
    SetDateTime(year, month, day, hour, minute, second, millisecond, microsecond, nanosecond);
}

CTQDateTime::CTQDateTime(const FILETIME& time) : CTQTimeStatusWord(CTQTimeNull) { *this = time; }

CTQDateTime::CTQDateTime(const SYSTEMTIME& time) : CTQTimeStatusWord(CTQTimeNull) { *this = time; }

CTQDateTime& CTQDateTime::operator=(const FILETIME& time)
{
    const std::uint64_t ticks = (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    if (ticks > static_cast<std::uint64_t>(INT64_MAX)) {
        SetInvalid();
        return *this;
    }
    CTQDateTimeParts parts;
    TicksToParts(static_cast<std::int64_t>(ticks), parts);
    SetDateTime(parts.year, parts.month, parts.day, parts.hour, parts.minute, parts.second, parts.millisecond);
    return *this;
}

CTQDateTime& CTQDateTime::operator=(const SYSTEMTIME& time)
{
    SetDateTime(time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute, time.wSecond, time.wMilliseconds);
    return *this;
}

CTQDateTime& CTQDateTime::operator=(const std::tm* time)
{
    if (time == nullptr)
        SetInvalid();
    else
        SetDateTime(time->tm_year + 1900, time->tm_mon + 1, time->tm_mday, time->tm_hour, time->tm_min, time->tm_sec);
    return *this;
}

CTQDateTime& CTQDateTime::operator=(DATE date)
{
    CTQDateTimeParts parts;
    if (date == 0.0)
        SetNull();
    else if (!OleDateToParts(date, parts))
        SetInvalid();
    else
        SetDateTime(parts.year, parts.month, parts.day, parts.hour, parts.minute, parts.second);
    return *this;
}

CTQDateTime& CTQDateTime::operator=(const char* text)
{
    const std::string trimmed = tqc::detail::Trimmed(text);
    CTQDateTimeParts parts;
    DATE date;
    if (!ParseDateTimeText(trimmed, parts) || parts.year < 100 ||
        !PartsToOleDate(static_cast<unsigned short>(parts.year), static_cast<unsigned short>(parts.month),
                        static_cast<unsigned short>(parts.day), static_cast<unsigned short>(parts.hour),
                        static_cast<unsigned short>(parts.minute), static_cast<unsigned short>(parts.second), date))
        SetInvalid();
    else
        SetDateTime(parts.year, parts.month, parts.day, parts.hour, parts.minute, parts.second);
    return *this;
}

bool CTQDateTime::SetDateTime(int year, int month, int day, int hour, int minute, int second, int millisecond,
                              int microsecond, int nanosecond)
{
    std::int64_t ticks;
    if (!PartsToTicks(year, month, day, hour, minute, second, millisecond, microsecond, nanosecond, ticks)) {
        SetInvalid();
        return false;
    }
    m_ticks = ticks;
    m_status = CTQTimeValid;
    return true;
}

bool CTQDateTime::SetDate(int year, int month, int day) { return SetDateTime(year, month, day, 0, 0, 0); }

bool CTQDateTime::SetTime(int hour, int minute, int second, int millisecond, int microsecond, int nanosecond)
{
    return SetDateTime(1601, 1, 1, hour, minute, second, millisecond, microsecond, nanosecond);
}

// ---- Getters -----------------------------------------------------------------------

CTQDateTimeParts CTQDateTime::ValidParts() const
{
    if (m_status != CTQTimeValid)
        throw CTQLogicException();
    CTQDateTimeParts parts;
    TicksToParts(m_ticks, parts);
    return parts;
}

int CTQDateTime::GetYear() const { return ValidParts().year; }
int CTQDateTime::GetMonth() const { return ValidParts().month; }
int CTQDateTime::GetDay() const { return ValidParts().day; }
int CTQDateTime::GetHour() const { return ValidParts().hour; }
int CTQDateTime::GetMinute() const { return ValidParts().minute; }
int CTQDateTime::GetSecond() const { return ValidParts().second; }
int CTQDateTime::GetMillisecond() const { return ValidParts().millisecond; }
int CTQDateTime::GetMicrosecond() const { return ValidParts().microsecond; }
int CTQDateTime::GetNanosecond() const { return ValidParts().nanosecond; }
int CTQDateTime::GetDayOfYear() const { return ValidParts().dayOfYear; }
int CTQDateTime::GetDayOfWeek() const { return ValidParts().dayOfWeek; }
int CTQDateTime::GetIsoDayOfWeek() const { return (ValidParts().dayOfWeek + 5) % 7 + 1; }

bool CTQDateTime::GetAsSystemTime(SYSTEMTIME& time) const
{
    if (m_status != CTQTimeValid)
        return false;
    CTQDateTimeParts parts;
    TicksToParts(m_ticks, parts);
    if (parts.year < 0 || parts.year > 0xFFFF)
        return false;
    time.wYear = static_cast<WORD>(parts.year);
    time.wMonth = static_cast<WORD>(parts.month);
    time.wDayOfWeek = static_cast<WORD>(parts.dayOfWeek - 1);
    time.wDay = static_cast<WORD>(parts.day);
    time.wHour = static_cast<WORD>(parts.hour);
    time.wMinute = static_cast<WORD>(parts.minute);
    time.wSecond = static_cast<WORD>(parts.second);
    time.wMilliseconds = static_cast<WORD>(parts.millisecond);
    return true;
}

DATE CTQDateTime::GetAsOleDate() const
{
    if (IsNull())
        return 0.0;
    const CTQDateTimeParts parts = ValidParts();
    DATE date;
    if (parts.year < 0 ||
        !PartsToOleDate(static_cast<unsigned short>(parts.year), static_cast<unsigned short>(parts.month),
                        static_cast<unsigned short>(parts.day), static_cast<unsigned short>(parts.hour),
                        static_cast<unsigned short>(parts.minute), static_cast<unsigned short>(parts.second), date))
        throw CTQLogicException();
    return date;
}

// ---- Time zones --------------------------------------------------------------------

CTQDateTime CTQDateTime::GetCurrentTime()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::tm local{};
    localtime_r(&now.tv_sec, &local);
    CTQDateTime value;
    value.SetDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                      local.tm_sec, static_cast<int>(now.tv_nsec / 1'000'000));
    return value;
}

CTQDateTime CTQDateTime::ToLocalTime() const
{
    if (m_status != CTQTimeValid)
        return *this;
    CTQDateTime value;
    const std::int64_t seconds = FloorDiv(m_ticks, kTicksPerSecond);
    const auto unixSeconds = static_cast<std::time_t>(seconds - kUnixEpochDay * kSecondsPerDay);
    std::tm local{};
    if (m_ticks < 0 || localtime_r(&unixSeconds, &local) == nullptr) {
        value.SetInvalid();
        return value;
    }
    const int ms = static_cast<int>((m_ticks - seconds * kTicksPerSecond) / 10'000);
    value.SetDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                      local.tm_sec, ms);
    return value;
}

CTQDateTime CTQDateTime::ToUniversalTime() const
{
    if (m_status != CTQTimeValid)
        return *this;
    CTQDateTime value;
    const CTQDateTimeParts parts = ValidParts();
    std::tm local{};
    PartsToTm(parts, local);
    local.tm_isdst = -1;  // whatever daylight saving time is in force at that date
    errno = 0;
    const std::time_t utc = std::mktime(&local);
    if (m_ticks < 0 || (utc == static_cast<std::time_t>(-1) && errno != 0)) {
        value.SetInvalid();
        return value;
    }
    const std::int64_t ticks = UnixToTicks(utc, parts.millisecond);
    CTQDateTimeParts out;
    TicksToParts(ticks, out);
    value.SetDateTime(out.year, out.month, out.day, out.hour, out.minute, out.second, out.millisecond);
    return value;
}

// ---- Truncation and comparison ----------------------------------------------------

void CTQDateTime::TruncateToDate()
{
    const CTQDateTimeParts parts = ValidParts();
    SetDate(parts.year, parts.month, parts.day);
}

void CTQDateTime::TruncateToTime()
{
    const CTQDateTimeParts parts = ValidParts();
    SetTime(parts.hour, parts.minute, parts.second, parts.millisecond, parts.microsecond, parts.nanosecond);
}

int CTQDateTime::Compare(const CTQDateTime& a, const CTQDateTime& b)
{
    if (a.m_status != CTQTimeValid || b.m_status != CTQTimeValid || a.m_ticks == b.m_ticks)
        return 0;
    return a.m_ticks < b.m_ticks ? 1 : -1;
}

int CTQDateTime::CompareDates(const CTQDateTime& a, const CTQDateTime& b)
{
    CTQDateTime x(a), y(b);
    x.TruncateToDate();
    y.TruncateToDate();
    return Compare(x, y);
}

int CTQDateTime::CompareTimes(const CTQDateTime& a, const CTQDateTime& b)
{
    CTQDateTime x(a), y(b);
    x.TruncateToTime();
    y.TruncateToTime();
    return Compare(x, y);
}

CTQTimeSpan operator-(const CTQDateTime& a, const CTQDateTime& b)
{
    const CTQTimeStatus status = tqc::detail::CombinedStatus(a.m_status, b.m_status);
    std::int64_t ticks = 0;
    const bool overflow = __builtin_sub_overflow(a.m_ticks, b.m_ticks, &ticks);
    CTQTimeSpan span(status == CTQTimeValid && !overflow ? ticks : 0);
    span.SetStatus(status == CTQTimeValid && overflow ? CTQTimeInvalid : status);
    return span;
}

CTQDateTime CTQDateTime::Shifted(const CTQDateTime& a, const CTQTimeSpan& b, bool add) noexcept
{
    CTQDateTime result;
    result.m_status = tqc::detail::CombinedStatus(a.m_status, b.GetStatus());
    const bool overflow = add ? __builtin_add_overflow(a.m_ticks, b.GetTicks(), &result.m_ticks)
                              : __builtin_sub_overflow(a.m_ticks, b.GetTicks(), &result.m_ticks);
    if (result.m_status == CTQTimeValid && overflow)
        result.m_status = CTQTimeInvalid;
    if (result.m_status != CTQTimeValid)
        result.m_ticks = 0;
    return result;
}

CTQDateTime operator+(const CTQDateTime& a, const CTQTimeSpan& b) { return CTQDateTime::Shifted(a, b, true); }
CTQDateTime operator-(const CTQDateTime& a, const CTQTimeSpan& b) { return CTQDateTime::Shifted(a, b, false); }

// ---- Texts --------------------------------------------------------------------------

CTQString CTQDateTime::Format(const char* format) const
{
    if (IsNull())
        return CTQString();
    if (IsInvalid())
        return CTQString("Invalid date");
    const CTQDateTimeParts parts = ValidParts();
    const std::string edited = WithSubseconds(format == nullptr ? tqc::detail::kDefaultDateTimeFormat : format, parts);
    if (edited.empty())
        return CTQString();
    std::tm time{};
    PartsToTm(parts, time);
    // 128 bytes hold every usual format; a longer result gets a larger buffer.
    for (std::size_t size = 128; size <= 64 * 1024; size *= 8) {
        std::vector<char> buffer(size);
        const std::size_t length = std::strftime(buffer.data(), size, edited.c_str(), &time);
        if (length > 0)
            return CTQString(buffer.data());
    }
    return CTQString();
}

CTQString CTQDateTime::Format(unsigned id) const
{
    CTQString format;
    return format.LoadString(nullptr, id) ? Format(static_cast<const char*>(format)) : CTQString();
}

CTQString CTQDateTime::FormatDate() const { return Format(tqc::detail::kDateFormat); }
CTQString CTQDateTime::FormatTimeOfDay() const { return Format(tqc::detail::kTimeOfDayFormat); }
CTQString CTQDateTime::FormatSortable() const { return Format(tqc::detail::kSortableFormat); }

CTQString CTQDateTime::FormatStorage(bool date, bool time, bool subseconds) const
{
    if (!date && !time && !subseconds)
        throw CTQLogicException();
    if (IsNull())
        return CTQString(tqc::detail::kNullText);
    if (IsInvalid())
        return CTQString(tqc::detail::kInvalidText);
    std::string format;
    for (const auto& [chosen, group] : {std::pair{time, tqc::detail::kStorageTimeFormat},
                                        std::pair{subseconds, tqc::detail::kStorageSubsecondFormat}}) {
        if (!chosen)
            continue;
        if (!format.empty())
            format += '_';
        format += group;
    }
    std::string text;
    if (date) {
        // Written here rather than by strftime, whose %Y has no fixed width.
        const CTQDateTimeParts parts = ValidParts();
        char monthAndDay[8];
        std::snprintf(monthAndDay, sizeof monthAndDay, "-%02d-%02d", parts.month, parts.day);
        text = StorageYear(parts.year) + monthAndDay;
        if (!format.empty())
            text += '_';
    }
    if (!format.empty())
        text += Format(format.c_str()).GetString();
    return CTQString(text.c_str());
}

void CTQDateTime::ParseStorage(const char* text)
{
    const std::string trimmed = tqc::detail::StorageBody(text, *this);
    if (trimmed.empty())
        return;
    using tqc::detail::ParseIntField;
    std::string_view rest(trimmed);
    // Takes a fixed-length group that ends the text or is followed by '_'.
    const auto takeGroup = [&rest](std::size_t length, std::string_view& group) {
        if (rest.size() < length || (rest.size() > length && rest[length] != '_'))
            return false;
        group = rest.substr(0, length);
        rest.remove_prefix(std::min(rest.size(), length + 1));
        return true;
    };
    CTQDateTimeParts p;
    bool hasDate = false, hasTime = false;
    std::string_view group;
    const std::size_t dash = rest.find('-');
    if (dash != std::string_view::npos) {
        const std::size_t dot = rest.find('.');
        const std::size_t dateLength = std::min(rest.find('_'), rest.size());
        if ((dot != std::string_view::npos && dot < dash) || !takeGroup(dateLength, group) ||
            !TakeStorageYear(group, p.year) || group.size() != 6 || group[0] != '-' || group[3] != '-' ||
            !ParseIntField(group.substr(1, 2), p.month) || !ParseIntField(group.substr(4, 2), p.day))
            throw CTQLogicException();
        hasDate = true;
    }
    if (!rest.empty()) {
        if (!takeGroup(8, group) || group[2] != '.' || group[5] != '.' ||
            !ParseIntField(group.substr(0, 2), p.hour) || !ParseIntField(group.substr(3, 2), p.minute) ||
            !ParseIntField(group.substr(6, 2), p.second))
            throw CTQLogicException();
        hasTime = true;
        if (!rest.empty() &&
            (rest.size() != 11 || rest[3] != '.' || rest[7] != '.' ||
             !ParseIntField(rest.substr(0, 3), p.millisecond) || !ParseIntField(rest.substr(4, 3), p.microsecond) ||
             !ParseIntField(rest.substr(8, 3), p.nanosecond)))
            throw CTQLogicException();
    }
    if (hasDate && hasTime)
        SetDateTime(p.year, p.month, p.day, p.hour, p.minute, p.second, p.millisecond, p.microsecond, p.nanosecond);
    else if (hasDate)
        SetDate(p.year, p.month, p.day);
    else
        SetTime(p.hour, p.minute, p.second, p.millisecond, p.microsecond, p.nanosecond);
}
