#include "common/text/time_span.h"

#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include "common/base/exceptions.h"

namespace time_span_test {

CTQTimeSpan Span(int d, int h, int m, int s, int ms = 0, int us = 0, int ns = 0)
{
    CTQTimeSpan span;
    span.SetSpan(d, h, m, s, ms, us, ns);
    return span;
}

TEST(CTQTimeSpan, ComponentsAndTotals)
{
    const CTQTimeSpan s = Span(1, 2, 3, 4, 5, 6, 700);
    EXPECT_EQ(s.GetTicks(), ((((1LL * 24 + 2) * 60 + 3) * 60 + 4) * 10'000'000) + 50'000 + 60 + 7);
    EXPECT_EQ(s.GetDays(), 1);
    EXPECT_EQ(s.GetHours(), 2);
    EXPECT_EQ(s.GetMinutes(), 3);
    EXPECT_EQ(s.GetSeconds(), 4);
    EXPECT_EQ(s.GetMilliseconds(), 5);
    EXPECT_EQ(s.GetMicroseconds(), 6);
    EXPECT_EQ(s.GetNanoseconds(), 700);
    EXPECT_EQ(s.GetTotalHours(), 26);
    EXPECT_EQ(s.GetTotalMinutes(), 26 * 60 + 3);
    EXPECT_EQ(s.GetTotalMilliseconds(), (((26LL * 60) + 3) * 60 + 4) * 1000 + 5);

    const CTQTimeSpan negative = Span(-1, -2, 0, -4);
    EXPECT_EQ(negative.GetDays(), -1);
    EXPECT_EQ(negative.GetHours(), -2);
    EXPECT_EQ(negative.GetSeconds(), -4);
}

TEST(CTQTimeSpan, NanosecondsRoundHalfAwayFromZero)
{
    EXPECT_EQ(Span(0, 0, 0, 0, 0, 0, 150).GetTicks(), 2);
    EXPECT_EQ(Span(0, 0, 0, 0, 0, 0, 149).GetTicks(), 1);
    EXPECT_EQ(Span(0, 0, 0, 0, 0, 0, -150).GetTicks(), -2);
    EXPECT_EQ(Span(0, 0, 0, 0, 0, 0, -149).GetTicks(), -1);
}

TEST(CTQTimeSpan, SpansBeyondTheTickRangeAreInvalid)
{
    CTQTimeSpan s(5);
    s.SetSpan(std::numeric_limits<int>::max(), 0, 0, 0);
    EXPECT_TRUE(s.IsInvalid());
    EXPECT_EQ(s.GetTicks(), 5);
}

TEST(CTQTimeSpan, TotalNanosecondsKeepTheMarkers)
{
    const std::int64_t max = std::numeric_limits<std::int64_t>::max();
    const std::int64_t min = std::numeric_limits<std::int64_t>::min();
    EXPECT_EQ(CTQTimeSpan(max).GetTotalNanoseconds(), max);
    EXPECT_EQ(CTQTimeSpan(min).GetTotalNanoseconds(), min);
    EXPECT_EQ(CTQTimeSpan(max / 10).GetTotalNanoseconds(), max);  // held at the end of the range
    EXPECT_EQ(CTQTimeSpan(-3).GetTotalNanoseconds(), -300);
}

TEST(CTQTimeSpan, ArithmeticFollowsTheStatusRule)
{
    CTQTimeSpan null;
    null.SetNull();
    CTQTimeSpan invalid;
    invalid.SetInvalid();
    const CTQTimeSpan one(10), two(20);
    EXPECT_EQ((one + two).GetTicks(), 30);
    EXPECT_EQ((one - two).GetTicks(), -10);
    EXPECT_TRUE((one + null).IsNull());
    EXPECT_TRUE((invalid - null).IsNull());
    EXPECT_TRUE((invalid + one).IsInvalid());
    EXPECT_TRUE((CTQTimeSpan(std::numeric_limits<std::int64_t>::max()) + one).IsInvalid());
    EXPECT_EQ(CTQTimeSpan(-7).Abs().GetTicks(), 7);
    EXPECT_FALSE(invalid.Abs().IsInvalid());  // zero ticks: negated and valid
    CTQTimeSpan positive(3);
    positive.SetInvalid();
    EXPECT_TRUE(positive.Abs().IsInvalid());  // copied with its status
    EXPECT_TRUE(one.IsPositive());
    EXPECT_TRUE(CTQTimeSpan().IsZero());
}

TEST(CTQTimeSpan, Formats)
{
    struct Case {
        CTQTimeSpan span;
        const char* format;
        const char* text;
    };
    const Case cases[] = {
        {Span(1, 2, 3, 4), "%D days, %H hours, %M minutes, %S seconds", "01 days, 02 hours, 03 minutes, 04 seconds"},
        {Span(1, 2, 0, 0), "%tH", "26"},
        {Span(0, 0, 0, 7), "%#5S", "    7"},
        {Span(0, 0, 0, 7), "%5S", "00007"},
        {Span(0, 0, 0, 0), "100%%", "100%"},
        {Span(0, 123, 0, 0), "%@2tH", "23"},
        {Span(0, 123, 0, 0), "%@tH", ""},
        {Span(0, 0, 0, 1, 5, 6, 700), "%s.%u.%n", "005.006.700"},
        {Span(0, 0, 0, 1, 5), "%ts ms", "1005 ms"},
        {Span(0, 0, 0, -4), "%S", "-4"},
        {Span(0, 0, 0, 4), "[%q]", "[]"},  // an unknown letter prints nothing
    };
    for (const Case& c : cases)
        EXPECT_STREQ(c.span.Format(c.format), c.text) << c.format;
    CTQTimeSpan invalid;
    invalid.SetInvalid();
    EXPECT_STREQ(invalid.Format("%S"), "Invalid date span");
    CTQTimeSpan null(Span(0, 0, 0, 9));
    null.SetNull();
    EXPECT_STREQ(null.Format("%S"), "09");
    EXPECT_STREQ(Span(0, 1, 2, 3).FormatHMS(), "01 hours, 02 minutes, 03 seconds");
    EXPECT_STREQ(Span(4, 1, 2, 3).FormatDHMS(), "04 days, 01 hours, 02 minutes, 03 seconds");
}

TEST(CTQTimeSpan, FormatWidthsAreBounded)
{
    const CTQTimeSpan span = Span(0, 0, 0, 7);
    EXPECT_EQ(span.Format("%255S").GetLength(), 255);
    EXPECT_EQ(span.Format("%256S").GetLength(), 255);
    EXPECT_EQ(span.Format("%99999999999999999999S").GetLength(), 255);
    EXPECT_EQ(span.Format("%#4294967297S|").GetLength(), 256);
    EXPECT_STREQ(span.Format("%@99999999999S"), std::string(254, '0').append("7").c_str());
}

TEST(CTQTimeSpan, FormatsCompactly)
{
    EXPECT_STREQ(Span(1, 0, 5, 0).FormatCompact(), "1d0h5m0s");
    EXPECT_STREQ(Span(0, 0, 0, 45).FormatCompact(), "45s");
    EXPECT_STREQ(Span(0, 0, 0, -90).FormatCompact(), "1m30s");
    EXPECT_STREQ(Span(0, 0, 0, 0).FormatCompact(), "");
}

TEST(CTQTimeSpan, StorageTextsRoundTrip)
{
    EXPECT_STREQ(Span(1, 2, 3, 4, 5, 6, 700).FormatStorage(true), "01.02.03.04_005.006.700");
    EXPECT_STREQ(Span(1, 2, 3, 4, 5, 6, 700).FormatStorage(false), "01.02.03.04");
    const CTQTimeSpan samples[] = {Span(1, 2, 3, 4, 5, 6, 700), Span(0, 0, 0, 0), Span(-3, -4, -5, -6, -7, -8, -900),
                                   Span(400, 23, 59, 59, 999, 999, 900), CTQTimeSpan(-1)};
    for (const CTQTimeSpan& s : samples) {
        CTQTimeSpan back(12345);
        back.ParseStorage(s.FormatStorage(true));
        EXPECT_EQ(back.GetTicks(), s.GetTicks()) << static_cast<const char*>(s.FormatStorage(true));
    }
    CTQTimeSpan back;
    back.ParseStorage(" 01.02.03.04 ");
    EXPECT_EQ(back.GetTicks(), Span(1, 2, 3, 4).GetTicks());
    back.ParseStorage("Null");
    EXPECT_TRUE(back.IsNull());
    back.ParseStorage("Invalid");
    EXPECT_TRUE(back.IsInvalid());
    CTQTimeSpan invalid;
    invalid.SetInvalid();
    EXPECT_STREQ(invalid.FormatStorage(true), "Invalid");
    CTQTimeSpan null;
    null.SetNull();
    EXPECT_STREQ(null.FormatStorage(false), "Null");
}

TEST(CTQTimeSpan, MalformedStorageTextsThrowAndKeepTheValue)
{
    const char* malformed[] = {"", "1.2.3", "1.2.3.x", "1.2.3.4_5", "1.2.3.4_5.6", "1.2.3.4_5.6.", "a.b.c.d", "1,2,3,4"};
    for (const char* text : malformed) {
        CTQTimeSpan s(77);
        EXPECT_THROW(s.ParseStorage(text), CTQLogicException) << text;
        EXPECT_EQ(s.GetTicks(), 77);
        EXPECT_FALSE(s.IsInvalid());
    }
}

TEST(CTQTimeSpan, ParsesUnits)
{
    struct Case {
        const char* text;
        CTQTimeSpan span;
    };
    const Case accepted[] = {
        {"1d 2h 3m 4s 5ms 6u 7n", Span(1, 2, 3, 4, 5, 6, 7)},
        {"2m5ms", Span(0, 0, 2, 0, 5)},
        {"5 d", Span(5, 0, 0, 0)},
        {"1d 5", Span(1, 0, 0, 0)},
        {"", Span(0, 0, 0, 0)},
        {"3H,4M;5S", Span(0, 3, 4, 5)},
        {"10MS 2U", Span(0, 0, 0, 0, 10, 2)},
    };
    for (const Case& c : accepted) {
        CTQTimeSpan s(99);
        s.ParseUnits(c.text);
        EXPECT_FALSE(s.IsInvalid()) << c.text;
        EXPECT_EQ(s.GetTicks(), c.span.GetTicks()) << c.text;
    }
    const char* refused[] = {"1 2d", "1d 2d", "d", "5x", "-5s", "1.5s", "99999999999s"};
    for (const char* text : refused) {
        CTQTimeSpan s(99);
        s.ParseUnits(text);
        EXPECT_TRUE(s.IsInvalid()) << text;
        EXPECT_EQ(s.GetTicks(), 99) << text;
    }
}

}  // namespace time_span_test

namespace time_span_test {

TEST(CTQTimeSpan, CompactTextsParseBackAsUnits)
{
    const CTQTimeSpan samples[] = {Span(1, 0, 5, 0), Span(0, 0, 0, 45), Span(3, 23, 59, 59), Span(0, 2, 0, 1)};
    for (const CTQTimeSpan& s : samples) {
        CTQTimeSpan back;
        back.ParseUnits(s.FormatCompact());
        EXPECT_EQ(back.GetTicks(), s.GetTicks()) << static_cast<const char*>(s.FormatCompact());
    }
}

}  // namespace time_span_test
