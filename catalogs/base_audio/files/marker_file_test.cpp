// Marker files read from bytes: the byte-order marks, the line rules, the
// grammar of a marking, point markings, and the text and ticks the block
// publishes.
#include "catalogs/base_audio/files/marker_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace marker_file_test {

using namespace Qev::base_audio;

MarkerFile Read(const std::string& bytes)
{
    std::istringstream in(bytes, std::ios::in | std::ios::binary);
    return ReadMarkerFile(in);
}

std::string Text(const std::string& bytes) { return FormatMarkings(Read(bytes).markings); }

constexpr double kLargest = std::numeric_limits<double>::max();

struct FileCase {
    const char* name;
    std::string bytes;
    std::string text;                  // the formatted markings
    std::vector<std::int32_t> badLines;
    std::vector<std::int32_t> notUtf8Lines = {};
};

void PrintTo(const FileCase& c, std::ostream* out) { *out << c.name; }

class MarkerLines : public ::testing::TestWithParam<FileCase> {};

TEST_P(MarkerLines, GiveTheirMarkings)
{
    const FileCase& c = GetParam();
    const MarkerFile file = Read(c.bytes);
    EXPECT_EQ(FormatMarkings(file.markings), c.text);
    EXPECT_EQ(file.badLines, c.badLines);
    EXPECT_EQ(file.notUtf8Lines, c.notUtf8Lines);
}

INSTANTIATE_TEST_SUITE_P(
    Files, MarkerLines,
    ::testing::Values(
        FileCase{"TabSeparated", "0.429569\t1.277098\tPart 1\n", "0.42956899999999998 1.2770980000000001 Part 1", {}},
        FileCase{"ThreeRegions", "0\t1\tA\r\n1.5\t2\tB b\r\n3\t4.25\tC\r\n", "0 1 A;1.5 2 B b;3 4.25 C", {}},
        FileCase{"Utf8Mark", "\xEF\xBB\xBF" "1\t2\tx\n", "1 2 x", {}},
        // Alone on its line a point marking ends at the largest double.
        FileCase{"PointLabel", "2.5\t2.5\tp\n", "2.5 1.7976931348623157e+308 p", {}},
        // A carriage return inside a line: the point marking ends where the next starts.
        FileCase{"PointThenAnother", "1 1 a\r3 4 b\n", "1 3 a;3 4 b", {}},
        FileCase{"CommentsAndEmptyLines", "// c\n#c\n;c\n\n\r\n5 6 x\n", "5 6 x", {}},
        // Not a comment after leading spaces: it fails to parse on line 1.
        FileCase{"IndentedHashIsNoComment", "  # c\n1 2 y\n", "1 2 y", {1}},
        // Labels are UTF-8: accented letters and other scripts are kept,
        // with or without the mark; a line that is not UTF-8 (Latin-1 here,
        // or cut inside a character) is skipped and named.
        FileCase{"AccentedLabelKept", "1 2 caf\xC3\xA9\n3 4 ok\n", "1 2 caf\xC3\xA9;3 4 ok", {}},
        FileCase{"AccentedLabelAfterTheMark", "\xEF\xBB\xBF" "0.5\t1\tN\xC3\xBCrnberg \xE2\x82\xAC\n",
                 "0.5 1 N\xC3\xBCrnberg \xE2\x82\xAC", {}},
        FileCase{"LatinOneLineNamed", "1 2 a\n3 4 caf\xE9\n5 6 b\n", "1 2 a;5 6 b", {}, {2}},
        FileCase{"CutCharacterNamed", "1 2 \xC3\n3 4 ok\n", "3 4 ok", {}, {1}},
        FileCase{"SingleNumber", "1 2 a\n\n0.5\n", "1 2 a", {3}},
        FileCase{"FileOrderKept", "3 4 c\n1 2 a\n2 3 b\n", "3 4 c;1 2 a;2 3 b", {}},
        FileCase{"NumberForms", "+.5 1. e\n-1e2 2E-1 f\n", "0.5 1 e;-100 0.20000000000000001 f", {}},
        FileCase{"NotANumberAndInfinities", "nan INF a\n-Infinity -nan b\n", "nan infinity a;-infinity -nan b", {}},
        // Spaces and tabs inside and after a label belong to it.
        FileCase{"LabelKeepsSpaces", "1 2 a  b \t\n", "1 2 a  b \t", {}},
        FileCase{"EmptyLabel", "1 2\n", "1 2 ", {}},
        FileCase{"NoLineEndAtTheEnd", "7 8 z", "7 8 z", {}},
        // Shorter than a byte-order mark.
        FileCase{"ThreeBytes", "1 2", "1 2 ", {}},
        FileCase{"Empty", "", "", {}},
        FileCase{"NulByteInLabel", std::string("1 2 a\0b\n", 8), std::string("1 2 a\0b", 7), {}},
        FileCase{"GarbageAfterMarking", "1 2 a\rzz\n", "1 2 a", {1}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MarkerFiles, UnsupportedByteOrderMarksAreRefusedByName)
{
    const std::vector<std::pair<std::string, std::string>> marks = {
        {std::string("\x00\x00\xFE\xFF", 4), "UTF-32 (BE) encoded files are not supported"},
        {std::string("\xFF\xFE\x00\x00", 4), "UTF-32 (LE) encoded files are not supported"},
        {"\xFE\xFF" "1\0", "UTF-16 (BE) encoded files are not supported"},
        {std::string("\xFF\xFE" "1\0", 4), "UTF-16 (LE) encoded files are not supported"},
        {"\xFF\xFE", "UTF-16 (LE) encoded files are not supported"},
        {"\x2B\x2F\x76\x38", "UTF-7 encoded files are not supported"},
        {"\x2B\x2F\x76\x2F", "UTF-7 encoded files are not supported"},
        {"\xF7\x64\x4C", "UTF-1 encoded files are not supported"},
        {"\xDD\x73\x66\x73", "UTF-EBDIC encoded files are not supported"},
        {"\x0E\xFE\xFF", "SCSU encoded files are not supported"},
        {"\xFB\xEE\x28", "BOCU-1 encoded files are not supported"},
    };
    for (const auto& [bytes, text] : marks) {
        try {
            Read(bytes + "1 2 a\n");
            ADD_FAILURE() << text;
        } catch (const UnsupportedEncoding& e) {
            EXPECT_EQ(e.what(), text);
        }
    }
    // "+/v" followed by another byte is text.
    EXPECT_EQ(Read("+/vA").badLines, std::vector<std::int32_t>{1});
}

TEST(MarkerFiles, ALineLongerThanTheBufferEndsTheReading)
{
    const std::string longest(kMaxMarkerLineLength - 6, 'x');
    const std::string bytes = "1 2 " + longest + "\r\n" + "3 4 " + std::string(5000, 'y') + "\n5 6 z\n";
    const MarkerFile file = Read(bytes);
    ASSERT_EQ(file.markings.size(), 1u);
    EXPECT_EQ(file.markings[0].label, longest);
    EXPECT_EQ(file.badLines, std::vector<std::int32_t>{2});
    // A long run without any line end ends too.
    EXPECT_EQ(Read(std::string(1 << 20, '7')).badLines, std::vector<std::int32_t>{1});
}

TEST(MarkerFiles, StartsBecomeTicksTruncatedTowardsZero)
{
    EXPECT_EQ(SecondsToTicks(0.429569), 4295690);
    EXPECT_EQ(SecondsToTicks(-0.5), -5000000);
    EXPECT_EQ(SecondsToTicks(3.0), 30000000);
    EXPECT_EQ(SecondsToTicks(-0.00000009), 0);
    EXPECT_EQ(SecondsToTicks(std::nan("")), 0);
    EXPECT_EQ(SecondsToTicks(kLargest), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(SecondsToTicks(-std::numeric_limits<double>::infinity()), std::numeric_limits<std::int64_t>::min());
}

TEST(MarkerFiles, NumbersAreWrittenWithSeventeenDigits)
{
    EXPECT_EQ(FormatMarkerNumber(0.429569), "0.42956899999999998");
    EXPECT_EQ(FormatMarkerNumber(kLargest), "1.7976931348623157e+308");
    EXPECT_EQ(FormatMarkerNumber(-std::numeric_limits<double>::infinity()), "-infinity");
    EXPECT_EQ(Text("1 2 a\n3 4 b\n"), "1 2 a;3 4 b");
}

}  // namespace marker_file_test
