#include "common/text/date_time.h"

#include <clocale>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "common/base/exceptions.h"

namespace date_time_test {

constexpr std::int64_t kTicksPerSecond = 10'000'000;

struct Fields {
    int year, month, day, hour, minute, second, millisecond, microsecond, nanosecond;
};

void ExpectFields(const CTQDateTime& d, const Fields& f)
{
    ASSERT_EQ(d.GetStatus(), CTQTimeValid);
    EXPECT_EQ(d.GetYear(), f.year);
    EXPECT_EQ(d.GetMonth(), f.month);
    EXPECT_EQ(d.GetDay(), f.day);
    EXPECT_EQ(d.GetHour(), f.hour);
    EXPECT_EQ(d.GetMinute(), f.minute);
    EXPECT_EQ(d.GetSecond(), f.second);
    EXPECT_EQ(d.GetMillisecond(), f.millisecond);
    EXPECT_EQ(d.GetMicrosecond(), f.microsecond);
    EXPECT_EQ(d.GetNanosecond(), f.nanosecond);
}

// Sets TZ for the lifetime of the object.
class TimeZone {
 public:
    explicit TimeZone(const char* zone)
    {
        const char* old = std::getenv("TZ");
        m_had = old != nullptr;
        if (m_had)
            m_old = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~TimeZone()
    {
        if (m_had)
            setenv("TZ", m_old.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

 private:
    bool m_had = false;
    std::string m_old;
};

// ---- Calendar ------------------------------------------------------------------------

TEST(CTQDateTime, TickZeroIsMondayTheFirstOf1601)
{
    CTQDateTime d(FILETIME{0, 0});
    ExpectFields(d, {1601, 1, 1, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(d.GetDayOfWeek(), 2);
    EXPECT_EQ(d.GetIsoDayOfWeek(), 1);
    EXPECT_EQ(d.GetDayOfYear(), 1);
}

TEST(CTQDateTime, ValidatesCalendarFields)
{
    struct Case {
        Fields f;
        bool ok;
    };
    const Case cases[] = {
        {{2000, 2, 29, 0, 0, 0, 0, 0, 0}, true},   {{1900, 2, 29, 0, 0, 0, 0, 0, 0}, false},
        {{2024, 2, 29, 0, 0, 0, 0, 0, 0}, true},   {{2023, 2, 29, 0, 0, 0, 0, 0, 0}, false},
        {{2024, 4, 31, 0, 0, 0, 0, 0, 0}, false},  {{2024, 13, 1, 0, 0, 0, 0, 0, 0}, false},
        {{2024, 0, 1, 0, 0, 0, 0, 0, 0}, false},   {{2024, 1, 0, 0, 0, 0, 0, 0, 0}, false},
        {{2024, 1, 1, 24, 0, 0, 0, 0, 0}, false},  {{2024, 1, 1, -1, 0, 0, 0, 0, 0}, false},
        {{2024, 1, 1, 0, 60, 0, 0, 0, 0}, false},  {{2024, 1, 1, 0, 0, 60, 0, 0, 0}, false},
        {{29000, 12, 31, 23, 59, 59, 0, 0, 0}, true}, {{29001, 1, 1, 0, 0, 0, 0, 0, 0}, false},
        {{-500, 3, 1, 0, 0, 0, 0, 0, 0}, true},
    };
    for (const Case& c : cases) {
        CTQDateTime d(2020, 1, 1);
        EXPECT_EQ(d.SetDateTime(c.f.year, c.f.month, c.f.day, c.f.hour, c.f.minute, c.f.second), c.ok)
            << c.f.year << '-' << c.f.month << '-' << c.f.day;
        EXPECT_EQ(d.GetStatus(), c.ok ? CTQTimeValid : CTQTimeInvalid);
    }
}

TEST(CTQDateTime, SubsecondsCarryIntoTheDate)
{
    // 950 ns go up to the next tick and carry as far as the month.
    ExpectFields(CTQDateTime(2024, 1, 31, 23, 59, 59, 999, 999, 950), {2024, 2, 1, 0, 0, 0, 0, 0, 0});
    ExpectFields(CTQDateTime(2024, 1, 1, 0, 0, 0, 1500, 0, 0), {2024, 1, 1, 0, 0, 1, 500, 0, 0});
    ExpectFields(CTQDateTime(2024, 1, 1, 0, 0, 0, 0, 0, 149), {2024, 1, 1, 0, 0, 0, 0, 0, 100});
}

TEST(CTQDateTime, TicksAndPartsAgreeOverTheWholeRange)
{
    // Every 97th day from -27000 to 29000, compared with the other direction.
    for (std::int64_t day = -10'000'000; day < 10'007'000; day += 97 * 1'001) {
        const std::int64_t ticks = day * 86'400 * kTicksPerSecond + 12'345'678;
        CTQDateTimeParts p;
        CTQDateTime::TicksToParts(ticks, p);
        std::int64_t back = 0;
        ASSERT_TRUE(CTQDateTime::PartsToTicks(p.year, p.month, p.day, p.hour, p.minute, p.second, p.millisecond,
                                              p.microsecond, p.nanosecond, back))
            << day;
        EXPECT_EQ(back, ticks) << day;
    }
}

TEST(CTQDateTime, AgreesWithTheSystemCalendar)
{
    const std::time_t samples[] = {0, 951782400 /* 2000-02-29 */, 1709647629, 4102444800 /* 2100-01-01 */};
    for (const std::time_t t : samples) {
        std::tm utc{};
        gmtime_r(&t, &utc);
        CTQDateTime d;
        d = &utc;
        EXPECT_EQ(d.GetTicks(), (static_cast<std::int64_t>(t) + 11'644'473'600) * kTicksPerSecond) << t;
        EXPECT_EQ(d.GetDayOfWeek(), utc.tm_wday + 1);
        EXPECT_EQ(d.GetDayOfYear(), utc.tm_yday + 1);
    }
    CTQDateTime none;
    none = static_cast<const std::tm*>(nullptr);
    EXPECT_TRUE(none.IsInvalid());
}

TEST(CTQDateTime, GettersOfValuesThatAreNotValidThrow)
{
    CTQDateTime null;
    EXPECT_TRUE(null.IsNull());
    EXPECT_THROW(null.GetYear(), CTQLogicException);
    CTQDateTime invalid(2023, 2, 30);
    EXPECT_TRUE(invalid.IsInvalid());
    EXPECT_THROW(invalid.GetDay(), CTQLogicException);
    EXPECT_THROW(invalid.TruncateToDate(), CTQLogicException);
    EXPECT_THROW(CTQDateTime::CompareDates(invalid, CTQDateTime(2020, 1, 1)), CTQLogicException);
    SYSTEMTIME st{};
    EXPECT_FALSE(invalid.GetAsSystemTime(st));
}

// ---- System records -----------------------------------------------------------------

TEST(CTQDateTime, ExchangesSystemRecords)
{
    const CTQDateTime d(2024, 3, 5, 14, 7, 9, 12, 345, 600);
    SYSTEMTIME st{};
    ASSERT_TRUE(d.GetAsSystemTime(st));
    EXPECT_EQ(st.wYear, 2024);
    EXPECT_EQ(st.wMonth, 3);
    EXPECT_EQ(st.wDay, 5);
    EXPECT_EQ(st.wDayOfWeek, 2);  // a Tuesday
    EXPECT_EQ(st.wHour, 14);
    EXPECT_EQ(st.wMilliseconds, 12);
    st.wDayOfWeek = 6;  // ignored on the way back
    ExpectFields(CTQDateTime(st), {2024, 3, 5, 14, 7, 9, 12, 0, 0});

    const std::uint64_t ticks = static_cast<std::uint64_t>(d.GetTicks());
    const FILETIME ft{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
    ExpectFields(CTQDateTime(ft), {2024, 3, 5, 14, 7, 9, 12, 0, 0});  // through SYSTEMTIME: milliseconds
    EXPECT_TRUE(CTQDateTime(FILETIME{0, 0x80000000u}).IsInvalid());
}

TEST(CTQDateTime, ConvertsBetweenTimeZones)
{
    const TimeZone zone("CET-1CEST,M3.5.0,M10.5.0/3");
    const CTQDateTime winter(2024, 1, 15, 12, 0, 0, 250, 7, 0);
    ExpectFields(winter.ToLocalTime(), {2024, 1, 15, 13, 0, 0, 250, 0, 0});
    ExpectFields(winter.ToUniversalTime(), {2024, 1, 15, 11, 0, 0, 250, 0, 0});
    const CTQDateTime summer(2024, 7, 1, 12, 0, 0);
    ExpectFields(summer.ToLocalTime(), {2024, 7, 1, 14, 0, 0, 0, 0, 0});
    ExpectFields(summer.ToLocalTime().ToUniversalTime(), {2024, 7, 1, 12, 0, 0, 0, 0, 0});
    EXPECT_TRUE(CTQDateTime().ToLocalTime().IsNull());
}

TEST(CTQDateTime, CurrentTimeIsLocal)
{
    const TimeZone zone("UTC0");
    // The same clock as the one read: time() reads a coarser one, which can
    // still show the last second when the precise clock has passed it.
    const auto Seconds = [] {
        timespec t{};
        clock_gettime(CLOCK_REALTIME, &t);
        return static_cast<std::int64_t>(t.tv_sec);
    };
    const std::int64_t before = Seconds();
    const CTQDateTime now = CTQDateTime::GetCurrentTime();
    const std::int64_t after = Seconds();
    const std::int64_t seconds = now.GetTicks() / kTicksPerSecond - 11'644'473'600;
    EXPECT_GE(seconds, before);
    EXPECT_LE(seconds, after);
}

// ---- OLE automation dates ---------------------------------------------------------------

TEST(CTQDateTime, OleDates)
{
    struct Case {
        DATE date;
        Fields f;
    };
    const Case cases[] = {
        {1.0, {1899, 12, 31, 0, 0, 0, 0, 0, 0}},
        {-1.25, {1899, 12, 29, 6, 0, 0, 0, 0, 0}},
        {45356.5, {2024, 3, 5, 12, 0, 0, 0, 0, 0}},
        {-657434.0, {100, 1, 1, 0, 0, 0, 0, 0, 0}},
        {2958465.0, {9999, 12, 31, 0, 0, 0, 0, 0, 0}},
        {1.0 + 59.9999 / 86400, {1899, 12, 31, 0, 1, 0, 0, 0, 0}},  // seconds round
    };
    for (const Case& c : cases) {
        CTQDateTime d;
        d = c.date;
        ExpectFields(d, c.f);
        if (c.date == static_cast<double>(static_cast<long long>(c.date * 4)) / 4) {
            EXPECT_DOUBLE_EQ(d.GetAsOleDate(), c.date);  // quarter days are exact both ways
        }
    }
    CTQDateTime d(2020, 1, 1);
    d = 0.0;
    EXPECT_TRUE(d.IsNull());
    EXPECT_EQ(d.GetAsOleDate(), 0.0);
    d = 2958466.0;  // out of range stays invalid
    EXPECT_TRUE(d.IsInvalid());
    EXPECT_THROW(d.GetAsOleDate(), CTQLogicException);
    d = -657435.0;
    EXPECT_TRUE(d.IsInvalid());
    EXPECT_THROW(CTQDateTime(10000, 1, 1).GetAsOleDate(), CTQLogicException);
}

// ---- Texts ------------------------------------------------------------------------------

TEST(CTQDateTime, ParsesDateAndTimeTexts)
{
    struct Case {
        const char* text;
        Fields f;
    };
    const Case accepted[] = {
        {"2024-03-05", {2024, 3, 5, 0, 0, 0, 0, 0, 0}},
        {"2024/3/5 7:08", {2024, 3, 5, 7, 8, 0, 0, 0, 0}},
        {" 2024-03-05T14:07:09 ", {2024, 3, 5, 14, 7, 9, 0, 0, 0}},
        {"05/03/2024 14:07:09", {2024, 3, 5, 14, 7, 9, 0, 0, 0}},
        {"5/3/2024", {2024, 3, 5, 0, 0, 0, 0, 0, 0}},
        {"14:07", {1899, 12, 30, 14, 7, 0, 0, 0, 0}},
        {"00:00:00", {1899, 12, 30, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : accepted) {
        CTQDateTime d;
        d = c.text;
        ExpectFields(d, c.f);
    }
    const char* refused[] = {"", "2024-02-30", "2024-03", "05/03/24", "14:60", "2024-03-05 14", "0099-01-01",
                             "2024-03-05x", "March 5, 2024", "2024-03-05 14:07:09.5"};
    for (const char* text : refused) {
        CTQDateTime d(2020, 1, 1);
        d = text;
        EXPECT_TRUE(d.IsInvalid()) << text;
    }
}

TEST(CTQDateTime, TheDefaultTextParsesBack)
{
    const CTQDateTime d(2024, 3, 5, 14, 7, 9);
    CTQDateTime back;
    back = d.Format();
    EXPECT_EQ(CTQDateTime::Compare(d, back), 0);
    EXPECT_EQ(back.GetTicks(), d.GetTicks());
}

TEST(CTQDateTime, Formats)
{
    const CTQDateTime d(2024, 3, 5, 14, 7, 9, 12, 345, 600);
    EXPECT_STREQ(d.Format(), "05/03/2024 14:07:09");
    EXPECT_STREQ(d.FormatDate(), "05/03/2024");
    EXPECT_STREQ(d.FormatTimeOfDay(), "14:07:09");
    EXPECT_STREQ(d.FormatSortable(), "2024-03-05_14.07.09");
    EXPECT_STREQ(d.Format("%Y %s/%#s"), "2024 012/12");
    EXPECT_STREQ(d.Format("%u %#u %n %#n"), "345 345 600 600");
    EXPECT_STREQ(d.Format("%%s %j %a"), "%s 065 Tue");
    EXPECT_STREQ(CTQDateTime().Format(), "");
    EXPECT_STREQ(CTQDateTime(2023, 2, 30).Format(), "Invalid date");
    const std::string longFormat(300, 'x');
    EXPECT_EQ(d.Format(longFormat.c_str()).GetLength(), 300);  // longer than 128 bytes
}

TEST(CTQDateTime, StorageTextsRoundTrip)
{
    const CTQDateTime d(2024, 3, 5, 14, 7, 9, 12, 345, 600);
    struct Case {
        bool date, time, subseconds;
        const char* text;
    };
    const Case cases[] = {
        {true, true, true, "2024-03-05_14.07.09_012.345.600"},
        {true, true, false, "2024-03-05_14.07.09"},
        {true, false, false, "2024-03-05"},
        {false, true, true, "14.07.09_012.345.600"},
        {false, true, false, "14.07.09"},
    };
    for (const Case& c : cases) {
        const CTQString text = d.FormatStorage(c.date, c.time, c.subseconds);
        EXPECT_STREQ(text, c.text);
        CTQDateTime back;
        back.ParseStorage(text);
        EXPECT_STREQ(back.FormatStorage(c.date, c.time, c.subseconds), c.text);
    }
    CTQDateTime back;
    back.ParseStorage("2024-03-05_14.07.09_012.345.600");
    EXPECT_EQ(back.GetTicks(), d.GetTicks());
    EXPECT_THROW(d.FormatStorage(false, false, false), CTQLogicException);
    EXPECT_STREQ(CTQDateTime().FormatStorage(true, true, true), "Null");
    EXPECT_STREQ(CTQDateTime(2023, 2, 30).FormatStorage(true, false, false), "Invalid");
}

// Every year the type holds writes a storage text that reads back; four-digit
// years write and read as they always did.
TEST(CTQDateTime, StorageTextsOfEveryYearReadBack)
{
    const struct {
        int year;
        const char* text;
    } cases[] = {
        {2024, "2024-03-05_14.07.09_012.345.600"},  {1000, "1000-03-05_14.07.09_012.345.600"},
        {999, "0999-03-05_14.07.09_012.345.600"},   {1, "0001-03-05_14.07.09_012.345.600"},
        {0, "0000-03-05_14.07.09_012.345.600"},     {-5, "-0005-03-05_14.07.09_012.345.600"},
        {-12345, "-12345-03-05_14.07.09_012.345.600"}, {9999, "9999-03-05_14.07.09_012.345.600"},
        {10000, "10000-03-05_14.07.09_012.345.600"}, {29000, "29000-03-05_14.07.09_012.345.600"},
    };
    for (const auto& c : cases) {
        const CTQDateTime d(c.year, 3, 5, 14, 7, 9, 12, 345, 600);
        ASSERT_EQ(d.GetStatus(), CTQTimeValid) << c.year;
        EXPECT_STREQ(d.FormatStorage(true, true, true), c.text);
        CTQDateTime back;
        back.ParseStorage(c.text);
        EXPECT_EQ(back.GetStatus(), CTQTimeValid) << c.text;
        EXPECT_EQ(back.GetTicks(), d.GetTicks()) << c.text;
        CTQDateTime dateOnly;
        dateOnly.ParseStorage(d.FormatStorage(true, false, false));
        EXPECT_EQ(dateOnly.GetYear(), c.year);
    }
    // The ends of the range.
    for (const CTQDateTime& d : {CTQDateTime(-27000, 1, 1), CTQDateTime(29000, 12, 31, 23, 59, 59, 999, 999, 900)}) {
        ASSERT_EQ(d.GetStatus(), CTQTimeValid);
        CTQDateTime back;
        back.ParseStorage(d.FormatStorage(true, true, true));
        EXPECT_EQ(back.GetTicks(), d.GetTicks()) << d.FormatStorage(true, true, true);
    }
    const char* malformed[] = {"999-01-01", "+2024-01-01", "1234567-01-01", "--0005-01-01", "2024-01-1"};
    for (const char* text : malformed) {
        CTQDateTime value;
        EXPECT_THROW(value.ParseStorage(text), CTQLogicException) << text;
    }
}

TEST(CTQDateTime, ParsesStorageTexts)
{
    CTQDateTime d;
    d.ParseStorage("2024-01-01_");
    ExpectFields(d, {2024, 1, 1, 0, 0, 0, 0, 0, 0});
    d.ParseStorage("  Null ");
    EXPECT_TRUE(d.IsNull());
    d.ParseStorage("Invalid");
    EXPECT_TRUE(d.IsInvalid());
    d.ParseStorage("2024-13-01");  // out of range: invalid, no exception
    EXPECT_TRUE(d.IsInvalid());

    const CTQDateTime kept(2020, 6, 7);
    const char* malformed[] = {"",           "10.00",       "null",         "2024-1-01",   "2024-01-01x",
                               "20.24-01-01", "14.07",       "14.07.09_012", "14.07.09_012.345.6000",
                               "2024-01-01_012.345.600",     "2024-0a-01",   "14:07:09"};
    for (const char* text : malformed) {
        CTQDateTime value(kept);
        EXPECT_THROW(value.ParseStorage(text), CTQLogicException) << text;
        EXPECT_EQ(value.GetTicks(), kept.GetTicks()) << text;
        EXPECT_EQ(value.GetStatus(), CTQTimeValid) << text;
    }
}

// ---- Arithmetic and comparison ------------------------------------------------------------

TEST(CTQDateTime, ComparesAndTruncates)
{
    const CTQDateTime early(2024, 3, 5, 23, 0, 0);
    const CTQDateTime late(2024, 3, 6, 1, 0, 0);
    EXPECT_EQ(CTQDateTime::Compare(early, late), 1);
    EXPECT_EQ(CTQDateTime::Compare(late, early), -1);
    EXPECT_EQ(CTQDateTime::Compare(early, early), 0);
    EXPECT_EQ(CTQDateTime::Compare(early, CTQDateTime()), 0);
    EXPECT_EQ(CTQDateTime::CompareDates(early, late), 1);
    EXPECT_EQ(CTQDateTime::CompareTimes(early, late), -1);

    CTQDateTime t(early);
    t.TruncateToTime();
    ExpectFields(t, {1601, 1, 1, 23, 0, 0, 0, 0, 0});
    t = early;
    t.TruncateToDate();
    ExpectFields(t, {2024, 3, 5, 0, 0, 0, 0, 0, 0});
}

TEST(CTQDateTime, DifferencesAndShiftsFollowTheStatusRule)
{
    const CTQDateTime a(2024, 3, 6, 1, 0, 0);
    const CTQDateTime b(2024, 3, 5, 23, 0, 0);
    const CTQTimeSpan span = a - b;
    EXPECT_EQ(span.GetStatus(), CTQTimeValid);
    EXPECT_EQ(span.GetTotalHours(), 2);
    ExpectFields(b + span, {2024, 3, 6, 1, 0, 0, 0, 0, 0});
    ExpectFields(a - span, {2024, 3, 5, 23, 0, 0, 0, 0, 0});

    const CTQDateTime null;
    const CTQDateTime invalid(2023, 2, 30);
    EXPECT_TRUE((a - null).IsNull());
    EXPECT_TRUE((invalid - a).IsInvalid());
    EXPECT_TRUE((null - invalid).IsNull());
    CTQTimeSpan nullSpan;
    nullSpan.SetNull();
    EXPECT_TRUE((a + nullSpan).IsNull());
    EXPECT_TRUE((invalid + span).IsInvalid());
}

}  // namespace date_time_test

namespace date_time_test {

TEST(CTQDateTime, StorageTextsIgnoreTheProgramLocale)
{
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    if (std::setlocale(LC_ALL, "it_IT.UTF-8") == nullptr)
        GTEST_SKIP() << "it_IT.UTF-8 is not installed";
    const CTQDateTime d(2024, 3, 5, 14, 7, 9, 12, 345, 600);
    EXPECT_STREQ(d.FormatStorage(true, true, true), "2024-03-05_14.07.09_012.345.600");
    CTQDateTime back;
    back.ParseStorage("2024-03-05_14.07.09_012.345.600");
    EXPECT_EQ(back.GetTicks(), d.GetTicks());
    CTQDateTime text;
    text = "05/03/2024 14:07:09";
    EXPECT_EQ(text.GetDay(), 5);
    EXPECT_STREQ(d.Format("%a"), "mar");  // names of days follow the program's locale
    std::setlocale(LC_ALL, previous.c_str());
}

}  // namespace date_time_test
