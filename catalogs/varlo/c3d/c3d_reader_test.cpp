// The C3D reader made by the kernel by class id and driven through its hooks:
// the frame each read mode and eof mode emits, the labelled and unlabelled
// sets, and files that are missing, broken, crafted or cut short.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "catalogs/varlo/testing/c3d_writer.h"
#include "catalogs/varlo/testing/case_names.h"
#include "catalogs/varlo/testing/driven_reader.h"
#include "catalogs/varlo/testing/set_points.h"
#include "common/files/files.h"
#include "common/files/test_folder.h"
#include "qev/IScalarDatatypes.h"
#include "sdk/testing/catalog_kernel.h"

namespace c3d_reader_test {

using namespace Qev;
using namespace Qev::testing;
using Qev::varlo::testing::C3DWriter;
using Qev::varlo::testing::SetPoints;

constexpr const char* kReader = "QualisysC3DReader";
using varlo::testing::kIdentifiedSet;
using varlo::testing::kUnidentifiedSet;
constexpr const char* kIdentified = kIdentifiedSet;
constexpr const char* kUnidentified = kUnidentifiedSet;
enum Mode : std::int32_t { kBang = 0, kLine = 1, kTime = 2, kPolling = 3 };
enum Eof : std::int32_t { kLoop = 0, kStop = 1, kPause = 2, kNoOutput = 3 };

// Five frames at 100 per second: point M0 of frame k at (k, 10, -k), M1 at
// (k, 20, 2k).
C3DWriter FiveFrames(bool floatForm)
{
    C3DWriter writer;
    writer.points = 2;
    writer.floatForm = floatForm;
    writer.labels = {"M0", "M1"};
    writer.labelLength = 2;
    for (int k = 0; k < 5; ++k)
        writer.frames.push_back({{static_cast<float>(k), 10.0f, -static_cast<float>(k)},
                                 {static_cast<float>(k), 20.0f, 2.0f * k}});
    return writer;
}

std::string WriteFile(const tqc::testing::TestFolder& folder, const std::string& name,
                      const std::vector<std::uint8_t>& bytes)
{
    return folder.Write(name, std::string(bytes.begin(), bytes.end()));
}

// A reader of the file in the modes; each step gives the frame it emitted
// (the x of M0; 0 for a file without M0), or -1 when it emitted nothing.
class Reader : public varlo::testing::DrivenReader {
public:
    Reader(const std::string& path, std::int32_t mode, std::int32_t eof) : DrivenReader(kReader, path, mode, eof) {}
    double Step(std::int64_t value = 0)
    {
        const double x = StepX("M0", value);
        EXPECT_TRUE(executed);
        return x == -2 ? 0.0 : x;
    }
};

struct ModeCase {
    const char* name;
    std::int32_t mode;
    std::int32_t eof;
    std::vector<std::int64_t> inputs;
    std::vector<double> frames;  // -1: no output
};

void PrintTo(const ModeCase& c, std::ostream* out) { *out << c.name; }

const std::vector<std::int64_t> kEight(8, 0);
const std::vector<std::int64_t> kLines = {7, -1, 5, -6, 3, 12};
// Ticks: between frames 0 and 1 (a tie), between 1 and 2 (a tie), nearer 2,
// the last frame, 0.02 s past the end, 0.01 s before the start, the start.
const std::vector<std::int64_t> kTimes = {50000, 150000, 160000, 400000, 600000, -100000, 0};

const ModeCase kModeCases[] = {
    {"Bang Loop", kBang, kLoop, kEight, {0, 1, 2, 3, 4, 0, 1, 2}},
    {"Bang Stop", kBang, kStop, kEight, {0, 1, 2, 3, 4, 1, 1, 1}},
    {"Bang Pause", kBang, kPause, kEight, {0, 1, 2, 3, 4, 4, 4, 4}},
    {"Bang NoOutput", kBang, kNoOutput, kEight, {0, 1, 2, 3, 4, -1, -1, -1}},
    {"Polling Loop", kPolling, kLoop, kEight, {0, 1, 2, 3, 4, 0, 1, 2}},
    {"Polling Stop", kPolling, kStop, kEight, {0, 1, 2, 3, 4, 0, 0, 0}},
    {"Polling Pause", kPolling, kPause, kEight, {0, 1, 2, 3, 4, 4, 4, 4}},
    {"Polling NoOutput", kPolling, kNoOutput, kEight, {0, 1, 2, 3, 4, -1, -1, -1}},
    {"Line Loop", kLine, kLoop, kLines, {2, 4, 0, 4, 3, 2}},
    {"Line Stop", kLine, kStop, kLines, {4, 4, 4, 4, 3, 4}},
    {"Line Pause", kLine, kPause, kLines, {4, 0, 4, 0, 3, 4}},
    {"Line NoOutput", kLine, kNoOutput, kLines, {-1, -1, -1, -1, 3, -1}},
    // 0.01 s before the start is the last frame's time a loop earlier.
    {"Time Loop", kTime, kLoop, kTimes, {0, 1, 2, 4, 1, 4, 0}},
    {"Time Stop", kTime, kStop, kTimes, {0, 1, 2, 4, 0, 0, 0}},
    {"Time Pause", kTime, kPause, kTimes, {0, 1, 2, 4, 4, 0, 0}},
    {"Time NoOutput", kTime, kNoOutput, kTimes, {0, 1, 2, 4, -1, -1, 0}},
};

class C3DReaderModes : public ::testing::TestWithParam<std::tuple<ModeCase, bool>> {};

TEST_P(C3DReaderModes, EmitTheFramesOfTheModeAndEofMode)
{
    const auto& [c, floatForm] = GetParam();
    tqc::testing::TestFolder folder;
    Reader reader(WriteFile(folder, "five.c3d", FiveFrames(floatForm).Bytes()), c.mode, c.eof);
    ASSERT_TRUE(reader.started);
    std::vector<double> frames;
    for (const std::int64_t input : c.inputs)
        frames.push_back(reader.Step(input));
    EXPECT_EQ(frames, c.frames);
    EXPECT_EQ(reader.block.messages, std::vector<std::string>());
}

INSTANTIATE_TEST_SUITE_P(Modes, C3DReaderModes,
                         ::testing::Combine(::testing::ValuesIn(kModeCases), ::testing::Bool()),
                         [](const auto& info) {
                             return varlo::testing::CaseName(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "_float" : "_integer");
                         });

TEST(C3DReader, FloatAndIntegerFilesEmitTheSamePoints)
{
    tqc::testing::TestFolder folder;
    Reader floats(WriteFile(folder, "floats.c3d", FiveFrames(true).Bytes()), kBang, kLoop);
    Reader integers(WriteFile(folder, "integers.c3d", FiveFrames(false).Bytes()), kBang, kLoop);
    for (int k = 0; k < 5; ++k) {
        floats.Step();
        integers.Step();
        const auto points = SetPoints(floats.block.Output(kIdentified));
        EXPECT_EQ(points, SetPoints(integers.block.Output(kIdentified)));
        EXPECT_EQ(points.at("M1"), (std::array<double, 3>{double(k), 20.0, 2.0 * k}));
    }
}

TEST(C3DReader, NoOutputPastTheEndLeavesBothSetsAsTheyWere)
{
    tqc::testing::TestFolder folder;
    C3DWriter writer = FiveFrames(true);
    writer.points = 3;
    writer.labels.push_back("");
    for (auto& frame : writer.frames)
        frame.push_back({1.0f, 2.0f, 3.0f});
    Reader reader(WriteFile(folder, "five.c3d", writer.Bytes()), kLine, kNoOutput);
    EXPECT_EQ(reader.Step(2), 2);
    EXPECT_TRUE(reader.block.Renewed(kUnidentified));
    const auto identified = SetPoints(reader.block.Output(kIdentified));
    const auto unidentified = SetPoints(reader.block.Output(kUnidentified));
    EXPECT_EQ(reader.Step(7), -1);
    EXPECT_FALSE(reader.block.Renewed(kUnidentified));
    EXPECT_EQ(SetPoints(reader.block.Output(kIdentified)), identified);
    EXPECT_EQ(SetPoints(reader.block.Output(kUnidentified)), unidentified);
}

TEST(C3DReader, LabelsLoseTheirBlanksAndPointsWithoutOneGoToTheUnidentifiedSet)
{
    tqc::testing::TestFolder folder;
    C3DWriter writer;
    writer.points = 3;
    writer.labelLength = 6;
    writer.labels = {"RHEE  ", "      ", "L HEE "};
    writer.frames = {{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}};
    Reader reader(WriteFile(folder, "heels.c3d", writer.Bytes()), kBang, kLoop);
    reader.Step();
    EXPECT_EQ(SetPoints(reader.block.Output(kIdentified)),
              (varlo::testing::Points{{"LHEE", {7, 8, 9}}, {"RHEE", {1, 2, 3}}}));
    EXPECT_EQ(SetPoints(reader.block.Output(kUnidentified)),
              (varlo::testing::Points{{"Unidentified_01", {4, 5, 6}}}));
    EXPECT_TRUE(reader.block.Renewed(kUnidentified));
}

TEST(C3DReader, ASetOfNoLabelsIsNotStamped)
{
    tqc::testing::TestFolder folder;
    Reader reader(WriteFile(folder, "five.c3d", FiveFrames(true).Bytes()), kBang, kLoop);
    EXPECT_EQ(reader.Step(), 0);
    EXPECT_FALSE(reader.block.Renewed(kUnidentified));
    EXPECT_TRUE(SetPoints(reader.block.Output(kUnidentified)).empty());
}

TEST(C3DReader, ANewFileNameIsOpenedAtTheNextExecution)
{
    tqc::testing::TestFolder folder;
    C3DWriter other = FiveFrames(true);
    for (auto& frame : other.frames)
        frame[0][0] += 100.0f;
    const std::string second = WriteFile(folder, "other.c3d", other.Bytes());
    Reader reader(WriteFile(folder, "five.c3d", FiveFrames(true).Bytes()), kBang, kLoop);
    EXPECT_EQ(reader.Step(), 0);
    EXPECT_EQ(reader.Step(), 1);
    EXPECT_TRUE(reader.block.SetString("file_name", second));
    EXPECT_EQ(reader.Step(), 100);
    EXPECT_EQ(reader.Step(), 101);
}

// The input is declared of the mode's type; a value of another type on it
// fails the execution with the cast exception.
TEST(C3DReader, AnInputOfAnotherTypeThanTheModesFailsTheExecution)
{
    tqc::testing::TestFolder folder;
    DrivenBlock block(kReader, "Varlo");
    ASSERT_TRUE(block.SetString("file_name", WriteFile(folder, "five.c3d", FiveFrames(true).Bytes())));
    ASSERT_TRUE(block.SetInt("read_mode", kLine));
    Renew(block.Feed("input_read", "double"));
    ASSERT_TRUE(block.Start());
    EXPECT_FALSE(block.Execute());
    EXPECT_FALSE(block.Renewed(kIdentified));
    ASSERT_FALSE(block.messages.empty());
    EXPECT_NE(block.messages.back().find("Invalid type cast."), std::string::npos) << block.messages.back();
}

// Files that cannot be played, or only in part: the message each gives (once,
// however many executions follow) and the frames that Bang with Loop emits.
struct BadFileCase {
    const char* name;
    std::string content;  // "<fifo>", "<folder>", "<missing>", "<none>" or the file's bytes
    std::vector<std::string> messages;
    std::vector<double> frames;
};

void PrintTo(const BadFileCase& c, std::ostream* out) { *out << c.name; }

std::string Bytes(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

std::vector<BadFileCase> BadFileCases()
{
    // "<file>" stands for the file as the message names it.
    const auto cannotOpen = [](const char* reason) {
        return std::vector<std::string>{std::string("3: Can't open this file! <file>") + reason + "\n"};
    };
    const std::vector<std::string> notC3D = {"3: This file is not a C3D file."};
    const std::vector<double> nothing(4, -1);
    const C3DWriter good = FiveFrames(true);
    std::vector<BadFileCase> cases = {
        {"missing", "<missing>", cannotOpen(": No such file or directory"), nothing},
        {"no name", "<none>", {"3: Can't open this file! no file is named\n"}, nothing},
        {"a folder", "<folder>", cannotOpen(": it is a folder, not a file"), nothing},
        {"a FIFO", "<fifo>", cannotOpen(": it is not a regular file (a FIFO, a device or a socket)"), nothing},
        {"empty", "", notC3D, nothing},
    };
    std::vector<std::uint8_t> bytes = good.Bytes();
    bytes[1] = 0x51;
    cases.push_back({"key byte 0x51", Bytes(bytes), notC3D, nothing});
    bytes = good.Bytes();
    bytes[0] = 0;
    cases.push_back({"parameter block 0", Bytes(bytes), notC3D, nothing});
    bytes = good.Bytes();
    C3DWriter::SetWord(bytes, 16, 0);
    cases.push_back({"data block 0", Bytes(bytes), notC3D, nothing});
    {
        C3DWriter crafted = good;
        crafted.extraRecords = C3DWriter::Parameter(7, "HUGE", 4, {255, 255, 255, 255, 255, 255, 255}, {});
        // The crafted record comes first: nothing after it is read, so the
        // points are integers without labels and only unidentified.
        cases.push_back({"a parameter of 255^7 floats first", Bytes(crafted.Bytes()), {}, nothing});
    }
    {
        const std::string whole = Bytes(good.Bytes());
        cases.push_back({"the parameter section cut short", whole.substr(0, whole.find("LABELS") + 8), {}, nothing});
    }
    bytes = good.Bytes();
    bytes.resize(bytes.size() - good.FrameSize() * 3 + 5);
    cases.push_back({"cut in the third frame", Bytes(bytes), {}, {0, 1, 0, 1}});
    return cases;
}

class C3DReaderBadFile : public ::testing::TestWithParam<BadFileCase> {};

TEST_P(C3DReaderBadFile, IsToldOnceAndPlaysWhatItHoldsWhole)
{
    const BadFileCase& c = GetParam();
    tqc::testing::TestFolder folder;
    std::string path = folder / "file.c3d";
    if (c.content == "<fifo>")
        ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    else if (c.content == "<folder>")
        folder.MakeFolder("file.c3d");
    else if (c.content == "<none>")
        path.clear();
    else if (c.content != "<missing>")
        folder.Write("file.c3d", c.content);
    Reader reader(path, kBang, kLoop);
    ASSERT_TRUE(reader.started);
    std::vector<double> frames;
    for (std::size_t k = 0; k < c.frames.size(); ++k)
        frames.push_back(reader.Step());
    EXPECT_EQ(frames, c.frames);
    std::vector<std::string> messages = c.messages;
    for (std::string& message : messages)
        if (const std::size_t at = message.find("<file>"); at != std::string::npos)
            message.replace(at, 6, tqc::FileNamedForUser(path));
    EXPECT_EQ(reader.block.messages, messages);
}

INSTANTIATE_TEST_SUITE_P(Files, C3DReaderBadFile, ::testing::ValuesIn(BadFileCases()), varlo::testing::NamedCase());

}  // namespace c3d_reader_test
