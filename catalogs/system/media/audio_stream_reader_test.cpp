// The audio stream reader on sine tones made by the test (ffmpeg and sox):
// the samples as the ffmpeg command decodes them, the tone's frequency, the
// end times, seeks (and those a few blocks ahead, which decode on), the
// reused buffer, and names that give no audio.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include "catalogs/system/media/audio_stream_reader.h"
#include "catalogs/system/media/media_test_files.h"
#include "common/files/test_folder.h"

namespace Qev {
namespace audio_stream_reader_test {

using testing::AudioByCommand;
using testing::MediaFile;

constexpr TIME kBlock = 400'000;  // 40 ms

// Every block of the file, in order, and their start times.
std::vector<std::int16_t> ReadAll(CQevMMStreamAudioFileReader& reader, TIME block, std::vector<TIME>* starts = nullptr)
{
    std::vector<std::int16_t> samples;
    while (true) {
        const TIME end = reader.Read(block);
        const std::size_t values = reader.GetBufferSize() / sizeof(std::int16_t);
        if (values == 0)
            break;
        EXPECT_EQ(end - reader.GetLastStartTime(),
                  static_cast<TIME>(values / static_cast<std::size_t>(reader.GetChannelCount())) * 10'000'000 /
                      static_cast<TIME>(reader.GetSampleRate()));
        if (starts)
            starts->push_back(reader.GetLastStartTime());
        samples.insert(samples.end(), reader.GetBufferData(), reader.GetBufferData() + values);
    }
    return samples;
}

// The frequency of channel 0 from its upward zero crossings.
double FrequencyOf(const std::vector<std::int16_t>& samples, int channels, double rate)
{
    int crossings = 0;
    std::size_t first = 0, last = 0;
    for (std::size_t i = static_cast<std::size_t>(channels); i < samples.size(); i += static_cast<std::size_t>(channels))
        if (samples[i - static_cast<std::size_t>(channels)] < 0 && samples[i] >= 0) {
            if (crossings++ == 0)
                first = i;
            last = i;
        }
    if (crossings < 2)
        return 0.0;
    return (crossings - 1) * rate / (static_cast<double>(last - first) / channels);
}

TEST(AudioStreamReader, ReadsAStereoWaveFileSampleForSampleInBlocksOfTheAskedDuration)
{
    const std::string file = MediaFile("tone_48k_stereo.wav");
    CQevMMStreamAudioFileReader reader;
    reader.SetFileName(file.c_str());
    reader.Open();
    EXPECT_EQ(reader.GetSampleRate(), 48000.0);
    EXPECT_EQ(reader.GetChannelCount(), 2);
    EXPECT_EQ(reader.GetEndTime(), 20'000'000);

    std::vector<TIME> starts;
    const std::vector<std::int16_t> samples = ReadAll(reader, kBlock, &starts);
    EXPECT_EQ(samples, AudioByCommand(file));
    ASSERT_EQ(starts.size(), 50u);
    for (std::size_t i = 0; i < starts.size(); ++i)
        EXPECT_EQ(starts[i], static_cast<TIME>(i) * kBlock);
    EXPECT_EQ(reader.GetBufferFrames(), 1920);

    // Past the end a block holds nothing and the position stays.
    EXPECT_EQ(reader.Read(kBlock), 20'000'000);
    EXPECT_EQ(reader.GetLastStartTime(), 20'000'000);
    EXPECT_EQ(reader.GetBufferSize(), 0u);
}

struct ToneCase {
    const char* file;
    double rate;
    int channels;
    double frequency;
    TIME end;
    TIME endTolerance;
};

void PrintTo(const ToneCase& c, std::ostream* out) { *out << c.file; }

class AudioStreamReaderTone : public ::testing::TestWithParam<ToneCase> {};

TEST_P(AudioStreamReaderTone, KeepsTheFilesRateChannelsToneAndLength)
{
    const ToneCase& c = GetParam();
    CQevMMStreamAudioFileReader reader;
    const std::string file = MediaFile(c.file);
    reader.SetFileName(file.c_str());
    reader.Open();
    EXPECT_EQ(reader.GetSampleRate(), c.rate);
    EXPECT_EQ(reader.GetChannelCount(), c.channels);
    EXPECT_NEAR(static_cast<double>(reader.GetEndTime()), static_cast<double>(c.end),
                static_cast<double>(c.endTolerance));
    const std::vector<std::int16_t> samples = ReadAll(reader, 1764 * 10'000'000LL / 44100);
    EXPECT_NEAR(FrequencyOf(samples, c.channels, c.rate), c.frequency, c.frequency * 0.01);
    // Every sample the command decodes, to the last (within a step of the
    // 16-bit scale, where the decoder's own samples are floating point).
    const std::vector<std::int16_t> decoded = AudioByCommand(file);
    ASSERT_EQ(samples.size(), decoded.size());
    std::size_t differing = 0;
    for (std::size_t i = 0; i < samples.size(); ++i)
        differing += std::abs(samples[i] - decoded[i]) > 1 ? 1 : 0;
    EXPECT_EQ(differing, 0u) << "of " << samples.size() << " samples";
    // The end found at opening is where reading ends.
    EXPECT_EQ(reader.GetLastStartTime(), reader.GetEndTime());
}

INSTANTIATE_TEST_SUITE_P(Files, AudioStreamReaderTone,
                         ::testing::Values(ToneCase{"tone_44k_stereo.wav", 44100.0, 2, 1000.0, 20'000'000, 0},
                                           ToneCase{"tone_44k.mp3", 44100.0, 1, 1000.0, 20'000'000, 500'000},
                                           ToneCase{"tone_48k.mp3", 48000.0, 1, 1000.0, 20'000'000, 500'000},
                                           // Shorter than the last second probed: read from the start.
                                           ToneCase{"tone_short.wav", 48000.0, 1, 1000.0, 5'000'000, 0},
                                           ToneCase{"sox_3s_stereo.wav", 44100.0, 2, 660.0, 30'000'000, 0}));

TEST(AudioStreamReader, SeeksToTheSampleOfTheTimeFromTheStartToBeyondTheEnd)
{
    const std::string file = MediaFile("tone_48k_stereo.wav");
    const std::vector<std::int16_t> all = AudioByCommand(file);
    CQevMMStreamAudioFileReader reader;
    reader.SetFileName(file.c_str());
    reader.Open();
    struct SeekCase {
        TIME to;
        TIME start;
    };
    for (const SeekCase& c : {SeekCase{10'000'000, 10'000'000}, SeekCase{-5'000'000, 0}, SeekCase{2'500'000, 2'500'000},
                              SeekCase{0, 0}}) {
        SCOPED_TRACE(c.to);
        reader.Seek(c.to);
        reader.Read(kBlock);
        EXPECT_EQ(reader.GetLastStartTime(), c.start);
        ASSERT_EQ(reader.GetBufferSize(), 1920u * 4);
        const std::size_t first = static_cast<std::size_t>(c.start * 48000 / 10'000'000) * 2;
        EXPECT_TRUE(std::equal(reader.GetBufferData(), reader.GetBufferData() + 3840, all.begin() + first));
    }
    reader.Seek(30'000'000);
    reader.Read(kBlock);
    EXPECT_EQ(reader.GetBufferSize(), 0u);
    const TIME stuck = reader.GetLastStartTime();
    EXPECT_GE(stuck, reader.GetEndTime());
    reader.Read(kBlock);
    EXPECT_EQ(reader.GetLastStartTime(), stuck);
    // And back.
    reader.Seek(0);
    reader.Read(kBlock);
    EXPECT_EQ(reader.GetLastStartTime(), 0);
    EXPECT_EQ(reader.GetBufferSize(), 1920u * 4);
}

// A seek at most frames_before_seek blocks ahead decodes on to its time: the
// samples are those of reading on, also from an MP3.
TEST(AudioStreamReader, ASeekAFewBlocksAheadDecodesOnToItsTime)
{
    for (const char* name : {"tone_48k_stereo.wav", "tone_44k.mp3"}) {
        SCOPED_TRACE(name);
        const std::string file = MediaFile(name);
        CQevMMStreamAudioFileReader onward;
        onward.SetFileName(file.c_str());
        onward.Open();
        const std::vector<std::int16_t> all = ReadAll(onward, kBlock);
        CQevMMStreamAudioFileReader reader;
        reader.SetFileName(file.c_str());
        reader.SetFramesBeforeSeek(20);
        reader.Open();
        const auto channels = static_cast<std::size_t>(reader.GetChannelCount());
        const auto rate = static_cast<TIME>(reader.GetSampleRate());
        reader.Read(kBlock);
        // 10 blocks on, 20 (the most), and 5.3 (between two samples); then
        // back, which seeks: the time is the same, but the samples only from
        // the WAV (the MP3 decoder starts anew after a seek).
        const bool wave = std::string(name).ends_with(".wav");
        for (const TIME to : {TIME{11 * kBlock}, TIME{32 * kBlock}, TIME{35 * kBlock + 1'320'123}, TIME{kBlock}}) {
            SCOPED_TRACE(to);
            reader.Seek(to);
            reader.Read(kBlock);
            const auto frame = static_cast<std::size_t>((to * rate + 5'000'000) / 10'000'000);
            EXPECT_EQ(reader.GetLastStartTime(), static_cast<TIME>(frame) * 10'000'000 / rate);
            const std::size_t values = reader.GetBufferSize() / sizeof(std::int16_t);
            ASSERT_EQ(values, static_cast<std::size_t>(kBlock * rate / 10'000'000) * channels);
            ASSERT_LE((frame * channels) + values, all.size());
            if (to > kBlock || wave) {
                EXPECT_TRUE(std::equal(reader.GetBufferData(), reader.GetBufferData() + values,
                                       all.begin() + static_cast<std::ptrdiff_t>(frame * channels)));
            }
        }
    }
}

TEST(AudioStreamReader, ReusesItsBufferWhileTheBlockSizeStays)
{
    const std::string file = MediaFile("tone_48k_stereo.wav");
    CQevMMStreamAudioFileReader reader;
    reader.SetFileName(file.c_str());
    reader.Open();
    reader.Read(kBlock);
    const std::int16_t* buffer = reader.GetBufferData();
    reader.Read(kBlock);
    EXPECT_EQ(reader.GetBufferData(), buffer);
    EXPECT_EQ(reader.GetBufferFrames(), 1920);
    reader.Read(kBlock / 2);
    EXPECT_EQ(reader.GetBufferFrames(), 960);
    EXPECT_EQ(reader.GetBufferSize(), 960u * 4);
    EXPECT_EQ(reader.GetLastStartTime(), 2 * kBlock);
}

TEST(AudioStreamReader, KeepsTheFramesBeforeSeekCountAndReadsNamesLongerThanTwoHundredSixtyCharacters)
{
    CQevMMStreamAudioFileReader reader;
    EXPECT_EQ(reader.GetFramesBeforeSeek(), 20);
    reader.SetFramesBeforeSeek(-3);
    EXPECT_EQ(reader.GetFramesBeforeSeek(), 0);
    reader.SetFramesBeforeSeek(7);
    EXPECT_EQ(reader.GetFramesBeforeSeek(), 7);

    const tqc::testing::TestFolder folder;
    std::filesystem::path deep = folder.Path();
    while (deep.string().size() < 300)
        deep /= std::string(60, 'd');
    std::filesystem::create_directories(deep);
    const std::string file = (deep / "tone_short.wav").string();
    std::filesystem::copy_file(MediaFile("tone_short.wav"), file);
    ASSERT_GT(file.size(), 260u);
    reader.SetFileName(file.c_str());
    reader.Open();
    EXPECT_EQ(reader.GetEndTime(), 5'000'000);
}

TEST(AudioStreamReader, NamesWithoutAudioFailWithAnExceptionAtOnce)
{
    const tqc::testing::TestFolder folder;
    folder.Write("empty.wav", "");
    const std::string fifo = folder / "fifo.wav";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& name : {folder / "missing.wav", folder / "empty.wav", folder.Path(), fifo,
                                    MediaFile("random.bin"), MediaFile("grey_ffv1.mkv"), std::string()}) {
        SCOPED_TRACE(name);
        auto opening = std::async(std::launch::async, [&name] {
            CQevMMStreamAudioFileReader reader;
            reader.SetFileName(name.c_str());
            try {
                reader.Open();
            } catch (const std::exception& e) {
                return std::string(e.what());
            }
            return std::string("opened");
        });
        if (opening.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            // Release a reader caught on the FIFO before failing.
            const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0)
                ::close(writer);
            ADD_FAILURE() << "opening blocked";
        }
        const std::string outcome = opening.get();
        EXPECT_NE(outcome, "opened");
        EXPECT_FALSE(outcome.empty());
    }
}

}  // namespace audio_stream_reader_test
}  // namespace Qev
