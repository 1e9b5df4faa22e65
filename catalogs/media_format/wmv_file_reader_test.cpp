// The Windows Media file reader on files that the ffmpeg command makes: its
// output table and media types, the stream that carries each output, the
// samples in file order with their times, pictures beside the command's own
// decoding, ranges, the end, the status callback's interfaces and the
// refusal of files it cannot read.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "catalogs/media_format/testing/wmv_files.h"
#include "catalogs/media_format/wmv_file_reader.h"

namespace wmv_file_reader_test {

using namespace Qev::testing;
using wmv::CWmvFileReader;

class WmvReaderFiles : public ::testing::Test {
protected:
    static void SetUpTestSuite() { files = std::make_unique<WmvFiles>(); }
    static void TearDownTestSuite() { files.reset(); }
    static inline std::unique_ptr<WmvFiles> files;
};

using Read = WmvSample;

std::vector<Read> ReadAll(CWmvFileReader& reader) { return ReadAllSamples(reader); }

struct LayoutCase {
    const char* name;
    std::string WmvFiles::*file;
    std::vector<GUID> majors;
    std::int32_t firstVideo;
};
void PrintTo(const LayoutCase& c, std::ostream* out) { *out << c.name; }

class OutputLayout : public WmvReaderFiles, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(OutputLayout, OutputsAreTheStreamsInFileOrderAndNumberedApartFromThem)
{
    const LayoutCase& c = GetParam();
    CWmvFileReader reader;
    reader.Open((*files).*c.file, false);
    ASSERT_EQ(reader.GetOutputCount(), c.majors.size());
    for (std::uint32_t n = 0; n < c.majors.size(); ++n) {
        EXPECT_TRUE(wmv::SameGuid(reader.GetOutputMajorType(n), c.majors[n])) << n;
        EXPECT_EQ(reader.GetStreamNumberForOutput(n), n + 1);
    }
    EXPECT_EQ(reader.FindFirstVideoOutput(), c.firstVideo);
    reader.RequestUncompressedSamples(static_cast<std::uint32_t>(c.firstVideo));
    EXPECT_EQ(reader.GetUncompressedStreamRequests(),
              std::vector<std::uint16_t>{static_cast<std::uint16_t>(c.firstVideo + 1)});
    EXPECT_THROW(reader.RequestUncompressedSamples(static_cast<std::uint32_t>(c.majors.size())), std::exception);
    EXPECT_THROW(reader.GetOutputMediaTypeSize(static_cast<std::uint32_t>(c.majors.size())), std::exception);
    EXPECT_THROW(reader.CopyOutputMediaType(0, nullptr), std::exception);

    // The media types: the record and its format block in one copy.
    for (std::uint32_t n = 0; n < c.majors.size(); ++n) {
        std::vector<std::uint8_t> bytes(reader.GetOutputMediaTypeSize(n));
        reader.CopyOutputMediaType(n, reinterpret_cast<wmv::WmvMediaType*>(bytes.data()));
        const auto* type = reinterpret_cast<const wmv::WmvMediaType*>(bytes.data());
        EXPECT_EQ(bytes.size(), sizeof(wmv::WmvMediaType) + type->formatSize);
        if (wmv::SameGuid(type->majorType, wmv::kMediaTypeVideo)) {
            EXPECT_TRUE(wmv::SameGuid(type->subtype, wmv::kSubtypeRGB24));
            const auto* info = reinterpret_cast<const wmv::WmvVideoInfo*>(wmv::FormatBlock(type));
            EXPECT_EQ(info->bitmap.bitCount, 24);
            EXPECT_EQ(info->averageTimePerFrame, 400000);
            EXPECT_EQ(info->bitmap.sizeImage, static_cast<std::uint32_t>(((info->bitmap.width * 3 + 3) & ~3) *
                                                                         info->bitmap.height));
        } else {
            EXPECT_TRUE(wmv::SameGuid(type->subtype, wmv::kSubtypePCM));
            const auto* wave = reinterpret_cast<const wmv::WmvWaveFormat*>(wmv::FormatBlock(type));
            EXPECT_EQ(wave->formatTag, 1);
            EXPECT_EQ(wave->channels, 2);
            EXPECT_EQ(wave->samplesPerSecond, 44100u);
            EXPECT_EQ(wave->bitsPerSample, 16);
            EXPECT_EQ(wave->blockAlign, 4);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, OutputLayout,
    ::testing::Values(
        LayoutCase{"video_first", &WmvFiles::videoFirst, {wmv::kMediaTypeVideo, wmv::kMediaTypeAudio}, 0},
        LayoutCase{"audio_first", &WmvFiles::audioFirst, {wmv::kMediaTypeAudio, wmv::kMediaTypeVideo}, 1},
        LayoutCase{"video_only", &WmvFiles::videoOnly, {wmv::kMediaTypeVideo}, 0},
        LayoutCase{"two_videos", &WmvFiles::twoVideos, {wmv::kMediaTypeVideo, wmv::kMediaTypeVideo}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WmvReaderFiles, SamplesComeInFileOrderWithTheirTimes)
{
    CWmvFileReader reader;
    reader.Open(files->audioFirst, false);
    reader.SetRange(0, 0);
    const std::vector<Read> samples = ReadAll(reader);
    std::vector<std::uint64_t> videoTimes;
    std::uint64_t soundDuration = 0, soundFrames = 0;
    bool audioBeforeLastVideo = false;
    for (const Read& s : samples) {
        if (s.output == 1) {
            EXPECT_EQ(s.duration, 400000u);
            EXPECT_EQ(s.data.size(), 960u * 240u);
            videoTimes.push_back(s.time);
        } else {
            ASSERT_EQ(s.output, 0);
            EXPECT_EQ(s.data.size() % 4, 0u);
            EXPECT_EQ(s.duration, s.data.size() / 4 * 10000000 / 44100);
            soundDuration += s.duration;
            soundFrames += s.data.size() / 4;
            audioBeforeLastVideo |= videoTimes.size() < 50;
        }
    }
    // The file starts with the sound's first frame (2048 samples, 46 ms, of
    // the encoder's delay); the pictures follow it.
    ASSERT_EQ(videoTimes.size(), 50u);
    EXPECT_EQ(videoTimes[0], 460000u);
    for (std::size_t i = 0; i < videoTimes.size(); ++i)
        EXPECT_EQ(videoTimes[i], videoTimes[0] + i * 400000) << i;
    // The two streams interleave, and the sound lasts the 2 s within a frame
    // of 2048 samples.
    EXPECT_TRUE(audioBeforeLastVideo);
    EXPECT_NEAR(static_cast<double>(soundFrames), 88200.0, 2048.0);
    EXPECT_NEAR(static_cast<double>(soundDuration), 2e7, 2 * 2048 * 1e7 / 44100);
}

TEST_F(WmvReaderFiles, PicturesAreTheDecodersRowsBottomUp)
{
    const std::vector<std::uint8_t> decoded = DecodedByFFmpeg(files->folder, files->videoOnly);
    const std::size_t frameBytes = 320 * 240 * 3;
    ASSERT_EQ(decoded.size(), 50 * frameBytes);
    CWmvFileReader reader;
    reader.Open(files->videoOnly, false);
    const std::vector<Read> samples = ReadAll(reader);
    ASSERT_EQ(samples.size(), 50u);
    for (std::size_t f : {0u, 1u, 24u, 49u}) {
        std::vector<std::uint8_t> topDown(frameBytes);
        for (int row = 0; row < 240; ++row)
            std::memcpy(&topDown[static_cast<std::size_t>(row) * 960], &samples[f].data[(239 - row) * 960u], 960);
        EXPECT_GT(PSNR(topDown.data(), &decoded[f * frameBytes], frameBytes), 40.0) << f;
    }
}

TEST_F(WmvReaderFiles, AfterTheEndNoSampleIsGivenAndTheOutValuesStayUntouched)
{
    CWmvFileReader reader;
    reader.Open(files->videoOnly, false);
    ASSERT_EQ(ReadAll(reader).size(), 50u);
    for (int again = 0; again < 2; ++again) {
        reader.ReadNextSample();
        const std::uint8_t marker = 0;
        const std::uint8_t* data = &marker;
        std::uint32_t length = 7;
        std::uint64_t time = 11, duration = 13;
        bool ended = false;
        EXPECT_EQ(reader.GetCurrentSample(&data, &length, &time, &duration, &ended), -1);
        EXPECT_EQ(data, &marker);
        EXPECT_EQ(length, 7u);
        EXPECT_EQ(time, 11u);
        EXPECT_EQ(duration, 13u);
        EXPECT_FALSE(ended);
    }
}

TEST_F(WmvReaderFiles, ARangeStartsAndEndsTheReading)
{
    struct RangeCase {
        std::uint64_t start, duration;
        std::uint64_t first, last;
        std::size_t frames;
    };
    for (const RangeCase& c : {RangeCase{10000000, 4000000, 10000000, 13600000, 10},
                               RangeCase{10000000, 0, 10000000, 19600000, 25},
                               RangeCase{0, 0, 0, 19600000, 50}}) {
        CWmvFileReader reader;
        reader.Open(files->videoOnly, false);
        // A range set after reading restarts the reading too.
        reader.ReadNextSample();
        reader.SetRange(c.start, c.duration);
        const std::vector<Read> samples = ReadAll(reader);
        ASSERT_EQ(samples.size(), c.frames) << c.start << " " << c.duration;
        EXPECT_EQ(samples.front().time, c.first);
        EXPECT_EQ(samples.back().time, c.last);
    }
}

TEST(WmvReaderCallback, AnswersForItselfAsUnknownAndStatusCallbackOnly)
{
    CWmvFileReader reader;
    void* object = &reader;
    EXPECT_EQ(reader.QueryInterface(wmv::kIIDUnknown, &object), S_OK);
    EXPECT_EQ(object, static_cast<wmv::IWMStatusCallback*>(&reader));
    object = nullptr;
    EXPECT_EQ(reader.QueryInterface(wmv::kIIDStatusCallback, &object), S_OK);
    EXPECT_EQ(object, static_cast<wmv::IWMStatusCallback*>(&reader));
    EXPECT_EQ(reader.QueryInterface(wmv::kMediaTypeVideo, &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(reader.QueryInterface(wmv::kIIDUnknown, nullptr), E_POINTER);
    EXPECT_EQ(reader.AddRef(), 2u);
    EXPECT_EQ(reader.Release(), 1u);
    EXPECT_EQ(reader.OnStatus(wmv::kStatusClosed, S_OK, 0, nullptr, nullptr), S_OK);
}

TEST(WmvReaderRefusals, AFileItCannotReadIsRefusedWithItsNameWithoutBlocking)
{
    tqc::testing::TestFolder folder;
    const std::string text = folder / "text.wmv";
    std::ofstream(text) << "not a Windows Media file\n";
    const std::string empty = folder / "empty.wmv";
    std::ofstream{empty};
    const std::string fifo = folder / "fifo.wmv";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string mp4 = MakeMediaFile(folder, "movie.mp4", {TestPatternInput("25", 1)}, {"-c:v", "mpeg4"});
    for (const std::string& path : {text, empty, fifo, folder / "missing.wmv", folder.Path(), mp4}) {
        auto opening = std::async(std::launch::async, [path] {
            CWmvFileReader reader;
            try {
                reader.Open(path, false);
            } catch (const std::exception& e) {
                return std::string(e.what());
            }
            return std::string();
        });
        ASSERT_EQ(opening.wait_for(std::chrono::seconds(30)), std::future_status::ready) << path;
        const std::string message = opening.get();
        EXPECT_NE(message.find("\"" + path + "\""), std::string::npos) << path << ": " << message;
    }
}

TEST(WmvReaderRefusals, NothingIsReadBeforeAFileIsOpen)
{
    CWmvFileReader reader;
    EXPECT_EQ(reader.GetOutputCount(), 0u);
    EXPECT_EQ(reader.FindFirstVideoOutput(), -1);
    EXPECT_THROW(reader.ReadNextSample(), std::exception);
    EXPECT_THROW(reader.SetRange(0, 0), std::exception);
    const std::uint8_t* data = nullptr;
    std::uint32_t length = 0;
    std::uint64_t time = 0, duration = 0;
    bool ended = false;
    EXPECT_EQ(reader.GetCurrentSample(&data, &length, &time, &duration, &ended), -1);
}

}  // namespace wmv_file_reader_test
