// AIFF info on files the test builds: the format outputs, the markers as
// sample positions or times (each once, ascending, without overflow), what
// is refused with which message, and a new file read when the name changes
// while the patch runs.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <vector>

#include "catalogs/base_audio/testing/aiff_bytes.h"
#include "catalogs/base_audio/testing/file_blocks.h"
#include "common/files/files.h"
#include "common/files/test_folder.h"
#include "sdk/testing/run_state.h"

namespace aiff_info_test {

using namespace Qev;
using namespace Qev::testing;
using namespace Qev::testing::aiff;
using Qev::testing::files::ListValues;
using Qev::testing::files::MessagesWith;
using tqc::testing::TestFolder;

const std::vector<Marker> kMarkers = {{1, 44100, "a"}, {2, 22050, ""}, {3, 44100, "c"}};

struct Info {
    explicit Info(const std::string& path, std::int32_t markersType = 1)
    {
        EXPECT_TRUE(block.SetString("filename", path));
        EXPECT_TRUE(block.SetInt("markers_type", markersType));
    }
    std::int32_t Int(const char* id) { return dynamic_cast<IInt&>(*block.Output(id)).GetValue(); }
    std::vector<std::int64_t> Markers() { return ListValues(block.Output("output_markers")); }
    DrivenBlock block{"aiffinfo"};
};

TEST(AiffInfo, PublishesTheFormatOfTheFile)
{
    const TestFolder folder;
    const std::string path = folder / "format.aiff";
    WriteFile(path, Form(Common(2, 441000, 16, 44100) + Sound(std::string(40, '\0'))));
    Info info(path);
    ASSERT_TRUE(info.block.Start());
    ASSERT_TRUE(info.block.Execute());
    EXPECT_EQ(info.Int("output_sampling_rate"), 44100);
    EXPECT_EQ(info.Int("output_num_channels"), 2);
    EXPECT_EQ(info.Int("output_num_bits_per_sample"), 16);
    EXPECT_EQ(info.Int("output_num_samples"), 441000);
    EXPECT_TRUE(info.Markers().empty());
    EXPECT_TRUE(info.block.messages.empty());
}

// The count output is a signed 32-bit int: a header's count beyond it is
// given as the largest the output holds, with a warning, never as a
// negative number.
struct CountCase {
    std::uint32_t frames;
    std::int32_t given;
    bool warned;
};

void PrintTo(const CountCase& c, std::ostream* out) { *out << c.frames << " frames"; }

class AiffInfoCounts : public ::testing::TestWithParam<CountCase> {};

TEST_P(AiffInfoCounts, AreGivenAsTheOutputHoldsThem)
{
    const CountCase& c = GetParam();
    const TestFolder folder;
    const std::string path = folder / "count.aiff";
    WriteFile(path, Form(Common(1, c.frames, 16, 8000) + Sound(std::string(40, '\0'))));
    Info info(path);
    ASSERT_TRUE(info.block.Start());
    ASSERT_TRUE(info.block.Execute());
    EXPECT_EQ(info.Int("output_num_samples"), c.given);
    EXPECT_EQ(info.Int("output_sampling_rate"), 8000);
    if (c.warned)
        EXPECT_EQ(info.block.messages,
                  std::vector<std::string>{"2: The file has " + std::to_string(c.frames) +
                                           " sample frames, more than the output can give: it gives 2147483647\n"});
    else
        EXPECT_TRUE(info.block.messages.empty());
}

INSTANTIATE_TEST_SUITE_P(Headers, AiffInfoCounts,
                         ::testing::Values(CountCase{0, 0, false}, CountCase{441000, 441000, false},
                                           CountCase{2147483647u, 2147483647, false},
                                           CountCase{2147483648u, 2147483647, true},
                                           CountCase{4294967295u, 2147483647, true}),
                         [](const auto& info) { return "frames" + std::to_string(info.param.frames); });

struct MarkersCase {
    std::int32_t type;
    double rate;
    std::vector<Marker> markers;
    std::vector<std::int64_t> values;
};

void PrintTo(const MarkersCase& c, std::ostream* out) { *out << "type " << c.type << " at " << c.rate; }

class AiffInfoMarkers : public ::testing::TestWithParam<MarkersCase> {};

TEST_P(AiffInfoMarkers, AreEachPositionOnceInAscendingOrder)
{
    const MarkersCase& c = GetParam();
    const TestFolder folder;
    const std::string path = folder / "markers.aiff";
    WriteFile(path, Form(Common(1, 100, 16, c.rate) + Markers(c.markers) + Sound(std::string(200, '\0'))));
    Info info(path, c.type);
    ASSERT_TRUE(info.block.Start());
    ASSERT_TRUE(info.block.Execute());
    EXPECT_EQ(info.Markers(), c.values);
}

INSTANTIATE_TEST_SUITE_P(
    Types, AiffInfoMarkers,
    ::testing::Values(MarkersCase{0, 44100, kMarkers, {22050, 44100}},
                      MarkersCase{1, 44100, kMarkers, {5000000, 10000000}},
                      // 4294967295 x 10^7 / 8000, formed in 64 bits.
                      MarkersCase{1, 8000, {{1, 4294967295u, "end"}, {2, 0, ""}}, {0, 5368709118750}},
                      MarkersCase{1, 48000, {{1, 1, "x"}}, {208}},
                      MarkersCase{0, 44100, {}, {}}));

TEST(AiffInfo, WithoutMarkersTheListKeepsWhatItHad)
{
    const TestFolder folder;
    const std::string marked = folder / "marked.aiff";
    const std::string plain = folder / "plain.aiff";
    WriteFile(marked, Form(Common(1, 100, 16, 44100) + Markers(kMarkers)));
    WriteFile(plain, Form(Common(2, 441000, 16, 44100)));
    Info info(marked, 0);
    ASSERT_TRUE(info.block.Start());
    ASSERT_TRUE(info.block.Execute());
    const TIME before = info.block.Output("output_markers")->GetCreationTime();
    SetRunning(info.block, true);
    ASSERT_TRUE(info.block.SetString("filename", plain));
    ASSERT_TRUE(info.block.Execute());
    EXPECT_EQ(info.Int("output_num_samples"), 441000);
    EXPECT_EQ(info.Markers(), (std::vector<std::int64_t>{22050, 44100}));
    EXPECT_EQ(info.block.Output("output_markers")->GetCreationTime(), before);
    SetRunning(info.block, false);
}

TEST(AiffInfo, ARateOfZeroLeavesTheTimesEmptyWithAnError)
{
    const TestFolder folder;
    const std::string path = folder / "zero.aiff";
    WriteFile(path, Form(Common(1, 100, 16, 0) + Markers(kMarkers)));
    Info info(path, 1);
    ASSERT_TRUE(info.block.Start());
    ASSERT_TRUE(info.block.Execute());
    EXPECT_TRUE(info.Markers().empty());
    EXPECT_EQ(MessagesWith(info.block, "invalid rate").size(), 1u);
    EXPECT_EQ(info.Int("output_sampling_rate"), 0);
    EXPECT_EQ(info.Int("output_num_samples"), 100);
}

using RefusedCase = Qev::testing::files::RefusedFile;

class AiffInfoRefuses : public ::testing::TestWithParam<RefusedCase> {};

// The outputs keep their values: the rate stays that of the good file.
TEST_P(AiffInfoRefuses, BadFilesWithAnErrorAndKeepsItsOutputs)
{
    const RefusedCase& c = GetParam();
    const TestFolder folder;
    const std::string good = folder / "good.aiff";
    WriteFile(good, Form(Common(1, 10, 8, 22050) + Markers(kMarkers)));
    const std::string bad = folder / "b\xE9\xFF.aiff";  // not UTF-8
    Qev::testing::files::MakeRefusedFile(bad, c);
    Info info(good, 0);
    ASSERT_TRUE(info.block.Start());
    ASSERT_TRUE(info.block.Execute());
    SetRunning(info.block, true);
    ASSERT_TRUE(info.block.SetString("filename", bad));
    ASSERT_TRUE(info.block.Execute());
    // A file the system refuses is named, with why.
    const std::string message = std::string(c.message).rfind("The AIFF file cannot be read", 0) == 0
                                    ? "The AIFF file cannot be read: " + tqc::FileNamedForUser(bad) + std::string(c.message).substr(28)
                                    : std::string(c.message);
    EXPECT_EQ(info.block.messages, std::vector<std::string>{"3: " + message});
    EXPECT_EQ(info.Int("output_sampling_rate"), 22050);
    EXPECT_EQ(info.Markers(), (std::vector<std::int64_t>{22050, 44100}));
    SetRunning(info.block, false);
}

INSTANTIATE_TEST_SUITE_P(
    Files, AiffInfoRefuses,
    ::testing::Values(RefusedCase{"Missing", "-", "The AIFF file cannot be read: No such file or directory\n"},
                      RefusedCase{"Empty", "", "File is not of type AIFF"},
                      RefusedCase{"Folder", "/", "The AIFF file cannot be read: it is a folder, not a file\n"},
                      RefusedCase{"Fifo", "|", "The AIFF file cannot be read: it is not a regular file (a FIFO, a device or a socket)\n"},
                      RefusedCase{"Compressed", Form(Common(2, 10, 16, 8000), "AIFC"), "File is not of type AIFF"},
                      RefusedCase{"Wave", std::string("RIFF\x10\0\0\0WAVEfmt ", 16), "File is not of type AIFF"},
                      RefusedCase{"RandomBytes", std::string("\x8f\x12\xee\x01\x19\x00\x7f\x42\x13\x37", 10),
                                  "File is not of type AIFF"},
                      // The chunks are indexed before the form type is looked at.
                      RefusedCase{"RandomBytesWithANegativeSize",
                                  std::string("\x8f\x12\xee\x01\x99\x00\x7f\x42\x13\x37\xca\xfe\x00\x00\x00\x01\x80\x00\x00\x00", 20),
                                  "chunk size should be at least 0"},
                      RefusedCase{"NegativeSize", Form(ChunkWithSize("COMM", 0x80000000u, "")),
                                  "chunk size should be at least 0"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AiffInfo, ATruncatedCommonChunkReadsItsMissingBytesAsZero)
{
    const TestFolder folder;
    const std::string path = folder / "truncated.aiff";
    WriteFile(path, Form(ChunkWithSize("COMM", 18, U16(2) + U32(1000))));
    Info info(path, 0);
    ASSERT_TRUE(info.block.Start());
    ASSERT_TRUE(info.block.Execute());
    EXPECT_EQ(info.Int("output_num_channels"), 2);
    EXPECT_EQ(info.Int("output_num_samples"), 1000);
    EXPECT_EQ(info.Int("output_num_bits_per_sample"), 0);
    EXPECT_EQ(info.Int("output_sampling_rate"), 0);
}

TEST(AiffInfo, NothingIsReadWithoutAFileName)
{
    Info info("", 1);
    ASSERT_TRUE(info.block.Start());
    ASSERT_TRUE(info.block.Execute());
    EXPECT_TRUE(info.block.messages.empty());
    EXPECT_FALSE(info.block.Renewed("output_num_samples"));
}

TEST(AiffInfo, AStoredSignatureIsRebuiltAfresh)
{
    const TestFolder folder;
    RunningPatch patch;
    IBlock* block = patch.Add("base", "aiffinfo", "info");
    ASSERT_NE(block, nullptr);
    ASSERT_TRUE(SetInt(block, "markers_type", 0));
    Held<IPatch> loaded = SavedAndLoaded(patch.Patch(), folder / "info.qevx", [](std::string text) {
        // A description of an older version.
        const std::string from = "Specifies whether markers are given in sample or time units";
        const std::size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos);
        if (at != std::string::npos)
            text.replace(at, from.size(), "older text");
        return text;
    });
    IBlock* back = Labelled(*loaded.get(), "info");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(std::string(Pins(back).GetParameters()->GetItem("markers_type")->GetDescription()),
              "Specifies whether markers are given in sample or time units");
    EXPECT_EQ(ParameterInt(back, "markers_type"), 0);
    EXPECT_EQ(OutputIDs(back), (std::vector<std::string>{"output_markers", "output_sampling_rate",
                                                          "output_num_channels", "output_num_bits_per_sample",
                                                          "output_num_samples"}));
}

}  // namespace aiff_info_test
