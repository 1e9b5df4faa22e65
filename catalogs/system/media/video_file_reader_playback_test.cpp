// The video file reader's playback, on movies made by the ffmpeg command
// whose frame n is grey of level 4n (so a frame names its own index): the
// player states and commands on the test clock, the end of the file, going
// to and ending at a time, a slave following its master (driven, and in a
// patch run by the engine), and bad input.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <FreeImage.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <future>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "catalogs/system/media/media_test_files.h"
#include "common/files/test_folder.h"
#include "qev/IBlockSchedulingInfo.h"
#include "qev/IImage.h"
#include "qev/IImageInitInfo.h"
#include "qev/IKernelEventDispatcher.h"
#include "qev/IScalarDatatypes.h"
#include "sdk/testing/catalog_kernel.h"
#include "sdk/testing/parameter_events.h"
#include "sdk/testing/run_state.h"
#include "sdk/typed_access.h"

namespace Qev {
namespace video_file_reader_playback_test {

using testing::DrivenBlock;
using testing::MediaFile;
using tqc::testing::TestFolder;

constexpr const char* kReader = "video-file-reader_ver_2";
constexpr TIME kFrame = 400'000;
constexpr int kLastFrame = 63;  // of grey_long_ffv1.mkv
constexpr int kNothing = -1;
// The stop frame is black, as frame 0 is: the cases tell them apart by
// where they come.
constexpr int kBlack = 0;

// Init, Check and Start, then running as the engine marks it: the player's
// commands are taken while running only.
bool Started(DrivenBlock& reader)
{
    if (!reader.Start())
        return false;
    testing::SetRunning(reader, true);
    return true;
}

IImage& Frame(DrivenBlock& reader) { return dynamic_cast<IImage&>(*reader.Output("video_stream")); }

// The index of the frame at the output: its grey level / 4.
int FrameIndex(IImage& image)
{
    const auto* pixels = static_cast<const std::uint8_t*>(image.GetBuffer());
    double sum = 0.0;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            sum += pixels[y * image.GetStep() + x * image.GetChannelCount()];
    const double level = sum / (image.GetWidth() * image.GetHeight());
    return static_cast<int>(std::lround(level / 4.0));
}

// One execution: the index of the frame emitted, or kNothing.
int Executed(DrivenBlock& reader)
{
    EXPECT_TRUE(reader.Execute());
    if (!reader.Renewed("video_stream"))
        return kNothing;
    return FrameIndex(Frame(reader));
}

bool Periodic(DrivenBlock& reader)
{
    return reader.Operations().GetSchedulingInfo()->GetTimeBasedActivationInfo()->IsPeriodic();
}

bool SetTime(DrivenBlock& reader, const char* id, TIME value)
{
    return reader.SetValue(id, "time", nullptr, [&](IDatatype* d) { dynamic_cast<ITime&>(*d).SetValue(value); });
}

bool GoTo(DrivenBlock& reader, TIME time) { return SetTime(reader, "goto_time", time) && reader.FireTrigger("goto"); }

std::string GreyStill(const TestFolder& folder, int level)
{
    FIBITMAP* bitmap = FreeImage_Allocate(16, 8, 24);
    RGBQUAD grey{static_cast<BYTE>(level), static_cast<BYTE>(level), static_cast<BYTE>(level), 0};
    FreeImage_FillBackground(bitmap, &grey);
    const std::string path = folder / "grey.png";
    EXPECT_TRUE(FreeImage_Save(FIF_PNG, bitmap, path.c_str(), 0));
    FreeImage_Unload(bitmap);
    return path;
}

// ---- Player states and commands on the test clock ---------------------------------------

// A step of a case: an execution and the frame it emits (an index, kBlack or
// kNothing), a trigger fired, a check of "status" or of the periodic
// activation, or a pause of the test (for seeks made without waiting).
struct Step {
    enum Kind { Exec, Fire, Status, Periodic, Sleep } kind;
    int value = 0;
    const char* trigger = "";
};
Step Exec(int frame) { return {Step::Exec, frame}; }
Step Fire(const char* trigger) { return {Step::Fire, 0, trigger}; }
Step StatusIs(int status) { return {Step::Status, status}; }
Step PeriodicIs(bool on) { return {Step::Periodic, on ? 1 : 0}; }
Step Sleep() { return {Step::Sleep, 300}; }

struct StateCase {
    const char* name;
    bool still;
    bool stopPauseFrame;
    std::vector<Step> steps;
};

void PrintTo(const StateCase& c, std::ostream* out) { *out << c.name; }

class PlayerStates : public ::testing::TestWithParam<StateCase> {};

TEST_P(PlayerStates, EmitWhatTheirStatusGives)
{
    const StateCase& c = GetParam();
    const TestFolder folder;
    DrivenBlock reader(kReader, "system");
    ASSERT_TRUE(reader.SetString("filename", c.still ? GreyStill(folder, 100) : MediaFile("grey_long_ffv1.mkv")));
    ASSERT_TRUE(reader.SetBool("genearte_frame_on_stop_and_pause", c.stopPauseFrame));
    ASSERT_TRUE(Started(reader));
    int index = 0;
    for (const Step& step : c.steps) {
        SCOPED_TRACE("step " + std::to_string(index++));
        switch (step.kind) {
        case Step::Exec:
            EXPECT_EQ(Executed(reader), step.value);
            break;
        case Step::Fire:
            ASSERT_TRUE(reader.FireTrigger(step.trigger)) << step.trigger;
            break;
        case Step::Status:
            EXPECT_EQ(reader.GetInt("status"), step.value);
            break;
        case Step::Periodic:
            EXPECT_EQ(Periodic(reader), step.value == 1);
            break;
        case Step::Sleep:
            std::this_thread::sleep_for(std::chrono::milliseconds(step.value));
            break;
        }
    }
    EXPECT_TRUE(reader.messages.empty()) << reader.messages.front();
}

// The still is grey 100: frame "25".
INSTANTIATE_TEST_SUITE_P(
    Cases, PlayerStates,
    ::testing::Values(
        // At no rate the clock never activates a playing still: each change
        // of status asks for one activation.
        StateCase{"still at no rate", true, true,
                  {PeriodicIs(false), Exec(25), Fire("stop"), StatusIs(0), PeriodicIs(false), Exec(kBlack),
                   Exec(kNothing), Fire("play"), StatusIs(2), PeriodicIs(false), Exec(25), Exec(25)}},
        StateCase{"stop: one black frame, then nothing", false, true,
                  {PeriodicIs(true), Exec(0), Exec(1), Fire("stop"), StatusIs(0), PeriodicIs(false), Exec(kBlack),
                   Exec(kNothing), Exec(kNothing), Sleep(), Fire("play"), StatusIs(2), PeriodicIs(true), Exec(0),
                   Exec(1)}},
        StateCase{"stop without the stop frame: nothing", false, false,
                  {Exec(0), Fire("stop"), Exec(kNothing), Exec(kNothing), Fire("stop"), Exec(kNothing)}},
        // The grabber has decoded the frame after the one shown: the pause
        // shows it, again and again.
        StateCase{"pause re-emits the frame it stopped at", false, true,
                  {Exec(0), Exec(1), Fire("pause"), StatusIs(1), PeriodicIs(true), Exec(2), Exec(2), Exec(2),
                   Fire("play"), StatusIs(2), Exec(2), Exec(3)}},
        StateCase{"pause without the pause frame: nothing", false, false,
                  {Exec(0), Fire("pause"), StatusIs(1), Exec(kNothing), Exec(kNothing), Fire("play"), Exec(1)}},
        StateCase{"pause while stopped pauses at the start", false, true,
                  {Exec(0), Exec(1), Fire("stop"), Exec(kBlack), Sleep(), Fire("pause"), StatusIs(1), Exec(0),
                   Exec(0)}},
        StateCase{"frames up and down while paused", false, true,
                  {Exec(0), Exec(1), Exec(2), Exec(3), Fire("pause"), Exec(4), Fire("framedown"), Exec(3),
                   Fire("framedown"), Exec(2), Fire("frameup"), Exec(3), Fire("frameup"), Exec(4), StatusIs(1)}},
        // Stepping while playing pauses.
        StateCase{"a frame step while playing pauses", false, true,
                  {Exec(0), Exec(1), Fire("frameup"), StatusIs(1), Exec(3), Exec(3)}},
        // Before the first frame both seeks land on it.
        StateCase{"frame down at the first frame stays there", false, true,
                  {Fire("pause"), Exec(0), Fire("framedown"), Exec(0), Fire("framedown"), Exec(0)}},
        // A paused still is not periodic either (periodic at no rate, it was
        // due at every pass of the engine).
        StateCase{"stepping a still pauses it and changes nothing else", true, true,
                  {Exec(25), Fire("frameup"), StatusIs(1), PeriodicIs(false), Exec(25), Fire("framedown"), Exec(25),
                   Fire("play"), StatusIs(2), Exec(25)}}),
    [](const ::testing::TestParamInfo<StateCase>& info) {
        std::string name;
        for (const char* p = info.param.name; *p; ++p)
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

// ---- End of file, going to and ending at a time -----------------------------------------

// Executions until the status is the one given (at most `limit`): the
// frames emitted on the way, in order.
std::vector<int> PlayedUntilStatus(DrivenBlock& reader, std::int32_t status, int limit)
{
    std::vector<int> frames;
    for (int i = 0; i < limit && reader.GetInt("status") != status; ++i)
        if (const int frame = Executed(reader); frame != kNothing)
            frames.push_back(frame);
    EXPECT_EQ(reader.GetInt("status"), status);
    return frames;
}

std::vector<int> Range(int from, int to)
{
    std::vector<int> frames;
    for (int n = from; n <= to; ++n)
        frames.push_back(n);
    return frames;
}

TEST(VideoFileReaderEnd, WithLoopTheMovieStartsAgainAtTheStartTimeWithoutAStatusChange)
{
    DrivenBlock reader(kReader, "system");
    testing::ParameterEvents events(reader.Block());
    ASSERT_TRUE(reader.SetString("filename", MediaFile("grey_long_ffv1.mkv")));
    ASSERT_TRUE(SetTime(reader, "media_startime", 10 * kFrame));
    ASSERT_TRUE(Started(reader));
    EXPECT_EQ(Executed(reader), 10);
    ASSERT_TRUE(GoTo(reader, 60 * kFrame));
    // The rewind is not waited for: an execution right after the end may
    // find no frame yet, and emits nothing.
    std::vector<int> frames;
    for (int i = 0; i < 10 && (frames.empty() || frames.back() >= 60); ++i) {
        if (const int frame = Executed(reader); frame != kNothing)
            frames.push_back(frame);
        if (!frames.empty() && frames.back() == kLastFrame)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(frames, (std::vector<int>{60, 61, 62, 63, 10}));
    EXPECT_EQ(Executed(reader), 11);
    EXPECT_EQ(reader.GetInt("status"), 2);
    EXPECT_TRUE(events.IntValues("status").empty());
}

// With Stop the status becomes stopped (notified) and the movie is rewound;
// with Pause the last frame stays.
TEST(VideoFileReaderEnd, WithStopOrPauseTheStatusChangesAndIsNotified)
{
    struct Case {
        const char* name;
        std::int32_t eof;
        int from;
        std::vector<int> after;     // the executions after the end
        std::vector<int> afterPlay; // after "play"
    };
    const Case cases[] = {{"stop", 0, 61, {kBlack, kNothing, kNothing}, {0, 1}},
                          {"pause", 1, 62, {kLastFrame, kLastFrame, kLastFrame}, {kLastFrame}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DrivenBlock reader(kReader, "system");
        testing::ParameterEvents events(reader.Block());
        ASSERT_TRUE(reader.SetString("filename", MediaFile("grey_long_ffv1.mkv")));
        ASSERT_TRUE(reader.SetInt("eof", c.eof));
        ASSERT_TRUE(Started(reader));
        EXPECT_EQ(Executed(reader), 0);
        ASSERT_TRUE(GoTo(reader, c.from * kFrame));
        EXPECT_EQ(PlayedUntilStatus(reader, c.eof, 10), Range(c.from, kLastFrame));
        EXPECT_EQ(events.IntValues("status"), (std::vector<std::int32_t>{c.eof}));
        EXPECT_EQ(Periodic(reader), c.eof == 1);
        // Paused at the end, the last frame stays; it is emitted again while
        // the movie still holds it.
        const auto expect = [&](int frame) {
            const int emitted = Executed(reader);
            if (c.eof == 1 && emitted == kNothing)
                EXPECT_EQ(FrameIndex(Frame(reader)), frame);
            else
                EXPECT_EQ(emitted, frame);
        };
        for (const int frame : c.after)
            expect(frame);
        ASSERT_TRUE(reader.FireTrigger("play"));
        for (const int frame : c.afterPlay)
            expect(frame);
    }
}

// A 40-frame movie played from its start at the frame rate: every frame
// reaches the output once before the end of the file acts, with Stop and
// Pause as with Loop (two rounds: 80 frames).
struct LastFrameCase {
    const char* file;
    std::int32_t eof;
};
void PrintTo(const LastFrameCase& c, std::ostream* out) { *out << c.file << " eof " << c.eof; }

class VideoFileReaderLastFrame : public ::testing::TestWithParam<LastFrameCase> {};

TEST_P(VideoFileReaderLastFrame, EveryFrameReachesTheOutputBeforeTheEnd)
{
    const LastFrameCase& c = GetParam();
    DrivenBlock reader(kReader, "system");
    ASSERT_TRUE(reader.SetString("filename", MediaFile(c.file)));
    ASSERT_TRUE(reader.SetInt("eof", c.eof));
    ASSERT_TRUE(reader.SetBool("genearte_frame_on_stop_and_pause", false));
    ASSERT_TRUE(Started(reader));
    const bool loop = c.eof == 2;
    std::vector<int> frames;
    TIME previous = -1;
    // The rewind of a loop is made beside the executions: a loaded machine
    // may take a while for it, so the bound is a time, not a count.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < until && (loop ? frames.size() < 80 : reader.GetInt("status") == 2)) {
        const int got = Executed(reader);
        if (got == kNothing) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        // A frame emitted again (the rewind not there yet) is no new one.
        const TIME time = Frame(reader).GetMediaTime();
        if (time != previous)
            frames.push_back(FrameIndex(Frame(reader)));
        previous = time;
    }
    std::vector<int> expected = Range(0, 39);
    if (loop)
        expected.insert(expected.end(), expected.begin(), expected.end());
    std::string played;
    for (const int frame : frames)
        played += std::to_string(frame) + " ";
    EXPECT_EQ(frames, expected) << played;
    EXPECT_EQ(reader.GetInt("status"), loop ? 2 : c.eof);
    EXPECT_TRUE(reader.messages.empty()) << reader.messages.front();
}

INSTANTIATE_TEST_SUITE_P(Files, VideoFileReaderLastFrame,
                         ::testing::Values(LastFrameCase{"grey40_ffv1.mkv", 0}, LastFrameCase{"grey40_ffv1.mkv", 1},
                                           LastFrameCase{"grey40_ffv1.mkv", 2}, LastFrameCase{"grey40_mpeg4.mp4", 0},
                                           LastFrameCase{"grey40_mpeg4.mp4", 1}, LastFrameCase{"grey40_mpeg4.mp4", 2}));

// The index an index file's frame shows (media_test_files.h).
int IndexShown(IImage& image)
{
    const auto* pixels = static_cast<const std::uint8_t*>(image.GetBuffer());
    int index = 0;
    for (int b = 0; b < 16; ++b)
        if (pixels[4 * image.GetStep() + (4 * b + 2) * image.GetChannelCount()] > 128)
            index |= 1 << b;
    return index;
}

bool IsBlack(IImage& image)
{
    const auto* pixels = static_cast<const std::uint8_t*>(image.GetBuffer());
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth() * image.GetChannelCount(); ++x)
            if (pixels[y * image.GetStep() + x] != 0)
                return false;
    return true;
}

struct EndCase {
    const char* file;
    std::int32_t eof;
    int last;  // the file's last frame
    std::int32_t colorModel = COLOR_MODEL_BGR;
};

// The image as the image datatype turns it into BGR.
counted<IImage> AsBgr(IImage& image)
{
    auto info = CreateDatatypeInitInfoAs<IImageInitInfo>(&testing::Services(), "base", "image");
    info->SetColorModel(COLOR_MODEL_BGR);
    info->SetPixelModel(PIXEL_MODEL_8U);
    info->SetWidth(image.GetWidth());
    info->SetHeight(image.GetHeight());
    counted<IImage> bgr = CreateDatatypeAs<IImage>(&testing::Services(), "base", "image");
    bgr->Init(info.get());
    dynamic_cast<IImageConversion&>(*bgr).ConvertFrom(&image, INTERPOLATION_LINEAR, ALGORITHM_ACCURATE, 0);
    return bgr;
}

void PrintTo(const EndCase& c, std::ostream* out) { *out << c.file << " eof " << c.eof; }

class VideoFileReaderEndOfFile : public ::testing::TestWithParam<EndCase> {};

// Played at the frame rate to the end: the last frame is shown as it is,
// with its own media time; then Loop shows the first frame and the next,
// Stop one black frame and nothing more (black in YUYV too, not the green of
// zero chroma).
TEST_P(VideoFileReaderEndOfFile, TheLastFrameIsShownThenTheStartOrOneBlackFrame)
{
    const EndCase& c = GetParam();
    DrivenBlock reader(kReader, "system");
    ASSERT_TRUE(reader.SetString("filename", MediaFile(c.file)));
    ASSERT_TRUE(reader.SetInt("eof", c.eof));
    ASSERT_TRUE(reader.SetInt("color_model", c.colorModel));
    ASSERT_TRUE(Started(reader));
    Executed(reader);
    ASSERT_TRUE(GoTo(reader, (c.last - 3) * kFrame));
    struct Shown {
        int index;
        TIME time;
    };
    std::vector<Shown> shown;
    for (int i = 0; i < 10 && shown.size() < 6; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
        if (Executed(reader) != kNothing)
            shown.push_back({IndexShown(*AsBgr(Frame(reader))), Frame(reader).GetMediaTime()});
    }
    ASSERT_GE(shown.size(), 5u);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(shown[k].index, c.last - 3 + k) << k;
        EXPECT_EQ(shown[k].time, (c.last - 3 + k) * kFrame) << k;
    }
    if (c.eof == 2) {
        EXPECT_EQ(shown[4].index, 0);
        ASSERT_GE(shown.size(), 6u);
        EXPECT_EQ(shown[5].index, 1);
        EXPECT_EQ(reader.GetInt("status"), 2);
    } else {
        EXPECT_TRUE(IsBlack(*AsBgr(Frame(reader))));
        EXPECT_EQ(shown.size(), 5u);
        EXPECT_EQ(reader.GetInt("status"), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Files, VideoFileReaderEndOfFile,
                         ::testing::Values(EndCase{"index_mjpeg.avi", 2, 199}, EndCase{"index_mjpeg.avi", 0, 199},
                                           EndCase{"index_h264.mp4", 2, 299}, EndCase{"index_h264.mp4", 0, 299},
                                           EndCase{"index_h264.ts", 2, 299}, EndCase{"index_h264.ts", 0, 299},
                                           EndCase{"index_h264.mp4", 0, 299, COLOR_MODEL_YUYV}));

TEST(VideoFileReaderGoTo, TwoSecondsGivesFrameFiftyNextPlayingOrPaused)
{
    for (const bool paused : {false, true}) {
        SCOPED_TRACE(paused ? "paused" : "playing");
        DrivenBlock reader(kReader, "system");
        ASSERT_TRUE(reader.SetString("filename", MediaFile("grey_long_ffv1.mkv")));
        ASSERT_TRUE(Started(reader));
        EXPECT_EQ(Executed(reader), 0);
        EXPECT_EQ(Executed(reader), 1);
        if (paused) {
            ASSERT_TRUE(reader.FireTrigger("pause"));
        }
        ASSERT_TRUE(GoTo(reader, 20'000'000));
        EXPECT_EQ(Executed(reader), 50);
        EXPECT_EQ(dynamic_cast<ITime&>(*reader.Output("outputtime")).GetValue(), 50 * kFrame);
        EXPECT_EQ(Executed(reader), paused ? 50 : 51);
    }
}

TEST(VideoFileReaderGoTo, AnEndAtOneSecondEndsTheMovieAfterFrameTwentyFour)
{
    DrivenBlock reader(kReader, "system");
    ASSERT_TRUE(reader.SetString("filename", MediaFile("grey_long_ffv1.mkv")));
    ASSERT_TRUE(reader.SetInt("eof", 1));
    ASSERT_TRUE(Started(reader));
    ASSERT_TRUE(SetTime(reader, "goto_time", 10'000'000));
    ASSERT_TRUE(reader.FireTrigger("endto"));
    const std::vector<int> frames = PlayedUntilStatus(reader, 1, 40);
    ASSERT_GE(frames.size(), 25u);
    EXPECT_EQ(std::vector<int>(frames.begin(), frames.begin() + 25), Range(0, 24));
    // The end is told by the frame at the end time, the first past the range.
    EXPECT_LE(frames.size(), 26u);
    // Back at the start the movie ends there again.
    ASSERT_TRUE(GoTo(reader, 0));
    ASSERT_TRUE(reader.FireTrigger("play"));
    EXPECT_EQ(PlayedUntilStatus(reader, 1, 40).size(), frames.size());
}

// ---- Bad input -------------------------------------------------------------------------

TEST(VideoFileReaderBadInput, TimesPastTheEndOrBeforeTheStartAndBadRatesKeepTheMoviePlaying)
{
    DrivenBlock reader(kReader, "system");
    ASSERT_TRUE(reader.SetString("filename", MediaFile("grey_long_ffv1.mkv")));
    ASSERT_TRUE(reader.SetInt("eof", 1));
    ASSERT_TRUE(Started(reader));
    EXPECT_EQ(Executed(reader), 0);
    // Past the end: no frame there, the end of the file (paused), and the
    // frame shown stays.
    ASSERT_TRUE(GoTo(reader, 3'600 * 10'000'000LL));
    EXPECT_EQ(PlayedUntilStatus(reader, 1, 5), std::vector<int>{});
    EXPECT_EQ(Executed(reader), kNothing);
    EXPECT_EQ(FrameIndex(Frame(reader)), 0);
    // Before the start: the first frame.
    ASSERT_TRUE(GoTo(reader, -5 * kFrame));
    ASSERT_TRUE(reader.FireTrigger("play"));
    EXPECT_EQ(Executed(reader), 0);
    // An end before the start is refused and said so; the end stays.
    ASSERT_TRUE(SetTime(reader, "goto_time", -kFrame));
    ASSERT_TRUE(reader.FireTrigger("endto"));
    EXPECT_TRUE(reader.WaitForMessage("before the start of the file"));
    EXPECT_EQ(Executed(reader), 1);
    // Rates that give no frame period leave the one in use.
    for (const double rate : {std::nan(""), std::numeric_limits<double>::infinity(), 0.0, -1.0}) {
        SCOPED_TRACE(rate);
        reader.SetDouble("playback_rate", rate);
        EXPECT_TRUE(Periodic(reader));
        EXPECT_EQ(reader.Operations().GetSchedulingInfo()->GetTimeBasedActivationInfo()->GetPeriod(), kFrame);
        const int frame = Executed(reader);
        EXPECT_GT(frame, 1);
        EXPECT_EQ(Frame(reader).GetDuration(), kFrame);
    }
}

// A reader stored paused re-emits its frame at the frame rate: the clock's
// activation takes the frame period (without it, the activation had no period
// and the block was due at every pass, a core's worth of work); a still
// stored paused is shown once. A playback rate whose frame period is no tick
// of the clock is refused once the file's rate is known.
TEST(VideoFileReaderBadInput, PausedReadersTakeTheFramePeriodAndRatesWithoutOneAreRefused)
{
    const TestFolder folder;
    constexpr std::int32_t kPaused = 1;
    DrivenBlock movie(kReader, "system");
    ASSERT_TRUE(movie.SetString("filename", MediaFile("grey_long_ffv1.mkv")));
    ASSERT_TRUE(movie.SetInt("status", kPaused));
    ASSERT_TRUE(Started(movie));
    EXPECT_TRUE(Periodic(movie));
    EXPECT_EQ(movie.Operations().GetSchedulingInfo()->GetTimeBasedActivationInfo()->GetPeriod(), kFrame);
    EXPECT_EQ(Executed(movie), 0);
    EXPECT_EQ(Executed(movie), 0);
    EXPECT_FALSE(movie.SetDouble("playback_rate", 1e6));
    EXPECT_THAT(movie.messages,
                ::testing::ElementsAre("3: VideoFileReader: the playback rate 1e+06 at 25 frames per second gives a "
                                       "frame period of 0.4 ticks of 100 ns, which the patch clock has not: it must "
                                       "be at least one tick and within the clock's range.\n"));
    EXPECT_EQ(movie.Operations().GetSchedulingInfo()->GetTimeBasedActivationInfo()->GetPeriod(), kFrame);
    ASSERT_TRUE(movie.SetDouble("playback_rate", 10.0));
    EXPECT_EQ(movie.Operations().GetSchedulingInfo()->GetTimeBasedActivationInfo()->GetPeriod(), kFrame / 10);
    // 2500 frames a second: the clock's shortest period, a thousand a second.
    ASSERT_TRUE(movie.SetDouble("playback_rate", 100.0));
    EXPECT_EQ(movie.Operations().GetSchedulingInfo()->GetTimeBasedActivationInfo()->GetPeriod(), 10000);

    DrivenBlock still(kReader, "system");
    ASSERT_TRUE(still.SetString("filename", GreyStill(folder, 100)));
    ASSERT_TRUE(still.SetInt("status", kPaused));
    ASSERT_TRUE(Started(still));
    EXPECT_FALSE(Periodic(still));
    EXPECT_EQ(Executed(still), 25);
}

TEST(VideoFileReaderBadInput, AFileReplacedWhilePausedIsShownPausedFromItsStart)
{
    DrivenBlock reader(kReader, "system");
    ASSERT_TRUE(reader.SetString("filename", MediaFile("grey_long_ffv1.mkv")));
    ASSERT_TRUE(Started(reader));
    EXPECT_EQ(Executed(reader), 0);
    ASSERT_TRUE(reader.FireTrigger("pause"));
    EXPECT_EQ(Executed(reader), 1);
    ASSERT_TRUE(reader.SetString("filename", MediaFile("bright_ffv1.mkv")));
    // The old movie's frame until the new one is in: then frame 0 of the new
    // movie, level 200 ("50"), paused.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int frame = 1;
    while (frame == 1 && std::chrono::steady_clock::now() < deadline) {
        frame = Executed(reader);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(frame, 50);
    EXPECT_EQ(Frame(reader).GetMediaTime(), 0);
    EXPECT_EQ(reader.GetInt("status"), 1);
    EXPECT_EQ(Executed(reader), 50);
    EXPECT_EQ(Frame(reader).GetMediaTime(), 0);
    EXPECT_TRUE(reader.messages.empty()) << reader.messages.front();
}

// ---- A slave and its master on the test clock --------------------------------------------

struct Pair {
    explicit Pair(const std::string& id, bool keepLastFrame = false)
    {
        for (DrivenBlock* reader : {&master, &slave}) {
            EXPECT_TRUE(reader->SetString("filename", MediaFile("grey_long_ffv1.mkv")));
            EXPECT_TRUE(reader->SetString("master_id", id));
        }
        EXPECT_TRUE(master.SetInt("sync_type", 1));
        EXPECT_TRUE(slave.SetInt("sync_type", 2));
        EXPECT_TRUE(slave.SetBool("keep_last_frame_if_mediatime_is_unknown", keepLastFrame));
        EXPECT_TRUE(Started(master));
        EXPECT_TRUE(Started(slave));
    }
    // The reader's frames (one at least) until it shows the frame.
    static void ExecuteTo(DrivenBlock& reader, int frame)
    {
        int i = 0;
        do {
            ASSERT_TRUE(reader.Execute());
        } while (++i < 80 && FrameIndex(Frame(reader)) != frame);
        ASSERT_EQ(FrameIndex(Frame(reader)), frame);
    }
    void MasterTo(int frame) { ExecuteTo(master, frame); }
    DrivenBlock master{kReader, "system"};
    DrivenBlock slave{kReader, "system"};
};

TEST(VideoFileReaderSlave, AnUnknownMasterTimeKeepsTheLastFrameOrGivesOneBlackFrame)
{
    {
        Pair pair("unknown keep", true);
        EXPECT_FALSE(Periodic(pair.slave));
        EXPECT_EQ(Executed(pair.slave), kNothing);
        EXPECT_EQ(Executed(pair.slave), kNothing);
    }
    {
        Pair pair("unknown black", false);
        EXPECT_EQ(Executed(pair.slave), kBlack);
        EXPECT_EQ(Executed(pair.slave), kNothing);
        EXPECT_EQ(Executed(pair.slave), kNothing);
        // The master's frames: the slave follows.
        pair.MasterTo(1);
        EXPECT_NE(Executed(pair.slave), kNothing);
        pair.MasterTo(2);
        EXPECT_NEAR(Executed(pair.slave), 2, 1);
    }
}

// Without a movie a slave has no master's time to follow: each stop gives
// its black frame.
TEST(VideoFileReaderSlave, AStillInASlaveStopsWithABlackFrameEachTime)
{
    const TestFolder folder;
    DrivenBlock master(kReader, "system");
    DrivenBlock slave(kReader, "system");
    ASSERT_TRUE(master.SetString("master_id", "still master"));
    ASSERT_TRUE(master.SetInt("sync_type", 1));
    ASSERT_TRUE(slave.SetString("master_id", "still master"));
    ASSERT_TRUE(slave.SetInt("sync_type", 2));
    ASSERT_TRUE(slave.SetString("filename", GreyStill(folder, 100)));
    ASSERT_TRUE(Started(master));
    ASSERT_TRUE(Started(slave));
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(Executed(slave), 25);
        ASSERT_TRUE(slave.FireTrigger("stop"));
        EXPECT_EQ(Executed(slave), kBlack);
        EXPECT_EQ(Executed(slave), kNothing);
        ASSERT_TRUE(slave.FireTrigger("play"));
    }
}

// A slave lagging by more than a frame but at most frames_before_seek frames
// steps to the master; lagging more, or ahead by more than a frame, it seeks.
// Either way it shows the master's frame within one.
TEST(VideoFileReaderSlave, CatchesUpWithItsMasterBehindOrAhead)
{
    struct Case {
        const char* name;
        int slaveAt;
        int masterAt;
    };
    const Case cases[] = {{"in step", 0, 1},       {"two behind", 3, 5},    {"steps", 0, 15},
                          {"at the step bound", 0, 20}, {"seeks forward", 1, 45}, {"seeks back", 40, 5}};
    int pairs = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pair pair("catching up " + std::to_string(++pairs));
        pair.MasterTo(c.slaveAt);
        Pair::ExecuteTo(pair.slave, c.slaveAt);
        if (c.masterAt < c.slaveAt) {
            ASSERT_TRUE(GoTo(pair.master, c.masterAt * kFrame));
        }
        pair.MasterTo(c.masterAt);
        const int shown = Executed(pair.slave);
        EXPECT_NEAR(shown, c.masterAt, 1);
        // And in step after it.
        ASSERT_TRUE(pair.master.Execute());
        EXPECT_NEAR(Executed(pair.slave), c.masterAt + 1, 1);
        EXPECT_TRUE(pair.slave.messages.empty()) << pair.slave.messages.front();
    }
}

// A slave whose movie has stopped decoding (as Stop leaves it) gives up its
// catch-up within a bound of frames instead of waiting for ever.
TEST(VideoFileReaderSlave, ACatchUpThatGetsNoFramesReturns)
{
    Pair pair("no frames");
    pair.MasterTo(0);
    EXPECT_EQ(Executed(pair.slave), 0);
    pair.MasterTo(12);
    pair.slave.Operations().Stop();
    auto executed = std::async(std::launch::async, [&] { return pair.slave.Execute(); });
    ASSERT_EQ(executed.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_TRUE(executed.get());
}

// ---- A master and its slave in a running patch -------------------------------------------

TEST(VideoFileReaderPatch, AfterAGotoOnTheMasterTheSlaveShowsItsFrameAndThePatchStops)
{
    testing::RunningPatch patch;
    IBlock* master = patch.Add("system", kReader, "master");
    IBlock* slave = patch.Add("system", kReader, "slave");
    for (IBlock* reader : {master, slave}) {
        ASSERT_TRUE(testing::SetString(reader, "filename", MediaFile("grey_long_ffv1.mkv")));
        ASSERT_TRUE(testing::SetString(reader, "master_id", "patch master"));
        ASSERT_TRUE(testing::SetInt(reader, "eof", 1));
    }
    ASSERT_TRUE(testing::SetInt(master, "sync_type", 1));
    ASSERT_TRUE(testing::SetInt(slave, "sync_type", 2));
    ASSERT_TRUE(patch.Start());
    const auto time = [](IBlock* reader) {
        return dynamic_cast<ITime&>(*testing::Pins(reader).GetOutputs()->GetItem("outputtime")->GetDatatype())
            .GetValue();
    };
    ASSERT_TRUE(testing::RunningPatch::WaitFor([&] { return time(master) >= 5 * kFrame; }));
    ASSERT_TRUE(testing::SetParameter(master, "goto_time", "time",
                                      [](IDatatype* d) { dynamic_cast<ITime&>(*d).SetValue(40 * kFrame); }));
    ASSERT_TRUE(testing::SetParameter(master, "goto", "trigger", [](IDatatype* d) { d->SetCreationTime(1); }));
    ASSERT_TRUE(testing::RunningPatch::WaitFor([&] { return time(master) >= 40 * kFrame; }));
    EXPECT_LT(time(master), 50 * kFrame);
    EXPECT_TRUE(testing::RunningPatch::WaitFor([&] {
        const TIME m = time(master);
        const TIME s = time(slave);
        return m >= 40 * kFrame && s >= m - kFrame && s <= m + kFrame;
    })) << time(master) << " " << time(slave);
    auto stopped = std::async(std::launch::async, [&] { patch.Stop(); });
    EXPECT_EQ(stopped.wait_for(std::chrono::seconds(20)), std::future_status::ready);
}

// An MPEG-2 program stream of 100 frames whose container says 2.92 s (an
// estimate from its rate): played from its start with Stop at its end,
// every frame reaches the output once, to the last.
TEST(VideoFileReaderLastFrame, AProgramStreamPlaysItsHundredFramesWhateverItsContainerSays)
{
    DrivenBlock reader(kReader, "system");
    ASSERT_TRUE(reader.SetString("filename", MediaFile("index_mpeg2.mpg")));
    ASSERT_TRUE(reader.SetInt("eof", 0));
    ASSERT_TRUE(reader.SetBool("genearte_frame_on_stop_and_pause", false));
    ASSERT_TRUE(Started(reader));
    std::vector<int> frames;
    TIME previous = -1;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < until && reader.GetInt("status") == 2) {
        if (Executed(reader) == kNothing) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        const TIME time = Frame(reader).GetMediaTime();
        if (time != previous)
            frames.push_back(IndexShown(*AsBgr(Frame(reader))));
        previous = time;
    }
    EXPECT_EQ(frames, Range(0, 99));
    EXPECT_EQ(reader.GetInt("status"), 0);
    EXPECT_TRUE(reader.messages.empty()) << reader.messages.front();
}

}  // namespace video_file_reader_playback_test
}  // namespace Qev
