#include "common/text/time_span.h"

#include <algorithm>
#include <limits>
#include <string>
#include <string_view>

#include "common/base/exceptions.h"
#include "common/text/time_texts.h"

namespace {

constexpr std::int64_t kTicksPerSecond = 10'000'000;
constexpr std::int64_t kTicksPerMillisecond = 10'000;
constexpr std::int64_t kTicksPerMicrosecond = 10;

// Widths of Format directives are held to this (a count has at most 20 digits).
constexpr int kMaxWidth = 255;

// a * b + c in 64 bits; false when it leaves the range.
bool MulAdd(std::int64_t a, std::int64_t b, std::int64_t c, std::int64_t& result)
{
    std::int64_t product;
    return !__builtin_mul_overflow(a, b, &product) && !__builtin_add_overflow(product, c, &result);
}

// Takes the text up to the first `separator` as a number and moves past it.
bool TakeField(std::string_view& rest, char separator, int& value)
{
    const std::size_t at = rest.find(separator);
    if (at == std::string_view::npos)
        return false;
    const bool ok = tqc::detail::ParseIntField(rest.substr(0, at), value);
    rest.remove_prefix(at + 1);
    return ok;
}

std::int64_t Magnitude(std::int64_t v) { return v < 0 ? -v : v; }

}  // namespace

void CTQTimeSpan::SetSpan(int days, int hours, int minutes, int seconds, int milliseconds, int microseconds,
                          int nanoseconds)
{
    // nanoseconds / 100, rounded half away from zero.
    const std::int64_t subTicks = (static_cast<std::int64_t>(nanoseconds) + (nanoseconds < 0 ? -50 : 50)) / 100;
    std::int64_t t = days;
    bool ok = MulAdd(t, 24, hours, t) && MulAdd(t, 60, minutes, t) && MulAdd(t, 60, seconds, t) &&
              MulAdd(t, kTicksPerSecond, 0, t);
    std::int64_t sub = static_cast<std::int64_t>(milliseconds) * kTicksPerMillisecond +
                       static_cast<std::int64_t>(microseconds) * kTicksPerMicrosecond + subTicks;
    ok = ok && !__builtin_add_overflow(t, sub, &t);
    if (!ok) {
        m_status = CTQTimeInvalid;
        return;
    }
    m_ticks = t;
    m_status = CTQTimeValid;
}

// ---- Components and totals ------------------------------------------------------

int CTQTimeSpan::GetDays() const noexcept { return static_cast<int>(m_ticks / kTicksPerSecond / 86'400); }

int CTQTimeSpan::GetHours() const noexcept
{
    const std::int64_t s = m_ticks / kTicksPerSecond;
    return static_cast<int>((s - (s / 86'400) * 86'400) / 3'600);
}

int CTQTimeSpan::GetMinutes() const noexcept
{
    const std::int64_t s = m_ticks / kTicksPerSecond;
    return static_cast<int>((s - (s / 3'600) * 3'600) / 60);
}

int CTQTimeSpan::GetSeconds() const noexcept
{
    const std::int64_t s = m_ticks / kTicksPerSecond;
    return static_cast<int>(s - (s / 60) * 60);
}

int CTQTimeSpan::GetMilliseconds() const noexcept
{
    return static_cast<int>((m_ticks % kTicksPerSecond) / kTicksPerMillisecond);
}

int CTQTimeSpan::GetMicroseconds() const noexcept
{
    return static_cast<int>((m_ticks % kTicksPerMillisecond) / kTicksPerMicrosecond);
}

int CTQTimeSpan::GetNanoseconds() const noexcept { return static_cast<int>((m_ticks % 10) * 100); }

std::int64_t CTQTimeSpan::GetTotalDays() const noexcept { return m_ticks / kTicksPerSecond / 86'400; }
std::int64_t CTQTimeSpan::GetTotalHours() const noexcept { return m_ticks / kTicksPerSecond / 3'600; }
std::int64_t CTQTimeSpan::GetTotalMinutes() const noexcept { return m_ticks / kTicksPerSecond / 60; }
std::int64_t CTQTimeSpan::GetTotalSeconds() const noexcept { return m_ticks / kTicksPerSecond; }
std::int64_t CTQTimeSpan::GetTotalMilliseconds() const noexcept { return m_ticks / kTicksPerMillisecond; }
std::int64_t CTQTimeSpan::GetTotalMicroseconds() const noexcept { return m_ticks / kTicksPerMicrosecond; }

std::int64_t CTQTimeSpan::GetTotalNanoseconds() const noexcept
{
    std::int64_t ns;
    if (!__builtin_mul_overflow(m_ticks, 100, &ns))
        return ns;
    return m_ticks < 0 ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
}

// ---- Arithmetic -----------------------------------------------------------------

namespace {

CTQTimeSpan Combined(const CTQTimeSpan& a, const CTQTimeSpan& b, bool add)
{
    std::int64_t ticks = 0;
    CTQTimeStatus status = tqc::detail::CombinedStatus(a.GetStatus(), b.GetStatus());
    const bool overflow = add ? __builtin_add_overflow(a.GetTicks(), b.GetTicks(), &ticks)
                              : __builtin_sub_overflow(a.GetTicks(), b.GetTicks(), &ticks);
    if (status == CTQTimeValid && overflow)
        status = CTQTimeInvalid;
    CTQTimeSpan result(status == CTQTimeValid ? ticks : 0);
    result.SetStatus(status);
    return result;
}

}  // namespace

CTQTimeSpan operator+(const CTQTimeSpan& a, const CTQTimeSpan& b) noexcept { return Combined(a, b, true); }
CTQTimeSpan operator-(const CTQTimeSpan& a, const CTQTimeSpan& b) noexcept { return Combined(a, b, false); }

CTQTimeSpan CTQTimeSpan::Abs() const noexcept
{
    if (m_ticks > 0)
        return *this;
    // The most negative count has no positive counterpart and stays as it is.
    return CTQTimeSpan(m_ticks == std::numeric_limits<std::int64_t>::min() ? m_ticks : -m_ticks);
}

// ---- Texts ----------------------------------------------------------------------

CTQString CTQTimeSpan::Format(const char* format) const
{
    if (IsInvalid())
        return CTQString("Invalid date span");
    CTQString result;
    int width = -1;  // none given
    bool inDirective = false, zeroFill = true, cut = false, totals = false;
    for (const char* p = format == nullptr ? "" : format; *p != '\0'; ++p) {
        const char c = *p;
        if (!inDirective) {
            if (c == '%')
                inDirective = true;
            else
                result.Append(c);
            continue;
        }
        if (c == '%' && width < 0 && zeroFill && !cut && !totals) {
            result.Append('%');
            inDirective = false;
            continue;
        }
        if (tqc::ascii::IsDigit(c)) {
            width = std::min(kMaxWidth, std::max(width, 0) * 10 + (c - '0'));
            continue;
        }
        if (c == '#' || c == '@' || c == 't') {
            (c == '#' ? zeroFill : c == '@' ? cut : totals) = c != '#';
            continue;
        }
        std::int64_t value = 0;
        int defaultWidth = 2;
        bool known = true;
        switch (c) {
        case 'D': value = totals ? GetTotalDays() : GetDays(); break;
        case 'H': value = totals ? GetTotalHours() : GetHours(); break;
        case 'M': value = totals ? GetTotalMinutes() : GetMinutes(); break;
        case 'S': value = totals ? GetTotalSeconds() : GetSeconds(); break;
        case 's': value = totals ? GetTotalMilliseconds() : GetMilliseconds(), defaultWidth = 3; break;
        case 'u': value = totals ? GetTotalMicroseconds() : GetMicroseconds(), defaultWidth = 3; break;
        case 'n': value = totals ? GetTotalNanoseconds() : GetNanoseconds(), defaultWidth = 3; break;
        default: known = false; break;  // an unknown letter prints nothing
        }
        if (known) {
            if (width < 0 && zeroFill && !totals && !cut)
                width = defaultWidth;
            CTQString text;
            text.Format(zeroFill ? "%0*I64d" : "%*I64d", std::max(width, 0), static_cast<long long>(value));
            if (cut)
                text = text.Right(std::max(width, 0));
            result.Append(text);
        }
        inDirective = false, zeroFill = true, cut = false, totals = false;
        width = -1;
    }
    return result;
}

CTQString CTQTimeSpan::Format(unsigned id) const
{
    CTQString format;
    return format.LoadString(nullptr, id) ? Format(format) : CTQString();
}

CTQString CTQTimeSpan::FormatHMS() const { return Format(tqc::detail::kHMSFormat); }
CTQString CTQTimeSpan::FormatDHMS() const { return Format(tqc::detail::kDHMSFormat); }

CTQString CTQTimeSpan::FormatCompact() const
{
    const std::int64_t units[] = {Magnitude(GetDays()), Magnitude(GetHours()), Magnitude(GetMinutes()),
                                  Magnitude(GetSeconds())};
    const char* formats[] = {"%I64dd", "%I64dh", "%I64dm", "%I64ds"};
    CTQString result;
    bool printed = false;
    for (int i = 0; i < 4; ++i) {
        if (!printed && units[i] <= 0)
            continue;
        printed = true;
        CTQString text;
        text.Format(formats[i], static_cast<long long>(units[i]));
        result.Append(text);
    }
    return result;
}

CTQString CTQTimeSpan::FormatStorage(bool subseconds) const
{
    if (IsNull())
        return CTQString(tqc::detail::kNullText);
    if (IsInvalid())
        return CTQString(tqc::detail::kInvalidText);
    std::string format = tqc::detail::kSpanStorageFormat;
    if (subseconds)
        format = format + "_" + tqc::detail::kStorageSubsecondFormat;
    return Format(format.c_str());
}

void CTQTimeSpan::ParseStorage(const char* text)
{
    const std::string trimmed = tqc::detail::StorageBody(text, *this);
    if (trimmed.empty())
        return;
    std::string_view rest(trimmed);
    int days = 0, hours = 0, minutes = 0, seconds = 0, ms = 0, us = 0, ns = 0;
    bool ok = TakeField(rest, '.', days) && TakeField(rest, '.', hours) && TakeField(rest, '.', minutes);
    if (ok && rest.find('_') == std::string_view::npos)
        ok = tqc::detail::ParseIntField(rest, seconds);
    else
        ok = ok && TakeField(rest, '_', seconds) && TakeField(rest, '.', ms) && TakeField(rest, '.', us) &&
             tqc::detail::ParseIntField(rest, ns);
    if (!ok)
        throw CTQLogicException();
    CTQTimeSpan parsed;
    parsed.SetSpan(days, hours, minutes, seconds, ms, us, ns);
    if (parsed.IsInvalid())
        throw CTQLogicException();
    *this = parsed;
}

void CTQTimeSpan::ParseUnits(const char* text)
{
    enum Unit { Days, Hours, Minutes, Seconds, Milliseconds, Microseconds, Nanoseconds, UnitCount };
    int values[UnitCount] = {};
    bool given[UnitCount] = {};
    std::string pending;
    bool afterSeparator = false;
    const auto fail = [this] { m_status = CTQTimeInvalid; };
    for (const char* p = text == nullptr ? "" : text; *p != '\0'; ++p) {
        const char c = *p;
        if (tqc::ascii::IsDigit(c)) {
            if (afterSeparator && !pending.empty())
                return fail();
            pending += c;
            afterSeparator = false;
            continue;
        }
        if (c == ' ' || c == ',' || c == ';') {
            afterSeparator = true;
            continue;
        }
        afterSeparator = false;
        Unit unit;
        switch (tqc::ascii::ToUpper(c)) {
        case 'D': unit = Days; break;
        case 'H': unit = Hours; break;
        case 'M':
            if (tqc::ascii::ToUpper(p[1]) == 'S') {
                unit = Milliseconds;
                ++p;
            } else {
                unit = Minutes;
            }
            break;
        case 'S': unit = Seconds; break;
        case 'U': unit = Microseconds; break;
        case 'N': unit = Nanoseconds; break;
        default: return fail();
        }
        if (pending.empty() || given[unit] || !tqc::detail::ParseIntField(pending, values[unit]))
            return fail();
        given[unit] = true;
        pending.clear();
    }
    SetSpan(values[Days], values[Hours], values[Minutes], values[Seconds], values[Milliseconds],
            values[Microseconds], values[Nanoseconds]);
}
