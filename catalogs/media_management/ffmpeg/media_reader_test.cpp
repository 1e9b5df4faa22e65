// The reading layer on files that the ffmpeg command makes in the test's
// folder: what opening finds and refuses, frame rates and counts, the seeking
// rules, pictures beside the command's own decoding, and sound converted to
// the format asked for.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <fstream>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "catalogs/media_management/ffmpeg/media_reader.h"
#include "catalogs/media_management/media_time.h"
#include "catalogs/media_management/testing/media_files.h"
#include "common/files/test_folder.h"
#include "common/files/test_process.h"

extern "C" {
#include <libavutil/samplefmt.h>
}

namespace media_reader_test {

using namespace Qev;
using namespace Qev::ffmpeg;
using namespace Qev::testing;

// The files of every test, made once.
class MediaFiles : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        folder = std::make_unique<tqc::testing::TestFolder>();
        const auto& f = *folder;
        mp4 = MakeMediaFile(f, "pattern.mp4", {TestPatternInput("25", 4), SineInput(4)},
                            {"-c:v", "mpeg4", "-q:v", "2", "-c:a", "aac", "-shortest"});
        ntsc = MakeMediaFile(f, "ntsc.mp4", {TestPatternInput("30000/1001", 2)}, {"-c:v", "mpeg4", "-q:v", "2"});
        lossless = MakeMediaFile(f, "lossless.avi", {TestPatternInput("25", 1)}, {"-c:v", "rawvideo", "-pix_fmt", "bgr24"});
        wav = MakeMediaFile(f, "sine.wav", {SineInput(2, 44100)}, {"-c:a", "pcm_s16le"});
        mp3 = MakeMediaFile(f, "sine.mp3", {SineInput(2)}, {"-c:a", "libmp3lame", "-b:a", "192k"});
        // Half a file, and text named as a movie.
        truncated = (*folder / "truncated.mp4");
        {
            std::ifstream in(mp4, std::ios::binary);
            std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            std::ofstream(truncated, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size() / 2));
        }
        text = *folder / "notes.avi";
        std::ofstream(text) << "Not a movie at all, only a few words.\n";
    }
    static void TearDownTestSuite() { folder.reset(); }

    static inline std::unique_ptr<tqc::testing::TestFolder> folder;
    static inline std::string mp4, ntsc, lossless, wav, mp3, truncated, text;
};

std::string OpeningError(const std::string& file, int required)
{
    media_reader reader;
    const std::int64_t request = 0;
    try {
        reader.open(file, required, &request, "");
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

TEST_F(MediaFiles, OpeningFindsTheTracksAndRefusesWhatIsNoMovie)
{
    const std::int64_t request = 0;
    {
        media_reader reader;
        ASSERT_TRUE(reader.open(mp4, kAudioStream | kVideoStream, &request, ""));
        ASSERT_EQ(reader.get_track_count(), 2u);
        EXPECT_TRUE(reader.first_video_track());
        EXPECT_TRUE(reader.first_audio_track());
        EXPECT_EQ(reader.first_video_track()->get_width(), 320);
        EXPECT_EQ(reader.first_video_track()->get_height(), 240);
        EXPECT_DOUBLE_EQ(reader.get_fps(), 25.0);
        EXPECT_EQ(reader.get_frame_count(), 100);
        EXPECT_EQ(reader.first_audio_track()->get_sample_rate(), 48000);
        EXPECT_EQ(reader.first_audio_track()->get_channel_count(), 1);
    }
    {
        // Audio alone: the rate is the audio track's.
        media_reader reader;
        ASSERT_TRUE(reader.open(wav, kAudioStream, &request, ""));
        EXPECT_EQ(reader.get_track_count(), 1u);
        EXPECT_FALSE(reader.first_video_track());
        EXPECT_GT(reader.get_fps(), 0.0);
    }
    EXPECT_EQ(OpeningError(wav, kVideoStream), "video stream not found");
    EXPECT_EQ(OpeningError(mp3, kVideoStream | kAudioStream), "video stream not found");
    EXPECT_EQ(OpeningError(lossless, kAudioStream), "audio stream not found");
    EXPECT_EQ(OpeningError(text, 0).rfind("av_open_input_file - Cannot open file/url " + text + " - ", 0), 0u)
        << OpeningError(text, 0);
    EXPECT_EQ(OpeningError(*folder / "missing.mp4", 0),
              "av_open_input_file - Cannot open file/url " + (*folder / "missing.mp4") + " - No such file or directory");
    // A folder and a FIFO are refused without waiting for a writer.
    EXPECT_NE(OpeningError(folder->Path(), 0).find("is a folder"), std::string::npos);
    const std::string fifo = *folder / "fifo.mp4";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_NE(OpeningError(fifo, 0).find("not a regular file"), std::string::npos);
    EXPECT_NE(OpeningError("pipe:0", 0), "");
}

TEST_F(MediaFiles, ATruncatedFileReadsWhatItHoldsThenEnds)
{
    media_reader reader;
    const std::int64_t request = 0;
    std::string error;
    try {
        reader.open(truncated, kVideoStream, &request, "");
    } catch (const std::exception& e) {
        error = e.what();
    }
    if (!error.empty()) {
        // The index may sit at the end of the file: then it is refused.
        EXPECT_EQ(error.rfind("av_open_input_file - Cannot open file/url ", 0), 0u) << error;
        return;
    }
    auto video = reader.first_video_track();
    ASSERT_TRUE(video);
    std::vector<std::uint8_t> picture(320 * 240 * 3);
    EXPECT_FALSE(video->seek_to_frame(99));
    EXPECT_TRUE(video->seek_to_frame(0));
    EXPECT_TRUE(video->convert_to_bgr(picture.data(), 320 * 3));
}

struct RateCase {
    const char* name;
    AVRational realFrameRate;
    int sampleRate;
    int frameSize;
    std::int64_t duration;
};
void PrintTo(const RateCase& c, std::ostream* out) { *out << c.name; }

class FrameDurations : public ::testing::TestWithParam<RateCase> {};

TEST_P(FrameDurations, FollowTheStreamThenTheCodecThen25)
{
    const RateCase& c = GetParam();
    EXPECT_EQ(StreamFrameDuration(c.realFrameRate, c.sampleRate, c.frameSize), c.duration);
}

INSTANTIATE_TEST_SUITE_P(Rates, FrameDurations,
                         ::testing::Values(RateCase{"pal", {25, 1}, 0, 0, 40000},
                                           RateCase{"ntsc", {30000, 1001}, 0, 0, 33366},
                                           RateCase{"aac frames", {0, 0}, 48000, 1024, 21333},
                                           RateCase{"no rate at all", {0, 0}, 0, 0, 40000},
                                           RateCase{"zero denominator", {25, 0}, 44100, 0, 40000},
                                           RateCase{"zero numerator", {0, 1}, 0, 0, 40000}));

TEST(TimeBases, ALost1000IsRepaired)
{
    EXPECT_EQ(av_cmp_q(RepairedTimeBase({1001, 1}), AVRational{1001, 1000}), 0);
    EXPECT_EQ(av_cmp_q(RepairedTimeBase({1000, 1}), AVRational{1000, 1}), 0);
    EXPECT_EQ(av_cmp_q(RepairedTimeBase({1, 25}), AVRational{1, 25}), 0);
    EXPECT_EQ(av_cmp_q(RepairedTimeBase({1001, 30000}), AVRational{1001, 30000}), 0);
}

TEST(TimeToSamples, CountsSamplesAndGives0ForNoRateOrANegativeTime)
{
    EXPECT_DOUBLE_EQ(TimeToSamples(10'000'000, 48000.0), 48000.0);
    EXPECT_DOUBLE_EQ(TimeToSamples(400'000, 48000.0), 1920.0);
    EXPECT_DOUBLE_EQ(TimeToSamples(400'000, 0.0), 0.0);
    EXPECT_DOUBLE_EQ(TimeToSamples(400'000, -1.0), 0.0);
    EXPECT_DOUBLE_EQ(TimeToSamples(-1, 48000.0), 0.0);
}

TEST(EmptyReader, HasNoRateAndNoFrames)
{
    media_reader reader;
    EXPECT_EQ(reader.get_fps(), 0.0);
    EXPECT_EQ(reader.get_frame_count(), 0);
    EXPECT_EQ(reader.get_duration(), 0);
}

TEST_F(MediaFiles, NtscRateAndARequestThatWins)
{
    std::int64_t request = 0;
    {
        media_reader reader;
        ASSERT_TRUE(reader.open(ntsc, kVideoStream, &request, ""));
        EXPECT_EQ(reader.first_video_track()->get_frame_duration(), 33366);
        EXPECT_NEAR(reader.get_fps(), 29.97, 0.01);
        // 2 s of the pattern last 2.002 s in the container.
        EXPECT_EQ(reader.get_frame_count(), 60);
    }
    request = 40000;
    media_reader reader;
    ASSERT_TRUE(reader.open(ntsc, kVideoStream, &request, ""));
    auto video = reader.first_video_track();
    EXPECT_EQ(video->get_frame_duration(), 40000);
    EXPECT_DOUBLE_EQ(reader.get_fps(), 25.0);
    ASSERT_TRUE(video->seek_to_frame(10));
    // Frame 10 at 40 ms a frame is the NTSC picture shown at 400 ms.
    EXPECT_LE(video->get_current_time(), 400000 + 33367);
    EXPECT_GE(video->get_current_time(), 400000 - 33367);
}

TEST_F(MediaFiles, SeekingReadsNothingHalfAFrameAheadOneFrameWithinTheNextAndSeeksFurther)
{
    const std::int64_t request = 0;
    media_reader reader;
    ASSERT_TRUE(reader.open(mp4, kVideoStream, &request, ""));
    auto video = reader.first_video_track();
    ASSERT_TRUE(video->seek_to_frame(10));
    EXPECT_EQ(video->get_current_time(), 400000);
    EXPECT_EQ(video->get_current_frame_index(), 10);
    std::int64_t decoded = video->get_decoded_frame_count();
    EXPECT_TRUE(video->seek_to_frame(10));
    EXPECT_EQ(video->get_decoded_frame_count(), decoded);
    EXPECT_TRUE(video->seek_to_time(400000 + 19999));
    EXPECT_EQ(video->get_decoded_frame_count(), decoded);
    EXPECT_TRUE(video->seek_to_frame(11));
    EXPECT_EQ(video->get_decoded_frame_count(), decoded + 1);
    EXPECT_EQ(video->get_current_time(), 440000);
    // Back to the start, then to a negative time: time 0.
    EXPECT_TRUE(video->seek_to_frame(3));
    EXPECT_EQ(video->get_current_time(), 120000);
    EXPECT_TRUE(video->seek_to_time(-500000));
    EXPECT_EQ(video->get_current_time(), 0);
    // Past the end: false once reading stops.
    EXPECT_FALSE(video->seek_to_frame(150));
    EXPECT_TRUE(video->seek_to_frame(99));
    EXPECT_EQ(video->get_current_time(), 99 * 40000);
}

TEST_F(MediaFiles, PicturesAreThoseTheCommandDecodes)
{
    struct Case {
        std::string file;
        double minimumPSNR;
    };
    for (const Case& c : {Case{lossless, INFINITY}, Case{mp4, 40.0}}) {
        SCOPED_TRACE(c.file);
        const std::vector<std::uint8_t> expected = DecodedByFFmpeg(*folder, c.file);
        const std::size_t frameBytes = 320 * 240 * 3;
        ASSERT_GE(expected.size(), frameBytes * 25);
        const std::int64_t request = 0;
        media_reader reader;
        ASSERT_TRUE(reader.open(c.file, kVideoStream, &request, ""));
        auto video = reader.first_video_track();
        // A padded row step: the rows land where the step puts them.
        const int step = 320 * 3 + 16;
        std::vector<std::uint8_t> picture(std::size_t(step) * 240);
        for (int frame : {0, 1, 2, 24, 7}) {
            ASSERT_TRUE(video->seek_to_frame(frame)) << frame;
            ASSERT_TRUE(video->convert_to_bgr(picture.data(), step));
            std::vector<std::uint8_t> packed;
            for (int row = 0; row < 240; ++row)
                packed.insert(packed.end(), picture.begin() + row * step, picture.begin() + row * step + 320 * 3);
            const double psnr = PSNR(packed.data(), expected.data() + frameBytes * std::size_t(frame), frameBytes);
            if (std::isinf(c.minimumPSNR))
                EXPECT_TRUE(std::isinf(psnr)) << "frame " << frame << ": " << psnr << " dB";
            else
                EXPECT_GT(psnr, c.minimumPSNR) << "frame " << frame;
        }
    }
}

// The sound of a file read in buffers of `samples` frames as 16-bit stereo
// at 44100 Hz: the first channel's samples, full scale 1.
std::vector<double> ReadSound(const std::string& file, int samples, int buffers, std::vector<double>* second = nullptr)
{
    const std::int64_t request = std::int64_t(samples) * 1'000'000 / 44100;
    media_reader reader;
    reader.open(file, kAudioStream, &request, "");
    auto audio = reader.first_audio_track();
    audio->set_output_format(AV_SAMPLE_FMT_S16, 2, 44100);
    std::vector<std::int16_t> buffer(std::size_t(samples) * 2);
    std::vector<double> left;
    for (int i = 0; i < buffers; ++i) {
        audio->seek_to_frame(i);
        audio->read_samples(buffer.data(), int(buffer.size() * sizeof(std::int16_t)));
        for (int s = 0; s < samples; ++s) {
            left.push_back(buffer[std::size_t(s) * 2] / 32768.0);
            if (second)
                second->push_back(buffer[std::size_t(s) * 2 + 1] / 32768.0);
        }
    }
    return left;
}

TEST_F(MediaFiles, SoundIsConvertedTo16BitStereoAt44100AndKeeps440Hz)
{
    for (const std::string& file : {mp4, wav, mp3}) {
        SCOPED_TRACE(file);
        std::vector<double> right;
        // 1.5 s in 1764-sample buffers (40 ms).
        const std::vector<double> left = ReadSound(file, 1764, 37, &right);
        ASSERT_EQ(left.size(), 1764u * 37);
        // Past the decoder's start, where every format has sound.
        const std::vector<double> middle(left.begin() + 4410, left.end());
        EXPECT_NEAR(ToneFrequency(middle, 44100.0), 440.0, 4.4);
        double peak = 0.0;
        for (double v : middle)
            peak = std::max(peak, std::fabs(v));
        // The lavfi sine's level: 1/8 of full scale.
        EXPECT_NEAR(peak, 0.125, 0.125 * 0.05);
        // The mono source is on both channels.
        EXPECT_EQ(std::vector<double>(right.begin() + 4410, right.end()), middle);
    }
}

TEST_F(MediaFiles, SoundAfterTheEndIsZeroBytes)
{
    const std::vector<double> left = ReadSound(wav, 44100, 4);
    ASSERT_EQ(left.size(), 44100u * 4);
    double tail = 0.0;
    for (std::size_t i = 44100 * 2 + 100; i < left.size(); ++i)
        tail = std::max(tail, std::fabs(left[i]));
    EXPECT_EQ(tail, 0.0);
    double sound = 0.0;
    for (std::size_t i = 0; i < 44100; ++i)
        sound = std::max(sound, std::fabs(left[i]));
    EXPECT_GT(sound, 0.1);
}

// One source (4 s of the test pattern at 25 fps and the sine, MPEG-2 video
// with B-frames and MPEG audio) in each container: a transport and a program
// stream start after 0 s (about 1.4 s and 0.5 s), the others at 0.
struct Container {
    const char* extension;
};

std::ostream& operator<<(std::ostream& out, const Container& c) { return out << c.extension; }

class Containers : public ::testing::TestWithParam<Container> {
protected:
    static constexpr int kWidth = 320;
    static constexpr int kHeight = 240;
    static constexpr std::size_t kFrameBytes = std::size_t(kWidth) * kHeight * 3;

    void SetUp() override
    {
        file = MakeMediaFile(folder, std::string("source.") + GetParam().extension,
                             {TestPatternInput("25", 4), SineInput(4)},
                             {"-c:v", "mpeg2video", "-q:v", "2", "-g", "12", "-bf", "2", "-c:a", "mp2"});
    }
    // The picture the track holds, packed.
    static std::vector<std::uint8_t> Picture(video_track& video)
    {
        std::vector<std::uint8_t> picture(kFrameBytes);
        EXPECT_TRUE(video.convert_to_bgr(picture.data(), kWidth * 3));
        return picture;
    }
    // The pictures the command decodes, each once (from `seek` seconds on).
    std::vector<std::uint8_t> CommandPictures(const std::string& seek = "")
    {
        const std::string raw = folder / "pictures.bgr";
        std::vector<std::string> arguments;
        if (!seek.empty())
            arguments = {"-ss", seek};
        for (const char* a : {"-i", file.c_str(), "-map", "0:v:0", "-fps_mode", "passthrough", "-f", "rawvideo",
                              "-pix_fmt", "bgr24"})
            arguments.emplace_back(a);
        if (!seek.empty())
            arguments.insert(arguments.end(), {"-frames:v", "1"});
        arguments.push_back(raw);
        EXPECT_TRUE(RunFFmpeg(folder, arguments));
        std::ifstream in(raw, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    tqc::testing::TestFolder folder;
    std::string file;
};

// The index of the command's picture most like the picture.
std::size_t Likest(const std::vector<std::uint8_t>& picture, const std::vector<std::uint8_t>& pictures,
                   std::size_t bytes)
{
    std::size_t best = 0;
    double bestPSNR = -1.0;
    for (std::size_t f = 0; f < pictures.size() / bytes; ++f) {
        const double psnr = PSNR(picture.data(), pictures.data() + bytes * f, bytes);
        if (psnr > bestPSNR) {
            bestPSNR = psnr;
            best = f;
        }
    }
    return best;
}

TEST_P(Containers, EveryFrameTheSoundAndTheSeeksAreThoseTheCommandDecodes)
{
    const std::vector<std::uint8_t> expected = CommandPictures();
    const std::size_t frames = expected.size() / kFrameBytes;
    ASSERT_EQ(frames, 100u);
    // As the reader block with a sound output asks: both tracks step by
    // its buffer (1920 samples at 48000 Hz, a video frame).
    const std::int64_t request = 40'000;
    media_reader reader;
    ASSERT_TRUE(reader.open(file, kVideoStream | kAudioStream, &request, ""));
    auto video = reader.first_video_track();
    auto audio = reader.first_audio_track();
    ASSERT_TRUE(video && audio);
    // Frame by frame as the reader block asks, the sound in a video frame's
    // buffers beside.
    audio->set_output_format(AV_SAMPLE_FMT_S16, 1, 48000);
    const std::vector<std::int16_t> sound = SoundPlacedByFFmpeg(folder, file, 1, 48000);
    std::vector<std::int16_t> read;
    std::vector<std::int16_t> buffer(1920);
    int wrong = 0;
    for (std::size_t frame = 0; frame < frames; ++frame) {
        ASSERT_TRUE(video->seek_to_frame(int(frame))) << frame;
        EXPECT_EQ(video->get_current_frame_index(), std::int64_t(frame));
        const std::vector<std::uint8_t> picture = Picture(*video);
        const double psnr = PSNR(picture.data(), expected.data() + kFrameBytes * frame, kFrameBytes);
        const std::size_t likest = Likest(picture, expected, kFrameBytes);
        if ((psnr < 40.0 || likest != frame) && ++wrong < 5)
            ADD_FAILURE() << "frame " << frame << ": " << psnr << " dB, the command's frame " << likest;
        ASSERT_TRUE(audio->seek_to_frame(int(frame))) << frame;
        audio->read_samples(buffer.data(), int(buffer.size() * sizeof(std::int16_t)));
        read.insert(read.end(), buffer.begin(), buffer.end());
    }
    EXPECT_EQ(wrong, 0) << "frames unlike the command's";
    // The command's sound, then silence where a container's sound ends
    // before 4 s.
    ASSERT_GE(sound.size(), read.size() - 1920);
    std::vector<std::int16_t> heard(sound.begin(), sound.begin() + std::ptrdiff_t(std::min(sound.size(), read.size())));
    heard.resize(read.size(), 0);
    std::size_t same = 0;
    while (same < read.size() && read[same] == heard[same])
        ++same;
    EXPECT_EQ(same, read.size()) << "samples alike from the first";

    // Seeks, back and forth: the command's first frame from half a frame
    // before the time, on the time line of both streams (the pictures start
    // that much after the sound in some containers).
    const std::int64_t later = video->get_stream_start() - reader.get_origin();
    EXPECT_GE(later, 0);
    EXPECT_LT(later, 40'000);
    for (const double seek : {3.5, 1.5, 2.0}) {
        ASSERT_TRUE(video->seek_to_time(std::int64_t(seek * 1'000'000))) << seek;
        const std::size_t landed = Likest(Picture(*video), expected, kFrameBytes);
        const double shown = std::floor((seek * 1'000'000 - 20'000 - double(later)) / 40'000) + 1;
        EXPECT_EQ(landed, std::size_t(shown)) << "seek to " << seek << " s, the pictures " << later << " us later";
    }
}

INSTANTIATE_TEST_SUITE_P(FFmpegMade, Containers,
                         ::testing::Values(Container{"ts"}, Container{"mpg"}, Container{"mp4"}, Container{"mkv"},
                                           Container{"avi"}, Container{"mov"}),
                         [](const auto& info) { return std::string(info.param.extension); });

// Every container the ffmpeg command makes here with each video codec it
// puts in it: 4 s of the test pattern at 25 fps (100 frames) with MPEG audio
// beside (Opus in WebM, whose video is VP8 alone). Seeks to every tenth frame and the last, forward then back, and
// the sets of a served patch (99, 10, 99, 60, 30, 90, 5, 75, 49), each
// land on the frame the command decodes at that place.
struct SeekCase {
    const char* extension;
    const char* codec;
    std::vector<std::string> options;
};

std::ostream& operator<<(std::ostream& out, const SeekCase& c) { return out << c.extension << " " << c.codec; }

class SeekTable : public ::testing::TestWithParam<SeekCase> {
protected:
    static constexpr int kWidth = 320;
    static constexpr int kHeight = 240;
    static constexpr std::size_t kFrameBytes = std::size_t(kWidth) * kHeight * 3;
    static constexpr int kFrames = 100;

    void SetUp() override
    {
        const SeekCase& c = GetParam();
        std::vector<std::string> options = {"-c:v", c.codec};
        options.insert(options.end(), c.options.begin(), c.options.end());
        options.insert(options.end(), {"-c:a", std::string(c.extension) == "webm" ? "libopus" : "mp2"});
        file = MakeMediaFile(folder, std::string("source.") + c.extension, {TestPatternInput("25", 4), SineInput(4)},
                             options);
        const std::string raw = folder / "pictures.bgr";
        ASSERT_TRUE(RunFFmpeg(folder, {"-i", file, "-map", "0:v:0", "-fps_mode", "passthrough", "-f", "rawvideo",
                                       "-pix_fmt", "bgr24", raw}));
        std::ifstream in(raw, std::ios::binary);
        expected.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const std::uint8_t* Expected(int frame) const { return expected.data() + kFrameBytes * std::size_t(frame); }

    tqc::testing::TestFolder folder;
    std::string file;
    std::vector<std::uint8_t> expected;
};

TEST_P(SeekTable, EverySeekShowsTheFrameTheCommandDecodes)
{
    ASSERT_EQ(expected.size(), kFrameBytes * kFrames) << "the command's own count";
    const std::int64_t request = 0;
    media_reader reader;
    ASSERT_TRUE(reader.open(file, kVideoStream, &request, ""));
    EXPECT_EQ(reader.get_frame_count(), kFrames);
    auto video = reader.first_video_track();
    ASSERT_TRUE(video);
    std::vector<int> seeks;
    for (int frame = 0; frame < kFrames; frame += 10)
        seeks.push_back(frame);
    seeks.push_back(kFrames - 1);
    for (int i = int(seeks.size()) - 1; i >= 0; --i)
        seeks.push_back(seeks[std::size_t(i)]);
    seeks.insert(seeks.end(), {99, 10, 99, 60, 30, 90, 5, 75, 49, 0});
    std::vector<std::uint8_t> picture(kFrameBytes);
    int wrong = 0;
    for (const int frame : seeks) {
        SCOPED_TRACE("seek to frame " + std::to_string(frame));
        ASSERT_TRUE(video->seek_to_frame(frame));
        EXPECT_EQ(video->get_current_frame_index(), frame);
        ASSERT_TRUE(video->convert_to_bgr(picture.data(), kWidth * 3));
        // The frame itself, and nearer to it than to its neighbours.
        const double psnr = PSNR(picture.data(), Expected(frame), kFrameBytes);
        double neighbour = 0.0;
        for (const int other : {frame - 1, frame + 1})
            if (other >= 0 && other < kFrames)
                neighbour = std::max(neighbour, PSNR(picture.data(), Expected(other), kFrameBytes));
        if ((psnr < 35.0 || psnr <= neighbour) && ++wrong < 6)
            ADD_FAILURE() << psnr << " dB, its neighbours " << neighbour << " dB";
    }
    EXPECT_EQ(wrong, 0) << "seeks that showed another frame";
    // Past the last frame nothing is held.
    EXPECT_FALSE(video->seek_to_frame(kFrames + 5));
}

INSTANTIATE_TEST_SUITE_P(
    FFmpegMade, SeekTable,
    ::testing::Values(SeekCase{"mp4", "libx264", {"-pix_fmt", "yuv420p"}}, SeekCase{"mp4", "mpeg2video", {"-g", "12", "-bf", "2"}},
                      SeekCase{"mp4", "mpeg4", {"-q:v", "2", "-bf", "2"}}, SeekCase{"mp4", "mjpeg", {"-pix_fmt", "yuvj420p"}},
                      SeekCase{"mkv", "libx264", {"-pix_fmt", "yuv420p"}}, SeekCase{"mkv", "mpeg2video", {"-g", "12", "-bf", "2"}},
                      SeekCase{"mkv", "mpeg4", {"-q:v", "2", "-bf", "2"}}, SeekCase{"mkv", "mjpeg", {"-pix_fmt", "yuvj420p"}},
                      SeekCase{"avi", "libx264", {"-pix_fmt", "yuv420p"}}, SeekCase{"avi", "mpeg2video", {"-g", "12", "-bf", "2"}},
                      SeekCase{"avi", "mpeg4", {"-q:v", "2", "-bf", "2"}}, SeekCase{"avi", "mjpeg", {"-pix_fmt", "yuvj420p"}},
                      SeekCase{"mov", "libx264", {"-pix_fmt", "yuv420p"}}, SeekCase{"mov", "mpeg2video", {"-g", "12", "-bf", "2"}},
                      SeekCase{"mov", "mpeg4", {"-q:v", "2", "-bf", "2"}}, SeekCase{"mov", "mjpeg", {"-pix_fmt", "yuvj420p"}},
                      SeekCase{"ts", "libx264", {"-pix_fmt", "yuv420p"}}, SeekCase{"ts", "mpeg2video", {"-g", "12", "-bf", "2"}},
                      SeekCase{"ts", "mpeg4", {"-q:v", "2", "-bf", "2"}},
                      SeekCase{"mpg", "libx264", {"-pix_fmt", "yuv420p"}}, SeekCase{"mpg", "mpeg2video", {"-g", "12", "-bf", "2"}},
                      SeekCase{"mpg", "mpeg4", {"-q:v", "2", "-bf", "2"}},
                      SeekCase{"webm", "libvpx", {"-b:v", "1M"}},
                      SeekCase{"asf", "libx264", {"-pix_fmt", "yuv420p"}}, SeekCase{"asf", "mpeg2video", {"-g", "12", "-bf", "2"}},
                      SeekCase{"asf", "mpeg4", {"-q:v", "2", "-bf", "2"}}, SeekCase{"asf", "mjpeg", {"-pix_fmt", "yuvj420p"}},
                      SeekCase{"wmv", "wmv2", {"-q:v", "2"}}),
    [](const auto& info) {
        std::string name = std::string(info.param.extension) + "_" + info.param.codec;
        std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
        return name;
    });

TEST_F(MediaFiles, AfterASeekPastTheEndTheSoundIsSilence)
{
    const std::int64_t request = 40'000;
    media_reader reader;
    ASSERT_TRUE(reader.open(wav, kAudioStream, &request, ""));
    auto audio = reader.first_audio_track();
    // Resampled, so that the converter holds samples back.
    audio->set_output_format(AV_SAMPLE_FMT_S16, 1, 48000);
    std::vector<std::int16_t> buffer(1920, 1);
    audio->read_samples(buffer.data(), int(buffer.size() * sizeof(std::int16_t)));
    // Past the end of the 2 s file, by less than the demuxer's window.
    EXPECT_FALSE(audio->seek_to_time(2'100'000));
    std::fill(buffer.begin(), buffer.end(), 1);
    audio->read_samples(buffer.data(), int(buffer.size() * sizeof(std::int16_t)));
    EXPECT_EQ(std::count(buffer.begin(), buffer.end(), 0), std::ptrdiff_t(buffer.size()));
}

TEST(InputFormats, ListEveryDemuxer)
{
    const auto formats = list_input_formats();
    EXPECT_GT(formats.size(), 100u);
    bool wav = false;
    for (const auto& [name, longName] : formats)
        wav = wav || name == "wav";
    EXPECT_TRUE(wav);
    EXPECT_THROW(check_result(-1, "x"), std::runtime_error);
    EXPECT_NO_THROW(check_result(0, "x"));
}

TEST(UrlPorts, OnlyAPortTheNetworkCanHaveIsLeftToTheDemuxer)
{
    EXPECT_EQ(url_port_problem("udp://127.0.0.1:99999"), "the port 99999 of the URL is not a port (0 to 65535)");
    EXPECT_EQ(url_port_problem("udp://127.0.0.1:65536"), "the port 65536 of the URL is not a port (0 to 65535)");
    EXPECT_EQ(url_port_problem("udp://127.0.0.1:x"), "the port \"x\" of the URL is no number");
    EXPECT_EQ(url_port_problem("udp://127.0.0.1:65535"), "");
    EXPECT_EQ(url_port_problem("udp://[::1]:5000?fifo_size=10"), "");
    EXPECT_EQ(url_port_problem("file:///tmp/a:b"), "");
    EXPECT_EQ(url_port_problem("rtsp://host/stream"), "");
    EXPECT_EQ(url_port_problem("/plain/path"), "");
}

}  // namespace media_reader_test

namespace media_reader_sound_test {

using namespace Qev;
using namespace Qev::ffmpeg;
using namespace Qev::testing;

// White noise (every sample unlike every other, so that a buffer is found
// at one place only) of each rate and channel count, in each format.
struct SoundFile {
    const char* name;  // also the file's extension
    int rate;
    int channels;
    std::vector<std::string> codec;
    double seconds = 1.0;
};

std::ostream& operator<<(std::ostream& out, const SoundFile& f) { return out << f.name; }

std::string MakeNoise(const tqc::testing::TestFolder& folder, const SoundFile& f)
{
    std::vector<std::string> options = f.codec;
    options.insert(options.end(), {"-ac", std::to_string(f.channels)});
    return MakeMediaFile(folder, f.name,
                         {{"-f", "lavfi", "-i",
                           "anoisesrc=color=white:amplitude=0.5:seed=7:sample_rate=" + std::to_string(f.rate) +
                               ":duration=" + std::to_string(f.seconds)}},
                         options);
}

// Where `buffer` lies in `sound` (interleaved, `channels` a sample), the
// first sample of the first place that holds it whole; -1 for none.
std::int64_t Locate(const std::vector<std::int16_t>& sound, const std::int16_t* buffer, std::size_t values, int channels)
{
    if (values == 0 || sound.size() < values)
        return -1;
    for (std::size_t at = 0; at + values <= sound.size(); at += std::size_t(channels))
        if (std::equal(buffer, buffer + values, sound.begin() + std::ptrdiff_t(at)))
            return std::int64_t(at / std::size_t(channels));
    return -1;
}

// Reads the file's sound as the media file reader block does, buffer after
// buffer (seek_to_frame, then read_samples) at 48000 Hz in the file's own
// channels, and checks each buffer against the command's decoding at its
// place: any buffer unlike it is located in the command's sound to tell the
// jump. Past the command's last sample, silence; the buffers end within one
// of it.
void ExpectEveryBufferInPlace(const std::string& file, int channels, int samples,
                              const std::vector<std::int16_t>& expected)
{
    const std::int64_t request = std::int64_t(samples) * 1'000'000 / 48000;
    media_reader reader;
    ASSERT_TRUE(reader.open(file, kAudioStream, &request, ""));
    auto audio = reader.first_audio_track();
    ASSERT_TRUE(audio);
    audio->set_output_format(AV_SAMPLE_FMT_S16, channels, 48000, samples);
    const std::size_t values = std::size_t(samples) * std::size_t(channels);
    const std::int64_t frames = reader.get_frame_count();
    const std::int64_t length = std::int64_t(expected.size()) / channels;
    // Every sample in a frame, and no frame past the last sample's.
    EXPECT_EQ(frames, (length + samples - 1) / samples) << "frames for " << length << " samples";
    std::vector<std::int16_t> buffer(values);
    int wrong = 0;
    for (std::int64_t frame = 0; frame < frames; ++frame) {
        audio->seek_to_frame(int(frame));
        audio->read_samples(buffer.data(), int(values * sizeof(std::int16_t)));
        const std::size_t at = std::size_t(frame) * values;
        std::vector<std::int16_t> due(values, 0);
        if (at < expected.size())
            std::copy_n(expected.begin() + std::ptrdiff_t(at), std::min(values, expected.size() - at), due.begin());
        if (buffer == due)
            continue;
        if (++wrong <= 3) {
            std::size_t first = 0;
            while (buffer[first] == due[first])
                ++first;
            const std::int64_t found = Locate(expected, buffer.data(), values, channels);
            ADD_FAILURE() << "buffer " << frame << " (sample " << frame * samples << ") differs from sample "
                          << std::int64_t(first) / channels << " on ("
                          << buffer[first] << " for " << due[first] << "); "
                          << (found < 0 ? std::string("it is nowhere in the command's sound")
                                        : "it is the command's sound from sample " + std::to_string(found) +
                                              " (a jump of " + std::to_string(found - frame * samples) + ")");
        }
    }
    EXPECT_EQ(wrong, 0) << "buffers out of place of " << frames;
}

class SoundTable : public ::testing::TestWithParam<SoundFile> {
protected:
    static void SetUpTestSuite() { folder = std::make_unique<tqc::testing::TestFolder>(); }
    static void TearDownTestSuite() { folder.reset(); }
    static inline std::unique_ptr<tqc::testing::TestFolder> folder;
};

// Each file at every buffer size the table names: 256 and 512 (shorter
// than a packet of most formats), 1024, 1920 (the default) and 4800.
TEST_P(SoundTable, EveryBufferIsTheCommandsDecodingAtItsPlace)
{
    const SoundFile& f = GetParam();
    const std::string file = MakeNoise(*folder, f);
    const std::vector<std::int16_t> expected = SoundPlacedByFFmpeg(*folder, file, f.channels, 48000);
    ASSERT_GT(expected.size(), std::size_t(f.channels) * 48000 / 2);
    for (const int samples : {256, 512, 1024, 1920, 4800}) {
        SCOPED_TRACE(std::to_string(samples) + "-sample buffers");
        ExpectEveryBufferInPlace(file, f.channels, samples, expected);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Noise, SoundTable,
    ::testing::Values(SoundFile{"wav8k_mono.wav", 8000, 1, {"-c:a", "pcm_s16le"}},
                      SoundFile{"wav8k_stereo.wav", 8000, 2, {"-c:a", "pcm_s16le"}},
                      SoundFile{"wav16k_mono.wav", 16000, 1, {"-c:a", "pcm_s16le"}},
                      SoundFile{"wav16k_stereo.wav", 16000, 2, {"-c:a", "pcm_s16le"}},
                      SoundFile{"wav44k_mono.wav", 44100, 1, {"-c:a", "pcm_s16le"}},
                      SoundFile{"wav44k_stereo.wav", 44100, 2, {"-c:a", "pcm_s16le"}},
                      SoundFile{"wav48k_mono.wav", 48000, 1, {"-c:a", "pcm_s16le"}},
                      SoundFile{"wav48k_stereo.wav", 48000, 2, {"-c:a", "pcm_s16le"}},
                      SoundFile{"flac44k_stereo.flac", 44100, 2, {"-c:a", "flac"}},
                      SoundFile{"flac48k_mono.flac", 48000, 1, {"-c:a", "flac"}},
                      SoundFile{"mp3_44k_stereo.mp3", 44100, 2, {"-c:a", "libmp3lame", "-b:a", "128k"}},
                      SoundFile{"mp3_8k_mono.mp3", 8000, 1, {"-c:a", "libmp3lame", "-b:a", "32k"}},
                      SoundFile{"aac48k_stereo.aac", 48000, 2, {"-c:a", "aac"}},
                      SoundFile{"aac8k_mono.aac", 8000, 1, {"-c:a", "aac"}},
                      SoundFile{"aac8k_mono.mp4", 8000, 1, {"-c:a", "aac"}},
                      SoundFile{"aac8k_mono.3gp", 8000, 1, {"-c:a", "aac"}},
                      SoundFile{"aac44k_stereo.mp4", 44100, 2, {"-c:a", "aac"}}),
    [](const auto& info) {
        std::string name = info.param.name;
        std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
        return name;
    });

}  // namespace media_reader_sound_test

namespace media_reader_late_sound_test {

using namespace Qev;
using namespace Qev::ffmpeg;
using namespace Qev::testing;

// A movie whose sound (AAC noise) starts half a second after its pictures,
// in a container that keeps its times in milliseconds (MKV) and in one that
// keeps them in samples (MOV). The noise is coded as it is, not as noise of
// its band's level (which a decoder makes up from a random number that runs
// on from the stream's start, other after a seek than from the start).
class LateSound : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        file = MakeMediaFile(folder, std::string("late.") + GetParam(),
                             {TestPatternInput("25", 2),
                              {"-itsoffset", "0.5", "-f", "lavfi", "-i",
                               "anoisesrc=color=white:amplitude=0.5:seed=3:sample_rate=48000:duration=1.5"}},
                             {"-c:v", "mpeg4", "-q:v", "2", "-c:a", "aac", "-aac_pns", "0"});
    }
    tqc::testing::TestFolder folder;
    std::string file;
};

// The samples at `from` of the command's sound (silence past its end).
std::vector<std::int16_t> At(const std::vector<std::int16_t>& sound, std::int64_t from, std::size_t count)
{
    std::vector<std::int16_t> part(count, 0);
    for (std::size_t i = 0; i < count; ++i)
        if (std::size_t(from) + i < sound.size())
            part[i] = sound[std::size_t(from) + i];
    return part;
}

// At the sound's own rate and resampled (44100 Hz, where a seek's decoding
// must resample in step with the one from the start).
TEST_P(LateSound, TheSoundStartsLaterAndEverySeeksFirstSampleIsTheAskedOne)
{
    for (const int rate : {48000, 44100}) {
        SCOPED_TRACE(std::to_string(rate) + " Hz");
        const std::vector<std::int16_t> expected = SoundPlacedByFFmpeg(folder, file, 1, rate);
        // The command's own decoding places it: half a second of silence
        // first (the coder's own delay, 1024 samples, lies before it).
        ASSERT_GT(expected.size(), std::size_t(rate) * 3 / 2);
        const auto before = std::ptrdiff_t(rate * 0.47);
        EXPECT_EQ(std::count(expected.begin(), expected.begin() + before, std::int16_t(0)), before);
        EXPECT_LT(std::count(expected.begin() + rate / 2, expected.begin() + rate, std::int16_t(0)), 1000);
        const int samples = rate / 25;
        const std::int64_t request = 40'000;
        media_reader reader;
        ASSERT_TRUE(reader.open(file, kAudioStream | kVideoStream, &request, ""));
        auto audio = reader.first_audio_track();
        ASSERT_TRUE(audio);
        audio->set_output_format(AV_SAMPLE_FMT_S16, 1, rate, samples);
        // Played through, buffer by buffer: the command's sound from its
        // first sample, the pictures' 2 s long.
        EXPECT_EQ(reader.get_frame_count(), 50);
        std::vector<std::int16_t> buffer(static_cast<std::size_t>(samples));
        int wrong = 0;
        for (int frame = 0; frame < 50; ++frame) {
            audio->seek_to_frame(frame);
            audio->read_samples(buffer.data(), int(buffer.size() * sizeof(std::int16_t)));
            if (buffer != At(expected, std::int64_t(frame) * samples, buffer.size()) && ++wrong <= 3)
                ADD_FAILURE() << "buffer " << frame << " unlike the command's";
        }
        EXPECT_EQ(wrong, 0);
        // Seeks forth and back, before the sound, at its start, within a
        // frame of the coder, far and near: the first sample read is the
        // asked one.
        for (const double second : {1.25, 0.5, 0.0, 0.625, 0.4998, 1.458, 0.99998, 0.0257, 0.50002, 1.3889, 1.375}) {
            const auto at = std::int64_t(second * rate);
            SCOPED_TRACE("seek to sample " + std::to_string(at));
            ASSERT_TRUE(audio->seek_to_sample(at));
            EXPECT_EQ(audio->get_position(), at);
            audio->read_samples(buffer.data(), int(buffer.size() * sizeof(std::int16_t)));
            const std::vector<std::int16_t> due = At(expected, at, buffer.size());
            if (buffer != due) {
                std::size_t first = 0;
                while (buffer[first] == due[first])
                    ++first;
                ADD_FAILURE() << "unlike the command's from sample " << first << " (" << buffer[first] << " for "
                              << due[first] << ")";
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Containers, LateSound, ::testing::Values("mkv", "mov"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace media_reader_late_sound_test

namespace media_reader_cut_test {

using namespace Qev;
using namespace Qev::ffmpeg;
using namespace Qev::testing;

// The pictures of the file's first video stream that ffprobe decodes.
int FramesProbed(const tqc::testing::TestFolder& folder, const std::string& file)
{
    tqc::testing::TestProcess probe({QEV_FFPROBE, "-v", "quiet", "-count_frames", "-select_streams", "v:0",
                                     "-show_entries", "stream=nb_read_frames", "-of", "csv=p=0", file},
                                    folder / "probe.out", folder / "probe.err");
    EXPECT_TRUE(probe.Started());
    EXPECT_EQ(probe.Wait(), 0);
    return std::atoi(tqc::testing::ReadAll(folder / "probe.out").c_str());
}

// An MPEG-2 transport and program stream (4 s, 100 frames, B-frames) cut at
// 60 % of their bytes: the pictures after the cut that lost their
// references do not decode, nor count. The reader gives as many frames as
// ffprobe decodes, each the command's picture of its place, none twice,
// and nothing past them.
class CutFiles : public ::testing::TestWithParam<const char*> {};

TEST_P(CutFiles, GiveTheFramesThatDecodeEachOnce)
{
    tqc::testing::TestFolder folder;
    const std::string whole = MakeMediaFile(folder, std::string("whole.") + GetParam(),
                                            {TestPatternInput("25", 4), SineInput(4)},
                                            {"-c:v", "mpeg2video", "-q:v", "2", "-g", "12", "-bf", "2", "-c:a", "mp2"});
    const std::string bytes = tqc::testing::ReadAll(whole);
    const std::string cut = folder.Write(std::string("cut.") + GetParam(), bytes.substr(0, bytes.size() * 6 / 10));
    const int probed = FramesProbed(folder, cut);
    ASSERT_GT(probed, 50);
    ASSERT_LT(probed, 80);
    const std::vector<std::uint8_t> pictures = FramesDecodedByFFmpeg(folder, cut);
    const std::size_t frameBytes = 320 * 240 * 3;
    ASSERT_EQ(pictures.size(), frameBytes * std::size_t(probed));
    for (const int streams : {kVideoStream, kVideoStream | kAudioStream}) {
        SCOPED_TRACE(streams == kVideoStream ? "pictures" : "pictures and sound");
        const std::int64_t request = 40'000;
        media_reader reader;
        ASSERT_TRUE(reader.open(cut, streams, &request, ""));
        EXPECT_EQ(reader.get_frame_count(), probed);
        auto video = reader.first_video_track();
        std::vector<std::uint8_t> picture(frameBytes);
        std::vector<std::size_t> shown;
        for (int frame = 0; frame < reader.get_frame_count(); ++frame) {
            ASSERT_TRUE(video->seek_to_frame(frame)) << frame;
            ASSERT_TRUE(video->convert_to_bgr(picture.data(), 320 * 3));
            std::size_t best = 0;
            double bestPSNR = -1.0;
            for (std::size_t p = 0; p < std::size_t(probed); ++p) {
                const double psnr = PSNR(picture.data(), pictures.data() + frameBytes * p, frameBytes);
                if (psnr > bestPSNR)
                    bestPSNR = psnr, best = p;
            }
            shown.push_back(best);
        }
        // The last picture that decodes may be damaged by the cut: the ones
        // before it, each its own.
        for (std::size_t frame = 0; frame + 1 < shown.size(); ++frame)
            EXPECT_EQ(shown[frame], frame);
    }
}

INSTANTIATE_TEST_SUITE_P(MpegStreams, CutFiles, ::testing::Values("ts", "mpg"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace media_reader_cut_test
