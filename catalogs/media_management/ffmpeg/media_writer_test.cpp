// The writing layer making real files in the test's folder, read back with
// ffprobe and with the reading layer: the containers and codecs written, the
// tags, the audio buffering rules, scaling, formats without a file, every
// failure text and a lossless round trip.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <memory>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "catalogs/media_management/ffmpeg/encoder_tables.h"
#include "catalogs/media_management/ffmpeg/media_reader.h"
#include "catalogs/media_management/ffmpeg/media_writer.h"
#include "catalogs/media_management/testing/media_files.h"
#include "catalogs/media_management/testing/media_probe.h"
#include "common/files/test_folder.h"
#include "common/files/test_process.h"
#include "kernel/objects/exception_impl.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/samplefmt.h>
}

namespace media_writer_test {

using namespace Qev;
using namespace Qev::ffmpeg;
using namespace Qev::testing;
namespace pt = boost::property_tree;

constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr int kFrames = 25;
constexpr int kRate = 44100;

std::wstring Wide(const std::string& path) { return tqc::WideFileName(path); }

// A moving pattern: frame i, packed BGR with the row step given.
std::vector<std::uint8_t> Picture(int i, int width = kWidth, int height = kHeight, int step = kWidth * 3)
{
    std::vector<std::uint8_t> pixels(std::size_t(step) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = pixels.data() + std::size_t(y) * step + std::size_t(x) * 3;
            p[0] = std::uint8_t((x + i * 4) & 0xff);
            p[1] = std::uint8_t((y * 2) & 0xff);
            p[2] = std::uint8_t(((x / 16 + y / 16 + i) % 2) * 200 + 20);
        }
    return pixels;
}

// Stereo 16-bit: a 440 Hz sine on the left, 660 Hz on the right, from sample `first`.
std::vector<std::int16_t> Sound(std::size_t samples, std::size_t first = 0)
{
    std::vector<std::int16_t> sound(samples * 2);
    for (std::size_t i = 0; i < samples; ++i) {
        const double t = double(first + i) / kRate;
        sound[2 * i] = std::int16_t(std::lround(12000 * std::sin(2 * M_PI * 440 * t)));
        sound[2 * i + 1] = std::int16_t(std::lround(8000 * std::sin(2 * M_PI * 660 * t)));
    }
    return sound;
}

media_writer_metadata AllTags()
{
    media_writer_metadata tags;
    tags.set_title("A title");
    tags.set_artist("An artist");
    tags.set_copyright("Nobody");
    tags.set_comment("Made by a test");
    tags.set_album("An album");
    tags.set_year("2026");
    tags.set_track("7");
    tags.set_genre("Noise");
    return tags;
}

std::string FailureOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const CLogicExceptionImpl& e) {
        return e.GetDescription();
    } catch (const std::exception& e) {
        return std::string("another exception: ") + e.what();
    }
    return "";
}

class MediaWriter : public ::testing::Test {
protected:
    tqc::testing::TestFolder folder;
};

struct Pair {
    const char* format;
    const char* file;
    AVCodecID video;
    AVCodecID audio;
    const char* videoName;
    const char* audioName;
    // The tags the container keeps of the eight ("key=the name it reads
    // back as" where it renames one).
    std::vector<std::string> keptTags;
    // Where they are read back: the container's tags, or ("stream") the first
    // stream's.
    const char* tagsAt = "format.tags";
};

TEST_F(MediaWriter, ContainersAndCodecsAreWrittenAsConfigured)
{
    const std::vector<std::string> all = {"title", "artist", "copyright", "comment", "album", "genre", "track", "year"};
    const std::vector<Pair> pairs = {
        {"mp4", "movie.mp4", AV_CODEC_ID_MPEG4, AV_CODEC_ID_AAC, "mpeg4", "aac", {"title", "artist", "copyright", "comment", "album", "genre", "track"}},
        {"avi", "movie.avi", AV_CODEC_ID_MPEG4, AV_CODEC_ID_MP3, "mpeg4", "mp3", {"title", "artist", "copyright", "comment", "album=product", "genre", "track"}},
        {"matroska", "movie.mkv", AV_CODEC_ID_FFV1, AV_CODEC_ID_FLAC, "ffv1", "flac", all},
        {"wav", "sound.wav", AV_CODEC_ID_NONE, AV_CODEC_ID_PCM_S16LE, "", "pcm_s16le", {"title", "artist", "copyright", "comment", "album", "genre", "track"}},
        {"ogg", "sound.ogg", AV_CODEC_ID_NONE, AV_CODEC_ID_VORBIS, "", "vorbis", all, "stream"},
        {"mpeg", "movie.mpg", AV_CODEC_ID_MPEG2VIDEO, AV_CODEC_ID_MP2, "mpeg2video", "mp2", {}},
    };
    for (const Pair& p : pairs) {
        SCOPED_TRACE(p.format);
        if ((p.video && !avcodec_find_encoder(p.video)) || !avcodec_find_encoder(p.audio)) {
            std::cout << "[ SKIPPED  ] " << p.format << ": this FFmpeg has no encoder for " << p.videoName << " or "
                      << p.audioName << "\n";
            continue;
        }
        const std::string file = folder / p.file;
        ffmpeg_media_writer writer;
        writer.set_file_format(p.format);
        writer.set_video_codec(p.video);
        writer.set_audio_codec(p.audio);
        writer.set_video_parameters(kWidth, kHeight, 2'000'000, 1, 25);
        writer.set_audio_parameters(kRate, 2, AV_SAMPLE_FMT_S16, 128'000);
        writer.set_filename(Wide(file));
        ASSERT_NO_THROW(writer.open(AllTags()));
        const std::size_t perFrame = kRate / 25;
        for (int i = 0; i < kFrames; ++i) {
            if (p.video) {
                const auto picture = Picture(i);
                writer.write_video_frame(picture.data(), kWidth, kHeight, kWidth * 3);
            }
            const auto sound = Sound(perFrame, perFrame * std::size_t(i));
            writer.write_audio(sound.data(), sound.size() * sizeof(std::int16_t));
        }
        ASSERT_NO_THROW(writer.close());

        const pt::ptree probe = Probe(folder, file);
        const auto streams = Streams(probe);
        ASSERT_EQ(streams.size(), p.video ? 2u : 1u);
        double frameSeconds = 0.04;
        for (const auto& s : streams) {
            if (s.get<std::string>("codec_type") == "video") {
                EXPECT_EQ(s.get<std::string>("codec_name"), p.videoName);
                EXPECT_EQ(s.get<int>("width"), kWidth);
                EXPECT_EQ(s.get<int>("height"), kHeight);
                EXPECT_EQ(s.get<std::string>("r_frame_rate"), "25/1");
            } else {
                EXPECT_EQ(s.get<std::string>("codec_name"), p.audioName);
                EXPECT_EQ(s.get<int>("sample_rate"), kRate);
                EXPECT_EQ(s.get<int>("channels"), 2);
                if (!p.video)
                    frameSeconds = double(writer.audio_frame_size()) / kRate;
            }
        }
        // One second was written; the encoders' own delay and the padding of
        // the last audio frame make at most a frame more.
        const double duration = probe.get<double>("format.duration", 0.0);
        EXPECT_NEAR(duration, 1.0, frameSeconds + double(writer.audio_frame_size()) / kRate) << duration;
        std::map<std::string, std::string> expected;
        const media_writer_metadata tags = AllTags();
        const std::map<std::string, std::string> values = {
            {"title", tags.title}, {"artist", tags.artist}, {"copyright", tags.copyright}, {"comment", tags.comment},
            {"album", tags.album}, {"genre", tags.genre}, {"track", tags.track}, {"year", tags.year}};
        for (const auto& kept : p.keptTags) {
            const auto equals = kept.find('=');
            const std::string key = kept.substr(0, equals);
            expected[equals == std::string::npos ? key : kept.substr(equals + 1)] = values.at(key);
        }
        EXPECT_EQ(Tags(probe, p.tagsAt), expected);
    }
}


// A writer on folder/name with the codecs, 320 x 240 at 25 fps, 44100 Hz
// stereo 16-bit.
std::unique_ptr<ffmpeg_media_writer> Writer(const std::string& format, AVCodecID video, AVCodecID audio,
                                            const std::string& path)
{
    auto writer = std::make_unique<ffmpeg_media_writer>();
    writer->set_file_format(format);
    writer->set_video_codec(video);
    writer->set_audio_codec(audio);
    writer->set_video_parameters(kWidth, kHeight, 1'000'000, 1, 25);
    writer->set_audio_parameters(kRate, 2, AV_SAMPLE_FMT_S16, 128'000);
    writer->set_filename(Wide(path));
    return writer;
}

TEST_F(MediaWriter, OnlyTheWritersCodecsMakeStreamsAndOnlySetTagsAreWritten)
{
    // No video in a container whose own default is video.
    const std::string soundOnly = folder / "sound-only.mp4";
    auto writer = Writer("mp4", AV_CODEC_ID_NONE, AV_CODEC_ID_AAC, soundOnly);
    media_writer_metadata some;
    some.set_title("Only a title");
    some.set_genre("and a genre");
    writer->open(some);
    const auto sound = Sound(kRate / 2);
    writer->write_audio(sound.data(), sound.size() * sizeof(std::int16_t));
    writer->close();
    const pt::ptree probe = Probe(folder, soundOnly);
    const auto streams = Streams(probe);
    ASSERT_EQ(streams.size(), 1u);
    EXPECT_EQ(streams[0].get<std::string>("codec_type"), "audio");
    EXPECT_EQ(Tags(probe), (std::map<std::string, std::string>{{"title", "Only a title"}, {"genre", "and a genre"}}));

    // All empty: no tags at all.
    const std::string untagged = folder / "untagged.mkv";
    writer = Writer("matroska", AV_CODEC_ID_FFV1, AV_CODEC_ID_NONE, untagged);
    writer->open(media_writer_metadata{});
    const auto picture = Picture(0);
    writer->write_video_frame(picture.data(), kWidth, kHeight, kWidth * 3);
    writer->close();
    const pt::ptree bare = Probe(folder, untagged);
    ASSERT_EQ(Streams(bare).size(), 1u);
    EXPECT_TRUE(Tags(bare).empty());
}

TEST_F(MediaWriter, SoundIsBufferedToWholeFramesAndPaddedAtClose)
{
    const std::string file = folder / "buffered.wav";
    auto writer = Writer("wav", AV_CODEC_ID_NONE, AV_CODEC_ID_PCM_S16LE, file);
    writer->open({});
    // PCM takes any length: the writer's own frame.
    const int frame = writer->audio_frame_size();
    ASSERT_EQ(frame, kVariableAudioFrameSize);
    const auto sound = Sound(5000);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(sound.data());
    // Under one sample (stereo 16-bit is 4 bytes): nothing.
    writer->write_audio(bytes, 3);
    EXPECT_EQ(writer->buffered_samples(), 0);
    // Exactly one frame: straight through.
    writer->write_audio(bytes, std::size_t(frame) * 4);
    EXPECT_EQ(writer->buffered_samples(), 0);
    // A partial sample at the end is dropped; the head fills the buffer.
    writer->write_audio(bytes + frame * 4, 100 * 4 + 2);
    EXPECT_EQ(writer->buffered_samples(), 100);
    // Fills the buffered frame, then two whole frames, then a tail.
    const std::size_t rest = 5000 - std::size_t(frame) - 100;
    writer->write_audio(bytes + (frame + 100) * 4, rest * 4);
    EXPECT_EQ(writer->buffered_samples(), int((5000 - frame) % frame));
    writer->close();
    EXPECT_EQ(writer->buffered_samples(), 0);

    // 5000 samples written, rounded up to whole frames of 1024.
    const auto streams = Streams(Probe(folder, file));
    ASSERT_EQ(streams.size(), 1u);
    EXPECT_EQ(streams[0].get<long>("duration_ts"), 5120);
    // What was written comes back, then silence.
    media_reader reader;
    const std::int64_t request = 0;
    ASSERT_TRUE(reader.open(file, kAudioStream, &request, ""));
    auto audio = reader.first_audio_track();
    audio->set_output_format(AV_SAMPLE_FMT_S16, 2, kRate);
    std::vector<std::int16_t> back(5120 * 2);
    audio->read_samples(back.data(), int(back.size() * sizeof(std::int16_t)));
    EXPECT_TRUE(std::equal(sound.begin(), sound.end(), back.begin()));
    EXPECT_TRUE(std::all_of(back.begin() + 10000, back.end(), [](std::int16_t v) { return v == 0; }));
}

TEST_F(MediaWriter, EachNewSourceSizeGetsItsOwnScalerAndTheEncodedSizeStays)
{
    const std::string file = folder / "sizes.mp4";
    auto writer = Writer("mp4", AV_CODEC_ID_MPEG4, AV_CODEC_ID_NONE, file);
    writer->open({});
    const std::pair<int, int> sizes[] = {{320, 240}, {320, 240}, {640, 480}, {161, 97}, {161, 97}, {320, 240}};
    int i = 0;
    for (const auto& [w, h] : sizes) {
        // A padded row step.
        const int step = w * 3 + 5;
        const auto picture = Picture(i++, w, h, step);
        writer->write_video_frame(picture.data(), w, h, step);
    }
    EXPECT_EQ(writer->scaling_contexts_made(), 4);
    writer->close();
    const auto streams = Streams(Probe(folder, file));
    ASSERT_EQ(streams.size(), 1u);
    EXPECT_EQ(streams[0].get<int>("width"), kWidth);
    EXPECT_EQ(streams[0].get<int>("height"), kHeight);
    EXPECT_EQ(streams[0].get<int>("nb_read_packets"), 6);
}

TEST_F(MediaWriter, AFormatWithoutAFileOpensNone)
{
    const std::string file = folder / "nothing.out";
    auto writer = Writer("null", AV_CODEC_ID_MPEG4, AV_CODEC_ID_PCM_S16LE, file);
    writer->open({});
    const auto picture = Picture(0);
    writer->write_video_frame(picture.data(), kWidth, kHeight, kWidth * 3);
    const auto sound = Sound(3000);
    writer->write_audio(sound.data(), sound.size() * sizeof(std::int16_t));
    writer->close();
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(MediaWriter, EveryFailureHasItsText)
{
    const std::string fifo = folder / "fifo.mp4";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::string what;
        std::string format;
        int video;
        int audio;
        std::string path;
        std::string text;
        int timeBaseDenominator = 25;
        int sampleRate = kRate;
        int sampleFormat = AV_SAMPLE_FMT_S16;
        int channels = 2;
        int width = kWidth;
    };
    const std::vector<Case> cases = {
        {"unknown format", "no-such-format", AV_CODEC_ID_MPEG4, 0, folder / "a.mp4", "Invalid File format"},
        {"empty format", "", AV_CODEC_ID_MPEG4, 0, folder / "a.mp4", "Invalid File format"},
        {"no stream", "mp4", 0, 0, folder / "a.mp4", "No stream to write: neither a video nor an audio codec is set"},
        {"unknown video codec", "mp4", 987654, 0, folder / "a.mp4", "codec not found"},
        {"unknown audio codec", "mp4", 0, 987654, folder / "a.mp4", "codec not found"},
        {"missing folder", "mp4", AV_CODEC_ID_MPEG4, 0, folder / "missing/a.mp4",
         "Unable to open file: No such file or directory"},
        {"a folder", "mp4", AV_CODEC_ID_MPEG4, 0, folder.Path(), "Unable to open file: Is a directory"},
        {"a FIFO", "mp4", AV_CODEC_ID_MPEG4, 0, fifo,
         "Unable to open file: \"" + fifo + "\" is not a regular file (a FIFO, a device or a socket)"},
        // MPEG-4 part 2 cannot code a time base above 16 bits.
        {"video encoder refusing", "mp4", AV_CODEC_ID_MPEG4, 0, folder / "a.mp4",
         "could not open codec: Invalid argument", 100000},
        {"audio encoder refusing", "mpeg", 0, AV_CODEC_ID_MP2, folder / "a.mpg",
         "codec not opened: Invalid argument", 25, 12345},
        {"planar input", "wav", 0, AV_CODEC_ID_PCM_S16LE, folder / "a.wav", "codec not opened: Invalid argument", 25,
         kRate, AV_SAMPLE_FMT_S16P},
        {"no sample format", "wav", 0, AV_CODEC_ID_PCM_S16LE, folder / "a.wav", "codec not opened: Invalid argument", 25,
         kRate, 77},
        {"no time base", "mp4", AV_CODEC_ID_MPEG4, 0, folder / "a.mp4", "could not open codec: Invalid argument", 0},
        {"no sample rate", "wav", 0, AV_CODEC_ID_PCM_S16LE, folder / "a.wav", "codec not opened: Invalid argument", 25, 0},
        {"no channels", "wav", 0, AV_CODEC_ID_PCM_S16LE, folder / "a.wav", "codec not opened: Invalid argument", 25, kRate, AV_SAMPLE_FMT_S16, 0},
        {"a huge picture", "mp4", AV_CODEC_ID_MPEG4, 0, folder / "a.mp4", "could not open codec: Invalid argument", 25, kRate, AV_SAMPLE_FMT_S16, 2,
         1 << 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ffmpeg_media_writer writer;
        writer.set_file_format(c.format);
        writer.set_video_codec(c.video);
        writer.set_audio_codec(c.audio);
        writer.set_video_parameters(c.width, kHeight, 1'000'000, 1, c.timeBaseDenominator);
        writer.set_audio_parameters(c.sampleRate, c.channels, c.sampleFormat, 128'000);
        writer.set_filename(Wide(c.path));
        // Bounded: a FIFO must not hold the writer.
        auto failure = std::async(std::launch::async, [&] { return FailureOf([&] { writer.open({}); }); });
        ASSERT_EQ(failure.wait_for(std::chrono::seconds(30)), std::future_status::ready);
        const std::string failed = failure.get();
        // An encoder's refusal names the codec and its settings after the reason.
        const bool encoder = c.text.rfind("codec not opened", 0) == 0 || c.text.rfind("could not open codec", 0) == 0;
        if (encoder) {
            EXPECT_EQ(failed.substr(0, c.text.size() + 2), c.text + " (") << failed;
            const AVCodecID codec = static_cast<AVCodecID>(c.audio != 0 ? c.audio : c.video);
            EXPECT_NE(failed.find(std::string(c.audio != 0 ? "audio" : "video") + " codec " + avcodec_get_name(codec)),
                      std::string::npos)
                << failed;
        } else {
            EXPECT_EQ(failed, c.text);
        }
        EXPECT_FALSE(writer.is_opened());
        // Closing after a failed open does nothing; writing is refused.
        EXPECT_EQ(FailureOf([&] { writer.close(); }), "");
        const auto picture = Picture(0);
        EXPECT_EQ(FailureOf([&] { writer.write_video_frame(picture.data(), kWidth, kHeight, kWidth * 3); }),
                  "ffmpeg_media_writer::write_video_frame - the writer is not open");
    }
    // Nothing was left behind but the FIFO and the folder's own files.
    EXPECT_FALSE(std::filesystem::exists(folder / "a.mp4"));
    EXPECT_FALSE(std::filesystem::exists(folder / "a.wav"));
}

TEST_F(MediaWriter, AClosedWriterRefusesEverything)
{
    const std::string file = folder / "closed.wav";
    auto writer = Writer("wav", AV_CODEC_ID_NONE, AV_CODEC_ID_PCM_S16LE, file);
    writer->open({});
    writer->close();
    EXPECT_FALSE(writer->is_opened());
    const auto sound = Sound(100);
    EXPECT_EQ(FailureOf([&] { writer->write_audio(sound.data(), sound.size() * 2); }),
              "ffmpeg_media_writer::write_audio - the writer is not open");
    EXPECT_EQ(FailureOf([&] { writer->close(); }), "");
    EXPECT_EQ(FailureOf([&] { writer->open({}); }), "ffmpeg_media_writer::open - the writer has already been opened");
}

TEST_F(MediaWriter, LosslessFilesComeBackThroughTheReadingLayer)
{
    const std::string file = folder / "lossless.mkv";
    auto writer = Writer("matroska", AV_CODEC_ID_FFV1, AV_CODEC_ID_PCM_S16LE, file);
    writer->open({});
    constexpr int frames = 10;
    const std::size_t perFrame = kRate / 25;
    std::vector<std::uint8_t> written;
    for (int i = 0; i < frames; ++i) {
        const auto picture = Picture(i);
        written.insert(written.end(), picture.begin(), picture.end());
        writer->write_video_frame(picture.data(), kWidth, kHeight, kWidth * 3);
        const auto sound = Sound(perFrame, perFrame * std::size_t(i));
        writer->write_audio(sound.data(), sound.size() * sizeof(std::int16_t));
    }
    writer->close();

    // The pictures are coded in 4:2:2: the reading layer gives exactly what
    // the ffmpeg command decodes, close to what was written.
    const std::vector<std::uint8_t> decoded = DecodedByFFmpeg(folder, file);
    const std::size_t frameBytes = std::size_t(kWidth) * kHeight * 3;
    ASSERT_EQ(decoded.size(), frameBytes * frames);
    media_reader reader;
    const std::int64_t request = 0;
    ASSERT_TRUE(reader.open(file, kAudioStream | kVideoStream, &request, ""));
    auto video = reader.first_video_track();
    std::vector<std::uint8_t> picture(frameBytes);
    for (int i = 0; i < frames; ++i) {
        ASSERT_TRUE(video->seek_to_frame(i)) << i;
        ASSERT_TRUE(video->convert_to_bgr(picture.data(), kWidth * 3));
        EXPECT_TRUE(std::equal(picture.begin(), picture.end(), decoded.begin() + std::ptrdiff_t(frameBytes * i)))
            << "frame " << i;
        EXPECT_GT(PSNR(picture.data(), written.data() + frameBytes * i, frameBytes), 30.0) << "frame " << i;
    }
    // The sound exactly.
    auto audio = reader.first_audio_track();
    audio->set_output_format(AV_SAMPLE_FMT_S16, 2, kRate);
    std::vector<std::int16_t> back(perFrame * frames * 2);
    audio->read_samples(back.data(), int(back.size() * sizeof(std::int16_t)));
    EXPECT_EQ(back, Sound(perFrame * frames));
}

TEST_F(MediaWriter, AFailedWriteRaisesItsTextAndTheWriterStaysSound)
{
    struct Case {
        const char* format;
        const char* name;
        AVCodecID video;
        AVCodecID audio;
        const char* text;
    };
    for (const Case& c : {Case{"avi", "full.avi", AV_CODEC_ID_FFV1, AV_CODEC_ID_NONE,
                               "Error while writing video frame: File too large"},
                          Case{"wav", "full.wav", AV_CODEC_ID_NONE, AV_CODEC_ID_PCM_S16LE,
                               "Error while writing audio frame: File too large"}}) {
        SCOPED_TRACE(c.format);
        auto writer = Writer(c.format, c.video, c.audio, folder / c.name);
        writer->open({});
        const auto picture = Picture(0);
        const auto sound = Sound(kRate);
        std::string failure;
        {
            const FileSizeLimit limit(256 * 1024);
            for (int i = 0; i < 200 && failure.empty(); ++i)
                failure = FailureOf([&] {
                    if (c.video)
                        writer->write_video_frame(picture.data(), kWidth, kHeight, kWidth * 3);
                    else
                        writer->write_audio(sound.data(), sound.size() * sizeof(std::int16_t));
                });
            // Finishing the file fails too; everything is freed all the same.
            FailureOf([&] { writer->close(); });
        }
        EXPECT_EQ(failure, c.text);
        EXPECT_FALSE(writer->is_opened());
        EXPECT_EQ(FailureOf([&] { writer->close(); }), "");
    }
}

// The end of a file that the disk refuses (the trailer, the last flush of
// the file's buffer) is a failure of the close, not a success: an MP4 holds
// its last fragment until the close writes it.
TEST_F(MediaWriter, AnEndTheDiskRefusesFailsTheClose)
{
    const std::string file = folder / "end.mp4";
    auto writer = Writer("mp4", AV_CODEC_ID_MPEG4, AV_CODEC_ID_NONE, file);
    writer->open({});
    const auto header = std::filesystem::file_size(file);
    std::string failure;
    {
        const FileSizeLimit limit(header + 64);
        for (int i = 0; i < 3; ++i)
            writer->write_video_frame(Picture(i).data(), kWidth, kHeight, kWidth * 3);
        failure = FailureOf([&] { writer->close(); });
    }
    // The muxer's end goes to the file's buffer, whose flush at the close fails.
    EXPECT_TRUE(failure == "Error while writing the end of the file: File too large" ||
                failure == "Error while closing the file: File too large")
        << failure;
    EXPECT_FALSE(writer->is_opened());
}

// The packets reach the file as they are made: an MP4 is written as
// fragments of at most half a second, each readable once written, so that a
// file whose writer never closed it reads up to its last fragment.
TEST_F(MediaWriter, AnUnclosedMp4ReadsUpToItsLastFragment)
{
    const std::string file = folder / "open.mp4";
    auto writer = Writer("mp4", AV_CODEC_ID_MPEG4, AV_CODEC_ID_NONE, file);
    writer->open({});
    for (int i = 0; i < 50; ++i)
        writer->write_video_frame(Picture(i).data(), kWidth, kHeight, kWidth * 3);
    // A copy as the file stands, the writer still open.
    const std::string copy = folder / "copy.mp4";
    std::filesystem::copy_file(file, copy);
    const auto streams = Streams(Probe(folder, copy));
    ASSERT_EQ(streams.size(), 1u);
    EXPECT_GE(streams[0].get<int>("nb_read_packets"), 36);
    writer->close();
    EXPECT_EQ(Streams(Probe(folder, file))[0].get<int>("nb_read_packets"), 50);
}

// The last sound packet's end that ffprobe finds in a file, in seconds.
double SoundEnd(const tqc::testing::TestFolder& folder, const std::string& file)
{
    tqc::testing::TestProcess probe({QEV_FFPROBE, "-v", "error", "-select_streams", "a:0", "-show_entries",
                                     "packet=pts_time,duration_time", "-of", "csv=p=0", file},
                                    folder / "packets.out", folder / "packets.err");
    EXPECT_EQ(probe.Wait(), 0) << probe.Err();
    std::istringstream lines(probe.Out());
    std::string line, last;
    while (std::getline(lines, line))
        if (!line.empty())
            last = line;
    if (last.empty())
        return 0.0;
    const std::size_t comma = last.find(',');
    return std::stod(last.substr(0, comma)) + (comma == std::string::npos ? 0.0 : std::stod(last.substr(comma + 1)));
}

// A picture stream that pauses (a patch whose pictures stop changing, a
// camera that stalls) holds the sound back half a second at most: an
// unclosed file holds the sound of all but its last second, in the
// containers that interleave (FFmpeg's default let it wait 10 s: an MP4
// whose pictures stopped held no sound at all).
TEST_F(MediaWriter, AStreamThatPausesHoldsTheOtherBackHalfASecondAtMost)
{
    for (const char* format : {"mp4", "matroska", "mov", "nut", "avi"}) {
        SCOPED_TRACE(format);
        const std::string file = folder / (std::string("paused.") + format);
        auto writer = Writer(format, AV_CODEC_ID_MPEG4, AV_CODEC_ID_AAC, file);
        writer->open({});
        for (int i = 0; i < 3; ++i)
            writer->write_video_frame(Picture(i).data(), kWidth, kHeight, kWidth * 3);
        const auto sound = Sound(1024, 0);
        for (int chunk = 0; chunk * 1024 < 5 * kRate; ++chunk)
            writer->write_audio(Sound(1024, std::size_t(chunk) * 1024).data(), sound.size() * sizeof(std::int16_t));
        const std::string copy = folder / (std::string("paused-copy.") + format);
        std::filesystem::copy_file(file, copy, std::filesystem::copy_options::overwrite_existing);
        EXPECT_GE(SoundEnd(folder, copy), 4.0);
        writer->close();
        EXPECT_NEAR(SoundEnd(folder, file), 5.0, 0.1);
    }
}

// Raw pictures in NUT are labelled with the layout they are in (the
// container's first raw tag labelled them RGB 5:5:5 and every player showed
// noise), and read back as written.
TEST_F(MediaWriter, RawPicturesInNutAreLabelledWithTheirLayout)
{
    const std::string file = folder / "raw.nut";
    auto writer = Writer("nut", AV_CODEC_ID_RAWVIDEO, AV_CODEC_ID_NONE, file);
    writer->open({});
    for (int i = 0; i < 3; ++i)
        writer->write_video_frame(Picture(i).data(), kWidth, kHeight, kWidth * 3);
    writer->close();
    const auto streams = Streams(Probe(folder, file));
    ASSERT_EQ(streams.size(), 1u);
    EXPECT_EQ(streams[0].get<std::string>("codec_name"), "rawvideo");
    EXPECT_EQ(streams[0].get<std::string>("pix_fmt"), "yuv422p");
    EXPECT_EQ(streams[0].get<int>("nb_read_packets"), 3);
}

// The layer's table of the containers that read after a crash, and the
// warning of any other.
TEST(MediaWriterContainers, ThoseThatDoNotReadAfterACrashAreSaidSo)
{
    for (const ContainerSurvival& c : SurvivingContainers()) {
        EXPECT_NE(c.survival, Survival::WholeAtEnd) << c.name;
        EXPECT_EQ(WholeOnlyAtEndWarning(c.name), "") << c.name;
        EXPECT_EQ(SurvivalOf(c.name), c.survival);
    }
    for (const char* name : {"mpeg", "flv", "mxf", "gif"}) {
        EXPECT_EQ(SurvivalOf(name), Survival::WholeAtEnd) << name;
        const std::string warning = WholeOnlyAtEndWarning(name);
        EXPECT_EQ(warning.rfind("The container \"" + std::string(name) + "\" is whole only at its end", 0), 0u)
            << warning;
        EXPECT_NE(warning.find("mp4, mov"), std::string::npos) << warning;
    }
}

TEST_F(MediaWriter, AFrameNoScalerTakesIsRefused)
{
    auto writer = Writer("mp4", AV_CODEC_ID_MPEG4, AV_CODEC_ID_NONE, folder / "empty-frame.mp4");
    writer->open({});
    const auto picture = Picture(0);
    for (const auto& [w, h] : {std::pair{0, 0}, std::pair{-5, 10}, std::pair{kWidth, 0}}) {
        EXPECT_EQ(FailureOf([&] { writer->write_video_frame(picture.data(), w, h, kWidth * 3); }),
                  "Cannot initialize the conversion context")
            << w << " x " << h;
    }
    // The writer goes on with the next good frame.
    writer->write_video_frame(picture.data(), kWidth, kHeight, kWidth * 3);
    writer->close();
    const auto streams = Streams(Probe(folder, folder / "empty-frame.mp4"));
    ASSERT_EQ(streams.size(), 1u);
    EXPECT_EQ(streams[0].get<int>("nb_read_packets"), 1);
}

TEST_F(MediaWriter, AWideFileNameIsWrittenAsUtf8)
{
    ffmpeg_media_writer writer;
    writer.set_file_format("wav");
    writer.set_audio_codec(AV_CODEC_ID_PCM_S16LE);
    writer.set_audio_parameters(kRate, 2, AV_SAMPLE_FMT_S16, 0);
    const std::wstring name = Wide(folder.Path()) + L"/\u00e9t\u00e9 \u266b \U0001f3b5.wav";
    writer.set_filename(name);
    EXPECT_EQ(writer.filename(), name);
    writer.open({});
    const auto sound = Sound(2048);
    writer.write_audio(sound.data(), sound.size() * sizeof(std::int16_t));
    writer.close();
    const std::string utf8 = folder / "\xc3\xa9t\xc3\xa9 \xe2\x99\xab \xf0\x9f\x8e\xb5.wav";
    ASSERT_TRUE(std::filesystem::is_regular_file(utf8));
    EXPECT_EQ(Streams(Probe(folder, utf8)).size(), 1u);
}

// Each picture written is read back, the last one too: it lasts one frame.
TEST(MediaWriterPictures, EveryPictureWrittenIsInTheFile)
{
    tqc::testing::TestFolder folder;
    for (const char* format : {"mp4", "matroska", "avi"}) {
        const std::string file = folder / (std::string("pictures.") + format);
        {
            ffmpeg_media_writer writer;
            writer.set_file_format(format);
            writer.set_video_codec(AV_CODEC_ID_MPEG4);
            writer.set_video_parameters(kWidth, kHeight, 2'000'000, 1, 25);
            writer.set_filename(Wide(file));
            writer.open(media_writer_metadata());
            for (int i = 0; i < 8; ++i) {
                const auto picture = Picture(i);
                writer.write_video_frame(picture.data(), kWidth, kHeight, kWidth * 3);
            }
            writer.close();
        }
        tqc::testing::TestProcess run({QEV_FFPROBE, "-v", "error", "-count_frames", "-show_entries",
                                       "stream=nb_read_frames", "-of", "csv=p=0", file},
                                      folder / "count.txt", folder / "count.err");
        ASSERT_TRUE(run.Started());
        ASSERT_EQ(run.Wait(), 0) << run.Err();
        std::ifstream in(folder / "count.txt");
        int packets = 0;
        in >> packets;
        EXPECT_EQ(packets, 8) << format;
    }
}

// ---- The block's lists ------------------------------------------------------------------

TEST(EncoderTables, BuiltOnceSortedWithEveryEncoderFoundByItsText)
{
    const encoder_tables& tables = EncoderTables();
    EXPECT_EQ(&EncoderTables(), &tables);
    EXPECT_EQ(EncoderTableBuilds(), 1);
    for (const auto* list : {&tables.formats, &tables.videoEncoders, &tables.audioEncoders}) {
        ASSERT_FALSE(list->empty());
        EXPECT_TRUE(std::is_sorted(list->begin(), list->end()));
    }
    EXPECT_NE(std::find(tables.formats.begin(), tables.formats.end(), "mp4"), tables.formats.end());
    for (const std::string& text : tables.videoEncoders)
        EXPECT_EQ(avcodec_get_type(static_cast<AVCodecID>(EncoderCodecId(text))), AVMEDIA_TYPE_VIDEO) << text;
    for (const std::string& text : tables.audioEncoders)
        EXPECT_EQ(avcodec_get_type(static_cast<AVCodecID>(EncoderCodecId(text))), AVMEDIA_TYPE_AUDIO) << text;
    const auto mpeg4 = tables.byText.find(EncoderDisplayName("mpeg4", avcodec_find_encoder_by_name("mpeg4")->long_name));
    ASSERT_NE(mpeg4, tables.byText.end());
    EXPECT_EQ(mpeg4->second.codecId, AV_CODEC_ID_MPEG4);
    EXPECT_EQ(EncoderCodecId("no such encoder"), 0);
    EXPECT_EQ(EncoderTableBuilds(), 1);
}

TEST(EncoderTables, ANullLongNameShowsTheShortNameTwice)
{
    EXPECT_EQ(EncoderDisplayName("x", nullptr), "x - x");
    EXPECT_EQ(EncoderDisplayName("x", ""), "x - x");
    EXPECT_EQ(EncoderDisplayName("aac", "AAC (Advanced Audio Coding)"), "aac - AAC (Advanced Audio Coding)");
}

}  // namespace media_writer_test
