// The wave output block playing through PortAudio to a JACK server of the
// test's own (the dummy driver at 48000 Hz, 1024 frames a cycle), which paces
// real callbacks without a sound card, with a recording client on the
// console's outputs: patches in the console host that play 2 s (a captured
// tone, PCM to PCM, and the base catalog's generator through
// convert_to_pcm), the server going away while they play, two blocks on the
// one output, and the console without any server. The cases skip with a
// message where jackd cannot start.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "catalogs/base_audio/testing/jack_server.h"
#include "common/files/test_folder.h"
#include "common/files/test_process.h"
#include "qev/IAudioBuffer.h"
#include "qev/IDateDatatypes.h"
#include "qev/IScalarDatatypes.h"
#include "sdk/testing/catalog_kernel.h"

namespace wave_output_jack_test {

using namespace Qev;
using namespace Qev::testing;
using tqc::testing::TestFolder;
using tqc::testing::TestProcess;

constexpr int kRate = 48000;
constexpr int kPeriod = 1024;
constexpr double kTone = 440.0;
// The one client of PortAudio's streams in a process.
constexpr const char* kPortAudioClient = "PortAudio";
constexpr const char* kLost = "Lost buffer";
constexpr const char* kOutputStopped = "The audio output device 0 stopped playing: the JACK server went away.";
constexpr const char* kInputStopped = "The audio input device 0 stopped capturing: the JACK server went away.";

std::size_t Occurrences(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

bool SetDouble(IBlock* block, const char* id, double value)
{
    return SetParameter(block, id, "double", [&](IDatatype* d) { dynamic_cast<IDouble&>(*d).SetValue(value); });
}

// The base catalog's generator: a 440 Hz sine at half scale in buffers of
// 100 ms at 48000 Hz, one a tick of the kernel's periodic bang, made 16-bit
// PCM by convert_to_pcm; the converter's block.
IBlock* AddGeneratedTone(RunningPatch& patch)
{
    IBlock* tick = patch.Add("kernel", "bang_generator", "tick");
    EXPECT_TRUE(SetParameter(tick, "periodic", "bool", [](IDatatype* d) { dynamic_cast<IBool&>(*d).SetValue(true); }));
    EXPECT_TRUE(
        SetParameter(tick, "period", "time", [](IDatatype* d) { dynamic_cast<ITime&>(*d).SetValue(1000000); }));
    IBlock* tone = patch.Add("base", "GeneratorBufferAudio", "tone");
    EXPECT_TRUE(SetInt(tone, "typefrequence", 1));  // 48000 Hz
    EXPECT_TRUE(SetInt(tone, "typesample", 4));     // 100 ms
    EXPECT_TRUE(SetInt(tone, "type_form", 1));      // sine
    EXPECT_TRUE(SetDouble(tone, "frequence_form", kTone));
    EXPECT_TRUE(SetDouble(tone, "amplitude_form", 0.5));
    IBlock* toPCM = patch.Add("base", "convert_to_pcm", "to_pcm");
    EXPECT_TRUE(SetInt(toPCM, "pcm_type", PCM_FORMAT_16S));
    patch.Link(tick, "bang", tone, "Input_Clock");
    patch.Link(tone, "output_buffer", toPCM, "input_sound_buffer");
    return toPCM;
}

// The patches the console plays on the default devices: JACK's.
enum class Source { kCapture, kGenerator };

std::string SavedPatch(const TestFolder& folder, Source source)
{
    const std::string path = folder / (source == Source::kCapture ? "capture_to_output.qevx" : "tone_to_output.qevx");
    RunningPatch patch;
    IBlock* output = patch.Add("system", "wave_output", "output");
    if (source == Source::kCapture) {
        IBlock* input = patch.Add("system", "wave_input", "input");
        patch.Link(input, "output", output, "input");
    } else {
        patch.Link(AddGeneratedTone(patch), "output_pcm_buffer", output, "input");
    }
    SavedAndLoaded(patch.Patch(), path);
    return path;
}

std::vector<std::string> ConsoleRun(const std::string& patch, double seconds)
{
    return {QEV_CONSOLE, patch, "--nowindow", "--num-repetitions", "1", "--max-execution-time",
            std::to_string(seconds), "--console-log", "--kernel=" + ConsoleKernelLibrary()};
}

// The console's exit code once it has ended by itself (-1: still running
// after 20 s).
int Ended(TestProcess& console)
{
    return RunningPatch::WaitFor([&] { return console.HasEnded(); }) ? console.Wait() : -1;
}

// The upward zero crossings of the samples a second, at the server's rate.
double Frequency(const std::vector<float>& samples)
{
    std::size_t crossings = 0;
    for (std::size_t i = 1; i < samples.size(); ++i)
        crossings += samples[i - 1] < 0.0f && samples[i] >= 0.0f ? 1 : 0;
    return static_cast<double>(crossings) * kRate / static_cast<double>(samples.size());
}

class WaveOutputOnJack : public ::testing::TestWithParam<Source> {
protected:
    void SetUp() override
    {
        if (!m_server.Start(kRate, kPeriod))
            GTEST_SKIP() << "jackd (package jackd2) did not start a dummy server: no playback to test";
    }

    // The console playing the patch, its outputs recorded (and, for the
    // captured tone, the tone played into its inputs) once its streams are
    // there.
    struct Playing {
        TestFolder folder;
        JackTone tone{kTone, 0.5f};
        JackRecorder recorder{1, 4 * kRate};
        std::unique_ptr<TestProcess> console;
    };

    void Start(Playing& playing, double seconds)
    {
        ASSERT_TRUE(playing.tone.IsOpen() && playing.recorder.IsOpen());
        const std::string patch = SavedPatch(playing.folder, GetParam());
        playing.console = std::make_unique<TestProcess>(ConsoleRun(patch, seconds), playing.folder / "run.out",
                                                        playing.folder / "run.err");
        ASSERT_TRUE(playing.console->Started());
        ASSERT_TRUE(RunningPatch::WaitFor([&] { return playing.recorder.ConnectFrom(kPortAudioClient); }))
            << "no playback stream\n" << playing.console->Out();
        if (GetParam() == Source::kCapture) {
            ASSERT_TRUE(RunningPatch::WaitFor([&] { return playing.tone.ConnectTo(kPortAudioClient); }))
                << "no capture stream\n" << playing.console->Out();
        }
        ASSERT_TRUE(RunningPatch::WaitFor([&] { return playing.recorder.SoundingCycles() >= 5; }))
            << "nothing heard\n" << playing.console->Out();
    }

    JackServer m_server;
};

TEST_P(WaveOutputOnJack, APatchInTheConsolePlaysTwoSecondsWithoutALostBufferAndStopsCleanly)
{
    Playing playing;
    Start(playing, 4.0);
    if (HasFatalFailure())
        return;
    const std::size_t cycles = playing.recorder.Cycles(), sounding = playing.recorder.SoundingCycles();
    const std::size_t frames = playing.recorder.Frames();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const std::size_t played = playing.recorder.Cycles() - cycles;
    // 2 s of the server's cycles (about 94), each of them sounding.
    EXPECT_GT(played, 80u);
    EXPECT_GE(playing.recorder.SoundingCycles() - sounding, played - 2) << "silent cycles: a gap in the playback";
    std::vector<float> heard = playing.recorder.Interleaved(playing.recorder.Frames());
    heard.erase(heard.begin(), heard.begin() + static_cast<std::ptrdiff_t>(frames));
    const double frequency = Frequency(heard);
    EXPECT_NEAR(frequency, kTone, 0.02 * kTone);
    RecordProperty("cycles", static_cast<int>(played));
    RecordProperty("sounding", static_cast<int>(playing.recorder.SoundingCycles() - sounding));
    RecordProperty("frequency", std::to_string(frequency));
    EXPECT_EQ(Ended(*playing.console), 0) << playing.console->Err();
    const std::string out = playing.console->Out();
    EXPECT_EQ(out.find(kLost), std::string::npos) << out;
    EXPECT_EQ(out.find("Failed to initialize the device"), std::string::npos) << out;
    EXPECT_EQ(out.find("stopped playing"), std::string::npos) << out;
}

// The server going away is an error of the run of each block on it: the
// console ends with the status of a run with errors, each block named once
// on its error stream with the device's text, and no client of the
// console's left in the server's files.
TEST_P(WaveOutputOnJack, TheServerGoingAwayHalfwayIsOneErrorOfEachBlockAndTheConsoleStopsCleanly)
{
    Playing playing;
    Start(playing, 2.5);
    if (HasFatalFailure())
        return;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const auto stopped = std::chrono::steady_clock::now();
    m_server.End();
    EXPECT_EQ(Ended(*playing.console), 249) << playing.console->Err();
    EXPECT_LT(std::chrono::steady_clock::now() - stopped, std::chrono::seconds(3)) << "the console hung";
    const std::string out = playing.console->Out();
    const std::string err = playing.console->Err();
    EXPECT_EQ(Occurrences(out, kOutputStopped), 1u) << out;
    EXPECT_EQ(Occurrences(out, kInputStopped), GetParam() == Source::kCapture ? 1u : 0u) << out;
    EXPECT_EQ(out.find(kLost), std::string::npos) << "the stopped device drops the buffers, none is lost\n" << out;
    EXPECT_EQ(Occurrences(err, "the block \"output\" (system, wave_output) reported an error"), 1u) << err;
    EXPECT_EQ(Occurrences(err, kOutputStopped), 1u) << err;
    EXPECT_EQ(Occurrences(err, "the block \"input\" (system, wave_input) reported an error"),
              GetParam() == Source::kCapture ? 1u : 0u)
        << err;
    EXPECT_TRUE(m_server.ClientsLeft(kPortAudioClient).empty()) << ::testing::PrintToString(m_server.Files());
    m_server.RemoveFilesLeft();
}

INSTANTIATE_TEST_SUITE_P(Sources, WaveOutputOnJack, ::testing::Values(Source::kCapture, Source::kGenerator),
                         [](const ::testing::TestParamInfo<Source>& info) {
                             return info.param == Source::kCapture ? "CapturedPCM" : "GeneratedTone";
                         });

// Two blocks naming the one output each open a stream of their own: two
// outputs of the PortAudio client, both sounding.
TEST(WaveOutputBlocksOnJack, TwoBlocksOnTheOneOutputPlayThroughDevicesOfTheirOwn)
{
    JackServer server;
    if (!server.Start(kRate, kPeriod))
        GTEST_SKIP() << "jackd (package jackd2) did not start a dummy server: no playback to test";
    RunningPatch patch;
    IBlock* tone = AddGeneratedTone(patch);
    IBlock* outputs[2] = {patch.Add("system", "wave_output", "first"), patch.Add("system", "wave_output", "second")};
    for (IBlock* output : outputs)
        patch.Link(tone, "output_pcm_buffer", output, "input");
    JackRecorder recorder(2, 0);
    ASSERT_TRUE(recorder.IsOpen());
    ASSERT_TRUE(patch.Start());
    ASSERT_TRUE(RunningPatch::WaitFor([&] { return recorder.OutputsOf(kPortAudioClient) == 2; }))
        << recorder.OutputsOf(kPortAudioClient) << " outputs";
    ASSERT_TRUE(recorder.ConnectFrom(kPortAudioClient));
    ASSERT_TRUE(RunningPatch::WaitFor([&] { return recorder.SoundingCycles() >= 20; }));
    patch.Stop();
    EXPECT_EQ(recorder.OutputsOf(kPortAudioClient), 0u) << "both streams closed";
}

// Without a sound card and without a JACK server PortAudio has no output
// device: the console's patch reports the device map's text once, at the
// block's first execution, and ends with the status of a run with errors.
TEST(WaveOutputWithoutSound, TheConsolesPatchReportsTheMissingDeviceOnceAndEndsNormally)
{
    std::ifstream cards("/proc/asound/cards");
    const std::string listed{std::istreambuf_iterator<char>(cards), std::istreambuf_iterator<char>()};
    if (!listed.empty() && listed.find("no soundcards") == std::string::npos)
        GTEST_SKIP() << "this machine has a sound card: its outputs would be found";
    TestFolder folder;
    const std::string patch = SavedPatch(folder, Source::kGenerator);
    TestProcess console(ConsoleRun(patch, 3.0), folder / "run.out", folder / "run.err",
                        {"JACK_DEFAULT_SERVER=qev_no_server_" + std::to_string(::getpid()), "JACK_NO_START_SERVER=1"});
    ASSERT_TRUE(console.Started());
    // A run whose block reported an error: its own status, the block named.
    constexpr int kRanWithErrors = 249;
    EXPECT_EQ(Ended(console), kRanWithErrors) << console.Err();
    const std::string output = console.Out();
    const std::string missing = "Failed to initialize the device: Device (system, wave_output_device) not found";
    EXPECT_EQ(Occurrences(output, missing), 1u) << output;
    EXPECT_EQ(console.Err(), "The patch " + patch + " ran with errors: the block \"output\" (system, wave_output) "
                             "reported an error in Execute: " + missing + "\n");
    EXPECT_EQ(output.find(kLost), std::string::npos) << output;
}

}  // namespace wave_output_jack_test
