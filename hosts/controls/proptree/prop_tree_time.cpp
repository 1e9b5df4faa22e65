#include "hosts/controls/proptree/prop_tree_time.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "common/text/ascii.h"
#include "common/text/date_time.h"
#include "common/text/time_span.h"

namespace tqc {

namespace {

constexpr std::int64_t kTicksPerMillisecond = 10000;

bool IsFrames(int precision) noexcept { return precision == 3 || precision == 4; }
int FrameMilliseconds(int precision) noexcept { return precision == 3 ? 40 : 33; }
int FrameCount(int precision) noexcept { return precision == 3 ? 25 : 30; }

// A text of digits only (at least one), as a number; nothing otherwise.
std::optional<std::int64_t> ReadDecimal(std::string_view digits)
{
    if (digits.empty() || digits.size() > 18)
        return std::nullopt;
    std::int64_t value = 0;
    for (char c : digits) {
        if (!ascii::IsDigit(c))
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

CTQString FrameText(int milliseconds, int precision)
{
    CTQString text;
    text.Format("%02i", milliseconds / FrameMilliseconds(precision));
    return text;
}

struct SpanUnit {
    char letter;
    const char* suffix;
    int width;
};
constexpr SpanUnit kSpanUnits[7] = {{'n', "n", 3}, {'u', "u", 3}, {'s', "ms", 3}, {'S', "s", 2},
                                    {'M', "m", 2}, {'H', "h", 2}, {'D', "d", 2}};

CTQString SpanTemplate(const CTQSpanForm& form)
{
    static const char* const kTemplates[4] = {"%%@%dtH:%%M", "%%@%dtH:%%M:%%S", "%%@%dtH:%%M:%%S:%%s",
                                              "%%@%dtH:%%M:%%S:"};
    CTQString text;
    text.Format(kTemplates[form.format < 3 ? form.format : 3], form.hourDigits);
    return text;
}

}  // namespace

const char* DateTimeMask(const CTQDateTimeForm& form) noexcept
{
    static const char* const kTime[] = {"##:##:##", "##:##", "##:##:##:###", "##:##:##:##", "##:##:##:##"};
    static const char* const kBoth[] = {"##/##/#### ##:##:##", "##/##/#### ##:##", "##/##/#### ##:##:##:###",
                                        "##/##/#### ##:##:##:##", "##/##/#### ##:##:##:##"};
    const int p = form.precision >= 0 && form.precision <= 4 ? form.precision : 0;
    return form.mode == 0 ? "##/##/####" : form.mode == 1 ? kTime[p] : kBoth[p];
}

const char* DateTimeFormat(const CTQDateTimeForm& form) noexcept
{
    static const char* const kTime[] = {"%H:%M:%S", "%H:%M", "%H:%M:%S:%s", "%H:%M:%S:", "%H:%M:%S:"};
    static const char* const kBoth[] = {"%d/%m/%Y %H:%M:%S", "%d/%m/%Y %H:%M", "%d/%m/%Y %H:%M:%S:%s",
                                        "%d/%m/%Y %H:%M:%S:", "%d/%m/%Y %H:%M:%S:"};
    const int p = form.precision >= 0 && form.precision <= 4 ? form.precision : 0;
    return form.mode == 0 ? "%d/%m/%Y" : form.mode == 1 ? kTime[p] : kBoth[p];
}

CTQString DateTimeText(std::int64_t ticks, const CTQDateTimeForm& form)
{
    const CTQDateTime date = CTQDateTime(1601, 1, 1) + CTQTimeSpan(ticks);
    CTQString text = date.Format(DateTimeFormat(form));
    if (form.mode != 0 && IsFrames(form.precision) && !date.IsInvalid())
        text += FrameText(date.GetMillisecond(), form.precision);
    return text;
}

std::optional<std::int64_t> ParseDateTime(const char* text, const CTQDateTimeForm& form, char dateSeparator,
                                          char timeSeparator)
{
    std::string t = text ? text : "";
    for (char& c : t)
        c = c == dateSeparator ? '/' : c == timeSeparator ? ':' : c;
    std::int64_t milliseconds = 0;
    if (form.mode != 0 && (form.precision == 2 || IsFrames(form.precision))) {
        const std::size_t digits = form.precision == 2 ? 3 : 2;
        if (t.size() < digits + 1)
            return std::nullopt;
        const auto number = ReadDecimal(std::string_view(t).substr(t.size() - digits));
        if (!number)
            return std::nullopt;
        milliseconds = *number;
        if (IsFrames(form.precision)) {
            if (milliseconds >= FrameCount(form.precision))
                return std::nullopt;
            milliseconds *= FrameMilliseconds(form.precision);
        }
        t.resize(t.size() - digits - 1);
    }
    CTQDateTime date;
    date = t.c_str();
    if (date.IsInvalid() || date.IsNull())
        return std::nullopt;
    return date.GetTicks() + milliseconds * kTicksPerMillisecond;
}

CTQString SpanMask(const CTQSpanForm& form)
{
    static const char* const kTails[5] = {":##", ":##:##", ":##:##:###", ":##:##:##", ":##:##:##"};
    if (form.format == 5 || form.format == 6)
        return CTQString(std::string(255, 'A').c_str());
    if (form.format < 0 || form.format > 6)
        return CTQString();
    std::string mask(static_cast<std::size_t>(std::max(form.hourDigits, 0)), '#');
    mask += kTails[form.format];
    return CTQString(mask.c_str());
}

char SpanPrompt(const CTQSpanForm& form) noexcept { return form.format == 5 || form.format == 6 ? ' ' : '0'; }

CTQString SpanText(std::int64_t ticks, const CTQSpanForm& form)
{
    if (ticks == kSpanUnknown)
        return kSpanUnknownText;
    if (ticks == kSpanInfinite)
        return kSpanInfiniteText;
    const CTQTimeSpan span(ticks);
    if (form.format >= 0 && form.format <= 4) {
        CTQString text = span.Format(SpanTemplate(form));
        if (form.format >= 3)
            text += FrameText(span.GetMilliseconds(), form.format == 3 ? 3 : 4);
        return text;
    }
    if (form.format != 5 && form.format != 6)
        return CTQString();
    CTQString text;
    if (form.largestUnit < 0 || form.largestUnit > 6 || form.smallestUnit < 0)
        return text;
    for (int unit = form.largestUnit; unit >= form.smallestUnit; --unit) {
        const SpanUnit& u = kSpanUnits[unit];
        CTQString code;
        // The largest unit counts the whole span, zero-filled to the unit's width.
        if (unit == form.largestUnit)
            code.Format("%%0%dt%c", u.width, u.letter);
        else
            code.Format("%%%c", u.letter);
        const CTQString piece = span.Format(code);
        if (form.format == 6 && (std::strcmp(piece, "0") == 0 || std::strcmp(piece, "00") == 0))
            continue;
        text += piece;
        text += u.suffix;
        if (form.format == 5)
            text += " ";
    }
    return text;
}

std::optional<std::int64_t> ParseSpan(const char* text, const CTQSpanForm& form, char timeSeparator)
{
    const std::string t = text ? text : "";
    if (t == kSpanInfiniteText)
        return kSpanInfinite;
    if (t == kSpanUnknownText)
        return kSpanUnknown;
    if (form.format == 5 || form.format == 6) {
        CTQTimeSpan span;
        span.ParseUnits(t.c_str());
        if (span.IsInvalid() || span.IsNull())
            return std::nullopt;
        return span.GetTicks();
    }
    if (form.format < 0 || form.format > 4)
        return std::nullopt;
    std::vector<std::int64_t> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = t.find(timeSeparator, start);
        const auto field = ReadDecimal(std::string_view(t).substr(start, end == std::string::npos ? end : end - start));
        if (!field)
            return std::nullopt;
        fields.push_back(*field);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    const std::size_t expected = form.format == 0 ? 2 : form.format == 1 ? 3 : 4;
    if (fields.size() != expected || fields[1] >= 60 || (expected > 2 && fields[2] >= 60))
        return std::nullopt;
    std::int64_t milliseconds = 0;
    if (form.format == 2) {
        if (fields[3] >= 1000)
            return std::nullopt;
        milliseconds = fields[3];
    } else if (form.format >= 3) {
        const int precision = form.format == 3 ? 3 : 4;
        if (fields[3] >= FrameCount(precision))
            return std::nullopt;
        milliseconds = fields[3] * FrameMilliseconds(precision);
    }
    const std::int64_t seconds = expected > 2 ? fields[2] : 0;
    std::int64_t total = 0;
    // hours * 3600000 + ... in milliseconds, then ticks; beyond 64 bits refuses.
    if (__builtin_mul_overflow(fields[0], std::int64_t{3600000}, &total) ||
        __builtin_add_overflow(total, fields[1] * 60000 + seconds * 1000 + milliseconds, &total) ||
        __builtin_mul_overflow(total, kTicksPerMillisecond, &total) || total == kSpanInfinite)
        return std::nullopt;
    return total;
}

}  // namespace tqc
