// The Qualisys TSV layout: fields, numbers, the frame count field, the SMPTE
// texts and the lines of a file written by the tests' writer.
#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#include "catalogs/varlo/readers/reader_times.h"
#include "catalogs/varlo/testing/tsv_writer.h"
#include "catalogs/varlo/tsv/tsv_format.h"

namespace tsv_format_test {

using namespace Qev;
using namespace Qev::varlo;
using Qev::varlo::testing::TsvMarkerFile;

std::vector<std::string> Split(std::string_view line)
{
    std::vector<std::string_view> fields;
    tsv::SplitFields(line, fields);
    return std::vector<std::string>(fields.begin(), fields.end());
}

TEST(TsvFormat, FieldsKeepTheEmptyOnesAndACarriageReturn)
{
    EXPECT_EQ(Split("1\t2\t\t3\t"), (std::vector<std::string>{"1", "2", "", "3", ""}));
    EXPECT_EQ(Split(""), (std::vector<std::string>{""}));
    EXPECT_EQ(Split("\t\t\t"), (std::vector<std::string>{"", "", "", ""}));
    EXPECT_EQ(Split("a\tb\r"), (std::vector<std::string>{"a", "b\r"}));
    EXPECT_EQ(Split("a\nb"), (std::vector<std::string>{"a", "b"}));
}

struct NumberCase {
    const char* field;
    std::int32_t integer;
    double real;
};

TEST(TsvFormat, NumbersReadAsAtoiAndAtofReadThem)
{
    const NumberCase cases[] = {
        {"123       ", 123, 123.0}, {"  -7", -7, -7.0},  {"1.5", 1, 1.5},       {"abc", 0, 0.0},
        {"", 0, 0.0},               {"12abc", 12, 12.0}, {"+4.25e1", 4, 42.5},   {"2.5\r", 2, 2.5},
        {"99999999999", 2147483647, 99999999999.0},
    };
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(c.field);
        EXPECT_EQ(tsv::Atoi(c.field), c.integer);
        EXPECT_EQ(tsv::Atof(c.field), c.real);
    }
    // A field ends at its own end: what follows it in the line is not read.
    const std::string line = "\t7.5";
    EXPECT_EQ(tsv::Atof(std::string_view(line).substr(0, 0)), 0.0);
}

TEST(TsvFormat, NumbersAreTheCLocalesWhateverTheProcesssIs)
{
    const char* before = std::setlocale(LC_NUMERIC, nullptr);
    const std::string kept = before ? before : "C";
    if (!std::setlocale(LC_NUMERIC, "it_IT.UTF-8") && !std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
        GTEST_SKIP() << "no locale with a decimal comma";
    EXPECT_EQ(tsv::Atof("1.5"), 1.5);
    EXPECT_EQ(tsv::FixedText(-2.25), "-2.250000");
    std::setlocale(LC_NUMERIC, kept.c_str());
}

TEST(TsvFormat, TheFrameCountIsWrittenOverTheStartOfItsTenCharacterField)
{
    EXPECT_EQ(tsv::FrameCountField(123), "123       ");
    EXPECT_EQ(tsv::Atoi(tsv::FrameCountField(123)), 123);
    tsv::MarkerHeader header;
    header.markers = {"a", "b"};
    const std::string text = tsv::MarkerHeaderText(header);
    EXPECT_EQ(text.substr(0, tsv::FrameCountFieldOffset() + 11), "NO_OF_FRAMES\t          \n");
    TsvMarkerFile file;
    file.header = header;
    file.rows.resize(123);
    const std::string written = file.Text();
    EXPECT_EQ(written.substr(0, written.find('\n')), "NO_OF_FRAMES\t123       ");
}

TEST(TsvFormat, AMissingMarkerKeepsTheFieldsOfItsLine)
{
    TsvMarkerFile file;
    file.header.markers = {"a", "b", "c"};
    file.rows = {{{std::array<double, 3>{1, 2, 3}, std::array<double, 3>{4, 5, 6}, std::array<double, 3>{7, 8, 9}},
                  0.0, ""},
                 {{std::array<double, 3>{1, 2, 3}, std::nullopt, std::array<double, 3>{7, 8, 9}}, 0.01, ""}};
    tsv::Lines lines;
    lines.Assign(file.Text());
    ASSERT_EQ(lines.Count(), 13u);
    EXPECT_EQ(Split(lines.Line(10)),
              (std::vector<std::string>{"Frame", "Time", "a X", "a Y", "a Z", "b X", "b Y", "b Z", "c X", "c Y",
                                        "c Z", ""}));
    const std::vector<std::string> whole = Split(lines.Line(11)), missing = Split(lines.Line(12));
    EXPECT_EQ(whole.size(), missing.size());
    EXPECT_EQ(missing, (std::vector<std::string>{"2", "0.010000", "1.000000", "2.000000", "3.000000", "", "", "",
                                                 "7.000000", "8.000000", "9.000000", ""}));
}

struct SmpteCase {
    TIME time;
    const char* text;
};

TEST(TsvFormat, SmpteTextsAreHoursMinutesSecondsFramesAndHundredths)
{
    const SmpteCase cases[] = {
        {(3600 + 2 * 60 + 3) * 10'000'000LL + 4'500'000, "01:02:03:11:01"},
        {0, "00:00:00:00:00"},
        {(100 * 3600) * 10'000'000LL, "100:00:00:00:00"},
        {-10'000'000, "-00:00:01:00:00"},
        {TIME_UNKNOWN, "UNKNOWN"},
        {TIME_INFINITE, "INFINITE"},
    };
    for (const SmpteCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(tsv::SmpteText(c.time), c.text);
    }
    // Read back at FREQUENCY 100, the same time; three-digit hours are not
    // read (15 characters).
    EXPECT_NEAR(*SmpteTextSeconds("01:02:03:11:01", 100), 3723.45, 1e-9);
    EXPECT_EQ(SmpteTextSeconds("100:00:00:00:00", 100), std::nullopt);
}

TEST(TsvFormat, LinesEndAtLineFeedsOrCrLfAndALastLineNeedsNone)
{
    tsv::Lines lines;
    lines.Assign("a\nb\r\n\nc");
    ASSERT_EQ(lines.Count(), 4u);
    EXPECT_EQ(lines.Line(0), "a");
    EXPECT_EQ(lines.Line(1), "b");
    EXPECT_EQ(lines.Line(2), "");
    EXPECT_EQ(lines.Line(3), "c");
    lines.Assign("a\n");
    ASSERT_EQ(lines.Count(), 1u);
    EXPECT_EQ(lines.Line(0), "a");
    lines.Assign("");
    EXPECT_EQ(lines.Count(), 0u);
}

}  // namespace tsv_format_test
