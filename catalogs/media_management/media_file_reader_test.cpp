// MediafileReader made by the kernel from the module and driven through its
// hooks on files that the ffmpeg command makes: blank outputs for no file,
// the out-of-bound policies, the time input's one-frame step, the refusal of
// a file without the stream asked for, the sound buffer's duration and
// polling interval, the audio clock switch, and the sound read back as
// 16-bit stereo at 44100 Hz.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "catalogs/media_management/frame_rules.h"
#include "catalogs/media_management/testing/media_files.h"
#include "catalogs/media_management/testing/media_probe.h"
#include "qev/IAudioClock.h"
#include "qev/IBlockSchedulingInfo.h"
#include "qev/IImage.h"
#include "qev/IMemoryBuffer.h"
#include "qev/IPCMAudioBuffer.h"
#include "qev/IScalarDatatypes.h"
#include "qev/ISize2D.h"
#include "sdk/testing/catalog_kernel.h"

namespace media_file_reader_test {

using namespace Qev;
using namespace Qev::testing;

constexpr const char* kReader = "media_file_reader";

class ReaderFiles : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        folder = std::make_unique<tqc::testing::TestFolder>();
        mp4 = MakeMediaFile(*folder, "pattern.mp4", {TestPatternInput("25", 4), SineInput(4)},
                            {"-c:v", "mpeg4", "-q:v", "2", "-c:a", "aac", "-shortest"});
        wav = MakeMediaFile(*folder, "sine.wav", {SineInput(2, 44100)}, {"-c:a", "pcm_s16le"});
    }
    static void TearDownTestSuite() { folder.reset(); }

    static inline std::unique_ptr<tqc::testing::TestFolder> folder;
    static inline std::string mp4, wav;
};

bool AllZero(IDatatype* datatype)
{
    auto* memory = dynamic_cast<IMemoryBuffer*>(datatype);
    const auto* bytes = static_cast<const std::uint8_t*>(memory->GetBuffer());
    for (std::uint32_t i = 0; i < memory->GetSize(); ++i)
        if (bytes[i] != 0)
            return false;
    return true;
}

TEST_F(ReaderFiles, NoFileNameGivesBlackAndSilenceWithTheirTimes)
{
    DrivenBlock block(kReader);
    ASSERT_TRUE(block.Start());
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(block.Execute());
        EXPECT_TRUE(block.Renewed("video_output"));
        EXPECT_TRUE(block.Renewed("audio_output"));
        EXPECT_TRUE(AllZero(block.Output("video_output")));
        EXPECT_TRUE(AllZero(block.Output("audio_output")));
    }
    EXPECT_TRUE(block.messages.empty());
    block.Finish();
}

struct BoundCase {
    const char* name;
    std::int32_t policy;
    std::int32_t requested;
    std::int64_t shown;  // -1 black, -2 untouched
};
void PrintTo(const BoundCase& c, std::ostream* out) { *out << c.name; }

class OutOfBound : public ReaderFiles, public ::testing::WithParamInterface<BoundCase> {};

TEST_P(OutOfBound, FramesOutsideTheFileFollowThePolicy)
{
    const BoundCase& c = GetParam();
    DrivenBlock block(kReader);
    ASSERT_TRUE(block.SetInt("media_type", media_frames::kVideo));
    ASSERT_TRUE(block.SetInt("activation_mode", media_frames::kOnFrameIndex));
    ASSERT_TRUE(block.SetInt("out_of_bound_management", c.policy));
    ASSERT_TRUE(block.SetString("media_filename", mp4));
    auto* index = dynamic_cast<IInt*>(block.Feed("activation_pin", "int"));
    ASSERT_TRUE(block.Start());
    index->SetValue(5);
    Renew(index);
    ASSERT_TRUE(block.Execute());
    ASSERT_TRUE(block.Renewed("video_output"));
    IDatatype* video = block.Output("video_output");
    EXPECT_EQ(video->GetMediaTime(), 5 * 400000);
    index->SetValue(c.requested);
    Renew(index);
    ASSERT_TRUE(block.Execute());
    if (c.shown == -2) {
        EXPECT_FALSE(block.Renewed("video_output"));
        EXPECT_EQ(video->GetMediaTime(), 5 * 400000);
    } else if (c.shown == -1) {
        EXPECT_TRUE(block.Renewed("video_output"));
        EXPECT_TRUE(AllZero(video));
    } else {
        EXPECT_TRUE(block.Renewed("video_output"));
        EXPECT_EQ(video->GetMediaTime(), c.shown * 400000);
        EXPECT_FALSE(AllZero(video));
    }
    EXPECT_TRUE(block.messages.empty()) << block.messages.front();
    block.Finish();
}

INSTANTIATE_TEST_SUITE_P(
    Policies, OutOfBound,
    ::testing::Values(BoundCase{"loop_past_the_end", media_frames::kLoop, 102, 2},
                      BoundCase{"loop_minus_one", media_frames::kLoop, -1, 99},
                      BoundCase{"keep_last", media_frames::kKeepLastFrame, 100, 99},
                      BoundCase{"black", media_frames::kBlack, 100, -1},
                      BoundCase{"no_output", media_frames::kNoOutput, 100, -2},
                      BoundCase{"inside", media_frames::kNoOutput, 42, 42}));

TEST(FrameRules, BoundFramesAndTheTimeInputsStep)
{
    EXPECT_EQ(media_frames::BoundFrame(-1, 100, media_frames::kLoop), 99);
    EXPECT_EQ(media_frames::BoundFrame(-100, 100, media_frames::kLoop), 0);
    EXPECT_EQ(media_frames::BoundFrame(-101, 100, media_frames::kLoop), 99);
    EXPECT_EQ(media_frames::BoundFrame(250, 100, media_frames::kLoop), 50);
    EXPECT_EQ(media_frames::BoundFrame(-3, 100, media_frames::kKeepLastFrame), 99);
    // Within a second of the next frame: the next frame.
    EXPECT_EQ(media_frames::FrameOfTime(10'000'000, 25.0, 4), 5);
    EXPECT_EQ(media_frames::FrameOfTime(0, 25.0, 4), 5);
    // A second or more away: the frame of the time.
    EXPECT_EQ(media_frames::FrameOfTime(20'000'000, 25.0, 4), 50);
    EXPECT_EQ(media_frames::FrameOfTime(0, 25.0, 40), 0);
    EXPECT_EQ(media_frames::FrameOfTime(1'000'000'000'000'000'000, 1.0e12, 4), 5);
}

TEST_F(ReaderFiles, ATimeInputWithinASecondAdvancesOneFrame)
{
    DrivenBlock block(kReader);
    ASSERT_TRUE(block.SetInt("media_type", media_frames::kVideo));
    ASSERT_TRUE(block.SetInt("activation_mode", media_frames::kOnTime));
    ASSERT_TRUE(block.SetString("media_filename", mp4));
    auto* time = dynamic_cast<ITime*>(block.Feed("activation_pin", "time"));
    ASSERT_TRUE(block.Start());
    std::vector<TIME> shown;
    for (TIME t : {TIME(5'000'000), TIME(5'000'000), TIME(9'000'000), TIME(30'000'000)}) {
        time->SetValue(t);
        Renew(time);
        ASSERT_TRUE(block.Execute());
        shown.push_back(block.Output("video_output")->GetMediaTime() / 400000);
    }
    EXPECT_EQ(shown, (std::vector<TIME>{0, 1, 2, 75}));
    block.Finish();
}

TEST_F(ReaderFiles, AVideoReaderOnASoundFileSaysVideoStreamNotFoundOnceAndStaysBlack)
{
    DrivenBlock block(kReader);
    ASSERT_TRUE(block.SetInt("media_type", media_frames::kVideo));
    ASSERT_TRUE(block.SetString("media_filename", wav));
    ASSERT_TRUE(block.Start());
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(block.Execute());
        EXPECT_TRUE(AllZero(block.Output("video_output")));
        // Nothing is delivered.
        EXPECT_FALSE(block.Renewed("video_output"));
    }
    ASSERT_EQ(block.messages.size(), 1u);
    EXPECT_NE(block.messages[0].find("Failed to open file \"" + wav +
                                     "\" due to the following error: \"video stream not found\"\n"),
              std::string::npos)
        << block.messages[0];
    block.Finish();
}

TEST_F(ReaderFiles, BadFilesAreReportedNotFatal)
{
    const std::string text = folder->Write("notes.avi", "Not a movie.\n");
    for (const std::string& file : {text, folder->Path(), *folder / "missing.mp4"}) {
        DrivenBlock block(kReader);
        ASSERT_TRUE(block.SetString("media_filename", file));
        ASSERT_TRUE(block.Start());
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(block.Execute());
            // A file that cannot be opened delivers nothing.
            EXPECT_FALSE(block.Renewed("video_output")) << file;
            EXPECT_FALSE(block.Renewed("audio_output")) << file;
        }
        EXPECT_TRUE(AllZero(block.Output("video_output")));
        EXPECT_TRUE(AllZero(block.Output("audio_output")));
        ASSERT_EQ(block.messages.size(), 1u) << file;
        EXPECT_NE(block.messages[0].find("Failed to open file \"" + file + "\" due to the following error"),
                  std::string::npos)
            << block.messages[0];
        block.Finish();
    }
}

// What the process writes to its error output while `run` runs.
template <class Run>
std::string ErrorOutputOf(const tqc::testing::TestFolder& folder, Run&& run)
{
    std::fflush(stderr);
    const std::string path = folder / "stderr.txt";
    const int saved = ::dup(2);
    const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(file, 2);
    ::close(file);
    run();
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    return tqc::testing::ReadAll(path);
}

// A motion-JPEG movie whose pictures are damaged (FFmpeg's decoder complains
// at every frame, with other numbers each time) and a clean one played
// through by polling: nothing of the library reaches the error output (the
// scaler's warning about the decoder's full-range format at every picture
// among it, before); the block says each kind of the library's messages
// once, as a warning, naming the decoder.
TEST_F(ReaderFiles, TheMediaLibrarysMessagesAreSaidOnceEachInTheBlocksLog)
{
    const std::string clean = MakeMediaFile(*folder, "clean.avi", {TestPatternInput("25", 2), SineInput(2)},
                                            {"-c:v", "mjpeg", "-c:a", "pcm_s16le", "-shortest"});
    std::string bytes = tqc::testing::ReadAll(clean);
    // Zeros into every picture's coded data.
    for (std::size_t at = bytes.find("\xFF\xDA"); at != std::string::npos; at = bytes.find("\xFF\xDA", at + 2))
        for (std::size_t k = at + 40; k < at + 60 && k < bytes.size(); ++k)
            bytes[k] = '\0';
    const std::string damaged = folder->Write("damaged.avi", bytes);
    for (const std::string& file : {clean, damaged}) {
        DrivenBlock block(kReader);
        ASSERT_TRUE(block.SetString("media_filename", file));
        const std::string errors = ErrorOutputOf(*folder, [&] {
            ASSERT_TRUE(block.Start());
            for (int i = 0; i < 50; ++i)
                ASSERT_TRUE(block.Execute());
            block.Finish();
        });
        EXPECT_EQ(errors, "") << file;
        std::map<std::string, int> said;
        for (const std::string& message : block.messages)
            if (message.find("The media library: ") != std::string::npos)
                ++said[message];
        if (file == clean) {
            EXPECT_TRUE(said.empty()) << ::testing::PrintToString(block.messages);
            continue;
        }
        EXPECT_GE(said.size(), 1u) << ::testing::PrintToString(block.messages);
        for (const auto& [message, times] : said) {
            EXPECT_EQ(times, 1) << message;
            EXPECT_NE(message.find("mjpeg: "), std::string::npos) << message;
        }
        EXPECT_LE(said.size(), 4u) << "one of each kind, whatever numbers it carries: "
                                   << ::testing::PrintToString(block.messages);
    }
}

TEST_F(ReaderFiles, A1920SampleBufferAt48000LastsFortyMillisecondsAndPollsEvery400000)
{
    DrivenBlock block(kReader);
    ASSERT_TRUE(block.SetInt("media_type", media_frames::kAudio));
    ASSERT_TRUE(block.SetString("media_filename", mp4));
    ASSERT_TRUE(block.Start());
    const auto* timing = block.Operations().GetSchedulingInfo()->GetTimeBasedActivationInfo();
    EXPECT_EQ(timing->GetPeriod(), 400000);
    std::vector<TIME> times;
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(block.Execute());
        times.push_back(block.Output("audio_output")->GetMediaTime());
    }
    // Each buffer steps 40 000 us (400 000 in 100-ns units) into the sound.
    EXPECT_NEAR(double(times[3] - times[1]), 800000.0, 250000.0);
    EXPECT_EQ(timing->GetPeriod(), 400000);
    block.Finish();
}

TEST_F(ReaderFiles, GetPropertiesFromFileFillsSizeRateChannelsAndSampleFormatWhileEdited)
{
    DrivenBlock block(kReader);
    ASSERT_TRUE(block.FireTrigger("get_properties_from_files"));
    ASSERT_TRUE(block.SetString("media_filename", *folder / "missing.mp4"));
    ASSERT_TRUE(block.FireTrigger("get_properties_from_files"));
    ASSERT_EQ(block.messages.size(), 2u);
    EXPECT_NE(block.messages[0].find("No filename specified. Fill in the parameter Filename to specify the file from "
                                     "which to grab the properties\n"),
              std::string::npos);
    EXPECT_NE(block.messages[1].find("The specified filename is not valid: file does not exist!\n"),
              std::string::npos);
    ASSERT_TRUE(block.SetString("media_filename", mp4));
    ASSERT_TRUE(block.FireTrigger("get_properties_from_files"));
    auto parameter = [&](const char* id) { return Pins(block.Block()).GetParameters()->GetItem(id)->GetDatatype(); };
    const SIZE_2D_INT size = dynamic_cast<ISize2DInt&>(*parameter("size")).GetSize();
    EXPECT_EQ(size.width, 320);
    EXPECT_EQ(size.height, 240);
    EXPECT_EQ(dynamic_cast<IDouble&>(*parameter("sampling_rate")).GetValue(), 48000.0);
    EXPECT_EQ(block.GetInt("num_audio_channels"), 1);
    // AAC decodes to float.
    EXPECT_EQ(block.GetInt("sample_format"), 10);
    EXPECT_EQ(block.messages.size(), 2u);
}

// The sound follows an audio clock whose rate and buffer size it inherits
// (44100 Hz, 2205 samples: 50 ms), and a normalised position picks the frame
// at that fraction of the file.
TEST_F(ReaderFiles, AnAudioClockGivesItsRateAndSizeAndAPositionPicksItsFrame)
{
    {
        DrivenBlock block(kReader);
        ASSERT_TRUE(block.SetInt("media_type", media_frames::kAudio));
        ASSERT_TRUE(block.SetBool("inherited_from_audio_clock_input", true));
        ASSERT_TRUE(block.SetString("media_filename", mp4));
        IDatatype* clock = block.Feed("activation_pin", "audio_clock", "base");
        Held<IDatatypeInitInfo> info(Services().CreateDatatypeInitInfo("base", "audio_clock"));
        auto& fields = dynamic_cast<IAudioClockInitInfo&>(*info.get());
        fields.SetSamplingRate(44100.0);
        fields.SetNumSamples(2205);
        clock->Init(info.get());
        ASSERT_TRUE(block.Start());
        std::vector<double> left;
        for (int i = 0; i < 10; ++i) {
            Renew(clock);
            ASSERT_TRUE(block.Execute());
            auto* memory = dynamic_cast<IMemoryBuffer*>(block.Output("audio_output"));
            ASSERT_EQ(memory->GetSize(), 2205u * 2 * 2);
            const auto* samples = static_cast<const std::int16_t*>(memory->GetBuffer());
            for (int n = 0; n < 2205; ++n)
                left.push_back(samples[n * 2] / 32768.0);
        }
        EXPECT_NEAR(ToneFrequency(std::vector<double>(left.begin() + 4410, left.end()), 44100.0), 440.0, 4.4);
        EXPECT_TRUE(block.messages.empty()) << block.messages.front();
        block.Finish();
    }
    DrivenBlock block(kReader);
    ASSERT_TRUE(block.SetInt("media_type", media_frames::kVideo));
    ASSERT_TRUE(block.SetInt("activation_mode", media_frames::kOnNormalizedPosition));
    ASSERT_TRUE(block.SetString("media_filename", mp4));
    auto* position = dynamic_cast<IDouble*>(block.Feed("activation_pin", "double"));
    ASSERT_TRUE(block.Start());
    std::vector<TIME> shown;
    for (double at : {0.5, 0.0, 0.999, 1.5}) {
        position->SetValue(at);
        Renew(position);
        ASSERT_TRUE(block.Execute());
        shown.push_back(block.Output("video_output")->GetMediaTime() / 400000);
    }
    // 1.5 is frame 150 of 100, looped to 50.
    EXPECT_EQ(shown, (std::vector<TIME>{50, 0, 99, 50}));
    block.Finish();
}

// Windows Media files of 100 frames (ffprobe counts 100, the container says
// 4.086 s with its preroll) with their sound, whose pictures start after the
// sound (43 ms in the wmv2 file, 10 ms in the other): polling plays every
// picture in its place on the sound's time line (the one nearest to each
// frame's time, the first one before its own), to the last picture's end,
// then loops to frame 0; the sound is the command's to the last sample,
// then silence within the last buffer.
struct WindowsMediaCase {
    const char* name;
    std::vector<std::string> options;
};
void PrintTo(const WindowsMediaCase& c, std::ostream* out) { *out << c.name; }

class WindowsMedia : public ReaderFiles, public ::testing::WithParamInterface<WindowsMediaCase> {};

TEST_P(WindowsMedia, PollingPlaysEveryFrameOnceAndTheSoundToItsLastSample)
{
    const WindowsMediaCase& c = GetParam();
    const std::string file =
        MakeMediaFile(*folder, c.name, {TestPatternInput("25", 4), SineInput(4)}, c.options);
    const std::vector<std::uint8_t> pictures = FramesDecodedByFFmpeg(*folder, file);
    const std::size_t frameBytes = 320 * 240 * 3;
    ASSERT_EQ(pictures.size(), 100 * frameBytes);
    const std::vector<std::int16_t> sound = SoundPlacedByFFmpeg(*folder, file, 1, 48000);
    // How much later than the sound the pictures start (microseconds).
    const auto streams = Streams(Probe(*folder, file));
    ASSERT_EQ(streams.size(), 2u);
    const double starts[2] = {streams[0].get<double>("start_time"), streams[1].get<double>("start_time")};
    const bool videoFirst = streams[0].get<std::string>("codec_type") == "video";
    const auto later = std::int64_t(std::llround((starts[videoFirst ? 0 : 1] - starts[videoFirst ? 1 : 0]) * 1e6));
    ASSERT_GE(later, 0);
    // The picture of each frame: the first from half a frame before its time.
    const auto pictureAt = [&](std::int64_t frame) {
        const double shown = std::floor((double(frame) * 40'000 - 20'000 - double(later)) / 40'000) + 1;
        return std::max<std::int64_t>(std::int64_t(shown), 0);
    };
    // Frames to the last picture's end.
    const std::int64_t frames = (99 * 40'000 + later + 40'000 + 20'000) / 40'000;
    DrivenBlock block(kReader);
    ASSERT_TRUE(block.SetInt("out_of_bound_management", media_frames::kLoop));
    ASSERT_TRUE(block.SetInt("num_audio_channels", 1));
    ASSERT_TRUE(block.SetInt("sample_format", 3));
    ASSERT_TRUE(block.SetValue(
        "size", "size2d_int", nullptr, [](IDatatype* d) { dynamic_cast<ISize2DInt&>(*d).SetValue(320, 240); }, "base"));
    ASSERT_TRUE(block.SetString("media_filename", file));
    ASSERT_TRUE(block.Start());
    std::vector<TIME> shown;
    std::vector<TIME> expected;
    std::vector<std::int16_t> heard;
    int unlike = 0;
    for (std::int64_t i = 0; i < frames + 3; ++i) {
        const std::int64_t frame = i < frames ? i : i - frames;
        const std::int64_t picture = pictureAt(frame);
        ASSERT_TRUE(block.Execute());
        ASSERT_TRUE(block.Renewed("video_output"));
        auto& image = dynamic_cast<IImage&>(*block.Output("video_output"));
        shown.push_back(image.GetMediaTime());
        expected.push_back(TIME(picture * 40'000 + later) * 10);
        if (i < frames) {
            std::vector<std::uint8_t> packed(frameBytes);
            const auto* rows = static_cast<const std::uint8_t*>(dynamic_cast<IMemoryBuffer&>(image).GetBuffer());
            for (int row = 0; row < 240; ++row)
                std::copy_n(rows + std::size_t(row) * std::size_t(image.GetStep()), 960, &packed[std::size_t(row) * 960]);
            if (PSNR(packed.data(), pictures.data() + frameBytes * std::size_t(picture), frameBytes) < 35.0 &&
                ++unlike < 5)
                ADD_FAILURE() << "frame " << i << " is not the command's picture " << picture;
            auto* memory = dynamic_cast<IMemoryBuffer*>(block.Output("audio_output"));
            ASSERT_EQ(memory->GetSize(), 1920u * 2);
            const auto* samples = static_cast<const std::int16_t*>(memory->GetBuffer());
            heard.insert(heard.end(), samples, samples + 1920);
        }
    }
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(unlike, 0);
    // The sound of the frames' buffers: the command's samples, then less
    // than a buffer of silence (or the pictures end less than a buffer
    // before the sound).
    const std::size_t common = std::min(sound.size(), heard.size());
    EXPECT_LT(std::max(sound.size(), heard.size()) - common, 1920u);
    std::size_t same = 0;
    while (same < common && heard[same] == sound[same])
        ++same;
    EXPECT_EQ(same, common) << "samples alike from the first";
    EXPECT_EQ(std::count(heard.begin() + std::ptrdiff_t(common), heard.end(), std::int16_t(0)),
              std::ptrdiff_t(heard.size() - common));
    EXPECT_TRUE(block.messages.empty()) << block.messages.front();
    block.Finish();
}

INSTANTIATE_TEST_SUITE_P(
    Files, WindowsMedia,
    ::testing::Values(WindowsMediaCase{"movie.wmv", {"-c:v", "wmv2", "-q:v", "2", "-c:a", "wmav2"}},
                      WindowsMediaCase{"movie.asf", {"-c:v", "mpeg4", "-q:v", "2", "-c:a", "mp2"}}),
    [](const auto& info) { return std::string(info.param.name).substr(6); });

TEST(ReaderSignature, TheAudioClockSwitchTakesTheClockAndRemovesRateAndBufferSize)
{
    DrivenBlock block(kReader);
    auto parameters = [&] { return Pins(block.Block()).GetParameters(); };
    EXPECT_TRUE(parameters()->Contains("sampling_rate"));
    EXPECT_TRUE(parameters()->Contains("audio_buffer_size"));
    ASSERT_TRUE(block.SetBool("inherited_from_audio_clock_input", true));
    EXPECT_EQ(block.GetInt("activation_mode"), media_frames::kOnAudioClock);
    EXPECT_FALSE(parameters()->Contains("sampling_rate"));
    EXPECT_FALSE(parameters()->Contains("audio_buffer_size"));
    EXPECT_EQ(InputIDs(block.Block()), (std::vector<std::string>{"activation_pin"}));
    ASSERT_TRUE(block.SetBool("inherited_from_audio_clock_input", false));
    EXPECT_TRUE(parameters()->Contains("sampling_rate"));
    EXPECT_TRUE(parameters()->Contains("audio_buffer_size"));
    // Media type Video: no sound parameters and no sound output.
    ASSERT_TRUE(block.SetInt("media_type", media_frames::kVideo));
    EXPECT_FALSE(parameters()->Contains("num_audio_channels"));
    EXPECT_EQ(OutputIDs(block.Block()), (std::vector<std::string>{"video_output"}));
}

TEST_F(ReaderFiles, SoundReadBackAs16BitStereoAt44100Is440HzAtTheSourceLevel)
{
    DrivenBlock block(kReader);
    ASSERT_TRUE(block.SetInt("media_type", media_frames::kAudio));
    ASSERT_TRUE(block.SetDouble("sampling_rate", 44100.0));
    ASSERT_TRUE(block.SetInt("audio_buffer_size", 4410));
    ASSERT_TRUE(block.SetString("media_filename", mp4));
    ASSERT_TRUE(block.Start());
    std::vector<double> left;
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(block.Execute());
        auto* memory = dynamic_cast<IMemoryBuffer*>(block.Output("audio_output"));
        ASSERT_EQ(memory->GetSize(), 4410u * 2 * 2);
        const auto* samples = static_cast<const std::int16_t*>(memory->GetBuffer());
        for (int s = 0; s < 4410; ++s) {
            left.push_back(samples[s * 2] / 32768.0);
            EXPECT_EQ(samples[s * 2], samples[s * 2 + 1]);
        }
    }
    const std::vector<double> middle(left.begin() + 4410, left.end());
    EXPECT_NEAR(ToneFrequency(middle, 44100.0), 440.0, 4.4);
    double peak = 0.0;
    for (double v : middle)
        peak = std::max(peak, std::fabs(v));
    EXPECT_NEAR(peak, 0.125, 0.125 * 0.05);
    EXPECT_TRUE(block.messages.empty());
    block.Finish();
}

}  // namespace media_file_reader_test

namespace media_file_reader_sound_test {

using namespace Qev;
using namespace Qev::testing;

// The samples of the block's sound output (16-bit mono).
std::vector<std::int16_t> Heard(DrivenBlock& block)
{
    auto* memory = dynamic_cast<IMemoryBuffer*>(block.Output("audio_output"));
    const auto* samples = static_cast<const std::int16_t*>(memory->GetBuffer());
    return {samples, samples + memory->GetSize() / 2};
}

// A 2 s movie with an AAC sine of whole periods (880 of 440 Hz): polling
// with Loop plays its 50 frames three times, each time the command's sound
// to the sample, so the restart is as smooth as the sine itself.
TEST(MediaFileReaderSound, ALoopOfAnMp4WithAacPlaysItsSoundAgainWithoutAClick)
{
    tqc::testing::TestFolder folder;
    const std::string file = MakeMediaFile(folder, "loop.mp4", {TestPatternInput("25", 2), SineInput(2)},
                                           {"-c:v", "mpeg4", "-q:v", "2", "-c:a", "aac"});
    const std::vector<std::int16_t> expected = SoundPlacedByFFmpeg(folder, file, 1, 48000);
    ASSERT_GE(expected.size(), 96'000u);
    DrivenBlock block("media_file_reader");
    ASSERT_TRUE(block.SetInt("out_of_bound_management", media_frames::kLoop));
    ASSERT_TRUE(block.SetInt("num_audio_channels", 1));
    ASSERT_TRUE(block.SetInt("sample_format", 3));
    ASSERT_TRUE(block.SetString("media_filename", file));
    ASSERT_TRUE(block.Start());
    std::vector<std::int16_t> heard;
    for (int i = 0; i < 150; ++i) {
        ASSERT_TRUE(block.Execute());
        const std::vector<std::int16_t> buffer = Heard(block);
        ASSERT_EQ(buffer.size(), 1920u);
        const std::size_t at = std::size_t(i % 50) * 1920;
        EXPECT_TRUE(std::equal(buffer.begin(), buffer.end(), expected.begin() + std::ptrdiff_t(at)))
            << "buffer " << i << " is not the command's buffer " << i % 50;
        heard.insert(heard.end(), buffer.begin(), buffer.end());
    }
    // The steps between two samples at the restarts: the sine's own (1/8
    // of full scale at 440 Hz: 4096 x 2 pi x 440 / 48000, 236), with the
    // coder's error; none larger than the command's own largest.
    const auto step = [&](std::size_t i) { return std::abs(int(heard[i]) - int(heard[i - 1])); };
    int own = 0;
    for (std::size_t i = 1; i < 96'000; ++i)
        own = std::max(own, std::abs(int(expected[i]) - int(expected[i - 1])));
    for (const std::size_t restart : {std::size_t(96'000), std::size_t(192'000)}) {
        EXPECT_LT(step(restart), 260) << "a click at the restart, sample " << restart;
        EXPECT_LE(step(restart), own);
    }
    EXPECT_TRUE(block.messages.empty()) << block.messages.front();
    block.Finish();
}

// On absolute frame position, a frame asked twice gives its buffer twice,
// and one asked after any other its own: each the command's at its place.
TEST(MediaFileReaderSound, AFrameAskedTwiceOrOutOfOrderGivesItsOwnBuffer)
{
    tqc::testing::TestFolder folder;
    const std::string file = MakeMediaFile(
        folder, "noise.wav",
        {{"-f", "lavfi", "-i", "anoisesrc=color=white:amplitude=0.5:seed=5:sample_rate=44100:duration=1"}},
        {"-c:a", "pcm_s16le"});
    std::vector<std::int16_t> expected = SoundPlacedByFFmpeg(folder, file, 1, 48000);
    ASSERT_EQ(expected.size(), 48'000u);
    // The last frame (93 of 512 samples) ends in silence.
    expected.resize(94 * 512, 0);
    DrivenBlock block("media_file_reader");
    ASSERT_TRUE(block.SetInt("media_type", media_frames::kAudio));
    ASSERT_TRUE(block.SetInt("activation_mode", media_frames::kOnFrameIndex));
    ASSERT_TRUE(block.SetInt("num_audio_channels", 1));
    ASSERT_TRUE(block.SetInt("sample_format", 3));
    ASSERT_TRUE(block.SetInt("audio_buffer_size", 512));
    ASSERT_TRUE(block.SetString("media_filename", file));
    auto* index = dynamic_cast<IInt*>(block.Feed("activation_pin", "int"));
    ASSERT_TRUE(block.Start());
    for (const int frame : {0, 0, 1, 1, 7, 3, 3, 4, 60, 2, 93, 93, 5}) {
        index->SetValue(frame);
        Renew(index);
        ASSERT_TRUE(block.Execute());
        const std::vector<std::int16_t> buffer = Heard(block);
        ASSERT_EQ(buffer.size(), 512u);
        EXPECT_TRUE(std::equal(buffer.begin(), buffer.end(), expected.begin() + std::ptrdiff_t(frame) * 512))
            << "frame " << frame;
        EXPECT_EQ(block.Output("audio_output")->GetMediaTime(), TIME(frame) * 512 * 10'000'000 / 48000);
    }
    EXPECT_TRUE(block.messages.empty()) << block.messages.front();
    block.Finish();
}

}  // namespace media_file_reader_sound_test

namespace media_file_reader_http_test {

using namespace Qev;
using namespace Qev::testing;

// A web server of the test's own on a free loopback port that answers every
// request, on as many connections as come, with the whole file (it knows no
// byte ranges, as a plain server of files), then closes.
class WholeFileServer {
public:
    explicit WholeFileServer(const std::string& path) : m_bytes(tqc::testing::ReadAll(path))
    {
        m_listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
        listen(m_listener, 8);
        m_thread = std::thread([this] {
            for (;;) {
                const int connection = accept(m_listener, nullptr, nullptr);
                if (connection < 0)
                    return;
                std::string request;
                char c = 0;
                while (request.find("\r\n\r\n") == std::string::npos && recv(connection, &c, 1, 0) == 1)
                    request.push_back(c);
                const std::string reply = "HTTP/1.0 200 OK\r\nContent-Type: video/mp4\r\nContent-Length: " +
                                          std::to_string(m_bytes.size()) + "\r\n\r\n" + m_bytes;
                for (std::size_t sent = 0; sent < reply.size();) {
                    const ssize_t n = send(connection, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
                    if (n <= 0)
                        break;
                    sent += static_cast<std::size_t>(n);
                }
                close(connection);
            }
        });
    }
    ~WholeFileServer()
    {
        shutdown(m_listener, SHUT_RDWR);
        m_thread.join();
        close(m_listener);
    }
    int port = 0;

private:
    std::string m_bytes;
    int m_listener = -1;
    std::thread m_thread;
};

// An MP4 whose index follows its pictures, over a server that cannot send
// it from anywhere but its start: the library cannot read it to its end, and
// the block says so once, as an opening failure, and shows nothing; the
// same movie with its index first plays its 50 frames.
TEST(MediaFileReaderOverHttp, AMovieThatCannotBeReadWholeIsSaidAndOneThatCanPlays)
{
    tqc::testing::TestFolder folder;
    const std::string last = MakeMediaFile(folder, "index_last.mp4", {TestPatternInput("25", 2)}, {"-c:v", "mpeg4"});
    const std::string first =
        MakeMediaFile(folder, "index_first.mp4", {TestPatternInput("25", 2)}, {"-c:v", "mpeg4", "-movflags", "+faststart"});
    for (const std::string& file : {last, first}) {
        SCOPED_TRACE(file);
        WholeFileServer server(file);
        const std::string url = "http://127.0.0.1:" + std::to_string(server.port) + "/movie.mp4";
        DrivenBlock block("media_file_reader");
        ASSERT_TRUE(block.SetInt("media_type", media_frames::kVideo));
        ASSERT_TRUE(block.SetString("media_filename", url));
        ASSERT_TRUE(block.Start());
        std::vector<TIME> shown;
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(block.Execute());
            if (block.Renewed("video_output"))
                shown.push_back(block.Output("video_output")->GetMediaTime());
        }
        if (file == last) {
            EXPECT_TRUE(shown.empty());
            ASSERT_EQ(block.messages.size(), 1u) << ::testing::PrintToString(block.messages);
            EXPECT_NE(block.messages[0].find("Failed to open file \"" + url + "\" due to the following error: \"the "
                                             "media library cannot read its streams to their end\""),
                      std::string::npos)
                << block.messages[0];
        } else {
            EXPECT_EQ(shown, (std::vector<TIME>{0, 400'000, 800'000}));
            EXPECT_TRUE(block.messages.empty()) << ::testing::PrintToString(block.messages);
        }
        block.Finish();
    }
}

}  // namespace media_file_reader_http_test
