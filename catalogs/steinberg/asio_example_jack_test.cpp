// The ASIO example, written through the kernel as the file in examples/ and
// run by the console host on a JACK server of the test's own (the dummy
// driver at 48000 Hz, the example's rate and the project's JACK service's):
// once the patch runs, the device's playback ports are connected to its
// capture ports, and the wave file the patch records holds the generator's
// 1 kHz tone from there on, also with a device map of another machine beside
// the kernel. The device itself captures from the server's "system:capture"
// ports and plays to its "system:playback" ones. Skips with a message where jackd cannot start.
#include <gtest/gtest.h>
#include <jack/jack.h>
#include <sndfile.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "catalogs/base_audio/testing/jack_server.h"
#include "common/media/jack_client_close.h"
#include "common/files/test_folder.h"
#include "common/files/test_process.h"
#include "examples/device_map_kernel.h"
#include "sdk/testing/catalog_kernel.h"

namespace asio_example_jack_test {

using namespace Qev::testing;

constexpr int kRate = 48000;
constexpr int kPeriod = 1024;
constexpr double kTone = 1000.0;

// The first channel of a wave file.
std::vector<float> FirstChannel(const std::string& path, int& rate)
{
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file)
        return {};
    std::vector<float> frames(static_cast<std::size_t>(info.frames * info.channels));
    sf_readf_float(file, frames.data(), info.frames);
    sf_close(file);
    rate = info.samplerate;
    std::vector<float> first;
    for (std::size_t i = 0; i < frames.size(); i += static_cast<std::size_t>(info.channels))
        first.push_back(frames[i]);
    return first;
}

double Frequency(const std::vector<float>& samples, int rate)
{
    std::size_t crossings = 0;
    for (std::size_t i = 1; i < samples.size(); ++i)
        crossings += samples[i - 1] < 0.0f && samples[i] >= 0.0f ? 1 : 0;
    return static_cast<double>(crossings) * rate / static_cast<double>(samples.size());
}

TEST(ASIOExample, ThePatchWrittenThroughTheKernelIsTheExample)
{
    const tqc::testing::TestFolder folder;
    WrittenLikeExample(QEV_MAKE_ASIO_DEMO, std::string(QEV_EXAMPLES) + "/asio_demo.qevx", folder);
}

// The example run by the console with the kernel library given, the
// device's playback looped to its capture once its ports are there: the
// console's output, and the last second of what the patch recorded, checked
// to be the 1 kHz tone at half scale.
// With `device`, the patch's devices name that one instead of the example's.
std::string RunAndHearTheTone(const JackServer& server, const std::string& kernel, const std::string& device = "")
{
    const tqc::testing::TestFolder folder;
    const std::string patch = folder / "asio_demo.qevx";
    std::filesystem::copy_file(std::string(QEV_EXAMPLES) + "/asio_demo.qevx", patch);
    if (!device.empty()) {
        std::string text = tqc::testing::ReadAll(patch);
        const std::string example = "<Value>jack:default</Value>";
        for (std::size_t at = text.find(example); at != std::string::npos; at = text.find(example, at))
            text.replace(at, example.size(), "<Value>" + device + "</Value>");
        std::filesystem::remove(patch);
        folder.Write("asio_demo.qevx", text);
    }
    tqc::testing::TestProcess console({QEV_CONSOLE, patch, "--nowindow", "--num-repetitions", "1",
                                       "--max-execution-time", "4", "--console-log", "--kernel=" + kernel},
                                      folder / "run.out", folder / "run.err");
    if (!console.Started()) {
        ADD_FAILURE() << "the console did not start";
        return {};
    }
    jack_status_t status{};
    jack_client_t* patcher = jack_client_open("asio_example_patcher",
                                              static_cast<jack_options_t>(JackNoStartServer | JackServerName),
                                              &status, server.Name().c_str());
    EXPECT_NE(patcher, nullptr);
    if (!patcher)
        return {};
    const auto ports = [&] {
        return jack_port_by_name(patcher, "QevSteinberg:out_1") && jack_port_by_name(patcher, "QevSteinberg:in_1");
    };
    EXPECT_TRUE(RunningPatch::WaitFor(ports)) << "the device has no ports\n" << console.Out();
    // The ports are there before the device's client is active: connected once it is.
    const auto looped = [&](const char* from, const char* to) {
        const int result = jack_connect(patcher, from, to);
        return result == 0 || result == EEXIST;
    };
    EXPECT_TRUE(RunningPatch::WaitFor([&] { return looped("QevSteinberg:out_1", "QevSteinberg:in_1"); }));
    looped("QevSteinberg:out_2", "QevSteinberg:in_2");
    // The device's own wiring: its capture from the server's, its playback to the server's.
    const auto wired = [&](const char* port, const std::string& to) {
        const char** connections = jack_port_get_all_connections(patcher, jack_port_by_name(patcher, port));
        bool found = false;
        for (const char** c = connections; c && *c; ++c)
            found = found || to == *c;
        jack_free(connections);
        return found;
    };
    for (const char* channel : {"1", "2"}) {
        EXPECT_TRUE(RunningPatch::WaitFor([&] {
            return wired((std::string("QevSteinberg:in_") + channel).c_str(), std::string("system:capture_") + channel);
        })) << "in_" << channel << " does not capture from system:capture_" << channel;
        EXPECT_TRUE(wired((std::string("QevSteinberg:out_") + channel).c_str(), std::string("system:playback_") + channel))
            << "out_" << channel << " does not play to system:playback_" << channel;
    }
    EXPECT_TRUE(RunningPatch::WaitFor([&] { return console.HasEnded(); }));
    Qev::media::CloseJackClient(patcher);
    EXPECT_EQ(console.Wait(), 0) << console.Err();
    const std::string out = console.Out();
    EXPECT_EQ(out.find("Error occurred"), std::string::npos) << out;

    int rate = 0;
    const std::vector<float> recorded = FirstChannel(folder / "asio_demo.wav", rate);
    EXPECT_EQ(rate, kRate);
    // The connection was made within the first seconds of a run of 4: the
    // last second is the tone.
    if (recorded.size() <= static_cast<std::size_t>(2 * kRate)) {
        ADD_FAILURE() << "too little recorded\n" << out;
        return out;
    }
    const std::vector<float> last(recorded.end() - kRate, recorded.end());
    EXPECT_NEAR(Frequency(last, kRate), kTone, 0.02 * kTone);
    float peak = 0.0f;
    for (const float sample : last)
        peak = std::max(peak, std::fabs(sample));
    EXPECT_NEAR(peak, 0.5f, 0.02f);
    return out;
}

TEST(ASIOExample, RunInQevConsoleOnAJackServerItRecordsTheToneItPlays)
{
    JackServer server;
    if (!server.Start(kRate, kPeriod))
        GTEST_SKIP() << "jackd (package jackd2) did not start a dummy server: no loop to test";
    RunAndHearTheTone(server, ConsoleKernelLibrary());
}

// A device map saved beside the kernel on a machine whose JACK server was
// "default" (the patch's name mapped to it): with only this test's server
// running, the entry is passed over, the log says so, and the example plays
// and records on the server there is.
TEST(ASIOExample, ASavedMapNamingAServerThatIsNotRunningGivesWayToTheOneThatIs)
{
    JackServer server;
    if (!server.Start(kRate, kPeriod))
        GTEST_SKIP() << "jackd (package jackd2) did not start a dummy server: no loop to test";
    const std::string kernel = ConsoleKernelLibrary();
    const std::filesystem::path map = std::filesystem::path(kernel).parent_path() / "device_map.qevl";
    examples::WriteDeviceMap(map, {{"Steinberg", "asio_device", "jack:default", "jack:default"}});
    const std::string out = RunAndHearTheTone(server, kernel);
    std::filesystem::remove(map);
    EXPECT_NE(out.find("The device map names \"jack:default\" for the device \"jack:default\" of (Steinberg, "
                       "asio_device), a device this machine does not have; \"jack:" +
                       server.Name() + "\" is used instead"),
              std::string::npos)
        << out;
}

// Two servers run, the console's default the first: a patch whose devices
// name the second by its id ("jack:<name>", as the enumerator lists every
// running server) plays and records on it.
TEST(ASIOExample, APatchNamingASecondRunningServerOpensIt)
{
    JackServer first;
    if (!first.Start(kRate, kPeriod))
        GTEST_SKIP() << "jackd (package jackd2) did not start a dummy server: no loop to test";
    JackServer second;
    if (!second.Start(kRate, kPeriod))
        GTEST_SKIP() << "jackd (package jackd2) did not start a second dummy server";
    // Each start points JACK_DEFAULT_SERVER at its server: the first again.
    ::setenv("JACK_DEFAULT_SERVER", first.Name().c_str(), 1);
    RunAndHearTheTone(second, ConsoleKernelLibrary(), "jack:" + second.Name());
}

// The server stopped under the running example: the device's blocks learn
// it, stop without waiting on it and say so once each; the run ends with the
// run-error status when its time is up, its clients closed.
TEST(ASIOExample, AServerStoppedUnderThePatchEndsTheRunWithTheErrorOfEachBlockOnce)
{
    JackServer server;
    if (!server.Start(kRate, kPeriod))
        GTEST_SKIP() << "jackd (package jackd2) did not start a dummy server";
    const tqc::testing::TestFolder folder;
    const std::string patch = folder / "asio_demo.qevx";
    std::filesystem::copy_file(std::string(QEV_EXAMPLES) + "/asio_demo.qevx", patch);
    tqc::testing::TestProcess console({QEV_CONSOLE, patch, "--nowindow", "--disable-esc", "--num-repetitions", "1",
                                       "--max-execution-time", "3"},
                                      folder / "run.out", folder / "run.err");
    ASSERT_TRUE(console.Started());
    jack_status_t status{};
    jack_client_t* watcher = jack_client_open("asio_loss_watcher",
                                              static_cast<jack_options_t>(JackNoStartServer | JackServerName),
                                              &status, server.Name().c_str());
    ASSERT_NE(watcher, nullptr);
    // Running: the device's ports joined to the server's.
    EXPECT_TRUE(RunningPatch::WaitFor([&] {
        jack_port_t* port = jack_port_by_name(watcher, "QevSteinberg:out_1");
        return port && jack_port_connected(port) > 0;
    })) << console.Out();
    Qev::media::CloseJackClient(watcher);
    server.Stop();
    const auto stopped = std::chrono::steady_clock::now();
    EXPECT_TRUE(RunningPatch::WaitFor([&] { return console.HasEnded(); }));
    const int ended = console.Wait();
    EXPECT_LT(std::chrono::steady_clock::now() - stopped, std::chrono::milliseconds(3500));
    EXPECT_EQ(ended, 249) << console.Err();
    const std::string err = console.Err();
    for (const char* said : {"stopped capturing: the JACK server", "stopped playing: the JACK server"}) {
        std::size_t count = 0;
        for (std::size_t at = err.find(said); at != std::string::npos; at = err.find(said, at + 1))
            ++count;
        EXPECT_EQ(count, 1u) << said << "\n" << err;
    }
    // The server's own files go with it; the device's client closed after it
    // leaves none of its own.
    EXPECT_TRUE(server.ClientsLeft("QevSteinberg").empty()) << ::testing::PrintToString(server.Files());
    server.RemoveFilesLeft();
}

}  // namespace asio_example_jack_test
