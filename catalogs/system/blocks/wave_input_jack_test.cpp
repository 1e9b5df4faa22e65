// The wave input device and block capturing through PortAudio from a JACK
// server of the test's own (the dummy driver at 48000 Hz, 1024 frames a
// cycle), which paces real callbacks without a sound card: the device list,
// the openings the layer refuses, a patch counting 2 s of buffers in the
// console host, and the server going away while a patch captures. The cases
// skip with a message where jackd cannot start. Without any server (and no
// sound card) the console's patch finds no input, quietly.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "catalogs/base_audio/testing/jack_server.h"
#include "catalogs/system/devices/testing/device_messages.h"
#include "common/files/test_folder.h"
#include "common/files/test_process.h"
#include "qev/IDeviceMapper.h"
#include "qev/IKernelServices.h"
#include "qev/IScalarDatatypes.h"
#include "sdk/testing/catalog_kernel.h"

namespace wave_input_jack_test {

using namespace Qev;
using namespace Qev::testing;
using Qev::system::testing::DeviceMessages;

constexpr const char* kWaveInput = "wave_input_device";
constexpr int kRate = 48000;
constexpr int kPeriod = 1024;
constexpr int kSamples = 1920;
// The buffers a count read at the start or the end of a stretch may be behind
// the server's cycles: the patch's thread hands them on late on a busy machine.
constexpr double kLateBuffers = 2.0;
// PortAudio's first device is JACK's "system" when ALSA has no card.
constexpr const char* kJackInput = "jack input";
constexpr const char* kMissingInput = "missing input";

std::int32_t IntOutput(IBlock* block, const char* id)
{
    return dynamic_cast<IInt*>(Pins(block).GetOutputs()->GetItem(id)->GetDatatype())->GetValue();
}

class WaveInputOnJack : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!m_server.Start(kRate, kPeriod))
            GTEST_SKIP() << "jackd (package jackd2) did not start a dummy server: no capture to test";
        IDeviceMapper* mapper = TestKernel().GetDeviceMapper();
        ASSERT_NE(mapper, nullptr);
        mapper->MapVirtualDevice("system", kWaveInput, "0", kJackInput);
        mapper->MapVirtualDevice("system", kWaveInput, "7", kMissingInput);
    }

    JackServer m_server;
};

// JACK's "system" device both captures and plays.
TEST_F(WaveInputOnJack, TheEnumeratorsListPortAudiosInputAndOutputDevicesByIndex)
{
    for (const char* classID : {kWaveInput, "wave_output_device"}) {
        Held<IDeviceEnumerator> enumerator(Services().CreateDeviceEnumerator("system", classID));
        ASSERT_GE(enumerator->GetDeviceCount(), 1) << classID;
        EXPECT_STREQ(enumerator->GetDeviceID(0), "0") << classID;
        EXPECT_STREQ(enumerator->GetDeviceName(0), "system") << classID;
    }
}

// A block that the layer cannot open: the device it names, its rate, and its message.
struct RefusalCase {
    const char* device;
    std::int32_t rate;
    const char* message;
};

class WaveInputRefusal : public WaveInputOnJack, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(WaveInputRefusal, AnOpeningTheLayerRefusesIsReportedAndTheBlockStaysSilent)
{
    const RefusalCase& c = GetParam();
    DrivenBlock block("wave_input", "system");
    ASSERT_TRUE(block.SetString("device", c.device));
    ASSERT_TRUE(block.SetInt("samplingrate", c.rate));
    ASSERT_TRUE(block.Start()) << "Init goes on after a failed attachment";
    EXPECT_EQ(block.Messages(), std::vector<std::string>{c.message});
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(block.Execute());
    EXPECT_FALSE(block.Renewed("output"));
    block.Finish();
}

INSTANTIATE_TEST_SUITE_P(
    Openings, WaveInputRefusal,
    ::testing::Values(RefusalCase{kMissingInput, kRate, "3: Failed to initialize the device: Invalid device\n"},
                      RefusalCase{kJackInput, 44100, "3: Failed to initialize the device: Invalid sample rate\n"}));

// In a process of its own: once a server that a client of the process was
// open on has gone away, no JACK client of that process opens again (the
// tests after this one failed to open theirs when the program ran whole).
TEST_F(WaveInputOnJack, ThePatchHearsTheServersRateWithoutLossAndStopsCleanlyWhenTheServerGoesAway)
{
    InOwnProcess([this] {
        RunningPatch patch;
        IBlock* input = patch.Add("system", "wave_input", "input");
        ASSERT_TRUE(SetString(input, "device", kJackInput));
        ASSERT_TRUE(SetParameter(input, "enable_lost_buffers_count", "bool",
                                 [](IDatatype* d) { dynamic_cast<IBool*>(d)->SetValue(true); }));
        IBlock* counter = patch.Add("base", "Counter", "count");
        ASSERT_TRUE(SetInt(counter, "ActivateOnPatchStart", 0));
        ASSERT_TRUE(SetInt(counter, "Begin", 1));
        patch.Link(input, "output", counter, "Input");

        // The buffers counted beside the server's cycles, counted by a client of
        // the test's own over the same stretch (a busy machine runs fewer cycles
        // than the clock's): at 1024 frames a cycle and 1920 a buffer, the ~94
        // cycles of 2 s are 50 buffers, within 10 % and kLateBuffers.
        JackRecorder cycles(1, 0);
        ASSERT_TRUE(cycles.IsOpen());
        ASSERT_TRUE(patch.Start());
        ASSERT_TRUE(RunningPatch::WaitFor([&] { return IntOutput(counter, "Output") >= 1; })) << "no buffer captured";
        const std::int32_t first = IntOutput(counter, "Output");
        const std::size_t firstCycle = cycles.Cycles();
        std::this_thread::sleep_for(std::chrono::seconds(2));
        const std::int32_t counted = IntOutput(counter, "Output") - first;
        const std::size_t cycled = cycles.Cycles() - firstCycle;
        const double expected = static_cast<double>(cycled) * kPeriod / kSamples;
        EXPECT_GT(cycled, 20u) << "the server's cycles over 2 s";
        EXPECT_NEAR(counted, expected, 0.1 * expected + kLateBuffers) << cycled << " cycles";
        EXPECT_EQ(IntOutput(input, "lost_buffers_count"), 0);

        IDevice* device = Services().CreateDevice("system", kWaveInput, kJackInput);
        DeviceMessages deviceMessages(device);
        DeviceMessages messages(input);
        m_server.Stop();
        ASSERT_TRUE(RunningPatch::WaitFor([&] { return !messages.Texts().empty(); })) << "no message from the block";
        const std::int32_t stopped = IntOutput(counter, "Output");
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        EXPECT_EQ(IntOutput(counter, "Output"), stopped) << "nothing more after the stop";
        EXPECT_EQ(messages.Texts(),
                  std::vector<std::string>{"3: The audio input device 0 stopped capturing: the JACK server went away.\n"});
        EXPECT_TRUE(deviceMessages.Texts().empty()) << "the block says it, as its own error";
        const auto before = std::chrono::steady_clock::now();
        patch.Stop();
        EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(5))
            << "the patch stops without hanging";
    });
}

// The last number of the file the patch writes (the matrix text file: its
// size line, then the row); -1 while there is none.
double LastNumber(const std::string& path)
{
    std::ifstream file(path);
    std::vector<std::string> words{std::istream_iterator<std::string>(file), std::istream_iterator<std::string>()};
    // A file being written again may be read empty or cut short.
    return words.size() < 2 ? -1.0 : std::strtod(words.back().c_str(), nullptr);
}

// The same, read again while the file is caught being written (for at most a
// second): the count written before the one being written is as good.
double CountWritten(const std::string& path)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    double count = LastNumber(path);
    while (count < 0 && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        count = LastNumber(path);
    }
    return count;
}

// A patch that counts the buffers of the console's default input (the first
// device: JACK's) into "wave_count.txt" beside it, rewritten at every buffer;
// with `playing`, the input also plays on the default output.
void SaveCountingPatch(const std::string& path, bool playing)
{
    RunningPatch patch;
    IBlock* input = patch.Add("system", "wave_input", "input");
    ASSERT_TRUE(SetInt(input, "samples", kSamples));
    if (playing)
        patch.Link(input, "output", patch.Add("system", "wave_output", "output"), "input");
    IBlock* count = patch.Add("base", "Counter", "count");
    ASSERT_TRUE(SetInt(count, "Type", 1));
    ASSERT_TRUE(SetInt(count, "ActivateOnPatchStart", 0));
    for (const char* id : {"Begin", "Step"})
        ASSERT_TRUE(SetParameter(count, id, "double", [](IDatatype* d) { dynamic_cast<IDouble*>(d)->SetValue(1.0); }));
    IBlock* row = patch.Add("base", "Matrix Composer", "row");
    IBlock* file = patch.Add("base", "doublematrix_to_file", "file");
    ASSERT_TRUE(SetString(file, "filename", "wave_count.txt"));
    patch.Link(input, "output", count, "Input");
    patch.Link(count, "Output", row, "input_00");
    patch.Link(row, "output", file, "value");
    SavedAndLoaded(patch.Patch(), path);
}

TEST_F(WaveInputOnJack, APatchInTheConsoleCountsTwoSecondsOfBuffersAtTheServersRate)
{
    // The patch rewrites its count file at every buffer: in memory, so that a
    // disk busy with other work does not hold the passes up.
    tqc::testing::TestFolder folder(tqc::testing::MemoryFolder());
    const std::string patchFile = folder / "wave_count.qevx";
    SaveCountingPatch(patchFile, false);
    // The count the patch has written, read while the console runs, beside
    // the server's cycles counted by a client of the test's own over the
    // same stretch: at 1024 frames a cycle and 1920 frames a buffer, 2 s of
    // capture (about 94 cycles) are 50 buffers, within 10 % and kLateBuffers.
    JackRecorder cycles(1, 0);
    ASSERT_TRUE(cycles.IsOpen());
    tqc::testing::TestProcess console({QEV_CONSOLE, patchFile, "--nowindow", "--max-execution-time", "6"},
                                      folder / "run.out", folder / "run.err");
    ASSERT_TRUE(console.Started());
    const std::string counts = folder / "wave_count.txt";
    ASSERT_TRUE(RunningPatch::WaitFor([&] { return LastNumber(counts) >= 5.0; })) << "no count written\n" << console.Out();
    const double firstCount = CountWritten(counts);
    const std::size_t firstCycle = cycles.Cycles();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const double lastCount = CountWritten(counts);
    const std::size_t lastCycle = cycles.Cycles();
    const double expected = static_cast<double>(lastCycle - firstCycle) * kPeriod / kSamples;
    EXPECT_GT(lastCycle - firstCycle, 80u) << "the server's cycles over 2 s";
    EXPECT_NEAR(lastCount - firstCount, expected, 0.1 * expected + kLateBuffers) << firstCount << " then " << lastCount;
    EXPECT_EQ(console.Wait(), 0) << console.Err();
    EXPECT_EQ(console.Out().find("Failed to initialize the device"), std::string::npos) << console.Out();
    EXPECT_EQ(console.Err().find("ALSA lib"), std::string::npos) << console.Err();
}

// The JACK server killed while the console captures and plays, and started
// again: the console's next repetition opens the wave input and output anew
// on the new server, in the same process, and both deliver buffers again
// (the input's counted in the patch's file, the output's tone heard). The
// first repetition's loss is one error of the run of each block, and the
// console's status is that of a run with errors.
TEST_F(WaveInputOnJack, InputAndOutputDeliverAgainInTheSameConsoleRunOnceTheServerIsBack)
{
    tqc::testing::TestFolder folder(tqc::testing::MemoryFolder());
    const std::string patchFile = folder / "wave_restart.qevx";
    SaveCountingPatch(patchFile, true);
    tqc::testing::TestProcess console({QEV_CONSOLE, patchFile, "--nowindow", "--num-repetitions", "2",
                                       "--max-execution-time", "6", "--repetition-delay", "2", "--console-log"},
                                      folder / "run.out", folder / "run.err");
    ASSERT_TRUE(console.Started());
    const std::string counts = folder / "wave_count.txt";
    ASSERT_TRUE(RunningPatch::WaitFor([&] { return LastNumber(counts) >= 5.0; })) << "no count written\n" << console.Out();
    // The server goes, and comes back under the same name, within the first repetition.
    m_server.Stop();
    ASSERT_TRUE(m_server.Start(kRate, kPeriod)) << "the server did not start again";
    ASSERT_EQ(console.Out().find("Repetition 2 of 2"), std::string::npos) << "the first repetition ended too soon";
    ASSERT_TRUE(RunningPatch::WaitFor([&] { return console.Out().find("Repetition 2 of 2") != std::string::npos; }))
        << console.Out();
    // The second repetition counts from 1 again.
    ASSERT_TRUE(RunningPatch::WaitFor([&] {
        const double count = CountWritten(counts);
        return count >= 1.0 && count < 5.0;
    })) << "the count did not start again\n" << console.Out();
    EXPECT_TRUE(RunningPatch::WaitFor([&] { return CountWritten(counts) >= 10.0; }))
        << "the input delivers no buffers again\n" << console.Out();
    // The output plays what the input takes: a tone into the new server's
    // capture is heard from its playback.
    JackTone tone(440.0, 0.5f);
    JackRecorder recorder(1, 0);
    ASSERT_TRUE(tone.IsOpen() && recorder.IsOpen());
    EXPECT_TRUE(RunningPatch::WaitFor([&] { return tone.ConnectTo("PortAudio"); })) << console.Out();
    EXPECT_TRUE(RunningPatch::WaitFor([&] { return recorder.ConnectFrom("PortAudio"); })) << console.Out();
    EXPECT_TRUE(RunningPatch::WaitFor([&] { return recorder.SoundingCycles() >= 10; }))
        << "the output delivers no buffers again\n" << console.Out();
    EXPECT_EQ(console.Wait(), 249) << console.Err();
    const std::string err = console.Err();
    for (const char* said : {"the block \"input\" (system, wave_input) reported an error in Execute: The audio input "
                             "device 0 stopped capturing: the JACK server went away.",
                             "the block \"output\" (system, wave_output) reported an error"}) {
        std::size_t count = 0;
        for (std::size_t at = err.find(said); at != std::string::npos; at = err.find(said, at + 1))
            ++count;
        EXPECT_EQ(count, 1u) << said << "\n" << err;
    }
    EXPECT_EQ(console.Out().find("Failed to initialize the device"), std::string::npos) << console.Out();
    EXPECT_EQ(console.Err().find("ALSA lib"), std::string::npos) << console.Err();
}

// A patch of one wave input block, saved in the folder.
std::string SavedWaveInputPatch(const tqc::testing::TestFolder& folder)
{
    const std::string patchFile = folder / "wave_input.qevx";
    RunningPatch patch;
    patch.Add("system", "wave_input", "input");
    SavedAndLoaded(patch.Patch(), patchFile);
    return patchFile;
}

// Without a sound card and without a JACK server PortAudio has no input
// device: the console's patch fails the block's Init with the device map's
// text, and neither ALSA nor the JACK client, both started on purpose by the
// device lookup, write to the console's output.
TEST(WaveInputWithoutSound, TheConsolesPatchFailsItsInitWithoutTheSoundLibrariesChatter)
{
    std::ifstream cards("/proc/asound/cards");
    const std::string listed{std::istreambuf_iterator<char>(cards), std::istreambuf_iterator<char>()};
    if (!listed.empty() && listed.find("no soundcards") == std::string::npos)
        GTEST_SKIP() << "this machine has a sound card: its inputs would be found";
    tqc::testing::TestFolder folder;
    const std::string patchFile = SavedWaveInputPatch(folder);
    tqc::testing::TestProcess console(
        {QEV_CONSOLE, patchFile, "--nowindow", "--num-repetitions", "1", "--max-execution-time", "3", "--console-log"},
        folder / "run.out", folder / "run.err",
        {"JACK_DEFAULT_SERVER=qev_no_server_" + std::to_string(::getpid()), "JACK_NO_START_SERVER=1"});
    ASSERT_TRUE(console.Started());
    console.Wait();
    const std::string output = console.Out() + console.Err();
    EXPECT_NE(output.find("Failed to initialize the device: Device (system, wave_input_device) not found"),
              std::string::npos)
        << output;
    for (const char* chatter : {"ALSA lib", "jack server", "Cannot connect to server"})
        EXPECT_EQ(output.find(chatter), std::string::npos) << chatter << "\n" << output;
}

}  // namespace wave_input_jack_test
