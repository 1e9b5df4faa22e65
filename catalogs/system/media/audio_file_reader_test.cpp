// AudioFileReader made by the kernel from the module, on sine tones made by
// the test: buffer sizes and periods, the samples it plays at the file's
// rate and at another, the player's states on the test clock, the end of the
// file, gotos, file changes while playing, bad files, a master with its slave,
// and a master whose slave is not ready (one case waits out the 10 s limit).
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "catalogs/system/media/audio_file_reader.h"
#include "catalogs/system/media/media_test_files.h"
#include "common/files/test_folder.h"
#include "common/media/riff_wave.h"
#include "qev/IAudioBuffer.h"
#include "qev/IScalarDatatypes.h"
#include "qev/ITimeSeries.h"
#include "sdk/testing/catalog_kernel.h"
#include "sdk/testing/parameter_events.h"
#include "sdk/testing/run_state.h"

namespace Qev {
namespace audio_file_reader_test {

using testing::AudioByCommand;
using testing::DrivenBlock;
using testing::MediaFile;

constexpr const char* kReader = "audio_file_reader_mmstream";
constexpr TIME kPeriod = 400'000;
constexpr TIME kUnknown = CAudioFileReaderImplMMStream::kUnknownTime;

TEST(AudioFileReaderShape, GivesSamplesAndPeriodByTheBufferingType)
{
    struct Case {
        std::int32_t buffering;
        double rate;
        std::int32_t samples;
        TIME bufferTime;
        double fps;
        std::int32_t expectedSamples;
        TIME expectedPeriod;
    };
    for (const Case& c : {Case{0, 44100.0, 1764, 0, 0.0, 1764, 400'000}, Case{0, 48000.0, 1920, 0, 0.0, 1920, 400'000},
                          Case{0, 44100.5, 441, 0, 0.0, 441, 100'000}, Case{1, 44100.0, 0, 400'000, 0.0, 1764, 400'000},
                          Case{1, 48000.0, 0, 200'000, 0.0, 960, 200'000},
                          Case{2, 44100.0, 0, 0, 29.97, 1471, 10'000'000 / 29}, Case{2, 48000.0, 0, 0, 25.0, 1920, 400'000},
                          Case{7, 44100.0, 1764, 0, 0.0, 1764, 123}}) {
        SCOPED_TRACE(c.buffering);
        const auto shape = CAudioFileReaderImplMMStream::ShapeFor(c.buffering, c.rate, c.samples, c.bufferTime, c.fps, 123);
        EXPECT_EQ(shape.samples, c.expectedSamples);
        EXPECT_EQ(shape.period, c.expectedPeriod);
    }
}

// A rate or a buffer size whose period is no tick of the patch clock (the
// reader would be due at every pass) is refused with its message; a stored
// one fails the Init. Rates and frame counts beyond TIME give no period.
TEST(AudioFileReaderShape, ARateOrSizeThatGivesNoPeriodOfTheClockIsRefused)
{
    EXPECT_EQ(CAudioFileReaderImplMMStream::ShapeFor(0, 1e300, 1764, 0, 0.0, 123).period, 0);
    EXPECT_EQ(CAudioFileReaderImplMMStream::ShapeFor(2, 44100.0, 0, 0, 1e300, 123).period, 0);
    constexpr std::int32_t kByTime = 1;
    constexpr std::int32_t kByFramesPerSecond = 2;
    DrivenBlock reader(kReader, "system");
    EXPECT_FALSE(reader.SetDouble("sampling_rate", 1e12));
    EXPECT_FALSE(reader.SetDouble("sampling_rate", 1e300));
    EXPECT_EQ(reader.messages.front(),
              "3: AudioFileReader: the sampling rate 1e+12 and the buffer size give buffers of 1764 samples every 0 "
              "ticks of 100 ns, a period that the patch clock has not: it must be at least one tick.\n");
    ASSERT_TRUE(reader.SetDouble("sampling_rate", 44100.0));
    ASSERT_TRUE(reader.SetInt("type_of_buffering", kByTime));
    EXPECT_FALSE(reader.SetValue("buffer_time", "time", nullptr, [](IDatatype* d) { dynamic_cast<ITime&>(*d).SetValue(0); }));
    EXPECT_FALSE(reader.SetValue("buffer_time", "time", nullptr, [](IDatatype* d) { dynamic_cast<ITime&>(*d).SetValue(-400'000); }));
    ASSERT_TRUE(reader.SetValue("buffer_time", "time", nullptr, [](IDatatype* d) { dynamic_cast<ITime&>(*d).SetValue(200'000); }));
    ASSERT_TRUE(reader.SetInt("type_of_buffering", kByFramesPerSecond));
    EXPECT_FALSE(reader.SetDouble("frame_per_second", 2e7));
    EXPECT_FALSE(reader.SetDouble("frame_per_second", 1e300));
    ASSERT_TRUE(reader.SetDouble("frame_per_second", 50.0));
    ASSERT_TRUE(reader.Start());
    EXPECT_EQ(reader.Operations().GetSchedulingInfo()->GetTimeBasedActivationInfo()->GetPeriod(), 200'000);
}

IAudioBuffer& Buffer(DrivenBlock& reader) { return dynamic_cast<IAudioBuffer&>(*reader.Output("audio_stream")); }

std::vector<double> Channel(DrivenBlock& reader, std::int32_t channel)
{
    auto& series = dynamic_cast<ITimeSeries&>(Buffer(reader));
    std::vector<double> samples(static_cast<std::size_t>(series.GetNumSamples()));
    Buffer(reader).GetChannelData(channel, samples.data());
    return samples;
}

bool Silent(DrivenBlock& reader)
{
    for (std::int32_t c = 0; c < dynamic_cast<ITimeSeries&>(Buffer(reader)).GetNumChannels(); ++c)
        for (double s : Channel(reader, c))
            if (s != 0.0)
                return false;
    return true;
}

// A reader of the file at the rate, one period of `samples` per buffer.
void Configure(DrivenBlock& reader, const std::string& file, double rate, std::int32_t samples)
{
    ASSERT_TRUE(reader.SetString("filename", file));
    ASSERT_TRUE(reader.SetDouble("sampling_rate", rate));
    ASSERT_TRUE(reader.SetInt("number_of_samples", samples));
}

// The role (1 master, 2 slave) under the master id.
void Synchronise(DrivenBlock& reader, const char* masterID, std::int32_t role)
{
    ASSERT_TRUE(reader.SetString("master_id", masterID));
    ASSERT_TRUE(reader.SetInt("sync_type", role));
}

bool Started(DrivenBlock& reader)
{
    if (!reader.Start())
        return false;
    testing::SetRunning(reader, true);
    return true;
}

// An execution one period after the last (the first at the clock's time):
// whether audio_stream was emitted.
bool Step(DrivenBlock& reader, TIME advance = kPeriod)
{
    reader.Clock().now += advance - 1;
    EXPECT_TRUE(reader.Execute());
    return reader.Renewed("audio_stream");
}

bool SetTime(DrivenBlock& reader, const char* id, TIME value)
{
    return reader.SetValue(id, "time", nullptr, [&](IDatatype* d) { dynamic_cast<ITime&>(*d).SetValue(value); });
}

double FrequencyOf(const std::vector<double>& samples, double rate)
{
    int crossings = 0;
    std::size_t first = 0, last = 0;
    for (std::size_t i = 1; i < samples.size(); ++i)
        if (samples[i - 1] < 0.0 && samples[i] >= 0.0) {
            if (crossings++ == 0)
                first = i;
            last = i;
        }
    return crossings < 2 ? 0.0 : (crossings - 1) * rate / static_cast<double>(last - first);
}

TEST(AudioFileReader, PlaysAStereoFileAtItsOwnRateSampleForSample)
{
    const std::string file = MediaFile("tone_48k_stereo.wav");
    const std::vector<std::int16_t> all = AudioByCommand(file);
    DrivenBlock reader(kReader, "system");
    Configure(reader, file, 48000.0, 1920);
    ASSERT_TRUE(Started(reader));
    for (int k = 0; k < 10; ++k) {
        SCOPED_TRACE(k);
        ASSERT_TRUE(Step(reader));
        EXPECT_EQ(Buffer(reader).GetMediaTime(), k * kPeriod);
        EXPECT_EQ(Buffer(reader).GetDuration(), kPeriod);
        for (std::int32_t c = 0; c < 2; ++c) {
            const std::vector<double> samples = Channel(reader, c);
            ASSERT_EQ(samples.size(), 1920u);
            for (std::size_t i = 0; i < samples.size(); ++i)
                ASSERT_EQ(samples[i], all[(static_cast<std::size_t>(k) * 1920 + i) * 2 + static_cast<std::size_t>(c)] / 32768.0)
                    << "sample " << i << " of channel " << c;
        }
    }
    reader.Finish();
}

// The bytes of a mono 16-bit wave file of `frames` silent frames with an
// impulse of half the full scale at each position.
std::string Impulses(std::uint32_t rate, std::uint32_t frames, const std::vector<std::uint32_t>& impulses)
{
    std::vector<std::int16_t> samples(frames, 0);
    for (const std::uint32_t at : impulses)
        samples[at] = 16384;
    using namespace qev::wave;
    return Preamble(36 + frames * 2) + FormatChunk(MakeFormat(kPcm, 1, rate, 16)) + ChunkHeader("data", frames * 2) +
           std::string(reinterpret_cast<const char*>(samples.data()), samples.size() * 2);
}

struct ImpulseCase {
    const char* name;
    std::uint32_t fileRate;
    double rate;
    std::int32_t buffering;  // 0 by samples, 1 by time, 2 by frames per second
    std::int32_t samples;
    TIME bufferTime;
    double fps;
    int tolerance;  // in samples, for a rate other than the file's
};

void PrintTo(const ImpulseCase& c, std::ostream* out) { *out << c.name; }

class AudioFileReaderImpulses : public ::testing::TestWithParam<ImpulseCase> {};

// The impulses at samples 3000, 10000 and 20000 come out at those samples of
// the played stream, whatever the buffers' size: the periods are whole
// ticks, and a buffer's frames are never one short of its samples.
TEST_P(AudioFileReaderImpulses, ComeOutAtTheirSamples)
{
    const ImpulseCase& c = GetParam();
    const tqc::testing::TestFolder folder;
    const std::vector<std::uint32_t> impulses = {3000, 10000, 20000};
    const std::string file = folder.Write("impulses.wav", Impulses(c.fileRate, 24000, impulses));
    DrivenBlock reader(kReader, "system");
    ASSERT_TRUE(reader.SetString("filename", file));
    ASSERT_TRUE(reader.SetDouble("sampling_rate", c.rate));
    ASSERT_TRUE(reader.SetInt("num_channels", 1));
    ASSERT_TRUE(reader.SetInt("type_of_buffering", c.buffering));
    if (c.buffering == 0)
        ASSERT_TRUE(reader.SetInt("number_of_samples", c.samples));
    else if (c.buffering == 1)
        ASSERT_TRUE(SetTime(reader, "buffer_time", c.bufferTime));
    else
        ASSERT_TRUE(reader.SetDouble("frame_per_second", c.fps));
    const auto shape = CAudioFileReaderImplMMStream::ShapeFor(c.buffering, c.rate, c.samples, c.bufferTime, c.fps, 0);
    ASSERT_TRUE(Started(reader));
    std::vector<double> played;
    const std::size_t wanted = static_cast<std::size_t>(24000.0 * c.rate / c.fileRate) - 100;
    while (played.size() < wanted) {
        ASSERT_TRUE(Step(reader, shape.period));
        const std::vector<double> samples = Channel(reader, 0);
        ASSERT_EQ(samples.size(), static_cast<std::size_t>(shape.samples));
        played.insert(played.end(), samples.begin(), samples.end());
    }
    for (const std::uint32_t at : impulses) {
        const auto expected = static_cast<std::size_t>(std::llround(at * c.rate / c.fileRate));
        std::size_t peak = expected - 50;
        for (std::size_t i = expected - 50; i <= expected + 50; ++i)
            if (played[i] > played[peak])
                peak = i;
        EXPECT_LE(std::abs(static_cast<long>(peak) - static_cast<long>(expected)), c.tolerance)
            << "the impulse of sample " << at << " at " << peak;
        if (c.tolerance == 0) {
            EXPECT_EQ(played[peak], 0.5);
        }
    }
    reader.Finish();
}

INSTANTIATE_TEST_SUITE_P(
    Buffers, AudioFileReaderImpulses,
    ::testing::Values(
        // 10^7 x 1000 / 44100 ticks is 226757.4: a period of 226757 ticks is
        // 999.99 frames of the file.
        ImpulseCase{"thousandSamplesAt44100", 44100, 44100.0, 0, 1000, 0, 0.0, 0},
        ImpulseCase{"defaultBuffersAt44100", 44100, 44100.0, 0, 1764, 0, 0.0, 0},
        ImpulseCase{"thirtyFramesASecondAt44100", 44100, 44100.0, 2, 0, 0, 30.0, 0},
        ImpulseCase{"buffersOf30msAt48000", 48000, 48000.0, 1, 0, 300'000, 0.0, 0},
        ImpulseCase{"sevenHundredSamplesAt22050", 22050, 22050.0, 0, 700, 0, 0.0, 0},
        // Another rate: the resampling copy, the impulse within a sample.
        ImpulseCase{"a44100FileAt48000", 44100, 48000.0, 0, 1000, 0, 0.0, 1},
        ImpulseCase{"a48000FileAt44100", 48000, 44100.0, 0, 1000, 0, 0.0, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AudioFileReader, KeepsTheTonesFrequencyAtAnotherRateAndFromMp3)
{
    for (const char* name : {"tone_48k_stereo.wav", "tone_44k.mp3", "tone_48k.mp3"}) {
        SCOPED_TRACE(name);
        DrivenBlock reader(kReader, "system");
        Configure(reader, MediaFile(name), 44100.0, 1764);
        ASSERT_TRUE(Started(reader));
        std::vector<double> played;
        for (int k = 0; k < 25; ++k) {
            ASSERT_TRUE(Step(reader));
            const std::vector<double> samples = Channel(reader, 0);
            played.insert(played.end(), samples.begin(), samples.end());
        }
        EXPECT_NEAR(FrequencyOf(played, 44100.0), 1000.0, 10.0);
        reader.Finish();
    }
}

TEST(AudioFileReader, PlayerStatesGiveSilenceAndTheirMediaTimes)
{
    const std::string file = MediaFile("tone_48k_stereo.wav");
    DrivenBlock reader(kReader, "system");
    Configure(reader, file, 48000.0, 1920);
    ASSERT_TRUE(Started(reader));
    testing::ParameterEvents events(reader.Block());
    ASSERT_TRUE(Step(reader));
    ASSERT_TRUE(Step(reader));
    EXPECT_EQ(Buffer(reader).GetMediaTime(), kPeriod);

    // A playback rate other than 1: silence, the file stays.
    ASSERT_TRUE(reader.SetDouble("playback_rate", 0.5));
    ASSERT_TRUE(Step(reader));
    EXPECT_TRUE(Silent(reader));
    EXPECT_EQ(Buffer(reader).GetMediaTime(), 0);
    ASSERT_TRUE(reader.SetDouble("playback_rate", 1.0));
    ASSERT_TRUE(Step(reader));
    EXPECT_EQ(Buffer(reader).GetMediaTime(), 2 * kPeriod);
    EXPECT_FALSE(Silent(reader));

    // Paused: silence of media time 0; stopped: of an unknown one.
    ASSERT_TRUE(reader.FireTrigger("pause"));
    ASSERT_TRUE(Step(reader));
    EXPECT_TRUE(Silent(reader));
    EXPECT_EQ(Buffer(reader).GetMediaTime(), 0);
    ASSERT_TRUE(reader.FireTrigger("stop"));
    ASSERT_TRUE(Step(reader));
    EXPECT_TRUE(Silent(reader));
    EXPECT_EQ(Buffer(reader).GetMediaTime(), kUnknown);
    EXPECT_EQ(events.IntValues("status"), (std::vector<std::int32_t>{1, 0}));

    // Playing again starts from the start.
    ASSERT_TRUE(reader.FireTrigger("play"));
    ASSERT_TRUE(Step(reader));
    EXPECT_EQ(Buffer(reader).GetMediaTime(), 0);
    const std::vector<std::int16_t> all = AudioByCommand(file);
    EXPECT_EQ(Channel(reader, 0)[5], all[10] / 32768.0);

    // An execution more than half a period early emits nothing.
    EXPECT_FALSE(Step(reader, kPeriod / 2 - 10));
    EXPECT_TRUE(Step(reader, kPeriod / 2 + 10));
    EXPECT_EQ(Buffer(reader).GetMediaTime(), kPeriod);
    reader.Finish();
}

TEST(AudioFileReader, TheEndOfTheFileLoopsWithItsNotificationOrStops)
{
    for (std::int32_t eof : {CAudioFileReaderImplMMStream::EOF_LOOP, CAudioFileReaderImplMMStream::EOF_STOP}) {
        SCOPED_TRACE(eof);
        DrivenBlock reader(kReader, "system");
        // 0.5 s: 12.5 periods, and one more for the last part.
        Configure(reader, MediaFile("tone_short.wav"), 48000.0, 1920);
        ASSERT_TRUE(reader.SetInt("eof", eof));
        ASSERT_TRUE(Started(reader));
        testing::ParameterEvents events(reader.Block());
        std::vector<TIME> times;
        std::vector<bool> ends;
        std::vector<bool> silent;
        for (int k = 0; k < 17; ++k) {
            ASSERT_TRUE(Step(reader));
            times.push_back(Buffer(reader).GetMediaTime());
            silent.push_back(Silent(reader));
            ends.push_back(dynamic_cast<IBool&>(*reader.Output("file_end")).GetValue());
        }
        // 12 whole periods, the part left from 4.8 s, then the extra period
        // of the whole file's length (0.5 s + one period) ends it.
        EXPECT_EQ(times[12], 12 * kPeriod);
        EXPECT_EQ(times[13], 5'000'000);
        EXPECT_EQ(times[14], 5'400'000);
        EXPECT_FALSE(ends[13]);
        EXPECT_TRUE(ends[14]);
        // Past the data the reader stands still: silence, a period on.
        EXPECT_FALSE(silent[12]);
        EXPECT_TRUE(silent[13]);
        EXPECT_TRUE(silent[14]);
        if (eof == CAudioFileReaderImplMMStream::EOF_LOOP) {
            EXPECT_EQ(times[15], 0);
            EXPECT_EQ(times[16], kPeriod);
            EXPECT_FALSE(ends[16]);
            EXPECT_EQ(events.IntValues("status"), (std::vector<std::int32_t>{2}));
        } else {
            EXPECT_EQ(times[15], kUnknown);
            EXPECT_EQ(events.IntValues("status"), (std::vector<std::int32_t>{0}));
        }
        reader.Finish();
    }
}

TEST(AudioFileReader, WithoutAFileAMediaTimeIsMadeWhenAsked)
{
    DrivenBlock reader(kReader, "system");
    ASSERT_TRUE(reader.SetDouble("sampling_rate", 48000.0));
    ASSERT_TRUE(reader.SetInt("number_of_samples", 1920));
    ASSERT_TRUE(reader.SetBool("auto_generate_mediatime", true));
    ASSERT_TRUE(SetTime(reader, "media_startime", 3 * kPeriod));
    ASSERT_TRUE(Started(reader));
    for (int k = 0; k < 3; ++k) {
        ASSERT_TRUE(Step(reader));
        EXPECT_TRUE(Silent(reader));
        EXPECT_EQ(Buffer(reader).GetMediaTime(), (3 + k) * kPeriod);
    }
    reader.Finish();
}

TEST(AudioFileReader, BadFilesGiveSilenceAndTheCuedBang)
{
    const tqc::testing::TestFolder folder;
    folder.Write("empty.wav", "");
    for (const std::string& name : {MediaFile("random.bin"), MediaFile("grey_ffv1.mkv"), folder / "empty.wav",
                                    folder / "missing.wav", folder.Path()}) {
        SCOPED_TRACE(name);
        DrivenBlock reader(kReader, "system");
        Configure(reader, name, 48000.0, 1920);
        ASSERT_TRUE(Started(reader));
        ASSERT_TRUE(Step(reader));
        EXPECT_TRUE(Silent(reader));
        EXPECT_EQ(Buffer(reader).GetMediaTime(), 0);
        // The user is told, with the libraries' reason.
        EXPECT_TRUE(reader.WaitForMessage("Error opening file: ")) << ::testing::PrintToString(reader.Messages());
        reader.Finish();
    }
    // Named while running: the failed opening is cued.
    DrivenBlock reader(kReader, "system");
    Configure(reader, MediaFile("tone_48k_stereo.wav"), 48000.0, 1920);
    ASSERT_TRUE(Started(reader));
    ASSERT_TRUE(Step(reader));
    reader.Renewed("file_cued");
    ASSERT_TRUE(reader.SetString("filename", MediaFile("random.bin")));
    bool cued = false;
    for (int k = 0; k < 100 && !cued; ++k) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        Step(reader);
        cued = reader.Renewed("file_cued");
    }
    EXPECT_TRUE(cued);
    reader.Finish();
}

TEST(AudioFileReader, AFileNamedWhilePlayingTakesOverBetweenTwoExecutionsAndTheLastOfTwoWins)
{
    DrivenBlock reader(kReader, "system");
    Configure(reader, MediaFile("tone_48k_stereo.wav"), 44100.0, 1764);
    ASSERT_TRUE(Started(reader));
    ASSERT_TRUE(Step(reader));
    ASSERT_TRUE(Step(reader));
    MediaFile("sox_3s_stereo.wav");
    ASSERT_TRUE(reader.SetString("filename", MediaFile("tone_44k.mp3")));
    ASSERT_TRUE(reader.SetString("filename", MediaFile("sox_3s_stereo.wav")));
    // The first file plays on, without a gap, until the second takes over
    // (its 2 s end at period 50).
    std::vector<double> played;
    bool switched = false;
    TIME last = Buffer(reader).GetMediaTime();
    for (int k = 0; k < 45 && !switched; ++k) {
        ASSERT_TRUE(Step(reader));
        EXPECT_FALSE(Silent(reader)) << "a gap at " << k;
        switched = Buffer(reader).GetMediaTime() < last;
        last = Buffer(reader).GetMediaTime();
        if (!switched)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(switched);
    EXPECT_EQ(last, 0);
    for (int k = 0; k < 10; ++k) {
        ASSERT_TRUE(Step(reader));
        const std::vector<double> samples = Channel(reader, 0);
        played.insert(played.end(), samples.begin(), samples.end());
    }
    EXPECT_NEAR(FrequencyOf(played, 44100.0), 660.0, 6.6);
    reader.Finish();
}

struct WholeFileCase {
    const char* file;
    double rate;
    std::int32_t samples;  // per buffer: 40 ms
    double tolerance;      // of a sample against the command's 16-bit decoding
};

void PrintTo(const WholeFileCase& c, std::ostream* out) { *out << c.file; }

class AudioFileReaderWholeFile : public ::testing::TestWithParam<WholeFileCase> {};

// Played to its end with the end-of-file action Stop, the stream holds every
// sample the command decodes from the file, to the last, and only silence
// after it; the end is told within a buffer of the last sample.
TEST_P(AudioFileReaderWholeFile, HoldsEverySampleTheCommandDecodesToTheLastAndSilenceAfter)
{
    const WholeFileCase& c = GetParam();
    const std::string file = MediaFile(c.file);
    const std::vector<std::int16_t> decoded = AudioByCommand(file);
    ASSERT_FALSE(decoded.empty());
    DrivenBlock reader(kReader, "system");
    Configure(reader, file, c.rate, c.samples);
    ASSERT_TRUE(reader.SetInt("eof", CAudioFileReaderImplMMStream::EOF_STOP));
    ASSERT_TRUE(Started(reader));
    std::vector<double> left, right;
    std::size_t endAt = 0;
    const std::size_t most = decoded.size() / 2 / static_cast<std::size_t>(c.samples) + 4;
    for (std::size_t k = 0; k < most && endAt == 0; ++k) {
        ASSERT_TRUE(Step(reader));
        for (const double sample : Channel(reader, 0))
            left.push_back(sample);
        for (const double sample : Channel(reader, 1))
            right.push_back(sample);
        if (dynamic_cast<IBool&>(*reader.Output("file_end")).GetValue())
            endAt = left.size();
    }
    reader.Finish();
    ASSERT_NE(endAt, 0u) << "no end told";
    const std::size_t frames = decoded.size() / 2;
    ASSERT_GE(left.size(), frames) << "samples of the file not played";
    std::size_t differing = 0;
    for (std::size_t i = 0; i < frames; ++i)
        for (const auto& [played, channel] : {std::pair{&left, 0}, std::pair{&right, 1}})
            if (std::fabs((*played)[i] - decoded[i * 2 + static_cast<std::size_t>(channel)] / 32768.0) > c.tolerance &&
                differing++ < 3)
                ADD_FAILURE() << "sample " << i << " of channel " << channel << ": " << (*played)[i] << " beside "
                              << decoded[i * 2 + static_cast<std::size_t>(channel)] / 32768.0;
    EXPECT_EQ(differing, 0u) << "of " << frames << " frames";
    for (std::size_t i = frames; i < left.size(); ++i)
        ASSERT_TRUE(left[i] == 0.0 && right[i] == 0.0) << "a sample " << i - frames << " after the file's last";
    EXPECT_LE(endAt, frames + 2 * static_cast<std::size_t>(c.samples)) << "the end told late";
}

INSTANTIATE_TEST_SUITE_P(Files, AudioFileReaderWholeFile,
                         ::testing::Values(WholeFileCase{"tone_48k_stereo.wav", 48000.0, 1920, 0.0},
                                           WholeFileCase{"tone_44k_stereo.wav", 44100.0, 1764, 0.0},
                                           WholeFileCase{"tone_48k_stereo.mp3", 48000.0, 1920, 1.0 / 32768.0}),
                         [](const auto& info) {
                             std::string name = info.param.file;
                             for (char& ch : name)
                                 if (ch == '.')
                                     ch = '_';
                             return name;
                         });

TEST(AudioFileReader, GoingPastTheEndPlaysSilenceAndEnds)
{
    DrivenBlock reader(kReader, "system");
    Configure(reader, MediaFile("tone_48k_stereo.wav"), 48000.0, 1920);
    ASSERT_TRUE(reader.SetInt("eof", CAudioFileReaderImplMMStream::EOF_PAUSE));
    ASSERT_TRUE(Started(reader));
    ASSERT_TRUE(Step(reader));
    ASSERT_TRUE(SetTime(reader, "goto_time", 60 * 10'000'000LL));
    ASSERT_TRUE(reader.FireTrigger("goto"));
    bool ended = false;
    for (int k = 0; k < 5 && !ended; ++k) {
        ASSERT_TRUE(Step(reader));
        EXPECT_TRUE(k == 0 || Silent(reader));
        ended = dynamic_cast<IBool&>(*reader.Output("file_end")).GetValue();
    }
    EXPECT_TRUE(ended);
    EXPECT_EQ(reader.GetInt("status"), CAudioFileReaderImplMMStream::STATUS_PAUSED);
    reader.Finish();
}

TEST(AudioFileReader, ChangingTheBufferingTypeDeclaresItsSizeParameter)
{
    DrivenBlock reader(kReader, "system");
    ASSERT_TRUE(reader.SetInt("type_of_buffering", CAudioFileReaderImplMMStream::BUFFER_FPS));
    EXPECT_EQ(reader.signatureChanges, 1);
    ASSERT_TRUE(reader.SetDouble("frame_per_second", 29.97));
    // The other size parameters are gone.
    EXPECT_ANY_THROW(reader.SetInt("number_of_samples", 10));
    EXPECT_ANY_THROW(SetTime(reader, "buffer_time", 10));
    ASSERT_TRUE(Started(reader));
    ASSERT_TRUE(Step(reader, 10'000'000 / 29));
    EXPECT_EQ(Buffer(reader).GetDuration(), 10'000'000 / 29);
    EXPECT_EQ(dynamic_cast<ITimeSeries&>(Buffer(reader)).GetNumSamples(), 1471);
    reader.Finish();
}

TEST(AudioFileReader, ASlaveFollowsItsMastersMediaTime)
{
    const std::string file = MediaFile("tone_48k_stereo.wav");
    DrivenBlock master(kReader, "system");
    Configure(master, file, 48000.0, 1920);
    Synchronise(master, "audio-pair", 1);
    DrivenBlock slave(kReader, "system");
    Configure(slave, file, 48000.0, 1920);
    Synchronise(slave, "audio-pair", 2);
    ASSERT_TRUE(Started(master));
    ASSERT_TRUE(Started(slave));
    // The master has no media time yet: the slave emits nothing.
    EXPECT_FALSE(Step(slave));
    for (int k = 0; k < 5; ++k) {
        SCOPED_TRACE(k);
        ASSERT_TRUE(Step(master));
        ASSERT_TRUE(Step(slave));
        EXPECT_EQ(Buffer(slave).GetMediaTime(), Buffer(master).GetMediaTime());
        EXPECT_EQ(Buffer(slave).GetPresentationTime(), Buffer(master).GetPresentationTime());
        EXPECT_EQ(Channel(slave, 0), Channel(master, 0));
    }
    slave.Finish();
    master.Finish();
}

// The master's buffers are half the slave's: while the master's end lies
// inside the slave's prepared buffer the slave holds it, and it plays that
// same buffer once the master has reached its end.
TEST(AudioFileReader, ASlaveHoldsABufferThatWouldRunPastItsMastersEnd)
{
    const std::string file = MediaFile("tone_48k_stereo.wav");
    const std::vector<std::int16_t> all = AudioByCommand(file);
    DrivenBlock master(kReader, "system");
    Configure(master, file, 48000.0, 960);
    Synchronise(master, "audio-hold", 1);
    DrivenBlock slave(kReader, "system");
    Configure(slave, file, 48000.0, 1920);
    Synchronise(slave, "audio-hold", 2);
    ASSERT_TRUE(Started(master));
    ASSERT_TRUE(Started(slave));
    ASSERT_TRUE(Step(master, kPeriod / 2));
    EXPECT_FALSE(Step(slave));
    ASSERT_TRUE(Step(master, kPeriod / 2));
    EXPECT_EQ(Buffer(master).GetMediaTime(), kPeriod / 2);
    ASSERT_TRUE(Step(slave));
    EXPECT_EQ(Buffer(slave).GetMediaTime(), 0);
    EXPECT_EQ(Channel(slave, 1)[100], all[201] / 32768.0);
    slave.Finish();
    master.Finish();
}

// A master given a file while one of its slaves is not ready plays its current
// file on, waits at most the limit, then drops the new file and says so. Its
// first file, opened while it initialises, waits for nobody.
TEST(AudioFileReader, AMasterWaitsForASlaveThatIsNotReadyAtMostTheLimit)
{
    // A video reader slave given a file that no layout opens never reports
    // ready again.
    DrivenBlock slave("video-file-reader_ver_2", "system");
    ASSERT_TRUE(slave.SetString("filename", MediaFile("grey_ffv1.mkv")));
    Synchronise(slave, "waiting audio master", 2);
    ASSERT_TRUE(slave.Start());
    ASSERT_TRUE(slave.SetString("filename", MediaFile("random.bin")));
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));

    const std::string file = MediaFile("tone_48k_stereo.wav");
    const std::vector<std::int16_t> all = AudioByCommand(file);
    DrivenBlock master(kReader, "system");
    Configure(master, file, 48000.0, 1920);
    Synchronise(master, "waiting audio master", 1);
    auto begin = std::chrono::steady_clock::now();
    ASSERT_TRUE(Started(master));
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(2));
    ASSERT_TRUE(Step(master));
    EXPECT_TRUE(master.Renewed("file_cued"));

    begin = std::chrono::steady_clock::now();
    ASSERT_TRUE(master.SetString("filename", MediaFile("sox_3s_stereo.wav")));
    // The first file plays on meanwhile, and after the wait.
    const auto playsOn = [&](int k) {
        SCOPED_TRACE(k);
        ASSERT_TRUE(Step(master));
        EXPECT_EQ(Buffer(master).GetMediaTime(), k * kPeriod);
        EXPECT_EQ(Channel(master, 1)[7], all[(static_cast<std::size_t>(k) * 1920 + 7) * 2 + 1] / 32768.0);
        EXPECT_FALSE(master.Renewed("file_cued"));
    };
    for (int k = 1; k < 4; ++k) {
        playsOn(k);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    ASSERT_TRUE(master.WaitForMessage("waiting audio master")) << ::testing::PrintToString(master.Messages());
    const auto waited = std::chrono::steady_clock::now() - begin;
    EXPECT_GE(waited, CAudioFileReaderImplMMStream::kSlaveWaitLimit);
    EXPECT_LT(waited, CAudioFileReaderImplMMStream::kSlaveWaitLimit + std::chrono::seconds(5));
    for (int k = 4; k < 7; ++k)
        playsOn(k);
    master.Finish();
    slave.Finish();
}

// A goto lands after the buffer that plays next, however many are decoded
// ahead by then: that one, then the buffer at the goto time.
TEST(AudioFileReader, AGotoPlaysTheNextBufferThenTheGotoTime)
{
    const std::string file = MediaFile("tone_48k_stereo.wav");
    const std::vector<std::int16_t> all = AudioByCommand(file);
    DrivenBlock reader(kReader, "system");
    Configure(reader, file, 48000.0, 1920);
    ASSERT_TRUE(Started(reader));
    for (TIME gotoTime : {TIME{10'000'000}, TIME{0}, TIME{2'200'000}}) {
        SCOPED_TRACE(gotoTime);
        ASSERT_TRUE(Step(reader));
        const TIME next = Buffer(reader).GetMediaTime() + kPeriod;
        // Time for the decoding thread to fill its buffers.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ASSERT_TRUE(SetTime(reader, "goto_time", gotoTime));
        ASSERT_TRUE(reader.FireTrigger("goto"));
        ASSERT_TRUE(Step(reader));
        EXPECT_EQ(Buffer(reader).GetMediaTime(), next);
        for (int k = 0; k < 3; ++k) {
            ASSERT_TRUE(Step(reader));
            const TIME time = gotoTime + k * kPeriod;
            EXPECT_EQ(Buffer(reader).GetMediaTime(), time);
            const auto first = static_cast<std::size_t>(time * 48000 / 10'000'000);
            EXPECT_EQ(Channel(reader, 0)[3], all[(first + 3) * 2] / 32768.0);
        }
    }
    reader.Finish();
}

}  // namespace audio_file_reader_test
}  // namespace Qev
