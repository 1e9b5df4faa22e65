#include "kernel/objects/kernel_time_texts.h"

#include <limits>
#include <string_view>

#include <boost/date_time/gregorian/gregorian_types.hpp>
#include <boost/lexical_cast.hpp>

#include "common/text/ascii.h"
#include "kernel/objects/exception_impl.h"

namespace Qev {

namespace {

constexpr std::int64_t kTicksPerSecond = 10'000'000;
constexpr std::int64_t kTicksPerMillisecond = 10'000;
constexpr std::int64_t kTicksPerMicrosecond = 10;

// Zero-filled widths beyond this are refused: a count has at most 22 digits.
constexpr std::size_t kMaxWidth = 255;

[[noreturn]] void ThrowIncorrectFormat() { throw CLogicExceptionImpl("Incorrect format string\n"); }
[[noreturn]] void ThrowInvalidOptions() { throw CLogicExceptionImpl("Invalid options"); }

// The width of a directive's options: empty gives 0, otherwise decimal digits only.
std::size_t ParseWidth(std::string_view options)
{
    std::size_t width = 0;
    for (const char c : options) {
        if (!tqc::ascii::IsDigit(c))
            ThrowInvalidOptions();
        width = width * 10 + static_cast<std::size_t>(c - '0');
        if (width > kMaxWidth)
            ThrowInvalidOptions();
    }
    return width;
}

// A number's digits filled on the left with '0' to the width of the options.
void AppendNumber(std::string& out, std::string_view digits, bool negative, std::string_view options)
{
    const std::size_t width = ParseWidth(options);
    const std::size_t length = digits.size() + (negative ? 1 : 0);
    if (negative)
        out += '-';
    if (width > length)
        out.append(width - length, '0');
    out += digits;
}

// The letters that end a time directive and a date directive.
constexpr std::string_view kTimeLetters = "DHMSthmcndpfs";
constexpr std::string_view kDateLetters = "YMDmd";

// Ticks per count of a time letter (n counts a hundred per tick, s is set by its rate).
std::uint64_t TimeUnit(char letter)
{
    switch (letter) {
    case 'D': return 864'000'000'000;
    case 'H': return 36'000'000'000;
    case 'M': return 600'000'000;
    case 'S': return 10'000'000;
    case 't': return 1'000'000;
    case 'h': return 100'000;
    case 'm': return 10'000;
    case 'c': return 10;
    case 'p': return 400'000;
    case 'f': return 333'333;
    default: return 1;  // d and n
    }
}

struct TimeField {
    std::string_view width;  // the width part of the options
    std::uint64_t unit;      // ticks per count
};

// The unit and width of a directive; the options of s are "width*rate".
TimeField ParseTimeField(char letter, std::string_view options)
{
    if (letter != 's')
        return {options, TimeUnit(letter)};
    const std::size_t star = options.find('*');
    if (star == std::string_view::npos)
        return {options, TimeUnit('h')};
    const std::uint32_t rate = boost::lexical_cast<std::uint32_t>(options.substr(star + 1));
    if (rate < 1)
        throw CLogicExceptionImpl("Invalid sampling rate");
    const std::uint64_t unit = static_cast<std::uint64_t>(kTicksPerSecond) / rate;
    if (unit == 0)
        throw CLogicExceptionImpl("Unknown format option");
    return {options.substr(0, star), unit};
}

// Writes the count of one directive over `value` ticks and returns the ticks it counted.
std::int64_t FormatTimeField(std::string& out, std::int64_t value, char letter, std::string_view options)
{
    const TimeField field = ParseTimeField(letter, options);
    const bool negative = value < 0;
    const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    if (letter == 'n') {
        // Nanoseconds: a hundred per tick (written as digits, so no count overflows).
        const std::string digits = magnitude == 0 ? "0" : std::to_string(magnitude) + "00";
        AppendNumber(out, digits, negative, field.width);
        return value;
    }
    const std::uint64_t count = magnitude / field.unit;
    AppendNumber(out, std::to_string(count), negative && count != 0, field.width);
    const auto counted = static_cast<std::int64_t>(count * field.unit);
    return negative ? -counted : counted;
}

const char* const kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};
const char* const kWeekdayNames[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

void AppendDateNumber(std::string& out, std::int32_t number, std::string_view options)
{
    const std::int64_t wide = number;
    AppendNumber(out, std::to_string(wide < 0 ? -wide : wide), wide < 0, options);
}

// A field of the calendar in its 16-bit form, after the range check the calendar
// would make of the whole 32-bit value (a cut to 16 bits could land in range).
template <class RangeError>
unsigned short CalendarField(std::int32_t value, std::int32_t lowest, std::int32_t highest)
{
    if (value < lowest || value > highest)
        throw RangeError();
    return static_cast<unsigned short>(value);
}

unsigned short CalendarMonth(const DateValue& date)
{
    return CalendarField<boost::gregorian::bad_month>(date.month, 1, 12);
}

void FormatDateField(std::string& out, const DateValue& date, char letter, std::string_view options)
{
    switch (letter) {
    case 'Y':
        AppendDateNumber(out, date.year, options);
        break;
    case 'm':
        AppendDateNumber(out, date.month, options);
        break;
    case 'd':
        AppendDateNumber(out, date.day, options);
        break;
    case 'M':
        out += kMonthNames[CalendarMonth(date) - 1];
        break;
    default: {
        // The calendar checks that the day exists in the month and year.
        const boost::gregorian::date day(CalendarField<boost::gregorian::bad_year>(date.year, 1400, 9999),
                                         CalendarMonth(date),
                                         CalendarField<boost::gregorian::bad_day_of_month>(date.day, 1, 31));
        out += kWeekdayNames[day.day_of_week().as_number()];
        break;
    }
    }
}

// The end of a directive that starts after `start`: the position of its letter.
std::size_t DirectiveLetter(std::string_view format, std::size_t start, std::string_view letters)
{
    const std::size_t letter = format.find_first_of(letters, start);
    if (letter == std::string_view::npos)
        ThrowIncorrectFormat();
    return letter;
}

}  // namespace

std::string FormatTime(TIME t, const char* format)
{
    if (t == TIME_UNKNOWN)
        return "UNKNOWN";
    if (t == TIME_INFINITE)
        return "INFINITE";
    const std::int64_t magnitude = t < 0 ? -t : t;  // the markers are out of the way
    const std::string_view text = format == nullptr ? std::string_view() : std::string_view(format);
    if (text.empty())
        return std::to_string(magnitude);

    std::string out;
    std::int64_t consumed = 0;
    bool anyDirective = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\') {
            if (++i < text.size())
                out += text[i];
            continue;
        }
        if (c != '%') {
            out += c;
            continue;
        }
        const std::size_t letter = DirectiveLetter(text, i + 1, kTimeLetters);
        std::string_view options = text.substr(i + 1, letter - i - 1);
        const bool absolute = !options.empty() && options.back() == '_';
        if (absolute)
            options.remove_suffix(1);
        // Absolute directives count too, so what is left may go below zero.
        const std::int64_t value = absolute ? magnitude : magnitude - consumed;
        const std::int64_t counted = FormatTimeField(out, value, text[letter], options);
        if (__builtin_add_overflow(consumed, counted, &consumed))
            consumed = std::numeric_limits<std::int64_t>::max();
        anyDirective = true;
        i = letter;
    }
    if (t < 0 && anyDirective)
        out.insert(out.begin(), '-');
    return out;
}

std::string FormatDate(const DateValue& date, const char* format)
{
    const std::string_view text = format == nullptr ? std::string_view() : std::string_view(format);
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\') {
            if (i + 1 < text.size() && text[i + 1] == '&') {
                out += '&';
                ++i;
            } else {
                // Left for the time stage; the next character is read as usual.
                out += c;
            }
            continue;
        }
        if (c != '&') {
            out += c;
            continue;
        }
        const std::size_t letter = DirectiveLetter(text, i + 1, kDateLetters);
        FormatDateField(out, date, text[letter], text.substr(i + 1, letter - i - 1));
        i = letter;
    }
    return out;
}

std::string FormatDateTime(const DateValue& date, TIME t, const char* format)
{
    const std::string dated = FormatDate(date, format);
    if (t == TIME_UNKNOWN || t == TIME_INFINITE)
        return dated;
    return FormatTime(t, dated.c_str());
}

TIME TimeDurationToTime(const boost::posix_time::time_duration& duration)
{
    if (duration.is_not_a_date_time())
        return TIME_UNKNOWN;
    if (duration.is_pos_infinity())
        return TIME_INFINITE;
    if (duration.is_neg_infinity())
        return -TIME_INFINITE;
    TIME ticks = 0;
    if (__builtin_mul_overflow(duration.total_microseconds(), kTicksPerMicrosecond, &ticks))
        return duration.is_negative() ? -TIME_INFINITE : TIME_INFINITE;
    return ticks;
}

boost::posix_time::time_duration TimeToTimeDuration(TIME t)
{
    return boost::posix_time::microseconds(t / kTicksPerMicrosecond);
}

TIME TimeSpecToTime(const tqc::xtime& time) { return tqc::xtime_to_ticks(time); }

tqc::xtime TimeToPreciseTime(TIME t)
{
    const std::int64_t seconds = t / kTicksPerSecond;
    const std::int64_t remainder = t % kTicksPerSecond;
    return tqc::add_duration(tqc::xtime{}, seconds, static_cast<int>(remainder / kTicksPerMillisecond),
                             static_cast<int>((remainder % kTicksPerMillisecond) * 100));
}

std::int64_t TimeToMilliseconds(TIME t) { return t / kTicksPerMillisecond; }

TIME MillisecondsToTime(std::uint32_t milliseconds) { return static_cast<TIME>(milliseconds) * kTicksPerMillisecond; }

}  // namespace Qev
