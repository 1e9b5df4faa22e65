// The FilePlayer block of the module in a patch that QevConsole runs on a
// JACK server of the test's own (the dummy driver at 44100 Hz): the 1 s tone
// plays at the server's pace on its stream, its end fires end-of-stream once
// (counted by the base catalog's counter, written to a text file through a
// one-item matrix) and the player stops. Skips with a message where jackd
// cannot start.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "catalogs/base_audio/testing/jack_server.h"
#include "catalogs/system_directx/player/testing/media_files.h"
#include "common/files/test_folder.h"
#include "common/files/test_process.h"
#include "qev/IPatch.h"
#include "sdk/testing/catalog_kernel.h"

namespace file_player_jack_test {

using namespace Qev;
using namespace Qev::testing;

constexpr int kRate = 44100;
constexpr int kPeriod = 1102;
constexpr const char* kPortAudioClient = "PortAudio";

TEST(FilePlayerOnJack, InAConsolePatchTheToneIsHeardItsEndFiresOnceAndThePlayerStops)
{
    JackServer server;
    if (!server.Start(kRate, kPeriod))
        GTEST_SKIP() << "jackd (package jackd2) did not start a dummy server: no playback to test";
    const tqc::testing::TestFolder folder;
    const std::string tone = folder / "tone.wav";
    ASSERT_TRUE(directx::testing::MakeTone(tone, "-c:a pcm_s16le"));
    const std::string patchPath = folder / "file_player.qevx";
    {
        RunningPatch patch;
        IBlock* player = patch.Add("system", "file_player", "player");
        ASSERT_TRUE(SetString(player, "filename", tone));
        ASSERT_TRUE(SetInt(player, "status", 0));  // playing from the patch's start
        IBlock* ends = patch.Add("base", "Counter", "ends");
        ASSERT_TRUE(SetInt(ends, "Type", 1));
        ASSERT_TRUE(SetDouble(ends, "Begin", 1.0));
        ASSERT_TRUE(SetDouble(ends, "Step", 1.0));
        ASSERT_TRUE(SetInt(ends, "ActivateOnPatchStart", 0));
        IBlock* matrix = patch.Add("base", "Matrix Composer", "matrix");
        IBlock* file = patch.Add("base", "doublematrix_to_file", "file");
        ASSERT_TRUE(SetString(file, "filename", folder / "ends.txt"));
        patch.Link(player, "end-of-stream", ends, "Input");
        patch.Link(ends, "Output", matrix, "input_00");
        patch.Link(matrix, "output", file, "value");
        SavedAndLoaded(patch.Patch(), patchPath);
    }
    JackRecorder recorder(2, 20 * kRate);
    ASSERT_TRUE(recorder.IsOpen());
    const auto started = std::chrono::steady_clock::now();
    tqc::testing::TestProcess console({QEV_CONSOLE, patchPath, "--nowindow", "--num-repetitions", "1",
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
    EXPECT_NE(out.find("Now playing \"" + tone + "\""), std::string::npos) << out;
    EXPECT_NE(out.find("Stop playing \"" + tone + "\""), std::string::npos) << out;
    EXPECT_EQ(tqc::testing::ReadAll(folder / "ends.txt"), "1x1\r\n1\r\n") << out;
}

}  // namespace file_player_jack_test
