#include "hosts/controls/proptree/prop_tree_time.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "common/text/date_time.h"
#include "common/text/time_span.h"
#include "hosts/controls/logic/mask_engine.h"
#include "hosts/controls/proptree/prop_tree_rows.h"

namespace tqc {
namespace prop_tree_time_test {

constexpr std::int64_t kMs = 10000;
constexpr std::int64_t kSecond = 1000 * kMs;

std::int64_t Ticks(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    return CTQDateTime(y, mo, d, h, mi, s, ms).GetTicks();
}

TEST(DateTimeRowText, MasksFormatsAndTexts)
{
    const std::int64_t t = Ticks(2025, 4, 3, 14, 5, 9, 999);
    struct Case {
        int mode, precision;
        const char* mask;
        const char* text;
    } cases[] = {
        {0, 0, "##/##/####", "03/04/2025"},
        {0, 3, "##/##/####", "03/04/2025"},
        {1, 0, "##:##:##", "14:05:09"},
        {1, 1, "##:##", "14:05"},
        {1, 2, "##:##:##:###", "14:05:09:999"},
        {1, 3, "##:##:##:##", "14:05:09:24"},
        {1, 4, "##:##:##:##", "14:05:09:30"},  // 999 ms at 30 per second: frame 30
        {2, 0, "##/##/#### ##:##:##", "03/04/2025 14:05:09"},
        {2, 1, "##/##/#### ##:##", "03/04/2025 14:05"},
        {2, 2, "##/##/#### ##:##:##:###", "03/04/2025 14:05:09:999"},
        {2, 3, "##/##/#### ##:##:##:##", "03/04/2025 14:05:09:24"},
    };
    for (const Case& k : cases) {
        const CTQDateTimeForm form{k.mode, k.precision};
        EXPECT_STREQ(DateTimeMask(form), k.mask) << k.mode << k.precision;
        EXPECT_STREQ(DateTimeText(t, form), k.text) << k.mode << k.precision;
    }
}

TEST(DateTimeRowText, FramesAtTwentyFiveAndThirtyPerSecond)
{
    const CTQDateTimeForm f25{1, 3}, f30{1, 4};
    const std::int64_t base = Ticks(1899, 12, 30, 10, 0, 0);
    for (int frame = 0; frame <= 24; ++frame) {
        char text[32];
        std::snprintf(text, sizeof text, "10:00:00:%02d", frame);
        ASSERT_EQ(ParseDateTime(text, f25), base + frame * 40 * kMs) << text;
    }
    EXPECT_FALSE(ParseDateTime("10:00:00:25", f25));
    EXPECT_EQ(ParseDateTime("10:00:00:29", f30), base + 29 * 33 * kMs);
    EXPECT_FALSE(ParseDateTime("10:00:00:30", f30));  // the frame a value of 990-999 ms shows
    EXPECT_FALSE(ParseDateTime("10:00:00:x1", f30));
    EXPECT_EQ(ParseDateTime("10:00:00:250", CTQDateTimeForm{1, 2}), base + 250 * kMs);
    EXPECT_FALSE(ParseDateTime("31/02/2025", CTQDateTimeForm{0, 0}));
    EXPECT_FALSE(ParseDateTime("", CTQDateTimeForm{2, 2}));
}

// The row reads its own text back whatever the locale: day first, never the
// locale's short form (month first in en_US).
TEST(DateTimeRowText, ADateRowsOwnTextReadsBackUnchangedInEveryLocale)
{
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    for (const char* locale : {"en_US.UTF-8", "it_IT.UTF-8", "C"}) {
        if (!std::setlocale(LC_ALL, locale)) {
            ADD_FAILURE() << locale << " is not installed";
            continue;
        }
        const MaskSeparators separators = ReadLocaleSeparators();
        CTQPropTreeItemDateTimeBase row;
        row.m_form = {2, 0};
        row.m_dateSeparator = separators.date;
        row.m_timeSeparator = separators.time;
        const std::int64_t t = Ticks(2025, 4, 3, 8, 30, 0);
        row.SetValueData(&t);
        row.StartEditing();
        EXPECT_STREQ(row.m_editorText, "03/04/2025 08:30:00") << locale;
        row.m_editorText = "04/03/2025 08:30:00";  // the 4th of March
        row.FinishEditing();
        EXPECT_EQ(row.GetTicks(), Ticks(2025, 3, 4, 8, 30, 0)) << locale;
        EXPECT_STREQ(row.GetValueText(), "04/03/2025 08:30:00") << locale;
        EXPECT_EQ(ParseDateTime(row.GetValueText(), row.m_form, separators.date, separators.time), row.GetTicks());
    }
    std::setlocale(LC_ALL, saved.c_str());
}

TEST(DateTimeRowText, SeparatorsOfTheEditArePutBack)
{
    EXPECT_EQ(ParseDateTime("03-04-2025 08.30.00", CTQDateTimeForm{2, 0}, '-', '.'), Ticks(2025, 4, 3, 8, 30, 0));
    EXPECT_EQ(ParseDateTime("2025-04-03", CTQDateTimeForm{0, 0}), Ticks(2025, 4, 3));  // ISO too
}

TEST(SpanRowText, FormatsMasksAndTexts)
{
    const std::int64_t ninety = 90 * 60 * kSecond;
    const std::int64_t hourAndFive = 3605 * kSecond;
    struct Case {
        CTQSpanForm form;
        std::int64_t ticks;
        const char* mask;
        const char* text;
    } cases[] = {
        {{0, 2, 3, 5}, ninety, "##:##", "01:30"},
        {{1, 2, 3, 5}, ninety, "##:##:##", "01:30:00"},
        {{1, 3, 3, 5}, ninety + 1500 * kMs, "###:##:##", "001:30:01"},
        {{2, 2, 3, 5}, ninety + 1500 * kMs, "##:##:##:###", "01:30:01:500"},
        {{3, 2, 3, 5}, 999 * kMs, "##:##:##:##", "00:00:00:24"},
        {{4, 2, 3, 5}, 999 * kMs, "##:##:##:##", "00:00:00:30"},
        {{6, 2, 3, 5}, hourAndFive, nullptr, "01h05s"},
        {{5, 2, 3, 5}, hourAndFive, nullptr, "01h 00m 05s "},
        {{5, 2, 5, 3}, hourAndFive, nullptr, ""},  // largest below smallest
        {{6, 2, 2, 6}, 26 * 3600 * kSecond + 7 * kMs, nullptr, "01d02h007ms"},
        {{1, 2, 3, 5}, kSpanInfinite, "##:##:##", "Infinite"},
        {{6, 2, 3, 5}, kSpanUnknown, nullptr, "Unknown"},
        {{9, 2, 3, 5}, ninety, "", ""},
    };
    for (const Case& k : cases) {
        EXPECT_STREQ(SpanText(k.ticks, k.form), k.text) << k.form.format;
        if (k.mask) {
            EXPECT_STREQ(SpanMask(k.form), k.mask) << k.form.format;
        }
    }
    EXPECT_EQ(SpanMask({5, 2, 3, 5}).GetLength(), 255);
    EXPECT_EQ(SpanPrompt({5, 2, 3, 5}), ' ');
    EXPECT_EQ(SpanPrompt({1, 2, 3, 5}), '0');
}

TEST(SpanRowText, Reading)
{
    const CTQSpanForm f1{1, 2, 3, 5};
    EXPECT_EQ(ParseSpan("01:30:00", f1), 90 * 60 * kSecond);
    EXPECT_FALSE(ParseSpan("01:75:00", f1));
    EXPECT_FALSE(ParseSpan("01:30:60", f1));
    EXPECT_FALSE(ParseSpan("01:30", f1));
    EXPECT_FALSE(ParseSpan("01:3a:00", f1));
    EXPECT_EQ(ParseSpan("01.30.00", f1, '.'), 90 * 60 * kSecond);
    EXPECT_EQ(ParseSpan("Infinite", f1), kSpanInfinite);
    EXPECT_EQ(ParseSpan("Unknown", f1), kSpanUnknown);
    EXPECT_FALSE(ParseSpan("infinite", f1));
    EXPECT_EQ(ParseSpan("00:00:00:999", CTQSpanForm{2, 2, 3, 5}), 999 * kMs);
    EXPECT_FALSE(ParseSpan("00:00:00:1000", CTQSpanForm{2, 2, 3, 5}));
    EXPECT_EQ(ParseSpan("00:00:01:24", CTQSpanForm{3, 2, 3, 5}), kSecond + 960 * kMs);
    EXPECT_FALSE(ParseSpan("00:00:01:25", CTQSpanForm{3, 2, 3, 5}));
    EXPECT_FALSE(ParseSpan("00:00:01:30", CTQSpanForm{4, 2, 3, 5}));
    EXPECT_FALSE(ParseSpan("999999999999999:00:00", f1));  // beyond 64 bits of ticks
    EXPECT_EQ(ParseSpan("01h 00m 05s ", CTQSpanForm{5, 2, 3, 5}), 3605 * kSecond);
    EXPECT_EQ(ParseSpan("01h05s", CTQSpanForm{6, 2, 3, 5}), 3605 * kSecond);
    EXPECT_FALSE(ParseSpan("5 parsecs", CTQSpanForm{6, 2, 3, 5}));
}

TEST(SpanRow, InfiniteAndUnknownApplyAndAClearedRowShowsNothing)
{
    CTQPropTreeItemDateTimeSpanBase row;
    const std::int64_t t = 42 * kSecond;
    row.SetValueData(&t);
    row.StartEditing();
    row.m_editorText = kSpanInfiniteText;
    row.FinishEditing();
    EXPECT_EQ(row.GetTicks(), kSpanInfinite);
    EXPECT_STREQ(row.GetValueText(), "Infinite");
    row.StartEditing();
    row.m_editorText = kSpanUnknownText;
    row.FinishEditing();
    EXPECT_EQ(row.GetTicks(), kSpanUnknown);
    // A text that does not read keeps the value and reports nothing.
    row.StartEditing();
    row.m_editorText = "12:99:00";
    EXPECT_FALSE(row.ApplyEdit());
    EXPECT_EQ(row.GetTicks(), kSpanUnknown);
    row.ClearValue();
    EXPECT_STREQ(row.GetValueText(), "");
    row.SetValueData(&t);
    EXPECT_STREQ(row.GetValueText(), "00:00:42");
}

}  // namespace prop_tree_time_test
}  // namespace tqc
