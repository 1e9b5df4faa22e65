// AIFFReader driven through its hooks on AIFF files that sox writes and that
// the test builds: samples read back as the file holds them, the static
// buffers and their wrap past the end of the file, the bounds policies, the
// dynamic intervals with their overlaps and fades, the messages of a load,
// the refusals, data past 2 GiB, and stored signatures of the earlier form.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <regex>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "catalogs/base_audio/testing/aiff_bytes.h"
#include "catalogs/base_audio/testing/file_blocks.h"
#include "common/files/files.h"
#include "common/files/test_folder.h"
#include "sdk/testing/run_state.h"
#include "sdk/testing/sox.h"

namespace aiff_reader_test {

using namespace Qev;
using namespace Qev::testing;
using namespace Qev::testing::aiff;
using Qev::testing::files::FeedClock;
using Qev::testing::files::ListValues;
using Qev::testing::files::MessagesWith;
using Qev::testing::files::PCMBytes;
using Qev::testing::files::Samples16;
using tqc::testing::TestFolder;

constexpr const char* kOutput = "buffer";

// Mono 16-bit frames whose samples count 0, 1, 2, ... (modulo 30000).
std::string Counting(std::int64_t first, std::int64_t count)
{
    std::vector<std::int32_t> values;
    for (std::int64_t k = 0; k < count; ++k)
        values.push_back(static_cast<std::int32_t>((first + k) % 30000));
    return Samples(values, 16);
}
std::vector<std::int16_t> CountingSamples(std::int64_t first, std::int64_t count)
{
    std::vector<std::int16_t> values;
    for (std::int64_t k = 0; k < count; ++k)
        values.push_back(static_cast<std::int16_t>((first + k) % 30000));
    return values;
}
std::vector<std::int16_t> Joined(std::vector<std::int16_t> a, const std::vector<std::int16_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::string CountingFile(const TestFolder& folder, std::uint32_t frames, double rate = 44100,
                         const std::string& extra = {})
{
    const std::string path = folder / "counting.aiff";
    WriteFile(path, Form(Common(1, frames, 16, rate) + extra + Sound(Counting(0, frames))));
    return path;
}

// A reader of static buffers of `frames` frames with the interval on its input.
struct StaticReader {
    StaticReader(const std::string& path, std::int32_t frames, std::int32_t channels = 1, std::int32_t format = 3,
                 std::int32_t rate = 44100)
    {
        EXPECT_TRUE(block.SetInt("buffer_size_mode", 1));
        EXPECT_TRUE(block.SetInt("interval_generation_mode", 1));
        EXPECT_TRUE(block.SetInt("buffer_size", frames));
        EXPECT_TRUE(block.SetInt("num_channels", channels));
        EXPECT_TRUE(block.SetInt("sample_format", format));
        EXPECT_TRUE(block.SetInt("num_samples_per_sec", rate));
        EXPECT_TRUE(block.SetString("filename", path));
        interval = dynamic_cast<IInt*>(block.Feed("interval", "int"));
    }
    std::string Read(std::int32_t i)
    {
        interval->SetValue(i);
        Renew(interval);
        EXPECT_TRUE(block.Execute());
        return PCMBytes(block.Output(kOutput));
    }
    std::vector<std::int16_t> Read16(std::int32_t i)
    {
        Read(i);
        return Samples16(block.Output(kOutput));
    }
    DrivenBlock block{"aiffreader"};
    IInt* interval = nullptr;
};

// ---- Samples as sox writes them -----------------------------------------------------------

struct SoxCase {
    std::int32_t bits;
    std::int32_t format;
    const char* encoding;  // of sox's raw little-endian copy
};

void PrintTo(const SoxCase& c, std::ostream* out) { *out << c.bits << " bits"; }

class AiffReaderSoxFiles : public ::testing::TestWithParam<SoxCase> {};

TEST_P(AiffReaderSoxFiles, ReadBackSampleForSample)
{
    const SoxCase& c = GetParam();
    const TestFolder folder;
    const std::string aiff = folder / "tones.aiff";
    const std::string raw = folder / "tones.raw";
    SoxSays(QEV_SOX, {"-D", "-n", "-r", "8000", "-c", "2", "-b", std::to_string(c.bits), aiff, "synth", "0.5", "sine",
                      "440", "sine", "1234", "gain", "-1"},
            folder);
    SoxSays(QEV_SOX, {"-D", aiff, "-t", "raw", "-e", c.encoding, "-b", std::to_string(c.bits), "-L", raw}, folder);
    std::ifstream in(raw, std::ios::binary);
    const std::string expected((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(expected.size(), 4000u * 2 * static_cast<std::size_t>(c.bits / 8));
    StaticReader reader(aiff, 1000, 2, c.format, 8000);
    ASSERT_TRUE(reader.block.Start());
    std::string read;
    for (std::int32_t i = 0; i < 4; ++i)
        read += reader.Read(i);
    EXPECT_EQ(read, expected);
    // Only the comment that sox leaves in the file.
    EXPECT_EQ(reader.block.messages, std::vector<std::string>{"1: Comment000000= Processed by SoX"});
    // Interval 1 starts at frame 1000: 0.125 s; the file lasts 0.5 s.
    reader.Read(1);
    EXPECT_EQ(reader.block.Output(kOutput)->GetMediaTime(), 1250000);
    EXPECT_EQ(reader.block.Output(kOutput)->GetMediaDuration(), 5000000);
}

INSTANTIATE_TEST_SUITE_P(Bits, AiffReaderSoxFiles,
                         ::testing::Values(SoxCase{8, PCM_FORMAT_8U, "unsigned-integer"},
                                           SoxCase{16, PCM_FORMAT_16S, "signed-integer"},
                                           SoxCase{24, PCM_FORMAT_24PS, "signed-integer"},
                                           SoxCase{32, PCM_FORMAT_32S, "signed-integer"}),
                         [](const auto& info) { return std::to_string(info.param.bits); });

// ---- Static buffers -------------------------------------------------------------------------

TEST(AiffReaderStatic, TheLastBufferGoesOnFromTheStartAndTheNextKeepTheOffset)
{
    const TestFolder folder;
    const std::string path = CountingFile(folder, 100000);
    DrivenBlock block("aiffreader");
    ASSERT_TRUE(block.SetInt("num_channels", 1));
    ASSERT_TRUE(block.SetString("filename", path));
    IDatatype* clock = FeedClock(block, "audio_clock", 44100, 1024);
    ASSERT_TRUE(block.Start());
    std::vector<std::vector<std::int16_t>> buffers;
    for (int k = 0; k < 99; ++k) {
        Renew(clock);
        ASSERT_TRUE(block.Execute());
        buffers.push_back(Samples16(block.Output(kOutput)));
    }
    EXPECT_EQ(buffers[0], CountingSamples(0, 1024));
    EXPECT_EQ(buffers[96], CountingSamples(96 * 1024, 1024));
    // The 98th: frames 99328 to 99999, then 352 from the start.
    EXPECT_EQ(buffers[97], Joined(CountingSamples(99328, 672), CountingSamples(0, 352)));
    // The counter wraps to 0, 352 frames on.
    EXPECT_EQ(buffers[98], CountingSamples(352, 1024));
    EXPECT_EQ(block.Output(kOutput)->GetMediaTime(), 352 * 10000000LL / 44100);
    EXPECT_TRUE(block.messages.empty());
}

TEST(AiffReaderStatic, AClockOfAnotherRateGivesTheTruncatedLengthWithAWarning)
{
    const TestFolder folder;
    const std::string path = CountingFile(folder, 5000);
    DrivenBlock block("aiffreader");
    ASSERT_TRUE(block.SetInt("num_channels", 1));
    ASSERT_TRUE(block.SetString("filename", path));
    FeedClock(block, "audio_clock", 48000, 1024);
    ASSERT_TRUE(block.Start());
    auto& info = dynamic_cast<IPCMAudioBufferInitInfo&>(*block.Output(kOutput)->GetInitInfo());
    EXPECT_EQ(info.GetNumberOfSamples(), 940);
    ASSERT_EQ(block.messages.size(), 1u);
    EXPECT_EQ(block.messages[0].rfind("2: A non-integer buffer size cannot be used, thus the exact buffer size "
                                      "940.800000 has been aproximated with 940.",
                                      0),
              0u)
        << block.messages[0];
}

TEST(AiffReaderStatic, AClockWithoutARateFailsInit)
{
    DrivenBlock block("aiffreader");
    FeedClock(block, "audio_clock", 0, 1024);
    EXPECT_FALSE(block.Start());
    EXPECT_FALSE(MessagesWith(block, "Invalid AudioClock sampling rate\n").empty());
}

TEST(AiffReaderStatic, AFileOfExactlyOneBufferGivesSilence)
{
    const TestFolder folder;
    StaticReader reader(CountingFile(folder, 100), 100);
    ASSERT_TRUE(reader.block.Start());
    EXPECT_EQ(reader.Read(0), std::string(200, '\0'));
    EXPECT_EQ(reader.block.Output(kOutput)->GetMediaTime(), TIME_UNKNOWN);
}

struct BoundsCase {
    std::int32_t policy;
    std::int32_t interval;
    std::int32_t read;  // -1: silence
};

void PrintTo(const BoundsCase& c, std::ostream* out) { *out << "policy " << c.policy << " interval " << c.interval; }

class AiffReaderBounds : public ::testing::TestWithParam<BoundsCase> {};

// Ten buffers of 100 frames: the last index is 9.
TEST_P(AiffReaderBounds, BringTheIntervalIntoRangeOrSilenceIt)
{
    const BoundsCase& c = GetParam();
    const TestFolder folder;
    StaticReader reader(CountingFile(folder, 1000), 100);
    ASSERT_TRUE(reader.block.SetInt("out_of_bounds", c.policy));
    ASSERT_TRUE(reader.block.Start());
    const std::vector<std::int16_t> read = reader.Read16(c.interval);
    if (c.read < 0)
        EXPECT_EQ(read, std::vector<std::int16_t>(100, 0));
    else
        EXPECT_EQ(read, CountingSamples(c.read * 100, 100));
}

INSTANTIATE_TEST_SUITE_P(Policies, AiffReaderBounds,
                         ::testing::Values(BoundsCase{0, -1, 9}, BoundsCase{0, 12, 2}, BoundsCase{0, -11, 9},
                                           BoundsCase{1, 12, 9}, BoundsCase{1, -3, 0}, BoundsCase{2, 12, -1},
                                           BoundsCase{2, -1, -1}, BoundsCase{2, 3, 3}, BoundsCase{2, 9, 9}));

TEST(AiffReaderStatic, FramesTheFileDoesNotHoldAreSilenceNotTheLastBuffer)
{
    // The common chunk claims 3000 frames, the sound data holds 1000.
    const TestFolder folder;
    const std::string path = folder / "short.aiff";
    WriteFile(path, Form(Common(1, 3000, 16, 44100) + Sound(Counting(1, 1000))));
    StaticReader reader(path, 1000);
    ASSERT_TRUE(reader.block.Start());
    EXPECT_EQ(reader.Read16(0), CountingSamples(1, 1000));
    EXPECT_EQ(reader.Read16(1), std::vector<std::int16_t>(1000, 0));
    // A chunk size past the end of the file: the frames it has, then silence.
    const std::string cut = folder / "cut.aiff";
    WriteFile(cut, Form(Common(1, 1500, 16, 44100)) + ChunkWithSize("SSND", 3008, U32(0) + U32(0) + Counting(1, 700) +
                                                                                      "\x01"));
    StaticReader other(cut, 500);
    ASSERT_TRUE(other.block.Start());
    EXPECT_EQ(other.Read16(1), Joined(CountingSamples(501, 200), std::vector<std::int16_t>(300, 0)));
}

TEST(AiffReaderStatic, SoundDataPastTwoGibibytesIsReadFromItsPlace)
{
    const TestFolder folder;
    const std::string path = folder / "sparse.aiff";
    // Two application chunks of 1.5 GiB before the sound data (a sparse file).
    constexpr std::uint32_t kFiller = 0x60000000;
    const std::string head = Common(1, 2000, 16, 44100);
    const std::uint64_t firstFiller = 12 + head.size();
    const std::uint64_t secondFiller = firstFiller + 8 + kFiller;
    const std::uint64_t sound = secondFiller + 8 + kFiller;
    const std::string soundChunk = Sound(Counting(7, 2000), 6);
    const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(file, 0);
    const auto put = [&](const std::string& bytes, std::uint64_t at) {
        ASSERT_EQ(::pwrite(file, bytes.data(), bytes.size(), static_cast<off_t>(at)),
                  static_cast<ssize_t>(bytes.size()));
    };
    put("FORM" + U32(0x7FFFFFFF) + "AIFF" + head, 0);
    put("APPL" + U32(kFiller), firstFiller);
    put("APPL" + U32(kFiller), secondFiller);
    put(soundChunk, sound);
    ::close(file);
    ASSERT_GT(sound, 0xC0000000u);
    StaticReader reader(path, 500);
    ASSERT_TRUE(reader.block.Start());
    EXPECT_EQ(reader.Read16(0), CountingSamples(7, 500));
    EXPECT_EQ(reader.Read16(3), CountingSamples(7 + 1500, 500));
    EXPECT_TRUE(reader.block.messages.empty());
}

// ---- Dynamic intervals ------------------------------------------------------------------------

struct DynamicReader {
    explicit DynamicReader(const std::string& path, std::int32_t channels = 1, std::int32_t format = 3)
    {
        EXPECT_TRUE(block.SetInt("audio_buffer_type", 0));
        EXPECT_TRUE(block.SetInt("num_channels", channels));
        EXPECT_TRUE(block.SetInt("sample_format", format));
        EXPECT_TRUE(block.SetString("filename", path));
        interval = dynamic_cast<IInt*>(block.Feed("interval", "int"));
    }
    IPCMAudioDynamicBuffer& Read(std::int32_t i)
    {
        interval->SetValue(i);
        Renew(interval);
        EXPECT_TRUE(block.Execute());
        return dynamic_cast<IPCMAudioDynamicBuffer&>(*block.Output(kOutput));
    }
    DrivenBlock block{"aiffreader"};
    IInt* interval = nullptr;
};

TEST(AiffReaderDynamic, IntervalsBetweenMarkersCarryHalfTheFadeAtEachEnd)
{
    const TestFolder folder;
    const std::string path =
        CountingFile(folder, 8000, 44100, Markers({{2, 5000, "b"}, {1, 1000, "a"}}));
    DynamicReader reader(path);
    ASSERT_TRUE(reader.block.SetInt("fade_duration", 100));
    ASSERT_TRUE(reader.block.Start());
    IPCMAudioDynamicBuffer& first = reader.Read(0);
    EXPECT_EQ(first.GetNumberOfSamples(), 1100);
    EXPECT_EQ(first.GetLeadInSamples(), 50);
    EXPECT_EQ(first.GetLeadOutSamples(), 50);
    EXPECT_EQ(Samples16(reader.block.Output(kOutput)),
              Joined(std::vector<std::int16_t>(50, 0), CountingSamples(0, 1050)));
    EXPECT_EQ(reader.block.Output(kOutput)->GetMediaTime(), 0);
    IPCMAudioDynamicBuffer& middle = reader.Read(1);
    EXPECT_EQ(middle.GetNumberOfSamples(), 4100);
    EXPECT_EQ(Samples16(reader.block.Output(kOutput)), CountingSamples(950, 4100));
    EXPECT_EQ(reader.block.Output(kOutput)->GetMediaTime(), 1000 * 10000000LL / 44100);
    IPCMAudioDynamicBuffer& last = reader.Read(2);
    EXPECT_EQ(last.GetNumberOfSamples(), 3100);
    EXPECT_EQ(Samples16(reader.block.Output(kOutput)),
              Joined(CountingSamples(4950, 3050), std::vector<std::int16_t>(50, 0)));
    // Ignore: beyond the last interval nothing.
    ASSERT_TRUE(reader.block.SetInt("out_of_bounds", 2));
    EXPECT_EQ(reader.Read(3).GetNumberOfSamples(), 0);
    EXPECT_EQ(reader.block.Output(kOutput)->GetMediaTime(), TIME_UNKNOWN);
}

TEST(AiffReaderDynamic, WithoutMarkersEveryIntervalIsEmpty)
{
    const TestFolder folder;
    DynamicReader reader(CountingFile(folder, 8000));
    ASSERT_TRUE(reader.block.Start());
    for (const std::int32_t i : {0, 1, -1})
        EXPECT_EQ(reader.Read(i).GetNumberOfSamples(), 0);
}

TEST(AiffReaderDynamic, AMarkerBeyondTheFileGivesSilenceForTheFramesOutsideIt)
{
    const TestFolder folder;
    DynamicReader reader(CountingFile(folder, 3000, 44100, Markers({{1, 2000, ""}, {2, 5000, ""}})));
    ASSERT_TRUE(reader.block.Start());
    EXPECT_EQ(reader.Read(1).GetNumberOfSamples(), 3000);
    EXPECT_EQ(Samples16(reader.block.Output(kOutput)),
              Joined(CountingSamples(2000, 1000), std::vector<std::int16_t>(2000, 0)));
    // The interval after it runs backwards: nothing.
    EXPECT_EQ(reader.Read(2).GetNumberOfSamples(), 0);
}

TEST(AiffReaderDynamic, MarkersFromTheInputAreTimesOrFrames)
{
    const TestFolder folder;
    DynamicReader reader(CountingFile(folder, 8000));
    ASSERT_TRUE(reader.block.SetInt("marker_source", 1));
    ASSERT_TRUE(Pins(reader.block.Block()).GetInputs()->Contains("markers_input"));
    auto* list = dynamic_cast<IList*>(reader.block.Feed("markers_input", "list"));
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(reader.block.Start());
    Held<IDatatype> time(Services().CreateDatatype("kernel", "time"));
    dynamic_cast<ITime&>(*time.get()).SetValue(10000000 / 10);  // 0.1 s: frame 4410
    Held<IDatatype> frame(Services().CreateDatatype("kernel", "int"));
    dynamic_cast<IInt&>(*frame.get()).SetValue(300);
    list->PushBack(time.get());
    list->PushBack(frame.get());
    Renew(list);
    EXPECT_EQ(reader.Read(1).GetNumberOfSamples(), 4110);
    EXPECT_EQ(Samples16(reader.block.Output(kOutput)), CountingSamples(300, 4110));
    EXPECT_EQ(reader.Read(2).GetNumberOfSamples(), 8000 - 4410);
}

struct FadeCase {
    std::int32_t bits;
    std::int32_t format;
    std::int32_t value;  // half of full scale
};

void PrintTo(const FadeCase& c, std::ostream* out) { *out << c.bits << " bits"; }

class AiffReaderInternalFade : public ::testing::TestWithParam<FadeCase> {};

// A constant half-scale file: the gain j / 100 over the first and last 100
// frames of interval 1 (frames 1000 to 4999), both channels, any format.
TEST_P(AiffReaderInternalFade, FadesInAndOutInsideTheInterval)
{
    const FadeCase& c = GetParam();
    const TestFolder folder;
    const std::string path = folder / "constant.aiff";
    const std::vector<std::int32_t> values(2 * 8000, c.value);
    WriteFile(path, Form(Common(2, 8000, c.bits, 44100) + Markers({{1, 1000, ""}, {2, 5000, ""}}) +
                         Sound(Samples(values, c.bits))));
    DynamicReader reader(path, 2, c.format);
    ASSERT_TRUE(reader.block.SetInt("fade_duration", 100));
    ASSERT_TRUE(reader.block.SetBool("internal_fade", true));
    ASSERT_TRUE(reader.block.Start());
    IPCMAudioDynamicBuffer& buffer = reader.Read(1);
    ASSERT_EQ(buffer.GetNumberOfSamples(), 4000);
    EXPECT_EQ(buffer.GetLeadInSamples(), 0);
    // The gain j / 100 on the samples as the buffer holds them, within the
    // rounding of a sample written (two steps).
    const double step = 4.0 / std::pow(2.0, c.bits);
    for (std::int32_t ch = 0; ch < 2; ++ch) {
        const double full = buffer.GetSample(2000, ch, 2);
        EXPECT_NEAR(full, 0.5, step);
        for (std::int32_t j = 0; j < 100; ++j) {
            EXPECT_NEAR(buffer.GetSample(j, ch, 2), full * j / 100.0, step) << j;
            EXPECT_NEAR(buffer.GetSample(3999 - j, ch, 2), full * j / 100.0, step) << j;
        }
        EXPECT_EQ(buffer.GetSample(100, ch, 2), full);
        EXPECT_EQ(buffer.GetSample(3899, ch, 2), full);
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, AiffReaderInternalFade,
                         ::testing::Values(FadeCase{16, PCM_FORMAT_16S, 0x4000}, FadeCase{24, PCM_FORMAT_24PS, 0x400000},
                                           FadeCase{8, PCM_FORMAT_8U, 0x40}),
                         [](const auto& info) { return std::to_string(info.param.bits); });

// ---- Loading ----------------------------------------------------------------------------------

TEST(AiffReaderLoad, CommentsAndTextChunksArePostedInOrder)
{
    const TestFolder folder;
    const std::string path = CountingFile(
        folder, 100, 44100,
        Chunk("ANNO", "annotated") + Comments({{1, 0, "first"}, {2, 0, "the second"}}) + Chunk("NAME", "tones"));
    StaticReader reader(path, 10);
    ASSERT_TRUE(reader.block.Start());
    EXPECT_EQ(reader.block.messages,
              (std::vector<std::string>{"1: Comment000000= first", "1: Comment000001= the second", "1: NAME= tones",
                                        "1: ANNO= annotated"}));
}

TEST(AiffReaderLoad, AFileOfAnotherFormatIsRefusedWithEveryDifference)
{
    const TestFolder folder;
    const std::string path = folder / "stereo.aiff";
    WriteFile(path, Form(Common(2, 1000, 24, 48000) + Sound(std::string(6000, '\x11'))));
    StaticReader reader(path, 100, 1, 3, 44100);
    ASSERT_TRUE(reader.block.Start());
    EXPECT_EQ(reader.block.messages,
              (std::vector<std::string>{"3: The number of channels of the file is wrong. 1 expected, 2 found\n",
                                        "3: The number of bits per sample of the file is wrong. 16 expected, 24 found\n",
                                        "3: The number of samples per second of the file is wrong. 44100 expected, "
                                        "48000 found\n"}));
    reader.block.messages.clear();
    for (const std::int32_t i : {0, 1}) {
        reader.block.Output(kOutput)->SetCreationTime(0);
        EXPECT_EQ(reader.Read(i), std::string(200, '\0'));
        EXPECT_NE(reader.block.Output(kOutput)->GetCreationTime(), 0);
        EXPECT_EQ(reader.block.Output(kOutput)->GetMediaDuration(), TIME_UNKNOWN);
    }
    EXPECT_TRUE(reader.block.messages.empty());
}

TEST(AiffReaderLoad, WithoutSilenceAnInvalidFileLeavesTheOutputAlone)
{
    DynamicReader reader("");
    ASSERT_TRUE(reader.block.SetBool("silence_on_invalid_file", false));
    ASSERT_TRUE(reader.block.Start());
    IDatatype* output = reader.block.Output(kOutput);
    output->SetCreationTime(5);
    reader.Read(0);
    EXPECT_EQ(output->GetCreationTime(), 5);
}

using RefusedCase = Qev::testing::files::RefusedFile;

class AiffReaderRefuses : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(AiffReaderRefuses, BadFilesWithAnErrorAndGivesSilence)
{
    const RefusedCase& c = GetParam();
    const TestFolder folder;
    const std::string path = folder / "b\xE9\xFF.aiff";
    Qev::testing::files::MakeRefusedFile(path, c);
    StaticReader reader(path, 100);
    ASSERT_TRUE(reader.block.Start());
    // A file the system refuses is named, with why.
    const std::string message = std::string(c.message).rfind("The AIFF file cannot be read", 0) == 0
                                    ? "The AIFF file cannot be read: " + tqc::FileNamedForUser(path) + std::string(c.message).substr(28)
                                    : std::string(c.message);
    EXPECT_EQ(reader.block.messages, std::vector<std::string>{"3: " + message});
    EXPECT_EQ(reader.Read(0), std::string(200, '\0'));
    EXPECT_EQ(reader.block.Output(kOutput)->GetMediaTime(), TIME_UNKNOWN);
}

INSTANTIATE_TEST_SUITE_P(
    Files, AiffReaderRefuses,
    ::testing::Values(
        RefusedCase{"Missing", "-", "The AIFF file cannot be read: No such file or directory\n"},
        RefusedCase{"Empty", "", "Supported file is AIFF,  format not supported\n"},
        RefusedCase{"Folder", "/", "The AIFF file cannot be read: it is a folder, not a file\n"},
        RefusedCase{"Fifo", "|",
                    "The AIFF file cannot be read: it is not a regular file (a FIFO, a device or a socket)\n"},
        RefusedCase{"Compressed", Form(Common(1, 10, 16, 44100), "AIFC"),
                    "Supported file is AIFF, AIFC format not supported\n"},
        RefusedCase{"Wave", std::string("RIFF\x10\0\0\0WAVEfmt ", 16), "Supported file is AIFF, WAVE format not supported\n"},
        RefusedCase{"NegativeSize", Form(Common(1, 10, 16, 44100) + ChunkWithSize("SSND", 0xFFFFFFF0u, "")),
                    "Error occurred when loading the file : chunk size should be at least 0\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AiffReaderLoad, ANewFileNameIsLoadedByTheNextActivation)
{
    const TestFolder folder;
    const std::string first = folder / "first.aiff";
    const std::string second = folder / "second.aiff";
    WriteFile(first, Form(Common(1, 200, 16, 44100) + Sound(Counting(0, 200))));
    WriteFile(second, Form(Common(1, 200, 16, 44100) + Sound(Counting(1000, 200))));
    StaticReader reader(first, 50);
    ASSERT_TRUE(reader.block.Start());
    EXPECT_EQ(reader.Read16(1), CountingSamples(50, 50));
    SetRunning(reader.block, true);
    ASSERT_TRUE(reader.block.SetString("filename", second));
    EXPECT_EQ(reader.Read16(1), CountingSamples(1050, 50));
    SetRunning(reader.block, false);
}

// ---- Signature --------------------------------------------------------------------------------

std::vector<std::string> ParameterIDs(IBlock* block)
{
    std::vector<std::string> ids;
    auto* parameters = Pins(block).GetParameters();
    for (std::int32_t i = 0; i < parameters->GetCount(); ++i)
        ids.emplace_back(parameters->GetAt(i)->GetID());
    return ids;
}
std::vector<std::string> InputIDs(IBlock* block)
{
    std::vector<std::string> ids;
    auto* inputs = Pins(block).GetInputs();
    for (std::int32_t i = 0; i < inputs->GetCount(); ++i)
        ids.emplace_back(inputs->GetAt(i)->GetID());
    return ids;
}
bool Has(const std::vector<std::string>& ids, const char* id)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

TEST(AiffReaderSignature, FollowsTheModes)
{
    DrivenBlock block("aiffreader");
    IBlock* b = block.Block();
    EXPECT_EQ(InputIDs(b), std::vector<std::string>{"audio_clock"});
    EXPECT_TRUE(Has(ParameterIDs(b), "buffer_size_mode"));
    EXPECT_FALSE(Pins(b).GetParameters()->GetItem("buffer_size")->IsEnabled());
    ASSERT_TRUE(block.SetInt("interval_generation_mode", 1));
    EXPECT_EQ(InputIDs(b), (std::vector<std::string>{"audio_clock", "interval"}));
    ASSERT_TRUE(block.SetInt("buffer_size_mode", 1));
    EXPECT_EQ(InputIDs(b), std::vector<std::string>{"interval"});
    EXPECT_TRUE(Pins(b).GetParameters()->GetItem("buffer_size")->IsEnabled());
    ASSERT_TRUE(block.SetInt("audio_buffer_type", 0));
    EXPECT_EQ(InputIDs(b), std::vector<std::string>{"interval"});
    EXPECT_FALSE(Has(ParameterIDs(b), "buffer_size_mode"));
    EXPECT_TRUE(Has(ParameterIDs(b), "fade_duration"));
    EXPECT_FALSE(Pins(b).GetParameters()->GetItem("interval_generation_mode")->IsEnabled());
    EXPECT_STREQ(Pins(b).GetOutputs()->GetItem(kOutput)->GetDatatypeClass()->GetID(), "pcm_audio_dynamic_buffer");
    ASSERT_TRUE(block.SetInt("marker_source", 1));
    EXPECT_TRUE(Has(InputIDs(b), "markers_input"));
    ASSERT_TRUE(block.SetInt("audio_buffer_type", 1));
    EXPECT_FALSE(Has(InputIDs(b), "markers_input"));
    EXPECT_STREQ(Pins(b).GetOutputs()->GetItem(kOutput)->GetDatatypeClass()->GetID(), "pcm_audio_buffer");
    EXPECT_GE(block.signatureChanges, 5);
}

TEST(AiffReaderSignature, AStoredSignatureOfTheEarlierFormTakesItsBits)
{
    const TestFolder folder;
    for (const auto& [bits, format] : std::vector<std::pair<int, int>>{{24, 5}, {8, 0}, {16, 3}, {12, 3}}) {
        RunningPatch patch;
        IBlock* block = patch.Add("base", "aiffreader", "reader");
        ASSERT_NE(block, nullptr);
        ASSERT_TRUE(SetInt(block, "num_channels", 1));
        // The binding taken by name: clang 14 lambdas capture no structured binding.
        Held<IPatch> loaded = SavedAndLoaded(patch.Patch(), folder / "reader.qevx", [&, bits = bits](std::string text) {
            // The sample format parameter as the earlier form stored its bits.
            const std::regex parameter("(<Parameter[^>]*id=\")sample_format(\"[^>]*>\\s*<Value>)3(</Value>)");
            std::string edited = std::regex_replace(text, parameter, "$01num_bits_per_sample$02" + std::to_string(bits) + "$03");
            EXPECT_NE(edited, text);
            // The earlier form had neither mode.
            for (const char* id : {"buffer_size_mode", "interval_generation_mode", "buffer_size"})
                edited = WithoutParameter(edited, id);
            return edited;
        });
        IBlock* back = Labelled(*loaded.get(), "reader");
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(ParameterInt(back, "sample_format"), format) << bits;
        EXPECT_EQ(ParameterInt(back, "buffer_size_mode"), 1);
        EXPECT_EQ(ParameterInt(back, "interval_generation_mode"), 1);
        EXPECT_EQ(ParameterInt(back, "num_channels"), 1);
        EXPECT_FALSE(Has(ParameterIDs(back), "num_bits_per_sample"));
        EXPECT_EQ(InputIDs(back), std::vector<std::string>{"interval"});
    }
}

TEST(AiffReaderSignature, AStoredSignatureOfThisFormIsKept)
{
    const TestFolder folder;
    RunningPatch patch;
    IBlock* block = patch.Add("base", "aiffreader", "reader");
    ASSERT_NE(block, nullptr);
    ASSERT_TRUE(SetInt(block, "audio_buffer_type", 0));
    ASSERT_TRUE(SetInt(block, "fade_duration", 64));
    Held<IPatch> loaded = SavedAndLoaded(patch.Patch(), folder / "reader.qevx");
    IBlock* back = Labelled(*loaded.get(), "reader");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(ParameterInt(back, "audio_buffer_type"), 0);
    EXPECT_EQ(ParameterInt(back, "fade_duration"), 64);
    EXPECT_EQ(ParameterInt(back, "sample_format"), 3);
}

}  // namespace aiff_reader_test
