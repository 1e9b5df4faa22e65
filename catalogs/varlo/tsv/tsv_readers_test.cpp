// The two Qualisys TSV readers made by the kernel by class id and driven
// through their hooks, on files written by the tests' writer: the line each
// read mode and eof mode emits, the frame number, SMPTE and media times, the
// SMPTE time map, the rigid bodies' angles, and the headers they refuse.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/files/files.h"
#include "catalogs/varlo/testing/case_names.h"
#include "catalogs/varlo/testing/driven_reader.h"
#include "catalogs/varlo/testing/tsv_writer.h"
#include "common/files/test_folder.h"

namespace tsv_readers_test {

using namespace Qev;
using namespace Qev::testing;
using Qev::varlo::testing::DrivenReader;
using Qev::varlo::testing::TsvBodyFile;
using Qev::varlo::testing::TsvMarkerFile;

constexpr const char* k3D = "QualisysTSVReader";
constexpr const char* k6D = "Qualisys6DTSVReader";
enum Mode : std::int32_t { kBang = 0, kLine = 1, kTime = 2, kPolling = 3, kFrame = 4 };
enum Eof : std::int32_t { kLoop = 0, kStop = 1, kPause = 2, kNoOutput = 3 };

// Five lines, frames 100 to 104 at 0.00 ... 0.04 s: marker a of line k at
// (k, 0, 0), b at (10 k, 1, 1).
TsvMarkerFile FiveLines()
{
    TsvMarkerFile file;
    file.header.frequency = 100;
    file.header.markers = {"a", "b"};
    file.firstFrame = 100;
    for (int k = 0; k < 5; ++k)
        file.rows.push_back({{std::array<double, 3>{double(k), 0, 0}, std::array<double, 3>{10.0 * k, 1, 1}},
                             k / 100.0, ""});
    return file;
}

std::string Write(const tqc::testing::TestFolder& folder, const std::string& text, const char* name = "file.tsv")
{
    return folder.Write(name, text);
}

struct ModeCase {
    const char* name;
    std::int32_t mode;
    std::int32_t eof;
    std::vector<std::int64_t> inputs;
    std::vector<double> lines;  // the line each step emits, -1 for none
};

void PrintTo(const ModeCase& c, std::ostream* out) { *out << c.name; }

const std::vector<std::int64_t> kSeven(7, 0);
const std::vector<std::int64_t> kFrames = {102, 99, 105, 100};
const std::vector<std::int64_t> kLines = {-7, -2, 7, 3};
// 0.015 s, the same line again, the first time (0 s and the rule's tick),
// the last time, 0.05 s and -0.005 s.
const std::vector<std::int64_t> kTimes = {150000, 160000, 1, 400001, 500000, -50000};

const ModeCase k3DCases[] = {
    {"Frame Loop", kFrame, kLoop, kFrames, {2, 4, 0, 0}},
    {"Frame Stop", kFrame, kStop, kFrames, {2, 4, 4, 0}},
    {"Frame Pause", kFrame, kPause, kFrames, {2, 0, 4, 0}},
    {"Frame NoOutput", kFrame, kNoOutput, kFrames, {2, -1, -1, 0}},
    // Loop adds n below 0, then takes |v| mod n: -7 gives line 2.
    {"Line Loop", kLine, kLoop, kLines, {2, 3, 2, 3}},
    {"Line Stop", kLine, kStop, kLines, {4, 4, 4, 3}},
    {"Line Pause", kLine, kPause, kLines, {0, 0, 4, 3}},
    // A loop is 0.05 s (the span and one step): 0.05 s is the first line of
    // the next loop, and so is -0.005 s (already emitted).
    {"Time Loop", kTime, kLoop, kTimes, {2, -1, 0, 4, 0, -1}},
    {"Time Stop", kTime, kStop, kTimes, {2, -1, 0, 4, -1, -1}},
    {"Time Pause", kTime, kPause, kTimes, {2, -1, 0, 4, -1, 0}},
    {"Time NoOutput", kTime, kNoOutput, kTimes, {2, -1, 0, 4, -1, -1}},
    {"Bang Loop", kBang, kLoop, kSeven, {0, 1, 2, 3, 4, 0, 1}},
    {"Bang Pause", kBang, kPause, kSeven, {0, 1, 2, 3, 4, 4, 4}},
    {"Bang NoOutput", kBang, kNoOutput, kSeven, {0, 1, 2, 3, 4, -1, -1}},
    {"Polling Loop", kPolling, kLoop, kSeven, {0, 1, 2, 3, 4, 0, 1}},
    {"Polling Stop", kPolling, kStop, kSeven, {0, 1, 2, 3, 4, 4, 4}},
};

class Tsv3DReaderModes : public ::testing::TestWithParam<ModeCase> {};

TEST_P(Tsv3DReaderModes, EmitTheLinesOfTheModeAndEofMode)
{
    const ModeCase& c = GetParam();
    tqc::testing::TestFolder folder;
    DrivenReader reader(k3D, Write(folder, FiveLines().Text()), c.mode, c.eof);
    ASSERT_TRUE(reader.started);
    std::vector<double> lines;
    for (const std::int64_t input : c.inputs)
        lines.push_back(reader.StepX("a", input));
    EXPECT_EQ(lines, c.lines);
    EXPECT_EQ(reader.block.messages, std::vector<std::string>());
}

INSTANTIATE_TEST_SUITE_P(Modes, Tsv3DReaderModes, ::testing::ValuesIn(k3DCases), varlo::testing::NamedCase());

TEST(Tsv3DReader, GivesTheFrameNumberAndTheTimeFieldAsMediaTime)
{
    tqc::testing::TestFolder folder;
    DrivenReader reader(k3D, Write(folder, FiveLines().Text()), kLine, kLoop);
    ASSERT_TRUE(reader.Step(2));
    auto& frame = dynamic_cast<IInt&>(*reader.block.Output("output_frame_number"));
    EXPECT_EQ(frame.GetValue(), 102);
    EXPECT_TRUE(reader.block.Renewed("output_frame_number"));
    EXPECT_EQ(reader.Identified(), (varlo::testing::Points{{"a", {2, 0, 0}}, {"b", {20, 1, 1}}}));
    EXPECT_TRUE(reader.Unidentified().empty());
    for (const char* output : {"output_labelled_set", "output__unidentify_labelled_set", "output_frame_number",
                               "output_smpte"})
        EXPECT_EQ(reader.block.Output(output)->GetMediaTime(), 200000) << output;
}

// A file whose writing stopped in its last line: that line is left out, with
// its line number, and the lines before it play, whether the line lacks
// fields or its line feed alone (its last number may be cut in its digits:
// "40.5" cut to "40." has every field and reads as 40).
TEST(Tsv3DReader, ALastLineCutShortIsLeftOutWithItsLineNumber)
{
    tqc::testing::TestFolder folder;
    std::string text = FiveLines().Text();
    ASSERT_EQ(text.back(), '\n');
    text.pop_back();
    {
        DrivenReader whole(k3D, Write(folder, text), kLine, kNoOutput);
        EXPECT_TRUE(whole.block.WaitForMessage("Line 16 of the file is cut short: it is left out.\n"))
            << ::testing::PrintToString(whole.block.messages);
        ASSERT_TRUE(whole.Step(3));
        EXPECT_EQ(whole.Identified(), (varlo::testing::Points{{"a", {3, 0, 0}}, {"b", {30, 1, 1}}}));
        EXPECT_FALSE(whole.Step(4));
    }
    text.resize(text.size() - 12);
    DrivenReader reader(k3D, Write(folder, text, "cut.tsv"), kLine, kNoOutput);
    EXPECT_TRUE(reader.block.WaitForMessage("Line 16 of the file is cut short: it is left out.\n"))
        << ::testing::PrintToString(reader.block.messages);
    ASSERT_TRUE(reader.Step(3));
    EXPECT_EQ(reader.Identified(), (varlo::testing::Points{{"a", {3, 0, 0}}, {"b", {30, 1, 1}}}));
    // Line 4 is no line of the file now: nothing is played.
    EXPECT_FALSE(reader.Step(4));
    EXPECT_EQ(dynamic_cast<IInt&>(*reader.block.Output("output_frame_number")).GetValue(), 103);
}

// Line ends of CR LF (the capture software's own) are line ends: the last
// marker's name and numbers carry no carriage return.
TEST(Tsv3DReader, ReadsAFileOfCrLfLineEnds)
{
    tqc::testing::TestFolder folder;
    TsvMarkerFile file = FiveLines();
    file.crlf = true;
    DrivenReader reader(k3D, Write(folder, file.Text()), kLine, kLoop);
    ASSERT_TRUE(reader.Step(4));
    EXPECT_EQ(reader.Identified(), (varlo::testing::Points{{"a", {4, 0, 0}}, {"b", {40, 1, 1}}}));
}

TEST(Tsv3DReader, WithoutMediaTimeTheTimeModeCarriesTheInputTime)
{
    tqc::testing::TestFolder folder;
    DrivenReader reader(k3D, Write(folder, FiveLines().Text()), kTime, kLoop,
                        [](DrivenBlock& block) { block.SetBool("media_time", false); });
    ASSERT_TRUE(reader.Step(150000));
    EXPECT_EQ(reader.block.Output("output_labelled_set")->GetMediaTime(), 150000);
}

TEST(Tsv3DReader, AMarkerWithAnEmptyXFieldIsLeftOutOfThatLineOnly)
{
    tqc::testing::TestFolder folder;
    TsvMarkerFile file = FiveLines();
    file.rows[1].markers[1].reset();
    DrivenReader reader(k3D, Write(folder, file.Text()), kBang, kLoop);
    ASSERT_TRUE(reader.Step());
    EXPECT_EQ(reader.Identified().size(), 2u);
    ASSERT_TRUE(reader.Step());
    EXPECT_EQ(reader.Identified(), (varlo::testing::Points{{"a", {1, 0, 0}}}));
    ASSERT_TRUE(reader.Step());
    EXPECT_EQ(reader.Identified().size(), 2u);
}

TEST(Tsv3DReader, ALineWithoutAFourteenCharacterSmpteGivesItsFrameNumberOnly)
{
    tqc::testing::TestFolder folder;
    TsvMarkerFile file = FiveLines();
    file.smpte = true;
    file.rows[2].smpte = "00:00:00:02:0";
    DrivenReader reader(k3D, Write(folder, file.Text()), kLine, kLoop);
    EXPECT_TRUE(reader.Step(1));
    EXPECT_TRUE(reader.block.Renewed("output_smpte"));
    EXPECT_EQ(dynamic_cast<ITime&>(*reader.block.Output("output_smpte")).GetValue(), 100001)
        << "00:00:00:00:01, a hundredth of a second";
    EXPECT_FALSE(reader.Step(2));
    EXPECT_TRUE(reader.block.Renewed("output_frame_number"));
    EXPECT_EQ(dynamic_cast<IInt&>(*reader.block.Output("output_frame_number")).GetValue(), 102);
    EXPECT_FALSE(reader.block.Renewed("output_smpte"));
    EXPECT_TRUE(reader.Step(3));
}

// SMPTE times: three lines at 00:00:00:00:00, then 1 s and 1.04 s. The three
// are given 0.97, 0.98 and 0.99 s at FREQUENCY 100; with use_SMPTE off the
// Time column (0 ... 0.04 s) makes the map instead.
TEST(Tsv3DReader, LeadingZeroSmpteLinesGetTimesOneCaptureFrameApartBeforeTheFirstOther)
{
    tqc::testing::TestFolder folder;
    TsvMarkerFile file = FiveLines();
    file.smpte = true;
    for (int k = 0; k < 3; ++k)
        file.rows[k].smpte = "00:00:00:00:00";
    file.rows[3].smpte = "00:00:01:00:00";
    file.rows[4].smpte = "00:00:01:01:00";
    const std::string path = Write(folder, file.Text());
    DrivenReader smpte(k3D, path, kTime, kNoOutput);
    std::vector<double> lines;
    for (const std::int64_t t : {9'700'001, 9'700'000, 9'750'000, 9'850'000, 9'950'000, 10'100'000, 9'760'000})
        lines.push_back(smpte.StepX("a", t));
    EXPECT_EQ(lines, (std::vector<double>{0, -1, 1, 2, 3, 4, 1}));

    DrivenReader times(k3D, path, kTime, kNoOutput, [](DrivenBlock& block) { block.SetBool("use_SMPTE", false); });
    EXPECT_EQ(times.StepX("a", 9'750'000), -1);
    EXPECT_EQ(times.StepX("a", 150000), 2);
}

TEST(Tsv3DReader, TimeWithoutTimeColumnsEmitsTheCurrentLineAgain)
{
    tqc::testing::TestFolder folder;
    TsvMarkerFile file = FiveLines();
    file.time = false;
    DrivenReader reader(k3D, Write(folder, file.Text()), kTime, kLoop);
    EXPECT_EQ(reader.StepX("a", 5), 0);
    EXPECT_EQ(reader.StepX("a", 70000), 0);
}

TEST(Tsv3DReader, LoopInTimeNeedsAMapOfTwoTimes)
{
    tqc::testing::TestFolder folder;
    TsvMarkerFile file = FiveLines();
    file.rows.resize(1);
    DrivenReader reader(k3D, Write(folder, file.Text()), kTime, kLoop);
    EXPECT_FALSE(reader.Step(500000));
    EXPECT_FALSE(reader.executed);
    EXPECT_EQ(reader.block.messages,
              (std::vector<std::string>{
                  "3: Can't create time map. Verify that the TSV file contains at least 1 time column. \n",
                  "3: Block Varlo::QualisysTSVReader: error in method Execute\n"}));
}

TEST(Tsv3DReader, ANewFileNameIsReadAtOnceWhileThePatchRuns)
{
    tqc::testing::TestFolder folder;
    TsvMarkerFile other = FiveLines();
    for (auto& row : other.rows)
        (*row.markers[0])[0] += 100;
    const std::string second = Write(folder, other.Text(), "other.tsv");
    DrivenReader reader(k3D, Write(folder, FiveLines().Text()), kBang, kLoop);
    EXPECT_EQ(reader.StepX("a"), 0);
    EXPECT_EQ(reader.StepX("a"), 1);
    EXPECT_TRUE(reader.block.SetString("file_name", second));
    EXPECT_EQ(reader.StepX("a"), 100);
    // A file that is not there: told, and nothing more comes.
    EXPECT_TRUE(reader.block.SetString("file_name", folder / "missing.tsv"));
    EXPECT_EQ(reader.StepX("a"), -1);
    EXPECT_EQ(reader.block.messages,
              std::vector<std::string>{"3: File doesn't exist! " + tqc::FileNamedForUser(folder / "missing.tsv") +
                                       ": No such file or directory\n"});
}

// Headers and files the 3D reader cannot play: what it says and whether its
// Init succeeds.
struct HeaderCase {
    const char* name;
    std::string text;  // "<missing>", "<folder>", "<fifo>" or the file
    std::vector<std::string> messages;
    bool init;
};

// The messages with "<file>" standing for the file as a message names it.
std::vector<std::string> Naming(std::vector<std::string> messages, const std::string& file)
{
    for (std::string& message : messages)
        if (const std::size_t at = message.find("<file>"); at != std::string::npos)
            message.replace(at, 6, tqc::FileNamedForUser(file));
    return messages;
}

void PrintTo(const HeaderCase& c, std::ostream* out) { *out << c.name; }

std::string Without(const char* keyword)
{
    TsvMarkerFile file = FiveLines();
    file.without = {keyword};
    return file.Text();
}

std::vector<HeaderCase> HeaderCases()
{
    const std::string markers = "3: Missing number of markers in the header or missing header.\n";
    const std::string header = "3: Error TSV in header.\n";
    const std::string init = "3: Block Varlo::QualisysTSVReader: error in method Init\n";
    std::string mismatch = FiveLines().Text();
    mismatch.replace(mismatch.find("NO_OF_MARKERS\t2"), 15, "NO_OF_MARKERS\t3");
    TsvMarkerFile noFrame = FiveLines();
    noFrame.frame = false;
    return {
        {"no NO_OF_FRAMES", Without("NO_OF_FRAMES"), {markers, header, init}, false},
        {"no NO_OF_MARKERS", Without("NO_OF_MARKERS"), {markers, header, init}, false},
        {"no FREQUENCY", Without("FREQUENCY"), {"3: Missing frequency in the header or missing header.\n", header, init},
         false},
        {"no MARKER_NAMES", Without("MARKER_NAMES"), {"3: Missing marker names.\n", header, init}, false},
        {"three markers of two names", mismatch,
         {"3: Number if markers in the header and number of marker names doesn't match.\n", header, init}, false},
        {"no Frame column", noFrame.Text(), {header, init}, false},
        {"missing", "<missing>", {"3: File doesn't exist! <file>: No such file or directory\n"}, true},
        {"a folder", "<folder>", {"3: File doesn't exist! <file>: it is a folder, not a file\n"}, true},
        {"a FIFO", "<fifo>",
         {"3: File doesn't exist! <file>: it is not a regular file (a FIFO, a device or a socket)\n"}, true},
        {"empty", "", {}, true},
        {"no line feed at all", "abc", {"3: Missing number of markers in the header or missing header.\n", header, init},
         false},
    };
}

class Tsv3DReaderHeader : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(Tsv3DReaderHeader, IsToldInItsWordsAndEmitsNothing)
{
    const HeaderCase& c = GetParam();
    tqc::testing::TestFolder folder;
    std::string path = folder / "file.tsv";
    if (c.text == "<folder>")
        folder.MakeFolder("file.tsv");
    else if (c.text == "<fifo>")
        ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    else if (c.text != "<missing>")
        Write(folder, c.text);
    DrivenReader reader(k3D, path, kBang, kLoop);
    EXPECT_EQ(reader.started, c.init);
    EXPECT_EQ(reader.block.messages, Naming(c.messages, path));
    if (c.init) {
        EXPECT_FALSE(reader.Step());
        EXPECT_FALSE(reader.Step());
        EXPECT_EQ(reader.block.messages, Naming(c.messages, path));
    }
}

INSTANTIATE_TEST_SUITE_P(Files, Tsv3DReaderHeader, ::testing::ValuesIn(HeaderCases()), varlo::testing::NamedCase());

// ---- The 6DOF reader ---------------------------------------------------------------

// Five lines, frames 1 to 5 at 0.00 ... 0.04 s: body A of line k at (k, 0, 0)
// with roll 180, pitch 90 and yaw -45 degrees, B at (10 k, 1, 1) without a
// turn.
TsvBodyFile FiveBodyLines()
{
    TsvBodyFile file;
    file.bodies = {"A", "B"};
    for (int k = 0; k < 5; ++k)
        file.rows.push_back({k + 1, k / 100.0, "", {std::array<double, 6>{double(k), 0, 0, 180, 90, -45},
                                                      std::array<double, 6>{10.0 * k, 1, 1, 0, 0, 0}}});
    return file;
}

const ModeCase k6DCases[] = {
    // A wrap: -7 gives line 3 (the 3D reader gives 2).
    {"Line Loop", kLine, kLoop, kLines, {3, 3, 2, 3}},
    {"Line Stop", kLine, kStop, kLines, {4, 4, 4, 3}},
    {"Line Pause", kLine, kPause, kLines, {0, 0, 4, 3}},
    {"Line NoOutput", kLine, kNoOutput, kLines, {-1, -1, -1, 3}},
    // Halfway between two lines: the earlier one. Past the end and before
    // the start, Loop counts capture frames from the first time.
    // -0.01 s is the last line's time a loop earlier.
    {"Time Loop", kTime, kLoop, {50001, 150001, 400001, 600000, -100000}, {0, 1, 4, 1, 4}},
    {"Time Stop", kTime, kStop, {50001, 600000}, {0, 0}},
    {"Time Pause", kTime, kPause, {600000, -100000}, {4, 0}},
    {"Time NoOutput", kTime, kNoOutput, {600000, 150001}, {-1, 1}},
    // Bang starts again after the last line, whatever the eof mode.
    {"Bang NoOutput", kBang, kNoOutput, kSeven, {0, 1, 2, 3, 4, 0, 1}},
    {"Bang Stop", kBang, kStop, kSeven, {0, 1, 2, 3, 4, 0, 1}},
    {"Polling Loop", kPolling, kLoop, kSeven, {0, 1, 2, 3, 4, 0, 1}},
    {"Polling Stop", kPolling, kStop, kSeven, {0, 1, 2, 3, 4, 0, 0}},
    {"Polling Pause", kPolling, kPause, kSeven, {0, 1, 2, 3, 4, 4, 4}},
};

class Tsv6DReaderModes : public ::testing::TestWithParam<ModeCase> {};

TEST_P(Tsv6DReaderModes, EmitTheLinesOfTheModeAndEofMode)
{
    const ModeCase& c = GetParam();
    tqc::testing::TestFolder folder;
    DrivenReader reader(k6D, Write(folder, FiveBodyLines().Text()), c.mode, c.eof);
    ASSERT_TRUE(reader.started);
    std::vector<double> lines;
    for (const std::int64_t input : c.inputs)
        lines.push_back(reader.StepX("A", input));
    EXPECT_EQ(lines, c.lines);
    EXPECT_EQ(reader.block.messages, std::vector<std::string>());
}

INSTANTIATE_TEST_SUITE_P(Modes, Tsv6DReaderModes, ::testing::ValuesIn(k6DCases), varlo::testing::NamedCase());

TEST(Tsv6DReader, ABodyIsAPointTurnedByItsAnglesInRadiansOfPiAs314)
{
    tqc::testing::TestFolder folder;
    DrivenReader reader(k6D, Write(folder, FiveBodyLines().Text()), kLine, kLoop);
    ASSERT_TRUE(reader.Step(2));
    EXPECT_EQ(reader.Identified(), (varlo::testing::Points{{"A", {2, 0, 0}}, {"B", {20, 1, 1}}}));
    const varlo::testing::Points angles = varlo::testing::SetAngles(reader.block.Output("output_labelled_set"));
    EXPECT_DOUBLE_EQ(angles.at("A")[0], 3.14);
    EXPECT_DOUBLE_EQ(angles.at("A")[1], 1.57);
    EXPECT_DOUBLE_EQ(angles.at("A")[2], -0.785);
    EXPECT_EQ(angles.at("B"), (std::array<double, 3>{0, 0, 0}));
    EXPECT_EQ(dynamic_cast<IInt&>(*reader.block.Output("output_frame_number")).GetValue(), 3);
    EXPECT_EQ(reader.block.Output("output_labelled_set")->GetMediaTime(), 200000);
    EXPECT_TRUE(reader.Unidentified().empty());
    EXPECT_TRUE(reader.block.Renewed("output__unidentify_labelled_set"));
}

// A last line without its line feed, every field there: left out and said
// once, in the modes that index the lines and in Bang alike.
TEST(Tsv6DReader, ALastLineWithoutItsLineEndIsLeftOutAndSaid)
{
    tqc::testing::TestFolder folder;
    std::string text = FiveBodyLines().Text();
    ASSERT_EQ(text.back(), '\n');
    text.pop_back();
    const auto said = [](const std::string& path) {
        return "The last line of the file " + path + " is cut short (it has no line end): it is left out.\n";
    };
    {
        const std::string path = Write(folder, text, "line.tsv");
        DrivenReader reader(k6D, path, kLine, kNoOutput);
        ASSERT_TRUE(reader.Step(3));
        EXPECT_TRUE(reader.block.WaitForMessage(said(path))) << ::testing::PrintToString(reader.block.messages);
        EXPECT_EQ(reader.Identified(), (varlo::testing::Points{{"A", {3, 0, 0}}, {"B", {30, 1, 1}}}));
        EXPECT_FALSE(reader.Step(4));
    }
    const std::string path = Write(folder, text, "bang.tsv");
    DrivenReader reader(k6D, path, kBang, kLoop);
    std::vector<double> xs;
    for (int bang = 0; bang < 7; ++bang)
        xs.push_back(reader.StepX("A"));
    // Four lines, then the first again.
    EXPECT_EQ(xs, (std::vector<double>{0, 1, 2, 3, 0, 1, 2}));
    EXPECT_TRUE(reader.block.WaitForMessage(said(path))) << ::testing::PrintToString(reader.block.messages);
    EXPECT_EQ(std::count(reader.block.messages.begin(), reader.block.messages.end(), "2: " + said(path)), 1);
}

// Time mode with Loop over two loops of the file, a time every 10 ms from
// -0.05 s: each line once a loop, at its own time, the first at 0 s; at 0 s
// every eof mode plays the first line.
TEST(TsvReaders, TimeLoopPlaysEveryLineOnceALoopAtItsOwnTime)
{
    tqc::testing::TestFolder folder;
    const std::string markers = Write(folder, FiveLines().Text(), "markers.tsv");
    const std::string bodies = Write(folder, FiveBodyLines().Text(), "bodies.tsv");
    for (const auto& [classID, path] : {std::pair{k3D, markers}, std::pair{k6D, bodies}}) {
        SCOPED_TRACE(classID);
        DrivenReader reader(classID, path, kTime, kLoop);
        std::vector<std::int32_t> played;
        for (std::int64_t t = -500000; t < 500000; t += 100000) {
            reader.Step(t);
            played.push_back(dynamic_cast<IInt&>(*reader.block.Output("output_frame_number")).GetValue());
        }
        const std::int32_t first = std::string(classID) == k3D ? 100 : 1;
        std::vector<std::int32_t> expected;
        for (int loop = 0; loop < 2; ++loop)
            for (int k = 0; k < 5; ++k)
                expected.push_back(first + k);
        EXPECT_EQ(played, expected);
        for (const Eof eof : {kLoop, kStop, kPause, kNoOutput}) {
            DrivenReader atZero(classID, path, kTime, eof);
            ASSERT_TRUE(atZero.Step(0)) << eof;
            EXPECT_EQ(dynamic_cast<IInt&>(*atZero.block.Output("output_frame_number")).GetValue(), first) << eof;
        }
    }
}

TEST(Tsv6DReader, ABodyNotSeenInALineIsLeftOut)
{
    tqc::testing::TestFolder folder;
    TsvBodyFile file = FiveBodyLines();
    file.rows[1].bodies[0].reset();
    DrivenReader reader(k6D, Write(folder, file.Text()), kLine, kLoop);
    ASSERT_TRUE(reader.Step(1));
    EXPECT_EQ(reader.Identified(), (varlo::testing::Points{{"B", {10, 1, 1}}}));
}

TEST(Tsv6DReader, ReadsTheNumbersOfAFileWithCarriageReturns)
{
    tqc::testing::TestFolder folder;
    TsvBodyFile file = FiveBodyLines();
    file.crlf = true;
    DrivenReader reader(k6D, Write(folder, file.Text()), kLine, kLoop);
    ASSERT_TRUE(reader.Step(4));
    // The carriage return is part of the line end, not of the last body name.
    EXPECT_EQ(reader.Identified(), (varlo::testing::Points{{"A", {4, 0, 0}}, {"B", {40, 1, 1}}}));
    EXPECT_EQ(dynamic_cast<IInt&>(*reader.block.Output("output_frame_number")).GetValue(), 5);
    EXPECT_EQ(reader.block.Output("output_labelled_set")->GetMediaTime(), 400000);
}

TEST(Tsv6DReader, ASmpteColumnGivesTheTimeMapAndTheSmpteOutput)
{
    tqc::testing::TestFolder folder;
    TsvBodyFile file = FiveBodyLines();
    file.smpte = true;
    file.time = false;
    for (int k = 0; k < 5; ++k)
        file.rows[k].smpte = "00:00:01:0" + std::to_string(k) + ":00";
    DrivenReader reader(k6D, Write(folder, file.Text()), kTime, kNoOutput);
    // Frames of 1/25 s from 1 s: the line nearest 1.09 s is the third.
    ASSERT_TRUE(reader.Step(10'900'000));
    EXPECT_EQ(reader.Identified().at("A")[0], 2);
    EXPECT_EQ(dynamic_cast<ITime&>(*reader.block.Output("output_smpte")).GetValue(), 10'800'001);
}

struct BodyHeaderCase {
    const char* name;
    std::string text;
    const char* message;
};

void PrintTo(const BodyHeaderCase& c, std::ostream* out) { *out << c.name; }

std::vector<BodyHeaderCase> BodyHeaderCases()
{
    TsvBodyFile none = FiveBodyLines();
    none.bodyCount = "0";
    const auto without = [](const char* keyword) {
        TsvBodyFile file = FiveBodyLines();
        file.without = {keyword};
        return file.Text();
    };
    return {
        {"no NO_OF_BODIES", without("NO_OF_BODIES"), "3: Missing number of bodies in the header or missing header.\n"},
        {"no bodies", none.Text(), "3: Missing number of bodies in the header or missing header.\n"},
        {"no FREQUENCY", without("FREQUENCY"), "3: Missing frequency in the header or missing header.\n"},
        {"no BODY_NAMES", without("BODY_NAMES"), "3: Missing marker names.\n"},
        {"missing", "<missing>", "3: Can't open this file! <file>: No such file or directory\n"},
        {"a FIFO", "<fifo>", "3: Can't open this file! <file>: it is not a regular file (a FIFO, a device or a socket)\n"},
        {"empty", "", "3: Missing number of bodies in the header or missing header.\n"},
    };
}

class Tsv6DReaderHeader : public ::testing::TestWithParam<BodyHeaderCase> {};

// Told once; nothing comes until the file is named again.
TEST_P(Tsv6DReaderHeader, IsToldOnceAndPlaysWhenTheFileIsNamedAgain)
{
    const BodyHeaderCase& c = GetParam();
    tqc::testing::TestFolder folder;
    std::string path = folder / "file.tsv";
    if (c.text == "<fifo>")
        ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    else if (c.text != "<missing>")
        Write(folder, c.text);
    DrivenReader reader(k6D, path, kBang, kLoop);
    ASSERT_TRUE(reader.started);
    EXPECT_FALSE(reader.Step());
    EXPECT_FALSE(reader.Step());
    EXPECT_EQ(reader.block.messages, Naming({c.message}, path));
    const std::string good = Write(folder, FiveBodyLines().Text(), "good.tsv");
    ASSERT_TRUE(reader.block.SetString("file_name", good));
    EXPECT_EQ(reader.StepX("A"), 0);
    EXPECT_EQ(reader.StepX("A"), 1);
}

INSTANTIATE_TEST_SUITE_P(Files, Tsv6DReaderHeader, ::testing::ValuesIn(BodyHeaderCases()),
                         varlo::testing::NamedCase());

}  // namespace tsv_readers_test
