// The DirectX file player example: written through the kernel as the files
// in examples/, and run by QevConsole on a JACK server of the test's own (the
// dummy driver at 44100 Hz): the 1 s tone plays at the server's pace on its
// stream, its end fires end-of-stream once (counted by the base catalog's
// counter, written to a text file through a one-item matrix) and the player
// stops. The server case skips with a message where jackd cannot start.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "catalogs/base_audio/testing/jack_server.h"
#include "common/files/test_folder.h"
#include "common/files/test_process.h"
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
    tqc::testing::TestProcess console({QEV_CONSOLE, patch, "--nowindow", "--num-repetitions", "1",
                                       "--max-execution-time", "4", "--console-log",
                                       "--kernel=" + ConsoleKernelLibrary()},
                                      folder / "run.out", folder / "run.err");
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

}  // namespace file_player_jack_test
