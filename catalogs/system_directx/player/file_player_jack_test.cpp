// The DirectX file player example: written through the kernel as the files
// in examples/, and run by QevConsole on a JACK server of the test's own (the
// dummy driver at 44100 Hz): the 1 s tone plays at the server's pace on its
// stream, its end fires end-of-stream once (counted by the base catalog's
// counter, written to a text file through a one-item matrix) and the player
// stops. And the device on the machine's endpoints, stopped at its end of
// stream as the block stops it, and the block in a console patch: every
// sample of WAV (mono and stereo, 8000, 44100 and 48000 Hz), MP3 and Ogg
// files comes out on the server, to the last, as the ffmpeg command decodes
// them at the server's rate, and nothing after the last (20 plays of the
// example's player). The server cases skip with a message where
// jackd cannot start.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "catalogs/base_audio/testing/jack_server.h"
#include "catalogs/media_management/testing/media_files.h"
#include "catalogs/system_directx/player/file_player_device.h"
#include "common/files/test_folder.h"
#include "common/files/test_process.h"
#include "kernel/objects/sdk_utilities.h"
#include "kernel/patch/counted.h"
#include "sdk/testing/catalog_kernel.h"

namespace file_player_jack_test {

using namespace Qev;
using namespace Qev::testing;

constexpr int kRate = 44100;
constexpr int kPeriod = 1102;
constexpr const char* kPortAudioClient = "PortAudio";

TEST(DirectXFilePlayerExample, ThePatchAndItsSoundWrittenThroughTheKernelAreTheExamples)
{
    const tqc::testing::TestFolder folder;
    const std::string written = WrittenLikeExample(
        QEV_MAKE_DIRECTX_FILE_PLAYER_DEMO, std::string(QEV_EXAMPLES) + "/directx_file_player_demo.qevx", folder);
    const std::filesystem::path beside = std::filesystem::path(written).parent_path();
    EXPECT_EQ(tqc::testing::ReadAll(beside / "directx_file_player_demo.wav"),
              tqc::testing::ReadAll(std::string(QEV_EXAMPLES) + "/directx_file_player_demo.wav"));
}

// The example as shipped, run once by the console on the server.
TEST(DirectXFilePlayerExample, RunInQevConsoleOnAJackServerTheToneIsHeardItsEndIsCountedOnceAndThePlayerStops)
{
    JackServer server;
    if (!server.Start(kRate, kPeriod))
        GTEST_SKIP() << "jackd (package jackd2) did not start a dummy server: no playback to test";
    const tqc::testing::TestFolder folder;
    for (const char* name : {"directx_file_player_demo.qevx", "directx_file_player_demo.wav"})
        std::filesystem::copy_file(std::string(QEV_EXAMPLES) + "/" + name, folder / name);
    const std::string patch = folder / "directx_file_player_demo.qevx";
    const std::string sound = folder / "directx_file_player_demo.wav";
    JackRecorder recorder(2, 20 * kRate);
    ASSERT_TRUE(recorder.IsOpen());
    const auto started = std::chrono::steady_clock::now();
    tqc::testing::TestProcess console(ConsoleRunOnce(QEV_CONSOLE, patch, 4), folder / "run.out", folder / "run.err");
    ASSERT_TRUE(console.Started());
    ASSERT_TRUE(RunningPatch::WaitFor([&] { return recorder.ConnectFrom(kPortAudioClient); }))
        << "no playback stream\n" << console.Out();
    ASSERT_TRUE(RunningPatch::WaitFor([&] { return recorder.SoundingCycles() >= 10; })) << console.Out();
    ASSERT_TRUE(RunningPatch::WaitFor([&] { return console.HasEnded(); }));
    EXPECT_EQ(console.Wait(), 0) << console.Err();
    // Played at the server's pace: a second of sound takes a second.
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(900));
    const std::string out = console.Out();
    EXPECT_NE(out.find("Now playing \"" + sound + "\""), std::string::npos) << out;
    EXPECT_NE(out.find("Stop playing \"" + sound + "\""), std::string::npos) << out;
    EXPECT_EQ(tqc::testing::ReadAll(folder / "directx_file_player_demo.txt"), "1x1\r\n1\r\n") << out;
}

// Tells the end of the stream to the waiting test.
class EndWaiter final : public IDShowFilePlayerDeviceEvents {
public:
    void OnEndOfStream(IDShowFilePlayerDevice*) override
    {
        std::lock_guard lock(m_lock);
        ++m_ends;
        m_changed.notify_all();
    }
    bool Wait()
    {
        std::unique_lock lock(m_lock);
        return m_changed.wait_for(lock, std::chrono::seconds(20), [&] { return m_ends > 0; });
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    int m_ends = 0;
};

struct SoundFile {
    const char* name;
    int rate;
    int channels;
    const char* codec;
    int serverRate;
};

std::ostream& operator<<(std::ostream& out, const SoundFile& file) { return out << file.name; }

// The first frame with a sample that is not 0 (the size when there is none).
std::size_t FirstSounding(const std::vector<std::int16_t>& stereo)
{
    for (std::size_t i = 0; i < stereo.size(); ++i)
        if (stereo[i] != 0)
            return i / 2;
    return stereo.size() / 2;
}

// Where the played frames, from their first sounding one on, are found in
// the expected ones, and how many of them follow there alike.
struct Match {
    std::size_t at = 0;
    std::size_t frames = 0;
};

Match Matched(const std::vector<std::int16_t>& played, const std::vector<std::int16_t>& expected)
{
    constexpr std::size_t kWindow = 32;
    const std::size_t start = FirstSounding(played);
    const std::size_t playedFrames = played.size() / 2;
    const std::size_t expectedFrames = expected.size() / 2;
    const auto same = [&](std::size_t p, std::size_t e) {
        return played[2 * p] == expected[2 * e] && played[2 * p + 1] == expected[2 * e + 1];
    };
    for (std::size_t at = 0; at + kWindow <= expectedFrames && start + kWindow <= playedFrames; ++at) {
        std::size_t n = 0;
        while (n < kWindow && same(start + n, at + n))
            ++n;
        if (n < kWindow)
            continue;
        while (at + n < expectedFrames && start + n < playedFrames && same(start + n, at + n))
            ++n;
        return {at, n};
    }
    return {};
}

std::vector<std::int16_t> Played(const JackRecorder& recorder)
{
    std::vector<std::int16_t> played;
    for (float sample : recorder.Interleaved(recorder.Frames()))
        played.push_back(static_cast<std::int16_t>(std::lround(sample * 32768.0f)));
    return played;
}

// A second of two tones (one a channel) rising from 0.2 to 0.5 of full
// scale, so that no stretch of it repeats another; loud to its last sample.
std::string MakeSound(const tqc::testing::TestFolder& folder, const SoundFile& sound)
{
    const std::string expression = sound.channels == 1
                                       ? "(0.2+0.3*t)*sin(2*PI*440*t)"
                                       : "(0.2+0.3*t)*sin(2*PI*440*t)|(0.2+0.2*t)*sin(2*PI*660*t)";
    return MakeMediaFile(folder, sound.name,
                         {{"-f", "lavfi", "-i",
                           "aevalsrc=" + expression + ":s=" + std::to_string(sound.rate) + ":d=1"}},
                         {"-c:a", sound.codec});
}

// The example's patch in the folder at full volume (its file the folder's
// directx_file_player_demo.wav); empty, with a test failure, when the
// example has not the volume it had.
std::string FullVolumeExample(const tqc::testing::TestFolder& folder)
{
    std::string text = tqc::testing::ReadAll(std::string(QEV_EXAMPLES) + "/directx_file_player_demo.qevx");
    const std::string halfVolume = "<Value>0.5</Value>";
    if (text.find(halfVolume) == std::string::npos) {
        ADD_FAILURE() << "the example's volume is no longer 0.5";
        return {};
    }
    text.replace(text.find(halfVolume), halfVolume.size(), "<Value>1</Value>");
    const std::string patch = folder / "directx_file_player_demo.qevx";
    std::ofstream(patch) << text;
    return patch;
}

// A file player device on the machine's first output (the server's); none,
// with a test failure, when there is no output.
counted<CDShowFilePlayerDeviceImpl> EndpointDevice()
{
    OBJECT_CREATIONCTX context;
    MakeCreationContext(&context, &Qev::testing::Services(), nullptr);
    counted<CDShowFilePlayerDeviceImpl> device(new CDShowFilePlayerDeviceImpl(&context));
    const std::vector<std::string> outputs = directx::OpenEndpointOutputs()->List();
    if (outputs.empty()) {
        ADD_FAILURE() << "no output";
        return {};
    }
    device->SetDeviceID(outputs.front().c_str());
    return device;
}

class FilePlayerOnJack : public ::testing::TestWithParam<SoundFile> {};
class FilePlayerPatchOnJack : public ::testing::TestWithParam<SoundFile> {};

TEST_P(FilePlayerOnJack, EverySampleOfTheFileIsPlayedAsTheFFmpegCommandDecodesIt)
{
    const SoundFile& sound = GetParam();
    const tqc::testing::TestFolder folder;
    const std::string file = MakeSound(folder, sound);
    const std::vector<std::int16_t> expected = SoundDecodedByFFmpeg(folder, file, 2, sound.serverRate);
    ASSERT_GT(expected.size(), std::size_t(sound.rate));

    JackServer server;
    if (!server.Start(sound.serverRate, sound.serverRate / 40))
        GTEST_SKIP() << "jackd (package jackd2) did not start a dummy server: no playback to test";
    counted<CDShowFilePlayerDeviceImpl> device = EndpointDevice();
    ASSERT_TRUE(device);
    EndWaiter ends;
    device->SetEventsSink(&ends);
    device->SetFilename(file.c_str());
    ASSERT_TRUE(device->HasPlayer()) << device->LastPlayerFailure();
    JackRecorder recorder(2, std::size_t(4 * sound.serverRate));
    ASSERT_TRUE(recorder.IsOpen());
    ASSERT_TRUE(recorder.ConnectFrom(kPortAudioClient));
    device->Play(0);
    ASSERT_TRUE(ends.Wait());
    // As the block does at the end of the stream.
    device->Stop();
    device->SetEventsSink(nullptr);

    const Match match = Matched(Played(recorder), expected);
    EXPECT_EQ(match.at, FirstSounding(expected));
    EXPECT_EQ(match.at + match.frames, expected.size() / 2);
}

// The same through the block, as a patch runs it in the console (the
// example's patch at full volume, playing a file of the case): what is
// heard from the moment the recorder is connected on is the file to its end.
TEST_P(FilePlayerPatchOnJack, RunInQevConsoleThePatchPlaysTheFileToItsLastSample)
{
    const SoundFile& sound = GetParam();
    const tqc::testing::TestFolder folder;
    const std::string file = MakeSound(folder, sound);
    const std::vector<std::int16_t> expected = SoundDecodedByFFmpeg(folder, file, 2, sound.serverRate);
    std::filesystem::rename(file, folder / "directx_file_player_demo.wav");
    const std::string patch = FullVolumeExample(folder);
    ASSERT_FALSE(patch.empty());

    JackServer server;
    if (!server.Start(sound.serverRate, sound.serverRate / 40))
        GTEST_SKIP() << "jackd (package jackd2) did not start a dummy server: no playback to test";
    JackRecorder recorder(2, std::size_t(6 * sound.serverRate));
    ASSERT_TRUE(recorder.IsOpen());
    tqc::testing::TestProcess console(ConsoleRunOnce(QEV_CONSOLE, patch, 3), folder / "run.out", folder / "run.err");
    ASSERT_TRUE(console.Started());
    ASSERT_TRUE(RunningPatch::WaitFor([&] { return recorder.ConnectFrom(kPortAudioClient); }))
        << "no playback stream\n" << console.Out();
    ASSERT_TRUE(RunningPatch::WaitFor([&] { return console.HasEnded(); }));
    EXPECT_EQ(console.Wait(), 0) << console.Err();

    const Match match = Matched(Played(recorder), expected);
    EXPECT_GT(match.frames, std::size_t(sound.serverRate / 2)) << console.Out();
    EXPECT_EQ(match.at + match.frames, expected.size() / 2) << console.Out();
}

// The example's sound file of the end tests: a rising two-tone of that many
// seconds at 48 kHz, as the command decodes it, and the frame after its last
// sounding one.
struct EndSound {
    static constexpr int kServerRate = 48000;
    std::string file;
    std::vector<std::int16_t> expected;
    std::size_t last = 0;
};

EndSound MakeEndSound(const tqc::testing::TestFolder& folder, const char* seconds)
{
    EndSound sound;
    sound.file = MakeMediaFile(folder, "directx_file_player_demo.wav",
                               {{"-f", "lavfi", "-i",
                                 "aevalsrc=(0.2+t)*sin(2*PI*440*t)|(0.2+t)*sin(2*PI*660*t):s=" +
                                     std::to_string(EndSound::kServerRate) + ":d=" + seconds}},
                               {"-c:a", "pcm_s16le"});
    sound.expected = SoundDecodedByFFmpeg(folder, sound.file, 2, EndSound::kServerRate);
    sound.last = sound.expected.size() / 2;
    while (sound.last > 0 && sound.expected[2 * sound.last - 2] == 0 && sound.expected[2 * sound.last - 1] == 0)
        --sound.last;
    return sound;
}

// How often the 32 frames of the sound from that frame were heard.
int Heard(const std::vector<std::int16_t>& played, const EndSound& sound, std::size_t from)
{
    constexpr std::size_t kWindow = 32;
    int count = 0;
    for (std::size_t f = 0; 2 * (f + kWindow) <= played.size(); ++f)
        if (std::equal(played.begin() + std::ptrdiff_t(2 * f), played.begin() + std::ptrdiff_t(2 * (f + kWindow)),
                       sound.expected.begin() + std::ptrdiff_t(2 * from)))
            ++count;
    return count;
}

// The example's player device, as its block drives it (the file set, played
// from 0, stopped at its end of stream), 20 times on a server of period 256
// as the project's JACK service runs, the recorder joined to each new stream
// before it plays: no period of the file is played again once its stream
// has gone (the ports stayed joined for a cycle or more after their stream
// had stopped writing them, and JACK played their last period again).
TEST(FilePlayerEndOnJack, TwentyPlaysOfTheExamplesPlayerSoundNothingAfterTheFilesLastFrame)
{
    constexpr int kServerRate = EndSound::kServerRate;
    constexpr int kRuns = 20;
    const tqc::testing::TestFolder folder;
    const EndSound sound = MakeEndSound(folder, "0.25");
    const std::string& file = sound.file;
    ASSERT_GT(sound.last, 2048u);

    JackServer server;
    if (!server.Start(kServerRate, 256))
        GTEST_SKIP() << "jackd (package jackd2) did not start a dummy server: no playback to test";
    JackRecorder recorder(2, std::size_t(30 * kServerRate));
    ASSERT_TRUE(recorder.IsOpen());
    counted<CDShowFilePlayerDeviceImpl> device = EndpointDevice();
    ASSERT_TRUE(device);
    for (int run = 0; run < kRuns; ++run) {
        SCOPED_TRACE("play " + std::to_string(run));
        EndWaiter ends;
        device->SetEventsSink(&ends);
        try {
            device->SetFilename(file.c_str());
        } catch (const IException& e) {
            FAIL() << e.GetDescription() << ": " << device->LastPlayerFailure();
        }
        ASSERT_TRUE(device->HasPlayer()) << device->LastPlayerFailure();
        ASSERT_TRUE(RunningPatch::WaitFor([&] { return recorder.ConnectFrom(kPortAudioClient); }));
        device->Play(0);
        ASSERT_TRUE(ends.Wait());
        // As the block does at the end of the stream: the stream goes.
        device->Stop();
        device->SetEventsSink(nullptr);
        // Some periods of the gap, where a period played again would be.
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
    }

    // Each play holds the file's frames 1024 before its last sounding one
    // once, and its last sounding frames once: a period played again after
    // the end (a period is 256 frames) holds the last ones once more.
    const std::vector<std::int16_t> played = Played(recorder);
    EXPECT_EQ(Heard(played, sound, sound.last - 1024), kRuns);
    EXPECT_EQ(Heard(played, sound, sound.last - 32), kRuns)
        << "the file's last frames were heard more often than it was played";
}

// The same through the console: the example's patch at full volume run 20
// times by QevConsole on a server of period 256, the recorder joined to each
// run's stream: each run's last sounding frames are heard once.
TEST(FilePlayerEndOnJack, TwentyConsoleRunsOfTheExamplesPatchSoundNothingAfterTheFilesLastFrame)
{
    constexpr int kServerRate = EndSound::kServerRate;
    constexpr int kRuns = 20;
    const tqc::testing::TestFolder folder;
    const EndSound sound = MakeEndSound(folder, "0.5");
    ASSERT_GT(sound.last, 2048u);
    const std::string patch = FullVolumeExample(folder);
    ASSERT_FALSE(patch.empty());

    JackServer server;
    if (!server.Start(kServerRate, 256))
        GTEST_SKIP() << "jackd (package jackd2) did not start a dummy server: no playback to test";
    JackRecorder recorder(2, std::size_t(80 * kServerRate));
    ASSERT_TRUE(recorder.IsOpen());
    for (int run = 0; run < kRuns; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        tqc::testing::TestProcess console(ConsoleRunOnce(QEV_CONSOLE, patch, 3), folder / "run.out", folder / "run.err");
        ASSERT_TRUE(console.Started());
        ASSERT_TRUE(RunningPatch::WaitFor([&] { return recorder.ConnectFrom(kPortAudioClient); }))
            << "no playback stream\n" << console.Out();
        ASSERT_TRUE(RunningPatch::WaitFor([&] { return console.HasEnded(); }));
        ASSERT_EQ(console.Wait(), 0) << console.Err();
    }
    // The last sounding frames of the file once a run; a period played again
    // after the end (256 frames) would hold them once more.
    EXPECT_EQ(Heard(Played(recorder), sound, sound.last - 32), kRuns)
        << "the file's last frames were not heard once a run";
}

std::string CaseName(const ::testing::TestParamInfo<SoundFile>& info)
{
    std::string name = info.param.name;
    name[name.find('.')] = '_';
    return name + "_on_" + std::to_string(info.param.serverRate);
}

// Each file at the server's rate and, resampled, at another.
INSTANTIATE_TEST_SUITE_P(Formats, FilePlayerOnJack,
                         ::testing::Values(SoundFile{"mono44.wav", 44100, 1, "pcm_s16le", 44100},
                                           SoundFile{"stereo44.wav", 44100, 2, "pcm_s16le", 44100},
                                           SoundFile{"mono48.wav", 48000, 1, "pcm_s16le", 48000},
                                           SoundFile{"stereo48.wav", 48000, 2, "pcm_s16le", 48000},
                                           SoundFile{"stereo44.mp3", 44100, 2, "libmp3lame", 44100},
                                           SoundFile{"stereo48.ogg", 48000, 2, "libvorbis", 48000},
                                           SoundFile{"stereo44.wav", 44100, 2, "pcm_s16le", 48000},
                                           SoundFile{"mono44.wav", 44100, 1, "pcm_s16le", 48000},
                                           SoundFile{"stereo44.mp3", 44100, 2, "libmp3lame", 48000},
                                           SoundFile{"stereo44.ogg", 44100, 2, "libvorbis", 48000},
                                           SoundFile{"mono8.wav", 8000, 1, "pcm_s16le", 44100}),
                         CaseName);
INSTANTIATE_TEST_SUITE_P(Formats, FilePlayerPatchOnJack,
                         ::testing::Values(SoundFile{"stereo44.wav", 44100, 2, "pcm_s16le", 44100},
                                           SoundFile{"mono44.wav", 44100, 1, "pcm_s16le", 48000},
                                           SoundFile{"stereo44.mp3", 44100, 2, "libmp3lame", 48000},
                                           SoundFile{"stereo48.ogg", 48000, 2, "libvorbis", 48000}),
                         CaseName);

// The server stopped while the example plays: the player learns it, ends
// the stream there (its end counted once) and says so once; the run ends
// when its time is up with the run-error status, its client closed.
TEST(DirectXFilePlayerExample, AServerStoppedWhileItPlaysEndsTheRunNamingThePlayerOnce)
{
    JackServer server;
    if (!server.Start(kRate, kPeriod))
        GTEST_SKIP() << "jackd (package jackd2) did not start a dummy server: no playback to test";
    const tqc::testing::TestFolder folder;
    for (const char* name : {"directx_file_player_demo.qevx", "directx_file_player_demo.wav"})
        std::filesystem::copy_file(std::string(QEV_EXAMPLES) + "/" + name, folder / name);
    const std::string patch = folder / "directx_file_player_demo.qevx";
    JackRecorder recorder(2, 0);
    ASSERT_TRUE(recorder.IsOpen());
    tqc::testing::TestProcess console(ConsoleRunOnce(QEV_CONSOLE, patch, 3), folder / "run.out", folder / "run.err");
    ASSERT_TRUE(console.Started());
    ASSERT_TRUE(RunningPatch::WaitFor([&] { return recorder.ConnectFrom(kPortAudioClient); }))
        << "no playback stream\n" << console.Out();
    server.Stop();
    const auto stopped = std::chrono::steady_clock::now();
    EXPECT_TRUE(RunningPatch::WaitFor([&] { return console.HasEnded(); }));
    const int ended = console.Wait();
    EXPECT_LT(std::chrono::steady_clock::now() - stopped, std::chrono::milliseconds(3500));
    EXPECT_EQ(ended, 249) << console.Err();
    const std::string err = console.Err();
    const std::string said = "directx_file_player_demo.wav\": the JACK server went away";
    std::size_t count = 0;
    for (std::size_t at = err.find(said); at != std::string::npos; at = err.find(said, at + 1))
        ++count;
    EXPECT_EQ(count, 1u) << err;
    EXPECT_EQ(tqc::testing::ReadAll(folder / "directx_file_player_demo.txt"), "1x1\r\n1\r\n") << console.Out();
    // The server's own files go with it; the player's client closed after it
    // leaves none of its own.
    EXPECT_TRUE(server.ClientsLeft(kPortAudioClient).empty()) << ::testing::PrintToString(server.Files());
    server.RemoveFilesLeft();
}

}  // namespace file_player_jack_test
