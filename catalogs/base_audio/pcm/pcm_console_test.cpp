// The PCM blocks in a patch that QevConsole runs on a JACK server of the
// test's own (the dummy driver): two AIFFReaders in dynamic mode play mono
// AIFF files of two buffers' length cut in the middle by a marker, the
// interval index stepping 0, 1, 0, 1 with a tick, so that the files play over
// and over; DynamicToStaticPCMAudioBuffer makes the intervals buffers of 1024
// frames, ComposePCMchannels puts them side by side as a stereo buffer,
// PCMAudioMixer swaps the channels (pan-pot matrix [0 1; 1 0]), and the mix
// is played by PortAudioOutput and recorded, through ConvertPCMToAudio, by
// QevBase's wave file writer. The file read back through sox holds, frame
// for frame, the second file's samples on the left and the first's on the
// right.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "catalogs/base_audio/testing/aiff_bytes.h"
#include "catalogs/base_audio/testing/jack_server.h"
#include "common/files/test_folder.h"
#include "common/files/test_process.h"
#include "qev/IDateDatatypes.h"
#include "qev/IMatrix.h"
#include "qev/IScalarDatatypes.h"
#include "sdk/testing/catalog_kernel.h"
#include "sdk/testing/sox.h"

namespace pcm_console_test {

namespace fs = std::filesystem;
using namespace Qev;
using namespace Qev::testing;
using tqc::testing::ReadAll;
using tqc::testing::TestFolder;

constexpr int kRate = 48000;
constexpr int kFrames = 1024;
// A tick a little longer than a buffer's 21.3 ms, so that the stream seldom
// has two buffers waiting (the recording holds every buffer either way).
constexpr TIME kTickPeriod = 250000;
constexpr std::int32_t kCircular = 2;
constexpr std::int32_t kDynamic = 0;
constexpr std::int32_t kUserSpecified = 1;
constexpr std::int32_t kPCM16s = 3;
constexpr std::int32_t kPCMInput = 1;
constexpr std::int32_t kWave16 = 1;

// A mono 16-bit AIFF file of two buffers: a sine at that frequency, half
// full scale, with a marker between the buffers. Its samples.
std::vector<std::int32_t> WriteSound(const TestFolder& folder, const std::string& name, double frequency)
{
    std::vector<std::int32_t> samples(2 * kFrames);
    for (std::size_t n = 0; n < samples.size(); ++n)
        samples[n] = static_cast<std::int32_t>(
            std::lround(16383.0 * std::sin(2.0 * std::numbers::pi * frequency * static_cast<double>(n) / kRate)));
    aiff::WriteFile(folder / name,
                    aiff::Form(aiff::Common(1, 2 * kFrames, 16, kRate) + aiff::Markers({{1, kFrames, "half"}}) +
                               aiff::Sound(aiff::Samples(samples, 16))));
    return samples;
}

void WritePatch(const std::string& path, const TestFolder& folder)
{
    RunningPatch patch;
    IBlock* tick = patch.Add("kernel", "bang_generator", "tick");
    ASSERT_TRUE(SetParameter(tick, "periodic", "bool", [](IDatatype* d) { dynamic_cast<IBool&>(*d).SetValue(true); }));
    ASSERT_TRUE(SetParameter(tick, "period", "time",
                             [](IDatatype* d) { dynamic_cast<ITime&>(*d).SetValue(kTickPeriod); }));
    IBlock* steps = patch.Add("base", "Counter", "steps");
    ASSERT_TRUE(SetInt(steps, "Begin", 0));
    ASSERT_TRUE(SetInt(steps, "End", 1));
    ASSERT_TRUE(SetInt(steps, "TypeCounter", kCircular));
    patch.Link(tick, "bang", steps, "Input");

    IBlock* compose = patch.Add("base", "compose_pcm_channels", "stereo");
    const char* files[] = {"low.aiff", "high.aiff"};
    for (int c = 0; c < 2; ++c) {
        const std::string name = c == 0 ? "low" : "high";
        IBlock* reader = patch.Add("base", "aiffreader", (name + "_reader").c_str());
        ASSERT_TRUE(SetInt(reader, "audio_buffer_type", kDynamic));
        ASSERT_TRUE(SetInt(reader, "num_channels", 1));
        ASSERT_TRUE(SetInt(reader, "num_samples_per_sec", kRate));
        ASSERT_TRUE(SetInt(reader, "sample_format", kPCM16s));
        ASSERT_TRUE(SetString(reader, "filename", folder / files[c]));
        patch.Link(steps, "Output", reader, "interval");
        IBlock* joiner = patch.Add("base", "pcm_dynamic_to_static_audio_buffer", (name + "_buffers").c_str());
        ASSERT_TRUE(SetInt(joiner, "buffer_size_mode", kUserSpecified));
        ASSERT_TRUE(SetInt(joiner, "num_samples", kFrames));
        patch.Link(reader, "buffer", joiner, "input");
        patch.Link(joiner, "output", compose, ("input_" + std::to_string(c)).c_str());
    }
    IBlock* mixer = patch.Add("base", "pcm_mixer", "swap");
    ASSERT_TRUE(SetParameter(mixer, "pan_pot_matrix", "double-matrix", [](IDatatype* d) {
        d->Init(MatrixInitInfo("double-matrix", 2, 2).get());
        auto& gains = dynamic_cast<IMatrix<double>&>(*d);
        gains.SetValue(0, 0, 0.0);
        gains.SetValue(0, 1, 1.0);
        gains.SetValue(1, 0, 1.0);
        gains.SetValue(1, 1, 0.0);
    }));
    patch.Link(compose, "output", mixer, "input");
    IBlock* output = patch.Add("base", "PortAudioOutput", "speakers");
    ASSERT_TRUE(SetInt(output, "input_type", kPCMInput));
    patch.Link(mixer, "output", output, "input_audio");
    IBlock* toAudio = patch.Add("base", "convert_from_pcm", "to_audio");
    patch.Link(mixer, "output", toAudio, "input_sound_buffer");
    IBlock* recorder = patch.Add("base", "audiosave", "recorder");
    ASSERT_TRUE(SetString(recorder, "file", folder / "mix.wav"));
    ASSERT_TRUE(SetInt(recorder, "format", kWave16));
    patch.Link(toAudio, "output_pcm_buffer", recorder, "input_audio_stream");
    patch.Patch().SavePatch(path.c_str(), "base", "qevx");
}

TEST(PCMConsole, TwoAiffFilesJoinedComposedAndSwappedPlayAndRecordSampleForSample)
{
    const TestFolder folder;
    JackServer server;
    if (!server.Start(kRate, kFrames))
        GTEST_SKIP() << "no JACK server with the dummy driver could be started here";
    const std::vector<std::int32_t> low = WriteSound(folder, "low.aiff", 480.0);
    const std::vector<std::int32_t> high = WriteSound(folder, "high.aiff", 1500.0);
    const std::string patch = folder / "pcm.qevx";
    WritePatch(patch, folder);
    if (HasFatalFailure())
        return;

    tqc::testing::TestProcess run({QEV_CONSOLE, patch, "--nowindow", "--num-repetitions", "1", "--max-execution-time",
                                   "3", "--kernel=" + ConsoleKernelLibrary()},
                                  folder / "run.out", folder / "run.err");
    ASSERT_TRUE(run.Started());
    EXPECT_EQ(run.Wait(), 0) << run.Err();
    EXPECT_EQ(run.Err(), "");
    const std::string out = ReadAll(folder / "run.out");
    EXPECT_EQ(out.find("rror"), std::string::npos) << out;
    ASSERT_TRUE(fs::exists(folder / "mix.wav")) << out;

    const std::string info = SoxSays(QEV_SOX, {"--i", folder / "mix.wav"}, folder);
    EXPECT_EQ(SoxValue(info, "Channels"), 2.0) << info;
    EXPECT_EQ(SoxValue(info, "Sample Rate"), static_cast<double>(kRate)) << info;
    const auto mix = SoxSamples(QEV_SOX, folder / "mix.wav", 2, folder);
    // Three seconds of ticks of 25 ms (less what the patch's Init took of
    // them): at least twenty buffers, each a half of each file.
    ASSERT_GE(mix[0].size(), static_cast<std::size_t>(20 * kFrames)) << out;
    EXPECT_EQ(mix[0].size() % kFrames, 0u);
    // The wave file's 16-bit samples as sox gives them, over 32768; within a
    // step, which the audio buffer's 1/32768 and the wave writer's 32767
    // scales leave between a PCM sample and the one written.
    for (std::size_t n = 0; n < mix[0].size(); ++n) {
        const std::size_t k = n % low.size();
        ASSERT_LE(std::abs(std::lround(mix[0][n] * 32768.0) - high[k]), 1) << "left, frame " << n;
        ASSERT_LE(std::abs(std::lround(mix[1][n] * 32768.0) - low[k]), 1) << "right, frame " << n;
    }
}


// The server stopped while the patch plays: PortAudioOutput learns it, says
// so once and stops without waiting on the server; the run ends with the
// run-error status when its time is up, and no client of the console's is
// left on the server's files.
TEST(PCMConsole, AServerStoppedUnderThePlayingOutputEndsTheRunNamingItOnce)
{
    const TestFolder folder;
    JackServer server;
    if (!server.Start(kRate, kFrames))
        GTEST_SKIP() << "no JACK server with the dummy driver could be started here";
    WriteSound(folder, "low.aiff", 480.0);
    WriteSound(folder, "high.aiff", 1500.0);
    const std::string patch = folder / "pcm.qevx";
    WritePatch(patch, folder);
    if (HasFatalFailure())
        return;
    JackRecorder recorder(2, 0);
    ASSERT_TRUE(recorder.IsOpen());
    tqc::testing::TestProcess run({QEV_CONSOLE, patch, "--nowindow", "--num-repetitions", "1", "--max-execution-time",
                                   "2", "--kernel=" + ConsoleKernelLibrary()},
                                  folder / "run.out", folder / "run.err");
    ASSERT_TRUE(run.Started());
    ASSERT_TRUE(RunningPatch::WaitFor([&] { return recorder.ConnectFrom("PortAudio"); })) << ReadAll(folder / "run.out");
    server.Stop();
    const auto stopped = std::chrono::steady_clock::now();
    EXPECT_TRUE(RunningPatch::WaitFor([&] { return run.HasEnded(); }));
    const int ended = run.Wait();
    EXPECT_LT(std::chrono::steady_clock::now() - stopped, std::chrono::seconds(3));
    EXPECT_EQ(ended, 249) << run.Err();
    const std::string err = run.Err();
    const std::string said = "the block \"speakers\" (base, PortAudioOutput) reported an error";
    std::size_t count = 0;
    for (std::size_t at = err.find(said); at != std::string::npos; at = err.find(said, at + 1))
        ++count;
    EXPECT_EQ(count, 1u) << err;
    EXPECT_NE(err.find("the JACK server went away"), std::string::npos) << err;
    // The server's own files go with it; a client of the console's left
    // there would be its "PortAudio".
    EXPECT_TRUE(server.ClientsLeft("PortAudio").empty()) << ::testing::PrintToString(server.Files());
    server.RemoveFilesLeft();
}

}  // namespace pcm_console_test
