#pragma once
// CTQDateTime: a calendar date and time of the proleptic Gregorian calendar, as
// a signed count of 100-nanosecond ticks since 1601-01-01 00:00:00 (tick 0 is a
// Monday) with a status word. The ticks carry no time zone: GetCurrentTime
// gives local wall-clock time; ToLocalTime and ToUniversalTime convert.
//
// Getters of a value that is not valid throw CTQLogicException; setters never
// throw: they make the value invalid and return false.
//
// Years beyond 1000..9999: round-tripped, never cut. Every date the type holds
// (from about the year -27600, where the ticks end, to 29000) writes a storage
// text that reads back into the same value: the years 0 to 9999 as four digits,
// zero-filled ("0999-01-01"), later years with all their digits ("10000-01-01"),
// years before 0 with "-" and at least four digits ("-0005-01-01"). Texts of
// four-digit years read as they always did. The kernel's date datatypes follow
// the same rule in their own range (1400 to 10000): the year 10000 writes
// "100000101" and reads back. Texts for people (Format) show the year as
// strftime's %Y does.
#include <cstdint>
#include <ctime>

#include "common/text/system_time.h"
#include "common/text/time_span.h"
#include "common/text/tq_string.h"

// The broken-down form of a date and time.
struct CTQDateTimeParts {
    int year = 0;
    int month = 0;        // 1-12
    int day = 0;          // 1-31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
    int microsecond = 0;
    int nanosecond = 0;   // a multiple of 100 when made from ticks
    int dayOfYear = 0;    // 1-based
    int dayOfWeek = 0;    // 1 = Sunday ... 7 = Saturday
};

class CTQDateTime : public CTQTimeStatusWord {
 public:
    CTQDateTime() noexcept : CTQTimeStatusWord(CTQTimeNull) {}  // null
    CTQDateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int millisecond = 0,
                int microsecond = 0, int nanosecond = 0);
    CTQDateTime(const FILETIME& time);
    CTQDateTime(const SYSTEMTIME& time);

    // Sub-millisecond parts are lost on the way through SYSTEMTIME.
    CTQDateTime& operator=(const FILETIME& time);
    // The day of week is ignored.
    CTQDateTime& operator=(const SYSTEMTIME& time);
    // Null gives an invalid value.
    CTQDateTime& operator=(const std::tm* time);
    // 0.0 gives a null value; a value outside [-657434, 2958465] an invalid one.
    CTQDateTime& operator=(DATE date);
    // Parses a date and time text; white space at either end is ignored. Forms:
    //   YYYY-MM-DD, YYYY/MM/DD, DD/MM/YYYY
    //   any of these followed by blanks (or 'T' after the ISO form) and HH:MM or HH:MM:SS
    //   HH:MM or HH:MM:SS alone, which is that time on 1899-12-30
    // Day, month, hour, minute and second take one or two digits, the year four.
    // Years 100 to 9999. Any other text makes the value invalid.
    CTQDateTime& operator=(const char* text);

    bool SetDateTime(int year, int month, int day, int hour, int minute, int second, int millisecond = 0,
                     int microsecond = 0, int nanosecond = 0);
    bool SetDate(int year, int month, int day);                // at 00:00:00
    bool SetTime(int hour, int minute, int second, int millisecond = 0, int microsecond = 0,
                 int nanosecond = 0);                          // on 1601-01-01

    int GetYear() const;
    int GetMonth() const;
    int GetDay() const;
    int GetHour() const;
    int GetMinute() const;
    int GetSecond() const;
    int GetMillisecond() const;
    int GetMicrosecond() const;
    int GetNanosecond() const;
    int GetDayOfYear() const;
    int GetDayOfWeek() const;     // 1 = Sunday ... 7 = Saturday
    int GetIsoDayOfWeek() const;  // 1 = Monday ... 7 = Sunday
    std::int64_t GetTicks() const noexcept { return m_ticks; }

    bool GetAsSystemTime(SYSTEMTIME& time) const;
    // 0.0 for a null value; throws when invalid or outside the years 0 to 9999.
    DATE GetAsOleDate() const;

    static CTQDateTime GetCurrentTime();
    // Valid values only (others are copied): the reading in the other time zone,
    // to the millisecond.
    CTQDateTime ToLocalTime() const;
    CTQDateTime ToUniversalTime() const;

    void TruncateToDate();
    void TruncateToTime();

    // 1 when a is earlier than b, -1 when later, 0 when equal or either is not valid.
    static int Compare(const CTQDateTime& a, const CTQDateTime& b);
    static int CompareDates(const CTQDateTime& a, const CTQDateTime& b);
    static int CompareTimes(const CTQDateTime& a, const CTQDateTime& b);

    friend CTQTimeSpan operator-(const CTQDateTime& a, const CTQDateTime& b);
    friend CTQDateTime operator+(const CTQDateTime& a, const CTQTimeSpan& b);
    friend CTQDateTime operator-(const CTQDateTime& a, const CTQTimeSpan& b);

    // strftime of the format (null: "%d/%m/%Y %H:%M:%S") after %s, %u and %n are
    // replaced by the milli-, micro- and nanoseconds ("%03d"; "%#s", "%#u", "%#n"
    // without zeros). Names of days and months follow the program's LC_TIME.
    // Null: ""; invalid: "Invalid date".
    CTQString Format(const char* format = nullptr) const;
    // Format with the text `id` of the main module's string table (empty when missing).
    CTQString Format(unsigned id) const;
    CTQString FormatDate() const;
    CTQString FormatTimeOfDay() const;
    CTQString FormatSortable() const;
    // "2024-03-05_14.07.09_012.345.600" with the chosen groups; "Null", "Invalid".
    // Years as the header says. Throws CTQLogicException when no group is chosen.
    CTQString FormatStorage(bool date, bool time, bool subseconds) const;
    // Reads a storage text; throws CTQLogicException and keeps the value when
    // the text has another shape. Fields out of range make the value invalid.
    void ParseStorage(const char* text);

    // ---- Calendar arithmetic ----------------------------------------------------
    static bool IsLeapYear(int year) noexcept;
    // False for fields out of range (or a date beyond the tick range).
    static bool PartsToTicks(int year, int month, int day, int hour, int minute, int second, int millisecond,
                             int microsecond, int nanosecond, std::int64_t& ticks) noexcept;
    static void TicksToParts(std::int64_t ticks, CTQDateTimeParts& parts) noexcept;
    static void PartsToTm(const CTQDateTimeParts& parts, std::tm& time) noexcept;
    static bool PartsToOleDate(unsigned short year, unsigned short month, unsigned short day, unsigned short hour,
                               unsigned short minute, unsigned short second, DATE& date) noexcept;
    static bool OleDateToParts(DATE date, CTQDateTimeParts& parts) noexcept;

 private:
    CTQDateTimeParts ValidParts() const;
    static CTQDateTime Shifted(const CTQDateTime& a, const CTQTimeSpan& b, bool add) noexcept;

    std::int64_t m_ticks = 0;
};
