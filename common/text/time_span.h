#pragma once
// CTQTimeSpan: a signed duration in 100-nanosecond ticks with a status word.
//
// Components (days, hours, ... nanoseconds) come from divisions that truncate
// toward zero, so every component of a negative span is zero or negative.
#include <cstdint>

#include "common/text/tq_string.h"

// Status word of the date and span values.
enum CTQTimeStatus : std::int32_t { CTQTimeValid = 0, CTQTimeInvalid = 1, CTQTimeNull = 2 };

// The status word that stands in front of the tick count of dates and spans.
class CTQTimeStatusWord {
 public:
    using Status = CTQTimeStatus;

    Status GetStatus() const noexcept { return m_status; }
    void SetStatus(Status status) noexcept { m_status = status; }
    bool IsInvalid() const noexcept { return m_status == CTQTimeInvalid; }
    bool IsNull() const noexcept { return m_status == CTQTimeNull; }
    void SetInvalid() noexcept { m_status = CTQTimeInvalid; }
    void SetNull() noexcept { m_status = CTQTimeNull; }

 protected:
    explicit CTQTimeStatusWord(Status status) noexcept : m_status(status) {}

    Status m_status;
};

class CTQTimeSpan : public CTQTimeStatusWord {
 public:
    CTQTimeSpan() noexcept : CTQTimeStatusWord(CTQTimeValid) {}  // 0 ticks, valid
    explicit CTQTimeSpan(std::int64_t ticks) noexcept : CTQTimeStatusWord(CTQTimeValid), m_ticks(ticks) {}

    // ticks = (((days*24 + hours)*60 + minutes)*60 + seconds)*10^7
    //         + milliseconds*10^4 + microseconds*10 + nanoseconds/100 (rounded half
    // away from zero). A sum beyond the 64-bit range makes the span invalid.
    void SetSpan(int days, int hours, int minutes, int seconds, int milliseconds = 0, int microseconds = 0,
                 int nanoseconds = 0);

    // Numbers each followed by a unit: d, h, m (minutes), ms, s, u, n (either
    // case), separated by blanks, ',' or ';' ("1d 2h 3m 4s 5ms 6u 7n"). Anything
    // else makes the span invalid (ticks unchanged); an empty text is 0.
    void ParseUnits(const char* text);
    // "D.H.M.S" or "D.H.M.S_ms.us.ns" (signed numbers), "Null" or "Invalid".
    // Throws CTQLogicException and keeps the value for any other text.
    void ParseStorage(const char* text);
    CTQString FormatStorage(bool subseconds) const;

    // Directives: %[width][#][@][t]X with X one of D H M S (days ... seconds),
    // s (ms), u (µs), n (ns); t prints totals instead of components; # turns
    // zero filling off; @ keeps the last `width` characters; %% is one '%'.
    // Widths above 255 count as 255.
    CTQString Format(const char* format) const;
    // Format with the text `id` of the main module's string table (empty when missing).
    CTQString Format(unsigned id) const;
    CTQString FormatHMS() const;
    CTQString FormatDHMS() const;
    // "1d0h5m0s": from the first non-zero unit on, signs dropped; 0 gives "".
    CTQString FormatCompact() const;

    int GetDays() const noexcept;
    int GetHours() const noexcept;
    int GetMinutes() const noexcept;
    int GetSeconds() const noexcept;
    int GetMilliseconds() const noexcept;
    int GetMicroseconds() const noexcept;
    int GetNanoseconds() const noexcept;
    std::int64_t GetTotalDays() const noexcept;
    std::int64_t GetTotalHours() const noexcept;
    std::int64_t GetTotalMinutes() const noexcept;
    std::int64_t GetTotalSeconds() const noexcept;
    std::int64_t GetTotalMilliseconds() const noexcept;
    std::int64_t GetTotalMicroseconds() const noexcept;
    // ticks * 100, held at the ends of the range; the two marker values
    // 0x8000000000000000 and 0x7FFFFFFFFFFFFFFF are returned unchanged.
    std::int64_t GetTotalNanoseconds() const noexcept;

    // null if either is null, else invalid if either is invalid (or the result
    // leaves the 64-bit range), else the sum or difference.
    friend CTQTimeSpan operator+(const CTQTimeSpan& a, const CTQTimeSpan& b) noexcept;
    friend CTQTimeSpan operator-(const CTQTimeSpan& a, const CTQTimeSpan& b) noexcept;
    // A span of zero or fewer ticks: its negation, valid. Else a copy.
    CTQTimeSpan Abs() const noexcept;

    bool IsPositive() const noexcept { return m_ticks > 0; }
    bool IsZero() const noexcept { return m_ticks == 0; }
    std::int64_t GetTicks() const noexcept { return m_ticks; }

 private:
    std::int64_t m_ticks = 0;
};
