// The DirectSoundInput block on a JACK server of the test's own (the dummy
// driver at 44100 Hz, 1102 frames a cycle, capturing silence at the card's
// pace): driven alone, its buffers' formats and times, its parameters'
// domain and sizes it refuses, the server stopping under it; in a running
// patch, its parameters fixed; and the DirectX sound example run by the
// console host for 2 s on a server at its rate (48000 Hz, 1200 samples a
// buffer), its wave file holding the samples captured in that time. The server cases skip with a message where jackd cannot start.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <jack/jack.h>

#include "catalogs/base_audio/testing/jack_server.h"
#include "common/media/jack_client_close.h"
#include "examples/device_map_kernel.h"
#include "common/files/test_folder.h"
#include "common/files/test_process.h"
#include "qev/IAudioBuffer.h"
#include "qev/IScalarDatatypes.h"
#include "qev/ITimeSeries.h"
#include "sdk/testing/catalog_kernel.h"

namespace dsound_input_jack_test {

using namespace Qev;
using namespace Qev::testing;

constexpr int kRate = 44100;
constexpr int kPeriod = 1102;
// The example's capture: 1200 samples at 48000 Hz, on a server at that rate.
constexpr int kExampleRate = 48000;
constexpr int kExamplePeriod = 1200;
constexpr const char* kOutput = "audio_stream";

struct Captured {
    std::int32_t channels = 0;
    std::int32_t samples = 0;
    double rate = 0;
    TIME presentation = 0;
    TIME media = 0;
    TIME duration = 0;
};

// Executes the block until it has output `count` new buffers.
std::vector<Captured> Capture(DrivenBlock& block, std::size_t count)
{
    std::vector<Captured> captured;
    RunningPatch::WaitFor([&] {
        block.Execute();
        if (block.Renewed(kOutput)) {
            auto* buffer = dynamic_cast<IAudioBuffer*>(block.Output(kOutput));
            auto* format = dynamic_cast<ITimeSeriesInitInfo*>(buffer->GetInitInfo());
            captured.push_back({format->GetChannels(), format->GetSamplesPerChannel(), format->GetSamplingRate(),
                                buffer->GetPresentationTime(), buffer->GetMediaTime(), buffer->GetDuration()});
        }
        return captured.size() >= count;
    });
    return captured;
}

TEST(DirectSoundInputOnJack, TheDefaultsGiveStereoBuffersOf1102SamplesTimedBySampleCounts)
{
    JackServer server;
    if (!server.Start(kRate, kPeriod))
        GTEST_SKIP() << "jackd (package jackd2) did not start a dummy server: no capture to test";
    DrivenBlock block("dsound_input", "system");
    ASSERT_TRUE(block.Start()) << ::testing::PrintToString(block.messages);
    const std::vector<Captured> captured = Capture(block, 3);
    ASSERT_EQ(captured.size(), 3u);
    const TIME presentations[] = {0, 249886, 499773};
    for (std::size_t i = 0; i < captured.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(captured[i].channels, 2);
        EXPECT_EQ(captured[i].samples, 1102);
        EXPECT_EQ(captured[i].rate, 44100.0);
        EXPECT_EQ(captured[i].presentation, presentations[i]);
        EXPECT_EQ(captured[i].media, presentations[i]);  // nothing skipped
        EXPECT_EQ(captured[i].duration, 249886);
    }
    block.Finish();
}

TEST(DirectSoundInputOnJack, OneChannelGivesMonoBuffersAndNoChannelIsOutsideTheDomain)
{
    JackServer server;
    if (!server.Start(kRate, kPeriod))
        GTEST_SKIP() << "jackd (package jackd2) did not start a dummy server: no capture to test";
    DrivenBlock block("dsound_input", "system");
    EXPECT_FALSE(block.SetInt("num_channels", 0));
    EXPECT_EQ(block.GetInt("num_channels"), 2);
    ASSERT_TRUE(block.SetInt("num_channels", 1));
    ASSERT_TRUE(block.SetInt("samples", 441));
    ASSERT_TRUE(block.Start()) << ::testing::PrintToString(block.messages);
    const std::vector<Captured> captured = Capture(block, 2);
    ASSERT_EQ(captured.size(), 2u);
    EXPECT_EQ(captured[0].channels, 1);
    EXPECT_EQ(captured[0].samples, 441);
    EXPECT_EQ(captured[1].presentation, 100000);
    block.Finish();
}

// Sizes that would divide by zero in the ring's sizing, or size it past the
// shared limits: a set is refused by the parameter's domain; stored without
// it (a patch file of before the bound), Init fails at once naming the
// parameter, and a delay whose pool passes the limits fails it naming them.
TEST(DirectSoundInputOnJack, SizesOutsideTheirDomainAreRefusedAndStoredOnesFailInitNamingThem)
{
    JackServer server;
    if (!server.Start(kRate, kPeriod))
        GTEST_SKIP() << "jackd (package jackd2) did not start a dummy server: no capture to test";
    struct Case {
        const char* id;
        std::int64_t value;
        const char* named;  // what the error names
    };
    const Case cases[] = {
        {"samples", 0, "\"samples\""},
        {"samples", -1102, "\"samples\""},
        {"samples", std::int64_t{1} << 30, "\"samples\" is 1073741824, past the limit of 1048576"},
        {"samplingrate", 0, "\"samplingrate\""},
        {"samplingrate", -44100, "\"samplingrate\""},
        {"samplingrate", 2000000000, "\"samplingrate\" is 2000000000, past the limit of 768000"},
        {"max_delay", std::int64_t{1} << 50, "past the limits of 4096 buffers and 1073741824 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.id) + " " + std::to_string(c.value));
        DrivenBlock block("dsound_input", "system");
        const auto started = std::chrono::steady_clock::now();
        // Each is refused when set (the delay past the bound it declares) and
        // held as a patch file written without its bound holds it.
        if (std::string(c.id) == "max_delay") {
            EXPECT_FALSE(block.SetValue(c.id, "time", nullptr,
                                        [&](IDatatype* d) { dynamic_cast<ITime*>(d)->SetValue(c.value); }));
            dynamic_cast<ITime&>(*Pins(block.Block()).GetParameters()->GetItem(c.id)->GetDatatype()).SetValue(c.value);
        } else {
            EXPECT_FALSE(block.SetInt(c.id, static_cast<std::int32_t>(c.value)));
            auto* stored = dynamic_cast<IInt*>(Pins(block.Block()).GetParameters()->GetItem(c.id)->GetDatatype());
            stored->SetValue(static_cast<std::int32_t>(c.value));
        }
        EXPECT_FALSE(block.Start());
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
        ASSERT_FALSE(block.messages.empty());
        EXPECT_NE(block.messages[0].find("Error occurred when initializing the DirectSoundInput block : "),
                  std::string::npos)
            << block.messages[0];
        EXPECT_NE(block.messages[0].find(c.named), std::string::npos) << block.messages[0];
        block.Finish();
    }
}

TEST(DirectSoundInputOnJack, ItsParametersCannotChangeWhileThePatchRuns)
{
    JackServer server;
    if (!server.Start(kRate, kPeriod))
        GTEST_SKIP() << "jackd (package jackd2) did not start a dummy server: no capture to test";
    RunningPatch patch;
    IBlock* input = patch.Add("system", "dsound_input", "microphone");
    IBlock* recorder = patch.Add("base", "audiosave", "recorder");  // no file: writes nothing
    patch.Link(input, kOutput, recorder, "input_audio_stream");
    ASSERT_TRUE(patch.Start());
    EXPECT_FALSE(SetInt(input, "samples", 512));
    EXPECT_FALSE(SetInt(input, "num_channels", 1));
    EXPECT_FALSE(SetInt(input, "samplingrate", 48000));
    EXPECT_FALSE(SetString(input, "device", "other"));
    patch.Stop();
    // At design time they change again.
    EXPECT_TRUE(SetInt(input, "samples", 512));
}

// The server going away while the block captures: one error, nothing more
// output, and a clean stop.
TEST(DirectSoundInputOnJack, TheServerStoppingMidRunPostsOneErrorAndTheBlockStopsCleanly)
{
    JackServer server;
    if (!server.Start(kRate, kPeriod))
        GTEST_SKIP() << "jackd (package jackd2) did not start a dummy server: no capture to test";
    DrivenBlock block("dsound_input", "system");
    ASSERT_TRUE(block.Start()) << ::testing::PrintToString(block.messages);
    ASSERT_EQ(Capture(block, 2).size(), 2u);
    server.Stop();
    const auto stopped = [&] {
        for (const std::string& message : block.Messages())
            if (message.find("the capture endpoint stopped while capturing") != std::string::npos)
                return true;
        return false;
    };
    EXPECT_TRUE(RunningPatch::WaitFor([&] {
        block.Execute();
        return stopped();
    })) << ::testing::PrintToString(block.Messages());
    for (int i = 0; i < 20; ++i) {
        block.Execute();
        EXPECT_FALSE(block.Renewed(kOutput));
    }
    std::size_t errors = 0;
    for (const std::string& message : block.Messages())
        errors += message.find("the capture endpoint stopped") != std::string::npos ? 1 : 0;
    EXPECT_EQ(errors, 1u);
    block.Finish();
}

// A stream that does not open at the Start (its server gone since the Init)
// fails the Start with the endpoint's reason, not in silence.
TEST(DirectSoundInputOnJack, AStreamThatDoesNotOpenFailsTheStartNamingWhy)
{
    JackServer server;
    if (!server.Start(kRate, kPeriod))
        GTEST_SKIP() << "jackd (package jackd2) did not start a dummy server: no capture to test";
    DrivenBlock block("dsound_input", "system");
    ASSERT_TRUE(block.Init()) << ::testing::PrintToString(block.messages);
    server.Stop();
    EXPECT_FALSE(block.Start());
    const std::string said = "the capture endpoint did not open: ";
    std::string reason;
    for (const std::string& message : block.Messages())
        if (const std::size_t at = message.find(said); at != std::string::npos)
            reason = message.substr(at + said.size());
    EXPECT_THAT(reason, ::testing::Not(::testing::IsEmpty())) << ::testing::PrintToString(block.Messages());
    block.Finish();
}

// The DirectX sound example copied into the folder and run there by the
// console host for the seconds given.
// With `kernel`, the console runs that kernel library (a folder of its own).
std::unique_ptr<tqc::testing::TestProcess> RunExample(const tqc::testing::TestFolder& folder, const char* seconds,
                                                      const std::string& kernel = ConsoleKernelLibrary())
{
    const std::string patch = folder / "directx_sound_demo.qevx";
    std::filesystem::copy_file(std::string(QEV_EXAMPLES) + "/directx_sound_demo.qevx", patch);
    return std::make_unique<tqc::testing::TestProcess>(
        std::vector<std::string>{QEV_CONSOLE, patch, "--nowindow", "--num-repetitions", "1", "--max-execution-time",
                                 seconds, "--console-log", "--kernel=" + kernel},
        folder / "run.out", folder / "run.err");
}

// The frames of a 16-bit stereo wave file: its data chunk's bytes / 4.
std::int64_t WaveFrames(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        std::uint32_t size = 0;
        std::memcpy(&size, bytes.data() + at + 4, 4);
        if (std::memcmp(bytes.data() + at, "data", 4) == 0)
            return size / 4;
        at += 8 + size + (size & 1);
    }
    return -1;
}

// The run time of 2 s counts the start pass too (the capture's endpoint
// opens there): the file holds the samples of the run, 2 s less that pass at
// the most, and never more than 2 s and a block.
TEST(DirectXSoundExample, RunInQevConsoleFor2SItsWaveFileHoldsTheSamplesOfTheRun)
{
    JackServer server;
    if (!server.Start(kExampleRate, kExamplePeriod))
        GTEST_SKIP() << "jackd (package jackd2) did not start a dummy server: no capture to test";
    const tqc::testing::TestFolder folder;
    const std::unique_ptr<tqc::testing::TestProcess> run = RunExample(folder, "2");
    tqc::testing::TestProcess& console = *run;
    ASSERT_TRUE(console.Started());
    ASSERT_TRUE(RunningPatch::WaitFor([&] { return console.HasEnded(); }));
    EXPECT_EQ(console.Wait(), 0) << console.Err();
    EXPECT_EQ(console.Out().find("Error occurred"), std::string::npos) << console.Out();
    const std::int64_t frames = WaveFrames(folder / "directx_sound_demo.wav");
    RecordProperty("frames", std::to_string(frames));
    EXPECT_LE(static_cast<double>(frames), 2.0 * kExampleRate + kExamplePeriod) << console.Out();
    EXPECT_GE(static_cast<double>(frames), 1.5 * kExampleRate) << console.Out();
    EXPECT_EQ(frames % kExamplePeriod, 0);
}

// The server going away under the console's run: the capture posts its one
// error, and the run ends cleanly at its time.
TEST(DirectXSoundExample, RunInQevConsoleTheServerStoppingMidRunPostsOneCaptureErrorAndTheRunEnds)
{
    JackServer server;
    if (!server.Start(kExampleRate, kExamplePeriod))
        GTEST_SKIP() << "jackd (package jackd2) did not start a dummy server: no capture to test";
    const tqc::testing::TestFolder folder;
    std::optional<JackRecorder> recorder(std::in_place, 2, 20 * kExampleRate);
    ASSERT_TRUE(recorder->IsOpen());
    const std::unique_ptr<tqc::testing::TestProcess> run = RunExample(folder, "6");
    tqc::testing::TestProcess& console = *run;
    ASSERT_TRUE(console.Started());
    // Running: the example's tone is heard on the server.
    ASSERT_TRUE(RunningPatch::WaitFor([&] { return recorder->ConnectFrom("PortAudio"); })) << console.Out();
    ASSERT_TRUE(RunningPatch::WaitFor([&] { return recorder->SoundingCycles() >= 10; })) << console.Out();
    recorder.reset();
    server.Stop();
    ASSERT_TRUE(RunningPatch::WaitFor([&] { return console.HasEnded(); }));
    // The lost server is an error of the run: its status, both blocks named.
    constexpr int kRanWithErrors = 249;
    EXPECT_EQ(console.Wait(), kRanWithErrors) << console.Err();
    EXPECT_THAT(console.Err(), ::testing::HasSubstr("the block \"microphone\" (system, dsound_input) reported an "
                                                    "error in Execute: DirectSoundInput: the capture endpoint stopped"));
    const std::string out = console.Out();
    std::size_t errors = 0;
    for (std::size_t at = out.find("DirectSoundInput: the capture endpoint stopped"); at != std::string::npos;
         at = out.find("DirectSoundInput: the capture endpoint stopped", at + 1))
        ++errors;
    EXPECT_EQ(errors, 1u) << out;
}

// The example run with a device map in its kernel folder (an entry of
// another device class, as a user's saved map holds): the capture's ports
// are fed by the server's "system:capture" ones, never by the process's own
// playback, while the example plays its tone.
TEST(DirectXSoundExample, WithADeviceMapInTheKernelFolderTheCaptureIsFedBySystemCapture)
{
    JackServer server;
    if (!server.Start(kExampleRate, kExamplePeriod))
        GTEST_SKIP() << "jackd (package jackd2) did not start a dummy server: no capture to test";
    const tqc::testing::TestFolder folder;
    const std::string kernel = ConsoleKernelLibrary();
    const std::filesystem::path map = std::filesystem::path(kernel).parent_path() / "device_map.qevl";
    examples::WriteDeviceMap(map, {{"IDS", "ids_grabber", "1", "camera"}});
    const std::unique_ptr<tqc::testing::TestProcess> run = RunExample(folder, "4", kernel);
    struct Removed {
        std::filesystem::path path;
        ~Removed() { std::filesystem::remove(path); }
    } removed{map};
    tqc::testing::TestProcess& console = *run;
    ASSERT_TRUE(console.Started());
    jack_status_t status{};
    jack_client_t* watcher = jack_client_open("dsound_map_watcher",
                                              static_cast<jack_options_t>(JackNoStartServer | JackServerName),
                                              &status, server.Name().c_str());
    ASSERT_NE(watcher, nullptr);
    // Every input port of the process's client joined, each to the server's capture only.
    const auto feeds = [&] {
        std::vector<std::string> found;
        const char** inputs = jack_get_ports(watcher, "^PortAudio.*:in_", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput);
        for (const char** port = inputs; port && *port; ++port) {
            const char** from = jack_port_get_all_connections(watcher, jack_port_by_name(watcher, *port));
            for (const char** f = from; f && *f; ++f)
                found.emplace_back(*f);
            jack_free(from);
        }
        jack_free(inputs);
        return found;
    };
    std::vector<std::string> fed;
    EXPECT_TRUE(RunningPatch::WaitFor([&] { return (fed = feeds()).size() >= 2; })) << console.Out();
    for (const std::string& port : fed)
        EXPECT_EQ(port.rfind("system:capture_", 0), 0u) << port << " feeds the capture";
    EXPECT_TRUE(RunningPatch::WaitFor([&] { return console.HasEnded(); }));
    Qev::media::CloseJackClient(watcher);
    EXPECT_EQ(console.Wait(), 0) << console.Err();
}

}  // namespace dsound_input_jack_test
