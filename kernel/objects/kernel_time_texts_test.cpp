#include "kernel/objects/kernel_time_texts.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include <boost/lexical_cast.hpp>

#include "kernel/objects/exception_impl.h"

namespace {

using Qev::DateValue;
using Qev::TIME;

constexpr TIME kSecond = 10'000'000;
constexpr TIME kMinute = 60 * kSecond;
constexpr TIME kHour = 60 * kMinute;
constexpr TIME kDay = 24 * kHour;
// 1 h 2 min 5 s.
constexpr TIME kSample = 37'250'000'000;

struct TimeCase {
    TIME t;
    const char* format;
    const char* expected;
};

const TimeCase kTimeCases[] = {
    {kSample, "%H:%2M:%2S", "1:02:05"},
    {kSample, "%_S.%3m", "3725.000"},
    {kSample, "%_M", "62"},
    {kSample, "%*25s", "93125"},
    {-36'000'000'000, "%H", "-1"},
    {-36'000'000'000, "\\%H", "%H"},
    {-36'000'000'000, "", "36000000000"},
    {-36'000'000'000, nullptr, "36000000000"},
    {Qev::TIME_UNKNOWN, "%H", "UNKNOWN"},
    {Qev::TIME_INFINITE, "%H", "INFINITE"},
    // The sign goes in front of the whole text.
    {-kSample, "t=%H:%2M", "-t=1:02"},
    // Every letter over 2 d 3 h 4 min 5.678 912 3 s.
    {2 * kDay + 3 * kHour + 4 * kMinute + 56'789'123, "%D %H %M %S %t %h %m %c %d", "2 3 4 5 6 7 8 912 3"},
    {56'789'123, "%_m %_c %_d %_n", "5678 5678912 56789123 5678912300"},
    {kSecond + 3, "%S.%9n", "1.000000300"},
    {0, "%n", "0"},
    {2 * kSecond + 800'001, "%_p %_f", "52 62"},
    // Frames at 25/s over what the seconds left.
    {2 * kSecond + 800'001, "%S+%2p", "2+02"},
    // Samples: width before the rate; without a rate in hundredths of a second.
    // The unit is a whole number of ticks: 226 at 44100/s.
    {kSecond, "%8*44100s", "00044247"},
    {kSecond + 250'000, "%s", "102"},
    {kSecond, "%*10000000s", "10000000"},
    // What the earlier directives counted is gone, absolute or not.
    {kSample, "%_H %_M %S", "1 62 -3595"},
    {2 * kSecond + 800'001, "%_p %_f %p", "52 62 -51"},
    {kSample, "%_S %_S %S", "3725 3725 -3725"},
    {kSample, "%H %*25_s", "1 93125"},
    // Literals and escapes.
    {kSample, "\\\\%H\\", "\\1"},
    {kSample, "%Hh%Mm", "1h2m"},
    // Widths fill, never cut.
    {kSample, "%H %1M %5S", "1 2 00005"},
    {Qev::TIME_INFINITE - 1, "%_D", "10675199"},
    {Qev::TIME_INFINITE - 1, "%_n", "922337203685477580600"},
};

TEST(FormatTime, FormatsDirectives)
{
    for (const TimeCase& c : kTimeCases)
        EXPECT_EQ(Qev::FormatTime(c.t, c.format), c.expected) << (c.format ? c.format : "(null)") << " of " << c.t;
}

struct ErrorCase {
    const char* format;
    const char* message;
};

TEST(FormatTime, RefusesMalformedFormats)
{
    const ErrorCase cases[] = {
        {"%x", "Incorrect format string\n"},
        {"%H %", "Incorrect format string\n"},
        {"%a2S", "Invalid options"},
        {"%-2S", "Invalid options"},
        {"%2_3S", "Invalid options"},
        {"%2*25m", "Invalid options"},
        {"%256S", "Invalid options"},
        {"%99999999999999999999S", "Invalid options"},
        {"%x*25s", "Invalid options"},
        {"%*0s", "Invalid sampling rate"},
        {"%*10000001s", "Unknown format option"},
    };
    for (const ErrorCase& c : cases) {
        try {
            Qev::FormatTime(kSample, c.format);
            ADD_FAILURE() << c.format << " was accepted";
        } catch (const Qev::ILogicException& e) {
            EXPECT_STREQ(e.GetDescription(), c.message) << c.format;
        }
    }
    EXPECT_EQ(Qev::FormatTime(kSample, "%255S").size(), 255u);
}

TEST(FormatTime, BadSamplingRateTextPassesTheCastError)
{
    for (const char* format : {"%*s", "%*xys", "%*2.5s"})
        EXPECT_THROW(Qev::FormatTime(kSample, format), boost::bad_lexical_cast) << format;
}

struct DateCase {
    DateValue date;
    TIME t;
    const char* format;
    const char* expected;
};

const DateCase kDateTimeCases[] = {
    {{2024, 3, 5}, 14 * kHour + 7 * kMinute, "&Y-&2m-&2d %2H:%2M", "2024-03-05 14:07"},
    {{2023, 1, 1}, 0, "&M &D", "January Sunday"},
    {{2024, 2, 29}, 0, "&D, &d &M &Y", "Thursday, 29 February 2024"},
    {{1400, 12, 31}, 0, "&D &M", "Wednesday December"},
    {{9999, 12, 31}, 0, "&D", "Friday"},
    {{2024, 3, 5}, Qev::TIME_UNKNOWN, "&Y %H", "2024 %H"},
    {{2024, 3, 5}, Qev::TIME_INFINITE, "&Y %H", "2024 %H"},
    // An escaped '&' is literal; other escapes reach the time stage.
    {{2024, 3, 5}, kHour, "\\&Y \\%H %H", "&Y %H 1"},
    {{2024, 3, 5}, Qev::TIME_UNKNOWN, "\\&Y \\%H", "&Y \\%H"},
    // Names take no options; numbers take a width.
    {{7, 3, 5}, 0, "&4Y &12M &3d", "0007 March 005"},
    {{-5, 3, 5}, 0, "&4Y", "-005"},
};

TEST(FormatDateTime, FormatsDateThenTime)
{
    for (const DateCase& c : kDateTimeCases)
        EXPECT_EQ(Qev::FormatDateTime(c.date, c.t, c.format), c.expected) << c.format;
    EXPECT_EQ(Qev::FormatDate({2024, 3, 5}, "&Y \\x %H"), "2024 \\x %H");
}

TEST(FormatDate, RefusesMalformedFormats)
{
    const ErrorCase cases[] = {{"&Y &x", "Incorrect format string\n"}, {"&aY", "Invalid options"}};
    for (const ErrorCase& c : cases) {
        try {
            Qev::FormatDate({2024, 3, 5}, c.format);
            ADD_FAILURE() << c.format << " was accepted";
        } catch (const Qev::ILogicException& e) {
            EXPECT_STREQ(e.GetDescription(), c.message) << c.format;
        }
    }
}

TEST(FormatDate, NamesNeedAValidDate)
{
    EXPECT_THROW(Qev::FormatDate({2023, 2, 29}, "&D"), std::out_of_range);
    EXPECT_THROW(Qev::FormatDate({1399, 12, 31}, "&D"), std::out_of_range);
    EXPECT_THROW(Qev::FormatDate({2023, 13, 1}, "&M"), std::out_of_range);
    EXPECT_THROW(Qev::FormatDate({2023, 0, 1}, "&M"), std::out_of_range);
    // Fields whose low 16 bits would make a valid date are refused as a whole.
    EXPECT_THROW(Qev::FormatDate({2024, 65537, 1}, "&M"), std::out_of_range);
    EXPECT_THROW(Qev::FormatDate({2024, 65537, 1}, "&D"), std::out_of_range);
    EXPECT_THROW(Qev::FormatDate({67536, 1, 1}, "&D"), std::out_of_range);
    EXPECT_THROW(Qev::FormatDate({-63536, 1, 1}, "&D"), std::out_of_range);
    EXPECT_THROW(Qev::FormatDate({2024, 1, 65537}, "&D"), std::out_of_range);
    // Numbers need nothing of the calendar.
    EXPECT_EQ(Qev::FormatDate({2023, 2, 30}, "&d"), "30");
}

TEST(TimeConversions, Durations)
{
    namespace pt = boost::posix_time;
    EXPECT_EQ(Qev::TimeDurationToTime(pt::microseconds(1'500'001)), 15'000'010);
    EXPECT_EQ(Qev::TimeDurationToTime(pt::hours(-1)), -kHour);
    EXPECT_EQ(Qev::TimeToTimeDuration(15'000'019), pt::microseconds(1'500'001));
    EXPECT_EQ(Qev::TimeToTimeDuration(-kHour), pt::hours(-1));
    EXPECT_EQ(Qev::TimeDurationToTime(pt::time_duration(pt::not_a_date_time)), Qev::TIME_UNKNOWN);
    EXPECT_EQ(Qev::TimeDurationToTime(pt::time_duration(pt::pos_infin)), Qev::TIME_INFINITE);
    EXPECT_EQ(Qev::TimeDurationToTime(pt::time_duration(pt::neg_infin)), -Qev::TIME_INFINITE);
    EXPECT_EQ(Qev::TimeDurationToTime(pt::microseconds(std::numeric_limits<std::int64_t>::max() / 5)),
              Qev::TIME_INFINITE);
}

struct PreciseCase {
    TIME t;
    std::int64_t sec;
    std::int32_t nsec;
};

TEST(TimeConversions, PreciseTimes)
{
    const PreciseCase cases[] = {
        {0, 0, 0},
        {15'000'001, 1, 500'000'100},
        {kSecond * 1'700'000'000 + 9'999'999, 1'700'000'000, 999'999'900},
        {-15'000'001, -1, -500'000'100},
        {-3, 0, -300},
    };
    for (const PreciseCase& c : cases) {
        const tqc::xtime x = Qev::TimeToPreciseTime(c.t);
        EXPECT_EQ(x.sec, c.sec) << c.t;
        EXPECT_EQ(x.nsec, c.nsec) << c.t;
        EXPECT_EQ(Qev::TimeSpecToTime(x), c.t);
    }
    EXPECT_EQ(Qev::TimeSpecToTime(tqc::xtime{2, 123'456'789}), 21'234'567);
}

TEST(TimeConversions, Milliseconds)
{
    EXPECT_EQ(Qev::TimeToMilliseconds(15'009), 1);
    EXPECT_EQ(Qev::TimeToMilliseconds(-15'009), -1);
    EXPECT_EQ(Qev::TimeToMilliseconds(kHour), 3'600'000);
    EXPECT_EQ(Qev::MillisecondsToTime(1500), 15'000'000);
    EXPECT_EQ(Qev::MillisecondsToTime(0xFFFFFFFFu), TIME{0xFFFFFFFF} * 10'000);
}

}  // namespace
