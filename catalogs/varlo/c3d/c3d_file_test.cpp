// The C3D file as the reader reads it, on files made by the tests' writer:
// header, labels, frame sizes and time keys, the float and integer forms,
// and files that are broken, crafted or cut short.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "catalogs/varlo/c3d/c3d_file.h"
#include "catalogs/varlo/testing/c3d_writer.h"
#include "catalogs/varlo/testing/case_names.h"
#include "common/files/test_folder.h"

namespace c3d_file_test {

using namespace Qev;
using namespace Qev::varlo;
using Qev::varlo::testing::C3DWriter;

// A writer of `points` points over `count` frames, point i of frame f at
// (f, 10 i, -f i).
C3DWriter Trajectories(int points, int count, bool floatForm = true)
{
    C3DWriter writer;
    writer.points = points;
    writer.floatForm = floatForm;
    for (int i = 0; i < points; ++i)
        writer.labels.push_back("M" + std::to_string(i));
    for (int f = 0; f < count; ++f) {
        std::vector<std::array<float, 3>> frame;
        for (int i = 0; i < points; ++i)
            frame.push_back({static_cast<float>(f), 10.0f * i, -static_cast<float>(f * i)});
        writer.frames.push_back(frame);
    }
    return writer;
}

C3DOpenResult OpenBytes(C3DFile& file, std::vector<std::uint8_t> bytes)
{
    return file.Open(MemoryC3DSource(std::move(bytes)));
}

TEST(C3DFile, LabelsLoseEveryBlankAndEmptyOnesMarkUnlabelledPoints)
{
    C3DWriter writer = Trajectories(3, 2);
    writer.labels = {"RHEE  ", "      ", "L HEE"};
    writer.labelLength = 6;
    C3DFile file;
    ASSERT_EQ(OpenBytes(file, writer.Bytes()), C3DOpenResult::kOpened);
    EXPECT_EQ(file.PointLabels(), (std::vector<std::string>{"RHEE", "", "LHEE"}));
    // Fewer labels than points, and no labels at all.
    writer.labels = {"A"};
    writer.labelLength = 1;
    writer.points = 3;
    ASSERT_EQ(OpenBytes(file, writer.Bytes()), C3DOpenResult::kOpened);
    EXPECT_EQ(file.PointLabels(), (std::vector<std::string>{"A", "", ""}));
    writer.withoutLabels = true;
    ASSERT_EQ(OpenBytes(file, writer.Bytes()), C3DOpenResult::kOpened);
    EXPECT_EQ(file.PointLabels(), (std::vector<std::string>{"", "", ""}));
}

TEST(C3DFile, LockedNamesReadAsTheOthers)
{
    C3DWriter writer = Trajectories(2, 3, false);
    writer.lockedNames = true;
    C3DFile file;
    ASSERT_EQ(OpenBytes(file, writer.Bytes()), C3DOpenResult::kOpened);
    EXPECT_EQ(file.PointLabels(), (std::vector<std::string>{"M0", "M1"}));
    EXPECT_FALSE(file.FloatForm());
    const C3DParameter* used = file.Parameters().Find("POINT", "USED");
    ASSERT_NE(used, nullptr);
    EXPECT_TRUE(used->locked);
    EXPECT_EQ(used->rows, (std::vector<std::vector<double>>{{2.0}}));
}

struct SizeCase {
    bool floatForm;
    std::size_t frameSize;
};

TEST(C3DFile, AFrameHoldsItsPointsAndAnalogWordsInTheFilesForm)
{
    for (const SizeCase c : {SizeCase{true, 208}, SizeCase{false, 104}}) {
        C3DWriter writer = Trajectories(10, 4, c.floatForm);
        writer.analogs = 12;
        C3DFile file;
        ASSERT_EQ(OpenBytes(file, writer.Bytes()), C3DOpenResult::kOpened);
        EXPECT_EQ(file.FloatForm(), c.floatForm);
        EXPECT_EQ(file.FrameSize(), c.frameSize);
        EXPECT_EQ(file.FrameCount(), 4);
        EXPECT_EQ(file.FrameOffset(3) - file.FrameOffset(0), 3 * c.frameSize);
        // The analog words after the points are skipped.
        std::vector<double> xyz(30);
        ASSERT_TRUE(file.ReadFrame(3, xyz.data()));
        EXPECT_EQ(xyz[27], 3.0);
        EXPECT_EQ(xyz[28], 90.0);
        EXPECT_EQ(xyz[29], -27.0);
    }
}

TEST(C3DFile, FloatAndIntegerFilesGiveTheSamePointsForIntegralCoordinates)
{
    C3DFile floats, integers;
    ASSERT_EQ(OpenBytes(floats, Trajectories(5, 20, true).Bytes()), C3DOpenResult::kOpened);
    ASSERT_EQ(OpenBytes(integers, Trajectories(5, 20, false).Bytes()), C3DOpenResult::kOpened);
    ASSERT_EQ(floats.FrameCount(), 20);
    ASSERT_EQ(integers.FrameCount(), 20);
    std::vector<double> a(15), b(15);
    for (std::int64_t k = 0; k < 20; ++k) {
        ASSERT_TRUE(floats.ReadFrame(k, a.data()));
        ASSERT_TRUE(integers.ReadFrame(k, b.data()));
        EXPECT_EQ(a, b) << "frame " << k;
    }
}

TEST(C3DFile, IntegerCoordinatesAreGivenAsStoredWhateverTheScale)
{
    C3DWriter writer = Trajectories(1, 2, false);
    writer.integerScale = 0.25f;
    writer.frames[1][0] = {-300.0f, 7.0f, 32000.0f};
    C3DFile file;
    ASSERT_EQ(OpenBytes(file, writer.Bytes()), C3DOpenResult::kOpened);
    double xyz[3];
    ASSERT_TRUE(file.ReadFrame(1, xyz));
    EXPECT_EQ(xyz[0], -300.0);
    EXPECT_EQ(xyz[1], 7.0);
    EXPECT_EQ(xyz[2], 32000.0);
}

TEST(C3DFile, TimeKeysAreComputedInSingleFloats)
{
    const TIME expected[] = {0, 100000, 200000, 300000, 400000, 499999};
    for (std::int64_t k = 0; k < 6; ++k)
        EXPECT_EQ(C3DFrameTimeKey(100.0f, k), expected[k]) << "frame " << k;
    EXPECT_EQ(C3DFrameTimeKey(0.0f, 1), std::nullopt);
    EXPECT_EQ(C3DFrameTimeKey(-25.0f, 1), std::nullopt);
    EXPECT_EQ(C3DFrameTimeKey(std::numeric_limits<float>::quiet_NaN(), 1), std::nullopt);
    EXPECT_EQ(C3DFrameTimeKey(1e-30f, 2), std::nullopt);
}

TEST(C3DFile, ALastFrameBelowTheFirstMeansNoFrames)
{
    C3DWriter writer = Trajectories(2, 3);
    std::vector<std::uint8_t> bytes = writer.Bytes();
    C3DWriter::SetWord(bytes, 6, 10);
    C3DWriter::SetWord(bytes, 8, 9);
    C3DFile file;
    ASSERT_EQ(OpenBytes(file, bytes), C3DOpenResult::kOpened);
    EXPECT_EQ(file.FrameCount(), 0);
    double xyz[6];
    EXPECT_FALSE(file.ReadFrame(0, xyz));
}

// Bytes of a file, broken in one way each, and what opening them gives.
struct BrokenCase {
    const char* name;
    std::vector<std::uint8_t> bytes;
    C3DOpenResult result;
    std::int64_t frames;
    std::vector<std::string> labels;
    // The groups of the parameter section that were read.
    std::size_t groups = 0;
};

void PrintTo(const BrokenCase& c, std::ostream* out) { *out << c.name; }

std::vector<BrokenCase> BrokenCases()
{
    const C3DWriter good = Trajectories(2, 4);
    std::vector<BrokenCase> cases;
    std::vector<std::uint8_t> bytes = good.Bytes();

    bytes[1] = 0x51;
    cases.push_back({"key byte 0x51", bytes, C3DOpenResult::kNotC3D, 0, {}});
    bytes = good.Bytes();
    bytes[0] = 0;
    cases.push_back({"parameter block 0", bytes, C3DOpenResult::kNotC3D, 0, {}});
    bytes = good.Bytes();
    C3DWriter::SetWord(bytes, 16, 0);
    cases.push_back({"data block 0", bytes, C3DOpenResult::kNotC3D, 0, {}});
    cases.push_back({"shorter than a header", std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 300),
                     C3DOpenResult::kNotC3D, 0, {}});
    cases.push_back({"empty", {}, C3DOpenResult::kNotC3D, 0, {}});

    // A parameter claiming 255^7 elements after the point labels, as floats,
    // 16-bit words and characters: the records before it stay, the ANALOG
    // group after it is never reached.
    for (const std::int8_t type : {std::int8_t{4}, std::int8_t{2}, std::int8_t{-1}}) {
        C3DWriter crafted = good;
        std::vector<std::uint8_t> records;
        auto append = [&records](const std::vector<std::uint8_t>& record) {
            records.insert(records.end(), record.begin(), record.end());
        };
        append(C3DWriter::Group(1, "POINT", ""));
        std::vector<std::uint8_t> scale;
        C3DWriter::PutFloat(scale, -1.0f);
        append(C3DWriter::Parameter(1, "SCALE", 4, {}, scale));
        append(C3DWriter::Parameter(1, "LABELS", -1, {2, 2}, {'M', '0', 'M', '1'}));
        append(C3DWriter::Parameter(1, "HUGE", type, {255, 255, 255, 255, 255, 255, 255}, {}));
        append(C3DWriter::Group(2, "ANALOG", "", false, true));
        crafted.recordsOverride = records;
        static const char* const kNames[] = {"a parameter of 255^7 floats", "a parameter of 255^7 words",
                                             "a parameter of 255^7 characters"};
        cases.push_back({kNames[type == 4 ? 0 : type == 2 ? 1 : 2], crafted.Bytes(), C3DOpenResult::kOpened, 4,
                         {"M0", "M1"}, 1});
    }

    // The section cut by the file's end in the middle of the labels: the
    // records before them stay, so the points are floats without labels.
    {
        const std::vector<std::uint8_t> whole = good.Bytes();
        const std::string text(whole.begin(), whole.end());
        const std::size_t labels = text.find("LABELS");
        cases.push_back({"the section cut in the labels",
                         std::vector<std::uint8_t>(whole.begin(), whole.begin() + static_cast<long>(labels) + 12),
                         C3DOpenResult::kOpened, 0, {"", ""}, 1});
    }
    // The section's block count past the file's end, with the frames missing.
    {
        std::vector<std::uint8_t> cut = good.Bytes();
        cut.resize(1024);
        cut[514] = 200;
        cases.push_back({"a section of 200 blocks in a file of 2", cut, C3DOpenResult::kOpened, 0, {"M0", "M1"}, 2});
    }
    // Cut in the middle of the third frame: two frames whole.
    {
        std::vector<std::uint8_t> cut = good.Bytes();
        cut.resize(cut.size() - good.FrameSize() - good.FrameSize() / 2);
        cases.push_back({"cut in the third frame", cut, C3DOpenResult::kOpened, 2, {"M0", "M1"}, 2});
    }
    // A data section that starts past the file's end.
    {
        std::vector<std::uint8_t> far = good.Bytes();
        C3DWriter::SetWord(far, 16, 60000);
        cases.push_back({"data block past the end", far, C3DOpenResult::kOpened, 0, {"M0", "M1"}, 2});
    }
    return cases;
}

class C3DBrokenFile : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(C3DBrokenFile, OpensOrIsRefusedWithinItsBytes)
{
    const BrokenCase& c = GetParam();
    C3DFile file;
    ASSERT_EQ(OpenBytes(file, c.bytes), c.result);
    if (c.result != C3DOpenResult::kOpened) {
        EXPECT_FALSE(file.IsOpen());
        return;
    }
    EXPECT_EQ(file.FrameCount(), c.frames);
    EXPECT_EQ(file.PointLabels(), c.labels);
    EXPECT_EQ(file.Parameters().groups.size(), c.groups);
    std::vector<double> xyz(3 * static_cast<std::size_t>(file.PointCount()));
    for (std::int64_t k = 0; k < file.FrameCount(); ++k)
        EXPECT_TRUE(file.ReadFrame(k, xyz.data())) << "frame " << k;
    EXPECT_FALSE(file.ReadFrame(file.FrameCount(), xyz.data()));
}

INSTANTIATE_TEST_SUITE_P(Files, C3DBrokenFile, ::testing::ValuesIn(BrokenCases()), varlo::testing::NamedCase());

TEST(C3DFile, OpensRegularFilesOnlyAndAFifoWithoutWaiting)
{
    tqc::testing::TestFolder folder;
    const std::vector<std::uint8_t> bytes = Trajectories(2, 3).Bytes();
    const std::string path = folder.Write("walk.c3d", std::string(bytes.begin(), bytes.end()));
    C3DFile file;
    EXPECT_EQ(file.Open(path), C3DOpenResult::kOpened);
    EXPECT_EQ(file.FrameCount(), 3);
    EXPECT_EQ(file.Open(folder / "missing.c3d"), C3DOpenResult::kCannotOpen);
    EXPECT_EQ(file.Open(folder.MakeFolder("folder.c3d")), C3DOpenResult::kCannotOpen);
    const std::string fifo = folder / "fifo.c3d";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(file.Open(fifo), C3DOpenResult::kCannotOpen);
    EXPECT_EQ(file.Open(std::string()), C3DOpenResult::kCannotOpen);
    EXPECT_FALSE(file.IsOpen());
}

}  // namespace c3d_file_test
